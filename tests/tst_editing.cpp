/*
 * Drives the bar-list editor through its real widgets: each test starts the main window with a new
 * document, then clicks, drags and types into the GridView, triggers actions by object name, and
 * checks the GridClass sheet's text, undo stack, clipboard, status panels and dialogs. Modal
 * dialogs and message boxes are answered by handlers that onModal, answer and chooseFile register
 * before the action that opens them, because the action does not return until the dialog closes.
 * Most tests also check that an edit takes one undo step and that computed columns are
 * recalculated after it. A few tests call plain functions directly instead of the window: the
 * popup placement helper and the report printer.
 */
#include "ShellFixture.h"

#include "barlist/SheetRules.h"
#include "document/FormulaAids.h"
#include "document/FormulaPopup.h"
#include "document/FindDialog.h"
#include "document/InputDialogs.h"
#include "document/Layout.h"
#include "document/SymbolDialog.h"
#include "document/VariableListDialog.h"
#include "grid/CellClipboard.h"
#include "grid/CellFormat.h"
#include "grid/CellPainter.h"
#include "grid/GridView.h"
#include "reports/BarListReport.h"
#include "reports/PageSetDialog.h"
#include "reports/PreviewWindow.h"
#include "settings/AppOptions.h"

#include <QAbstractSpinBox>
#include <QClipboard>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

using namespace barlist;
using namespace document;
using namespace grid;

// Every test begins from a fresh window through start(), mostly via startWithDocument; the private
// helpers turn cell coordinates into viewport positions so that mouse events hit the intended
// cells.
class TestEditing : public ShellFixture
{
    Q_OBJECT

private slots:
    void popupMenuItems();
    void dragSumShowsAndCopies();
    void deleteRowsAsksAndMarks_data();
    void deleteRowsAsksAndMarks();
    void rowHeightCancelledIs19();
    void addColumnTakesCaptionAndAlignment();
    void insertFilePlacesRowsBetweenEmptyOnes();
    void findWalksRowsThenSaysDone();
    void pasteSpreadsheetTextKeepsLooks();
    void pastedRowsAreCalculated();
    void standardKeys();
    void fillHandleCopiesDown();
    void dragMovesSelection();
    void blockDragRefused();
    void doubleClickFitsColumn();
    void refreshKeyWorksAnywhereInTheWindow_data();
    void refreshKeyWorksAnywhereInTheWindow();
    void copyPasteOwnFormWithPicture();
    void clipboardWhileEditingUsesEditorText();
    void equalsOpensPopupAndInserts();
    void popupPlacement_data();
    void popupPlacement();
    void popupStaysOnScreenAtTheBottom();
    void customFormulaFromFile();
    void variableListCountsAndInserts();
    void symbolDialogKeepsClipboard();
    void symbolBarHintsNameWorkingKeys();
    void symbolKeys();
    void undoRedoFormulaEdit();
    void previewShowsTheListAndLeavesNoCopy();
    void printToPdfFileKeepsOldFileOnFailure();

private:
    TFrmChild *startWithDocument();
    QTextEdit *editCell(TFrmChild *child, int column, int row, const QString &text);
    void dragWithLeftButton(GridView *view, const QPoint &from, const QPoint &to);
    void dragBetween(GridView *view, const QPoint &from, const QPoint &to);
    static void select(TFrmChild *child, const QRect &area);
};

// The current cell goes first: a selection without it gives way to the cell alone.
void TestEditing::select(TFrmChild *child, const QRect &area)
{
    child->view()->setCurrentCell(area.left(), area.top());
    // The area is QRect(column, row, width, height) in cells, so QRect(ColMark, 2, 3, 2) covers
    // columns ColMark to ColMark + 2 in rows 2 and 3.
    child->view()->setSelection(area);
}

TFrmChild *TestEditing::startWithDocument()
{
    // start() comes first because newDocument opens its child inside the main window that start()
    // creates.
    start();
    return newDocument();
}

// Opens the cell's editor with F2 and types ASCII text into it.
QTextEdit *TestEditing::editCell(TFrmChild *child, int column, int row, const QString &text)
{
    GridView *view = child->view();
    // Scrolling first keeps cellRect inside the viewport; otherwise the click would land on
    // another cell or outside the grid.
    view->scrollToCell(column, row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(column, row).center());
    // F2 is pressed after the click, so the editor opens on the cell the click made current.
    press(Qt::Key_F2);
    // This is null when no editor opened or the editor is not a QTextEdit, and callers that need
    // it check for that.
    auto *editor = qobject_cast<QTextEdit *>(view->editor());
    if (editor) {
        // Selecting everything first makes the typed text replace what the cell held instead of
        // being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }
    return editor;
}

// from and to are cells here, with x as the column and y as the row; dragBetween takes viewport
// pixels instead.
void TestEditing::dragWithLeftButton(GridView *view, const QPoint &from, const QPoint &to)
{
    QWidget *port = view->viewport();
    const QPoint start = view->cellRect(from.x(), from.y()).center();
    const QPoint end = view->cellRect(to.x(), to.y()).center();
    QTest::mousePress(port, Qt::LeftButton, {}, start);
    // The move is built by hand so that its buttons() reports the left button as held; the view
    // depends on that to treat the move as a drag rather than a hover.
    QMouseEvent move(QEvent::MouseMove, end, port->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, {}, end);
}

// A press at `from`, a move to `to` with the button held, the release there (viewport
// positions).
void TestEditing::dragBetween(GridView *view, const QPoint &from, const QPoint &to)
{
    // The press, move and release all go to the viewport, which is where the view handles its
    // mouse events.
    QWidget *port = view->viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, from);
    QMouseEvent move(
        QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, {}, to);
}

