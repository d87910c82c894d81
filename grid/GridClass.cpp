/*
 * GridClass keeps a sheet's data in a GridData object held through `d`, stored column by column:
 * each column holds its cells' texts, values and own style indexes, and its width. Row heights are
 * stored sparsely, and merged ranges and names are anchored to cells. Every mutator clamps its
 * arguments to the grid, changes the data, calls the observer and then emits a signal unless the
 * grid is quiet. Nested beginUpdate/endUpdate calls or loading make it quiet, and the outermost
 * endUpdate emits a single gridReset. Styles are interned in a table and cells refer to them by
 * index, where own index 0 means the column's style.
 */
#include "grid/GridClass.h"

#include "grid/GridData.h"

#include <QHashFunctions>
#include <QUndoStack>

#include <algorithm>

namespace grid {

// Packs the enums into two bits each and the flags into one bit each, then combines the remaining
// fields and every border's style and colour into the seed.
size_t qHash(const CellStyle &s, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed,
        int(s.kind) | int(s.hAlign) << 2 | int(s.vAlign) << 4 | s.wrap << 6 | s.locked << 7
            | s.bold << 8 | s.italic << 9 | s.underline << 10 | s.strikeOut << 11);
    seed = combine(seed, s.fontName);
    seed = combine(seed, s.fontSize);
    seed = combine(seed, s.fontColor);
    seed = combine(seed, s.background);
    for (const Border &b : s.borders) {
        seed = combine(seed, int(b.style));
        seed = combine(seed, b.color);
    }
    return seed;
}

