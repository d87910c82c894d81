// Keys, mouse and the moves of the current cell in the sheet view.
#include "grid/GridView.h"

#include "grid/GridViewPrivate.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

namespace grid {

namespace {

constexpr int kGrip = 3; // pixels either side of an edge that start a resize
constexpr int kMinDragSize = 4;
constexpr int kHandle = 7; // the fill handle's side
constexpr int kMinFitWidth = 20; // a column fitted to its texts is never narrower
constexpr int kAutoScrollMs = 50;

} // namespace

// ---- moves ----------------------------------------------------------------------------

// Moves go by the model's sizes, which hold even before the view's offsets catch up
// with a change made by a hook.
QPoint GridView::Private::firstCell() const
{
    int c = fixedColumnCount(), r = fixedRowCount();
    while (c < grid->columnCount() - 1 && grid->columnWidth(c) == 0)
        ++c;
    while (r < grid->rowCount() - 1 && grid->rowHeight(r) == 0)
        ++r;
    return {c, r};
}

QPoint GridView::Private::lastCell() const
{
    int c = grid->columnCount() - 1, r = grid->rowCount() - 1;
    while (c > fixedColumnCount() && grid->columnWidth(c) == 0)
        --c;
    while (r > fixedRowCount() && grid->rowHeight(r) == 0)
        --r;
    return {c, r};
}

// The next shown cell from `from` in one direction, leaving a merged range as a whole;
// `from` itself when there is none.
QPoint GridView::Private::step(const QPoint &from, int dx, int dy) const
{
    const QRect span = cellsOf(from);
    const QPoint first = firstCell(), last = lastCell();
    int c = dx > 0 ? span.right() + 1 : dx < 0 ? span.left() - 1 : from.x();
    int r = dy > 0 ? span.bottom() + 1 : dy < 0 ? span.top() - 1 : from.y();
    while (dx && c >= first.x() && c <= last.x() && grid->columnWidth(c) == 0)
        c += dx;
    while (dy && r >= first.y() && r <= last.y() && grid->rowHeight(r) == 0)
        r += dy;
    if (c < first.x() || c > last.x() || r < first.y() || r > last.y())
        return from;
    return cellsOf(QPoint(c, r)).topLeft();
}

QPoint GridView::Private::tabStep(const QPoint &from, bool forward) const
{
    const QPoint next = step(from, forward ? 1 : -1, 0);
    if (next != from)
        return next;
    const QPoint row = step(from, 0, forward ? 1 : -1);
    if (row == from)
        return from;
    return QPoint(forward ? firstCell().x() : lastCell().x(), row.y());
}

// Where Enter goes unless the owner says otherwise: the next cell of the row, then the
// first cell of the next row.
QPoint GridView::Private::autoStep(const QPoint &from) const
{
    return tabStep(from, true);
}

QPoint GridView::Private::pageStep(const QPoint &from, int direction)
{
    ensureLayout();
    const int page = std::max(1, q->viewport()->height() - fixedHeight());
    QScrollBar *bar = q->verticalScrollBar();
    bar->setValue(bar->value() + direction * page);
    const qint64 y = rows.start(from.y()) + qint64(direction) * page;
    const QPoint first = firstCell(), last = lastCell();
    int r = rows.indexAt(std::clamp<qint64>(y, rows.start(first.y()), rows.end(last.y()) - 1));
    if (r < 0)
        r = direction > 0 ? last.y() : first.y();
    while (grid->rowHeight(r) == 0 && r < last.y())
        ++r;
    return cellsOf(QPoint(from.x(), r)).topLeft();
}

void GridView::Private::moveTo(const QPoint &proposed, bool automatic)
{
    const QPoint from = grid->currentCell();
    auto ask = [this, automatic](const QPoint &f, const QPoint &p) {
        return q->moveCurrent ? q->moveCurrent(f, p, automatic) : p;
    };
    QPoint to = ask(from, proposed);
    // The owner's rule for Enter may lead into hidden columns: go on from there.
    for (int guard = grid ? grid->columnCount() + grid->rowCount() : 0; automatic && guard > 0;
         --guard) {
        if (!grid || !grid->contains(to.x(), to.y()) || !isHidden(to))
            break;
        to = ask(to, autoStep(to));
    }
    if (!grid || !grid->contains(to.x(), to.y()) || isFixed(to))
        return;
    makeCurrent(cellsOf(to).topLeft());
}

void GridView::Private::makeCurrent(const QPoint &cell)
{
    anchor = corner = cell;
    setSelectionArea(cellsOf(cell));
    grid->setCurrentCell(cell.x(), cell.y());
    q->scrollToCell(cell.x(), cell.y());
}

// The selection runs from the current cell to `cell`; whole rows or columns when started
// on the row numbers or the captions.
void GridView::Private::extendTo(const QPoint &cell, Drag mode)
{
    corner = cell;
    QRect area(QPoint(std::min(anchor.x(), corner.x()), std::min(anchor.y(), corner.y())),
        QPoint(std::max(anchor.x(), corner.x()), std::max(anchor.y(), corner.y())));
    for (const QRect &m : grid->mergedRanges()) {
        if (m.intersects(area))
            area |= m;
    }
    if (mode == Drag::Rows)
        area = QRect(fixedColumnCount(), area.top(), grid->columnCount() - fixedColumnCount(),
            area.height());
    else if (mode == Drag::Columns)
        area
            = QRect(area.left(), fixedRowCount(), area.width(), grid->rowCount() - fixedRowCount());
    setSelectionArea(area);
    q->scrollToCell(cell.x(), cell.y());
}

// ---- keys -----------------------------------------------------------------------------

bool GridView::Private::navigate(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const QPoint current = grid->currentCell();
    const QPoint from = shift ? corner : current;
    QPoint to;
    switch (event->key()) {
    case Qt::Key_Left:
        to = step(from, -1, 0);
        break;
    case Qt::Key_Right:
        to = step(from, 1, 0);
        break;
    case Qt::Key_Up:
        to = step(from, 0, -1);
        break;
    case Qt::Key_Down:
        to = step(from, 0, 1);
        break;
    case Qt::Key_Home:
        to = ctrl ? firstCell() : QPoint(firstCell().x(), from.y());
        break;
    case Qt::Key_End:
        to = ctrl ? lastCell() : QPoint(lastCell().x(), from.y());
        break;
    case Qt::Key_PageUp:
        to = pageStep(from, -1);
        break;
    case Qt::Key_PageDown:
        to = pageStep(from, 1);
        break;
    case Qt::Key_Tab:
        moveTo(tabStep(current, !shift), false);
        return true;
    case Qt::Key_Backtab:
        moveTo(tabStep(current, false), false);
        return true;
    default:
        return false;
    }
    if (shift && grid->contains(current.x(), current.y()) && !isFixed(current))
        extendTo(cellsOf(to).topLeft(), Drag::Cells);
    else
        moveTo(to, false);
    return true;
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    if (!d->grid || d->grid->rowCount() <= d->fixedRowCount()
        || d->grid->columnCount() <= d->fixedColumnCount()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (d->editor) {
        // A key sent here while the editor is open belongs to it; one the editor leaves
        // comes back here and goes on to the window.
        if (d->forwardingKey) {
            event->ignore();
            return;
        }
        d->forwardingKey = true;
        QCoreApplication::sendEvent(d->editor, event);
        d->forwardingKey = false;
        return;
    }
    d->ensureLayout();
    if (d->navigate(event))
        return;
    const auto mods
        = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier | Qt::GroupSwitchModifier);
    switch (event->key()) {
    case Qt::Key_F2:
        startEditing();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        d->moveTo(d->autoStep(currentCell()), true);
        return;
    case Qt::Key_Escape:
        event->ignore(); // nothing to cancel: the window may want it
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (mods == Qt::NoModifier && !text.isEmpty() && text.front().isPrint()) {
        d->openEditor(&text);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// ---- mouse ----------------------------------------------------------------------------

QPoint GridView::Private::clampedCellAt(const QPoint &pos) const
{
    const QRect view = q->viewport()->rect();
    const int x = std::clamp(pos.x(), fixedWidth(), std::max(fixedWidth(), view.right()));
    const int y = std::clamp(pos.y(), fixedHeight(), std::max(fixedHeight(), view.bottom()));
    int c = columnAtView(x), r = rowAtView(y);
    const QPoint last = lastCell();
    if (c < 0)
        c = last.x();
    if (r < 0)
        r = last.y();
    return cellsOf(QPoint(c, r)).topLeft();
}

// The column whose right edge is under `pos` in the caption rows, or -1.
int GridView::Private::columnEdgeAt(const QPoint &pos) const
{
    if (pos.y() >= fixedHeight() || columns.count() == 0)
        return -1;
    int c = columnAtView(pos.x() - kGrip);
    if (c < 0 && pos.x() - kGrip >= viewX(columns.count() - 1))
        c = lastCell().x(); // just right of the last column
    if (c < 0)
        return -1;
    // Several columns may end at this x (hidden ones): the last one with a width.
    if (viewX(c) + columns.size(c) < pos.x() - kGrip
        || viewX(c) + columns.size(c) > pos.x() + kGrip)
        return -1;
    return c;
}

// The row whose bottom edge is under `pos` in the row-number column, or -1.
int GridView::Private::rowEdgeAt(const QPoint &pos) const
{
    if (fixedColumnCount() == 0 || pos.x() >= columns.end(0) || rows.count() == 0)
        return -1;
    int r = rowAtView(pos.y() - kGrip);
    if (r < 0 && pos.y() - kGrip >= viewY(rows.count() - 1))
        r = lastCell().y();
    if (r < 0)
        return -1;
    const int bottom = viewY(r) + rows.size(r);
    if (bottom < pos.y() - kGrip || bottom > pos.y() + kGrip)
        return -1;
    return r;
}

bool GridView::Private::startResize(const QPoint &pos)
{
    const int column = columnEdgeAt(pos);
    const int row = column < 0 ? rowEdgeAt(pos) : -1;
    if (column < 0 && row < 0)
        return false;
    if (editor)
        q->finishEditing();
    drag = column >= 0 ? Drag::ColumnEdge : Drag::RowEdge;
    dragIndex = column >= 0 ? column : row;
    dragOrigin = column >= 0 ? grid->columnWidth(column) : grid->rowHeight(row);
    pressPos = pos;
    return true;
}

void GridView::Private::dragResize(const QPoint &pos)
{
    const int delta = drag == Drag::ColumnEdge ? pos.x() - pressPos.x() : pos.y() - pressPos.y();
    const int size = std::clamp(dragOrigin + delta, kMinDragSize, GridClass::MaxSize);
    if (drag == Drag::ColumnEdge)
        grid->setColumnWidth(dragIndex, size);
    else
        grid->setRowHeight(dragIndex, size);
    ensureLayout();
}

void GridView::Private::updateCursor(const QPoint &pos)
{
    if (columnEdgeAt(pos) >= 0)
        q->viewport()->setCursor(Qt::SplitHCursor);
    else if (rowEdgeAt(pos) >= 0)
        q->viewport()->setCursor(Qt::SplitVCursor);
    else if (fillHandleRect().contains(pos))
        q->viewport()->setCursor(Qt::CrossCursor);
    else if (onBlockBorder(pos))
        q->viewport()->setCursor(Qt::SizeAllCursor);
    else
        q->viewport()->unsetCursor();
}

QRect GridView::Private::blockCells() const
{
    const QRect selection = grid->selection();
    if (selection.isValid() && !selection.isEmpty())
        return selection;
    return cellsOf(grid->currentCell());
}

QRect GridView::Private::fillHandleRect() const
{
    if (!q->blockDrag || !grid || editor)
        return {};
    const QRect block = blockCells();
    if (block.isEmpty() || isFixed(block.topLeft()))
        return {};
    const QRect rect = spanRect(block);
    if (rect.isEmpty())
        return {};
    const QPoint corner = rect.bottomRight();
    return {corner.x() - kHandle / 2, corner.y() - kHandle / 2, kHandle, kHandle};
}

// Within a few pixels of the block's outline, and not on the fill handle.
bool GridView::Private::onBlockBorder(const QPoint &pos) const
{
    if (!q->blockDrag || !grid || editor || pos.x() < fixedWidth() || pos.y() < fixedHeight())
        return false;
    const QRect block = blockCells();
    if (block.isEmpty() || isFixed(block.topLeft()))
        return false;
    const QRect rect = spanRect(block);
    const QRect outer = rect.adjusted(-kGrip, -kGrip, kGrip, kGrip);
    const QRect inner = rect.adjusted(kGrip, kGrip, -kGrip, -kGrip);
    return outer.contains(pos) && !inner.contains(pos) && !fillHandleRect().contains(pos);
}

bool GridView::Private::startBlockDrag(const QPoint &pos)
{
    const bool fill = fillHandleRect().contains(pos);
    if (!fill && !onBlockBorder(pos))
        return false;
    dragSource = blockCells();
    dropCells = QRect();
    pressCell = clampedCellAt(pos);
    pressPos = pos;
    drag = fill ? Drag::Fill : Drag::Move;
    return true;
}

void GridView::Private::dragBlock(const QPoint &pos)
{
    followMouse(pos);
    const QPoint cell = clampedCellAt(pos);
    QRect drop;
    if (drag == Drag::Fill) {
        // Down only: the rows from below the block to the one under the mouse.
        if (cell.y() > dragSource.bottom())
            drop = QRect(QPoint(dragSource.left(), dragSource.bottom() + 1),
                QPoint(dragSource.right(), cell.y()));
    } else {
        const QPoint offset = cell - pressCell;
        const QPoint first = firstCell(), last = lastCell();
        QPoint to = dragSource.topLeft() + offset;
        to.setX(
            std::clamp(to.x(), first.x(), std::max(first.x(), last.x() - dragSource.width() + 1)));
        to.setY(
            std::clamp(to.y(), first.y(), std::max(first.y(), last.y() - dragSource.height() + 1)));
        if (to != dragSource.topLeft())
            drop = QRect(to, dragSource.size());
    }
    if (drop != dropCells) {
        dropCells = drop;
        q->viewport()->update();
    }
}

void GridView::Private::finishBlockDrag(Drag mode)
{
    const QRect source = dragSource;
    const QRect drop = dropCells;
    dropCells = QRect();
    dragSource = QRect();
    q->viewport()->update();
    // A click that moved nothing is a click: on the cell beside the border, it goes there.
    if (drop.isEmpty()) {
        const QPoint cell = q->cellAt(pressPos);
        if (grid->contains(cell.x(), cell.y()) && !isFixed(cell))
            moveTo(cell, false);
        return;
    }
    if (mode == Drag::Fill)
        emit q->fillRequested(source, drop);
    else
        emit q->moveRequested(source, drop.topLeft());
}

// A press on the captions selects columns, on the row numbers rows, on the corner all.
void GridView::Private::pressHeader(const QPoint &cell, Qt::KeyboardModifiers modifiers)
{
    const bool inRows = cell.y() < fixedRowCount();
    const bool inColumns = cell.x() < fixedColumnCount();
    const QPoint first = firstCell();
    if (inRows && inColumns) {
        moveTo(first, false);
        anchor = first;
        extendTo(lastCell(), Drag::Cells);
        return;
    }
    const Drag mode = inRows ? Drag::Columns : Drag::Rows;
    const QPoint target = inRows ? QPoint(cell.x(), first.y()) : QPoint(first.x(), cell.y());
    if (!(modifiers & Qt::ShiftModifier))
        moveTo(target, false);
    extendTo(target, mode);
    drag = mode;
}

// A drag past the cells' edge scrolls on its own until the mouse is back over them.
void GridView::Private::followMouse(const QPoint &pos)
{
    lastMousePos = pos;
    const QRect body(fixedWidth(), fixedHeight(), q->viewport()->width() - fixedWidth(),
        q->viewport()->height() - fixedHeight());
    if (body.contains(pos))
        autoScroll->stop();
    else if (!autoScroll->isActive())
        autoScroll->start(kAutoScrollMs);
}

void GridView::Private::dragSelect(const QPoint &pos)
{
    followMouse(pos);
    QPoint cell = clampedCellAt(pos);
    if (drag == Drag::Rows)
        cell.setX(corner.x());
    else if (drag == Drag::Columns)
        cell.setY(corner.y());
    if (cell != corner)
        extendTo(cell, drag);
}

void GridView::Private::autoScrollStep()
{
    if (!grid || drag == Drag::None) {
        autoScroll->stop();
        return;
    }
    ensureLayout();
    const QPoint pos = lastMousePos;
    const QSize view = q->viewport()->size();
    QScrollBar *h = q->horizontalScrollBar();
    QScrollBar *v = q->verticalScrollBar();
    if (pos.x() >= view.width())
        h->setValue(h->value() + h->singleStep());
    else if (pos.x() < fixedWidth())
        h->setValue(h->value() - h->singleStep());
    if (pos.y() >= view.height())
        v->setValue(v->value() + v->singleStep());
    else if (pos.y() < fixedHeight())
        v->setValue(v->value() - v->singleStep());
    if (drag == Drag::Fill || drag == Drag::Move)
        dragBlock(pos);
    else
        dragSelect(pos);
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    if (!d->grid)
        return;
    d->ensureLayout();
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && d->startResize(pos))
        return;
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier)
        && d->startBlockDrag(pos))
        return;
    const QPoint cell = cellAt(pos);
    if (cell.x() < 0)
        return;
    emit mousePressed(event->button(), event->modifiers(), false, cell);
    if (!d->grid || !d->grid->contains(cell.x(), cell.y()))
        return; // the owner changed the grid meanwhile
    d->ensureLayout();
    if (isEditing())
        finishEditing();
    if (event->button() == Qt::RightButton && d->grid->selection().contains(cell))
        return; // keeps the selection for the context menu
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    if (d->isFixed(cell)) {
        if (event->button() == Qt::LeftButton)
            d->pressHeader(cell, event->modifiers());
        return;
    }
    const bool onButton
        = d->showsButton(cell) && Private::buttonRect(d->spanRect(d->cellsOf(cell))).contains(pos);
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier) && !onButton)
        d->extendTo(cell, Private::Drag::Cells);
    else
        d->moveTo(cell, false);
    if (event->button() != Qt::LeftButton)
        return;
    d->drag = onButton ? Private::Drag::Button : Private::Drag::Cells;
    if (onButton && currentCell() == cell) {
        d->pressedButton = cell;
        viewport()->update();
    }
}

