#pragma once

#include <QString>

namespace settings {

inline constexpr QStringView DefaultFontName = u"宋体";

// A default row height outside these bounds leaves a new sheet blank or one row to a screen.
inline constexpr int MinRowHeight = 10;
inline constexpr int MaxRowHeight = 400;
inline int boundedRowHeight(int pixels)
{
    return pixels < MinRowHeight ? MinRowHeight : pixels > MaxRowHeight ? MaxRowHeight : pixels;
}

// The options the whole program reads, filled once at start-up. The member defaults are
// the values used when there is no configuration file.
struct AppOptions
{
    int SaveTime = 10; // auto-save interval in minutes; 0 or less: off
    int SaveHint = 0;
    int RowHigh = 22; // default row height of a new sheet, pixels
    QString FontName = DefaultFontName.toString();
    int FontSize = 9; // points
    QString ToolBarSign;
    QString Recalc = QStringLiteral("1");
    int PrintRep = 0;
    int GjFormula = 0;

    bool autoSaveOn() const { return SaveTime > 0; }
    bool askBeforeAutoSave() const { return SaveHint == 1; }
    bool hideSymbolBar() const { return ToolBarSign == u"0"; }
    // Recalculate formulas before saving, preview and printing.
    bool recalcOn() const { return Recalc == u"1"; }
    // Print "*" as "×" and "/" as "÷".
    bool printReplace() const { return PrintRep == 1; }
    // The budget formulas rather than the cutting formulas are the default set.
    bool budgetFormulas() const { return GjFormula != 0; }

    bool operator==(const AppOptions &) const = default;
};

// The options from the System section of the file at iniPath. A missing file gives
// AppOptions{}; a missing or unusable key gives that key's own default.
AppOptions LoadConfig(const QString &iniPath);

// SteelConfig.ini in the program folder.
QString configPath();

} // namespace settings
