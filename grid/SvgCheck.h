#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

namespace grid {

// The one gate for drawings and pictures. A list travels, so every drawing in it is data
// from outside: it is checked when it enters a grid and again before any renderer sees it.
// A drawing of one bar is a sketch of a few hundred elements; everything past these limits
// is refused before it can cost the renderer time, memory or stack, and no reference
// leaves the drawing (no file, no address: only "#id" inside it and embedded PNG or JPEG
// images).
inline constexpr qsizetype MaxSvgBytes = 4 * 1024 * 1024; // also once inflated
inline constexpr int MaxSvgDepth = 64;
inline constexpr int MaxSvgElements = 20000;
// Elements once every <use> is expanded, and <use> links followed one after the other.
inline constexpr qint64 MaxSvgExpandedElements = 50000;
inline constexpr int MaxSvgUseDepth = 16;
inline constexpr int MaxSvgTexts = 2000;
inline constexpr qsizetype MaxSvgTextLength = 64 * 1024;
// Sizes in the drawing's own units; a drawing is a few hundred units across.
inline constexpr double MaxSvgFontSize = 1000;
inline constexpr double MaxSvgStrokeWidth = 1000;
inline constexpr double MaxSvgCoordinate = 1000000;
// Embedded images, and every picture of a grid: dimensions as their header declares them,
// checked before anything is decoded.
inline constexpr int MaxSvgImages = 16;
inline constexpr qint64 MaxImagePixels = 4096 * 4096;
inline constexpr qint64 MaxSvgImagePixels = 2048 * 2048; // all images of one drawing

// True when `bytes` is a well-formed XML document within the limits above whose root
// element is <svg>; otherwise false with `error` saying why.
bool checkSvg(QByteArrayView bytes, QString *error = nullptr);

// A picture of a grid as it may be kept: an SVG drawing that passes checkSvg (a gzip-
// compressed one is inflated, never past MaxSvgBytes, and kept inflated), a PNG, JPEG,
// BMP or GIF image whose declared size is at most MaxImagePixels, or bytes of no format
// that is ever decoded. Returns the bytes to keep, or a null array with `error` saying why.
QByteArray admitPicture(QByteArrayView bytes, QString *error = nullptr);

// The declared size of a raster image, read from its header alone; an empty size when it
// is no image of the formats above.
QSize rasterSize(QByteArrayView bytes, QByteArray *format = nullptr);

// A picture as an image: a drawing rendered at `size` (its own size when invalid), on white;
// a raster image decoded and scaled to fit `size`. With Qt::KeepAspectRatio a drawing takes
// the size of its view box fitted into `size` instead, in whole pixels, and is rendered
// `scale` times as large (to print sharp). Only what passes the gate is decoded or rendered,
// and never past MaxImagePixels; a null image otherwise.
QImage renderPicture(const QByteArray &bytes, QSize size = {},
    Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio, int scale = 1);

bool isGzip(QByteArrayView bytes);
// Inflates gzip or zlib data, stopping as soon as more than `limit` bytes would come out.
// A null array when the data is damaged or too large (`tooLarge` then says which).
QByteArray inflateCapped(QByteArrayView bytes, qsizetype limit, bool *tooLarge = nullptr);

} // namespace grid
