/*
 * Exercises the steel specification table and its dialog against a fresh program folder provided
 * by ShellFixture. The pure helpers (diameter from a name, grade symbol from a type) are checked
 * first through data-driven rows. The dialog tests then cover loading, the type filter, saving and
 * unreadable files in Maintain use. The pick tests check that choosing a table row fills a sheet
 * row and recalculates it as one undoable step. The last two drive the whole shell: a double-click
 * in the grade column opens the dialog modally, and an onModal handler picks a row.
 */
#include "ShellFixture.h"

#include "document/Document.h"
#include "document/Layout.h"
#include "grid/GridView.h"
#include "library/SpecTableDialog.h"
#include "library/SpecTable.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QUndoStack>
#include <QtTest>

using namespace barlist;
using namespace document;
using namespace grid;
using library::TFrmSpec;
using namespace Qt::Literals::StringLiterals;

// The steel specification table and its dialog, over a fresh program folder.
class TestSpec : public ShellFixture
{
    Q_OBJECT

private slots:
    void diameter_data();
    void diameter();
    void symbolByType_data();
    void symbolByType();
    void emptyTableWithoutFile();
    void shippedTableLoads();
    void filterHidesOtherTypes();
    void pickIntoSheetRow_data();
    void pickIntoSheetRow();
    void pickRecalculatesLength();
    void savedWhileFilteredKeepsHiddenRows();
    void unreadableFileIsNotReplacedUnasked_data();
    void unreadableFileIsNotReplacedUnasked();
    void doubleClickInGradePicks();
    void keyboardPicksTheRowShown();

private:
    void installShippedTable();
    static void clickItem(QListWidget *list, const QString &caption);
};

// Removes any existing table first, because QFile::copy will not overwrite an existing destination
// and the QVERIFY would fail.
void TestSpec::installShippedTable()
{
    QFile::remove(home("SteelSpec.SPC"));
    QVERIFY(QFile::copy(QStringLiteral(BARTALLY_SPEC), home("SteelSpec.SPC")));
}

// Requires exactly one exact match. It clicks the centre of that item on the viewport, so the
// list's own mouse handling selects it, as a user's click would.
void TestSpec::clickItem(QListWidget *list, const QString &caption)
{
    const QList<QListWidgetItem *> items = list->findItems(caption, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
}

void TestSpec::diameter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("diameter");
    // Each case drops a two-byte lead: one private-use symbol, one han character, or two ASCII
    // letters. Whatever follows is the diameter, and a name with nothing after the lead yields an
    // empty string.
    QTest::newRow("grade symbol") << QString::fromUtf16(u"\uE00225") << "25";
    QTest::newRow("symbol alone") << QString::fromUtf16(u"\uE001") << "";
    QTest::newRow("han character") << QString::fromUtf16(u"冷12") << "12";
    // Two single-byte characters make up the two bytes.
    QTest::newRow("ascii") << "HR12"
                           << "12";
    QTest::newRow("empty") << ""
                           << "";
}

void TestSpec::diameter()
{
    QFETCH(QString, name);
    QFETCH(QString, diameter);
    QCOMPARE(library::specDiameter(name), diameter);
}

void TestSpec::symbolByType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("symbol");
    // Types 1 to 4 map to consecutive private-use symbols, and surrounding spaces are trimmed
    // before parsing. Types 5 and 0 have no symbol. Empty or non-whole text is treated as type 1.
    QTest::newRow("1") << "1" << QString::fromUtf16(u"\uE000");
    QTest::newRow("4, padded") << " 4 " << QString::fromUtf16(u"\uE003");
    QTest::newRow("custom") << "5"
                            << "";
    QTest::newRow("zero") << "0"
                          << "";
    QTest::newRow("empty counts 1") << "" << QString::fromUtf16(u"\uE000");
    QTest::newRow("not whole counts 1") << "2.5" << QString::fromUtf16(u"\uE000");
}

void TestSpec::symbolByType()
{
    QFETCH(QString, type);
    QFETCH(QString, symbol);
    QCOMPARE(library::gradeSymbol(library::specType(type)), symbol);
}

