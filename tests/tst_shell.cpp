/*
 * Drives the main shell window through its fixture: each slot writes the settings, layout or
 * bar-list files it needs into the home folder, calls start() or builds TFrmMain itself, then acts
 * by triggering named actions, pressing keys or calling openDocument, newDocument and view
 * methods. Message boxes and file dialogs are answered before the action that raises them, through
 * answer() and chooseFile(). Each returns a record that is checked afterwards for whether the box
 * showed and with what title, text, icon and buttons. The checks cover startup state, command
 * enabling, status panels, modified marks, editing and Enter moves, saving, closing, exiting, the
 * recent list, faulty files, auto-save, full disks and oversized settings.
 */
#include "ShellFixture.h"

#include "document/DocumentFile.h"
#include "document/Layout.h"
#include "grid/GridView.h"
#include "settings/IniFile.h"
#include "shell/HelpWindow.h"

#include "FileSizeLimit.h"
#include "ForgedFiles.h"

#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

#include <cerrno>
#include <cstring>

using namespace barlist;
using namespace document;
using namespace grid;
using shell::TFrmMain;
using namespace Qt::StringLiterals;

namespace {

// Object names of actions that need an open document. startupState and
// commandStateFollowsDocuments expect each to be disabled with no document and enabled once one is
// open, so a command added to that group must be listed here for those checks to cover it.
const QStringList BuiltDocumentCommands {"MenClose", "MenSave", "MenSaveAs", "MenEditCell",
    "MenRefurbish", "MenHorizontal", "MenVertical", "MenCascade", "MenArrange", "TBBtnSave",
    "TBbarRefurbish", "TbtnUndo", "TbtnRedo", "MenCut", "MenCopy", "MenPause", "MenNewRow",
    "MenInsertRow", "MenDelRow", "MenCopyAndPauseRow", "MenClear", "MenFind", "MenSign",
    "MenVarList", "MenXkhL", "MenXkhR", "MenXkh", "MenXkhS", "MenZkh", "MenZkhS", "MenPlus",
    "MenSubj", "MenMul", "MenDiv", "TBbtnCut", "TBbtnCopy", "TBbtnPause", "TBtnInsRow",
    "TbtnAddrow", "TbtnDelrow", "TBbtnXkh", "TBbtnXkhL", "TBbtnXkhR", "TBbtnZkh", "TBbtnPlus",
    "TBbtnSubj", "TBbtnRide", "TBbtnDiv", "MenGjGcl", "TBbtnGjGcl", "MenPageSet", "MenPreview",
    "MenPrint", "TBBtnPreview", "TBbtnPrint", "MenZjf", "MenGjCard", "MenExcelOut", "MenBvbsOut", "MenProperties",
    "TBbtnPro"};
// Actions expected enabled with no document open. MenWeb and QQContent are left out because
// startupState checks them apart: the first follows the settings and the second stays off.
const QStringList AlwaysEnabled {"MenNew", "MenOpen", "MenImport", "MenExit", "MenSetCol", "MenOption",
    "PMenInsSign", "MenTheory", "MenHelp", "MenAbout", "TBBtnNew", "TBBtnOpen", "TBbtnExit"};

// Sixteen CRLF-terminated column widths for Layout.sys. With this file written, the tests expect
// ColVariable to be 40 and ColTotalJoints 52 wide, and enterRule expects Enter to stop in those
// columns instead of skipping them.
const QString LayoutDefaults
    = QStringLiteral("60\r\n100\r\n40\r\n40\r\n140\r\n200\r\n75\r\n50\r\n80\r\n40\r\n60\r\n60\r\n"
                     "40\r\n45\r\n65\r\n52\r\n");

} // namespace

// Each private slot is one test. A slot with a _data partner runs once per row added there,
// reading the row through QFETCH.
class TestShell : public ShellFixture
{
    Q_OBJECT

private slots:
    void startupState_data();
    void startupState();
    void symbolBar_data();
    void symbolBar();
    void menusAndToolBars();
    void untitledCaptions();
    void commandStateFollowsDocuments();
    void cellPanelFollowsActiveDocument();
    void modifiedMarkShows();
    void helpClosesByKeysAndKeepsTitle_data();
    void helpClosesByKeysAndKeepsTitle();
    void typingFormulaShowsLength();
    void refreshRecalculates();
    void sheetRules();
    void enterRule_data();
    void enterRule();
    void saveAndReopen();
    void saveInPlaceKeepsRecentOrder();
    void closeQuestion_data();
    void closeQuestion();
    void exitQuestion_data();
    void exitQuestion();
    void recentListKeepsTen();
    void recentItemMovesToTop();
    void missingRecentFileKeepsItsItem();
    void recentListStoredAndLoaded();
    void alreadyOpen();
    void faultyFile_data();
    void faultyFile();
    void unreadableFileOpensNoWindow_data();
    void unreadableFileOpensNoWindow();
    void autoSave_data();
    void autoSave();
    void startupFileAndAssociation();
    void fullDiskKeepsFileAndChanges();
    void unreadableSettingsAreReported();
};

// Two rows: without files the built-in defaults apply; with files, a settings file and the layout
// are written before start() reads them.
void TestShell::startupState_data()
{
    QTest::addColumn<bool>("withFiles");
    QTest::newRow("no settings, no layout") << false;
    QTest::newRow("settings and layout") << true;
}

