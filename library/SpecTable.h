#pragma once

#include "grid/GridData.h"

#include <QString>

#include <span>

namespace grid {
class GridClass;
} // namespace grid

namespace document {
class Document;
} // namespace document

namespace library {

// The steel specification table: one specification per row below the caption row.
struct SpecColumn
{
    const char16_t *caption;
    int width;
    grid::HAlign align;
};

enum SpecTableColumn {
    SpecCode = 1,
    SpecName = 2,
    SpecUnitWeight = 3,
    SpecRemark = 4,
    SpecType = 5
};
constexpr int SpecNameFontSize = 13;
constexpr int SpecRowHeight = 19;
constexpr int SpecEmptyRows = 10;

std::span<const SpecColumn> specColumns();
QString specFilePath(); // SteelSpec.SPC in the program folder

// Captions, widths and alignments of an empty table with `dataRows` rows below the captions.
void setupSpecTable(grid::GridClass &table, int dataRows);
// A real table is a few KB; a file far larger is refused unread.
constexpr qint64 MaxSpecFileSize = 4 << 20;

// The table from specFilePath(), with column 5 captioned "等级"; else the empty table.
// True when the file was read; otherwise `error` names the file and the fault, unless
// there is no file at all.
bool loadSpecTable(grid::GridClass &table, QString *error = nullptr);
// Names in 13 points, then the whole table written atomically.
bool saveSpecTable(grid::GridClass &table, const QString &path, QString *error = nullptr);

// The type of a type cell: 1 when the text is not a whole number.
int specType(const QString &text);
// U+E000..U+E003 for the types 1 to 4; empty for any other type.
QString gradeSymbol(int type);
// The name without its leading double-byte character (two bytes in GBK).
QString specDiameter(const QString &name);

// Shows only the rows of a list item (0 all, 1..5 a type); the current row becomes row 1.
void filterSpecTable(grid::GridClass &table, int item);
// Writes grade, diameter and unit weight of the table's `row` into the sheet's `sheetRow`
// and lets the sheet recompute its bars and weight.
void pickSpec(const grid::GridClass &table, int row, document::Document &doc, int sheetRow);

} // namespace library