void TestSpec::emptyTableWithoutFile()
{
    // With no table file in the fresh folder, the dialog falls back to a header row plus blank
    // rows. Every column's caption, width and alignment come from specColumns.
    TFrmSpec dialog(TFrmSpec::Use::Maintain, nullptr);
    const GridClass &table = dialog.table();
    QCOMPARE(table.rowCount(), 11);
    QCOMPARE(table.columnCount(), 6);
    const auto columns = library::specColumns();
    for (int c = 0; c < 6; ++c) {
        QCOMPARE(table.text(c, 0), QString::fromUtf16(columns[c].caption));
        QCOMPARE(table.columnWidth(c), columns[c].width);
        QCOMPARE(table.style(c, 1).hAlign, columns[c].align);
    }
    QCOMPARE(table.text(5, 0), "类型");
    QCOMPARE(table.text(1, 0), "编号");
    QCOMPARE(table.columnWidth(2), 120);
}

void TestSpec::shippedTableLoads()
{
    installShippedTable();
    TFrmSpec dialog(TFrmSpec::Use::Maintain, nullptr);
    const GridClass &table = dialog.table();
    // The shipped file replaces the fallback table, including header captions: column 5 reads
    // differently from the empty table's header.
    QVERIFY(table.rowCount() > 20);
    QCOMPARE(table.text(5, 0), "等级");
    QCOMPARE(dialog.findChild<QListWidget *>("LBoxSpec")->currentRow(), 0);
    QCOMPARE(dialog.size(), QSize(522, 373));
    QCOMPARE(dialog.findChild<QListWidget *>("LBoxSpec")->size(), QSize(121, 333));
    QCOMPARE(dialog.grid()->size(), QSize(379, 333));
    QVERIFY(dialog.popupMenu());
    QCOMPARE(dialog.grid()->contextMenuPolicy(), Qt::CustomContextMenu);
    dialog.show();
    QVERIFY(dialog.findChild<QLabel *>("LblMemo")->isVisible());
}

void TestSpec::filterHidesOtherTypes()
{
    installShippedTable();
    TFrmSpec dialog(TFrmSpec::Use::Maintain, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    GridClass &table = dialog.table();
    auto *list = dialog.findChild<QListWidget *>("LBoxSpec");
    // This height should not survive. Showing all rows later resets every row to 19, not to a
    // remembered height.
    table.setRowHeight(1, 40); // a type-1 row, hidden by the filter
    // Parks the cursor on a row that the filter may hide. This checks that filtering moves it to
    // the first visible row.
    table.setCurrentCell(2, 5);

    clickItem(list, "三级钢");
    int shown = 0;
    int firstShown = -1;
    for (int row = 1; row < table.rowCount(); ++row) {
        const bool third = table.text(5, row).trimmed() == "3";
        // A filtered-out row is hidden by giving it zero height, so only rows whose trimmed type
        // is "3" keep a positive height.
        QCOMPARE(table.rowHeight(row) > 0, third);
        shown += third;
        if (third && firstShown < 0)
            firstShown = row;
    }
    QVERIFY(shown > 0);
    QCOMPARE(table.currentCell().y(), firstShown); // the first row shown, never a hidden one

    table.setCurrentCell(2, 5);
    clickItem(list, "全  部");
    for (int row = 1; row < table.rowCount(); ++row)
        QCOMPARE(table.rowHeight(row), 19);
    // Clearing the filter sends the cursor to the first data row, not to where it was parked.
    QCOMPARE(table.currentCell().y(), 1);
}

void TestSpec::pickIntoSheetRow_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unitWeight");
    QTest::addColumn<QString>("grade");
    QTest::addColumn<QString>("diameter");
    QTest::newRow("third grade") << "3" << QString::fromUtf16(u"\uE00225") << "3.85"
                                 << QString::fromUtf16(u"\uE002") << "25";
    QTest::newRow("custom keeps diameter") << "5" << QString::fromUtf16(u"自12") << "0.888"
                                           << ""
                                           << "12";
    QTest::newRow("empty row") << ""
                               << ""
                               << "" << QString::fromUtf16(u"\uE000") << "";
}