void TestShell::startupState()
{
    QFETCH(bool, withFiles);
    if (withFiles) {
        // RowHigh sets the default row height checked at the end, and the HomePage entry is what
        // enables MenWeb. Keys sit under bracketed sections with CRLF line ends, as in every
        // settings file written here.
        writeAll(home("SteelConfig.ini"),
            "[System]\r\nRowHigh=30\r\nToolBarSign=1\r\n"
            "[Web]\r\nHomePage=https://example.com/bartally\r\n");
        writeAll(home("Layout.sys"), LayoutDefaults.toLatin1());
    }
    start();

    // No document is open yet, so the title is only the fixed program name, and panel 0 shows the
    // idle text that typingFormulaShowsLength expects back after editing.
    QCOMPARE(m_main->windowTitle(), QStringLiteral("明川钢筋下料软件V1.96"));
    QVERIFY(m_main->documents().isEmpty());
    QCOMPARE(m_main->statusPanel(0)->text(), QStringLiteral("就绪"));
    QCOMPARE(m_main->statusPanel(3)->text(), QStringLiteral("拖动求和"));
    // Panel 4 holds today's date, formatted with the year-month-day pattern given here.
    QCOMPARE(m_main->statusPanel(4)->text(),
        QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")));
    // All five status panels are 200 pixels wide, and the hidden progress bar is one pixel
    // narrower at 199 by 18.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(m_main->statusPanel(i)->width(), 200);
    QVERIFY(m_main->progressBar()->isHidden());
    QCOMPARE(m_main->progressBar()->size(), QSize(199, 18));
    // One loop covers every command, so the action's name is passed as the failure message to say
    // which one was wrong.
    for (const QString &name : BuiltDocumentCommands)
        QVERIFY2(!action(qPrintable(name))->isEnabled(), qPrintable(name));
    for (const QString &name : AlwaysEnabled)
        QVERIFY2(action(qPrintable(name))->isEnabled(), qPrintable(name));
    // A web link is offered only when the settings name it.
    QCOMPARE(action("MenWeb")->isEnabled(), withFiles);
    QVERIFY(!action("QQContent")->isEnabled());

    // What the files change shows in a new sheet.
    TFrmChild *child = newDocument();
    QVERIFY(child);
    // Without settings the row height is 22 and the variable and total-joint columns have zero
    // width. The layout file gives them 40 and 52, while ColShapeId stays at 0 either way.
    QCOMPARE(child->sheet().defaultRowHeight(), withFiles ? 30 : 22);
    QCOMPARE(child->sheet().columnWidth(ColVariable), withFiles ? 40 : 0);
    QCOMPARE(child->sheet().columnWidth(ColTotalJoints), withFiles ? 52 : 0);
    QCOMPARE(child->sheet().columnWidth(ColShapeId), 0);
}

void TestShell::symbolBar_data()
{
    // Only the exact text "0" hides the symbol bar. "00" and an empty value both leave it shown,
    // so the setting does not behave like a number that "0" and "00" would share.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("0") << QByteArray("0") << true;
    QTest::newRow("1") << QByteArray("1") << false;
    QTest::newRow("00") << QByteArray("00") << false;
    QTest::newRow("empty") << QByteArray("") << false;
}

void TestShell::symbolBar()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, hidden);
    writeAll(home("SteelConfig.ini"), "[System]\r\nToolBarSign=" + value + "\r\n");
    start();
    auto *bar = m_main->findChild<QToolBar *>(QStringLiteral("TBarSign"));
    QVERIFY(bar);
    QCOMPARE(bar->isHidden(), hidden);
    // The ordinary toolbar stays visible whatever ToolBarSign says.
    QVERIFY(m_main->findChild<QToolBar *>(QStringLiteral("TBarOrd"))->isVisible());
}

void TestShell::menusAndToolBars()
{
    start();
    // The menu bar's top-level texts, in order, must be exactly the six menus with their
    // accelerators.
    QStringList titles;
    for (QAction *a : m_main->menuBar()->actions())
        titles << a->text();
    QCOMPARE(titles,
        QStringList({"文件(&F)", "编辑(&E)", "钢筋(&G)", "数据(&D)", "窗口(&W)", "帮助(&H)"}));
    // fileMenu() lists the File menu's texts with "-" for separators. The two adjacent separators
    // before the exit item are where recentListKeepsTen finds the recent files placed.
    QCOMPARE(fileMenu(),
        QStringList({"新建(&N)", "打开(&O)", "导入(&I)...", "关闭(&C)", "-", "保存(&S)", "另存为(&A)...", "-",
            "导出(&T)", "-", "页面设置(&U)", "打印预览(&V)", "打印(&P)", "-", "-",
            "退出(&X)"}));

    // Turns a toolbar into "objectName toolTip" strings, with "-" for separators, so one
    // comparison checks order, names and tooltips together.
    const auto buttons = [this](const char *bar) {
        QStringList names;
        for (QAction *a : m_main->findChild<QToolBar *>(QLatin1String(bar))->actions())
            names << (a->isSeparator() ? QStringLiteral("-")
                                       : a->objectName() + ' ' + a->toolTip());
        return names;
    };
    QCOMPARE(buttons("TBarOrd"),
        QStringList({"TBBtnNew 新建(Ctrl+N)", "TBBtnOpen 打开(Ctrl+O)", "TBBtnSave 保存(Ctrl+S)",
            "-", "TBBtnPreview 打印预览", "TBbtnPrint 打印(Ctrl+P)", "-", "TbtnUndo 撤消(Ctrl+Z)",
            "TbtnRedo 重做(Ctrl+Y)", "-", "TBbtnCut 剪切", "TBbtnCopy 复制(Ctrl+C)",
            "TBbtnPause 粘贴(Ctrl+V)", "-", "TBbtnPro 工程属性", "TBbtnGjGcl 构件算量", "-",
            "TBbarRefurbish 刷新重算(F9)", "-", "TBtnInsRow 插入行", "TbtnAddrow 添加行",
            "TbtnDelrow 删除行", "-", "TBbtnExit 退出(Ctrl+X)"}));
    QCOMPARE(buttons("TBarSign"),
        QStringList({"TBbtnXkh 小括号", "TBbtnXkhL 左括号(F3)", "TBbtnXkhR 右括号(F4)",
            "TBbtnZkh 中括号(F7)", "-", "TBbtnPlus 加号", "TBbtnSubj 减号", "TBbtnRide 乘号",
            "TBbtnDiv 除号"}));
    // F5 is the key of one command only, so it is never ambiguous.
    int f5 = 0;
    // Counts every action in the window bound to F5. Exactly one may carry it, and the next line
    // checks that it is the copy-and-paste-row command.
    for (QAction *a : m_main->findChildren<QAction *>())
        f5 += a->shortcut() == QKeySequence(Qt::Key_F5);
    QCOMPARE(f5, 1);
    QCOMPARE(action("MenCopyAndPauseRow")->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(action("MenHelp")->shortcut(), QKeySequence(Qt::Key_F1));
}

void TestShell::untitledCaptions()
{
    start();
    TFrmChild *first = newDocument();
    QVERIFY(first);
    const QString caption = first->caption();
    QVERIFY(caption.startsWith(QStringLiteral("未命名文件")));
    // The number after the five-character untitled prefix is whatever counter the shell is on. If
    // the first caption ends in 1, the next untitled document must end in 2 even though the first
    // was closed, so numbers are not reused.
    const int n = caption.mid(5).toInt();
    QVERIFY(n >= 1);
    // The sub-window title adds Qt's [*] placeholder, which Qt shows as "*" only while
    // windowModified is set.
    QCOMPARE(first->parentWidget()->windowTitle(), caption + u"[*]"_s);

    // The first document is unchanged, so closing it raises no question and no answer has to be
    // set up.
    action("MenClose")->trigger();
    TFrmChild *second = newDocument();
    QVERIFY(second);
    QCOMPARE(second->caption(), QStringLiteral("未命名文件%1").arg(n + 1));
    QVERIFY(!second->document().isModified());
}

void TestShell::commandStateFollowsDocuments()
{
    start();
    auto *symbols = m_main->findChild<QToolBar *>(QStringLiteral("TBarSign"));
    // The symbol toolbar as a whole is disabled with no document, separately from its own actions.
    QVERIFY(!symbols->isEnabled());
    QVERIFY(newDocument());
    QVERIFY(newDocument());
    for (const QString &name : BuiltDocumentCommands)
        QVERIFY2(action(qPrintable(name))->isEnabled(), qPrintable(name));
    QVERIFY(symbols->isEnabled());

    // Closing one of two documents leaves the commands enabled; only closing the last one disables
    // them all again.
    action("MenClose")->trigger();
    QVERIFY(action("MenSave")->isEnabled()); // one is still open
    action("MenClose")->trigger();
    QVERIFY(m_main->documents().isEmpty());
    for (const QString &name : BuiltDocumentCommands)
        QVERIFY2(!action(qPrintable(name))->isEnabled(), qPrintable(name));
    QVERIFY(!symbols->isEnabled());
}

// The 行/列 panel names the current cell of the window in front, from the moment it is
// there, and nothing once the last one is gone.
void TestShell::cellPanelFollowsActiveDocument()
{
    // plan.BTL is written before start() so it can be opened later as a third window.
    writeDocument(home("plan.BTL"));
    start();
    QLabel *panel = m_main->statusPanel(1);
    TFrmChild *first = newDocument();
    QVERIFY(first);
    QCOMPARE(panel->text(), document::cellPositionText(first->view()->currentCell()));
    // setCurrentCell takes (column, row): (4, 7) reads back in the panel as row 7, column 4.
    first->view()->setCurrentCell(4, 7);
    QCOMPARE(panel->text(), u"行:7  列:4"_s);

    TFrmChild *second = newDocument();
    QCOMPARE(panel->text(), document::cellPositionText(second->view()->currentCell()));
    QVERIFY(panel->text() != u"行:7  列:4"_s);
    // Activating the first window again brings back its own current cell, so the panel is
    // refreshed on activation, not only on cell moves.
    m_main->workspace()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(first->parentWidget()));
    QCOMPARE(panel->text(), u"行:7  列:4"_s);

    TFrmChild *opened = m_main->openDocument(home("plan.BTL"));
    QVERIFY(opened);
    QCOMPARE(panel->text(), document::cellPositionText(opened->view()->currentCell()));
    opened->view()->setCurrentCell(2, 3);
    // Three closes cover the two new documents and the opened file. None was edited, so no save
    // question is expected.
    for (int i = 0; i < 3; ++i)
        action("MenClose")->trigger();
    QVERIFY(m_main->documents().isEmpty());
    // With no window left the panel is emptied instead of keeping the last cell.
    QCOMPARE(panel->text(), QString());
}