namespace {

// Raises a flag for as long as it lives, also when an exception passes.
class FlagGuard
{
public:
    // Sets the flag on construction and clears it on destruction; cellChanged uses it to keep
    // cellValueChanged from nesting.
    explicit FlagGuard(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    bool &m_flag;
};

// Limits a width or height to 0..MaxSize, so for example -5 becomes 0.
int boundedSize(int size)
{
    return std::clamp(size, 0, GridClass::MaxSize);
}

} // namespace

GridClass::GridClass(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<GridData>())
    , m_undo(new QUndoStack(this))
{
    // The stack is a QObject child of the grid, so it is deleted with it, and it keeps at most
    // UndoLimit commands.
    m_undo->setUndoLimit(UndoLimit);
}

GridClass::~GridClass() = default;

// ---- geometry -------------------------------------------------------------------------

int GridClass::rowCount() const
{
    return d->rowCount;
}

int GridClass::columnCount() const
{
    return d->columnCount();
}

void GridClass::setRowCount(int rows)
{
    // Works at the end of the grid: going from 10 rows to 7 calls deleteRows(7, 3), and growing
    // appends rows after the last one.
    rows = std::clamp(rows, 0, MaxRows);
    if (rows > d->rowCount)
        insertRows(d->rowCount, rows - d->rowCount);
    else if (rows < d->rowCount)
        deleteRows(rows, d->rowCount - rows);
}

void GridClass::setColumnCount(int columns)
{
    columns = std::clamp(columns, 0, MaxColumns);
    if (columns > columnCount())
        insertColumns(columnCount(), columns - columnCount());
    else if (columns < columnCount())
        deleteColumns(columns, columnCount() - columns);
}

int GridClass::fixedRows() const
{
    return d->fixedRows;
}

int GridClass::fixedColumns() const
{
    return d->fixedColumns;
}

void GridClass::setFixedRows(int rows)
{
    // A negative count becomes 0, and gridReset is emitted even when the value did not change.
    d->fixedRows = std::max(0, rows);
    if (!quiet())
        emit gridReset();
}

void GridClass::setFixedColumns(int columns)
{
    d->fixedColumns = std::max(0, columns);
    if (!quiet())
        emit gridReset();
}

void GridClass::insertRows(int pos, int count)
{
    pos = std::clamp(pos, 0, d->rowCount);
    // The count is cut so the grid never grows past MaxRows; a count of 0 after clamping does
    // nothing.
    count = std::clamp(count, 0, MaxRows - d->rowCount);
    if (count == 0)
        return;
    for (GridColumn &column : d->columns)
        column.insertRows(pos, count);
    // Heights are stored only up to the last row that was given one. Rows past the vector already
    // use the default, so nothing is inserted there, and inserted rows get -1, the default.
    if (pos < int(d->rowHeights.size()))
        d->rowHeights.insert(d->rowHeights.begin() + pos, size_t(count), -1);
    d->rowCount += count;
    shiftRowAnchors(pos, count);
    // The observer is told even while the grid is quiet, unlike the signal below.
    if (m_observer)
        m_observer->rowsInserted(pos, count);
    if (!quiet())
        emit rowsInserted(pos, count);
}

void GridClass::deleteRows(int pos, int count)
{
    if (pos < 0 || pos >= d->rowCount)
        return;
    // Count is cut to the rows left from `pos`, so deleteRows(8, 100) on 10 rows removes 2.
    count = std::clamp(count, 0, d->rowCount - pos);
    if (count == 0)
        return;
    for (GridColumn &column : d->columns)
        column.removeRows(pos, count);
    if (pos < int(d->rowHeights.size())) {
        // Erases only the stored part: with 4 stored heights, deleting rows 2..6 erases entries 2
        // and 3.
        const auto end = std::min(d->rowHeights.size(), size_t(pos + count));
        d->rowHeights.erase(d->rowHeights.begin() + pos, d->rowHeights.begin() + qsizetype(end));
    }
    d->rowCount -= count;
    // Rows from pos+count move up by count, and anchors in the deleted rows pos..pos+count-1 are
    // dropped.
    shiftRowAnchors(pos + count, -count);
    // The current cell and the selection may point past the new last row, so they are pulled back
    // in.
    clampCursor();
    if (m_observer)
        m_observer->reshaped();
    if (!quiet())
        emit rowsRemoved(pos, count);
}

void GridClass::insertColumns(int pos, int count)
{
    pos = std::clamp(pos, 0, columnCount());
    count = std::clamp(count, 0, MaxColumns - columnCount());
    if (count == 0)
        return;
    // New columns are default-constructed GridColumns, with no texts and whatever width and style
    // that default gives.
    d->columns.insert(d->columns.begin() + pos, size_t(count), GridColumn {});
    shiftColumnAnchors(pos, count);
    if (m_observer)
        m_observer->reshaped();
    if (!quiet())
        emit columnsInserted(pos, count);
}

void GridClass::deleteColumns(int pos, int count)
{
    if (pos < 0 || pos >= columnCount())
        return;
    count = std::clamp(count, 0, columnCount() - pos);
    if (count == 0)
        return;
    d->columns.erase(d->columns.begin() + pos, d->columns.begin() + pos + count);
    shiftColumnAnchors(pos + count, -count);
    clampCursor();
    if (m_observer)
        m_observer->reshaped();
    if (!quiet())
        emit columnsRemoved(pos, count);
}

void GridClass::copyRows(int source, int count, int target, int firstColumn)
{
    // Both the source and the target block must lie inside the grid, and copying a block onto
    // itself is refused.
    if (source < 0 || target < 0 || count <= 0 || source + count > d->rowCount
        || target + count > d->rowCount || source == target)
        return;
    firstColumn = std::max(0, firstColumn);
    // Copy in the order that never reads a row already overwritten.
    const bool backwards = target > source;
    for (int i = 0; i < count; ++i) {
        const int k = backwards ? count - 1 - i : i;
        const int from = source + k, to = target + k;
        for (int c = firstColumn; c < columnCount(); ++c) {
            GridColumn &column = d->columns[size_t(c)];
            // Text and value go through the setters, so the observer and per-cell signals run,
            // while own styles are copied directly and are covered by the one cellsChanged at the
            // end.
            setText(c, to, column.text(from).toString());
            setValue(c, to, column.value(from));
            column.setOwnStyle(to, column.ownStyle(from));
        }
        // A row without its own height makes the target row fall back to the default (-1).
        setRowHeight(to, hasOwnRowHeight(from) ? rowHeight(from) : -1);
    }
    if (!quiet())
        emit cellsChanged(QRect(firstColumn, target, columnCount() - firstColumn, count));
}

void GridClass::clear()
{
    // Fresh, empty data replaces everything, and the undo history goes too, since its commands
    // refer to the old contents.
    d = std::make_unique<GridData>();
    m_undo->clear();
    if (m_observer)
        m_observer->reshaped();
    if (!quiet())
        emit gridReset();
}

void GridClass::takeContents(GridClass &from)
{
    // After the swap this grid holds the other one's data, and clearing `from` gives it fresh data
    // and emits its own signals.
    d.swap(from.d);
    from.clear();
    m_undo->clear();
    if (m_observer)
        m_observer->reshaped();
    if (!quiet())
        emit gridReset();
}

void GridClass::copyContentsFrom(const GridClass &from)
{
    if (&from == this)
        return;
    // Makes a copy of the whole GridData; the undo history is dropped as in clear.
    d = std::make_unique<GridData>(*from.d);
    m_undo->clear();
    if (m_observer)
        m_observer->reshaped();
    if (!quiet())
        emit gridReset();
}

// For a deletion (delta < 0) the removed rows are pos+delta..pos-1. For example, deleting rows
// 4..5 gives pos 6 and delta -2.
void GridClass::shiftRowAnchors(int pos, int delta)
{
    // Ranges and names below `pos` move with their rows; those in deleted rows go.
    QList<QRect> merges;
    for (QRect r : std::as_const(d->merges)) {
        // A range reaching into the removed rows is cut. With rows 2..6 and rows 4..5 removed, the
        // top stays 2 and the bottom 6 becomes 4. A range 4..5 lying wholly inside becomes top 4,
        // bottom 3, height 0, and is dropped below.
        if (delta < 0 && r.bottom() >= pos + delta && r.top() < pos) {
            const int top = r.top() < pos + delta ? r.top() : pos + delta;
            const int bottom = r.bottom() >= pos ? r.bottom() + delta : pos + delta - 1;
            r.setTop(top);
            r.setBottom(bottom);
        } else if (r.top() >= pos) {
            r.translate(0, delta);
        } else if (delta > 0 && r.bottom() >= pos) {
            r.setBottom(r.bottom() + delta);
        }
        // Only ranges that still cover more than one cell and at least one row stay merged.
        if (r.width() * r.height() > 1 && r.height() > 0)
            merges.append(r);
    }
    d->merges = merges;
    d->mergeIndex.invalidate();
    // Names point at single cells: one in a removed row is erased, and one at or below `pos`
    // shifts with its row.
    for (auto it = d->names.begin(); it != d->names.end();) {
        QPoint &p = *it;
        if (delta < 0 && p.y() >= pos + delta && p.y() < pos) {
            it = d->names.erase(it);
            continue;
        }
        if (p.y() >= pos)
            p.ry() += delta;
        ++it;
    }
}

// The same rules as shiftRowAnchors, applied to columns and to the names' column coordinates.
void GridClass::shiftColumnAnchors(int pos, int delta)
{
    QList<QRect> merges;
    for (QRect r : std::as_const(d->merges)) {
        if (delta < 0 && r.right() >= pos + delta && r.left() < pos) {
            const int left = r.left() < pos + delta ? r.left() : pos + delta;
            const int right = r.right() >= pos ? r.right() + delta : pos + delta - 1;
            r.setLeft(left);
            r.setRight(right);
        } else if (r.left() >= pos) {
            r.translate(delta, 0);
        } else if (delta > 0 && r.right() >= pos) {
            r.setRight(r.right() + delta);
        }
        if (r.width() * r.height() > 1 && r.width() > 0)
            merges.append(r);
    }
    d->merges = merges;
    d->mergeIndex.invalidate();
    for (auto it = d->names.begin(); it != d->names.end();) {
        QPoint &p = *it;
        if (delta < 0 && p.x() >= pos + delta && p.x() < pos) {
            it = d->names.erase(it);
            continue;
        }
        if (p.x() >= pos)
            p.rx() += delta;
        ++it;
    }
}

void GridClass::clampCursor()
{
    // On an empty grid the last index is taken as 0, so the current cell becomes (0, 0).
    const int lastColumn = std::max(0, columnCount() - 1);
    const int lastRow = std::max(0, d->rowCount - 1);
    d->current.setX(std::min(d->current.x(), lastColumn));
    d->current.setY(std::min(d->current.y(), lastRow));
    d->selection = d->selection.intersected(QRect(0, 0, lastColumn + 1, lastRow + 1));
    // If no part of the selection is left in the grid, it falls back to the current cell alone; no
    // signal tells the view about either change.
    if (d->selection.isEmpty())
        d->selection = QRect(d->current, QSize(1, 1));
}

// ---- columns and rows -----------------------------------------------------------------

int GridClass::columnWidth(int column) const
{
    return column >= 0 && column < columnCount() ? d->columns[size_t(column)].width : 0;
}

void GridClass::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= columnCount())
        return;
    GridColumn &c = d->columns[size_t(column)];
    width = boundedSize(width);
    if (c.width == width)
        return;
    c.width = width;
    if (!quiet())
        emit columnWidthChanged(column);
}