void TestSpec::pickIntoSheetRow()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, unitWeight);
    QFETCH(QString, grade);
    QFETCH(QString, diameter);

    GridClass table;
    library::setupSpecTable(table, 2);
    table.setText(library::SpecName, 2, name);
    table.setText(library::SpecUnitWeight, 2, unitWeight);
    table.setText(library::SpecType, 2, type);

    Document doc;
    doc.setupNew({}, {});
    GridClass &sheet = doc.sheet();
    // Sets a placeholder grade so the undo can be checked. Formula 1500 gives length 1.5, and 3
    // bars per member × 2 members gives 6 bars. The expected weight is therefore 1.5 × 6 = 9 × the
    // unit weight.
    sheet.setText(ColGrade, 1, "x");
    sheet.setText(ColFormula, 1, "1500");
    sheet.setText(ColBarsPerMember, 1, "3");
    sheet.setText(ColMembers, 1, "2");
    sheet.setText(ColUnitWeight, 1, "1");
    sheet.setText(ColWeight, 1, "");

    library::pickSpec(table, 2, doc, 1);
    QCOMPARE(sheet.text(ColGrade, 1), grade);
    QCOMPARE(sheet.text(ColDiameter, 1), diameter);
    QCOMPARE(sheet.text(ColUnitWeight, 1), unitWeight);
    QCOMPARE(sheet.style(ColGrade, 1).fontSize, 14);
    QCOMPARE(sheet.currentCell(), QPoint(ColFormula, 1));
    QCOMPARE(sheet.text(ColTotalBars, 1).toDouble(), 6.0);
    QCOMPARE(sheet.text(ColWeight, 1).toDouble(), 9.0 * unitWeight.toDouble());
    // One undo must restore the placeholder grade, so the pick and its recalculation form a single
    // undo step.
    sheet.undoStack()->undo();
    QCOMPARE(sheet.text(ColGrade, 1), "x");

    const QString caption = sheet.text(ColGrade, 0);
    // A pick into the sheet's header row (0), or from the table's header row (0), changes nothing.
    library::pickSpec(table, 2, doc, 0);
    library::pickSpec(table, 0, doc, 1);
    QCOMPARE(sheet.text(ColGrade, 0), caption);
    QCOMPARE(sheet.text(ColGrade, 1), "x");
}

// The diameter is in the length formula too: the pick calculates the row whole, and one
// undo takes back the pick with all it computed.
void TestSpec::pickRecalculatesLength()
{
    GridClass table;
    library::setupSpecTable(table, 2);
    table.setText(library::SpecName, 2, QString::fromUtf16(u"\uE00125"));
    table.setText(library::SpecUnitWeight, 2, "3.85");
    table.setText(library::SpecType, 2, "2");
    Document doc;
    doc.setupNew({}, {});
    GridClass &sheet = doc.sheet();
    sheet.setText(ColFormula, 1, "1000+2*d");
    sheet.setText(ColMembers, 1, "2");
    sheet.setText(ColBarsPerMember, 1, "3");
    // Before the pick, d has no value: the formula gives length 1.000, and weight is 0 because no
    // unit weight is set.
    QCOMPARE(sheet.text(ColLength, 1), "1.000");
    QCOMPARE(sheet.text(ColWeight, 1), "0");

    library::pickSpec(table, 2, doc, 1);
    QCOMPARE(sheet.text(ColDiameter, 1), "25");
    // With d = 25, 1000 + 2 × 25 = 1050, shown as 1.050. Weight is then 1.05 × 6 × 3.85 = 24.255.
    QCOMPARE(sheet.text(ColLength, 1), "1.050");
    QCOMPARE(sheet.text(ColTotalBars, 1), "6");
    QCOMPARE(sheet.text(ColWeight, 1), "24.255"); // 1.05 × 6 × 3.85
    sheet.undoStack()->undo();
    QCOMPARE(sheet.text(ColDiameter, 1), QString());
    QCOMPARE(sheet.text(ColLength, 1), "1.000");
    QCOMPARE(sheet.text(ColWeight, 1), "0");
    sheet.undoStack()->redo();
    QCOMPARE(sheet.text(ColLength, 1), "1.050");
    QCOMPARE(sheet.text(ColWeight, 1), "24.255");
}

