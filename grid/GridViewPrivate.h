#pragma once

// The inner parts of GridView, shared by its source files.

#include "grid/CellPainter.h"
#include "grid/GridClass.h"
#include "grid/GridView.h"

#include <QCache>
#include <QPixmap>
#include <QPointer>
#include <QTextEdit>

#include <algorithm>
#include <climits>
#include <vector>

class QFocusEvent;
class QInputMethodEvent;
class QKeyEvent;
class QPainter;
class QTimer;

namespace grid {

// Start offsets of the rows or the columns of a grid as prefix sums. A change only marks
// the first index it moves; the sums are brought up to date from there when next needed.
class GridAxis
{
public:
    void invalidateFrom(int index) { m_dirtyFrom = std::min(m_dirtyFrom, std::max(0, index)); }
    void invalidate() { m_dirtyFrom = 0; }
    // Brings the sums up to `count` entries; true when anything changed.
    template<class SizeOf>
    bool sync(int count, const SizeOf &sizeOf)
    {
        const int old = this->count();
        if (m_dirtyFrom == INT_MAX && old == count)
            return false;
        const int from = std::min({m_dirtyFrom, old, count});
        m_offsets.resize(size_t(count) + 1);
        for (int i = from; i < count; ++i)
            m_offsets[size_t(i) + 1] = m_offsets[size_t(i)] + std::max(0, sizeOf(i));
        m_dirtyFrom = INT_MAX;
        return true;
    }
    int count() const { return int(m_offsets.size()) - 1; }
    qint64 start(int index) const { return m_offsets[size_t(index)]; }
    qint64 end(int index) const { return m_offsets[size_t(index) + 1]; }
    int size(int index) const { return int(end(index) - start(index)); }
    qint64 total() const { return m_offsets.back(); }
    // The index whose span holds `pos`, or -1; spans of size 0 are never found.
    int indexAt(qint64 pos) const
    {
        if (pos < 0 || pos >= total())
            return -1;
        const auto it = std::upper_bound(m_offsets.begin(), m_offsets.end(), pos);
        return int(it - m_offsets.begin()) - 1;
    }

private:
    std::vector<qint64> m_offsets {0};
    int m_dirtyFrom = 0;
};

struct GridView::Private
{
    enum class Drag { None, Cells, Rows, Columns, ColumnEdge, RowEdge, Button, Fill, Move };

    explicit Private(GridView *view);

    GridView *q;
    QPointer<GridClass> grid;
    GridAxis columns;
    GridAxis rows;
    bool relayoutPosted = false;

    // Selection: `anchor` is where it started (the current cell), `corner` the far end.
    QPoint anchor {-1, -1};
    QPoint corner {-1, -1};
    bool settingSelection = false;
    Drag drag = Drag::None;
    int dragIndex = -1; // the column or row being resized
    int dragOrigin = 0; // its size when the drag began
    QPoint pressPos;
    QPoint lastMousePos;
    QPoint pressedButton {-1, -1};
    QRect dragSource; // the block a fill or a move starts from (cells)
    QRect dropCells; // where it would go now; empty: nowhere
    QPoint pressCell {-1, -1};
    QTimer *autoScroll; // scrolls while a selection is dragged past the edge

    QPointer<QTextEdit> editor;
    QPoint editCell {-1, -1};
    bool inKeyHook = false;
    bool forwardingKey = false;

    CellPainter cells; // keeps the decoded pictures

    // ---- geometry (GridView.cpp) ------------------------------------------------------
    void connectGrid();
    void syncSelection();
    void setSelectionArea(const QRect &area);
    void ensureLayout();
    void scheduleRelayout();
    void updateScrollBars();
    int fixedColumnCount() const;
    int fixedRowCount() const;
    // What the row-number column and the caption row need at least for their texts.
    void updateHeaderMinimum();
    struct HeaderKey
    {
        int digits = 0;
        int fontSize = 0;
        int columns = -1;
        int fixedRows = -1;
        QString fontName;
        bool operator==(const HeaderKey &) const = default;
    };
    HeaderKey headerKey;
    static constexpr int kCaptionColumnsMeasured = 64;
    int minimumNumberWidth = 0;
    int minimumCaptionHeight = 0;
    int fixedWidth() const;
    int fixedHeight() const;
    int scrollX() const;
    int scrollY() const;
    int viewX(int column) const;
    int viewY(int row) const;
    QRect spanRect(const QRect &cells) const; // viewport rectangle, not clipped
    QRect cellsOf(const QPoint &cell) const; // the merged range holding it, or the cell
    QRect visibleArea(const QPoint &cell) const; // where a cell of its band may show
    int columnAtView(int x) const;
    int rowAtView(int y) const;
    void updateCells(const QRect &cells);
    bool isFixed(const QPoint &cell) const;
    bool isHidden(const QPoint &cell) const;

    // ---- painting (GridViewPaint.cpp) -------------------------------------------------
    void initPainter();
    void paint(QPainter &painter, const QRect &dirty);
    void paintCurrentFrame(QPainter &p);
    void paintBlockDrag(QPainter &p);
    QFont cellFont(const CellStyle &style) const;
    QColor cellBackground(const QPoint &cell, const CellStyle &style) const;
    static QRect buttonRect(const QRect &cellRect);
    bool showsButton(const QPoint &cell) const;

    // ---- keyboard, mouse and moves (GridViewInput.cpp) --------------------------------
    QPoint firstCell() const; // the top-left cell outside the fixed parts
    QPoint lastCell() const;
    QPoint step(const QPoint &from, int dx, int dy) const;
    QPoint tabStep(const QPoint &from, bool forward) const;
    QPoint autoStep(const QPoint &from) const;
    QPoint pageStep(const QPoint &from, int direction);
    bool navigate(QKeyEvent *event);
    void moveTo(const QPoint &proposed, bool automatic);
    void makeCurrent(const QPoint &cell);
    void extendTo(const QPoint &cell, Drag mode);
    QPoint clampedCellAt(const QPoint &pos) const;
    int columnEdgeAt(const QPoint &pos) const;
    int rowEdgeAt(const QPoint &pos) const;
    bool startResize(const QPoint &pos);
    void dragResize(const QPoint &pos);
    void pressHeader(const QPoint &cell, Qt::KeyboardModifiers modifiers);
    void followMouse(const QPoint &pos);
    void dragSelect(const QPoint &pos);
    void autoScrollStep();
    void updateCursor(const QPoint &pos);
    // Fill and move of a block (GridViewInput.cpp)
    QRect blockCells() const; // the selection, or the current cell
    QRect fillHandleRect() const; // viewport; empty when there is none
    bool onBlockBorder(const QPoint &pos) const;
    bool startBlockDrag(const QPoint &pos);
    void dragBlock(const QPoint &pos);
    void finishBlockDrag(Drag mode);

    // ---- in-place editor (GridViewEditor.cpp) -----------------------------------------
    bool canEditCell(const QPoint &cell) const;
    bool openEditor(const QString *typed);
    void closeEditor();
    void updateEditorGeometry();
    bool acceptsText(const QString &text);
    bool editorKey(QKeyEvent *event);
    bool editorInputMethod(QInputMethodEvent *event);
    void editorFocusOut(QFocusEvent *event);
    void shiftEditCell(bool rows, int pos, int delta);
};

} // namespace grid
