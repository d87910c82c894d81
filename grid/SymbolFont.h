#pragma once

// The four grade symbols (U+E000-U+E003) are drawn by the bundled font. Other fonts have
// glyphs of their own at these private-use code points, so every font that shows a sheet's
// text names the bundled family ahead of any font that covers them.

#include <QFont>
#include <QString>

namespace grid {

inline constexpr char16_t SymbolFontFamily[] = u"MCEUDC";
inline constexpr char32_t FirstGradeSymbol = 0xE000;
inline constexpr char32_t LastGradeSymbol = 0xE003;

// Adds the font file to the program's fonts; false when it cannot be read.
bool loadSymbolFont(const QString &path);

// The font with the bundled family for the grade symbols. It comes after the font's own
// family (whose metrics then rule the line) unless that family has glyphs of its own at
// the symbols' code points; then it comes first.
QFont withGradeSymbols(QFont font);

} // namespace grid