void TestEditing::popupMenuItems()
{
    TFrmChild *child = startWithDocument();
    QStringList seen;
    QStringList disabled;
    // Each separator is recorded as "-", so the comparison checks where the groups break as well
    // as the item texts and their order.
    for (QAction *a : child->popupMenu()->actions()) {
        seen << (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (!a->isSeparator() && !a->isEnabled())
            disabled << a->objectName();
    }
    QCOMPARE(seen,
        QStringList({"剪切(&X)", "复制(&C)", "粘贴(&P)", "-", "插入行(&I)", "添加行(&A)",
            "删除行(&D)", "添加列(&L)", "设置单元格格式(&F)", "-", "插入文件(&I)",
            "修改钢筋参数(&G)", "调用工程库(&K)", "发送拖拉求和值(&Q)", "-", "设置行高(&R)",
            "设置列标题(&S)", "清除内容(&Q)", "-", "打印预览(&V)", "打印(&P)"}));
    QCOMPARE(disabled, QStringList({"MenImportGcK"})); // it has no action
}

void TestEditing::dragSumShowsAndCopies()
{
    TFrmChild *child = startWithDocument();
    GridClass &sheet = child->sheet();
    // The values are 1, 2 and 3.5 in rows 2, 3 and 5, with row 4 left empty; the empty cell adds
    // nothing to the sum.
    sheet.setText(ColMembers, 2, QStringLiteral("1"));
    sheet.setText(ColMembers, 3, QStringLiteral("2"));
    sheet.setText(ColMembers, 5, QStringLiteral("3.5"));
    // The clipboard copy follows the document's numberFormat and the status panel does not: 6.5
    // shows as "拖动求和:6.5" but is copied as "6.50".
    child->document().parameters.numberFormat = QStringLiteral("0.00");
    // Clearing the modified flag here means that only the later send into a cell can set it; the
    // drag and the copy to the clipboard must not.
    child->document().setModified(false);

    // The drag covers rows 2 to 5 of one column, so the sum is 1 + 2 + 3.5 = 6.5.
    dragWithLeftButton(child->view(), {ColMembers, 2}, {ColMembers, 5});
    QCOMPARE(m_main->statusPanel(3)->text(), QStringLiteral("拖动求和:6.5"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("6.50"));

    // Sent into a cell, the sum is a change of the document.
    child->view()->setCurrentCell(ColRemarks, 7);
    // The popup command is found by its object name Pmendragsum rather than by its text, and it
    // writes the last sum into the current cell.
    for (QAction *a : child->popupMenu()->actions()) {
        if (a->objectName() == u"Pmendragsum")
            a->trigger();
    }
    QCOMPARE(sheet.text(ColRemarks, 7), QStringLiteral("6.50"));
    QVERIFY(child->document().isModified());

    // A drag that spans two columns of one row empties the status panel instead of showing a sum.
    dragWithLeftButton(child->view(), {ColMembers, 2}, {ColBarsPerMember, 2});
    QCOMPARE(m_main->statusPanel(3)->text(), QString());
}

void TestEditing::deleteRowsAsksAndMarks_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes deletes") << true;
    QTest::newRow("no keeps the rows") << false;
}

void TestEditing::deleteRowsAsksAndMarks()
{
    QFETCH(bool, yes);
    TFrmChild *child = startWithDocument();
    GridClass &sheet = child->sheet();
    const int rows = sheet.rowCount();
    // The text sits below the rows to be deleted, so its new row shows whether and how far the
    // rows moved.
    sheet.setText(ColMember, 5, QStringLiteral("below"));
    // The selection covers three columns and rows 2 and 3, so two whole rows are deleted.
    select(child, QRect(ColMark, 2, 3, 2));
    child->document().setModified(false);

    // The answer is registered before the trigger because the question is modal and blocks inside
    // trigger().
    const SeenPtr seen = answer(this, yes ? QMessageBox::Yes : QMessageBox::No);
    action("MenDelRow")->trigger();
    QVERIFY(seen->shown);
    QCOMPARE(seen->text, QStringLiteral("你真的要删除当前选择的所有行吗?"));
    QCOMPARE(seen->title, QStringLiteral("提示"));
    QCOMPARE(sheet.rowCount(), yes ? rows - 2 : rows);
    // With yes, row 5 moves up by the two deleted rows to row 3; with no, it stays at row 5.
    QCOMPARE(sheet.text(ColMember, yes ? 3 : 5), QStringLiteral("below"));
    QCOMPARE(child->document().isModified(), yes); // no: nothing changed, nothing to save
}

void TestEditing::rowHeightCancelledIs19()
{
    TFrmChild *child = startWithDocument();
    // The selection covers rows 3, 4 and 5 in one column.
    select(child, QRect(ColMark, 3, 1, 3));
    // The dialog offers 19, gets 40 typed in and is then cancelled, so a cancelled dialog must not
    // apply the typed value.
    onModal<QInputDialog>(this, [](QInputDialog *box) {
        QCOMPARE(box->textValue(), QStringLiteral("19"));
        box->findChild<QLineEdit *>()->setText(QStringLiteral("40"));
        box->reject();
    });
    child->setRowHeight();
    // Each selected row must still be 19 tall after the cancel.
    for (int row = 3; row <= 5; ++row)
        QCOMPARE(child->sheet().rowHeight(row), 19);
}

void TestEditing::addColumnTakesCaptionAndAlignment()
{
    TFrmChild *child = startWithDocument();
    GridClass &sheet = child->sheet();
    const int columns = sheet.columnCount();
    onModal<InputDialog>(this, [](InputDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("添加列"));
        // The default caption comes preselected, so the typed "Cut" replaces it.
        QCOMPARE(dialog->textBox()->textCursor().selectedText(), QStringLiteral("自定义列"));
        QTest::keyClicks(dialog->textBox(), QStringLiteral("Cut"));
        // The right-alignment option is found by its visible text and clicked.
        for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
            if (b->text() == u"右对齐")
                QTest::mouseClick(b, Qt::LeftButton);
        }
        // The button's accelerator only works once the dialog is the active window, which
        // a busy machine may take a moment to make it.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // The Alt+O accelerator closes the dialog, and the checks below show that this adds the
        // column.
        QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
    });
    child->document().setModified(false);
    child->addColumn();
    QCOMPARE(sheet.columnCount(), columns + 1);
    // The new column takes index columns, the old count, and row 0 holds its caption.
    QCOMPARE(sheet.text(columns, 0), QStringLiteral("Cut"));
    QCOMPARE(sheet.columnStyle(columns).hAlign, HAlign::Right);
    QVERIFY(child->document().isModified());

    // Cancelled, it adds nothing and leaves the document unchanged.
    onModal<InputDialog>(this, [](InputDialog *dialog) { dialog->reject(); });
    child->document().setModified(false);
    child->addColumn();
    // The count is the same as after the first add, so the cancel added nothing.
    QCOMPARE(sheet.columnCount(), columns + 1);
    QVERIFY(!child->document().isModified());
}

void TestEditing::insertFilePlacesRowsBetweenEmptyOnes()
{
    TFrmChild *child = startWithDocument();
    {
        Document other;
        other.setupNew({}, {});
        // A new document has 51 rows, the caption row 0 and data rows 1 to 50, and the loop fills
        // all 50.
        QCOMPARE(other.sheet().rowCount(), 51);
        for (int row = 1; row <= 50; ++row)
            other.sheet().setText(ColMember, row, QStringLiteral("m%1").arg(row));
        QVERIFY(other.saveAs(home(QStringLiteral("fifty.BTL"))));
    }
    child->view()->setCurrentCell(ColMember, 10);
    // The file name is queued before insertFile, which opens the file dialog that chooseFile
    // answers.
    chooseFile(this, QStringLiteral("fifty.BTL"));
    child->insertFile();
    GridClass &sheet = child->sheet();
    // Insertion at row 10 keeps that row empty, puts the fifty rows at 11 to 60 and leaves row 61
    // empty, so one empty row stands on each side of the inserted block.
    QCOMPARE(sheet.text(ColMember, 10), QString());
    QCOMPARE(sheet.text(ColMember, 11), QStringLiteral("m1"));
    QCOMPARE(sheet.text(ColMember, 60), QStringLiteral("m50"));
    QCOMPARE(sheet.text(ColMember, 61), QString());
    // The inserted rows also bring their shape cell kind, shown here for row 30.
    QCOMPARE(sheet.kind(ColShape, 30), CellKind::Image);
}

