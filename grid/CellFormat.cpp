#include "grid/CellFormat.h"

#include "grid/CellPainter.h"
#include "grid/GridCommands.h"

#include <QCoreApplication>
#include <QUndoStack>

namespace grid {

void CellFormat::applyTo(CellStyle &style) const
{
    style.fontName = fontName;
    style.fontSize = fontSize;
    style.fontColor = fontColor.isValid() ? fontColor.rgba() : 0xff000000;
    style.bold = bold;
    style.italic = italic;
    style.underline = underline;
    style.strikeOut = strikeOut;
    if (hAlign)
        style.hAlign = *hAlign;
    if (vAlign)
        style.vAlign = *vAlign;
    style.setBackgroundColor(background);
    style.wrap = wrap;
    style.locked = locked;
}

void applyCellFormat(GridClass &grid, const QRect &area, const CellFormat &format)
{
    const QRect cells = area.normalized().intersected(QRect(grid.fixedColumns(), grid.fixedRows(),
        grid.columnCount() - grid.fixedColumns(), grid.rowCount() - grid.fixedRows()));
    if (cells.isEmpty())
        return;
    QUndoStack *history = grid.undoStack();
    const QString text = QCoreApplication::translate("GridCommands", "单元格格式");
    history->beginMacro(text);
    history->push(CellsCommand::styling(
        &grid, cells, [&format](CellStyle &s) { format.applyTo(s); }, text));
    std::vector<int> heights;
    heights.reserve(size_t(cells.height()));
    for (int row = cells.top(); row <= cells.bottom(); ++row)
        heights.push_back(fittedRowHeight(grid, row, grid.defaultRowHeight()));
    history->push(new RowHeightsCommand(&grid, cells.top(), std::move(heights)));
    history->endMacro();
}

bool anyLocked(const GridClass &grid, const QRect &area)
{
    const QRect a = area.normalized().intersected(QRect(0, 0, grid.columnCount(), grid.rowCount()));
    for (int c = a.left(); c <= a.right(); ++c) {
        for (int r = a.top(); r <= a.bottom(); ++r) {
            if (grid.style(c, r).locked)
                return true;
        }
    }
    return false;
}

} // namespace grid