int GridClass::storedColumnWidth(int column) const
{
    return column >= 0 && column < columnCount() ? d->columns[size_t(column)].storedWidth : 0;
}

bool GridClass::isColumnVisible(int column) const
{
    return column >= 0 && column < columnCount() && d->columns[size_t(column)].visible;
}

void GridClass::hideColumn(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    GridColumn &c = d->columns[size_t(column)];
    // A column already at width 0 keeps its stored width rather than storing 0.
    if (c.width == 0) // width 0 counts as hidden already
        return;
    // The old width is remembered for showColumn, and going through setColumnWidth emits
    // columnWidthChanged.
    c.storedWidth = c.width;
    c.visible = false;
    setColumnWidth(column, 0);
}

void GridClass::showColumn(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    GridColumn &c = d->columns[size_t(column)];
    if (c.visible && c.width > 0)
        return;
    c.visible = true;
    // A column that never had a stored width comes back at DefaultColumnWidth.
    setColumnWidth(column, c.storedWidth > 0 ? c.storedWidth : DefaultColumnWidth);
}

int GridClass::rowHeight(int row) const
{
    // A missing or negative entry means the row uses the grid's default height.
    if (row >= 0 && row < int(d->rowHeights.size()) && d->rowHeights[size_t(row)] >= 0)
        return d->rowHeights[size_t(row)];
    return d->defaultRowHeight;
}

