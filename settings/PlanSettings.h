#pragma once

// The cutting plan's settings as the user gives them: in SteelConfig.ini (section
// [CutPlan]), in the plan window and on the command line. Stock is written as a list of
// lengths in mm, each with an optional count of bars on hand: "9000,12000:40".

#include "plan/CuttingStock.h"

#include <QList>
#include <QString>

#include <optional>

namespace settings {

class IniFile;

// Reads "9000,12000:40"; on a fault returns nothing and says why in `error`.
std::optional<std::vector<plan::StockBar>> parseStockList(const QString &text, QString *error);
QString stockListText(const std::vector<plan::StockBar> &stock);

// A whole number of millimetres for the kerf or the shortest kept offcut.
std::optional<int> parseMillimetres(const QString &text, const QString &what, QString *error);

// Empty when the settings can be planned with, otherwise what is wrong with them.
QString checkPlanSettings(const plan::Settings &settings);

// A setting of the file that could not be used: its key (empty for the whole file) and
// what was wrong, naming the file, the key and the value used instead.
struct SettingProblem
{
    QString key;
    QString text;
};

// Missing keys give the defaults (9000 and 12000 mm, no kerf, 500 mm); so do keys with a
// bad value and a file that cannot be read, each said in `problems`. A kerf that the stock
// cannot take becomes 0, said there too.
plan::Settings readPlanSettings(const QString &iniPath, QList<SettingProblem> *problems = nullptr);
// The same from a file already read.
plan::Settings readPlanSettings(const IniFile &ini, QList<SettingProblem> *problems = nullptr);
// Replaces the file in one step; a failure leaves it as it was.
bool writePlanSettings(const QString &iniPath, const plan::Settings &settings, QString *error);
// The same keys set in a settings file already loaded, for callers that add keys of their own.
void setPlanSettings(IniFile &ini, const plan::Settings &settings);

} // namespace settings
