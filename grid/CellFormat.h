#pragma once

#include "grid/GridClass.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <optional>

namespace grid {

// A look given to a block of cells at once, as the cell format dialog sets it.
struct CellFormat
{
    QString fontName;
    int fontSize = 9;
    QColor fontColor = Qt::black; // invalid: black
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::optional<HAlign> hAlign; // none: each cell keeps its own
    std::optional<VAlign> vAlign;
    QColor background = Qt::white; // invalid: no colour of its own
    bool wrap = false;
    bool locked = false;

    void applyTo(CellStyle &style) const;
};

// Gives every cell of `area` outside the fixed rows and columns the format, then fits the
// area's rows to their contents (at least the grid's default height), as one undoable step.
void applyCellFormat(GridClass &grid, const QRect &area, const CellFormat &format);

// What the user is told when a command would change a locked cell.
inline constexpr char16_t LockedCellMessage[] = u"单元格已锁定，不能修改";

// Whether any cell of `area` is locked against editing.
bool anyLocked(const GridClass &grid, const QRect &area);

} // namespace grid