bool GridClass::hasOwnRowHeight(int row) const
{
    return row >= 0 && row < int(d->rowHeights.size()) && d->rowHeights[size_t(row)] >= 0;
}

void GridClass::setRowHeight(int row, int height)
{
    if (row < 0 || row >= d->rowCount)
        return;
    // Any negative height is stored as -1, which means use the default.
    height = height < 0 ? -1 : boundedSize(height);
    // The vector grows only for an own height. With 3 stored entries, setting row 7 to 40 resizes
    // to 8 and leaves rows 3..6 at -1, while setting a row past the end to -1 returns at once.
    if (row >= int(d->rowHeights.size())) {
        if (height < 0)
            return;
        d->rowHeights.resize(size_t(row) + 1, -1);
    }
    if (d->rowHeights[size_t(row)] == height)
        return;
    d->rowHeights[size_t(row)] = height;
    if (!quiet())
        emit rowHeightChanged(row);
}

int GridClass::defaultRowHeight() const
{
    return d->defaultRowHeight;
}

void GridClass::setDefaultRowHeight(int height)
{
    d->defaultRowHeight = boundedSize(height);
    if (!quiet())
        emit gridReset();
}

QString GridClass::defaultFontName() const
{
    return d->defaultFontName;
}

int GridClass::defaultFontSize() const
{
    return d->defaultFontSize;
}

void GridClass::setDefaultFont(const QString &name, int pointSize)
{
    d->defaultFontName = name;
    // The point size is kept within 1..1000 so fonts built from it stay valid.
    d->defaultFontSize = std::clamp(pointSize, 1, 1000);
    if (!quiet())
        emit gridReset();
}