void TestEditing::findWalksRowsThenSaysDone()
{
    TFrmChild *child = startWithDocument();
    GridClass &sheet = child->sheet();
    sheet.setText(ColMember, 2, QStringLiteral("梁 KL1"));
    sheet.setText(ColRemarks, 2, QStringLiteral("KL1 note"));
    sheet.setText(ColMark, 4, QStringLiteral("xKL1"));
    sheet.setText(ColMark, 6, QStringLiteral("kl1")); // letter case counts
    // The search starts from row 1, so the first match it can reach is in row 2.
    child->view()->setCurrentCell(ColMark, 1);

    action("MenFind")->trigger();
    document::FindDialogText *dialog = m_main->findDialog();
    QVERIFY(dialog && dialog->isVisible());
    // The dialog is not modal, so the test keeps clicking its button while the sheet stays live.
    QVERIFY(!dialog->isModal());
    auto *button = dialog->findChild<QPushButton *>(QStringLiteral("BtnFind"));
    QTest::mouseClick(button, Qt::LeftButton); // blank: nothing happens
    QCOMPARE(child->view()->currentCell(), QPoint(ColMark, 1));

    QTest::keyClicks(dialog->textBox(), QStringLiteral("KL1"));
    // Each click moves to the next match, row by row: the member cell of row 2, then its remarks,
    // then "xKL1" in row 4, which matches as a substring; "kl1" in row 6 is never reached.
    const QList<QPoint> expected {{ColMember, 2}, {ColRemarks, 2}, {ColMark, 4}};
    for (const QPoint &cell : expected) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(child->view()->currentCell(), cell);
    }
    // Once no match is left, the next click shows the done message. QTRY waits for it, and the
    // current cell stays on the last match.
    const SeenPtr seen = answer(this, QMessageBox::Ok);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(seen->shown);
    QCOMPARE(seen->text, QStringLiteral("查找完毕!"));
    QCOMPARE(child->view()->currentCell(), QPoint(ColMark, 4));
}

void TestEditing::pasteSpreadsheetTextKeepsLooks()
{
    TFrmChild *child = startWithDocument();
    GridClass &sheet = child->sheet();
    sheet.setBackground(QRect(ColRemarks, 3, 1, 1), Qt::red);
    child->view()->setCurrentCell(ColRemarks, 3);
    // The clipboard holds spreadsheet text, with tabs between cells and CRLF between rows; the
    // quoted "x\ty" is one cell that keeps its tab.
    QApplication::clipboard()->setText(QStringLiteral("a\tb\r\n\"x\ty\"\t2\r\n"));
    child->document().setModified(false);
    // The undo count is taken before the paste so the undo below can be checked against it.
    const int steps = sheet.undoStack()->count();

    // Triggering TBbtnPause pastes at the current cell, ColRemarks in row 3.
    action("TBbtnPause")->trigger();
    QCOMPARE(sheet.text(ColRemarks, 3), QStringLiteral("a"));
    // The second field of a line goes to the next column, ColVariable.
    QCOMPARE(sheet.text(ColVariable, 3), QStringLiteral("b"));
    QCOMPARE(sheet.text(ColRemarks, 4), QStringLiteral("x\ty"));
    // Pasting plain text changes cell contents only, so the red background set before stays.
    QCOMPARE(sheet.style(ColRemarks, 3).backgroundColor(), QColor(Qt::red));
    // A pasted row is given the 60-pixel height of a finished bar row.
    QCOMPARE(sheet.rowHeight(4), 60); // pasted rows are finished
    QVERIFY(child->document().isModified());

    sheet.undoStack()->undo();
    QCOMPARE(sheet.text(ColRemarks, 3), QString());
    QCOMPARE(sheet.text(ColRemarks, 4), QString());
    // The undo clears both pasted rows. The count is only checked against the lower bound because
    // undo moves the stack index without dropping commands.
    QVERIFY(sheet.undoStack()->count() >= steps);
}

// Rows copied from a spreadsheet, computed columns and all (empty or stale there), come
// out calculated, and one undo takes the paste back whole.
void TestEditing::pastedRowsAreCalculated()
{
    TFrmChild *child = startWithDocument();
    GridClass &sheet = child->sheet();
    // The unit weight is set in row 2 before the paste, and the weight calculation uses it.
    sheet.setText(ColUnitWeight, 2, QStringLiteral("0.888"));
    child->view()->setCurrentCell(ColDiameter, 2);
    // diameter, shape, formula, length, members, bars per member, total, weight
    QApplication::clipboard()->setText(
        QStringLiteral("12\t\t1000+2*d\t9.9\t2\t3\t\t\r\n10\t\t500\t\t1\t4\t99\t1\r\n"));
    const int steps = sheet.undoStack()->count();
    action("TBbtnPause")->trigger();
    QCOMPARE(sheet.text(ColLength, 2), QStringLiteral("1.024"));
    QCOMPARE(sheet.text(ColTotalBars, 2), QStringLiteral("6"));
    QCOMPARE(sheet.text(ColWeight, 2), QStringLiteral("5.456")); // 1.024 × 6 × 0.888
    QCOMPARE(sheet.text(ColLength, 3), QStringLiteral("0.500"));
    QCOMPARE(sheet.text(ColTotalBars, 3), QStringLiteral("4"));
    // The whole paste, recalculation included, is a single undo command.
    QCOMPARE(sheet.undoStack()->count(), steps + 1);

    sheet.undoStack()->undo();
    QCOMPARE(sheet.text(ColFormula, 2), QString());
    QCOMPARE(sheet.text(ColLength, 2), QString());
    // The undo removes all of the paste, including the values computed in row 3.
    QCOMPARE(sheet.text(ColTotalBars, 3), QString());
    sheet.undoStack()->redo();
    QCOMPARE(sheet.text(ColLength, 2), QStringLiteral("1.024"));
    QCOMPARE(sheet.text(ColWeight, 2), QStringLiteral("5.456"));
}

