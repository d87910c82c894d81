// Painting of the sheet view: only the cells inside the viewport are visited, and every
// cell is drawn by the cell painter that reports use too.
#include "grid/GridView.h"

#include "grid/GridViewPrivate.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace grid {

void GridView::Private::initPainter()
{
    cells.cellColor = [this](int column, int row, const QColor &own) {
        return q->cellColor ? q->cellColor(column, row, own) : own;
    };
    cells.hasButton = [this](int column, int row) {
        if (q->hasButton)
            return q->hasButton(column, row);
        return grid->kind(column, row) == CellKind::Button;
    };
    cells.drawButton = [this](QPainter &p, const QRect &button, const QPoint &cell) {
        QStyleOptionButton option;
        option.initFrom(q);
        option.rect = button;
        option.text = QStringLiteral("…");
        option.state |= pressedButton == cell ? QStyle::State_Sunken : QStyle::State_Raised;
        option.state &= ~QStyle::State_HasFocus;
        q->style()->drawControl(QStyle::CE_PushButton, &option, &p, q);
    };
}

QFont GridView::Private::cellFont(const CellStyle &style) const
{
    return cells.font(style);
}

QColor GridView::Private::cellBackground(const QPoint &cell, const CellStyle &style) const
{
    return cells.background(cell, style);
}

bool GridView::Private::showsButton(const QPoint &cell) const
{
    return cells.showsButton(cell);
}

QRect GridView::Private::buttonRect(const QRect &cellRect)
{
    return CellPainter::buttonRect(cellRect);
}

void GridView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    if (!d->grid)
        return;
    d->ensureLayout();
    d->paint(painter, event->rect());
}

void GridView::Private::paint(QPainter &painter, const QRect &dirty)
{
    const QRect view = q->viewport()->rect();
    const int fc = fixedColumnCount(), fr = fixedRowCount();
    const int fw = fixedWidth(), fh = fixedHeight();
    // The scrolled cells from under the fixed parts to the viewport's far edges.
    const int c0 = columns.indexAt(qint64(scrollX()) + fw);
    const int r0 = rows.indexAt(qint64(scrollY()) + fh);
    int c1 = columns.indexAt(qint64(scrollX()) + view.width() - 1);
    int r1 = rows.indexAt(qint64(scrollY()) + view.height() - 1);
    if (c1 < 0)
        c1 = columns.count() - 1;
    if (r1 < 0)
        r1 = rows.count() - 1;

    cells.palette = q->palette();
    cells.selection = grid->selection();
    cells.current = grid->currentCell();
    const auto span = [this](const QRect &range) { return spanRect(range); };
    auto paintBlock = [&](int row0, int row1, int col0, int col1, const QRect &clip) {
        if (row0 > row1 || col0 > col1 || clip.isEmpty())
            return;
        const QRect block(QPoint(col0, row0), QPoint(col1, row1));
        cells.paintBlock(painter, block, grid->mergedRangesIn(block), span, QRectF(clip));
    };
    const QRect body(fw, fh, view.width() - fw, view.height() - fh);
    if (c0 >= 0 && r0 >= 0 && body.intersects(dirty))
        paintBlock(r0, r1, c0, c1, body);
    if (c0 >= 0)
        paintBlock(0, fr - 1, c0, c1, QRect(fw, 0, view.width() - fw, fh));
    if (r0 >= 0)
        paintBlock(r0, r1, 0, fc - 1, QRect(0, fh, fw, view.height() - fh));
    paintBlock(0, fr - 1, 0, fc - 1, QRect(0, 0, fw, fh));
    paintCurrentFrame(painter);
    paintBlockDrag(painter);
}

// The fill handle at the block's corner, and while a block is dragged, where it would go.
void GridView::Private::paintBlockDrag(QPainter &p)
{
    if (!q->blockDrag || editor)
        return;
    const QRect body(fixedWidth(), fixedHeight(), q->viewport()->width() - fixedWidth(),
        q->viewport()->height() - fixedHeight());
    p.save();
    p.setClipRect(body);
    const QColor color = q->palette().color(QPalette::Highlight);
    if (!dropCells.isEmpty()) {
        p.setPen(QPen(color, 2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(spanRect(dropCells).adjusted(1, 1, -2, -2));
    }
    const QRect handle = fillHandleRect();
    if (!handle.isEmpty()) {
        p.fillRect(handle, q->palette().color(QPalette::Base));
        p.fillRect(handle.adjusted(1, 1, -1, -1), color);
    }
    p.restore();
}

void GridView::Private::paintCurrentFrame(QPainter &p)
{
    const QPoint current = grid->currentCell();
    if (!grid->contains(current.x(), current.y()) || isFixed(current))
        return;
    const QRect rect = spanRect(cellsOf(current));
    if (rect.isEmpty())
        return;
    // Two pixels inside the cell, clear of its grid lines.
    p.save();
    p.setClipRect(visibleArea(current));
    const QColor color
        = q->palette().color(q->hasFocus() || editor ? QPalette::Highlight : QPalette::Mid);
    const int w = rect.width() - 1, h = rect.height() - 1;
    p.fillRect(rect.x(), rect.y(), w, 2, color);
    p.fillRect(rect.x(), rect.y() + h - 2, w, 2, color);
    p.fillRect(rect.x(), rect.y(), 2, h, color);
    p.fillRect(rect.x() + w - 2, rect.y(), 2, h, color);
    p.restore();
}

} // namespace grid
