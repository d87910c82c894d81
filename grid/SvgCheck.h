#pragma once

#include <QByteArray>
#include <QString>

namespace grid {

// Drawings (the shape library's and those kept in a grid's pictures) are sketches of one
// bar: larger or deeper ones are refused before anything parses them as a document. The
// depth limit also keeps the DOM and the renderer, which both descend recursively, off
// deep stacks. The XML reader never fetches external entities and caps the expansion of
// internal ones, so a drawing cannot make us read files or grow without bound.
inline constexpr qsizetype MaxSvgBytes = 4 * 1024 * 1024;
inline constexpr int MaxSvgDepth = 64;

// True when `bytes` is a well-formed XML document within the limits whose root element is
// <svg>; otherwise false with `error` saying why.
bool checkSvg(const QByteArray &bytes, QString *error = nullptr);

} // namespace grid