// The keys every spreadsheet has, with the menu commands' rules; Ctrl+X stays 退出.
void TestEditing::standardKeys()
{
    TFrmChild *child = startWithDocument();
    GridClass &sheet = child->sheet();
    GridView *view = child->view();
    typeInto(child, ColFormula, 1, QStringLiteral("1000"));
    typeInto(child, ColMembers, 1, QStringLiteral("2"));
    typeInto(child, ColBarsPerMember, 1, QStringLiteral("3"));
    // The total is worked out from members × bars per member, 2 × 3 = 6.
    QCOMPARE(sheet.text(ColTotalBars, 1), QStringLiteral("6"));
    view->setFocus();

    // Both copy keys must give the same text. The clipboard is cleared first so that a key which
    // does nothing cannot pass on an earlier copy.
    for (const QKeySequence &copy : {QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Insert")}) {
        QApplication::clipboard()->clear();
        select(child, QRect(ColFormula, 1, 3, 1));
        QTest::keySequence(view, copy);
        // The selection is formula, length and members, in that order. The computed length is
        // copied as shown, with tabs between cells and a newline after the row.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1000\t1.000\t2\n"));
    }
    int row = 3;
    // Each paste key goes to its own row, rows 3 and 4, so each result is checked on its own.
    for (const QKeySequence &paste : {QKeySequence("Ctrl+V"), QKeySequence("Shift+Insert")}) {
        view->setCurrentCell(ColFormula, row);
        QTest::keySequence(view, paste);
        QCOMPARE(sheet.text(ColFormula, row), QStringLiteral("1000"));
        QCOMPARE(sheet.text(ColMembers, row), QStringLiteral("2"));
        ++row;
    }

    // Delete empties the cells the user may change; the computed ones follow their rows.
    select(child, QRect(ColFormula, 1, 4, 1));
    const int steps = sheet.undoStack()->count();
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(sheet.text(ColFormula, 1), QString());
    QCOMPARE(sheet.text(ColMembers, 1), QString());
    QCOMPARE(sheet.text(ColBarsPerMember, 1), QString());
    QCOMPARE(sheet.text(ColLength, 1), QString());
    // The clearing and the recalculation of the computed cells together take one undo step.
    QCOMPARE(sheet.undoStack()->count(), steps + 1);

    QTest::keySequence(view, QKeySequence("Ctrl+Z"));
    QCOMPARE(sheet.text(ColFormula, 1), QStringLiteral("1000"));
    // The undo brings back the computed length and total as well as the typed formula.
    QCOMPARE(sheet.text(ColLength, 1), QStringLiteral("1.000"));
    QCOMPARE(sheet.text(ColTotalBars, 1), QStringLiteral("6"));
    QTest::keySequence(view, QKeySequence("Ctrl+Y"));
    QCOMPARE(sheet.text(ColFormula, 1), QString());

    // Cutting leaves what 清除 leaves: the computed columns follow their rows.
    QTest::keySequence(view, QKeySequence("Ctrl+Z")); // the formula back
    QCOMPARE(sheet.text(ColLength, 1), QStringLiteral("1.000"));
    // The selection is the formula and its computed length.
    select(child, QRect(ColFormula, 1, 2, 1));
    action("TBbtnCut")->trigger();
    // The cut copies both cells as they were shown before emptying them.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1000\t1.000\n"));
    QCOMPARE(sheet.text(ColFormula, 1), QString());
    QCOMPARE(sheet.text(ColLength, 1), QString()); // calculated again, not cut
    QTest::keySequence(view, QKeySequence("Ctrl+Z"));
    QCOMPARE(sheet.text(ColFormula, 1), QStringLiteral("1000"));
    QCOMPARE(sheet.text(ColLength, 1), QStringLiteral("1.000"));

    // In the cell editor the keys are the editor's own.
    view->setCurrentCell(ColRemarks, 2);
    QTest::keyClick(view, Qt::Key_F2);
    auto *editor = qobject_cast<QTextEdit *>(view->editor());
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("abc"));
    // Left places the caret before "c", and Delete removes the character after the caret, leaving
    // "ab".
    QTest::keyClick(editor, Qt::Key_Left);
    QTest::keyClick(editor, Qt::Key_Delete);
    QCOMPARE(editor->toPlainText(), QStringLiteral("ab"));
    // Ctrl+Z in the editor undoes the editor's own change, not a step of the sheet's undo stack.
    QTest::keySequence(editor, QKeySequence("Ctrl+Z"));
    QCOMPARE(editor->toPlainText(), QStringLiteral("abc"));
    // The edit is cancelled so that the uncommitted text does not reach the sheet.
    view->cancelEditing();

    // The menus and tool tips name the keys.
    QCOMPARE(action("MenCopy")->shortcuts(),
        QList<QKeySequence>({QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Insert")}));
    QCOMPARE(action("MenClear")->shortcut(), QKeySequence(Qt::Key_Delete));
    QCOMPARE(action("MenExit")->shortcut(), QKeySequence("Ctrl+X"));
    QVERIFY(action("TbtnUndo")->toolTip().contains(QStringLiteral("Ctrl+Z")));
}

// The handle at the selection's corner repeats its cells down the rows it is dragged over,
// in the columns the user may change; the rows are calculated, all one undo step.
void TestEditing::fillHandleCopiesDown()
{
    TFrmChild *child = startWithDocument();
    GridClass &sheet = child->sheet();
    GridView *view = child->view();
    typeInto(child, ColFormula, 1, QStringLiteral("1000+d"));
    typeInto(child, ColMembers, 1, QStringLiteral("2"));
    typeInto(child, ColBarsPerMember, 1, QStringLiteral("3"));
    // Row 3 alone has a diameter, so only that row's d differs when the fill copies the formula.
    typeInto(child, ColDiameter, 3, QStringLiteral("20"));
    // The width ColBarsPerMember - ColFormula + 1 spans row 1 from the formula through the bars
    // per member.
    select(child, QRect(ColFormula, 1, ColBarsPerMember - ColFormula + 1, 1));
    const int steps = sheet.undoStack()->count();
    // The fill handle is at the bottom-right pixel of the selection's last cell, and pressing
    // there starts a fill, not a new selection.
    const QPoint corner = view->cellRect(ColBarsPerMember, 1).bottomRight();
    // Dragging the handle to row 4 fills rows 2 to 4.
    dragBetween(view, corner, view->cellRect(ColBarsPerMember, 4).center());
    for (int row = 2; row <= 4; ++row) {
        QCOMPARE(sheet.text(ColFormula, row), QStringLiteral("1000+d")); // as text
        QCOMPARE(sheet.text(ColMembers, row), QStringLiteral("2"));
        QCOMPARE(sheet.text(ColTotalBars, row), QStringLiteral("6"));
    }
    // Row 3 gives 1000 + 20 = 1020, which shows as 1.020. Row 4 has no diameter, and its d counts
    // as 0, giving 1.000.
    QCOMPARE(sheet.text(ColLength, 3), QStringLiteral("1.020")); // its own diameter
    QCOMPARE(sheet.text(ColLength, 4), QStringLiteral("1.000"));
    QCOMPARE(sheet.undoStack()->count(), steps + 1);
    sheet.undoStack()->undo();
    QCOMPARE(sheet.text(ColFormula, 2), QString());
    QCOMPARE(sheet.text(ColLength, 4), QString());
    // The source row keeps its formula after the undo; only the filled rows are emptied.
    QCOMPARE(sheet.text(ColFormula, 1), QStringLiteral("1000+d"));
}

// Dragged by its border, the selection moves; the rows it leaves and reaches are
// calculated, one undo step.
void TestEditing::dragMovesSelection()
{
    TFrmChild *child = startWithDocument();
    GridClass &sheet = child->sheet();
    GridView *view = child->view();
    typeInto(child, ColMember, 2, QStringLiteral("KZ1"));
    typeInto(child, ColMark, 2, QStringLiteral("A1"));
    // The two-cell selection covers the mark cell and the member cell, as the moved texts below
    // show.
    select(child, QRect(ColMark, 2, 2, 1));
    const QRect from = view->cellRect(ColMark, 2);
    // The press is one pixel inside the cell's left edge, on the selection border, which starts a
    // move. The release is on the same column in row 5.
    dragBetween(view, QPoint(from.left() + 1, from.center().y()),
        QPoint(from.left() + 1, view->cellRect(ColMark, 5).center().y()));
    QCOMPARE(sheet.text(ColMember, 5), QStringLiteral("KZ1"));
    QCOMPARE(sheet.text(ColMark, 5), QStringLiteral("A1"));
    QCOMPARE(sheet.text(ColMember, 2), QString());
    // The selection moves with the cells to row 5.
    QCOMPARE(view->selection(), QRect(ColMark, 5, 2, 1));
    sheet.undoStack()->undo();
    QCOMPARE(sheet.text(ColMember, 2), QStringLiteral("KZ1"));
    QCOMPARE(sheet.text(ColMember, 5), QString());

    // A click just over the border, that moves nothing, selects the cell clicked.
    view->setCurrentCell(ColMember, 2);
    const QRect current = view->cellRect(ColMember, 2);
    // The click is two pixels below the current cell's bottom edge, so it falls in row 3.
    const QPoint below(current.center().x(), current.bottom() + 2);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(view->currentCell(), QPoint(ColMember, 3));
}

// A block with a computed column does not move, and a fill stops at a locked cell.
void TestEditing::blockDragRefused()
{
    TFrmChild *child = startWithDocument();
    GridClass &sheet = child->sheet();
    GridView *view = child->view();
    typeInto(child, ColFormula, 1, QStringLiteral("1000"));
    select(child, QRect(ColFormula, 1, 2, 1)); // the formula and its length
    const QRect from = view->cellRect(ColFormula, 1);
    const int steps = sheet.undoStack()->count();
    // The press is on the border of a block that holds a computed column, so the move is refused.
    dragBetween(view, QPoint(from.left() + 1, from.center().y()),
        QPoint(from.left() + 1, view->cellRect(ColFormula, 4).center().y()));
    QCOMPARE(sheet.text(ColFormula, 1), QStringLiteral("1000"));
    QCOMPARE(sheet.text(ColFormula, 4), QString());
    // The refusal leaves both rows as they were and puts ComputedCellMessage in status panel 0.
    QCOMPARE(m_main->statusPanel(0)->text(), QString::fromUtf16(barlist::ComputedCellMessage));

    grid::CellFormat locked;
    locked.locked = true;
    // Locking the formula cell of row 3 is itself an undoable step, and formatted records the
    // count after it.
    grid::applyCellFormat(sheet, QRect(ColFormula, 3, 1, 1), locked);
    const int formatted = sheet.undoStack()->count();
    QVERIFY(formatted > steps);
    select(child, QRect(ColFormula, 1, 1, 1));
    // The fill handle of row 1 is dragged to row 4 across the locked row 3.
    dragBetween(
        view, view->cellRect(ColFormula, 1).bottomRight(), view->cellRect(ColFormula, 4).center());
    // Row 2 stays empty too and no undo step is added, so the fill writes nothing at all; it does
    // not fill the rows above the lock.
    QCOMPARE(sheet.text(ColFormula, 2), QString());
    QCOMPARE(sheet.undoStack()->count(), formatted);
    QCOMPARE(m_main->statusPanel(0)->text(), QString::fromUtf16(grid::LockedCellMessage));
}

// A double click on a caption's right edge makes the column as wide as its longest text.
void TestEditing::doubleClickFitsColumn()
{
    TFrmChild *child = startWithDocument();
    GridClass &sheet = child->sheet();
    GridView *view = child->view();
    const QString longText = QStringLiteral("Column ZZ-1 with a long name");
    sheet.setText(ColMember, 3, longText);
    const int before = sheet.columnWidth(ColMember);
    const QRect caption = view->cellRect(ColMember, 0);
    // One pixel past the caption cell's right edge is the divider between two columns, where a
    // double click fits the column.
    QTest::mouseDClick(
        view->viewport(), Qt::LeftButton, {}, QPoint(caption.right() + 1, caption.center().y()));
    const int fitted = sheet.columnWidth(ColMember);
    QVERIFY2(fitted > before, qPrintable(QString::number(fitted)));
    // The new width must equal what fittedColumnWidth returns for this column with 20 as its third
    // argument.
    QCOMPARE(fitted, grid::fittedColumnWidth(sheet, ColMember, 20));
    QVERIFY(child->document().isModified());
}

void TestEditing::refreshKeyWorksAnywhereInTheWindow_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("sheet") << "sheet";
    QTest::newRow("cell editor") << "editor";
    QTest::newRow("window frame") << "frame";
    QTest::newRow("tool bar") << "toolbar";
}

void TestEditing::refreshKeyWorksAnywhereInTheWindow()
{
    QFETCH(QString, focus);
    TFrmChild *child = startWithDocument();
    GridClass &sheet = child->sheet();
    typeInto(child, ColFormula, 1, QStringLiteral("1000"));
    // Between beginUpdate and endUpdate the write is not followed by recalculation, so the wrong
    // length 9.999 stays until F9.
    sheet.beginUpdate(); // a stale length, as 刷新 would put right
    sheet.setText(ColLength, 1, QStringLiteral("9.999"));
    sheet.endUpdate();
    GridView *view = child->view();
    QWidget *target = view;
    if (focus == u"editor") {
        view->setCurrentCell(ColRemarks, 3);
        QTest::keyClick(view, Qt::Key_F2);
        // In this row F9 goes to the open cell editor, not to the sheet.
        target = view->editor();
    } else if (focus == u"frame") {
        // The window frame is the child's parent widget.
        target = child->parentWidget();
    } else if (focus == u"toolbar") {
        // The tool bar is found by its object name TBarOrd; QVERIFY below catches it if it is
        // missing.
        target = m_main->findChild<QToolBar *>(QStringLiteral("TBarOrd"));
    }
    QVERIFY(target);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_F9);
    // Wherever the focus was, F9 recalculates the length of 1000 to 1.000.
    QCOMPARE(sheet.text(ColLength, 1), QStringLiteral("1.000"));
}

void TestEditing::copyPasteOwnFormWithPicture()
{
    TFrmChild *source = startWithDocument();
    GridClass &from = source->sheet();
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The shape cell of row 2 is made an image cell before a picture index is stored in it.
    from.setKind(QRect(ColShape, 2, 1, 1), CellKind::Image);
    from.setCellPicture(ColShape, 2, from.addPicture(image));
    from.setText(ColMember, 2, QStringLiteral("柱"));
    from.setText(ColGrade, 2, QString(QChar(0xE002))); // typed: the column's own size
    // The four-cell row starting at ColMember holds the text, the picture and the typed symbol.
    select(source, QRect(ColMember, 2, 4, 1));
    action("MenCopy")->trigger();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // The copy carries the program's own cell format, CellsMimeType, next to tab-separated plain
    // text.
    QVERIFY(data->hasFormat(QLatin1String(CellsMimeType)));
    QVERIFY(data->text().startsWith(QStringLiteral("柱\t")));

    TFrmChild *target = newDocument();
    target->view()->setCurrentCell(ColMember, 7);
    // MenPause pastes into another document, so the picture must be added to that document's own
    // picture list.
    action("MenPause")->trigger();
    GridClass &to = target->sheet();
    QCOMPARE(to.text(ColMember, 7), QStringLiteral("柱"));
    const int picture = to.cellPicture(ColShape, 7);
    QVERIFY(picture >= 0);
    // The pasted picture keeps the 8 × 6 size of the source image.
    QCOMPARE(to.picture(picture).size(), image.size());
    // The symbol looks as it did where it was copied; the row is a bar row, also after
    // undo and redo.
    QCOMPARE(to.style(ColGrade, 7).fontSize, from.style(ColGrade, 2).fontSize);
    // The row takes the 60-pixel height of a bar row, and the redo below must restore the height
    // and the symbol's size along with the text.
    QCOMPARE(to.rowHeight(7), 60);
    to.undoStack()->undo();
    QCOMPARE(to.text(ColMember, 7), QString());
    to.undoStack()->redo();
    QCOMPARE(to.style(ColGrade, 7).fontSize, from.style(ColGrade, 2).fontSize);
    QCOMPARE(to.rowHeight(7), 60);

    // Cut leaves the copy on the clipboard and empties the cells, undoably.
    select(target, QRect(ColMember, 7, 1, 1));
    action("MenCut")->trigger();
    QCOMPARE(to.text(ColMember, 7), QString());
    // The clipboard text of one cut cell is its text followed by a newline.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("柱\n"));
    to.undoStack()->undo();
    QCOMPARE(to.text(ColMember, 7), QStringLiteral("柱"));
}

void TestEditing::clipboardWhileEditingUsesEditorText()
{
    TFrmChild *child = startWithDocument();
    QTextEdit *editor = editCell(child, ColRemarks, 2, QStringLiteral("abc"));
    QTextCursor cursor = editor->textCursor();
    // The cursor selects "bc" of "abc", positions 1 to 3.
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    // While the editor is open, the cut acts on its selected text, not on the cell.
    action("MenCut")->trigger();
    QCOMPARE(editor->toPlainText(), QStringLiteral("a"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("bc"));
    // Each paste inserts "bc" at the caret, after "a" and then after the first paste: "a" + "bc" +
    // "bc" = "abcbc".
    action("MenPause")->trigger();
    action("MenPause")->trigger();
    QCOMPARE(editor->toPlainText(), QStringLiteral("abcbc"));
    QCOMPARE(child->sheet().text(ColRemarks, 2), QString()); // not committed yet
}

void TestEditing::equalsOpensPopupAndInserts()
{
    TFrmChild *child = startWithDocument();
    document::FormulaPopup *popup = child->formulaPopup();
    // In the mark column "=" is kept as text and opens no popup.
    QTextEdit *editor = editCell(child, ColMark, 1, QStringLiteral("="));
    QVERIFY(editor);
    QCOMPARE(editor->toPlainText(), QStringLiteral("="));
    QVERIFY(!popup->isVisible());
    // Escape closes this editor so the next editCell starts afresh.
    press(Qt::Key_Escape);

    // In the formula column, typing "=" after "1000+" opens the popup, and the "=" itself is not
    // kept.
    editor = editCell(child, ColFormula, 1, QStringLiteral("1000+="));
    QVERIFY(popup->isVisible());
    QCOMPARE(editor->toPlainText(), QStringLiteral("1000+"));
    // A window of its own under the cell, wide enough for every description.
    QVERIFY(popup->isWindow());
    const QRect cell = child->view()->cellRect(ColFormula, 1);
    const QRect screen = popup->screen()->availableGeometry();
    QVERIFY(screen.contains(popup->geometry()));
    // The popup's left edge is the cell's left edge, moved left just enough to keep the whole
    // popup on the screen.
    QCOMPARE(popup->geometry().left(),
        std::min(child->view()->viewport()->mapToGlobal(cell.bottomLeft()).x(),
            screen.right() + 1 - popup->width()));
    QVERIFY(popup->width() >= cell.width() + 20);
    const QFontMetrics metrics(popup->LBxFun->font());
    // Every entry must fit within the list's viewport width, so no description gets cut off.
    for (int i = 0; i < popup->LBxFun->count(); ++i) {
        const QString text = popup->LBxFun->item(i)->text();
        QVERIFY2(metrics.horizontalAdvance(text) < popup->LBxFun->viewport()->width(),
            qPrintable(text));
    }
    QCOMPARE(QApplication::focusWidget(), popup->LBxFun);

    // A section line inserts nothing and the popup stays.
    QListWidget *list = popup->LBxFun;
    // Item 9 is a section line. Double-clicking it must neither insert anything nor close the
    // popup.
    const QRect section = list->visualItemRect(list->item(9));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, section.center());
    QVERIFY(popup->isVisible());

    list->setCurrentRow(19); // sqrt(X)
    // Return inserts the choice, closes the popup and commits the formula to the sheet. It then
    // reopens the editor with the caret at the end, so typing can go on.
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!popup->isVisible());
    QCOMPARE(child->sheet().text(ColFormula, 1), QStringLiteral("1000+sqrt(X)"));
    auto *reopened = qobject_cast<QTextEdit *>(child->view()->editor());
    QVERIFY(reopened);
    QCOMPARE(reopened->textCursor().position(), reopened->toPlainText().size());
}