// A changed document carries "*" in its window title, in the main title and in the window
// menu, until it is saved.
void TestShell::modifiedMarkShows()
{
    start();
    TFrmChild *child = newDocument();
    QVERIFY(child);
    QCOMPARE(child->windowTitle(), child->caption() + u"[*]"_s);
    QVERIFY(!child->isWindowModified());
    QVERIFY(!m_main->isWindowModified());
    typeInto(child, ColMember, 1, u"KZ1"_s);
    // QTRY_ waits, because the modified mark may follow the edit through the event loop.
    QTRY_VERIFY(child->isWindowModified());
    QVERIFY(m_main->windowTitle().contains(u"[*]"_s)); // the maximised document's title
    QVERIFY(m_main->isWindowModified());
    QMenu *windows = nullptr;
    for (QAction *menu : m_main->menuBar()->actions())
        if (menu->text() == u"窗口(&W)")
            windows = menu->menu();
    QVERIFY(windows);
    // The window menu fills in its entries on aboutToShow, so the signal is emitted by hand
    // instead of opening the menu. Its last entry is this document's window, the only one open.
    emit windows->aboutToShow();
    QVERIFY(windows->actions().last()->text().endsWith(u"*"_s));

    // The new document has no file yet, so Ctrl+S opens a save dialog; chooseFile answers it with
    // marked.BTL.
    const SeenPtr dialog = chooseFile(this, u"marked.BTL"_s);
    press(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(dialog->shown);
    QTRY_VERIFY(!child->isWindowModified());
    QVERIFY(!m_main->isWindowModified());
    emit windows->aboutToShow();
    QVERIFY(!windows->actions().last()->text().endsWith(u"*"_s));
}

void TestShell::helpClosesByKeysAndKeepsTitle_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("Ctrl+W") << "Ctrl+W";
    QTest::newRow("button") << "button";
}

// The help window goes with Esc, Ctrl+W or its button, and the main title keeps naming the
// document all the while.
void TestShell::helpClosesByKeysAndKeepsTitle()
{
    QFETCH(QString, how);
    start();
    TFrmChild *child = newDocument();
    QVERIFY(child);
    const QString title = m_main->windowTitle();
    QVERIFY2(title.contains(child->caption()), qPrintable(title));
    action("MenHelp")->trigger();
    // QPointer becomes null when the help window is deleted, so QTRY_VERIFY(!help) below waits for
    // it to be destroyed, not just hidden.
    QPointer<shell::HelpWindow> help = shell::HelpWindow::instance();
    QVERIFY(help);
    QApplication::setActiveWindow(help); // the offscreen platform activates nothing itself
    QTRY_COMPARE(QApplication::activeWindow(), help.data());
    // Activating the help window must not change the main title.
    QCOMPARE(m_main->windowTitle(), title);
    if (how == u"button")
        QTest::mouseClick(help->findChild<QPushButton *>(u"BtnClose"_s), Qt::LeftButton);
    else
        QTest::keySequence(help, QKeySequence(how == u"Esc" ? u"Esc"_s : how));
    QTRY_VERIFY(!help);
    QCOMPARE(m_main->windowTitle(), title);
}

