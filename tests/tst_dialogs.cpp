/*
 * Exercises, through Qt Test, the column layout dialog, the options dialog, the find dialog, the
 * web link reader and the help window. Before each test, init() points BARTALLY_HOME at a fresh
 * temporary folder, and the tests expect Layout.sys and the config file to start absent there.
 * cleanup() deletes any help window still open. Small helpers write and read raw file bytes,
 * encode GBK text, find controls by object name or button text, and type into grid cells as a user
 * would. Data-driven tests pair a file's bytes, where null means no file, with what the dialog or
 * reader must show. Two tests point BARTALLY_HOME at a plain file so that saving fails and a
 * message box must appear.
 */
#include "document/FindDialog.h"
#include "document/Layout.h"
#include "document/LayoutDialog.h"
#include "grid/GridClass.h"
#include "grid/GridView.h"
#include "settings/AppOptions.h"
#include "settings/IniFile.h"
#include "settings/ProgramFolder.h"
#include "settings/OptionsDialog.h"
#include "settings/WebLinks.h"
#include "shell/HelpWindow.h"

#include "MessageBoxAnswer.h"
#include <QCheckBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>

#include <QtTest>

#include <memory>

using namespace grid;

using namespace Qt::StringLiterals;
using document::TFrmLayout;
using grid::GridClass;
using settings::AppOptions;
using settings::OptionsForm;
using settings::TFrmsysset;

// Registers OptionsForm with the meta-type system so it can serve as a QTest data column
// (addColumn<OptionsForm>) and travel inside the QVariant rows.
Q_DECLARE_METATYPE(settings::OptionsForm)

namespace settings {

// Lives in OptionsForm's own namespace so QCOMPARE finds it by argument-dependent lookup and
// prints both forms on a mismatch. The buffer comes from QTest::toString, which the test framework
// frees.
char *toString(const OptionsForm &f)
{
    // The two-argument arg() fills %5 and %6 with the font name and size in one step. formulaSet
    // and corpName are formatted in a second string that is appended to the first.
    return QTest::toString(u"{autoSave %1, interval \"%2\", ask %3, rowHeight %4, font \"%5\" "
                           u"\"%6\", symbolBar %7, recalc %8, printReplace %9, "_s.arg(f.autoSave)
                               .arg(f.interval)
                               .arg(f.askBeforeSave)
                               .arg(f.rowHeight)
                               .arg(f.fontName, f.fontSize)
                               .arg(f.showSymbolBar)
                               .arg(f.recalc)
                               .arg(f.printReplace)
        + u"formulaSet %1, corpName \"%2\"}"_s.arg(f.formulaSet).arg(f.corpName));
}

} // namespace settings