void TestEditing::popupPlacement_data()
{
    QTest::addColumn<QRect>("cell");
    QTest::addColumn<QRect>("bounds"); // what the popup may take
    QTest::addColumn<QRect>("expected"); // empty: no room
    // The popup wants 120 × 200, at least 60 × 50.
    const QRect room(0, 0, 400, 300);
    // Below: 20 + 19 + 6 = 45, with the full 200 fitting under 300.
    QTest::newRow("below") << QRect(10, 20, 100, 19) << room << QRect(10, 45, 120, 200);
    // Above: there is no room under a cell at 260, so the popup ends at 260 - 6 = 254 and starts
    // at 54.
    QTest::newRow("above, at the bottom")
        << QRect(10, 260, 100, 19) << room << QRect(10, 54, 120, 200);
    // Left: 330 + 120 would pass 400, so x moves to 400 - 120 = 280.
    QTest::newRow("left, at the right edge")
        << QRect(330, 20, 60, 19) << room << QRect(280, 45, 120, 200);
    // Cell at 120: below has 300 - 145 = 155, above has 120 - 6 = 114. Below is roomier, so the
    // popup is 155 tall.
    QTest::newRow("shorter, below the roomier side")
        << QRect(10, 120, 100, 19) << room << QRect(10, 145, 120, 155);
    // Cell at 160: below has 300 - 185 = 115, above has 154. Above wins, and the popup runs from 0
    // with height 154.
    QTest::newRow("shorter, above the roomier side")
        << QRect(10, 160, 100, 19) << room << QRect(10, 0, 120, 154);
    // The cell ends at 309, past the bounds, so the popup goes above: 290 - 6 - 200 = 84.
    QTest::newRow("cell partly off the bottom")
        << QRect(10, 290, 100, 19) << room << QRect(10, 84, 120, 200);
    // Bounds 60 tall give 15 below (45 to 60) and 14 above. Both are under the minimum height of
    // 50, so the result is an empty rect.
    QTest::newRow("no room") << QRect(10, 20, 100, 19) << QRect(0, 0, 400, 60) << QRect();
}

