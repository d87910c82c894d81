#pragma once

#include "grid/GridClass.h"

#include <QString>
#include <QStringList>

#include <array>

namespace document {

// The system columns of a bar-list sheet, always addressed by index (users rename
// captions).
enum SheetColumn {
    ColNumber = 0, // row number, drawn by the grid
    ColMark, // bar mark; "*" or "∑" marks a summary row
    ColMember,
    ColGrade,
    ColDiameter,
    ColShape, // picture of the bar shape (image cell)
    ColFormula, // cutting-length formula, mm
    ColLength, // cutting length, m (computed)
    ColMembers,
    ColBarsPerMember,
    ColTotalBars, // computed
    ColWeight, // computed, kg
    ColRemarks,
    ColVariable, // name other formulas use for this row's length
    ColUnitWeight, // kg/m
    ColShapeId,
    ColJointsPerBar,
    ColTotalJoints, // computed
    ColParameters, // shape parameters, one "name=expression" per line
    SystemColumnCount
};

struct SystemColumn
{
    const char16_t *caption;
    int width; // pixels; -1: the grid's default width
    grid::HAlign align;
    bool wrap;
    bool hiddenInNewSheet;
    bool editable;
};

const std::array<SystemColumn, SystemColumnCount> &systemColumns();
QString systemCaption(int column);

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

// ---- the parameter list ---------------------------------------------------------------

enum ParameterItem {
    ParamProject = 0,
    ParamContractor,
    ParamPreparedBy,
    ParamTitle,
    ParamPrintContractor,
    ParamPrintPreparer,
    ParamPrintDate,
    ParamNumberFormat,
    ParamClient,
    ParamItemCount
};

inline constexpr char16_t NewDocumentParameters[] = u"|||钢筋断料明细表|0|0|0|0.000";
inline constexpr char16_t NewDocumentNumberFormat[] = u"0.000";

// Splits at every "|" and nowhere else; an empty text gives an empty list.
QStringList splitParameters(const QString &joined);
// An item the list does not have reads as empty text.
QString parameterItem(const QStringList &list, int item);

} // namespace document