void TestShell::typingFormulaShowsLength()
{
    start();
    TFrmChild *child = newDocument();
    QVERIFY(child);
    GridView *view = child->view();
    // A row made from a library shape forgets it when its formula is typed over.
    child->sheet().setText(ColShapeId, 1, QStringLiteral("41"));
    child->sheet().setText(ColParameters, 1, QStringLiteral("B=300\r\nH=500\r\n"));
    // Clicking the centre of the formula cell on row 1 makes it current. The panel then reads row
    // 1, column 6, so ColFormula is column 6.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(ColFormula, 1).center());
    QCOMPARE(m_main->statusPanel(1)->text(), QStringLiteral("行:1  列:6"));
    // F2 starts editing and switches panel 0 to the input text. The key clicks then go to the
    // editor, which holds focus.
    press(Qt::Key_F2);
    QVERIFY(view->isEditing());
    QCOMPARE(m_main->statusPanel(0)->text(), QStringLiteral("输入状态"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1500*2+300"));
    press(Qt::Key_Return);

    // 1500*2+300 = 3300, shown as 3.300. The same rule gives 1.250 and 2.500 in
    // refreshRecalculates: the value divided by 1000 with three decimals.
    QCOMPARE(child->sheet().text(ColLength, 1), QStringLiteral("3.300"));
    // Typing a formula over a library shape clears the shape id and its parameters.
    QCOMPARE(child->sheet().text(ColShapeId, 1), QString());
    QCOMPARE(child->sheet().text(ColParameters, 1), QString());
    QVERIFY(child->document().isModified());
    // Enter passes over the computed length.
    QCOMPARE(view->currentCell(), QPoint(ColMembers, 1));
    QCOMPARE(m_main->statusPanel(0)->text(), QStringLiteral("就绪"));
    // Column 8 is ColMembers; Enter passed over column 7, the computed length.
    QCOMPARE(m_main->statusPanel(1)->text(), QStringLiteral("行:1  列:8"));

    auto *bar = m_main->findChild<QToolBar *>(QStringLiteral("TBarOrd"));
    // Undo is clicked on its toolbar widget. One step takes back the whole edit, restoring
    // formula, length, shape id and parameters together; redo puts formula and length back.
    QTest::mouseClick(bar->widgetForAction(action("TbtnUndo")), Qt::LeftButton);
    QCOMPARE(child->sheet().text(ColFormula, 1), QString());
    QCOMPARE(child->sheet().text(ColLength, 1), QString());
    QCOMPARE(child->sheet().text(ColShapeId, 1), QStringLiteral("41"));
    QTest::mouseClick(bar->widgetForAction(action("TbtnRedo")), Qt::LeftButton);
    QCOMPARE(child->sheet().text(ColFormula, 1), QStringLiteral("1500*2+300"));
    QCOMPARE(child->sheet().text(ColLength, 1), QStringLiteral("3.300"));
}

void TestShell::refreshRecalculates()
{
    start();
    TFrmChild *child = newDocument();
    QVERIFY(child);
    GridClass &sheet = child->sheet();
    // Inside an update no row is calculated, as in a sheet read from a file.
    sheet.beginUpdate();
    sheet.setText(ColFormula, 1, QStringLiteral("1000+250"));
    sheet.setText(ColFormula, 2, QStringLiteral("2*(1000+250)"));
    sheet.endUpdate();
    QCOMPARE(sheet.text(ColLength, 1), QString());
    // Panel 1 is set by hand so the check after F9 can show that recalculating leaves the panel
    // text as it was.
    m_main->statusPanel(1)->setText(QStringLiteral("行:2  列:6"));

    // F9 recalculates both rows: 1000+250 gives 1.250 and 2*(1000+250) gives 2.500, with the
    // brackets honoured.
    press(Qt::Key_F9);
    QCOMPARE(sheet.text(ColLength, 1), QStringLiteral("1.250"));
    QCOMPARE(sheet.text(ColLength, 2), QStringLiteral("2.500"));
    QCOMPARE(m_main->statusPanel(1)->text(), QStringLiteral("行:2  列:6"));
    // Once recalculation is over, the progress bar is hidden again.
    QVERIFY(m_main->progressBar()->isHidden());
}

// The sheet's rules as its view asks for them.
void TestShell::sheetRules()
{
    start();
    TFrmChild *child = newDocument();
    QVERIFY(child);
    GridView *view = child->view();
    // Computed columns (length, total bars, weight) refuse editing, as do the number column and
    // header row 0; the input columns accept it.
    for (int column : {ColLength, ColTotalBars, ColWeight})
        QVERIFY(!view->canEdit(column, 1));
    for (int column : {ColMark, ColFormula, ColRemarks, ColVariable, ColParameters})
        QVERIFY(view->canEdit(column, 1));
    QVERIFY(!view->canEdit(ColNumber, 1));
    QVERIFY(!view->canEdit(ColFormula, 0));

    // cellColor takes the colour the view would otherwise paint and returns the one to use.
    const QColor aqua(0, 255, 255);
    const QColor own(255, 255, 0);
    GridClass &sheet = child->sheet();
    // Only a mark of exactly "*" or "∑" turns the mark and remark cells aqua, whatever colour was
    // passed in, even an invalid QColor. "**" and " *" count as ordinary marks, and the number
    // column keeps the colour it was given.
    sheet.setText(ColMark, 2, QStringLiteral("*"));
    sheet.setText(ColMark, 3, QStringLiteral("∑"));
    sheet.setText(ColMark, 4, QStringLiteral("**"));
    sheet.setText(ColMark, 5, QStringLiteral(" *"));
    for (int row : {2, 3}) {
        QCOMPARE(view->cellColor(ColMark, row, own), aqua);
        QCOMPARE(view->cellColor(ColRemarks, row, QColor()), aqua);
        QCOMPARE(view->cellColor(ColNumber, row, own), own);
    }
    for (int row : {1, 4, 5})
        QCOMPARE(view->cellColor(ColLength, row, own), own);

    // Arrow keys, Tab and clicks go where the view proposes.
    QCOMPARE(view->moveCurrent(QPoint(ColFormula, 1), QPoint(ColLength, 1), false),
        QPoint(ColLength, 1));
}

void TestShell::enterRule_data()
{
    // Points are (column, row). Without the layout, Enter from remarks (12) wraps to column 1 of
    // the next row; with it, 12 goes to 13. 14 skips the hidden id column 15 to reach 16, and 17,
    // the last shown column, wraps.
    QTest::addColumn<bool>("withLayout");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");

    QTest::newRow("bar mark") << false << QPoint(1, 5) << QPoint(2, 5);
    QTest::newRow("diameter") << false << QPoint(4, 5) << QPoint(5, 5);
    QTest::newRow("shape") << false << QPoint(5, 5) << QPoint(6, 5);
    QTest::newRow("formula skips the length") << false << QPoint(6, 5) << QPoint(8, 5);
    QTest::newRow("members") << false << QPoint(8, 5) << QPoint(9, 5);
    QTest::newRow("bars per member") << false << QPoint(9, 5) << QPoint(1, 6);
    QTest::newRow("weight") << false << QPoint(11, 5) << QPoint(1, 6);
    QTest::newRow("remarks before hidden columns") << false << QPoint(12, 5) << QPoint(1, 6);
    QTest::newRow("remarks, variable shown") << true << QPoint(12, 5) << QPoint(13, 5);
    QTest::newRow("unit weight, id hidden") << true << QPoint(14, 5) << QPoint(16, 5);
    QTest::newRow("total joints, last shown") << true << QPoint(17, 5) << QPoint(1, 6);
    // Row 50 is the last row of a new sheet here, so the wrap from column 9 returns to column 1 on
    // the same row.
    QTest::newRow("last row stays") << false << QPoint(9, 50) << QPoint(1, 50);
}

void TestShell::enterRule()
{
    QFETCH(bool, withLayout);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    if (withLayout)
        writeAll(home("Layout.sys"), LayoutDefaults.toLatin1());
    start();
    TFrmChild *child = newDocument();
    QVERIFY(child);
    // The proposed cell is the one below, as a plain Enter would give. With the last argument
    // true, the view replaces it with the Enter rule's target.
    QCOMPARE(child->view()->moveCurrent(from, from + QPoint(0, 1), true), to);
}

void TestShell::saveAndReopen()
{
    start();
    TFrmChild *child = newDocument();
    QVERIFY(child);
    typeInto(child, ColFormula, 1, QStringLiteral("1500*2+300"));
    QVERIFY(child->document().isModified());

    // Typed without extension, in the folder the dialog starts in.
    const SeenPtr dialog = chooseFile(this, QStringLiteral("plan"));
    press(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(dialog->shown);
    QCOMPARE(dialog->title, QStringLiteral("保存文件"));
    // The dialog starts in the home folder, and the name typed without an extension gets .BTL
    // added.
    QCOMPARE(dialog->folder, home());
    const QString path = home("plan.BTL");
    QVERIFY(QFileInfo::exists(path));
    // After saving, the caption becomes the full path and the file becomes the only entry in the
    // recent list.
    QCOMPARE(child->caption(), path);
    QCOMPARE(child->parentWidget()->windowTitle(), path + u"[*]"_s);
    QVERIFY(!child->document().isModified());
    QCOMPARE(m_main->recentFiles().paths(), QStringList {path});

    action("MenClose")->trigger();
    QVERIFY(m_main->documents().isEmpty());
    // Reopening reads back both the formula and its computed length, along with the 0.000 number
    // format kept among the document parameters.
    const SeenPtr open = chooseFile(this, QStringLiteral("plan.BTL"));
    press(Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(open->title, QStringLiteral("打开"));
    QCOMPARE(open->folder, home());
    TFrmChild *reopened = m_main->activeChild();
    QVERIFY(reopened);
    QCOMPARE(reopened->caption(), path);
    QCOMPARE(reopened->sheet().text(ColFormula, 1), QStringLiteral("1500*2+300"));
    QCOMPARE(reopened->sheet().text(ColLength, 1), QStringLiteral("3.300"));
    QCOMPARE(reopened->document().parameters.numberFormat, QStringLiteral("0.000"));
    QVERIFY(!reopened->document().isModified());
    QVERIFY(action("MenSave")->isEnabled());
}

void TestShell::saveInPlaceKeepsRecentOrder()
{
    const QString a = home("a.BTL");
    const QString b = home("b.BTL");
    writeDocument(a);
    writeDocument(b);
    start();
    // Opening a and then b puts b first: the most recently opened file leads the recent list.
    TFrmChild *childA = m_main->openDocument(a);
    m_main->openDocument(b);
    QCOMPARE(m_main->recentFiles().paths(), QStringList({b, a}));

    m_main->workspace()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(childA->parentWidget()));
    typeInto(childA, ColMember, 1, QStringLiteral("梁"));
    press(Qt::Key_S, Qt::ControlModifier); // no dialog: the file is written in place
    QCOMPARE(memberInFile(a), QStringLiteral("梁"));
    QVERIFY(!childA->document().isModified());
    // Saving in place does not reorder the list, although a was edited and saved last.
    QCOMPARE(m_main->recentFiles().paths(), QStringList({b, a}));

    const QString c = home("c.BTL");
    SeenPtr message;
    const SeenPtr dialog
        = chooseFile(this, QStringLiteral("c"), [&] { message = answer(this, QMessageBox::Ok); });
    action("MenSaveAs")->trigger();
    QCOMPARE(dialog->title, QStringLiteral("另存为"));
    QVERIFY(message && message->shown);
    QCOMPARE(message->text, QStringLiteral("新文件") + c + QStringLiteral("保存成功"));
    QCOMPARE(message->title, QStringLiteral("提示"));
    QCOMPARE(message->icon, QMessageBox::Information);
    QCOMPARE(childA->caption(), c);
    QCOMPARE(memberInFile(c), QStringLiteral("梁"));
    QCOMPARE(m_main->recentFiles().paths(), QStringList({c, b, a}));
}

void TestShell::closeQuestion_data()
{
    // For a new document, Yes leads to a save dialog answered with an empty name, so nothing is
    // written, yet the window still closes. Cancel keeps the window and its changes.
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QMessageBox::StandardButton>("reply");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("written");

    QTest::newRow("yes, with a file") << true << QMessageBox::Yes << true << true;
    QTest::newRow("yes, new, dialog cancelled") << false << QMessageBox::Yes << true << false;
    QTest::newRow("no") << true << QMessageBox::No << true << false;
    QTest::newRow("cancel") << true << QMessageBox::Cancel << false << false;
}

void TestShell::closeQuestion()
{
    QFETCH(bool, withFile);
    QFETCH(QMessageBox::StandardButton, reply);
    QFETCH(bool, closes);
    QFETCH(bool, written);

    const QString path = home("plan.BTL");
    if (withFile)
        writeDocument(path);
    start();
    TFrmChild *child = withFile ? m_main->openDocument(path) : newDocument();
    QVERIFY(child);
    typeInto(child, ColMember, 1, QStringLiteral("梁"));
    QVERIFY(child->document().isModified());

    SeenPtr dialog;
    // The save dialog needs an answer only when Yes is given for a document without a file, so
    // chooseFile is called from answer's callback just in that case.
    const SeenPtr question = answer(this, reply, [&] {
        if (!withFile && reply == QMessageBox::Yes)
            dialog = chooseFile(this, QString());
    });
    action("MenClose")->trigger();
    QVERIFY(question->shown);
    // The question embeds the document's caption, so for a new document it names the untitled
    // caption.
    QCOMPARE(question->text,
        QStringLiteral("明川钢筋下料软件文件：\n\n") + child->caption()
            + QStringLiteral("\n\n内容已被更改,在关闭前保存此文件吗?"));
    QCOMPARE(question->title, QStringLiteral("提示"));
    QCOMPARE(question->icon, QMessageBox::Information);
    QCOMPARE(question->buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (!withFile && reply == QMessageBox::Yes)
        QCOMPARE(dialog->title, QStringLiteral("保存文件"));

    // MenSave is enabled exactly when a document remains open.
    QCOMPARE(m_main->documents().isEmpty(), closes);
    QCOMPARE(action("MenSave")->isEnabled(), !closes);
    if (withFile)
        QCOMPARE(memberInFile(path) == QStringLiteral("梁"), written);
    else
        QVERIFY(QDir(home()).entryList({"*.BTL"}, QDir::Files).isEmpty());
    if (!closes)
        QVERIFY(child->document().isModified());
}

void TestShell::exitQuestion_data()
{
    QTest::addColumn<bool>("changedDocument");
    QTest::addColumn<QMessageBox::StandardButton>("reply");
    QTest::addColumn<bool>("exits");

    // With no document, Ctrl+X asks whether to quit, and No keeps the program running. With a
    // changed document only its save question is asked, and No means quit without saving.
    QTest::newRow("no document, yes") << false << QMessageBox::Yes << true;
    QTest::newRow("no document, no") << false << QMessageBox::No << false;
    QTest::newRow("changed document, not saved") << true << QMessageBox::No << true;
    QTest::newRow("changed document, cancel") << true << QMessageBox::Cancel << false;
}

void TestShell::exitQuestion()
{
    QFETCH(bool, changedDocument);
    QFETCH(QMessageBox::StandardButton, reply);
    QFETCH(bool, exits);

    start();
    if (changedDocument) {
        TFrmChild *child = newDocument();
        QVERIFY(child);
        typeInto(child, ColMember, 1, QStringLiteral("梁"));
    }
    // Any second question would be left to the watch, which fails the test.
    const SeenPtr question = answer(this, reply);
    press(Qt::Key_X, Qt::ControlModifier);
    QVERIFY(question->shown);
    if (changedDocument)
        QVERIFY(question->text.startsWith(QStringLiteral("明川钢筋下料软件文件：")));
    else
        QCOMPARE(question->text, QStringLiteral("你真的要退出\"明川钢筋下料软件\"吗?"));
    QCOMPARE(question->title, QStringLiteral("提示"));
    // m_main still exists after exiting, so the window's visibility is what tells whether the
    // program ended.
    QCOMPARE(m_main->isVisible(), !exits);
    // Cancel keeps the changed document open; every other case leaves no document.
    QCOMPARE(m_main->documents().size(), changedDocument && !exits ? 1 : 0);
}

void TestShell::recentListKeepsTen()
{
    QStringList paths;
    // Eleven files, f0 to f10, are opened in order. The list keeps ten, so f0, the oldest, drops
    // off, f10 leads and f1 ends it.
    for (int i = 0; i < 11; ++i) {
        paths << home(QStringLiteral("f%1.BTL").arg(i));
        writeDocument(paths.last());
    }
    start();
    for (const QString &path : paths)
        QVERIFY(m_main->openDocument(path));

    const QStringList recent = m_main->recentFiles().paths();
    QCOMPARE(recent.size(), 10);
    QCOMPARE(recent.first(), paths[10]);
    QCOMPARE(recent.last(), paths[1]);
    QVERIFY(!recent.contains(paths[0]));
    const QStringList menu = fileMenu();
    // Recent entries are numbered &1 to &9, then &0 for the tenth, so the item at first + 9
    // carries &0.
    const auto first = menu.indexOf("&1 " + paths[10]);
    // The entries sit between the separator after Print (first - 1) and the separator at first +
    // 10, which precede the exit item.
    QCOMPARE(menu.indexOf("打印(&P)"), first - 2);
    QCOMPARE(menu.at(first + 9), "&0 " + paths[1]);
    QCOMPARE(menu.at(first + 10), "-");
    QCOMPARE(menu.last(), QStringLiteral("退出(&X)"));
}

void TestShell::recentItemMovesToTop()
{
    const QStringList paths {home("a.BTL"), home("b.BTL"), home("c.BTL")};
    for (const QString &path : paths)
        writeDocument(path);
    start();
    for (const QString &path : paths)
        m_main->openDocument(path);
    // Closing every window leaves the open order in the list: c, b, a.
    while (!m_main->documents().isEmpty())
        action("MenClose")->trigger();
    QCOMPARE(m_main->recentFiles().paths(), QStringList({paths[2], paths[1], paths[0]}));

    QAction *item = nullptr;
    // The first menu-bar entry is the File menu; its third recent item, &3, is a.
    for (QAction *a : m_main->menuBar()->actions().constFirst()->menu()->actions()) {
        if (a->text() == "&3 " + paths[0])
            item = a;
    }
    QVERIFY(item);
    item->trigger();
    QCOMPARE(m_main->documents().size(), 1);
    QCOMPARE(m_main->activeChild()->caption(), paths[0]);
    // Opening from the list moves a to the top and pushes c and b down, so b becomes &3.
    QCOMPARE(m_main->recentFiles().paths(), QStringList({paths[0], paths[2], paths[1]}));
    QVERIFY(fileMenu().contains("&1 " + paths[0]));
    QVERIFY(fileMenu().contains("&3 " + paths[1]));
}

void TestShell::missingRecentFileKeepsItsItem()
{
    const QString path = home("gone.BTL");
    writeDocument(path);
    start();
    m_main->openDocument(path);
    action("MenClose")->trigger();
    // The file is removed after it reached the recent list, so its menu item now points at a
    // missing file.
    QVERIFY(QFile::remove(path));

    const SeenPtr message = answer(this, QMessageBox::Ok);
    for (QAction *a : m_main->menuBar()->actions().constFirst()->menu()->actions()) {
        if (a->text() == "&1 " + path) {
            a->trigger();
            break;
        }
    }
    QVERIFY(message->shown);
    // Only a message appears: no window opens, and the item stays in the list instead of being
    // dropped.
    QCOMPARE(message->text,
        QStringLiteral("文件：") + path + QStringLiteral("\n\n不存存，请检查文件路径是否正确。"));
    QVERIFY(m_main->documents().isEmpty());
    QCOMPARE(m_main->recentFiles().paths(), QStringList {path});
    QVERIFY(fileMenu().contains("&1 " + path));
}

void TestShell::recentListStoredAndLoaded()
{
    const QString old = home("old.BTL");
    const QString fresh = home("fresh.BTL");
    writeDocument(fresh);
    // The stored list is read from [File] FileN keys. An entry under File3 alone still loads, and
    // its menu number, &4, follows the key index even though it is the only path.
    writeAll(home("SteelConfig.ini"), "[File]\r\nFile3=" + old.toUtf8() + "\r\n");
    start();
    QCOMPARE(m_main->recentFiles().paths(), QStringList {old});
    QVERIFY(fileMenu().contains("&4 " + old));

    m_main->openDocument(fresh);
    press(Qt::Key_X, Qt::ControlModifier); // the unchanged document closes without a question
    QVERIFY(!m_main->isVisible());
    // On exit the list is written back from File0 in list order, so the numbering is compacted:
    // fresh at File0, old at File1.
    settings::IniFile ini(home("SteelConfig.ini"));
    QVERIFY(ini.load());
    QCOMPARE(ini.value(u"File", u"File0"), fresh);
    QCOMPARE(ini.value(u"File", u"File1"), old);
}

void TestShell::alreadyOpen()
{
    const QString path = home("plan.BTL");
    writeDocument(path);
    start();
    const SeenPtr first = chooseFile(this, QStringLiteral("plan.BTL"));
    press(Qt::Key_O, Qt::ControlModifier);
    QVERIFY(first->shown);
    TFrmChild *opened = m_main->activeChild();
    QVERIFY(newDocument());
    QVERIFY(m_main->activeChild() != opened);

    SeenPtr message;
    // Opening the same path again shows a message and activates the existing window instead of
    // making a second one. chooseFile's record is not kept because only the message is checked.
    chooseFile(this, QStringLiteral("plan.BTL"), [&] { message = answer(this, QMessageBox::Ok); });
    press(Qt::Key_O, Qt::ControlModifier);
    QVERIFY(message && message->shown);
    QCOMPARE(message->text, QStringLiteral("此文件当前已打开,已为你激活此文件的窗口"));
    QCOMPARE(m_main->documents().size(), 2);
    QCOMPARE(m_main->activeChild(), opened);
}

// The four ways faultyFile damages a file. Q_DECLARE_METATYPE lets these values travel through the
// QTest data column.
enum class Fault { SheetCutShort, SheetForged, ParametersCutShort, ParametersMissing };
Q_DECLARE_METATYPE(Fault)

void TestShell::faultyFile_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("sheet cut short") << Fault::SheetCutShort;
    QTest::newRow("sheet of forged size") << Fault::SheetForged;
    QTest::newRow("parameters cut short") << Fault::ParametersCutShort;
    QTest::newRow("parameters missing") << Fault::ParametersMissing;
}

// A file that reads with a fault shows the reader's message. One whose sheet could not be
// read leaves no window. One read in part keeps what was read, but no longer has the file:
// saving asks for a name. One merely short of parameters is opened and saved in place.
void TestShell::faultyFile()
{
    QFETCH(Fault, fault);
    const QString path = home("plan.BTL");
    // A fresh sheet with a single parameter item is turned into file bytes; each fault then
    // damages those bytes or replaces them.
    GridClass sheet;
    setupNewSheet(sheet, {}, {});
    QByteArray bytes = documentBytes(sheet, barlist::DocumentParameters::fromItems({QStringLiteral("工程")}));
    if (fault == Fault::SheetCutShort)
        bytes.chop(bytes.size() / 2);
    if (fault == Fault::ParametersCutShort)
        bytes.chop(2);
    if (fault == Fault::SheetForged) // a spreadsheet's rows and columns in 100 KB
        bytes = forged::barList(GridClass::MaxRows, GridClass::MaxColumns);
    writeAll(path, bytes);
    start();

    const SeenPtr message = answer(this, QMessageBox::Ok);
    // Both answers are set up before Ctrl+O: the dialog picks plan.BTL, and the message answer
    // covers the reader's complaint.
    const SeenPtr dialog = chooseFile(this, QStringLiteral("plan.BTL"));
    press(Qt::Key_O, Qt::ControlModifier);
    QVERIFY(message->shown);
    QVERIFY2(message->text.contains(path), qPrintable(message->text));
    // Only a file that merely lacks its parameters counts as opened, which puts it in the recent
    // list.
    const bool opened = fault == Fault::ParametersMissing;
    QCOMPARE(m_main->recentFiles().paths().contains(path), opened);
    TFrmChild *child = m_main->activeChild();
    if (fault == Fault::SheetCutShort || fault == Fault::SheetForged) {
        QVERIFY(!child);
        QVERIFY(m_main->documents().isEmpty());
        QVERIFY(!action("MenSave")->isEnabled());
        // A refused file is left byte for byte as it was.
        QCOMPARE(readAll(path), bytes);
        return;
    }
    QVERIFY(child);
    QCOMPARE(child->caption(), path);

    const SeenPtr saveDialog = chooseFile(this, QString());
    press(Qt::Key_S, Qt::ControlModifier);
    // A part-read file has lost its path for saving, so Ctrl+S asks for a name. Answered with an
    // empty name, the dialog writes nothing and the file keeps its bytes.
    QCOMPARE(saveDialog->shown, !opened);
    if (opened) {
        QVERIFY(readAll(path) != bytes); // written in place, with its sheet whole
        // The member cell of row 1 was empty in the sheet that was written, and it reads back
        // empty.
        QCOMPARE(memberInFile(path), QString());
    } else {
        QCOMPARE(saveDialog->title, QStringLiteral("保存文件"));
        QCOMPARE(readAll(path), bytes);
    }
}

void TestShell::unreadableFileOpensNoWindow_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: a folder of that name
    // 4096 bytes from a fixed arithmetic rule, so every run tries the same content that is not a
    // bar list.
    QByteArray garbage(4096, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 251);
    QTest::newRow("garbage") << garbage;
    QTest::newRow("text") << QByteArray("not a bar list\r\n");
    // QByteArray("") is empty but not null, so it writes an empty file. The null QByteArray() of
    // the next row is what isNull picks out for the folder case.
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("folder") << QByteArray();
}

// Whatever cannot be read as a bar list is named in a message and leaves neither a window
// nor an entry in the recent list.
void TestShell::unreadableFileOpensNoWindow()
{
    QFETCH(QByteArray, bytes);
    const QString path = home("broken.BTL");
    if (bytes.isNull())
        QVERIFY(QDir().mkpath(path));
    else
        writeAll(path, bytes);
    start();
    const SeenPtr message = answer(this, QMessageBox::Ok);
    // openDocument returns null on failure and leaves no sub-window behind, not even an empty one.
    QVERIFY(!m_main->openDocument(path));
    QVERIFY(message->shown);
    QVERIFY2(message->text.contains(path), qPrintable(message->text));
    QVERIFY(m_main->documents().isEmpty());
    QVERIFY(m_main->workspace()->subWindowList().isEmpty());
    QVERIFY(!m_main->recentFiles().paths().contains(path));
    QVERIFY(!action("MenSave")->isEnabled());
}

void TestShell::autoSave_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("reply");
    QTest::addColumn<bool>("written");
    QTest::newRow("yes") << QMessageBox::Yes << true;
    QTest::newRow("no") << QMessageBox::No << false;
}

void TestShell::autoSave()
{
    QFETCH(QMessageBox::StandardButton, reply);
    QFETCH(bool, written);
    const QString path = home("plan.BTL");
    writeDocument(path);
    // SaveTime is in minutes, so 2 gives an interval of 2 * 60000 ms. With SaveHint set, the timer
    // asks before saving.
    writeAll(home("SteelConfig.ini"), "[System]\r\nSaveTime=2\r\nSaveHint=1\r\n");
    start();
    TFrmChild *child = m_main->openDocument(path);
    QTimer *timer = child->autoSaveTimer();
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 2 * 60000);
    typeInto(child, ColMember, 1, QStringLiteral("梁"));

    // The timer is shortened to 10 ms so it fires at once. The callback restores the two-minute
    // interval, and afterwards the timer must be running again.
    const SeenPtr question = answer(this, reply, [timer] { timer->setInterval(2 * 60000); });
    timer->start(10);
    QTRY_VERIFY(question->shown);
    QCOMPARE(question->text, QStringLiteral("提醒：现在需要立即保存您的工作成果吗？"));
    QTRY_VERIFY(timer->isActive());
    // Yes writes the change and clears the modified flag; No leaves the file and the changes as
    // they were.
    QCOMPARE(memberInFile(path) == QStringLiteral("梁"), written);
    QCOMPARE(child->document().isModified(), !written);
}