void TestEditing::popupPlacement()
{
    QFETCH(QRect, cell);
    QFETCH(QRect, bounds);
    QFETCH(QRect, expected);
    // The arguments are the cell, the wanted size, the bounds and the minimum size.
    QCOMPARE(document::placeUnderCell(cell, QSize(120, 200), bounds, QSize(60, 50)), expected);
}

// The screen ends above the window's bottom here: the popup of the last row the user can
// see opens above it, on screen, and takes the keys.
void TestEditing::popupStaysOnScreenAtTheBottom()
{
    TFrmChild *child = startWithDocument();
    GridView *view = child->view();
    const QRect screen = view->screen()->availableGeometry();
    int row = 1;
    // The loop finds the last row whose bottom edge is still on the screen. It stops at a row the
    // view does not show, where cellRect is empty, or at one that ends below the screen.
    while (row + 1 < child->sheet().rowCount()) {
        const QRect next = view->cellRect(ColFormula, row + 1);
        if (next.isEmpty()
            || view->viewport()->mapToGlobal(next.bottomLeft()).y() > screen.bottom())
            break;
        ++row;
    }
    // More than five visible rows make sure the chosen row is well down the screen.
    QVERIFY(row > 5);
    document::FormulaPopup *popup = child->formulaPopup();
    QTextEdit *editor = editCell(child, ColFormula, row, QStringLiteral("1+="));
    QVERIFY(popup->isVisible());
    const QRect global(popup->mapToGlobal(QPoint(0, 0)), popup->size());
    QVERIFY2(screen.contains(global),
        qPrintable(QStringLiteral("%1,%2 %3x%4")
                       .arg(global.x())
                       .arg(global.y())
                       .arg(global.width())
                       .arg(global.height())));
    // The popup must end above the cell's top, so it opens above the row rather than running off
    // the screen.
    QVERIFY(global.bottom()
        < view->viewport()->mapToGlobal(view->cellRect(ColFormula, row).topLeft()).y());
    QCOMPARE(QApplication::focusWidget(), popup->LBxFun);
    QCOMPARE(editor->toPlainText(), QStringLiteral("1+"));
    press(Qt::Key_Escape);
    QVERIFY(!popup->isVisible());
    child->view()->cancelEditing();
}

