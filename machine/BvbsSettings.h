#pragma once

// The settings of bending-machine records, in SteelConfig.ini section [BVBS]:
//
//   Project=, Drawing=, Index=   the header's project, drawing number and revision
//   Length=cut | legs            the record's length: the row's cut length or its legs' sum
//   GradeE000=HPB300 ...         the steel grade written for each grade symbol U+E000..E003
//   MandrelE000=2.5 ...          mandrel diameter in bar diameters by grade symbol:
//                                "6<=25;7" is 6d up to 25 mm and 7d above
//
// Missing keys give the defaults; a value that cannot be used gives the default too and is
// said in the problems.

#include "settings/PlanSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace settings {
class IniFile;
}

namespace machine {

enum class LengthSource { Cut, Legs };

// The grade symbols of the symbol font, first to last.
inline constexpr std::array<char16_t, 4> GradeSymbols {0xE000, 0xE001, 0xE002, 0xE003};

struct BvbsSettings
{
    QString project;
    QString drawing;
    QString index;
    LengthSource length = LengthSource::Cut;
    std::array<QString, 4> grades {QStringLiteral("HPB300"), QStringLiteral("HRB335"), QStringLiteral("HRB400"), QStringLiteral("HRB500")};
    std::array<QString, 4> mandrels {QStringLiteral("2.5"), QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("6<=25;7")};
};

// "cut" or "legs"; nothing for another text.
std::optional<LengthSource> lengthSourceFrom(QStringView text);
QString lengthSourceText(LengthSource source);

// The mandrel diameter in bar diameters that a rule like "6<=25;7" gives for a diameter;
// nothing when the rule cannot be read. Each item but the last is FACTOR<=DIAMETER; the
// last, a FACTOR alone, holds for every larger diameter.
std::optional<double> mandrelFactor(QStringView rule, double diameter);
bool isMandrelRule(QStringView rule);

// Empty when the text may stand in a record's header (printable ASCII without '@'),
// otherwise why not, naming `what`.
QString headerValueFault(const QString &what, const QString &value);

BvbsSettings readBvbsSettings(const QString &iniPath, QList<settings::SettingProblem> *problems = nullptr);
BvbsSettings readBvbsSettings(const settings::IniFile &ini, QList<settings::SettingProblem> *problems = nullptr);
// The header values and the length source; the tables are written too, so that the file
// shows what they are. A failure leaves the file as it was.
bool writeBvbsSettings(const QString &iniPath, const BvbsSettings &settings, QString *error);

} // namespace machine
