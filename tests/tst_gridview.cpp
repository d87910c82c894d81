/*
 * Qt Test cases for GridView, the widget that shows and edits a GridClass model, driving it with
 * simulated keys, mouse and input-method events and checking its geometry, current cell,
 * selection, editor, signals and painted pixels. Each test builds a shown model–view pair, usually
 * through the Sheet helper, changes the model or installs one of the view's function hooks
 * (moveCurrent, canEdit, editorAcceptsKey, doubleClicked, cellColor), then compares what the view
 * reports or renders. Edits are expected to reach the model only on commit and through its undo
 * stack, and the view is expected to follow model changes without being told.
 */
#include "grid/GridClass.h"
#include "grid/GridView.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QtTest>

using namespace grid;

// Qt Test runs each private slot as a test; a slot ending in _data fills the table of rows that
// the same-named test then runs once per row, reading each column with QFETCH.
class TestGridView : public QObject
{
    Q_OBJECT

private slots:
    void geometryRoundTrip_data();
    void geometryRoundTrip();
    void geometryFollowsModel();
    void headersFitTheirTexts();
    void navigation_data();
    void navigation();
    void selectionSetOnTheModel();
    void moveHookSeesEveryMove();
    void enterRuleSkipsHiddenColumns();
    void enterMayAddARow();
    void typingCommitsThroughUndo();
    void inputMethodOpensTheEditor();
    void leavingTheEditor_data();
    void leavingTheEditor();
    void lineBreakKeys_data();
    void lineBreakKeys();
    void canEditRefuses_data();
    void canEditRefuses();
    void editorAcceptsKey_data();
    void editorAcceptsKey();
    void editedCellMovesWithRows();
    void buttonCell();
    void doubleClick();
    void mouseSelection();
    void resizeByDragging_data();
    void resizeByDragging();
    void largeGrid();
    void paintsPictureKeepingAspect();
    void paintsHookColour();
    void paintsAlignmentAndWrap_data();
    void paintsAlignmentAndWrap();
};

namespace {

// A shown view over a grid of `columns` × `rows` with captions in row 0.
struct Sheet
{
    // Declared before the view so it is built first and destroyed after the view that points at
    // it.
    GridClass grid;
    GridView view;

    // Column 0 is left without a caption, so row 0 carries C1, C2 and so on only above columns
    // from 1 up.
    Sheet(int columns, int rows, QSize size = {600, 400})
    {
        grid.setColumnCount(columns);
        grid.setRowCount(rows);
        for (int c = 1; c < columns; ++c)
            grid.setText(c, 0, QStringLiteral("C%1").arg(c));
        view.setGrid(&grid);
        view.resize(size);
        // Showing, activating and focusing the view lets QTest key clicks sent to it reach its key
        // handling.
        view.show();
        view.activateWindow();
        view.setFocus();
    }
    // Cell rectangles, mouse positions and rendering all use the viewport's coordinates, so clicks
    // and pixel checks go to this widget rather than to the scroll area.
    QWidget *vp() { return view.viewport(); }
    // Centre of a cell's visible rectangle, the point the mouse tests press on.
    QPoint centre(int c, int r) { return view.cellRect(c, r).center(); }
    // Paints the viewport into an RGB32 image so the painting tests can read back individual
    // pixels.
    QImage render()
    {
        QImage image(vp()->size(), QImage::Format_RGB32);
        vp()->render(&image);
        return image;
    }
};

// What a real double click delivers: press, release, double click, release.
void doubleClickAt(QWidget *w, QPoint pos)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(w, Qt::LeftButton, {}, pos);
    // The trailing release matches the real sequence, so the view does not stay in a pressed state
    // afterwards.
    QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
}

// qobject_cast gives null when the editor is not a QTextEdit, so the tests that dereference this
// rely on the view having an open editor of that type.
QTextEdit *editorOf(GridView &view)
{
    return qobject_cast<QTextEdit *>(view.editor());
}

void keys(QWidget *w, const QStringList &sequence)
{
    for (const QString &k : sequence) {
        // Only the first combination of each sequence is sent; "Shift+Tab", for example, becomes
        // Key_Tab with the Shift modifier.
        const QKeyCombination key = QKeySequence::fromString(k)[0];
        QTest::keyClick(w, key.key(), key.keyboardModifiers());
    }
}

// Rows of the image, within `area`, that hold dark pixels, grouped into bands.
QList<QPair<int, int>> darkBands(const QImage &image, const QRect &area)
{
    // A row counts as dark once any pixel in it has grey below 100; the inner loop stops at that
    // first pixel.
    QList<QPair<int, int>> bands;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool dark = false;
        for (int x = area.left(); x <= area.right() && !dark; ++x)
            dark = qGray(image.pixel(x, y)) < 100;
        if (!dark)
            continue;
        // Consecutive dark rows extend the last band, so dark rows 10, 11, 12 and 20 give the
        // bands {10,12} and {20,20}, which the wrap test reads as two text lines.
        if (!bands.isEmpty() && bands.last().second == y - 1)
            bands.last().second = y;
        else
            bands.append({y, y});
    }
    return bands;
}