void TestEditing::customFormulaFromFile()
{
    start();
    QFile file(home(QStringLiteral("Formula.dat")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file has fields separated by blanks, and its empty line makes no entry. The list
    // therefore holds the header plus two entries: QM gives mark "ring" and formula "2*3"; AB
    // gives "two" and "words".
    file.write("AB \\ two words \\ 1+2 \\x\r\n\r\nQM \\ ring \\ 2*3 \\ d\r\n");
    file.close();
    TFrmChild *child = newDocument();
    child->sheet().setText(ColMark, 2, QStringLiteral("kept"));

    document::FormulaPopup *popup = child->formulaPopup();
    editCell(child, ColFormula, 1, QStringLiteral("="));
    QTabBar *tabs = popup->tabBar();
    // Tab 2 holds the custom formulas read from Formula.dat.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    QListWidget *list = popup->ListCustom;
    // QTRY waits until the focus has moved to the list after the tab change.
    QTRY_COMPARE(QApplication::focusWidget(), list);
    QVERIFY(popup->isVisible());
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(0)->text(), QString::fromUtf16(document::CustomHeader));
    list->setCurrentRow(2);
    // Space inserts the entry as Return does. Row 1 had no mark, so it takes the entry's mark as
    // well as its formula.
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(child->sheet().text(ColMark, 1), QStringLiteral("ring"));
    QCOMPARE(child->sheet().text(ColFormula, 1), QStringLiteral("2*3"));

    // A bar mark that is there stays.
    child->view()->finishEditing();
    editCell(child, ColFormula, 2, QStringLiteral("="));
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(child->sheet().text(ColMark, 2), QStringLiteral("kept"));
    QCOMPARE(child->sheet().text(ColFormula, 2), QStringLiteral("words")); // blanks end fields
}

void TestEditing::variableListCountsAndInserts()
{
    TFrmChild *child = startWithDocument();
    GridClass &sheet = child->sheet();
    // Rows 1 to 5 use A, B, A, C and B, so A and B each appear twice.
    const QStringList names {"A", "B", "A", "C", "B"};
    for (int row = 1; row <= 5; ++row) {
        sheet.setText(ColVariable, row, names[row - 1]);
        sheet.setText(ColFormula, row, QString::number(row * 1000));
    }
    action("MenVarList")->trigger();
    document::TFrmVarSum *list = m_main->variableList();
    QVERIFY(list && list->isVisible() && !list->isModal());
    // Triggering the command again reuses the open window instead of opening a second one.
    action("MenVarList")->trigger();
    QCOMPARE(m_main->findChildren<document::TFrmVarSum *>().size(), 1);

    QTableWidget *grid = list->grid();
    QCOMPARE(grid->rowCount(), 3);
    // The list shows one row per distinct name, in the order A, C, B, with the count of each.
    const QStringList order {"A", "C", "B"};
    const QStringList counts {"2", "1", "2"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(grid->item(i, 0)->text(), order[i]);
        QCOMPARE(grid->item(i, 1)->text(), counts[i]);
    }

    // The insert goes before the current row 3, and grid row 2 is B.
    child->view()->setCurrentCell(ColMark, 3);
    grid->setCurrentCell(2, 0);
    QTest::mouseClick(list->findChild<QPushButton *>(QStringLiteral("BtnInsert")), Qt::LeftButton);
    QCOMPARE(sheet.text(ColGrade, 3), QStringLiteral("合计"));
    QCOMPARE(sheet.text(ColFormula, 3), QStringLiteral("SUM(B)"));
    // Row 3 held A, and it now appears at row 4.
    QCOMPARE(sheet.text(ColVariable, 4), QStringLiteral("A")); // the old row 3 moved down
    QTest::mouseClick(list->findChild<QPushButton *>(QStringLiteral("BtnClose")), Qt::LeftButton);
    // QTRY waits because the window is gone only after the close has been processed.
    QTRY_VERIFY(!m_main->variableList());
}

void TestEditing::symbolDialogKeepsClipboard()
{
    TFrmChild *child = startWithDocument();
    // The clipboard is set first so the check at the end shows that the dialog put its symbol in
    // without the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("user text"));
    QTextEdit *editor = editCell(child, ColFormula, 1, QStringLiteral("ab"));
    QTextCursor cursor = editor->textCursor();
    // The caret sits between "a" and "b", which is where the symbol must go.
    cursor.setPosition(1);
    editor->setTextCursor(cursor);

    onModal<document::TFrmSign>(this, [](document::TFrmSign *dialog) {
        QTableWidget *grid = dialog->grid();
        // The symbol grid is 13 rows by 17 columns, with π at row 6, column 4.
        QCOMPARE(grid->rowCount(), 13);
        QCOMPARE(grid->columnCount(), 17);
        QCOMPARE(grid->item(6, 4)->text(), QStringLiteral("π"));
        QTest::mouseClick(
            grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(6, 4)).center());
        QCOMPARE(
            dialog->findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("π"));
        QTest::mouseClick(
            dialog->findChild<QPushButton *>(QStringLiteral("BtnInsert")), Qt::LeftButton);
        // Picking × in the special list after the insert only changes the dialog's symbol; it is
        // never inserted, because the dialog is closed next.
        dialog->specialList()->setCurrentRow(13);
        QCOMPARE(dialog->symbol(), QStringLiteral("×"));
        QTest::mouseClick(
            dialog->findChild<QPushButton *>(QStringLiteral("Btnclose")), Qt::LeftButton);
    });
    action("MenSign")->trigger();
    QCOMPARE(editor->toPlainText(), QStringLiteral("aπb"));
    // The caret ends after the inserted π, at position 2.
    QCOMPARE(editor->textCursor().position(), 2);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("user text"));
}

void TestEditing::symbolBarHintsNameWorkingKeys()
{
    startWithDocument();
    // A tool button's hint names the key of the menu command that inserts the same text.
    const std::pair<const char *, const char *> pairs[] = {{"TBbtnXkh", "MenXkh"},
        {"TBbtnXkhL", "MenXkhL"}, {"TBbtnXkhR", "MenXkhR"}, {"TBbtnZkh", "MenZkh"}};
    for (const auto &[button, command] : pairs) {
        const QString key = action(command)->shortcut().toString();
        const QString hint = action(button)->toolTip();
        // Without a key, the hint must not name an F key; with one, it must end with the key in
        // parentheses.
        if (key.isEmpty())
            QVERIFY2(!hint.contains(u"(F"), qPrintable(hint));
        else
            QVERIFY2(hint.endsWith(u'(' + key + u')'), qPrintable(hint + QStringLiteral(" / ") + key));
    }
}