void TestSpec::savedWhileFilteredKeepsHiddenRows()
{
    installShippedTable();
    QList<int> heights;
    {
        TFrmSpec dialog(TFrmSpec::Use::Maintain, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        GridClass &table = dialog.table();
        // Changes one name cell's font size before saving. After reloading, every name cell
        // carries SpecNameFontSize again, so the loaded style does not keep this edit.
        table.setFontSize(QRect(2, 1, 1, 1), 9);
        clickItem(dialog.findChild<QListWidget *>("LBoxSpec"), "二级钢");
        // Saves while only type 2 rows are visible. The hidden rows must still be written, with
        // their zero heights.
        dialog.popupMenu()->findChild<QAction *>("PmenSave")->trigger();
        for (int row = 0; row < table.rowCount(); ++row)
            heights << table.rowHeight(row);
    }
    TFrmSpec again(TFrmSpec::Use::Maintain, nullptr);
    const GridClass &table = again.table();
    QCOMPARE(table.rowCount(), heights.size());
    // At least one zero height confirms the filter was active when the table was saved.
    QVERIFY(heights.contains(0));
    for (int row = 1; row < table.rowCount(); ++row) {
        QCOMPARE(table.rowHeight(row), heights[row]);
        QCOMPARE(table.style(2, row).fontSize, library::SpecNameFontSize);
    }
}

void TestSpec::unreadableFileIsNotReplacedUnasked_data()
{
    // The second row resizes past MaxSpecFileSize. A sparse file keeps that cheap on disk.
    QTest::addColumn<qint64>("size"); // the file is made this long (sparse) after its text
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a table") << qint64(0) << u"表格数据损坏"_s;
    QTest::newRow("far too large") << library::MaxSpecFileSize + 1 << u"文件过大"_s;
}

// A table file that cannot be read is named when the dialog opens, shows as the empty
// table, and is replaced only when the user says so.
void TestSpec::unreadableFileIsNotReplacedUnasked()
{
    QFETCH(qint64, size);
    QFETCH(QString, reason);
    const QString path = library::specFilePath();
    // Captures the first 64 bytes plus the file size. This is enough to spot a rewrite without
    // reading a very large file.
    auto fileBytes = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.read(64) + QByteArray::number(file.size())
                                              : QByteArray();
    };
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a table");
        if (size > 0)
            QVERIFY(file.resize(size));
    }
    const QByteArray before = fileBytes();
    TFrmSpec dialog(TFrmSpec::Use::Maintain, nullptr);
    QCOMPARE(dialog.table().rowCount(), 1 + library::SpecEmptyRows); // shown as the empty table
    // Queues an Ok reply for the message box that the dialog raises once shown. The message must
    // name the native path and the reason.
    const SeenPtr message = answer(this, QMessageBox::Ok);
    dialog.show();
    QTRY_VERIFY(message->shown);
    QVERIFY2(
        message->text.contains(QDir::toNativeSeparators(path)) && message->text.contains(reason),
        qPrintable(message->text));

    QAction *save = dialog.popupMenu()->findChild<QAction *>("PmenSave");
    // Declining the overwrite must leave the unreadable file exactly as it was.
    answer(this, QMessageBox::No);
    save->trigger();
    QCOMPARE(fileBytes(), before);
    // Accepting writes a table that loadSpecTable can read back.
    answer(this, QMessageBox::Yes);
    save->trigger();
    GridClass table;
    QVERIFY(library::loadSpecTable(table));
}