// Bounding box of every dark pixel, built by uniting one-pixel rectangles; it stays a null
// rectangle when the area has no dark pixel.
QRect darkBox(const QImage &image, const QRect &area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// ---- geometry -------------------------------------------------------------------------

void TestGridView::geometryRoundTrip_data()
{
    // Each row varies how many leading rows and columns stay fixed, which column to hide and where
    // both scroll bars sit.
    QTest::addColumn<int>("fixedRows");
    QTest::addColumn<int>("fixedColumns");
    QTest::addColumn<int>("hidden"); // a hidden column, -1 none
    QTest::addColumn<QPoint>("scroll");

    QTest::newRow("plain") << 1 << 1 << -1 << QPoint();
    QTest::newRow("hidden column") << 1 << 1 << 3 << QPoint();
    QTest::newRow("two fixed rows and columns") << 2 << 2 << -1 << QPoint();
    QTest::newRow("no fixed parts") << 0 << 0 << 2 << QPoint();
    // With one fixed column 40 wide, column 2 starts at 40 + 47 − 130 = −43 and ends at pixel 10,
    // so it lies wholly under the fixed column and its rectangle must come back empty.
    QTest::newRow("scrolled") << 1 << 1 << 3 << QPoint(130, 250);
    QTest::newRow("scrolled under two fixed") << 2 << 2 << 5 << QPoint(90, 333);
}

void TestGridView::geometryRoundTrip()
{
    QFETCH(int, fixedRows);
    QFETCH(int, fixedColumns);
    QFETCH(int, hidden);
    QFETCH(QPoint, scroll);

    // Three hundred rows make the content tall enough for the vertical scroll values asked for.
    Sheet s(12, 300);
    s.grid.setFixedRows(fixedRows);
    s.grid.setFixedColumns(fixedColumns);
    // Widths grow by 7 per column (40, 47, 54, …), so no two columns share an edge and an
    // off-by-one in any column shows.
    for (int c = 0; c < 12; ++c)
        s.grid.setColumnWidth(c, 40 + 7 * c);
    if (hidden >= 0)
        s.grid.hideColumn(hidden);
    // Every fourth row gets its own height, 30 + r % 25, so row 24 is 54 tall and row 28 is 33;
    // the other rows keep the default height.
    for (int r = 0; r < 300; r += 4)
        s.grid.setRowHeight(r, 30 + r % 25);
    // A zero-height row must map to an empty rectangle and never be hit by cellAt.
    s.grid.setRowHeight(9, 0);
    s.view.horizontalScrollBar()->setValue(scroll.x());
    s.view.verticalScrollBar()->setValue(scroll.y());
    // Confirms the scroll bars took the values unclamped, since the expected rectangles below
    // subtract them directly.
    QCOMPARE(s.view.horizontalScrollBar()->value(), scroll.x());
    QCOMPARE(s.view.verticalScrollBar()->value(), scroll.y());

    // Total size of the fixed band; scrolled cells whose far edge lies inside it are hidden
    // beneath it.
    int fixedWidth = 0, fixedHeight = 0;
    for (int c = 0; c < fixedColumns; ++c)
        fixedWidth += s.grid.columnWidth(c);
    for (int r = 0; r < fixedRows; ++r)
        fixedHeight += s.grid.rowHeight(r);
    int y = 0;
    // Only the first 40 rows are checked, enough to reach past the bottom of the 400-pixel view at
    // the scroll offsets used.
    for (int r = 0; r < 40; ++r) {
        int x = 0;
        // Fixed rows and columns keep their unscrolled position; only the rest move by the scroll
        // offset.
        const int top = r < fixedRows ? y : y - scroll.y();
        for (int c = 0; c < 12; ++c) {
            const int left = c < fixedColumns ? x : x - scroll.x();
            const QRect expected(left, top, s.grid.columnWidth(c), s.grid.rowHeight(r));
            x += s.grid.columnWidth(c);
            const QRect rect = s.view.cellRect(c, r);
            // A scrolling cell whose right or bottom edge is still inside the fixed band is fully
            // covered, so the view must report it as empty.
            const bool under = (c >= fixedColumns && expected.right() < fixedWidth)
                || (r >= fixedRows && expected.bottom() < fixedHeight);
            const bool outside = !expected.intersects(s.vp()->rect());
            // Zero-size, covered and off-screen cells all share the same expectation: an empty
            // rectangle.
            if (expected.isEmpty() || under || outside) {
                QVERIFY2(rect.isEmpty(), qPrintable(QStringLiteral("cell %1,%2").arg(c).arg(r)));
                continue;
            }
            QCOMPARE(rect, expected);
            // Every pixel of the cell maps back to it, the edges too.
            for (const QPoint p : {rect.topLeft(), rect.bottomRight(), rect.center()}) {
                // The hit test is only checked on points visible in the viewport and not covered
                // by the fixed band, where a point belongs to the scrolling cell rather than the
                // fixed one.
                if (s.vp()->rect().contains(p) && (c < fixedColumns || p.x() >= fixedWidth)
                    && (r < fixedRows || p.y() >= fixedHeight))
                    QCOMPARE(s.view.cellAt(p), QPoint(c, r));
            }
        }
        y += s.grid.rowHeight(r);
    }
    // A point left of the viewport hits no cell, reported as (-1, -1).
    QCOMPARE(s.view.cellAt(QPoint(-1, 5)), QPoint(-1, -1));
}

void TestGridView::geometryFollowsModel()
{
    Sheet s(6, 50);
    // Cell (2, 8) becomes (2, 10) once two rows are inserted at 3, so later checks follow that
    // cell.
    const QRect before = s.view.cellRect(2, 8);
    s.grid.insertRows(3, 2);
    QCOMPARE(s.view.cellRect(2, 10).top(), before.top() + 2 * s.grid.defaultRowHeight());
    s.grid.setColumnWidth(1, s.grid.columnWidth(1) + 30);
    QCOMPARE(s.view.cellRect(2, 10).left(), before.left() + 30);
    s.grid.setRowHeight(4, 100);
    // The extra 81 is the growth of row 4 to 100, so the check holds only when row 4 was 19 pixels
    // tall before.
    QCOMPARE(s.view.cellRect(2, 10).top(), before.top() + 2 * s.grid.defaultRowHeight() + 81);
    s.grid.hideColumn(1);
    QVERIFY(s.view.cellRect(1, 10).isEmpty());
    QCOMPARE(s.view.cellAt(s.centre(2, 10)), QPoint(2, 10));

    // An update ends in one reset; the view takes the new shape from it.
    s.grid.beginUpdate();
    // Inside beginUpdate and endUpdate the view is expected to pick up the new row count and
    // default height in one reset at the end.
    s.grid.setRowCount(3);
    s.grid.setDefaultRowHeight(30);
    s.grid.endUpdate();
    // Rows 0 and 1 are 30 tall each after the new default, so row 2 starts at 60.
    QCOMPARE(s.view.cellRect(2, 2).top(), 60);
    // Only rows 0–2 remain, so row 3 has no rectangle.
    QVERIFY(s.view.cellRect(2, 3).isEmpty());

    // Merging columns 2–3 of rows 1–2 makes every covered cell report the whole block, 2 columns
    // wide and 2 × 30 = 60 tall, and its corner hits the block's top-left cell.
    s.grid.merge(QRect(2, 1, 2, 2));
    const QRect merged = s.view.cellRect(3, 2);
    QCOMPARE(merged, s.view.cellRect(2, 1));
    QCOMPARE(merged.size(), QSize(2 * s.grid.columnWidth(2), 60));
    QCOMPARE(s.view.cellAt(merged.bottomRight()), QPoint(2, 1));
}

// The row-number column shows the largest number whole and the caption row is as tall as
// its font, without the grid's own sizes changing.
void TestGridView::headersFitTheirTexts()
{
    Sheet s(6, 50);
    // The view may widen the row-number column on screen, but the model's width of 30 must stay
    // untouched.
    s.grid.setColumnWidth(0, 30);
    const QFont font(s.grid.defaultFontName(), s.grid.defaultFontSize());
    QCOMPARE(s.view.cellRect(0, 1).width(), 30);
    // With 100 001 rows the largest row number, 100000, must fit whole in the row-number column.
    s.grid.setRowCount(100'001);
    QVERIFY(s.view.cellRect(0, 1).width() >= QFontMetrics(font).horizontalAdvance("100000"));
    QCOMPARE(s.grid.columnWidth(0), 30);

    // The caption row is shown at least one line of the 28-point font tall while the model keeps
    // its own height of 19.
    s.grid.setRowHeight(0, 19);
    s.grid.setDefaultFont(s.grid.defaultFontName(), 28);
    const QFont large(s.grid.defaultFontName(), 28);
    QVERIFY(s.view.cellRect(1, 0).height() >= QFontMetrics(large).height());
    QCOMPARE(s.grid.rowHeight(0), 19);
}

// ---- keys -----------------------------------------------------------------------------

void TestGridView::navigation_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QPoint>("current");
    QTest::addColumn<QRect>("selection");

    // 8 columns, 20 rows; column 3 and row 5 hidden; the current cell starts at (1, 1).
    auto cell = [](int c, int r) { return QRect(c, r, 1, 1); };
    // Columns 2 and 4 are the next visible ones after 1, so two presses of Right land on 4.
    QTest::newRow("right skips the hidden column")
        << QStringList {"Right", "Right"} << QPoint(4, 1) << cell(4, 1);
    QTest::newRow("down skips the hidden row")
        << QStringList {"Down", "Down", "Down", "Down"} << QPoint(1, 6) << cell(1, 6);
    QTest::newRow("left and up stop before the fixed parts")
        << QStringList {"Left", "Up"} << QPoint(1, 1) << cell(1, 1);
    QTest::newRow("end, home") << QStringList {"End"} << QPoint(7, 1) << cell(7, 1);
    QTest::newRow("home") << QStringList {"End", "Home"} << QPoint(1, 1) << cell(1, 1);
    QTest::newRow("ctrl+end") << QStringList {"Ctrl+End"} << QPoint(7, 19) << cell(7, 19);
    QTest::newRow("ctrl+home") << QStringList {"Ctrl+End", "Ctrl+Home"} << QPoint(1, 1)
                               << cell(1, 1);
    QTest::newRow("tab wraps to the next row")
        << QStringList {"End", "Tab"} << QPoint(1, 2) << cell(1, 2);
    QTest::newRow("shift+tab wraps back")
        << QStringList {"Down", "Shift+Tab"} << QPoint(7, 1) << cell(7, 1);
    // With Shift the selection's far corner moves and skips the hidden column 3, reaching (4, 2),
    // while the current cell stays at the anchor (1, 1).
    QTest::newRow("shift extends, the current cell stays") << QStringList {"Shift+Right",
        "Shift+Down", "Shift+Right"} << QPoint(1, 1) << QRect(QPoint(1, 1), QPoint(4, 2));
    // The current cell is (2, 2) before Shift is used, so shrinking left and up selects back to
    // (1, 1) and the current cell stays at (2, 2).
    QTest::newRow("shift extends back over the anchor") << QStringList {"Right", "Down",
        "Shift+Left", "Shift+Up"} << QPoint(2, 2) << QRect(QPoint(1, 1), QPoint(2, 2));
    QTest::newRow("a plain move collapses the selection")
        << QStringList {"Shift+Down", "Shift+Down", "Right"} << QPoint(2, 1) << cell(2, 1);
    QTest::newRow("shift+ctrl+end selects to the end")
        << QStringList {"Shift+Ctrl+End"} << QPoint(1, 1) << QRect(QPoint(1, 1), QPoint(7, 19));
}

void TestGridView::navigation()
{
    QFETCH(QStringList, keys);
    QFETCH(QPoint, current);
    QFETCH(QRect, selection);

    Sheet s(8, 20);
    s.grid.hideColumn(3);
    s.grid.setRowHeight(5, 0);
    s.view.setCurrentCell(1, 1);
    // The spy is made after the start cell is set so it records only moves caused by the keys.
    QSignalSpy moved(&s.view, &GridView::currentChanged);
    ::keys(&s.view, keys);
    QCOMPARE(s.view.currentCell(), current);
    QCOMPARE(s.grid.currentCell(), current);
    QCOMPARE(s.view.selection(), selection);
    // currentChanged carries the column and the row; rows that end where they began are not
    // expected to have emitted it.
    if (current != QPoint(1, 1))
        QCOMPARE(moved.last(), (QVariantList {current.x(), current.y()}));
}

void TestGridView::selectionSetOnTheModel()
{
    Sheet s(8, 20);
    // Setting the current cell on the model must also reset the view's selection to that cell, so
    // the following Shift+Down extends from (3, 4).
    s.grid.setCurrentCell(3, 4); // as a find command does
    QCOMPARE(s.view.selection(), QRect(3, 4, 1, 1));
    QTest::keyClick(&s.view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(s.view.selection(), QRect(3, 4, 1, 2));

    s.view.setCurrentCell(1, 1);
    // After setSelection, Shift+Right extends the far edge of the given block from 3 columns to 4,
    // while the current cell stays put.
    s.view.setSelection(QRect(1, 1, 3, 3));
    QTest::keyClick(&s.view, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(s.view.selection(), QRect(1, 1, 4, 3));
    QCOMPARE(s.view.currentCell(), QPoint(1, 1));
}

void TestGridView::moveHookSeesEveryMove()
{
    Sheet s(8, 20);
    s.view.setCurrentCell(1, 1);
    struct Call
    {
        QPoint from, proposed;
        bool automatic;
    };
    QList<Call> calls;
    // The hook receives the current cell, the cell the view proposes and whether the move comes
    // from Enter rather than an explicit key or click, and returns the cell to go to.
    s.view.moveCurrent = [&calls](const QPoint &from, const QPoint &proposed, bool automatic) {
        calls.append({from, proposed, automatic});
        // Enter goes down like a column of figures; explicit moves go where asked.
        return automatic ? QPoint(from.x(), from.y() + 1) : proposed;
    };

    // Right is an explicit move: one call, proposing (2, 1), with automatic false.
    QTest::keyClick(&s.view, Qt::Key_Right);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.last().proposed, QPoint(2, 1));
    QVERIFY(!calls.last().automatic);

    // Return with no editor open asks the hook too, flagged automatic.
    QTest::keyClick(&s.view, Qt::Key_Return);
    QCOMPARE(calls.size(), 2);
    QVERIFY(calls.last().automatic);
    QCOMPARE(calls.last().proposed, QPoint(3, 1)); // the view's own idea: next column
    QCOMPARE(s.view.currentCell(), QPoint(2, 2)); // the hook's answer

    // Typing opens the editor; Return inside it commits the text and then makes another automatic
    // move.
    QTest::keyClicks(&s.view, "5");
    QTest::keyClick(editorOf(s.view), Qt::Key_Return);
    QCOMPARE(s.grid.text(2, 2), QStringLiteral("5"));
    QVERIFY(calls.last().automatic);
    QCOMPARE(s.view.currentCell(), QPoint(2, 3));

    // Tab is explicit, so the hook returns the view's proposal, (3, 3), which is the "from" of the
    // next click.
    QTest::keyClick(&s.view, Qt::Key_Tab);
    QVERIFY(!calls.last().automatic);
    QTest::mouseClick(s.vp(), Qt::LeftButton, {}, s.centre(5, 6));
    QCOMPARE(calls.last().from, QPoint(3, 3));
    QCOMPARE(calls.last().proposed, QPoint(5, 6));
    QVERIFY(!calls.last().automatic);
    QCOMPARE(s.view.currentCell(), QPoint(5, 6));

    // A hook answering a fixed or missing cell leaves the current cell where it is.
    s.view.moveCurrent = [](const QPoint &, const QPoint &, bool) { return QPoint(0, 4); };
    // (0, 4) is in the fixed column 0, so the view must ignore the answer and keep (5, 6).
    QTest::keyClick(&s.view, Qt::Key_Down);
    QCOMPARE(s.view.currentCell(), QPoint(5, 6));
}

void TestGridView::enterRuleSkipsHiddenColumns()
{
    Sheet s(9, 10);
    s.grid.hideColumn(6);
    s.grid.hideColumn(7);
    s.view.setCurrentCell(5, 2);
    int asked = 0;
    // This hook moves one column right on every automatic move, whatever the column's visibility.
    s.view.moveCurrent = [&asked](const QPoint &from, const QPoint &proposed, bool automatic) {
        ++asked;
        return automatic ? QPoint(from.x() + 1, from.y()) : proposed;
    };
    QTest::keyClick(&s.view, Qt::Key_Return);
    QCOMPARE(s.view.currentCell(), QPoint(8, 2));
    QCOMPARE(asked, 3); // from 5, then from the hidden 6 and 7
    QVERIFY(!s.view.cellRect(8, 2).isEmpty());
}

void TestGridView::enterMayAddARow()
{
    Sheet s(4, 5);
    s.grid.setRowHeight(4, 40);
    // In the last column (3) an automatic move from the last row appends a row from inside the
    // hook, then goes to column 1 of the next row.
    s.view.moveCurrent = [&s](const QPoint &from, const QPoint &proposed, bool automatic) {
        if (!automatic || from.x() < 3)
            return proposed;
        // The insertion happens while the view is moving, so the view must already know the new
        // row when it applies the answer.
        if (from.y() == s.grid.rowCount() - 1)
            s.grid.insertRows(s.grid.rowCount(), 1);
        return QPoint(1, from.y() + 1);
    };
    s.view.setCurrentCell(3, 4);
    QTest::keyClicks(&s.view, "x");
    QTest::keyClick(editorOf(s.view), Qt::Key_Return);
    QCOMPARE(s.grid.text(3, 4), QStringLiteral("x"));
    // Row 4 was the last of 5, so the hook added one row, giving 6, and the current cell went to
    // (1, 5).
    QCOMPARE(s.grid.rowCount(), 6);
    QCOMPARE(s.view.currentCell(), QPoint(1, 5));
    // The new row must also be hittable at the position the view now gives it.
    QCOMPARE(s.view.cellAt(s.centre(1, 5)), QPoint(1, 5));
}

// ---- the in-place editor --------------------------------------------------------------

void TestGridView::typingCommitsThroughUndo()
{
    Sheet s(6, 10);
    s.grid.setText(2, 3, QStringLiteral("old"));
    s.view.setCurrentCell(2, 3);
    // editorStarted carries the cell, and cellValueChanged comes from the model, counting writes.
    QSignalSpy started(&s.view, &GridView::editorStarted);
    QSignalSpy finished(&s.view, &GridView::editorFinished);
    QSignalSpy changed(&s.grid, &GridClass::cellValueChanged);

    // The first printable key opens the editor and becomes its text instead of being lost.
    QTest::keyClicks(&s.view, "12");
    QVERIFY(s.view.isEditing());
    QCOMPARE(editorOf(s.view)->toPlainText(), QStringLiteral("12"));
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first(), (QVariantList {2, 3}));
    QCOMPARE(s.grid.text(2, 3), QStringLiteral("old")); // nothing written while typing

    // Return commits: one model write, one signal and exactly one undo command.
    QTest::keyClick(editorOf(s.view), Qt::Key_Return);
    QVERIFY(!s.view.isEditing());
    QCOMPARE(s.grid.text(2, 3), QStringLiteral("12"));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first(), (QVariantList {2, 3}));
    // Undoing that single command restores the previous text, showing the commit went through the
    // stack.
    QCOMPARE(s.grid.undoStack()->count(), 1);
    s.grid.undoStack()->undo();
    QCOMPARE(s.grid.text(2, 3), QStringLiteral("old"));

    // F2 opens with the text selected; leaving it unchanged writes nothing.
    s.view.setCurrentCell(2, 3);
    // After the undo the stack index is 0; a commit of unchanged text must push nothing, so the
    // index stays 0.
    QTest::keyClick(&s.view, Qt::Key_F2);
    QCOMPARE(editorOf(s.view)->textCursor().selectedText(), QStringLiteral("old"));
    QTest::keyClick(editorOf(s.view), Qt::Key_Return);
    QCOMPARE(s.grid.undoStack()->index(), 0);
    // The second change is the undo itself; the unchanged commit added none.
    QCOMPARE(changed.size(), 2); // the undo's
}