namespace {

// Sixteen width strings that the dialog shows when Layout.sys yields no layout, and again after
// 恢复默认. Entry i belongs to grid row i + 1, because row 0 holds the captions: typing at row 5 shows
// up at index 4.
const QStringList DefaultLayout = {u"60"_s, u"100"_s, u"40"_s, u"40"_s, u"140"_s, u"200"_s, u"75"_s,
    u"50"_s, u"80"_s, u"40"_s, u"60"_s, u"60"_s, u"40"_s, u"45"_s, u"65"_s, u"52"_s};

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // Returns the sentinel "(missing)" instead of an empty array, so an absent file fails a byte
    // comparison rather than matching an empty expectation.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Succeeds only when the open succeeds and every byte is written. A short write counts as a
    // failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray gbk(const QString &text)
{
    // The config rows are fed GBK bytes, so the "every key set" row can only match if the settings
    // code decodes GBK.
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString layoutPath()
{
    // Resolved afresh on each call instead of being kept in a variable.
    return settings::programFile(u"Layout.sys"_s);
}

// Typed into a cell of the view as a user does it: the cell made current, the editor opened,
// the text typed over the selected old text.
void typeInto(grid::GridView *view, int column, int row, const QString &text)
{
    view->setCurrentCell(column, row);
    view->startEditing();
    // QVERIFY inside a void helper returns only from the helper. After a failure the calling test
    // still runs on, although the failure is recorded.
    QVERIFY(view->editor());
    // The editor stays open afterwards. Callers close it with finishEditing() or Return, or leave
    // it open on purpose to see what OK or Cancel do with it.
    QTest::keyClicks(view->editor(), text);
}

template<typename T>
T *child(QWidget *parent, const char *name)
{
    // Searches all descendants by object name. Callers dereference the result at once, so the
    // warning is the only record of which name was not found.
    T *widget = parent->findChild<T *>(QLatin1String(name));
    if (!widget)
        qWarning("no control %s", name);
    return widget;
}

QPushButton *button(QWidget *parent, const QString &text)
{
    // Matches the exact caption, mnemonic marker included: the options dialog's button must be
    // requested as "确定(&O)". The first matching button wins.
    for (QPushButton *b : parent->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    qWarning("no button %s", qPrintable(text));
    return nullptr;
}

// What the options dialog shows, read from its controls.
OptionsForm shownForm(TFrmsysset &dialog)
{
    // Reads the form from the controls themselves rather than from dialog.form(), so
    // optionsShowFile can check that the two agree.
    OptionsForm f;
    f.autoSave = child<QCheckBox>(&dialog, "ChkBoxAutoSave")->isChecked();
    f.interval = child<QLineEdit>(&dialog, "txttime")->text();
    f.askBeforeSave = child<QCheckBox>(&dialog, "ChkBoxHint")->isChecked();
    f.rowHeight = child<QSpinBox>(&dialog, "SpEdit")->value();
    f.fontName = child<QLineEdit>(&dialog, "TxtFont")->text();
    f.fontSize = child<QLineEdit>(&dialog, "TxtSize")->text();
    f.showSymbolBar = child<QCheckBox>(&dialog, "ChBotlb")->isChecked();
    f.recalc = child<QCheckBox>(&dialog, "CbxRecalc")->isChecked();
    f.printReplace = child<QCheckBox>(&dialog, "ChBPrintMul")->isChecked();
    const auto radios = dialog.findChildren<QRadioButton *>();
    // Stays -1 when no radio button is checked. A checked radio labelled 钢筋预算公式 gives 1, and any
    // other checked radio gives 0.
    f.formulaSet = -1;
    for (QRadioButton *radio : radios) {
        if (radio->isChecked())
            f.formulaSet = radio->text() == u"钢筋预算公式" ? 1 : 0;
    }
    f.corpName = child<QLineEdit>(&dialog, "TxtCorpName")->text();
    return f;
}

} // namespace

// QTest runs each private slot in declaration order and wraps each one in init() and cleanup(). A
// slot ending in _data supplies the rows for the slot of the same name.
class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layoutDialogShowsList_data();
    void layoutDialogShowsList();
    void layoutDialogGrid();
    void layoutRestoreDefaults();
    void layoutEnterGoesDown();
    void layoutFromActiveSheet_data();
    void layoutFromActiveSheet();
    void layoutOkWritesTyped();
    void layoutCancelWritesNothing();
    void layoutWriteFailureStaysOpen();

    void optionsShowFile_data();
    void optionsShowFile();
    void optionsConfirmWrites();
    void optionsWriteFailureStaysOpen();
    void optionsRowHeightBounded();
    void findDialogFits();
    void optionsFontButton();

    void webLinkSchemes_data();
    void webLinkSchemes();
    void webLinksBothKeys();

    void helpWindowSingle();
    void helpContentsOpenTheirPages();

private:
    // Reassigned in every init(). Replacing the previous QTemporaryDir destroys it, and a
    // QTemporaryDir removes its folder on destruction by default.
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestDialogs::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    // The failure tests overwrite this variable partway through, and the next init() sets it back
    // to a fresh folder.
    qputenv("BARTALLY_HOME", m_home->path().toLocal8Bit());
}

void TestDialogs::cleanup()
{
    // instance() may return null, and deleting null does nothing. Removing the window here lets
    // helpWindowSingle start with no instance.
    delete shell::HelpWindow::instance();
}

// ---- column layout dialog ---------------------------------------------------------------

void TestDialogs::layoutDialogShowsList_data()
{
    // A null QByteArray means no file is written. An empty but non-null array would still be
    // written as an empty file.
    QTest::addColumn<QByteArray>("file"); // Layout.sys; null: none
    QTest::addColumn<QStringList>("shown");

    QStringList two = DefaultLayout;
    two[0] = u"7"_s;
    two[1] = u"abc"_s;
    QStringList sixteen;
    QByteArray sixteenFile;
    // Writes lines "1" to "18" but expects only the first 16 to be shown, so lines past the
    // sixteenth are ignored.
    for (int i = 0; i < 18; ++i) {
        sixteenFile += QByteArray::number(i + 1) + "\r\n";
        if (i < 16)
            sixteen << QString::number(i + 1);
    }
    QTest::newRow("no file") << QByteArray() << DefaultLayout;
    // A single line does not count as a layout, so the defaults appear. With two lines, "7" and
    // "abc" replace the first two entries exactly as typed, without validation.
    QTest::newRow("one line is no layout") << QByteArray("7\r\n") << DefaultLayout;
    QTest::newRow("two lines as typed") << QByteArray("7\r\nabc\r\n") << two;
    QTest::newRow("lines beyond 16 dropped") << sixteenFile << sixteen;
}

void TestDialogs::layoutDialogShowsList()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, shown);
    if (!file.isNull())
        QVERIFY(writeBytes(layoutPath(), file));
    // The dialog receives this list by reference. The check against `before` shows that merely
    // opening the dialog leaves the list untouched.
    QStringList list = document::readLayoutFile(layoutPath());
    const QStringList before = list;

    TFrmLayout dialog(list, nullptr);
    QCOMPARE(dialog.typedLayout(), shown);
    QCOMPARE(list, before);
}