void TestShell::startupFileAndAssociation()
{
    const QString path = home("start.BTL");
    writeDocument(path);
    // Named relative to the folder the program starts in; the caption is the full path.
    const QString startFolder = QDir::currentPath();
    // The current folder is switched to home so the relative name resolves there, and it is
    // restored once the document is up.
    QVERIFY(QDir::setCurrent(home()));
    // TFrmMain is built directly instead of through start() so that setStartupFile can be called
    // before show().
    m_main = std::make_unique<TFrmMain>();
    m_main->setStartupFile(QStringLiteral("start.BTL"));
    m_main->show();
    // The startup file opens after show, through the event loop, hence the QTRY wait.
    QTRY_COMPARE(m_main->documents().size(), 1);
    QDir::setCurrent(startFolder);
    QCOMPARE(m_main->activeChild()->caption(), path);
    QCOMPARE(m_main->recentFiles().paths(), QStringList {path});
    QVERIFY(action("MenSave")->isEnabled());

    // The file type is registered under the XDG folder m_xdg: a desktop entry whose Exec line
    // quotes the program path and passes the file as %f, and a MIME package file.
    const QString desktop = m_xdg.filePath(QStringLiteral("applications/bartally.desktop"));
    QTRY_VERIFY(QFileInfo::exists(desktop));
    QVERIFY(readAll(desktop).contains(
        "Exec=\"" + QFile::encodeName(QCoreApplication::applicationFilePath()) + "\" %f\n"));
    QVERIFY(QFileInfo::exists(m_xdg.filePath(QStringLiteral("mime/packages/bartally-btl.xml"))));
}