void TestGridView::inputMethodOpensTheEditor()
{
    Sheet s(4, 5);
    s.view.setCurrentCell(2, 2);
    QStringList asked;
    // The hook records each text the editor is asked about and accepts all of it.
    s.view.editorAcceptsKey = [&asked](int, int, const QString &text) {
        asked << text;
        return true;
    };
    // A preedit-only event sent to the view is expected to open the editor, as a typed key does.
    QInputMethodEvent composing(QStringLiteral("gangjin"), {});
    QApplication::sendEvent(&s.view, &composing);
    QVERIFY(s.view.isEditing());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("钢筋"));
    // The commit string goes to the editor, and the hook must see it once as a whole string.
    QApplication::sendEvent(s.view.editor(), &commit);
    QTest::keyClick(editorOf(s.view), Qt::Key_Return);
    QCOMPARE(s.grid.text(2, 2), QStringLiteral("钢筋"));
    QCOMPARE(asked, QStringList {QStringLiteral("钢筋")});
}

void TestGridView::leavingTheEditor_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("current");

    // Escape drops the typed text: the cell keeps "old", no undo command is added and the current
    // cell stays.
    QTest::newRow("escape cancels") << "escape"
                                    << "old" << QPoint(2, 3);
    QTest::newRow("enter writes and moves on") << "enter"
                                               << "new" << QPoint(3, 3);
    QTest::newRow("tab writes and moves right") << "tab"
                                                << "new" << QPoint(3, 3);
    // A click on another cell writes first and then moves to the clicked cell.
    QTest::newRow("a click elsewhere writes") << "click"
                                              << "new" << QPoint(4, 6);
    // Focus going to the line edit writes the text but leaves the current cell at (2, 3).
    QTest::newRow("another widget taking the focus writes") << "focus"
                                                            << "new" << QPoint(2, 3);
}