void TestDialogs::layoutDialogGrid()
{
    QStringList list;
    TFrmLayout dialog(list, nullptr);
    // The grid has 3 columns and 17 rows: a caption row followed by the 16 layout rows.
    QCOMPARE(dialog.windowTitle(), u"列布局"_s);
    const GridClass *grid = dialog.layoutGrid();
    QCOMPARE(grid->columnCount(), 3);
    QCOMPARE(grid->rowCount(), 17);
    const QStringList captions = {u"序号"_s, u"列名称"_s, u"列宽(像素)"_s};
    const int widths[] = {35, 150, 80};
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(grid->text(c, 0), captions[c]);
        QCOMPARE(grid->columnWidth(c), widths[c]);
    }
    // Names are left-aligned and widths right-aligned, sampled at row 5.
    QCOMPARE(grid->style(1, 5).hAlign, grid::HAlign::Left);
    QCOMPARE(grid->style(2, 5).hAlign, grid::HAlign::Right);
    QCOMPARE(grid->text(1, 1), u"钢筋编号"_s);
    QCOMPARE(grid->text(1, 13), u"变量"_s);
    QCOMPARE(grid->text(1, 14), u"比重"_s);
    QCOMPARE(grid->text(1, 15), u"单根接头数"_s);
    QCOMPARE(grid->text(1, 16), u"总接头数"_s);

    // canEdit is called with (column, row). Only the width column on rows 1 to 16 may be edited;
    // the names column and the caption row may not.
    const auto &canEdit = dialog.layoutView()->canEdit;
    QVERIFY(canEdit);
    QVERIFY(canEdit(2, 1));
    QVERIFY(canEdit(2, 16));
    QVERIFY(!canEdit(1, 1));
    QVERIFY(!canEdit(2, 0));
}

void TestDialogs::layoutRestoreDefaults()
{
    QStringList list = {u"1"_s, u"2"_s, u"3"_s};
    TFrmLayout dialog(list, nullptr);
    dialog.show();
    // Column 2, row 5 corresponds to index 4 of typedLayout().
    typeInto(dialog.layoutView(), 2, 5, u"999"_s);
    dialog.layoutView()->finishEditing();
    QCOMPARE(dialog.typedLayout().at(4), u"999"_s);

    // Restoring defaults resets both widths and names in the grid, yet leaves the caller's list
    // alone and writes no file.
    QTest::mouseClick(button(&dialog, u"恢复默认"_s), Qt::LeftButton);
    QCOMPARE(dialog.typedLayout(), DefaultLayout);
    QCOMPARE(dialog.layoutGrid()->text(1, 1), u"钢筋编号"_s);
    QCOMPARE(list, QStringList({u"1"_s, u"2"_s, u"3"_s}));
    QVERIFY(!QFile::exists(layoutPath()));
}

// Enter ends the edit and moves down the width column; it never confirms the dialog.
void TestDialogs::layoutEnterGoesDown()
{
    QStringList list;
    TFrmLayout dialog(list, nullptr);
    dialog.show();
    // Waits for the window to be shown so the key events reach a live editor.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    grid::GridView *view = dialog.layoutView();
    typeInto(view, 2, 15, u"12"_s);
    QTest::keyClick(view->editor(), Qt::Key_Return);
    QCOMPARE(dialog.typedLayout().at(14), u"12"_s);
    // Return on row 15 stores "12" at index 14 and moves to row 16. On row 16, the last row, the
    // current cell stays put. The dialog stays open throughout with result 0, meaning neither
    // accepted nor rejected.
    QCOMPARE(view->currentCell(), QPoint(2, 16));
    typeInto(view, 2, 16, u"34"_s);
    QTest::keyClick(view->editor(), Qt::Key_Return);
    QCOMPARE(view->currentCell(), QPoint(2, 16));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QVERIFY(!QFile::exists(layoutPath()));
}

