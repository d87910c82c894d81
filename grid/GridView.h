#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>

namespace grid {

class GridClass;

// The widget over a grid model, used by every grid of the program: the fixed rows show as
// the caption header, the first fixed column as row numbers; image cells show the picture
// of the grid's collection whose index is the cell's value; button cells show a small
// button at their right. The view does no model work beyond what editing needs: what is
// special to a sheet (which cells can be edited, where Enter goes, colours of marked rows)
// comes in through the hooks below, set by the window that owns the view.
class GridView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    void setGrid(GridClass *grid);
    GridClass *grid() const;

    // ---- hooks (all optional) ---------------------------------------------------------
    // May the cell be edited? Default: every cell outside the fixed rows and columns. A
    // locked cell never is.
    std::function<bool(int column, int row)> canEdit;
    // The colour a cell is painted with; gets the cell's own background (invalid: window
    // colour) and returns what to paint.
    std::function<QColor(int column, int row, const QColor &background)> cellColor;
    // The in-place editor received a key with this text; return false to swallow it.
    std::function<bool(int column, int row, const QString &text)> editorAcceptsKey;
    // Puts a text the in-place editor changed into its cell. Default: one typing command on
    // the grid's history.
    std::function<void(int column, int row, const QString &text)> commitText;
    // Where the current cell goes from `from`; `automatic` is true after Enter (the view
    // moving on its own), false for arrow keys, Tab and clicks. Return the cell to go to.
    std::function<QPoint(const QPoint &from, const QPoint &proposed, bool automatic)> moveCurrent;
    // A double click with the left button on a cell outside the fixed rows and columns;
    // return true when the owner has acted on it, and the in-place editor stays closed.
    std::function<bool(int column, int row)> doubleClicked;
    // Does the cell show the small button at its right? Default: the cells of kind Button.
    std::function<bool(int column, int row)> hasButton;
    // Shows the fill handle at the selection's corner and lets the selection be dragged by
    // its border; the view only asks (fillRequested, moveRequested), the owner acts.
    bool blockDrag = false;

    // ---- current cell, selection, editing ---------------------------------------------
    QPoint currentCell() const;
    void setCurrentCell(int column, int row);
    QRect selection() const;
    void setSelection(const QRect &area);
    bool isEditing() const;
    void startEditing(); // the current cell, its text selected
    void finishEditing(); // writes the editor's text (as an undoable step) and closes it
    void cancelEditing();
    QWidget *editor() const; // the open in-place editor (a QTextEdit), or nullptr
    void scrollToCell(int column, int row);
    // The cell's rectangle in viewport coordinates (empty when not shown); a cell of a
    // merged range gives the whole range, and cellAt gives the range's top-left cell.
    QRect cellRect(int column, int row) const;
    QPoint cellAt(const QPoint &viewportPos) const; // (-1, -1) outside the cells

signals:
    void currentChanged(int column, int row);
    void editorStarted(int column, int row);
    void editorFinished(int column, int row);
    void buttonClicked(int column, int row);
    void columnResized(int column); // by the user
    void rowResized(int row); // by the user
    // Mouse presses and moves over the cells, with the button, keyboard modifiers and
    // whether the press is a double click.
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, bool doubleClick,
        const QPoint &cell);
    void mouseMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, const QPoint &cell);
    // The fill handle was dragged: `source`'s cells are to be repeated over `target`, the
    // rows below it.
    void fillRequested(const QRect &source, const QRect &target);
    // The selection was dragged by its border to have its top-left cell at `destination`.
    void moveRequested(const QRect &source, const QPoint &destination);
    // Typing or F2 on a locked cell: the view has beeped and opened no editor.
    void lockedCellRefused(int column, int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace grid