void TestGridView::leavingTheEditor()
{
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QPoint, current);

    // Built without Sheet so another focusable widget sits in the same window; the layout takes
    // ownership of the line edit and the view.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *line = new QLineEdit;
    GridClass grid;
    grid.setColumnCount(6);
    grid.setRowCount(10);
    auto *view = new GridView;
    view->setGrid(&grid);
    layout->addWidget(line);
    layout->addWidget(view);
    window.resize(600, 400);
    window.show();
    window.activateWindow();
    // Focus changes are only delivered once the window is active, which the focus case depends on.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    grid.setText(2, 3, QStringLiteral("old"));
    view->setCurrentCell(2, 3);
    view->setFocus();
    // Typing into the view opens its editor, which the five ways of leaving then close.
    QTest::keyClicks(view, "new");
    QVERIFY(view->isEditing());

    if (how == "escape")
        QTest::keyClick(editorOf(*view), Qt::Key_Escape);
    else if (how == "enter")
        QTest::keyClick(editorOf(*view), Qt::Key_Enter);
    else if (how == "tab")
        QTest::keyClick(editorOf(*view), Qt::Key_Tab);
    else if (how == "click")
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(4, 6).center());
    else
        QTest::mouseClick(line, Qt::LeftButton);

    // Polls, so an editor closed by a focus change delivered through a later event is still seen.
    QTRY_VERIFY(!view->isEditing());
    QCOMPARE(grid.text(2, 3), text);
    // One undo command exactly when the text was written, none when cancelled.
    QCOMPARE(grid.undoStack()->count(), text == "new" ? 1 : 0);
    QCOMPARE(view->currentCell(), current);
}