void TestEditing::symbolKeys()
{
    TFrmChild *child = startWithDocument();
    GridClass &sheet = child->sheet();
    sheet.setText(ColRemarks, 2, QStringLiteral("old"));
    child->view()->setCurrentCell(ColRemarks, 2);
    // Without an open editor F6 has no selection to wrap, so the cell keeps its text.
    press(Qt::Key_F6); // nothing to wrap without an editor
    QCOMPARE(sheet.text(ColRemarks, 2), QStringLiteral("old"));
    // Without an editor, F3 replaces the current cell's text with "(".
    press(Qt::Key_F3);
    QCOMPARE(sheet.text(ColRemarks, 2), QStringLiteral("("));

    QTextEdit *editor = editCell(child, ColFormula, 1, QStringLiteral("2*a+b"));
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(2);
    // Positions 2 to 5 select "a+b" in "2*a+b".
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    // F6 wraps the selection in parentheses and also leaves the wrapped text on the clipboard.
    press(Qt::Key_F6);
    QCOMPARE(editor->toPlainText(), QStringLiteral("2*(a+b)"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("(a+b)"));

    cursor = editor->textCursor();
    cursor.setPosition(0);
    editor->setTextCursor(cursor);
    press(Qt::Key_F8); // no selection: both brackets at the caret
    QCOMPARE(editor->toPlainText(), QStringLiteral("[]2*(a+b)"));
    // After F8 the caret ends behind both brackets, so the next insert lands at index 2.
    action("TBbtnSubj")->trigger();
    QCOMPARE(editor->toPlainText(), QStringLiteral("[]-2*(a+b)"));
}

void TestEditing::undoRedoFormulaEdit()
{
    TFrmChild *child = startWithDocument();
    GridClass &sheet = child->sheet();
    typeInto(child, ColFormula, 1, QStringLiteral("1000"));
    const QString first = sheet.text(ColLength, 1);
    QVERIFY(!first.isEmpty());
    typeInto(child, ColFormula, 1, QStringLiteral("2500"));
    // A different formula must give a different length, or the undo below could not show a change.
    const QString second = sheet.text(ColLength, 1);
    QVERIFY(second != first);

    action("TbtnUndo")->trigger();
    QCOMPARE(sheet.text(ColFormula, 1), QStringLiteral("1000"));
    // The undo also restores the length computed from the earlier formula.
    QCOMPARE(sheet.text(ColLength, 1), first);
    action("TbtnRedo")->trigger();
    QCOMPARE(sheet.text(ColFormula, 1), QStringLiteral("2500"));
    QCOMPARE(sheet.text(ColLength, 1), second);
}

QTEST_MAIN(TestEditing)
void TestEditing::previewShowsTheListAndLeavesNoCopy()
{
    TFrmChild *child = startWithDocument();
    // An empty list: the message, and no preview.
    SeenPtr seen = answer(this, QMessageBox::Ok);
    // No row has content yet, so the command shows the message instead of the preview.
    action("MenPreview")->trigger();
    QTRY_VERIFY(seen->shown);
    QCOMPARE(seen->title, QStringLiteral("提示"));
    QCOMPARE(seen->text, QString::fromUtf16(reports::NothingToPrintMessage));
    // The print copy stays empty when no preview opens.
    QCOMPARE(child->workGrid().rowCount(), 0);

    const int rows = child->sheet().rowCount();
    // Every data row gets a member, so the list fills at least two pages.
    for (int row = 1; row < rows; ++row)
        child->sheet().setText(barlist::ColMember, row, QStringLiteral("柱%1").arg(row));
    int pages = 0;
    int copyRows = 0;
    bool pageInked = false;
    bool setupShown = false;
    // -1 shows that a step never ran, since pages are counted from 0.
    int afterNext = -1, afterEnd = -1, afterPrevious = -1, afterHome = -1, afterBoxNext = -1;
    // The handler runs while the modal preview is open. It records what it sees in the captured
    // variables, which are checked after trigger() returns.
    onModal<reports::TPreviewWindow>(this, [&](reports::TPreviewWindow *window) {
        pages = window->pageCount();
        // While the preview is open, the print copy holds as many rows as the sheet.
        copyRows = child->workGrid().rowCount();
        // The keys go where a user's would: to the widget with the focus, the page.
        QWidget *focus = window->focusWidget();
        QVERIFY(focus && !qobject_cast<QAbstractSpinBox *>(focus));
        // Each key goes to the focused page. From page 0: PageDown gives 1, End gives pages - 1,
        // PageUp gives pages - 2, Home gives 0.
        QTest::keyClick(focus, Qt::Key_PageDown);
        afterNext = window->currentPage();
        QTest::keyClick(focus, Qt::Key_End);
        afterEnd = window->currentPage();
        QTest::keyClick(focus, Qt::Key_PageUp);
        afterPrevious = window->currentPage();
        QTest::keyClick(focus, Qt::Key_Home);
        afterHome = window->currentPage();
        // In the page box PgDn is the next page too, not ten pages on.
        auto *box = window->findChild<QAbstractSpinBox *>(QStringLiteral("PageNumber"));
        // In the page number box, PageDown goes from page 0 to page 1.
        QTest::keyClick(box, Qt::Key_PageDown);
        afterBoxNext = window->currentPage();
        const QImage page = window->pageImage();
        // The pixel in the middle, an eighth of the way down the page, must not be zero, which
        // checks that the page has something drawn on it.
        pageInked = !page.isNull() && page.pixel(page.width() / 2, page.height() / 8) != 0;
        // The page setup handler is registered before the button that opens it is clicked.
        onModal<reports::TFrmPageSet>(this, [&](reports::TFrmPageSet *dialog) {
            setupShown = true;
            dialog->reject();
        });
        window->findChild<QToolButton *>(QStringLiteral("BtnPageSetup"))->click();
        // Rejecting the preview closes it, and the call that opened it returns.
        window->reject();
    });
    // The sheet's pop-up menu does what the main menu does.
    child->popupMenu()->findChild<QAction *>(QStringLiteral("PmenPreview"))->trigger();
    QVERIFY(pages >= 2);
    QCOMPARE(afterNext, 1);
    QCOMPARE(afterEnd, pages - 1);
    QCOMPARE(afterPrevious, pages - 2);
    QCOMPARE(afterHome, 0);
    QCOMPARE(afterBoxNext, 1);
    QCOMPARE(copyRows, rows);
    QVERIFY(pageInked);
    QVERIFY(setupShown);
    // The print copy is emptied once the preview closes.
    QCOMPARE(child->workGrid().rowCount(), 0);
}

void TestEditing::printToPdfFileKeepsOldFileOnFailure()
{
    TFrmChild *child = startWithDocument();
    child->sheet().setText(barlist::ColMember, 1, QStringLiteral("梁"));
    reports::ReportLayout layout;
    reports::setUpBarListLayout(layout);
    grid::GridClass copy;
    barlist::NullProgress progress;
    // The report is prepared with default options and an ini file named none.ini.
    QVERIFY(reports::prepareBarListReport(
        child->document(), copy, layout, settings::AppOptions {}, home("none.ini"), progress));

    // A print to a PDF file goes through a safe save: written whole, or not at all.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = home(QStringLiteral("list.pdf"));
    printer.setOutputFileName(pdf);
    QString error;
    // The PDF is written with printOn, which fills error when it fails.
    QVERIFY2(reports::printOn(layout, printer, &error), qPrintable(error));
    QVERIFY(readAll(pdf).startsWith("%PDF"));

    writeAll(pdf, "old");
    // The new target is inside a directory that is not there, so the print must fail.
    printer.setOutputFileName(home(QStringLiteral("missing/list.pdf")));
    QVERIFY(!reports::printOn(layout, printer, &error));
    // The error message names the missing directory.
    QVERIFY(error.contains(QStringLiteral("missing")));
    QCOMPARE(readAll(pdf), QByteArray("old"));
}

#include "tst_editing.moc"
