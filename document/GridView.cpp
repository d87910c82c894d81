/*
 * A scroll-area view over a GridClass it reaches through a plain pointer that nothing here
 * deletes. Current-cell and selection calls are passed to the attached grid, or answer (-1, -1)
 * and an empty rectangle when none is attached, and setGrid repaints the viewport. Editing,
 * cell-geometry and painting calls answer with fixed values, and the mouse and key handlers pass
 * their events on to QAbstractScrollArea.
 */
#include "document/GridView.h"

#include "document/GridClass.h"

#include <QPainter>

namespace document {

// Placeholder until the view is drawn: holds the grid and the current cell.
struct GridView::Private
{
    // Null until setGrid, and every forwarding method checks it, so the view can exist and be
    // asked about cells before any grid is attached.
    GridClass *grid = nullptr;
};

GridView::GridView(QWidget *parent)
    : QAbstractScrollArea(parent)
    , d(std::make_unique<Private>())
{
}

// Defined here, where Private is a complete type, so the unique_ptr can destroy it.
GridView::~GridView() = default;

void GridView::setGrid(GridClass *grid)
{
    d->grid = grid;
    // The viewport may now stand for another grid, so it is repainted in full.
    viewport()->update();
}

GridClass *GridView::grid() const
{
    return d->grid;
}

QPoint GridView::currentCell() const
{
    // (-1, -1) is the answer for no cell at all, which callers can tell from any real cell since
    // real ones are not negative.
    return d->grid ? d->grid->currentCell() : QPoint(-1, -1);
}

void GridView::setCurrentCell(int column, int row)
{
    if (d->grid)
        d->grid->setCurrentCell(column, row);
}

QRect GridView::selection() const
{
    return d->grid ? d->grid->selection() : QRect();
}

void GridView::setSelection(const QRect &area)
{
    if (d->grid)
        d->grid->setSelection(area);
}

bool GridView::isEditing() const
{
    return false;
}

void GridView::startEditing() {}
void GridView::finishEditing() {}
void GridView::cancelEditing() {}

QWidget *GridView::editor() const
{
    return nullptr;
}

void GridView::scrollToCell(int, int) {}

QRect GridView::cellRect(int, int) const
{
    return {};
}

QPoint GridView::cellAt(const QPoint &) const
{
    return {-1, -1};
}

void GridView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
}

void GridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
}

void GridView::scrollContentsBy(int, int)
{
    // Scrolling only asks for a repaint; the base class's pixel shift of the viewport is not done.
    viewport()->update();
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    QAbstractScrollArea::keyPressEvent(event);
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    QAbstractScrollArea::mousePressEvent(event);
}

void GridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void GridView::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractScrollArea::mouseMoveEvent(event);
}

void GridView::mouseReleaseEvent(QMouseEvent *event)
{
    QAbstractScrollArea::mouseReleaseEvent(event);
}

bool GridView::eventFilter(QObject *watched, QEvent *event)
{
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace document