void TestGridView::lineBreakKeys_data()
{
    QTest::addColumn<int>("modifier");
    QTest::newRow("alt+enter") << int(Qt::AltModifier);
    QTest::newRow("ctrl+enter") << int(Qt::ControlModifier);
}

void TestGridView::lineBreakKeys()
{
    QFETCH(int, modifier);
    Sheet s(4, 5);
    s.view.setCurrentCell(1, 1);
    QTest::keyClicks(&s.view, "L=1");
    // Return with Alt or Ctrl inserts a line break and keeps the editor open rather than
    // committing.
    QTest::keyClick(editorOf(s.view), Qt::Key_Return, Qt::KeyboardModifiers(modifier));
    QVERIFY(s.view.isEditing());
    QTest::keyClicks(editorOf(s.view), "H=2");
    QTest::keyClick(editorOf(s.view), Qt::Key_Return);
    // The stored text holds the break as "\n" between the two lines.
    QCOMPARE(s.grid.text(1, 1), QStringLiteral("L=1\nH=2"));
}

void TestGridView::canEditRefuses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("typing") << "typing";
    QTest::newRow("F2") << "F2";
    QTest::newRow("double click") << "double click";
    QTest::newRow("by code") << "code";
}

void TestGridView::canEditRefuses()
{
    QFETCH(QString, how);
    Sheet s(5, 6);
    // Editing is refused in column 2 and allowed elsewhere, so each way of starting is tried once
    // on (2, 2) and once on (3, 2).
    s.view.canEdit = [](int column, int) { return column != 2; };
    QSignalSpy started(&s.view, &GridView::editorStarted);
    // Column 2 is tried first, then the allowed column 3.
    for (const QPoint cell : {QPoint(2, 2), QPoint(3, 2)}) {
        s.view.setCurrentCell(cell.x(), cell.y());
        if (how == "typing")
            QTest::keyClicks(&s.view, "7");
        else if (how == "F2")
            QTest::keyClick(&s.view, Qt::Key_F2);
        else if (how == "double click")
            doubleClickAt(s.vp(), s.centre(cell.x(), cell.y()));
        else
            s.view.startEditing();
        // Each way of starting must respect the hook, including a direct startEditing call.
        QCOMPARE(s.view.isEditing(), cell.x() != 2);
        // Cancelling leaves no editor open for the next cell of the loop.
        s.view.cancelEditing();
    }
    // Only the edit in column 3 started, and the "7" typed on the refused cell reached no cell.
    QCOMPARE(started.size(), 1);
    QCOMPARE(s.grid.text(2, 2), QString());
}

void TestGridView::editorAcceptsKey_data()
{
    QTest::addColumn<QString>("handler"); // what the owner does on "="
    QTest::newRow("swallows") << "nothing";
    QTest::newRow("opens a popup") << "popup";
    QTest::newRow("opens a modal dialog") << "dialog";
}

