/*
 * Qt Test cases that call the free editing functions of document/SheetEditing on the sheet of a
 * fresh Document: search, dragged sums, finishing a paste, row edits and copies, clearing a
 * formula and inserting a saved document. Each test calls setupNew({}, {}), writes texts through
 * fill, runs one function and checks texts, styles, kinds, row heights and pictures through
 * GridClass. Undo is checked on the sheet's own QUndoStack, so each function is expected to push
 * its steps there.
 */
#include "calc/RowCalc.h"
#include "document/Document.h"
#include "document/SheetEditing.h"

#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using namespace barlist;
using namespace document;
using namespace grid;

class TestSheetEditing : public QObject
{
    Q_OBJECT

private slots:
    void find_data();
    void find();
    void dragSum();
    void pasteFinishing();
    void rowCommandsUndo();
    void copyAndPasteRows();
    void clearFormulaCell();
    void insertDocument();
};

namespace {

// A new sheet with texts: {column, row, text}.
struct Text
{
    int column;
    int row;
    const char *text;
};

// Writes the entries in list order with setText, so a later entry for the same cell replaces an
// earlier one.
void fill(GridClass &sheet, std::initializer_list<Text> texts)
{
    for (const Text &t : texts)
        sheet.setText(t.column, t.row, QString::fromUtf8(t.text));
}

} // namespace

// Points are (column, row) on the sheet that find fills; the search starts after from, and (-1,
// -1) is the expected answer when nothing matches.
void TestSheetEditing::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("found");

    QTest::newRow("later in the row") << "梁" << QPoint(1, 2) << QPoint(2, 2);
    QTest::newRow("next rows") << "梁" << QPoint(2, 2) << QPoint(6, 4);
    QTest::newRow("letter case counts") << "kl" << QPoint(1, 1) << QPoint(-1, -1);
    // Q9 sits at column 13, row 3 and at column 1, row 7; the first is expected to be passed over.
    QTest::newRow("hidden column skipped") << "Q9" << QPoint(1, 1) << QPoint(1, 7);
    QTest::newRow("second-to-last column: the row again from column 1")
        << "KL" << QPoint(17, 2) << QPoint(1, 2);
    // The new sheet's last row is 50, so the search wraps to row 1 and finds KL1 at (1, 2).
    QTest::newRow("from the last row: from row 1") << "KL" << QPoint(3, 50) << QPoint(1, 2);
    QTest::newRow("blank text") << "  " << QPoint(1, 1) << QPoint(-1, -1);
    QTest::newRow("nothing after") << "梁" << QPoint(7, 4) << QPoint(-1, -1);
}

void TestSheetEditing::find()
{
    QFETCH(QString, text);
    QFETCH(QPoint, from);
    Document doc;
    doc.setupNew({}, {});
    fill(doc.sheet(),
        {{1, 2, "KL1"}, {2, 2, "框架梁"}, {6, 4, "3000[梁长]"}, {13, 3, "Q9"}, {1, 7, "Q9"}});
    QTEST(findText(doc.sheet(), text, from), "found");
}

void TestSheetEditing::dragSum()
{
    Document doc;
    doc.setupNew({}, {});
    fill(doc.sheet(), {{8, 2, "1"}, {8, 3, "2"}, {8, 5, "3.5"}, {9, 2, "x"}});
    // QRect(8, 2, 2, 4) spans columns 8-9 and rows 2-5: 1 + 2 + 3.5 = 6.5, and the x adds nothing.
    QCOMPARE(document::dragSum(doc.sheet(), QRect(8, 2, 2, 4)), std::optional<long double>(6.5L));
    // A range holding only non-numeric text still gives a sum of 0 rather than no sum.
    QCOMPARE(document::dragSum(doc.sheet(), QRect(9, 2, 1, 2)), std::optional<long double>(0));
    QCOMPARE(document::dragSum(doc.sheet(), QRect(8, 2, 3, 1)), std::nullopt);
}

void TestSheetEditing::pasteFinishing()
{
    Document doc;
    doc.setupNew({}, {});
    // The rectangle covers rows 0-2 of columns 1-4; row 3 lies outside it and is expected to hold
    // a Button in the shape column.
    finishPaste(doc.sheet(), QRect(1, 0, 4, 3)); // the caption row stays as it is
    const GridClass &s = doc.sheet();
    QCOMPARE(s.style(ColGrade, 1).fontSize, 14);
    QCOMPARE(s.style(ColGrade, 0).fontSize, 0);
    QCOMPARE(s.rowHeight(2), 60);
    QVERIFY(!s.hasOwnRowHeight(0));
    QCOMPARE(s.kind(ColShape, 2), CellKind::Image);
    QCOMPARE(s.style(ColShape, 2).hAlign, HAlign::General);
    QCOMPARE(s.kind(ColShape, 3), CellKind::Button);
}

void TestSheetEditing::rowCommandsUndo()
{
    Document doc;
    doc.setupNew({}, {});
    GridClass &s = doc.sheet();
    fill(s, {{1, 1, "a"}, {1, 2, "b"}, {1, 3, "c"}});
    // Inserts as many rows as the rectangle is high, two at row 2: 51 rows become 53 and b moves
    // from row 2 to row 4.
    insertRows(s, QRect(1, 2, 3, 2));
    QCOMPARE(s.rowCount(), 53);
    QCOMPARE(s.text(1, 4), QString("b"));
    deleteRows(s, QRect(1, 0, 1, 2)); // from the caption row: only row 1 goes
    QCOMPARE(s.text(0, 0), QString("序号"));
    QCOMPARE(s.text(1, 1), QString());
    appendRow(s);
    QCOMPARE(s.rowCount(), 53);
    // The three undos reverse append, delete and insert in that order, giving back 51 rows with b
    // at row 2.
    s.undoStack()->undo();
    s.undoStack()->undo();
    s.undoStack()->undo();
    QCOMPARE(s.rowCount(), 51);
    QCOMPARE(s.text(1, 2), QString("b"));
}

