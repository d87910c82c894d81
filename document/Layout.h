#pragma once

#include "barlist/Columns.h"
#include "grid/GridClass.h"

#include <QString>
#include <QStringList>

#include <array>

namespace document {

// Settings a document window applies to its sheet when it is created.
struct SheetSettings
{
    int rowHeight = 22;
    QString fontName = QStringLiteral("宋体");
    int fontSize = 9;
};

// Column-wide attributes and grid defaults of a bar-list sheet.
void applySheetSettings(grid::GridClass &sheet, const SheetSettings &settings);
// Empties the sheet and lays out a new one: 51 rows, the 19 system columns with their
// captions, widths, alignments and hidden columns, then the layout list.
void setupNewSheet(
    grid::GridClass &sheet, const SheetSettings &settings, const QStringList &layout);

// ---- the layout list: default widths of columns 1-14, 16 and 17 ------------------------

constexpr int LayoutLineCount = 16;
// The sheet column a layout line applies to.
constexpr int layoutColumn(int line)
{
    return line <= 13 ? line + 1 : line + 2;
}
int defaultLayoutWidth(int line);
// A line as a width: its integer value, or 100 when it is not an integer.
int layoutWidth(const QString &line);
// Applies a list of two or more lines to the sheet's column widths; lines beyond the
// sixteenth are ignored.
void applyLayout(grid::GridClass &sheet, const QStringList &layout);
QStringList parseLayout(const QByteArray &bytes);
// A missing or unreadable file gives an empty list.
QStringList readLayoutFile(const QString &path);
bool writeLayoutFile(const QString &path, const QStringList &layout, QString *error = nullptr);
// Widths read back from a sheet for the layout dialog: columns 1 to count - 2 without
// column 15, at most 16 of them; a hidden column reads 0.
QStringList layoutFromSheet(const grid::GridClass &sheet);

} // namespace document
