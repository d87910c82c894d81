#pragma once

// A PDF's text maps (ToUnicode) say which character each glyph stands for; text search,
// copying and pdftotext read them. Qt names a glyph by the lowest code point the font maps
// to it, and CJK fonts draw many ideographs with the glyph of the radical or stroke of the
// same shape: "工" would read back as the radical "⼯", "页" as "⻚".

#include <QByteArray>

namespace reports {

// The ideograph Unicode gives as the equivalent of a CJK radical or stroke; 0 for any
// other code point.
char32_t equivalentIdeograph(char32_t c);

// The PDF with every radical and stroke in its text maps named by its ideograph, and its
// cross-reference table moved to match. A PDF laid out otherwise than Qt writes one comes
// back as it was.
QByteArray withIdeographTextMaps(const QByteArray &pdf);

} // namespace reports
