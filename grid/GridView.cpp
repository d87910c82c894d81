// The sheet view: construction, the model's notifications and the geometry of cells.
#include "grid/GridView.h"

#include "grid/GridViewPrivate.h"

#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

namespace grid {

namespace {

constexpr int kColumnScrollStep = 20;

int clampToInt(qint64 v)
{
    return int(std::clamp<qint64>(v, 0, INT_MAX));
}

} // namespace

GridView::Private::Private(GridView *view)
    : q(view)
    , autoScroll(new QTimer(view))
    , cells(nullptr)
{
    initPainter();
    QObject::connect(autoScroll, &QTimer::timeout, view, [this] { autoScrollStep(); });
}

GridView::GridView(QWidget *parent)
    : QAbstractScrollArea(parent)
    , d(std::make_unique<Private>(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(kColumnScrollStep);
}

GridView::~GridView()
{
    // Nothing may reach the inner parts once they are gone.
    if (d->grid)
        disconnect(d->grid, nullptr, this, nullptr);
    if (d->editor) {
        d->editor->removeEventFilter(this);
        delete d->editor.data();
    }
}

void GridView::setGrid(GridClass *grid)
{
    if (d->grid == grid)
        return;
    cancelEditing();
    if (d->grid)
        disconnect(d->grid, nullptr, this, nullptr);
    d->grid = grid;
    d->cells.setGrid(grid);
    d->columns.invalidate();
    d->rows.invalidate();
    d->drag = Private::Drag::None;
    if (grid) {
        d->connectGrid();
        d->syncSelection();
    }
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    d->scheduleRelayout();
}

GridClass *GridView::grid() const
{
    return d->grid;
}

void GridView::Private::connectGrid()
{
    GridClass *g = grid;
    headerKey = {};
    QObject::connect(g, &GridClass::cellsChanged, q, [this](const QRect &a) { updateCells(a); });
    QObject::connect(g, &GridClass::rowsInserted, q, [this](int pos, int count) {
        rows.invalidateFrom(pos);
        shiftEditCell(true, pos, count);
        scheduleRelayout();
    });
    QObject::connect(g, &GridClass::rowsRemoved, q, [this](int pos, int count) {
        rows.invalidateFrom(pos);
        shiftEditCell(true, pos, -count);
        scheduleRelayout();
    });
    QObject::connect(g, &GridClass::columnsInserted, q, [this](int pos, int count) {
        columns.invalidateFrom(pos);
        shiftEditCell(false, pos, count);
        scheduleRelayout();
    });
    QObject::connect(g, &GridClass::columnsRemoved, q, [this](int pos, int count) {
        columns.invalidateFrom(pos);
        shiftEditCell(false, pos, -count);
        scheduleRelayout();
    });
    QObject::connect(g, &GridClass::columnWidthChanged, q, [this](int column) {
        columns.invalidateFrom(column);
        scheduleRelayout();
    });
    QObject::connect(g, &GridClass::rowHeightChanged, q, [this](int row) {
        rows.invalidateFrom(row);
        scheduleRelayout();
    });
    QObject::connect(g, &GridClass::gridReset, q, [this] {
        q->cancelEditing();
        cells.clearPictures();
        columns.invalidate();
        rows.invalidate();
        scheduleRelayout();
    });
    QObject::connect(g, &GridClass::currentCellChanged, q, [this](int column, int row) {
        syncSelection();
        q->viewport()->update();
        emit q->currentChanged(column, row);
    });
    QObject::connect(g, &GridClass::selectionChanged, q, [this](const QRect &) {
        if (!settingSelection)
            syncSelection();
        q->viewport()->update();
    });
}

// A current cell or selection set on the model directly: the current cell becomes the
// selection's anchor, and a selection that leaves it out gives way to the cell alone.
void GridView::Private::syncSelection()
{
    const QPoint current = grid->currentCell();
    const QRect area = grid->selection();
    anchor = current;
    if (area.contains(current)) {
        corner.setX(current.x() == area.left() ? area.right() : area.left());
        corner.setY(current.y() == area.top() ? area.bottom() : area.top());
        return;
    }
    corner = current;
    setSelectionArea(cellsOf(current));
}

void GridView::Private::setSelectionArea(const QRect &area)
{
    const bool was = settingSelection;
    settingSelection = true;
    grid->setSelection(area);
    settingSelection = was;
}

// ---- geometry -------------------------------------------------------------------------

void GridView::Private::scheduleRelayout()
{
    q->viewport()->update();
    if (relayoutPosted)
        return;
    relayoutPosted = true;
    // Many changes in a row cost one recomputation, before the next paint.
    QMetaObject::invokeMethod(
        q,
        [this] {
            relayoutPosted = false;
            ensureLayout();
        },
        Qt::QueuedConnection);
}

void GridView::Private::ensureLayout()
{
    if (!grid) {
        if (columns.count() || rows.count()) {
            columns = GridAxis {};
            rows = GridAxis {};
            updateScrollBars();
        }
        return;
    }
    const GridClass *g = grid;
    // The row-number column widens to show the largest number whole, and the caption row
    // grows to its font: both follow the grid without changing what it stores.
    updateHeaderMinimum();
    const bool c = columns.sync(g->columnCount(), [this, g](int i) {
        const int width = g->columnWidth(i);
        return i == 0 && width > 0 ? std::max(width, minimumNumberWidth) : width;
    });
    const bool r = rows.sync(g->rowCount(), [this, g](int i) {
        const int height = g->rowHeight(i);
        return i == 0 && height > 0 ? std::max(height, minimumCaptionHeight) : height;
    });
    if (c || r) {
        updateScrollBars();
        updateEditorGeometry();
    }
}

void GridView::Private::updateHeaderMinimum()
{
    const GridClass *g = grid;
    // Measured again only when what it depends on most changes: the row count's digits,
    // the grid's font (the options set it) and the columns. This runs before every event
    // and paint, so the check allocates nothing.
    int digits = 1;
    for (int n = g->rowCount() - 1; n >= 10; n /= 10)
        ++digits;
    const HeaderKey key {
        digits, g->defaultFontSize(), g->columnCount(), g->fixedRows(), g->defaultFontName()};
    if (key == headerKey)
        return;
    headerKey = key;
    int width = 0;
    if (g->columnCount() > 0 && g->fixedColumns() > 0 && g->rowCount() > g->fixedRows()) {
        // Only the number of digits matters: the widest digit times that many.
        const QFontMetrics metrics(cellFont(g->style(0, g->fixedRows())));
        width = metrics.horizontalAdvance(QString(digits, u'0')) + 4;
    }
    int height = 0;
    if (g->columnCount() > 0 && g->fixedRows() > 0 && g->rowCount() > 0) {
        for (int c = 0; c < std::min(g->columnCount(), kCaptionColumnsMeasured); ++c)
            height = std::max(height, QFontMetrics(cellFont(g->style(c, 0))).height() + 4);
    }
    if (width != minimumNumberWidth) {
        minimumNumberWidth = width;
        columns.invalidateFrom(0);
    }
    if (height != minimumCaptionHeight) {
        minimumCaptionHeight = height;
        rows.invalidateFrom(0);
    }
}

void GridView::Private::updateScrollBars()
{
    const QSize view = q->viewport()->size();
    QScrollBar *h = q->horizontalScrollBar();
    QScrollBar *v = q->verticalScrollBar();
    h->setPageStep(std::max(1, view.width() - fixedWidth()));
    h->setRange(0, clampToInt(columns.total() - view.width()));
    v->setPageStep(std::max(1, view.height() - fixedHeight()));
    v->setSingleStep(grid ? std::max(1, grid->defaultRowHeight()) : GridClass::DefaultRowHeight);
    v->setRange(0, clampToInt(rows.total() - view.height()));
}

int GridView::Private::fixedColumnCount() const
{
    return grid ? std::clamp(grid->fixedColumns(), 0, grid->columnCount()) : 0;
}

int GridView::Private::fixedRowCount() const
{
    return grid ? std::clamp(grid->fixedRows(), 0, grid->rowCount()) : 0;
}

int GridView::Private::fixedWidth() const
{
    return clampToInt(columns.start(std::min(fixedColumnCount(), columns.count())));
}

int GridView::Private::fixedHeight() const
{
    return clampToInt(rows.start(std::min(fixedRowCount(), rows.count())));
}

int GridView::Private::scrollX() const
{
    return q->horizontalScrollBar()->value();
}

int GridView::Private::scrollY() const
{
    return q->verticalScrollBar()->value();
}

int GridView::Private::viewX(int column) const
{
    const qint64 x = columns.start(column);
    return int(column < fixedColumnCount() ? x : x - scrollX());
}

int GridView::Private::viewY(int row) const
{
    const qint64 y = rows.start(row);
    return int(row < fixedRowCount() ? y : y - scrollY());
}

QRect GridView::Private::spanRect(const QRect &cells) const
{
    const int x = viewX(cells.left());
    const int y = viewY(cells.top());
    const qint64 w = columns.end(cells.right()) - columns.start(cells.left());
    const qint64 h = rows.end(cells.bottom()) - rows.start(cells.top());
    return QRect(x, y, clampToInt(w), clampToInt(h));
}

QRect GridView::Private::cellsOf(const QPoint &cell) const
{
    const QRect merged = grid ? grid->mergedRangeAt(cell.x(), cell.y()) : QRect();
    return merged.isEmpty() ? QRect(cell, QSize(1, 1)) : merged;
}

QRect GridView::Private::visibleArea(const QPoint &cell) const
{
    const QRect view = q->viewport()->rect();
    const int left = cell.x() < fixedColumnCount() ? 0 : fixedWidth();
    const int top = cell.y() < fixedRowCount() ? 0 : fixedHeight();
    return QRect(QPoint(left, top), view.bottomRight());
}

int GridView::Private::columnAtView(int x) const
{
    const int fixed = fixedWidth();
    return columns.indexAt(x < fixed ? qint64(x) : qint64(x) + scrollX());
}

int GridView::Private::rowAtView(int y) const
{
    const int fixed = fixedHeight();
    return rows.indexAt(y < fixed ? qint64(y) : qint64(y) + scrollY());
}

bool GridView::Private::isFixed(const QPoint &cell) const
{
    return cell.x() < fixedColumnCount() || cell.y() < fixedRowCount();
}

bool GridView::Private::isHidden(const QPoint &cell) const
{
    return grid->columnWidth(cell.x()) == 0 || grid->rowHeight(cell.y()) == 0;
}

void GridView::Private::updateCells(const QRect &cells)
{
    if (!grid->mergedRanges().isEmpty()) {
        q->viewport()->update(); // a changed top-left cell repaints its whole range
        return;
    }
    ensureLayout();
    const QRect a = cells.intersected(QRect(0, 0, columns.count(), rows.count()));
    if (a.isEmpty())
        return;
    const QRect first = spanRect(QRect(a.topLeft(), QSize(1, 1)));
    const QRect last = spanRect(QRect(a.bottomRight(), QSize(1, 1)));
    const QRect area
        = QRect(first.topLeft(), last.bottomRight()).intersected(q->viewport()->rect());
    if (!area.isEmpty())
        q->viewport()->update(area);
}

QRect GridView::cellRect(int column, int row) const
{
    if (!d->grid || !d->grid->contains(column, row))
        return {};
    d->ensureLayout();
    const QRect cells = d->cellsOf(QPoint(column, row));
    const QRect rect = d->spanRect(cells);
    if (rect.isEmpty() || !rect.intersects(d->visibleArea(cells.topLeft())))
        return {};
    return rect;
}

QPoint GridView::cellAt(const QPoint &viewportPos) const
{
    if (!d->grid || !viewport()->rect().contains(viewportPos))
        return {-1, -1};
    d->ensureLayout();
    const int column = d->columnAtView(viewportPos.x());
    const int row = d->rowAtView(viewportPos.y());
    if (column < 0 || row < 0)
        return {-1, -1};
    return d->cellsOf(QPoint(column, row)).topLeft();
}

void GridView::scrollToCell(int column, int row)
{
    if (!d->grid || !d->grid->contains(column, row))
        return;
    d->ensureLayout();
    const QRect cells = d->cellsOf(QPoint(column, row));
    const QSize view = viewport()->size();
    if (cells.left() >= d->fixedColumnCount()) {
        const qint64 left = d->columns.start(cells.left());
        const qint64 right = d->columns.end(cells.right());
        qint64 x = d->scrollX();
        if (right - x > view.width())
            x = right - view.width();
        if (left - x < d->fixedWidth())
            x = left - d->fixedWidth();
        horizontalScrollBar()->setValue(clampToInt(x));
    }
    if (cells.top() >= d->fixedRowCount()) {
        const qint64 top = d->rows.start(cells.top());
        const qint64 bottom = d->rows.end(cells.bottom());
        qint64 y = d->scrollY();
        if (bottom - y > view.height())
            y = bottom - view.height();
        if (top - y < d->fixedHeight())
            y = top - d->fixedHeight();
        verticalScrollBar()->setValue(clampToInt(y));
    }
}

// ---- current cell and selection -------------------------------------------------------

QPoint GridView::currentCell() const
{
    return d->grid ? d->grid->currentCell() : QPoint(-1, -1);
}

void GridView::setCurrentCell(int column, int row)
{
    if (!d->grid || !d->grid->contains(column, row))
        return;
    if (isEditing() && d->editCell != QPoint(column, row))
        finishEditing();
    d->makeCurrent(QPoint(column, row));
}

QRect GridView::selection() const
{
    return d->grid ? d->grid->selection() : QRect();
}

void GridView::setSelection(const QRect &area)
{
    if (!d->grid)
        return;
    d->grid->setSelection(area); // the model's notification brings anchor and corner along
}

// ---- events of the scroll area --------------------------------------------------------

void GridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    d->ensureLayout();
    d->updateScrollBars();
    d->updateEditorGeometry();
}

void GridView::scrollContentsBy(int, int)
{
    d->updateEditorGeometry();
    viewport()->update();
}

void GridView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update(); // the current cell's frame shows whether the view has the focus
}

void GridView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

bool GridView::focusNextPrevChild(bool next)
{
    // Tab moves between cells, not out of the sheet.
    if (d->grid && d->grid->rowCount() > d->fixedRowCount())
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

} // namespace grid