// ---- cells ----------------------------------------------------------------------------

bool GridClass::contains(int column, int row) const
{
    return column >= 0 && row >= 0 && column < columnCount() && row < d->rowCount;
}

QString GridClass::text(int column, int row) const
{
    return textView(column, row).toString();
}

QStringView GridClass::textView(int column, int row) const
{
    // A cell outside the grid reads as an empty view, and its value reads as 0.
    return contains(column, row) ? d->columns[size_t(column)].text(row) : QStringView();
}

void GridClass::setText(int column, int row, const QString &text)
{
    if (!contains(column, row))
        return;
    GridColumn &c = d->columns[size_t(column)];
    // Writing the same text again changes nothing and signals nothing.
    if (c.text(row) == text)
        return;
    c.setText(row, text);
    if (m_observer)
        m_observer->textChanged(column, row);
    cellChanged(column, row);
}

std::int32_t GridClass::value(int column, int row) const
{
    return contains(column, row) ? d->columns[size_t(column)].value(row) : 0;
}

void GridClass::setValue(int column, int row, std::int32_t value)
{
    if (!contains(column, row))
        return;
    GridColumn &c = d->columns[size_t(column)];
    if (c.value(row) == value)
        return;
    c.setValue(row, value);
    cellChanged(column, row);
}

void GridClass::clearContents(const QRect &area)
{
    const QRect a = area.intersected(QRect(0, 0, columnCount(), d->rowCount));
    for (int r = a.top(); r <= a.bottom(); ++r) {
        for (int c = a.left(); c <= a.right(); ++c) {
            GridColumn &column = d->columns[size_t(c)];
            // Cells already empty are skipped, so only cells that really change reach the observer
            // and the signals.
            if (column.text(r).isEmpty() && column.value(r) == 0)
                continue;
            column.clearContents(r);
            if (m_observer)
                m_observer->textChanged(c, r);
            cellChanged(c, r);
        }
    }
}

bool GridClass::quiet() const
{
    // While quiet, signals are suppressed, but the observer is still called by the mutators.
    return m_updates > 0 || m_loading;
}

void GridClass::cellChanged(int column, int row)
{
    if (quiet())
        return;
    emit cellsChanged(QRect(column, row, 1, 1));
    // cellValueChanged is emitted only for cells outside the first column and the first row, and
    // not while an earlier one is being handled. A slot that writes cells gets cellsChanged but no
    // nested cellValueChanged.
    if (m_notifying || column == 0 || row == 0)
        return;
    FlagGuard guard(m_notifying);
    emit cellValueChanged(column, row);
}

// ---- styles ---------------------------------------------------------------------------

std::uint32_t GridClass::intern(const CellStyle &style)
{
    return d->styles.intern(style);
}

const CellStyle &GridClass::style(int column, int row) const
{
    // A column outside the grid gets style 0, the first entry in the table.
    if (column < 0 || column >= columnCount())
        return d->styles.at(0);
    const GridColumn &c = d->columns[size_t(column)];
    const std::uint32_t own = row >= 0 && row < d->rowCount ? c.ownStyle(row) : 0;
    // An own index of 0 means the cell has no style of its own and uses its column's style.
    return d->styles.at(own ? own : c.style);
}

bool GridClass::hasOwnStyle(int column, int row) const
{
    return contains(column, row) && d->columns[size_t(column)].ownStyle(row) != 0;
}

void GridClass::setStyle(int column, int row, const CellStyle &style)
{
    if (!contains(column, row))
        return;
    d->columns[size_t(column)].setOwnStyle(row, intern(style));
    if (!quiet())
        emit cellsChanged(QRect(column, row, 1, 1));
}

