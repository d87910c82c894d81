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

// Page setup: margins in millimetres, flags 1 or 0, the grid line width in twips.
inline constexpr QStringView PageInfo = u"PageInfo";
inline constexpr QStringView Up = u"Up";
inline constexpr QStringView Down = u"Down";
inline constexpr QStringView Left = u"Left";
inline constexpr QStringView Right = u"Right";
inline constexpr QStringView Header = u"Header";
inline constexpr QStringView Footer = u"Footer";
inline constexpr QStringView CenterHorzAlign = u"CenterHorzAlign";
inline constexpr QStringView CenterVertAlign = u"CenterVertAlign";
inline constexpr QStringView Orientation = u"Orientation";
inline constexpr QStringView BordersLine = u"BordersLine";
inline constexpr QStringView ExtendPrint = u"ExtendPrint";
inline constexpr QStringView LineTwips = u"LineTwips";

// Report fonts (sizes in points) and row heights (pixels), stored as typed.
inline constexpr QStringView ReportFormat = u"ReportFormat";
inline constexpr QStringView CaptionFont = u"CaptionFont";
inline constexpr QStringView CaptionSize = u"CaptionSize";
inline constexpr QStringView HeadFont = u"HeadFont";
inline constexpr QStringView HeadSize = u"HeadSize";
inline constexpr QStringView ContentFont = u"ContentFont";
inline constexpr QStringView ContentSize = u"ContentSize";
inline constexpr QStringView HeadRowHeight = u"HeadRowHeight";
inline constexpr QStringView ContentHeight = u"ContentHeight";

// The cutting plan: stock lengths in mm with optional counts ("9000,12000:40"), the loss
// per cut and the shortest offcut kept, both in mm.
inline constexpr QStringView CutPlan = u"CutPlan";
inline constexpr QStringView StockLengths = u"StockLengths";
inline constexpr QStringView Kerf = u"Kerf";
inline constexpr QStringView KeepOffcut = u"KeepOffcut";
// The yard's file, whether the plan window uses it (1) and how it joins long bars (none,
// coupler, grade or Nd).
inline constexpr QStringView YardFile = u"YardFile";
inline constexpr QStringView UseYard = u"UseYard";
inline constexpr QStringView Joints = u"Joints";

// Recent documents: File0 … File9.
inline constexpr QStringView File = u"File";

} // namespace settings::keys
