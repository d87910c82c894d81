#pragma once

#include "AppOptions.h"

#include <QString>

namespace settings {

// What the options dialog shows and edits. The member defaults are what it shows when
// there is no configuration file.
struct OptionsForm
{
    bool autoSave = false;
    QString interval = QStringLiteral("10"); // minutes, as typed
    bool askBeforeSave = true;
    int rowHeight = 25;
    QString fontName = DefaultFontName.toString();
    QString fontSize = QStringLiteral("9");
    bool showSymbolBar = true;
    bool recalc = true;
    bool printReplace = false;
    int formulaSet = 0; // 0: cutting formulas, 1: budget formulas
    QString corpName; // company name on processing tags

    bool operator==(const OptionsForm &) const = default;
};

// The form as the dialog opens it from the System section of the file at iniPath.
OptionsForm readOptionsForm(const QString &iniPath);

// Writes the form to the System section and updates the options that take effect at once
// (row height, font, Recalc, PrintRep, GjFormula); the auto-save settings and the symbol bar
// only reach the file. On failure returns false with the error and changes nothing.
bool writeOptionsForm(
    const QString &iniPath, const OptionsForm &form, AppOptions &options, QString *error = nullptr);

} // namespace settings