void TestSpec::doubleClickInGradePicks()
{
    installShippedTable();
    start();
    TFrmChild *child = newDocument();
    QVERIFY(child);
    GridView *view = child->view();
    view->setCurrentCell(ColMark, 2);

    int pickedRow = -1;
    bool readOnly = false;
    bool legendHidden = false;
    // Runs once the dialog opens modally from the double-click below. It finds the first type 3
    // row and records the dialog's state. It then picks that row through BtnDy.
    onModal<TFrmSpec>(this, [&](TFrmSpec *dialog) {
        GridClass &table = dialog->table();
        for (int row = 1; row < table.rowCount() && pickedRow < 0; ++row) {
            if (table.text(5, row) == "3")
                pickedRow = row;
        }
        // In this use the name column cannot be edited, and the legend label hidden here is shown
        // in Maintain use.
        readOnly = !dialog->grid()->canEdit(2, pickedRow);
        legendHidden = dialog->findChild<QLabel *>("LblMemo")->isHidden();
        table.setCurrentCell(2, pickedRow);
        QTest::mouseClick(dialog->findChild<QPushButton *>("BtnDy"), Qt::LeftButton);
    });
    const QPoint at = view->cellRect(ColGrade, 2).center();
    // A single click first makes the grade cell current, then the double-click there opens the
    // dialog.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(pickedRow > 0);
    QVERIFY(readOnly);
    QVERIFY(legendHidden);

    GridClass shipped;
    QFile file(home("SteelSpec.SPC"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Reloads the shipped file independently so the expected diameter (from column 2) and unit
    // weight (column 3) do not depend on the dialog's own copy.
    QVERIFY(shipped.loadFromBytes(file.readAll()));
    GridClass &sheet = child->sheet();
    QCOMPARE(sheet.text(ColGrade, 2), QString::fromUtf16(u"\uE002"));
    QCOMPARE(sheet.text(ColDiameter, 2), library::specDiameter(shipped.text(2, pickedRow)));
    QCOMPARE(sheet.text(ColUnitWeight, 2), shipped.text(3, pickedRow));
    QVERIFY(child->document().isModified());
    QVERIFY(!view->isEditing());
    // After the pick the view is not left in an edit, and the cursor moves on to the formula
    // column.
    QCOMPARE(view->currentCell(), QPoint(ColFormula, 2));
}

// Arrow keys in the list filter as a click does; in the table Down moves over the rows
// shown, and Enter picks the current one.
void TestSpec::keyboardPicksTheRowShown()
{
    installShippedTable();
    start();
    TFrmChild *child = newDocument();
    QVERIFY(child);
    child->view()->setCurrentCell(ColGrade, 2);
    QStringList seen;
    onModal<TFrmSpec>(this, [&](TFrmSpec *dialog) {
        GridClass &table = dialog->table();
        auto *list = dialog->findChild<QListWidget *>("LBoxSpec");
        list->setFocus();
        // Two Down presses move from the first list entry to the third. That entry filters to type
        // 2, as the check below shows.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down); // 二级钢
        QList<int> second;
        for (int row = 1; row < table.rowCount(); ++row) {
            if (table.rowHeight(row) > 0)
                second << row;
            // Any visible row that is not type 2 is recorded. Nothing is expected here, so seen
            // ends with only the two values recorded after the Down keys.
            if (table.rowHeight(row) > 0 && table.text(5, row).trimmed() != "2")
                seen << "shown: " + table.text(2, row);
        }
        QVERIFY(second.size() > 4);
        QCOMPARE(table.currentCell().y(), second[0]);
        dialog->grid()->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(dialog->grid(), Qt::Key_Down);
        QCOMPARE(table.currentCell().y(), second[3]);
        // Moving with Down selects the whole data row from column 1 to the last column.
        QCOMPARE(dialog->grid()->selection(), QRect(1, second[3], table.columnCount() - 1, 1));
        seen << table.text(2, second[3]) << table.text(3, second[3]);
        QTest::keyClick(dialog->grid(), Qt::Key_Return);
    });
    GridView *view = child->view();
    const QPoint at = view->cellRect(ColGrade, 2).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(seen.size(), 2);
    GridClass &sheet = child->sheet();
    // Type 2 maps to the second private-use symbol. Diameter and unit weight must match the row
    // shown after three Down presses.
    QCOMPARE(sheet.text(ColGrade, 2), QString::fromUtf16(u"\uE001"));
    QCOMPARE(sheet.text(ColDiameter, 2), library::specDiameter(seen[0]));
    QCOMPARE(sheet.text(ColUnitWeight, 2), seen[1]);
}

QTEST_MAIN(TestSpec)
#include "tst_spec.moc"
