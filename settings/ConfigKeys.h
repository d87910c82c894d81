#pragma once

#include <QStringView>

// Sections and keys of SteelConfig.ini. Names match without regard to case.
namespace settings::keys {

inline constexpr QStringView System = u"System";
inline constexpr QStringView SaveTime = u"SaveTime";
inline constexpr QStringView SaveHint = u"SaveHint";
inline constexpr QStringView RowHigh = u"RowHigh";
inline constexpr QStringView FontName = u"FontName";
inline constexpr QStringView FontSize = u"FontSize";
inline constexpr QStringView ToolBarSign = u"ToolBarSign";
inline constexpr QStringView Recalc = u"Recalc";
inline constexpr QStringView PrintRep = u"PrintRep";
inline constexpr QStringView GjFormula = u"GjFormula";
inline constexpr QStringView CardCorpName = u"CardCorpName";

// Recent documents: File0 … File9.
inline constexpr QStringView File = u"File";

} // namespace settings::keys