void GridClass::changeStyle(const QRect &area, const std::function<void(CellStyle &)> &change)
{
    const QRect a = area.intersected(QRect(0, 0, columnCount(), d->rowCount));
    if (a.isEmpty())
        return;
    if (a.width() == 1 && a.height() == 1) {
        // One cell, as the row calculation marks them: no table of styles to build.
        GridColumn &column = d->columns[size_t(a.left())];
        const std::uint32_t own = column.ownStyle(a.top());
        const std::uint32_t from = own ? own : column.style;
        CellStyle s = d->styles.at(from);
        change(s);
        // If the change leaves the style as it was and the cell already had its own, nothing is
        // written. A cell that used its column's style still receives that style as its own.
        if (s == d->styles.at(from) && own)
            return;
        column.setOwnStyle(a.top(), intern(s));
        if (!quiet())
            emit cellsChanged(a);
        return;
    }
    for (int c = a.left(); c <= a.right(); ++c) {
        GridColumn &column = d->columns[size_t(c)];
        // Cells mostly share a few styles: work each one out once per column.
        QHash<std::uint32_t, std::uint32_t> changed;
        for (int r = a.top(); r <= a.bottom(); ++r) {
            const std::uint32_t own = column.ownStyle(r);
            const std::uint32_t from = own ? own : column.style;
            auto it = changed.constFind(from);
            if (it == changed.constEnd()) {
                CellStyle s = d->styles.at(from);
                change(s);
                it = changed.insert(from, intern(s));
            }
            // Every cell in the area ends with an own style, including those that used the
            // column's style.
            column.setOwnStyle(r, *it);
        }
    }
    if (!quiet())
        emit cellsChanged(a);
}

const CellStyle &GridClass::columnStyle(int column) const
{
    if (column < 0 || column >= columnCount())
        return d->styles.at(0);
    return d->styles.at(d->columns[size_t(column)].style);
}

void GridClass::setColumnStyle(int column, const CellStyle &style)
{
    if (column < 0 || column >= columnCount())
        return;
    d->columns[size_t(column)].style = intern(style);
    // Every row of the column is reported as changed, though cells with their own style look the
    // same as before.
    if (!quiet())
        emit cellsChanged(QRect(column, 0, 1, d->rowCount));
}

int GridClass::styleCount() const
{
    return d->styles.size();
}

void GridClass::setKind(const QRect &area, CellKind kind)
{
    changeStyle(area, [kind](CellStyle &s) { s.kind = kind; });
}

void GridClass::setBackground(const QRect &area, const QColor &color)
{
    changeStyle(area, [&color](CellStyle &s) { s.setBackgroundColor(color); });
}

void GridClass::setHAlign(const QRect &area, HAlign align)
{
    changeStyle(area, [align](CellStyle &s) { s.hAlign = align; });
}

void GridClass::setFontSize(const QRect &area, int pointSize)
{
    changeStyle(area, [pointSize](CellStyle &s) { s.fontSize = pointSize; });
}

// ---- current cell and selection -------------------------------------------------------

QPoint GridClass::currentCell() const
{
    return d->current;
}

void GridClass::setCurrentCell(int column, int row)
{
    // A cell outside the grid or the same cell again is ignored. This signal and selectionChanged
    // are emitted even while the grid is quiet.
    if (!contains(column, row) || d->current == QPoint(column, row))
        return;
    d->current = QPoint(column, row);
    emit currentCellChanged(column, row);
}

QRect GridClass::selection() const
{
    return d->selection;
}

void GridClass::setSelection(const QRect &area)
{
    // The area is normalised and cut to the grid; unlike in clampCursor, an empty selection is
    // kept as it is.
    const QRect a = area.normalized().intersected(QRect(0, 0, columnCount(), d->rowCount));
    if (a == d->selection)
        return;
    d->selection = a;
    emit selectionChanged(a);
}

// ---- updates --------------------------------------------------------------------------

void GridClass::beginUpdate()
{
    ++m_updates;
}

void GridClass::endUpdate()
{
    // An endUpdate without a matching beginUpdate is ignored. The outermost one emits a single
    // gridReset for all the changes whose signals were suppressed.
    if (m_updates == 0)
        return;
    if (--m_updates == 0)
        emit gridReset();
}

bool GridClass::isUpdating() const
{
    return m_updates > 0;
}

bool GridClass::isLoading() const
{
    return m_loading;
}

bool GridClass::isNotifying() const
{
    return m_notifying;
}

QUndoStack *GridClass::undoStack() const
{
    return m_undo;
}

} // namespace grid