// Saving onto a full disk says why and loses nothing: the file keeps its old bytes, the
// document keeps its changes and stays modified. Auto-save goes the same way.
void TestShell::fullDiskKeepsFileAndChanges()
{
    const QString path = home("plan.BTL");
    writeDocument(path);
    writeAll(home("SteelConfig.ini"), "[System]\r\nSaveTime=2\r\n");
    start();
    TFrmChild *child = m_main->openDocument(path);
    QVERIFY(child);
    typeInto(child, ColMember, 1, QStringLiteral("梁"));
    const QByteArray before = readAll(path);
    const QStringList files = QDir(home()).entryList(QDir::Files);

    SeenPtr saved, autoSaved;
    {
        // While full exists, writes beyond the limit it sets fail, and the messages are expected
        // to carry strerror(EFBIG). Leaving the block lifts the limit.
        const FileSizeLimit full(64);
        QVERIFY(full.ok());
        saved = answer(this, QMessageBox::Ok);
        press(Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(saved->shown);

        QTimer *timer = child->autoSaveTimer();
        // The same trick as in autoSave: fire the timer at once, and have the callback restore the
        // two-minute interval.
        autoSaved = answer(this, QMessageBox::Ok, [timer] { timer->setInterval(2 * 60000); });
        timer->start(10);
        QTRY_VERIFY(autoSaved->shown);
    }
    for (const SeenPtr &message : {saved, autoSaved}) {
        QVERIFY2(message->text.contains(path) && message->text.contains("保存失败")
                && message->text.contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
            qPrintable(message->text));
    }
    QVERIFY(child->document().isModified());
    QCOMPARE(child->sheet().text(ColMember, 1), QStringLiteral("梁"));
    // The old file keeps its bytes, and home holds exactly the files it held before.
    QCOMPARE(readAll(path), before);
    QCOMPARE(QDir(home()).entryList(QDir::Files), files);

    press(Qt::Key_S, Qt::ControlModifier); // with room again
    QCOMPARE(memberInFile(path), QStringLiteral("梁"));
    QVERIFY(!child->document().isModified());
}

// A settings file far beyond any real one is not read: the program starts with its
// defaults, says which file is wrong, and does not write over it when it ends.
void TestShell::unreadableSettingsAreReported()
{
    const QString ini = home("SteelConfig.ini");
    {
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[System]\r\nRowHigh=30\r\n");
        // The file is made one byte larger than IniFile::MaxFileSize. It still contains
        // RowHigh=30, so the default height below shows the file was not read.
        QVERIFY(file.resize(settings::IniFile::MaxFileSize + 1)); // sparse
    }
    const SeenPtr message = answer(this, QMessageBox::Ok);
    m_main = std::make_unique<TFrmMain>();
    m_main->show(); // the message comes once the window is up
    QTRY_VERIFY(message->shown);
    QVERIFY2(message->text.contains(ini) && message->text.contains("文件过大"),
        qPrintable(message->text));
    TFrmChild *child = newDocument();
    QCOMPARE(child->sheet().defaultRowHeight(), 22); // the default, not 30

    writeDocument(home("plan.BTL"));
    QVERIFY(m_main->openDocument(home("plan.BTL"))); // the recent list changes
    // The untitled document is marked unchanged so closing the window asks no save question.
    child->document().setModified(false);
    m_main->close();
    m_main.reset();
    // The size is still one byte over the limit, so the recent-list change was not written over
    // the unread file.
    QCOMPARE(QFileInfo(ini).size(), settings::IniFile::MaxFileSize + 1);
}

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