void GridView::mouseMoveEvent(QMouseEvent *event)
{
    if (!d->grid)
        return;
    d->ensureLayout();
    const QPoint pos = event->position().toPoint();
    switch (d->drag) {
    case Private::Drag::ColumnEdge:
    case Private::Drag::RowEdge:
        d->dragResize(pos);
        return;
    case Private::Drag::Cells:
    case Private::Drag::Rows:
    case Private::Drag::Columns:
        if (event->buttons() & Qt::LeftButton)
            d->dragSelect(pos);
        break;
    case Private::Drag::Button:
        break;
    case Private::Drag::Fill:
    case Private::Drag::Move:
        if (event->buttons() & Qt::LeftButton)
            d->dragBlock(pos);
        return;
    case Private::Drag::None:
        d->updateCursor(pos);
        break;
    }
    const QPoint cell = cellAt(pos);
    if (cell.x() >= 0)
        emit mouseMoved(event->buttons(), event->modifiers(), cell);
}

void GridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!d->grid)
        return;
    const QPoint pos = event->position().toPoint();
    const Private::Drag drag = d->drag;
    d->drag = Private::Drag::None;
    d->autoScroll->stop();
    if (drag == Private::Drag::Fill || drag == Private::Drag::Move) {
        d->drag = drag;
        d->dragBlock(pos);
        d->drag = Private::Drag::None;
        d->finishBlockDrag(drag);
        return;
    }
    if (drag == Private::Drag::ColumnEdge && d->grid->columnWidth(d->dragIndex) != d->dragOrigin)
        emit columnResized(d->dragIndex);
    if (drag == Private::Drag::RowEdge && d->grid->rowHeight(d->dragIndex) != d->dragOrigin)
        emit rowResized(d->dragIndex);
    if (drag == Private::Drag::Button && d->pressedButton.x() >= 0) {
        const QPoint cell = d->pressedButton;
        d->pressedButton = {-1, -1};
        viewport()->update();
        if (cellAt(pos) == cell && Private::buttonRect(cellRect(cell.x(), cell.y())).contains(pos))
            emit buttonClicked(cell.x(), cell.y());
    }
}

void GridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!d->grid)
        return;
    d->ensureLayout();
    const QPoint pos = event->position().toPoint();
    // A double click on a caption's right edge fits the column to its texts.
    if (const int column = d->columnEdgeAt(pos); column >= 0 && event->button() == Qt::LeftButton) {
        const int width = fittedColumnWidth(*d->grid, column, kMinFitWidth);
        if (width != d->grid->columnWidth(column)) {
            d->grid->setColumnWidth(column, width);
            d->ensureLayout();
            emit columnResized(column);
        }
        return;
    }
    if (d->columnEdgeAt(pos) >= 0 || d->rowEdgeAt(pos) >= 0)
        return;
    const QPoint cell = cellAt(pos);
    if (cell.x() < 0)
        return;
    emit mousePressed(event->button(), event->modifiers(), true, cell);
    if (!d->grid || event->button() != Qt::LeftButton || !d->grid->contains(cell.x(), cell.y())
        || d->isFixed(cell))
        return;
    d->ensureLayout();
    if (currentCell() != cell)
        d->moveTo(cell, false);
    if (currentCell() != cell)
        return;
    if (d->showsButton(cell) && Private::buttonRect(cellRect(cell.x(), cell.y())).contains(pos))
        return;
    if (doubleClicked && doubleClicked(cell.x(), cell.y()))
        return;
    if (d->grid)
        startEditing();
}

} // namespace grid
