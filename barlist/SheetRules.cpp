/*
 * Holds the bar-list sheet rules that depend only on column indices and a row's mark: editability,
 * summary-row colour, button cells and the Enter move. enterStep gives a single Enter move.
 * sheetCellAfterEnter repeats it past zero-width columns within the starting row. editableRuns
 * splits an area into the column spans that sheetCellEditable accepts, judged on the area's top
 * row.
 */
#include "barlist/SheetRules.h"

#include "barlist/Columns.h"

using namespace grid;

namespace barlist {

namespace {

// The Enter rule of one step, without regard to hidden columns.
QPoint enterStep(int column, int row, int lastColumn)
{
    // The input columns listed first fall through to the next column. The bars per member and the
    // weight end a row, sending the cursor to the next row's mark.
    switch (column) {
    case ColMark:
    case ColMember:
    case ColGrade:
    case ColDiameter:
    case ColMembers:
        break;
    case ColFormula:
        return {ColMembers, row}; // the computed length is passed over
    case ColBarsPerMember:
    case ColWeight:
        return {ColMark, row + 1};
    default:
        break;
    }
    // The last column wraps to the mark of the next row, like the row-ending columns.
    if (column < lastColumn)
        return {column + 1, row};
    return {ColMark, row + 1};
}

} // namespace

bool sheetCellEditable(const GridClass &sheet, int column, int row)
{
    // Captions and row numbers are refused first. Past them, only the length, total-bars and
    // weight columns are refused.
    if (column < sheet.fixedColumns() || row < sheet.fixedRows())
        return false;
    return column != ColLength && column != ColTotalBars && column != ColWeight;
}

QList<QRect> editableRuns(const GridClass &sheet, const QRect &area)
{
    QList<QRect> runs;
    for (int c = area.left(); c <= area.right(); ++c) {
        const int first = c;
        // Only the area's top row is tested; every run then spans the area's full height. Example:
        // columns 6 to 9 give the runs 6..6 and 8..9, because the length column 7 is skipped by
        // the loop's increment.
        while (c <= area.right() && sheetCellEditable(sheet, c, area.top()))
            ++c;
        if (c > first)
            runs.append(QRect(first, area.top(), c - first, area.height()));
    }
    return runs;
}

QColor sheetCellColor(const GridClass &sheet, int column, int row, const QColor &background)
{
    // The column-count test makes sure the mark cell exists before it is read.
    if (column >= ColMark && row >= sheet.fixedRows() && sheet.columnCount() > ColMark) {
        const QStringView mark = sheet.textView(ColMark, row);
        if (mark == u"*" || mark == u"∑")
            return MarkerRowColor;
    }
    return background;
}

bool sheetCellHasButton(const GridClass &sheet, int column, int row)
{
    // A shape cell below the fixed rows gets a button whenever it shows no picture (index below
    // 0), whatever its kind.
    if (column == ColShape)
        return row >= sheet.fixedRows() && sheet.cellPicture(column, row) < 0;
    return sheet.kind(column, row) == CellKind::Button;
}

QPoint sheetCellAfterEnter(const GridClass &sheet, const QPoint &from)
{
    const int lastColumn = sheet.columnCount() - 1;
    const int lastRow = sheet.rowCount() - 1;
    // A sheet without a mark column or without a data row leaves the cursor where it was.
    if (lastColumn < ColMark || lastRow < 1)
        return from;
    QPoint next = from;
    // Bounded: each step moves one column to the right or ends on a new row.
    for (int steps = 0; steps <= lastColumn; ++steps) {
        // Every step is taken from the starting row, and a zero-width column counts as hidden and
        // is stepped over.
        next = enterStep(next.x(), from.y(), lastColumn);
        if (next.y() != from.y() || sheet.columnWidth(next.x()) > 0)
            break;
    }
    // The new row is clamped to the last row, so Enter at the end of the row on the last row lands
    // on that row's mark.
    next.setY(std::min(next.y(), lastRow));
    return next;
}

} // namespace barlist