void TestDialogs::layoutFromActiveSheet_data()
{
    QTest::addColumn<int>("columns"); // of the active sheet; 0: none
    QTest::addColumn<QStringList>("shown");

    // Widths set on sheet columns 2 and 14 (120 and 55) should appear at indexes 1 and 13. Indexes
    // 12, 14 and 15 become 0.
    QStringList full = DefaultLayout.mid(0, 12);
    full << u"0"_s << u"55"_s << u"0"_s << u"0"_s; // 变量 hidden, 比重 shown at 55
    full[1] = u"120"_s;
    // With 16 columns, only the first 14 entries are taken from the sheet. Entries 15 and 16 keep
    // the "7" and "8" that the list held before the click.
    QStringList old = full.mid(0, 14);
    old << u"7"_s << u"8"_s; // rows 15 and 16 keep what they held
    QTest::newRow("19 columns") << 19 << full;
    QTest::newRow("16 columns") << 16 << old;
    // Columns added beyond the standard 19 change nothing: the result equals the 19-column row.
    QTest::newRow("user columns beyond 18") << 22 << full;
    // With no sheet, the button leaves the list's own values in place.
    QTest::newRow("no active sheet") << 0 << (DefaultLayout.mid(0, 14) << u"7"_s << u"8"_s);
}

void TestDialogs::layoutFromActiveSheet()
{
    QFETCH(int, columns);
    QFETCH(QStringList, shown);
    GridClass sheet;
    document::setupNewSheet(sheet, {}, {});
    sheet.setColumnWidth(2, 120);
    sheet.setColumnWidth(14, 55);
    // Assumes setupNewSheet produces 19 columns. For 22 columns, 3 are inserted at column 19; for
    // 16 columns, 3 are deleted starting at column 16.
    if (columns > 19)
        sheet.insertColumns(19, columns - 19);
    else if (columns > 0 && columns < 19)
        sheet.deleteColumns(columns, 19 - columns);

    QStringList list = DefaultLayout.mid(0, 14) << u"7"_s << u"8"_s;
    // A column count of 0 stands for no active sheet, so the dialog receives nullptr.
    TFrmLayout dialog(list, columns ? &sheet : nullptr);
    dialog.show();
    QTest::mouseClick(button(&dialog, u"获取当前文件列宽"_s), Qt::LeftButton);
    QCOMPARE(dialog.typedLayout(), shown);
    QCOMPARE(dialog.layoutGrid()->rowCount(), 17);
}