void TestGridView::editorAcceptsKey()
{
    QFETCH(QString, handler);
    Sheet s(8, 6);
    QVERIFY(QTest::qWaitForWindowActive(&s.view));
    s.view.setCurrentCell(6, 2);
    QStringList asked;
    std::unique_ptr<QListWidget> popup;
    // Returning false rejects the key; for "=" in column 6 the hook first does what the row asks,
    // taking focus or running a nested event loop.
    s.view.editorAcceptsKey = [&](int column, int, const QString &text) {
        asked << text;
        // Every other text, and "=" in any other column, is accepted.
        if (text != "=" || column != 6)
            return true;
        if (handler == "popup") {
            popup = std::make_unique<QListWidget>();
            popup->setWindowFlags(Qt::Popup);
            popup->addItem(QStringLiteral("SUM()"));
            popup->move(s.view.mapToGlobal(s.view.cellRect(6, 2).bottomLeft()));
            popup->show();
            popup->setFocus();
        } else if (handler == "dialog") {
            // The zero-delay timer fires inside exec's own loop and accepts the dialog, so exec
            // returns without user input.
            QDialog dialog(&s.view);
            QTimer::singleShot(0, &dialog, &QDialog::accept);
            dialog.exec();
        }
        return false;
    };

    QTest::keyClicks(&s.view, "=");
    QVERIFY(s.view.isEditing()); // opened by the key, which it did not take
    QCOMPARE(editorOf(s.view)->toPlainText(), QString());
    if (popup) {
        QVERIFY(popup->isVisible());
        popup->close();
    }
    // A popup or modal dialog opened from the hook must not close the editor.
    QVERIFY(s.view.isEditing());
    // The window comes back with the editor as its focus (the desktop reactivates it).
    QCOMPARE(s.view.focusWidget(), s.view.editor());
    // Reactivating the window should put the keyboard focus back on the editor.
    s.view.activateWindow();
    QTRY_VERIFY(editorOf(s.view)->hasFocus());
    // The "=" is refused again mid-edit, so "a=b" leaves "ab" in the editor.
    QTest::keyClicks(editorOf(s.view), "a=b");
    QVERIFY(s.view.isEditing());
    QTest::keyClick(editorOf(s.view), Qt::Key_Return);
    QCOMPARE(s.grid.text(6, 2), QStringLiteral("ab"));
    // The hook is asked once per key, in order; the first "=" both opens the editor and is
    // rejected.
    QCOMPARE(asked, (QStringList {"=", "a", "=", "b"}));
}

void TestGridView::editedCellMovesWithRows()
{
    Sheet s(4, 10);
    s.view.setCurrentCell(1, 5);
    QTest::keyClicks(&s.view, "x");
    // Inserting two rows above row 5 moves the edited cell to row 7, where finishEditing must
    // write.
    s.grid.insertRows(2, 2);
    s.view.finishEditing();
    QCOMPARE(s.grid.text(1, 7), QStringLiteral("x"));
    QCOMPARE(s.grid.text(1, 5), QString());

    s.view.setCurrentCell(1, 7);
    QTest::keyClicks(&s.view, "y");
    // Rows 6–8 include the edited row 7, so the editor is expected to close without writing.
    s.grid.deleteRows(6, 3);
    QVERIFY(!s.view.isEditing()); // its row went: nothing to write
    // The test expects the stack to hold one command, from the first write.
    QCOMPARE(s.grid.undoStack()->count(), 1);
}

// ---- mouse ----------------------------------------------------------------------------

void TestGridView::buttonCell()
{
    Sheet s(5, 6);
    s.grid.setColumnWidth(2, 120);
    // Rows 1–5 of column 2 become button cells; 120 pixels leaves room between the left part and
    // the button area at the right.
    s.grid.setKind(QRect(2, 1, 1, 5), CellKind::Button);
    s.grid.setText(2, 3, QStringLiteral("shape"));
    QSignalSpy clicked(&s.view, &GridView::buttonClicked);
    const QRect rect = s.view.cellRect(2, 3);

    // Ten pixels from the left edge only makes the cell current and does not emit buttonClicked.
    QTest::mouseClick(s.vp(), Qt::LeftButton, {}, QPoint(rect.left() + 10, rect.center().y()));
    QCOMPARE(clicked.size(), 0);
    QCOMPARE(s.view.currentCell(), QPoint(2, 3));
    // Six pixels inside the right edge is on the button: one click carrying column 2 and row 3.
    QTest::mouseClick(s.vp(), Qt::LeftButton, {}, QPoint(rect.right() - 6, rect.center().y()));
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.first(), (QVariantList {2, 3}));

    // Pressed on the button of another row, released away from it: no click.
    const QRect other = s.view.cellRect(2, 4);
    // The press alone already moves the current cell to (2, 4).
    QTest::mousePress(s.vp(), Qt::LeftButton, {}, QPoint(other.right() - 6, other.center().y()));
    QCOMPARE(s.view.currentCell(), QPoint(2, 4));
    // Releasing 40 pixels left of the centre, off the button, must cancel the click.
    QTest::mouseRelease(s.vp(), Qt::LeftButton, {}, other.center() - QPoint(40, 0));
    QCOMPARE(clicked.size(), 1);
}

void TestGridView::doubleClick()
{
    Sheet s(6, 6);
    QSignalSpy pressed(&s.view, &GridView::mousePressed);
    QList<QPoint> handled;
    // Returning true takes the double click, which then does not open the editor; only column 3 is
    // taken.
    s.view.doubleClicked = [&handled](int column, int row) {
        if (column != 3)
            return false;
        handled << QPoint(column, row);
        return true;
    };

    doubleClickAt(s.vp(), s.centre(3, 2));
    QCOMPARE(handled, (QList<QPoint> {{3, 2}}));
    QVERIFY(!s.view.isEditing());
    // mousePressed fires for the press and for the double click; its third argument is false and
    // then true, and its fourth is the cell.
    QCOMPARE(pressed.size(), 2);
    QCOMPARE(pressed[0][2].toBool(), false);
    QCOMPARE(pressed[1][2].toBool(), true);
    QCOMPARE(pressed[1][3].toPoint(), QPoint(3, 2));

    // In column 4 the hook returns false, so the view's default applies: the editor opens on that
    // cell.
    doubleClickAt(s.vp(), s.centre(4, 2));
    QVERIFY(s.view.isEditing());
    QCOMPARE(s.view.currentCell(), QPoint(4, 2));
}