void TestSheetEditing::copyAndPasteRows()
{
    Document doc;
    doc.setupNew({}, {});
    GridClass &s = doc.sheet();
    fill(s, {{1, 2, "KL1"}, {6, 2, "1000"}, {1, 3, "KL2"}, {1, 4, "after"}});
    s.setRowHeight(3, 60);
    s.setKind(QRect(ColShape, 3, 1, 1), CellKind::Image);
    // Copies rows 2-3 and places the copies right after them at rows 4-5, so after moves to row 6;
    // row 3's height and image kind travel with its copy.
    document::copyAndPasteRows(s, QRect(1, 2, 5, 2));
    QCOMPARE(s.text(1, 4), QString("KL1"));
    QCOMPARE(s.text(1, 5), QString("KL2"));
    QCOMPARE(s.text(1, 6), QString("after"));
    QCOMPARE(s.rowHeight(5), 60);
    QCOMPARE(s.kind(ColShape, 5), CellKind::Image);
    QCOMPARE(s.text(7, 4), QString("1.000")); // the copied formula was evaluated
    // One undo removes both copied rows.
    s.undoStack()->undo();
    QCOMPARE(s.text(1, 4), QString("after"));
    s.undoStack()->redo();
    QCOMPARE(s.text(1, 5), QString("KL2"));
}

void TestSheetEditing::clearFormulaCell()
{
    Document doc;
    doc.setupNew({}, {});
    GridClass &s = doc.sheet();
    // 1/0 at row 2 and x at row 3 both put the error remark into their rows before anything is
    // cleared.
    fill(s, {{6, 1, "1000"}, {6, 2, "1/0"}, {12, 3, "复核"}, {6, 3, "x"}});
    QCOMPARE(s.text(ColRemarks, 2), QString("公式错误"));
    clearCells(s, QRect(6, 2, 1, 2), QPoint(6, 2));
    QCOMPARE(s.text(ColFormula, 2), QString());
    QCOMPARE(s.text(ColRemarks, 2), QString());
    QCOMPARE(s.text(ColRemarks, 3), QString("公式错误")); // not the current row
    QVERIFY(!s.style(ColFormula, 2).backgroundColor().isValid());
    s.undoStack()->undo(); // the formula comes back and is evaluated again
    QCOMPARE(s.text(ColFormula, 2), QString("1/0"));
    QCOMPARE(s.text(ColRemarks, 2), QString("公式错误"));
}

void TestSheetEditing::insertDocument()
{
    // The other document holds marks 1-50, a formula and grade on row 1 and a picture with height
    // 60 on row 2, saved in a temporary folder.
    QTemporaryDir dir;
    Document other;
    other.setupNew({}, {});
    GridClass &o = other.sheet();
    for (int r = 1; r <= 50; ++r)
        o.setText(ColMark, r, QString::number(r));
    o.setText(ColFormula, 1, "2500");
    o.setText(ColGrade, 1, QString(QChar(0xE002)));
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    o.setCellPicture(ColShape, 2, o.addPicture(red));
    o.setKind(QRect(ColShape, 2, 1, 1), CellKind::Image);
    o.setRowHeight(2, 60);
    QVERIFY(other.saveAs(dir.filePath("other.BTL")));

    Document doc;
    doc.setupNew({}, {});
    GridClass &s = doc.sheet();
    // The target already owns picture 0, so the inserted picture is expected as picture 1.
    s.addPicture(QByteArray("a picture of the sheet"));
    s.setText(ColMark, 10, "here");
    // Insertion happens at the current row, 10: rows 11-60 take marks 1-50, rows 10 and 61 stay
    // empty, here moves to row 62 and the current cell follows to row 11.
    s.setCurrentCell(2, 10);
    GridClass work;
    calc::NullProgress progress;
    QVERIFY(document::insertDocument(doc, work, dir.filePath("other.BTL"), progress).ok());
    QCOMPARE(s.text(ColMark, 10), QString());
    QCOMPARE(s.text(ColMark, 11), QString("1"));
    QCOMPARE(s.text(ColMark, 60), QString("50"));
    QCOMPARE(s.text(ColMark, 61), QString());
    QCOMPARE(s.text(ColMark, 62), QString("here"));
    QCOMPARE(s.currentCell(), QPoint(2, 11));
    QCOMPARE(s.text(ColLength, 11), QString("2.500")); // recalculated
    QCOMPARE(s.style(ColGrade, 11).fontSize, 14);
    QCOMPARE(s.rowHeight(12), 60);
    QCOMPARE(s.cellPicture(ColShape, 12), 1);
    QCOMPARE(s.pictureBytes(1), o.pictureBytes(0));
    QCOMPARE(s.cellPicture(ColShape, 13), -1);
    // The work sheet is expected to be empty again once the insertion is done.
    QCOMPARE(work.rowCount(), 0);
    s.undoStack()->undo(); // the whole insertion is one step
    QCOMPARE(s.text(ColMark, 10), QString("here"));

    QVERIFY(document::insertDocument(doc, work, dir.filePath("missing.BTL"), progress).status
        == ReadStatus::Failed);
}

QTEST_GUILESS_MAIN(TestSheetEditing)
#include "tst_sheetediting.moc"