// The editor is still open when "确定" is clicked: what it holds is what the user typed.
void TestDialogs::layoutOkWritesTyped()
{
    QStringList list;
    TFrmLayout dialog(list, nullptr);
    dialog.show();
    typeInto(dialog.layoutView(), 2, 3, u" 4x"_s);
    dialog.layoutView()->finishEditing();
    typeInto(dialog.layoutView(), 2, 16, u"33"_s);

    QTest::mouseClick(button(&dialog, u"确定"_s), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QStringList typed = DefaultLayout;
    typed[2] = u" 4x"_s;
    typed[15] = u"33"_s;
    QCOMPARE(list, typed);
    // Each entry is written in Latin-1 followed by CRLF, including the last one. " 4x" keeps its
    // leading blank, so widths are written as typed.
    QCOMPARE(readBytes(layoutPath()), (typed.join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
    QCOMPARE(document::readLayoutFile(layoutPath()), typed);
}

void TestDialogs::layoutCancelWritesNothing()
{
    // The file written beforehand must come through Cancel byte for byte, even with an editor left
    // open on row 1.
    QVERIFY(writeBytes(layoutPath(), "1\r\n2\r\n"));
    QStringList list = {u"1"_s, u"2"_s};
    TFrmLayout dialog(list, nullptr);
    dialog.show();
    typeInto(dialog.layoutView(), 2, 1, u"5"_s); // left open
    QTest::mouseClick(button(&dialog, u"取消"_s), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(list, QStringList({u"1"_s, u"2"_s}));
    QCOMPARE(readBytes(layoutPath()), QByteArray("1\r\n2\r\n"));
}

void TestDialogs::layoutWriteFailureStaysOpen()
{
    // The program folder is a file: nothing can be created in it.
    const QString notAFolder = m_home->filePath(u"place"_s);
    // Creates a plain file named place so that it can then stand in as the program folder.
    QVERIFY(writeBytes(notAFolder, "x"));
    qputenv("BARTALLY_HOME", notAFolder.toLocal8Bit());

    QStringList list = {u"1"_s, u"2"_s};
    TFrmLayout dialog(list, nullptr);
    dialog.show();
    // Constructed before the click so it is in place when the message box opens. The test reads
    // the box's title, icon and text from it. QTRY_VERIFY keeps the event loop turning until the
    // box has been seen.
    MessageBoxAnswer answer;
    QTest::mouseClick(button(&dialog, u"确定"_s), Qt::LeftButton);
    QTRY_VERIFY(answer.seen());
    QCOMPARE(answer.title, u"提示"_s);
    QCOMPARE(answer.icon, QMessageBox::Information);
    QVERIFY2(answer.text.contains(u"Layout.sys"_s), qPrintable(answer.text));
    QVERIFY(dialog.isVisible());
    // A result of 0 means the dialog neither accepted nor rejected, and the caller's list stays as
    // it was.
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(list, QStringList({u"1"_s, u"2"_s}));
}

// ---- options dialog ---------------------------------------------------------------------

void TestDialogs::optionsShowFile_data()
{
    QTest::addColumn<QByteArray>("file"); // SteelConfig.ini; null: none
    QTest::addColumn<OptionsForm>("shown");

    // With no file, the dialog shows a default-constructed OptionsForm.
    QTest::newRow("no file") << QByteArray() << OptionsForm();

    // When the file exists but its System section is empty, the expected form differs from the
    // defaults: row height 19 and no prompt before saving.
    OptionsForm empty;
    empty.rowHeight = 19;
    empty.askBeforeSave = false;
    QTest::newRow("empty System section") << QByteArray("[System]\r\n") << empty;

    OptionsForm full;
    full.autoSave = true;
    full.interval = u"5"_s;
    full.askBeforeSave = true;
    full.rowHeight = 30;
    full.fontName = u"黑体"_s;
    full.fontSize = u"12"_s;
    full.showSymbolBar = false;
    full.recalc = false;
    full.printReplace = true;
    full.formulaSet = 1;
    full.corpName = u"明川钢筋加工厂"_s;
    // GjFormula=2 in the file is expected to show as formulaSet 1 in the form.
    QTest::newRow("every key set")
        << gbk(u"[System]\r\nSaveTime=5\r\nSaveHint=1\r\nRowHigh=30\r\nFontName=黑体\r\n"
               u"FontSize=12\r\nToolBarSign=0\r\nRecalc=0\r\nPrintRep=1\r\nGjFormula=2\r\n"
               u"CardCorpName=明川钢筋加工厂\r\n"_s)
        << full;
}

void TestDialogs::optionsShowFile()
{
    QFETCH(QByteArray, file);
    QFETCH(OptionsForm, shown);
    if (!file.isNull())
        QVERIFY(writeBytes(settings::configPath(), file));
    AppOptions options;
    TFrmsysset dialog(options);
    QCOMPARE(shownForm(dialog), shown);
    QCOMPARE(dialog.form(), shown);

    QCOMPARE(dialog.windowTitle(), u"选项"_s);
    // The test pins the dialog's fixed size of 419×398 and its 9 pt font.
    QCOMPARE(dialog.size(), QSize(419, 398));
    QCOMPARE(dialog.font().pointSize(), 9);
    auto *tabs = dialog.findChild<QTabWidget *>();
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), u"系统设置(S)"_s);
    QVERIFY(child<QLineEdit>(&dialog, "TxtFont")->isReadOnly());
    QVERIFY(child<QLineEdit>(&dialog, "TxtSize")->isReadOnly());
}

void TestDialogs::optionsConfirmWrites()
{
    // A [Web] section written beforehand must survive the save, as checked at the end of the test.
    QVERIFY(writeBytes(settings::configPath(), "[Web]\r\nHomePage=https://a.cn/\r\n"));
    AppOptions options;
    options.SaveTime = 7;
    options.ToolBarSign = u"1"_s;
    // Taken before the dialog exists. The dialog writes into `options` through its reference, and
    // only the fields set below are expected to change.
    AppOptions expected = options;

    TFrmsysset dialog(options);
    dialog.show();
    // Each click toggles its checkbox away from the state that was loaded.
    QTest::mouseClick(child<QCheckBox>(&dialog, "ChkBoxAutoSave"), Qt::LeftButton);
    QLineEdit *interval = child<QLineEdit>(&dialog, "txttime");
    interval->selectAll();
    // The interval is saved verbatim: "abc" becomes SaveTime=abc.
    QTest::keyClicks(interval, u"abc"_s);
    QSpinBox *rowHeight = child<QSpinBox>(&dialog, "SpEdit");
    rowHeight->selectAll();
    QTest::keyClicks(rowHeight, u"30"_s);
    QTest::mouseClick(child<QCheckBox>(&dialog, "ChkBoxHint"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(&dialog, "ChBotlb"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(&dialog, "CbxRecalc"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(&dialog, "ChBPrintMul"), Qt::LeftButton);
    for (QRadioButton *radio : dialog.findChildren<QRadioButton *>())
        if (radio->text() == u"钢筋预算公式")
            QTest::mouseClick(radio, Qt::LeftButton);
    child<QLineEdit>(&dialog, "TxtCorpName")->insert(u"某公司"_s); // as an input method does

    QTest::mouseClick(button(&dialog, u"确定(&O)"_s), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    settings::IniFile ini(settings::configPath());
    QVERIFY(ini.load());
    const QStringView sys = u"System";
    QCOMPARE(ini.value(sys, u"SaveTime"), u"abc"_s);
    QCOMPARE(ini.value(sys, u"SaveHint"), u"1"_s);
    QCOMPARE(ini.value(sys, u"RowHigh"), u"30"_s);
    // The font was never touched, so the dialog writes 宋体 and 9, the same values it shows when the
    // file lacks those keys.
    QCOMPARE(ini.value(sys, u"FontName"), u"宋体"_s);
    QCOMPARE(ini.value(sys, u"FontSize"), u"9"_s);
    QCOMPARE(ini.value(sys, u"ToolBarSign"), u"0"_s);
    QCOMPARE(ini.value(sys, u"Recalc"), u"0"_s);
    QCOMPARE(ini.value(sys, u"PrintRep"), u"1"_s);
    QCOMPARE(ini.value(sys, u"GjFormula"), u"1"_s);
    QCOMPARE(ini.value(sys, u"CardCorpName"), u"某公司"_s);
    QCOMPARE(ini.value(u"Web", u"HomePage"), u"https://a.cn/"_s);

    // Auto-save and the symbol bar wait for the next start.
    expected.RowHigh = 30;
    expected.Recalc = u"0"_s;
    expected.PrintRep = 1;
    expected.GjFormula = 1;
    QCOMPARE(options, expected);
}

void TestDialogs::optionsWriteFailureStaysOpen()
{
    const QString notAFolder = m_home->filePath(u"place"_s);
    QVERIFY(writeBytes(notAFolder, "x"));
    qputenv("BARTALLY_HOME", notAFolder.toLocal8Bit());

    AppOptions options;
    // Kept so the test can show that a failed save leaves the in-memory options exactly as they
    // were.
    const AppOptions before = options;
    TFrmsysset dialog(options);
    dialog.show();
    QSpinBox *rowHeight = child<QSpinBox>(&dialog, "SpEdit");
    rowHeight->selectAll();
    QTest::keyClicks(rowHeight, u"40"_s);
    MessageBoxAnswer answer;
    QTest::mouseClick(button(&dialog, u"确定(&O)"_s), Qt::LeftButton);
    QTRY_VERIFY(answer.seen());
    QCOMPARE(answer.title, u"提示"_s);
    QCOMPARE(answer.icon, QMessageBox::Information);
    // The message must name the file that could not be written.
    QVERIFY2(answer.text.contains(u"SteelConfig.ini"_s), qPrintable(answer.text));
    QVERIFY(dialog.isVisible());
    QCOMPARE(options, before);
}

// A row height of 0 or 99999 made every new sheet blank: the box takes 10 to 400 only.
void TestDialogs::optionsRowHeightBounded()
{
    AppOptions options;
    TFrmsysset dialog(options);
    dialog.show();
    QSpinBox *rowHeight = child<QSpinBox>(&dialog, "SpEdit");
    QCOMPARE(rowHeight->minimum(), 10);
    QCOMPARE(rowHeight->maximum(), 400);
    for (const QString &typed : {u"99999"_s, u"0"_s}) {
        rowHeight->setFocus();
        rowHeight->selectAll();
        QTest::keyClicks(rowHeight, typed);
        // Tab moves focus away so the spin box settles on a final value. Whatever it keeps must
        // lie within 10 to 400.
        QTest::keyClick(rowHeight, Qt::Key_Tab);
        QVERIFY2(rowHeight->value() >= 10 && rowHeight->value() <= 400, qPrintable(typed));
    }
    QTest::mouseClick(button(&dialog, u"确定(&O)"_s), Qt::LeftButton);
    // Confirming then hands the bounded value through to options.RowHigh.
    QVERIFY(options.RowHigh >= 10 && options.RowHigh <= 400);
}

// Every control of the find dialog shows whole and apart from the others; CTest runs this
// at 100 % and again at 150 % (QT_SCALE_FACTOR).
void TestDialogs::findDialogFits()
{
    document::FindDialogText dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QList<QWidget *> controls;
    // Only direct, visible children count, so widgets nested inside them and hidden helpers are
    // left out.
    for (QWidget *w : dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            controls << w;
    QCOMPARE(controls.size(), 4); // label, text, two buttons
    for (QWidget *w : std::as_const(controls)) {
        const QString name = w->metaObject()->className();
        // Each control must lie inside the dialog, be at least its minimum size hint and overlap
        // no other control.
        QVERIFY2(dialog.rect().contains(w->geometry()), qPrintable(name));
        QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(name));
        QVERIFY2(w->height() >= w->minimumSizeHint().height(), qPrintable(name));
        for (QWidget *other : std::as_const(controls))
            QVERIFY2(w == other || !w->geometry().intersects(other->geometry()), qPrintable(name));
    }
}

// The chooser starts from 宋体 9 pt whatever the edits show, and fills both edits.
void TestDialogs::optionsFontButton()
{
    // The file asks for 黑体 at 20 pt, yet the chooser must still start at 9 pt.
    QVERIFY(
        writeBytes(settings::configPath(), gbk(u"[System]\r\nFontName=黑体\r\nFontSize=20\r\n"_s)));
    AppOptions options;
    TFrmsysset dialog(options);
    dialog.show();

    int initialSize = 0;
    // The click below blocks while the font chooser runs modally. This zero-delay timer fires from
    // within that modal loop, sets 14 pt and accepts. If the active modal widget is not a
    // QFontDialog, the lambda does nothing, initialSize stays 0 and the comparison fails.
    QTimer::singleShot(0, this, [&] {
        auto *chooser = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        initialSize = chooser->currentFont().pointSize();
        QFont chosen = chooser->currentFont();
        chosen.setPointSize(14);
        chooser->setCurrentFont(chosen);
        chooser->accept();
    });
    QTest::mouseClick(child<QPushButton>(&dialog, "BtnFont"), Qt::LeftButton);
    QCOMPARE(initialSize, 9);
    QCOMPARE(child<QLineEdit>(&dialog, "TxtSize")->text(), u"14"_s);
    QVERIFY(!child<QLineEdit>(&dialog, "TxtFont")->text().isEmpty());
    // The name edit must match what form() reports, whatever font the platform actually picked.
    QCOMPARE(child<QLineEdit>(&dialog, "TxtFont")->text(), dialog.form().fontName);
}

// ---- web links --------------------------------------------------------------------------

void TestDialogs::webLinkSchemes_data()
{
    QTest::addColumn<QByteArray>("file"); // SteelConfig.ini; null: none
    QTest::addColumn<QUrl>("homePage");

    // Each row appends its value with no trailing CRLF, so the last line of the file has no line
    // ending.
    const QByteArray head("[Web]\r\nHomePage=");
    QTest::newRow("no file") << QByteArray() << QUrl();
    QTest::newRow("no key") << QByteArray("[Web]\r\n") << QUrl();
    QTest::newRow("http") << head + "http://www.example.cn/" << QUrl(u"http://www.example.cn/"_s);
    QTest::newRow("https, blanks around")
        << head + "  https://example.cn/a?b=1  " << QUrl(u"https://example.cn/a?b=1"_s);
    QTest::newRow("scheme in capitals")
        << head + "HTTPS://example.cn" << QUrl(u"https://example.cn"_s);
    QTest::newRow("local file") << head + "file:///etc/passwd" << QUrl();
    QTest::newRow("plain path") << head + "/usr/bin/xterm" << QUrl();
    QTest::newRow("other scheme") << head + "ftp://example.cn/" << QUrl();
    QTest::newRow("script") << head + "javascript:alert(1)" << QUrl();
    QTest::newRow("no host") << head + "http://" << QUrl();
}

void TestDialogs::webLinkSchemes()
{
    QFETCH(QByteArray, file);
    QFETCH(QUrl, homePage);
    if (!file.isNull())
        QVERIFY(writeBytes(settings::configPath(), file));
    const settings::WebLinks links = settings::readWebLinks(settings::configPath());
    QCOMPARE(links.homePage, homePage);
    // QUrl() is invalid, so this check separates a rejected link from any accepted one.
    QCOMPARE(links.homePage.isValid(), homePage.isValid());
    // Neither row sets a consultation key, so that link must stay invalid.
    QVERIFY(!links.consultation.isValid());
}

void TestDialogs::webLinksBothKeys()
{
    // The HomePage under [System] must be ignored. Section [web] and key consultation are written
    // in lower case and still found, and the key order does not matter.
    QVERIFY(writeBytes(settings::configPath(),
        "[System]\r\nHomePage=https://wrong.cn/\r\n[web]\r\nconsultation=https://b.cn/msgrd?V=1\r\n"
        "HomePage=http://a.cn/\r\n"));
    const settings::WebLinks links = settings::readWebLinks(settings::configPath());
    QCOMPARE(links.homePage, QUrl(u"http://a.cn/"_s));
    QCOMPARE(links.consultation, QUrl(u"https://b.cn/msgrd?V=1"_s));
}

// ---- help window ------------------------------------------------------------------------

void TestDialogs::helpWindowSingle()
{
    // Relies on cleanup() having deleted any window left over from an earlier test.
    QVERIFY(!shell::HelpWindow::instance());
    shell::HelpWindow *first = shell::HelpWindow::showHelp();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(shell::HelpWindow::instance(), first);

    first->showMinimized();
    // A second showHelp() returns the same window, restored from minimized, and no second
    // top-level copy appears.
    QCOMPARE(shell::HelpWindow::showHelp(), first);
    QVERIFY(!first->isMinimized());
    QCOMPARE(QApplication::topLevelWidgets().count(first), 1);

    // The QPointer becomes null once the window is destroyed. QTRY_VERIFY allows that destruction
    // to happen later in the event loop. Afterwards instance() is cleared and showHelp() creates a
    // window again.
    QPointer<shell::HelpWindow> closed = first;
    first->close();
    QTRY_VERIFY(!closed);
    QVERIFY(!shell::HelpWindow::instance());
    QVERIFY(shell::HelpWindow::showHelp());
}

// Every entry of the table of contents opens a page that holds its heading.
void TestDialogs::helpContentsOpenTheirPages()
{
    shell::HelpWindow *help = shell::HelpWindow::showHelp();
    QTreeWidget *contents = help->contents();
    QVERIFY(contents->topLevelItemCount() >= 3);
    // The iterator visits every item, children included, not just the top-level entries.
    QTreeWidgetItemIterator it(contents);
    for (; *it; ++it) {
        // Setting the current item alone must load the page, because the text is checked at once.
        contents->setCurrentItem(*it);
        const QString page = help->browser()->toPlainText();
        QVERIFY2(page.contains((*it)->text(0)), qPrintable((*it)->text(0)));
        const QUrl url = (*it)->data(0, Qt::UserRole).toUrl();
        // An entry whose URL has path P and fragment F requires the resource ":P" to contain
        // name="F, the anchor the browser jumps to.
        if (url.hasFragment())
            QVERIFY2(readBytes(u':' + url.path()).contains("name=\"" + url.fragment().toLatin1()),
                qPrintable(url.toString()));
    }
    // The second top-level page must mention each of these function names and messages.
    contents->setCurrentItem(contents->topLevelItem(1));
    for (const char16_t *word : {u"SUMJA", u"公式错误", u"SUM中变量非法", u"arcctg", u"pi"})
        QVERIFY2(help->browser()->toPlainText().contains(QString::fromUtf16(word)),
            qPrintable(QString::fromUtf16(word)));
}

// QTEST_MAIN creates the QApplication that the widgets need and runs every slot. The moc include
// is required because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
