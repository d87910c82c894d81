// The cell format dialog, the row fit and locked cells.
#include "ShellFixture.h"

#include "barlist/Columns.h"
#include "document/FormatDialog.h"
#include "grid/CellFormat.h"
#include "grid/CellPainter.h"
#include "grid/GridClass.h"
#include "grid/GridView.h"
#include "settings/ColorPicker.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

using namespace barlist;
using namespace Qt::StringLiterals;
using document::TFrmChild;
using document::TFrmFormat;
using grid::CellStyle;
using grid::GridClass;
using grid::HAlign;
using grid::VAlign;

namespace {

// Picks an item of a drop-down list as a click in its open list does (stepping with the
// arrow keys would choose every item on the way).
void choose(TFrmFormat &dialog, const char *box, const QString &item)
{
    auto *combo = control<QComboBox>(&dialog, box);
    const int index = combo->findText(item);
    // Fails the test with the name of the missing item.
    QVERIFY2(index >= 0, qPrintable(item));
    // setCurrentIndex alone does not emit activated, the signal a user's click sends, so the slot
    // emits it by hand for the dialog to react as to a click.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Replaces the size box's text the way a user does (select all, delete, then type key by key), so
// the dialog sees each intermediate text.
void typeSize(TFrmFormat &dialog, const QString &text)
{
    QLineEdit *edit = control<QComboBox>(&dialog, "CBoxSize")->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// A click on the button's text (a check box takes clicks on its box and text only).
void click(QWidget *parent, const char *name)
{
    auto *button = control<QAbstractButton>(parent, name);
    // A check box's click lands 6 pixels in at mid height, on its box; other buttons are clicked
    // at their centre.
    const QPoint at = qobject_cast<QCheckBox *>(button) ? QPoint(6, button->height() / 2)
                                                        : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

// A 4 × 4 sheet (one fixed row and column) whose cells are black on nothing, 宋体 default.
std::unique_ptr<GridClass> smallSheet()
{
    auto sheet = std::make_unique<GridClass>();
    sheet->setColumnCount(4);
    sheet->setRowCount(4);
    sheet->setFixedRows(1);
    sheet->setFixedColumns(1);
    // Column 0 is the fixed caption column and keeps its default width.
    for (int c = 1; c < 4; ++c)
        sheet->setColumnWidth(c, 80);
    return sheet;
}

} // namespace

// Slots that open TFrmFormat directly on a smallSheet need no main window; the last two call start
// and newDocument to work inside a document window.
class TestCellFormat : public ShellFixture
{
    Q_OBJECT

private slots:
    void confirmingAtOnceGivesThePlainLook();
    void fontChoices_data();
    void fontChoices();
    void sizeBox_data();
    void sizeBox();
    void standardFontResets();
    void alignmentsOnlyWhereChosen();
    void backgroundAndNone();
    void wrapFitsRowsInOneUndoStep();
    void rowFitKeepsPictureRows();
    void lockedCellsRefuseEdits();
    void popupMenuFormatsSelection();
};

// Gives the area a heavy non-default style, then confirms the dialog untouched. The font, flags,
// colours and lock all return to the default family at size 9, black on white, while both
// alignments keep their values and the text stays.
void TestCellFormat::confirmingAtOnceGivesThePlainLook()
{
    auto sheet = smallSheet();
    const QRect area(1, 1, 2, 2);
    sheet->changeStyle(area, [](CellStyle &s) {
        s.fontName = u"黑体"_s;
        s.fontSize = 14;
        s.bold = s.wrap = s.locked = true;
        s.hAlign = HAlign::Right;
        s.vAlign = VAlign::Top;
        s.background = 0xffff0000;
        s.fontColor = 0xff0000ff;
    });
    sheet->setText(1, 1, u"柱"_s);
    TFrmFormat dialog(*sheet, area);
    click(&dialog, "BtnOk");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    for (int r = 1; r <= 2; ++r) {
        for (int c = 1; c <= 2; ++c) {
            const CellStyle &s = sheet->style(c, r);
            QCOMPARE(s.fontName, u"宋体"_s);
            QCOMPARE(s.fontSize, 9);
            QVERIFY(!s.bold && !s.italic && !s.underline && !s.strikeOut && !s.wrap && !s.locked);
            QCOMPARE(s.fontColor, QColor(Qt::black).rgba());
            QCOMPARE(s.backgroundColor(), QColor(Qt::white));
            QCOMPARE(s.hAlign, HAlign::Right);
            QCOMPARE(s.vAlign, VAlign::Top);
        }
    }
    QCOMPARE(sheet->text(1, 1), u"柱"_s);
    // Cells outside the selection and the captions keep their looks.
    QCOMPARE(sheet->style(3, 1).fontName, QString());
    QCOMPARE(sheet->style(1, 0).fontName, QString());
}

// Each row picks items in order from the style box and the line box and lists the flags that
// should end up set. A later pick in one box replaces an earlier one, so underline and strike-out
// exclude each other, while picks in the two boxes combine.
void TestCellFormat::fontChoices_data()
{
    QTest::addColumn<QStringList>("choices"); // box=item, in order
    QTest::addColumn<QString>("flags"); // b, i, u, s as set
    QTest::newRow("bold then italic") << QStringList {"CBoxForm=加粗", "CBoxForm=倾斜"} << "bi";
    QTest::newRow("regular clears both")
        << QStringList {"CBoxForm=加粗", "CBoxForm=倾斜", "CBoxForm=常规"} << "";
    QTest::newRow("underline after strike-out")
        << QStringList {"CBoxLine=删除线", "CBoxLine=单下划线"} << "u";
    QTest::newRow("strike-out after underline")
        << QStringList {"CBoxLine=单下划线", "CBoxLine=删除线"} << "s";
    QTest::newRow("none clears lines") << QStringList {"CBoxLine=删除线", "CBoxLine=无"} << "";
    QTest::newRow("style and line together")
        << QStringList {"CBoxForm=倾斜", "CBoxLine=单下划线"} << "iu";
}

// The flags are checked twice: on the preview font before confirming, and on the cell's stored
// style after.
void TestCellFormat::fontChoices()
{
    QFETCH(QStringList, choices);
    QFETCH(QString, flags);
    auto sheet = smallSheet();
    TFrmFormat dialog(*sheet, QRect(1, 1, 1, 1));
    for (const QString &choice : std::as_const(choices)) {
        const QStringList parts = choice.split(u'=');
        choose(dialog, qPrintable(parts[0]), parts[1]);
    }
    const QFont preview = dialog.previewFont();
    const QString shown = QString(preview.bold() ? "b" : "") + (preview.italic() ? "i" : "")
        + (preview.underline() ? "u" : "") + (preview.strikeOut() ? "s" : "");
    QCOMPARE(shown, flags);
    click(&dialog, "BtnOk");
    const CellStyle &s = sheet->style(1, 1);
    QCOMPARE(QString(s.bold ? "b" : "") + (s.italic ? "i" : "") + (s.underline ? "u" : "")
            + (s.strikeOut ? "s" : ""),
        flags);
}

// A typed size counts only as a whole number up to 409. A value it refuses leaves the size as it
// was: the default 9 when nothing was chosen, otherwise the earlier choice, as with 0 after 14 or
// abc after 16.
void TestCellFormat::sizeBox_data()
{
    QTest::addColumn<QString>("chosen"); // from the list first, or empty
    QTest::addColumn<QString>("typed"); // then typed, or empty
    QTest::addColumn<int>("applied");
    QTest::newRow("chosen") << "12"
                            << "" << 12;
    QTest::newRow("typed, not in the list") << ""
                                            << "15" << 15;
    QTest::newRow("typed, largest") << ""
                                    << "409" << 409;
    QTest::newRow("typed, too large") << ""
                                      << "410" << 9;
    QTest::newRow("typed zero after a choice") << "14"
                                               << "0" << 14;
    QTest::newRow("typed, not whole") << ""
                                      << "10.5" << 9;
    QTest::newRow("typed, no number") << "16"
                                      << "abc" << 16;
}

void TestCellFormat::sizeBox()
{
    QFETCH(QString, chosen);
    QFETCH(QString, typed);
    QFETCH(int, applied);
    auto sheet = smallSheet();
    TFrmFormat dialog(*sheet, QRect(1, 1, 1, 1));
    if (!chosen.isEmpty())
        choose(dialog, "CBoxSize", chosen);
    if (!typed.isEmpty())
        typeSize(dialog, typed);
    QCOMPARE(dialog.previewFont().pointSize(), applied);
    // The general page's preview shows the same font.
    QCOMPARE(control<QWidget>(&dialog, "SpColor")->findChild<QLabel *>()->font(),
        dialog.previewFont());
    click(&dialog, "BtnOk");
    QCOMPARE(sheet->style(1, 1).fontSize, applied);
}

// Moves the style, line, size and font colour off their defaults, then clicks the standard font
// box twice. Each click, checking or unchecking, must restore the default family at 9 point, no
// style or lines, black text and 9 in the size box. Choosing italic after each round makes the
// second reset observable.
void TestCellFormat::standardFontResets()
{
    auto sheet = smallSheet();
    TFrmFormat dialog(*sheet, QRect(1, 1, 1, 1));
    choose(dialog, "CBoxForm", u"加粗"_s);
    choose(dialog, "CBoxLine", u"删除线"_s);
    choose(dialog, "CBoxSize", u"20"_s);
    QTest::mouseClick(
        control<QToolButton>(control<QWidget>(&dialog, "NxColor"), "none"), Qt::LeftButton);
    auto *standard = control<QCheckBox>(&dialog, "CkBoxStdFont");
    for (int round = 0; round < 2; ++round) { // checking and unchecking both reset
        click(&dialog, "CkBoxStdFont");
        QCOMPARE(standard->isChecked(), round == 0);
        const QFont preview = dialog.previewFont();
        QCOMPARE(preview.family(), u"宋体"_s);
        QCOMPARE(preview.pointSize(), 9);
        QVERIFY(
            !preview.bold() && !preview.italic() && !preview.underline() && !preview.strikeOut());
        QCOMPARE(dialog.previewColor(), QColor(Qt::black));
        QCOMPARE(control<QComboBox>(&dialog, "CBoxSize")->currentText(), u"9"_s);
        choose(dialog, "CBoxForm", u"倾斜"_s);
    }
}

// Only the horizontal alignment is chosen, so each cell's distinct vertical alignment survives. A
// second dialog then sets only the vertical one and leaves the left alignment in place.
void TestCellFormat::alignmentsOnlyWhereChosen()
{
    auto sheet = smallSheet();
    sheet->changeStyle(QRect(1, 1, 1, 1), [](CellStyle &s) { s.vAlign = VAlign::Top; });
    sheet->changeStyle(QRect(1, 2, 1, 1), [](CellStyle &s) { s.vAlign = VAlign::Bottom; });
    TFrmFormat dialog(*sheet, QRect(1, 1, 1, 2));
    choose(dialog, "CBoxLevel", u"居左"_s);
    click(&dialog, "BtnOk");
    QCOMPARE(sheet->style(1, 1).hAlign, HAlign::Left);
    QCOMPARE(sheet->style(1, 2).hAlign, HAlign::Left);
    QCOMPARE(sheet->style(1, 1).vAlign, VAlign::Top);
    QCOMPARE(sheet->style(1, 2).vAlign, VAlign::Bottom);

    TFrmFormat again(*sheet, QRect(1, 1, 1, 2));
    choose(again, "CBoxUpr", u"靠下"_s);
    click(&again, "BtnOk");
    QCOMPARE(sheet->style(1, 1).hAlign, HAlign::Left);
    QCOMPARE(sheet->style(1, 1).vAlign, VAlign::Bottom);
}

void TestCellFormat::backgroundAndNone()
{
    auto sheet = smallSheet();
    TFrmFormat dialog(*sheet, QRect(1, 1, 1, 1));
    auto *picker = control<settings::ColorPicker>(&dialog, "NxBjColor");
    // The colour table's yellow, then "none".
    auto *table = control<QToolButton>(picker, "table");
    // The colour buttons inside the table's menu are found by object name.
    QToolButton *yellow = table->menu()->findChild<QToolButton *>(u"color_ffff00"_s);
    QVERIFY(yellow);
    yellow->click();
    QCOMPARE(picker->color(), QColor(Qt::yellow));
    // The preview frame's window colour follows the picker before confirming.
    QCOMPARE(
        control<QFrame>(&dialog, "SpColor")->palette().color(QPalette::Window), QColor(Qt::yellow));
    click(&dialog, "BtnOk");
    QCOMPARE(sheet->style(1, 1).backgroundColor(), QColor(Qt::yellow));

    // Choosing none gives an invalid background colour, unlike confirming untouched, which gives
    // white.
    TFrmFormat none(*sheet, QRect(1, 1, 1, 1));
    QTest::mouseClick(
        control<QToolButton>(control<QWidget>(&none, "NxBjColor"), "none"), Qt::LeftButton);
    click(&none, "BtnOk");
    QVERIFY(!sheet->style(1, 1).backgroundColor().isValid());
}

// Row 1 holds a long text and row 2 a short one in a row forced to 40. Turning wrap on over
// columns 1 to 3, rows 1 and 2, must fit both rows in the same undo step as the style change.
void TestCellFormat::wrapFitsRowsInOneUndoStep()
{
    auto sheet = smallSheet();
    const QString text = u"这是一段很长的备注文字，需要换行才能在单元格里看全"_s;
    sheet->setText(2, 1, text);
    sheet->setRowHeight(2, 40); // a tall row of short text shrinks to fit
    sheet->setText(2, 2, u"短"_s);
    const CellStyle before = sheet->style(2, 1);
    QUndoStack *history = sheet->undoStack();
    const int steps = history->count();

    TFrmFormat dialog(*sheet, QRect(1, 1, 3, 2));
    click(&dialog, "CkBoxWrap");
    click(&dialog, "BtnOk");
    QVERIFY(sheet->style(2, 1).wrap);
    const int wrapped = sheet->rowHeight(1);
    // The wrapped text must take at least three lines of the default font.
    QVERIFY2(wrapped >= 3 * QFontMetrics(QFont(u"宋体"_s, 9)).height(),
        qPrintable(QString::number(wrapped)));
    QCOMPARE(wrapped, grid::fittedRowHeight(*sheet, 1, sheet->defaultRowHeight()));
    QCOMPARE(sheet->rowHeight(2), grid::fittedRowHeight(*sheet, 2, sheet->defaultRowHeight()));
    QVERIFY(sheet->rowHeight(2) < 40);
    // The style change and both row fits count as exactly one undo step.
    QCOMPARE(history->count(), steps + 1);

    // One undo restores the style and both heights: row 1 loses its own height and row 2 returns
    // to 40. Redo brings the fitted height back.
    history->undo();
    QCOMPARE(sheet->style(2, 1), before);
    QVERIFY(!sheet->hasOwnRowHeight(1));
    QCOMPARE(sheet->rowHeight(2), 40);
    history->redo();
    QCOMPARE(sheet->rowHeight(1), wrapped);
}

// Rows 1 and 2 are image cells set to 60, but only row 1 has a picture. Fitting keeps row 1 at 60
// and drops row 2 to the default height.
void TestCellFormat::rowFitKeepsPictureRows()
{
    auto sheet = smallSheet();
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::blue);
    sheet->setKind(QRect(1, 1, 1, 2), grid::CellKind::Image);
    sheet->setCellPicture(1, 1, sheet->addPicture(image));
    sheet->setRowHeight(1, 60);
    sheet->setRowHeight(2, 60); // an image cell without a picture keeps nothing
    grid::fitRowHeights(*sheet, 1, 2, sheet->defaultRowHeight());
    QCOMPARE(sheet->rowHeight(1), 60);
    QCOMPARE(sheet->rowHeight(2), sheet->defaultRowHeight());
}

// Locks the first member cell through applyCellFormat and clears the modified flag, so any change
// that got through would show as a modified document.
void TestCellFormat::lockedCellsRefuseEdits()
{
    start();
    TFrmChild *child = newDocument();
    QVERIFY(child);
    GridClass &sheet = child->sheet();
    typeInto(child, ColMember, 1, u"Beam"_s);
    typeInto(child, ColMember, 2, u"Slab"_s);
    grid::CellFormat format;
    format.fontName = u"宋体"_s;
    format.locked = true;
    grid::applyCellFormat(sheet, QRect(ColMember, 1, 1, 1), format);
    child->document().setModified(false);
    grid::GridView *view = child->view();
    QSignalSpy refused(view, &grid::GridView::lockedCellRefused);

    // Typing
    view->setCurrentCell(ColMember, 1);
    view->setFocus();
    QTest::keyClicks(view, u"x"_s);
    QVERIFY(!view->isEditing());
    QCOMPARE(refused.count(), 1);
    QCOMPARE(m_main->statusPanel(0)->text(), QString::fromUtf16(grid::LockedCellMessage));
    QTest::keyClick(view, Qt::Key_F2);
    QVERIFY(!view->isEditing());

    // Pasting over it, alone or within a larger block, and clearing it
    view->setSelection(QRect(ColMember, 1, 1, 2));
    child->copyCells();
    view->setCurrentCell(ColMember, 1);
    QApplication::clipboard()->setText(u"Pier\nWall"_s);
    child->pasteCells();
    view->setSelection(QRect(ColMember, 1, 1, 2));
    child->clearCells();
    child->cutCells();
    // Row 2 is unlocked yet still reads Slab, so paste, clear and cut over a block that includes a
    // locked cell are refused as a whole.
    QCOMPARE(sheet.text(ColMember, 1), u"Beam"_s);
    QCOMPARE(sheet.text(ColMember, 2), u"Slab"_s);
    QVERIFY(!child->document().isModified());

    // The unlocked cell below still takes all of them.
    view->setCurrentCell(ColMember, 2);
    QApplication::clipboard()->setText(u"Wall"_s);
    child->pasteCells();
    QCOMPARE(sheet.text(ColMember, 2), u"Wall"_s);
    QTest::keyClicks(view, u"y"_s);
    QVERIFY(view->isEditing());
    view->cancelEditing();

    // Undoing the format unlocks it.
    sheet.undoStack()->undo(); // the paste
    sheet.undoStack()->undo(); // the format
    QVERIFY(!sheet.style(ColMember, 1).locked);
    // With the lock undone, typing opens the editor again.
    view->setCurrentCell(ColMember, 1);
    QTest::keyClicks(view, u"z"_s);
    QVERIFY(view->isEditing());
    view->cancelEditing();
}

void TestCellFormat::popupMenuFormatsSelection()
{
    start();
    TFrmChild *child = newDocument();
    QVERIFY(child);
    grid::GridView *view = child->view();
    view->setCurrentCell(ColMember, 1); // a selection without the current cell gives way
    view->setSelection(QRect(ColMember, 1, 2, 3));
    child->document().setModified(false);
    bool seen = false;
    // The callback receives the format dialog the menu opens; it records whether the title
    // matches, picks bold and confirms.
    onModal<TFrmFormat>(this, [&seen](TFrmFormat *dialog) {
        seen = dialog->windowTitle() == u"单元格格式"_s;
        choose(*dialog, "CBoxForm", u"加粗"_s);
        click(dialog, "BtnOk");
    });
    // The format item must exist in the popup menu and be enabled for the selection.
    QAction *item = child->popupMenu()->findChild<QAction *>(u"MenFormat"_s);
    QVERIFY(item && item->isEnabled());
    item->trigger();
    QVERIFY(seen);

    // The selection spans columns ColMember and ColMember+1, rows 1 to 3; row 4 lies outside and
    // must stay regular.
    QVERIFY(child->sheet().style(ColMember, 1).bold);
    QVERIFY(child->sheet().style(ColMember + 1, 3).bold);
    QVERIFY(!child->sheet().style(ColMember, 4).bold);
    QVERIFY(child->document().isModified());
}

QTEST_MAIN(TestCellFormat)
#include "tst_cellformat.moc"