void TestGridView::mouseSelection()
{
    Sheet s(8, 30);
    s.view.setCurrentCell(4, 4);
    QPoint currentAtPress(-1, -1);
    // Captures the current cell from inside the slot to prove the signal is emitted before the
    // view moves it.
    connect(&s.view, &GridView::mousePressed, this, [&] { currentAtPress = s.view.currentCell(); });
    QSignalSpy moved(&s.view, &GridView::mouseMoved);

    // The press makes (1, 1) the anchor; dragging to (3, 4) spans the selection while the current
    // cell stays at the press.
    QTest::mousePress(s.vp(), Qt::LeftButton, {}, s.centre(1, 1));
    QCOMPARE(currentAtPress, QPoint(4, 4)); // told before the view acts
    QTest::mouseMove(s.vp(), s.centre(2, 3));
    QTest::mouseMove(s.vp(), s.centre(3, 4));
    QTest::mouseRelease(s.vp(), Qt::LeftButton, {}, s.centre(3, 4));
    QCOMPARE(s.view.currentCell(), QPoint(1, 1));
    QCOMPARE(s.view.selection(), QRect(QPoint(1, 1), QPoint(3, 4)));
    // mouseMoved carries the buttons at index 0 and the cell at index 2.
    QCOMPARE(moved.last()[0].value<Qt::MouseButtons>(), Qt::MouseButtons(Qt::LeftButton));
    QCOMPARE(moved.last()[2].toPoint(), QPoint(3, 4));

    // Shift+click extends from the current cell; the row numbers select whole rows.
    QTest::mouseClick(s.vp(), Qt::LeftButton, Qt::ShiftModifier, s.centre(2, 6));
    QCOMPARE(s.view.selection(), QRect(QPoint(1, 1), QPoint(2, 6)));
    // Pressing in the row-number column selects whole rows, every non-fixed column 1–7, and puts
    // the current cell on column 1 of the pressed row.
    QTest::mousePress(s.vp(), Qt::LeftButton, {}, s.centre(0, 5));
    QTest::mouseMove(s.vp(), s.centre(0, 7));
    QTest::mouseRelease(s.vp(), Qt::LeftButton, {}, s.centre(0, 7));
    QCOMPARE(s.view.selection(), QRect(QPoint(1, 5), QPoint(7, 7)));
    QCOMPARE(s.view.currentCell(), QPoint(1, 5));

    // Dragging past the bottom scrolls on its own.
    QTest::mousePress(s.vp(), Qt::LeftButton, {}, s.centre(2, 3));
    QTest::mouseMove(s.vp(), QPoint(s.centre(2, 3).x(), s.vp()->height() + 20));
    // Polls until the scroll has carried the selection down to row 25 at least.
    QTRY_VERIFY(s.view.selection().bottom() >= 25);
    QTest::mouseRelease(
        s.vp(), Qt::LeftButton, {}, QPoint(s.centre(2, 3).x(), s.vp()->height() + 20));
    // After the scroll the selection's last row must be visible.
    QVERIFY(!s.view.cellRect(2, s.view.selection().bottom()).isEmpty());
}

void TestGridView::resizeByDragging_data()
{
    QTest::addColumn<bool>("column");
    QTest::newRow("column edge in the caption row") << true;
    QTest::newRow("row edge in the row numbers") << false;
}

