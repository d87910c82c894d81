#include "AppOptions.h"

#include "ConfigKeys.h"
#include "IniFile.h"
#include "ProgramFolder.h"

namespace settings {

AppOptions LoadConfig(const QString &iniPath)
{
    IniFile ini(iniPath);
    // A file that cannot be read (or is far too large to be one) counts as no file.
    if (!ini.exists() || !ini.load())
        return {};

    // The same section as "System"; names match without regard to case.
    const QStringView section = u"system";
    AppOptions options;
    options.SaveTime = ini.intValue(section, keys::SaveTime, 0);
    options.SaveHint = ini.intValue(section, keys::SaveHint, 0);
    options.RowHigh = boundedRowHeight(ini.intValue(section, keys::RowHigh, 22));
    options.FontName = ini.value(section, keys::FontName);
    // An empty font name would leave the sheet with whatever font happens to be the default.
    if (options.FontName.isEmpty())
        options.FontName = DefaultFontName.toString();
    options.FontSize = ini.intValue(section, keys::FontSize, 9);
    options.ToolBarSign = ini.value(section, keys::ToolBarSign, QStringLiteral("1"));
    options.Recalc = ini.value(section, keys::Recalc, QStringLiteral("1"));
    options.PrintRep = ini.intValue(section, keys::PrintRep, 0);
    options.GjFormula = ini.intValue(section, keys::GjFormula, 0);
    return options;
}

QString configPath()
{
    return programFile(QStringLiteral("SteelConfig.ini"));
}

} // namespace settings