void TestGridView::resizeByDragging()
{
    QFETCH(bool, column);
    Sheet s(6, 10);
    s.grid.hideColumn(3); // its edge coincides with column 2's
    QSignalSpy columnSpy(&s.view, &GridView::columnResized);
    QSignalSpy rowSpy(&s.view, &GridView::rowResized);
    const QRect cell = column ? s.view.cellRect(2, 0) : s.view.cellRect(0, 2);
    // The edge is the first pixel after the cell; with column 3 hidden at zero width, it is also
    // the left edge of column 3.
    const QPoint edge = column ? QPoint(cell.right() + 1, cell.center().y())
                               : QPoint(cell.center().x(), cell.bottom() + 1);
    // Each drag has a 25-pixel component across the edge and a small one along it, which must be
    // ignored.
    const QPoint delta = column ? QPoint(25, 7) : QPoint(9, 25);
    const QRect selectionBefore = s.view.selection();

    QTest::mousePress(s.vp(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(s.vp(), edge + delta);
    QTest::mouseRelease(s.vp(), Qt::LeftButton, {}, edge + delta);

    if (column) {
        // The visible column 2 takes the 25 pixels; the hidden column 3 stays at 0.
        QCOMPARE(s.grid.columnWidth(2), cell.width() + 25);
        QCOMPARE(s.grid.columnWidth(3), 0);
        QCOMPARE(columnSpy.size(), 1);
        QCOMPARE(columnSpy.first().first().toInt(), 2);
        // Column 4 starts right after column 2 once 3 is hidden, so it shifts by the same 25
        // pixels.
        QCOMPARE(s.view.cellRect(4, 1).left(), cell.right() + 1 + 25);
    } else {
        QCOMPARE(s.grid.rowHeight(2), cell.height() + 25);
        QCOMPARE(rowSpy.size(), 1);
        QCOMPARE(rowSpy.first().first().toInt(), 2);
    }
    QCOMPARE(columnSpy.size() + rowSpy.size(), 1);
    // A resize drag must not change the selection.
    QCOMPARE(s.view.selection(), selectionBefore);

    // Well inside the caption: a press selects instead of resizing.
    QTest::mouseClick(s.vp(), Qt::LeftButton, {}, s.centre(4, 0));
    // A click in the caption of column 4 selects that column over all non-fixed rows 1–9.
    QCOMPARE(s.view.selection(), QRect(4, 1, 1, 9));
    QCOMPARE(columnSpy.size() + rowSpy.size(), 1);
}

void TestGridView::largeGrid()
{
    constexpr int kRows = 100'000;
    Sheet s(19, kRows, {1000, 700});
    // One row taller than the rest, so scrolling can't rely on equal row heights.
    s.grid.setRowHeight(500, 60);
    s.view.setCurrentCell(1, 1);
    // Ctrl+End must go to the last column and row and scroll that cell fully into view.
    QTest::keyClick(&s.view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(s.view.currentCell(), QPoint(18, kRows - 1));
    const QRect last = s.view.cellRect(18, kRows - 1);
    QVERIFY(!last.isEmpty());
    QVERIFY(s.vp()->rect().contains(last));
    QCOMPARE(s.view.cellAt(last.center()), QPoint(18, kRows - 1));

    QTest::keyClick(&s.view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(s.view.currentCell(), QPoint(1, 1));
    // A page of default-height rows in the 700-pixel view lands between rows 20 and 40, and that
    // row must be visible.
    QTest::keyClick(&s.view, Qt::Key_PageDown);
    const int row = s.view.currentCell().y();
    QVERIFY2(row > 20 && row < 40, qPrintable(QString::number(row)));
    QVERIFY(s.vp()->rect().contains(s.view.cellRect(1, row)));
    QTest::keyClick(&s.view, Qt::Key_PageUp);
    QCOMPARE(s.view.currentCell(), QPoint(1, 1));

    const QPoint at = s.centre(3, 5);
    // An angle delta of −120 is one notch towards the end of the content.
    QWheelEvent wheel(at, s.vp()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(s.vp(), &wheel);
    QCOMPARE(s.view.cellAt(at), QPoint(3, 5 + 3)); // three rows a notch
}

// ---- painting -------------------------------------------------------------------------

void TestGridView::paintsPictureKeepingAspect()
{
    Sheet s(4, 5);
    s.grid.setColumnWidth(1, 160);
    s.grid.setRowHeight(1, 60);
    // A 40 × 20 picture, width twice its height, placed in a 160 × 60 cell.
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    s.grid.setCellPicture(1, 1, s.grid.addPicture(red));
    s.grid.setKind(QRect(1, 1, 1, 1), CellKind::Image);
    // An image cell shows its picture, so this text must not draw over it.
    s.grid.setText(1, 1, QStringLiteral("not shown"));
    // The current cell moves elsewhere, away from the cell being inspected.
    s.view.setCurrentCell(2, 2);

    const QImage image = s.render();
    const QRect cell = s.view.cellRect(1, 1);
    QRect box;
    // Red pixels of the rendered cell give the picture's painted bounding box.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                box |= QRect(x, y, 1, 1);
        }
    // The height limits the scaling: about 54–60 pixels high gives 108–120 wide, within 160.
    QVERIFY(box.height() >= cell.height() - 6);
    // The width to height ratio must stay 2 within 0.1.
    QVERIFY2(qAbs(double(box.width()) / box.height() - 2.0) < 0.1,
        qPrintable(QStringLiteral("%1x%2").arg(box.width()).arg(box.height())));
    // The picture is centred horizontally within 2 pixels.
    QVERIFY(qAbs(box.center().x() - cell.center().x()) <= 2);
}

void TestGridView::paintsHookColour()
{
    Sheet s(4, 5);
    s.grid.setBackground(QRect(2, 2, 1, 1), Qt::red);
    QList<QColor> given;
    // The hook gets each cell's own background and returns the colour to paint; every cell of row
    // 2 becomes cyan.
    s.view.cellColor = [&given](int column, int row, const QColor &background) {
        if (column == 2 && row == 2)
            given << background;
        // Every other row gets its background back unchanged.
        return row == 2 ? QColor(Qt::cyan) : background;
    };
    s.view.setCurrentCell(3, 4);
    const QImage image = s.render();
    QCOMPARE(image.pixelColor(s.centre(1, 2)), QColor(Qt::cyan));
    QCOMPARE(image.pixelColor(s.centre(2, 2)), QColor(Qt::cyan));
    // Any of the hook's calls for (2, 2) may have carried the red set on the model.
    QVERIFY(given.contains(QColor(Qt::red)));
    // Row 2's fixed column 0 must not be painted with the hook's colour.
    QVERIFY(
        image.pixelColor(s.centre(0, 2) + QPoint(8, 0)) != QColor(Qt::cyan)); // the fixed column
    QCOMPARE(
        image.pixelColor(s.centre(1, 3) + QPoint(0, 4)), s.view.palette().color(QPalette::Base));
}

void TestGridView::paintsAlignmentAndWrap_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("minLines");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QString>("side");

    // A long formula-like text with no spaces around its operators, too wide for 120 pixels.
    const QString long_ = QStringLiteral("6000+12.5*25*2-2*25+L1*2[锚固长度按图集取值]");
    QTest::newRow("number to the right") << "123.5" << false << 1 << 1 << "right";
    QTest::newRow("text to the left") << "abc" << false << 1 << 1 << "left";
    QTest::newRow("long text on one line") << long_ << false << 1 << 1 << "left";
    QTest::newRow("long text wrapped") << long_ << true << 2 << 4 << "left";
    // An explicit "\n" gives exactly two lines when wrapping is on.
    QTest::newRow("line breaks in a wrapping cell") << "L=1\nH=2" << true << 2 << 2 << "left";
}

void TestGridView::paintsAlignmentAndWrap()
{
    QFETCH(QString, text);
    QFETCH(bool, wrap);
    QFETCH(int, minLines);
    QFETCH(int, maxLines);
    QFETCH(QString, side);

    Sheet s(4, 5);
    s.grid.setColumnWidth(1, 120);
    s.grid.setRowHeight(1, 80);
    CellStyle style = s.grid.style(1, 1);
    style.wrap = wrap;
    s.grid.setStyle(1, 1, style);
    s.grid.setText(1, 1, text);
    s.view.setCurrentCell(3, 4);
    const QImage image = s.render();
    // Two pixels are trimmed from the right and bottom so only the cell's interior is scanned.
    const QRect cell = s.view.cellRect(1, 1).adjusted(0, 0, -2, -2);
    // Each dark band is one painted line of text.
    const auto lines = darkBands(image, cell).size();
    QVERIFY2(lines >= minLines && lines <= maxLines, qPrintable(QString::number(lines)));
    // All dark pixels must stay inside the cell, so unwrapped long text is clipped rather than
    // spilling over.
    const QRect box = darkBox(image, cell);
    QVERIFY(cell.contains(box));
    // Numbers must end within 8 pixels of the right edge; text must start within 8 pixels of the
    // left edge.
    if (side == "right")
        QVERIFY(box.right() > cell.right() - 8);
    else
        QVERIFY(box.left() < cell.left() + 8);
}

// Creates the application object and runs every test slot of TestGridView.
QTEST_MAIN(TestGridView)
#include "tst_gridview.moc"
