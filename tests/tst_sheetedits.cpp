/*
 * Qt Test cases for the editing verbs reached through Document::edits(). Each verb returns an
 * EditResult and has to form exactly one undo step that marks the document modified. Undo and redo
 * have to bring the sheet back to the same snapshot. A refused verb has to leave no step, no
 * change and no modified flag. barRows builds the shared starting point: three calculated bar rows
 * with an empty history and an unmodified document. snapshot turns the sheet into strings so that
 * whole states can be compared. The Edit and Check function types carry each case's verb and its
 * expected outcome through the QTest data tables.
 */
#include "barlist/Progress.h"
#include "document/Document.h"
#include "document/SheetEditing.h"
#include "grid/CellClipboard.h"

#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using namespace barlist;
using namespace document;
using namespace grid;

// Slots with a _data partner run once per row that the partner adds.
class TestSheetEdits : public QObject
{
    Q_OBJECT

private slots:
    void find_data();
    void find();
    void dragSum();
    void oneStep_data();
    void oneStep();
    void refusals_data();
    void refusals();
    void pasteMakesBarRows();
    void clearFormulaCell();
    void undoBackToSaved();
    void shapeRow();
    void newFormulaForgetsShape_data();
    void newFormulaForgetsShape();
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

// Everything a user sees of a sheet: texts, looks, pictures and row heights.
QStringList snapshot(const GridClass &s)
{
    // One line per row, starting with the row height and followed, for each cell, by text, font
    // size, kind, horizontal alignment, background colour name and picture index. Anything else in
    // a style, such as the locked flag, is not compared.
    QStringList lines;
    for (int r = 0; r < s.rowCount(); ++r) {
        QString line = QString::number(s.rowHeight(r));
        for (int c = 0; c < s.columnCount(); ++c) {
            const CellStyle &style = s.style(c, r);
            line += u'|' + s.text(c, r) + u'/' + QString::number(style.fontSize) + u'/'
                + QString::number(int(style.kind)) + u'/' + QString::number(int(style.hAlign))
                + u'/' + style.backgroundColor().name() + u'/'
                + QString::number(s.cellPicture(c, r));
        }
        lines << line;
    }
    // After the row lines, the caption row's texts are listed once more, one per column.
    for (int c = 0; c < s.columnCount(); ++c)
        lines << s.text(c, 0);
    return lines;
}

// A list of a few bar rows, calculated, with nothing to undo and not modified.
void barRows(Document &doc)
{
    // Row 1 is KL1: 1000 long, diameter 20, 2 members of 3 bars. Row 2 is KL2: 2*d with diameter
    // 10 and variable L. Row 3 is KL3: sum(L)+100. These rows give known results, such as KL1's
    // length of 1.000 and KL2's of 0.020.
    doc.setupNew({}, {});
    GridClass &s = doc.sheet();
    fill(s, {{ColMark, 1, "KL1"}, {ColDiameter, 1, "20"}, {ColFormula, 1, "1000"},
                {ColMembers, 1, "2"}, {ColBarsPerMember, 1, "3"}, {ColUnitWeight, 1, "2.47"},
                {ColMark, 2, "KL2"}, {ColFormula, 2, "2*d"}, {ColDiameter, 2, "10"},
                {ColBarsPerMember, 2, "1"}, {ColUnitWeight, 2, "0.617"}, {ColVariable, 2, "L"},
                {ColMark, 3, "KL3"}, {ColFormula, 3, "sum(L)+100"}});
    barlist::NullProgress progress;
    // The recalculation runs before the history is cleared and the flag reset. This way, neither
    // filling nor calculating counts towards the single step and the single modifiedChanged signal
    // that oneStep expects.
    doc.calculator().RecalcAll(progress);
    s.undoStack()->clear();
    doc.setModified(false);
}

using Edit = std::function<EditResult(Document &)>;
// What the edit must have done, checked after it and again after undo and redo.
using Check = std::function<void(const GridClass &)>;

} // namespace

// Registering these types lets QTest::addColumn store std::function values and EditResult in data
// rows, and lets QTEST compare results.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Check)
Q_DECLARE_METATYPE(EditResult)

void TestSheetEdits::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("found");

    QTest::newRow("later in the row") << "梁" << QPoint(1, 2) << QPoint(2, 2);
    QTest::newRow("next rows") << "梁" << QPoint(2, 2) << QPoint(6, 4);
    QTest::newRow("letter case counts") << "kl" << QPoint(1, 1) << QPoint(-1, -1);
    QTest::newRow("hidden column skipped") << "Q9" << QPoint(1, 1) << QPoint(1, 7);
    QTest::newRow("second-to-last column: the row again from column 1")
        << "KL" << QPoint(17, 2) << QPoint(1, 2);
    QTest::newRow("from the last row: from row 1") << "KL" << QPoint(3, 50) << QPoint(1, 2);
    QTest::newRow("blank text") << "  " << QPoint(1, 1) << QPoint(-1, -1);
    QTest::newRow("nothing after") << "梁" << QPoint(7, 4) << QPoint(-1, -1);
}

void TestSheetEdits::find()
{
    QFETCH(QString, text);
    QFETCH(QPoint, from);
    Document doc;
    doc.setupNew({}, {});
    fill(doc.sheet(),
        {{1, 2, "KL1"}, {2, 2, "框架梁"}, {6, 4, "3000[梁长]"}, {13, 3, "Q9"}, {1, 7, "Q9"}});
    QTEST(findText(doc.sheet(), text, from), "found");
}

void TestSheetEdits::dragSum()
{
    Document doc;
    doc.setupNew({}, {});
    fill(doc.sheet(), {{8, 2, "1"}, {8, 3, "2"}, {8, 5, "3.5"}, {9, 2, "x"}});
    QCOMPARE(document::dragSum(doc.sheet(), QRect(8, 2, 2, 4)), std::optional<long double>(6.5L));
    QCOMPARE(document::dragSum(doc.sheet(), QRect(9, 2, 1, 2)), std::optional<long double>(0));
    QCOMPARE(document::dragSum(doc.sheet(), QRect(8, 2, 3, 1)), std::nullopt);
}


// Every verb is one step of the history that takes back the rows with their results, and
// marks the document modified; redo gives the same rows again.
void TestSheetEdits::oneStep_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Check>("check");

    // The fields are given as shape id, drawing bytes, parameters and formula. The shape case
    // below checks the id, the image kind and the length that come out of them.
    const ShapeRow shape {7, QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"),
        QStringLiteral("A=300\r\n"), QStringLiteral("300+2*d")};
    // A pasted 500 on KL3's row replaces sum(L)+100, so its length becomes 500 shown as 0.500.
    QTest::newRow("paste") << Edit([](Document &d) {
        return d.edits().paste(QPoint(ColFormula, 3), blockFromText(QStringLiteral("500")));
    }) << Check([](const GridClass &s) { QCOMPARE(s.text(ColLength, 3), QString("0.500")); });
    // Row 1's formula 1000 is filled into rows 4-5, and each of those rows computes a length of
    // 1.000.
    QTest::newRow("fill") << Edit([](Document &d) {
        return d.edits().fill(QRect(ColFormula, 1, 1, 1), QRect(ColFormula, 4, 1, 2));
    }) << Check([](const GridClass &s) { QCOMPARE(s.text(ColLength, 5), QString("1.000")); });
    QTest::newRow("move") << Edit([](Document &d) {
        // The formula leaves row 1, so row 1's computed length has to be cleared along with it.
        return d.edits().move(QRect(ColFormula, 1, 1, 1), QPoint(ColFormula, 6));
    }) << Check([](const GridClass &s) {
        QCOMPARE(s.text(ColLength, 6), QString("1.000"));
        QCOMPARE(s.text(ColLength, 1), QString());
    });
    QTest::newRow("clear") << Edit([](Document &d) {
        return d.edits().clear(QRect(ColFormula, 1, 1, 1), QPoint(ColFormula, 1));
    }) << Check([](const GridClass &s) { QCOMPARE(s.text(ColLength, 1), QString()); });
    // A row selected by its header and cleared keeps no count and no weight.
    QTest::newRow("clear a whole row") << Edit([](Document &d) {
        // The rectangle runs from column 1 through the last column, the same cells a row header
        // selects.
        return d.edits().clear(
            QRect(1, 1, d.sheet().columnCount() - 1, 1), QPoint(1, 1));
    }) << Check([](const GridClass &s) {
        QCOMPARE(s.text(ColFormula, 1), QString());
        QCOMPARE(s.text(ColLength, 1), QString());
        QCOMPARE(s.text(ColTotalBars, 1), QString());
        QCOMPARE(s.text(ColWeight, 1), QString());
    });
    QTest::newRow("cells of a row") << Edit([](Document &d) {
        // KL1 has 3 bars per member, so 4 members give 4 × 3 = 12 bars in total.
        return d.edits().setCells(
            1, {{ColMembers, QStringLiteral("4")}, {ColMember, QStringLiteral("梁")}}, "x");
    }) << Check([](const GridClass &s) { QCOMPARE(s.text(ColTotalBars, 1), QString("12")); });
    QTest::newRow("spec pick") << Edit([](Document &d) {
        // KL2's formula is 2*d, so the new diameter 12 gives a length of 24, shown as 0.024. Its
        // weight is 0.024 × 0.888 = 0.0213, shown as 0.021.
        return d.edits().pickSpec(2, QString(QChar(0xE002)), "12", "0.888");
    }) << Check([](const GridClass &s) {
        QCOMPARE(s.text(ColLength, 2), QString("0.024")); // "d" is the new diameter
        QCOMPARE(s.style(ColGrade, 2).fontSize, 14);
        QCOMPARE(s.text(ColWeight, 2), QString("0.021"));
    });
    // Row 4 is empty, so with no diameter, 300+2*d is expected to give 0.300.
    QTest::newRow("shape") << Edit([shape](Document &d) { return d.edits().insertShape(4, shape); })
                           << Check([](const GridClass &s) {
                                  QCOMPARE(s.text(ColShapeId, 4), QString("7"));
                                  QCOMPARE(s.kind(ColShape, 4), CellKind::Image);
                                  QCOMPARE(s.rowHeight(4), 60);
                                  QCOMPARE(s.text(ColLength, 4), QString("0.300"));
                              });
    QTest::newRow("insert rows") << Edit([](Document &d) {
        // Two rows are inserted at row 2, one for each row the rectangle covers, so KL2 moves from
        // row 2 to row 4.
        return d.edits().insertRows(QRect(1, 2, 3, 2));
    }) << Check([](const GridClass &s) { QCOMPARE(s.text(ColMark, 4), QString("KL2")); });
    // The new sheet has 51 rows, and appending makes it 52.
    QTest::newRow("append a row") << Edit([](Document &d) { return d.edits().appendRow(); })
                                  << Check([](const GridClass &s) { QCOMPARE(s.rowCount(), 52); });
    QTest::newRow("delete rows from the caption row")
        << Edit([](Document &d) { return d.edits().deleteRows(QRect(1, 0, 1, 2)); })
        << Check([](const GridClass &s) {
               // Row 0 keeps its caption and only row 1, KL1, is removed, so KL2 rises to row 1.
               QCOMPARE(s.text(0, 0), QString("序号"));
               QCOMPARE(s.text(ColMark, 1), QString("KL2"));
           });
    QTest::newRow("copy rows") << Edit([](Document &d) {
        // Rows 1-2 are copied in after themselves as rows 3-4: KL1's copy at row 3 keeps its
        // length of 1.000, and KL3 moves down to row 5.
        return d.edits().copyRows(QRect(1, 1, 5, 2));
    }) << Check([](const GridClass &s) {
        QCOMPARE(s.text(ColMark, 4), QString("KL2"));
        QCOMPARE(s.text(ColMark, 5), QString("KL3"));
        QCOMPARE(s.text(ColLength, 3), QString("1.000"));
    });
    // The expected 0.020 matches KL2's 2*d = 2 × 10 = 20, the only row whose variable is L.
    QTest::newRow("total row") << Edit([](Document &d) { return d.edits().insertTotalRow(1, "L"); })
                               << Check([](const GridClass &s) {
                                      QCOMPARE(s.text(ColGrade, 1), QString("合计"));
                                      QCOMPARE(s.text(ColLength, 1), QString("0.020"));
                                  });
    QTest::newRow("summary") << Edit([](Document &d) {
        // The two summary rows take rows 1-2, and KL1 moves down to row 3. The weight 14.82 shown
        // in row 1 equals KL1's 2 × 3 bars × 1 m × 2.47.
        return d.edits().insertSummary({{"直径： 20", "14.82"}, {"直径： 10", "0.012"}});
    }) << Check([](const GridClass &s) {
        QCOMPARE(s.text(ColMark, 2), QString("*"));
        QCOMPARE(s.text(ColWeight, 1), QString("14.82"));
        QCOMPARE(s.text(ColLength, 1), QString()); // no length from a summary's text
        QCOMPARE(s.text(ColMark, 3), QString("KL1"));
    });
    QTest::newRow("row heights") << Edit([](Document &d) {
        // setRowHeights gives no result the test uses, so the lambda returns Done itself to pass
        // the shared check.
        d.edits().setRowHeights(2, 3, 40);
        return EditResult::Done;
    }) << Check([](const GridClass &s) { QCOMPARE(s.rowHeight(3), 40); });
}

void TestSheetEdits::oneStep()
{
    QFETCH(Edit, edit);
    QFETCH(Check, check);
    Document doc;
    barRows(doc);
    GridClass &s = doc.sheet();
    const QStringList before = snapshot(s);
    // Counting modifiedChanged signals shows that the edit switches the flag exactly once and does
    // not toggle it back and forth.
    QSignalSpy modified(&doc, &Document::modifiedChanged);

    QCOMPARE(edit(doc), EditResult::Done);
    check(s);
    QVERIFY(doc.isModified());
    QCOMPARE(modified.size(), 1);
    // The edit's cell changes and its recalculated results have to share this single step.
    QCOMPARE(s.undoStack()->count(), 1);
    const QStringList after = snapshot(s);

    // Undo has to restore computed columns too, not only typed cells, because the snapshot
    // includes every text.
    s.undoStack()->undo();
    QCOMPARE(snapshot(s), before);
    s.undoStack()->redo();
    QCOMPARE(snapshot(s), after);
}

// A refused edit changes nothing and leaves no step behind.
void TestSheetEdits::refusals_data()
{
    // The cases expect the reason for a refusal, not just the refusal itself.
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<EditResult>("result");

    QTest::newRow("fill from computed columns only") << Edit([](Document &d) {
        // Both the source and the target lie in the computed length column.
        return d.edits().fill(QRect(ColLength, 1, 1, 1), QRect(ColLength, 2, 1, 2));
    }) << EditResult::ComputedCells;
    QTest::newRow("move across a computed column") << Edit([](Document &d) {
        // The two-column block starting at ColFormula is expected to take in a computed column.
        return d.edits().move(QRect(ColFormula, 1, 2, 1), QPoint(ColFormula, 5));
    }) << EditResult::ComputedCells;
    QTest::newRow("typing into the weight") << Edit([](Document &d) {
        return d.edits().setCells(1, {{ColWeight, QStringLiteral("9")}}, "x");
    }) << EditResult::ComputedCells;
    QTest::newRow("paste over a locked cell") << Edit([](Document &d) {
        // The two-cell block starting at ColMember is expected to reach the grade cell that
        // refusals locks.
        return d.edits().paste(QPoint(ColMember, 1), blockFromText(QStringLiteral("a\tb")));
    }) << EditResult::Locked;
    QTest::newRow("clear a locked cell") << Edit([](Document &d) {
        // Three columns from ColMark over rows 1-2 are expected to take in the locked grade cell
        // of row 1.
        return d.edits().clear(QRect(ColMark, 1, 3, 2), QPoint(ColMark, 1));
    }) << EditResult::Locked;
    QTest::newRow("the same text again") << Edit([](Document &d) {
        // Row 1 already reads KL1, so there is nothing to record.
        return d.edits().setCells(1, {{ColMark, QStringLiteral("KL1")}}, "x");
    }) << EditResult::Nothing;
    QTest::newRow("shape into the caption row") << Edit([](Document &d) {
        // Row 0 is the caption row, and no shape goes there.
        return d.edits().insertShape(0, ShapeRow {1, {}, {}, QStringLiteral("1")});
    }) << EditResult::Nothing;
    QTest::newRow("an empty summary")
        << Edit([](Document &d) { return d.edits().insertSummary({}); }) << EditResult::Nothing;
}

void TestSheetEdits::refusals()
{
    QFETCH(Edit, edit);
    Document doc;
    barRows(doc);
    GridClass &s = doc.sheet();
    // Locks row 1's grade cell for the Locked cases. The history is cleared afterwards, so any
    // step the locking left is not counted against the edit.
    s.changeStyle(QRect(ColGrade, 1, 1, 1), [](CellStyle &style) { style.locked = true; });
    s.undoStack()->clear();
    const QStringList before = snapshot(s);
    QTEST(edit(doc), "result");
    QCOMPARE(snapshot(s), before);
    QCOMPARE(s.undoStack()->count(), 0);
    // barRows left the document unmodified, so a refused edit must not set the flag.
    QVERIFY(!doc.isModified());
}

void TestSheetEdits::pasteMakesBarRows()
{
    Document doc;
    doc.setupNew({}, {});
    // A block of 3 rows by 4 columns pasted at (1, 0) covers rows 0-2, the caption row included.
    QCOMPARE(doc.edits().paste(QPoint(1, 0), blockFromText("a\tb\tc\td\n1\t2\t3\t4\n5\t6\t7\t8")),
        EditResult::Done);
    const GridClass &s = doc.sheet();
    QCOMPARE(s.style(ColGrade, 1).fontSize, 14);
    QCOMPARE(s.style(ColGrade, 0).fontSize, 0); // the caption row stays as it is
    QCOMPARE(s.rowHeight(2), 60);
    QVERIFY(!s.hasOwnRowHeight(0));
    QCOMPARE(s.kind(ColShape, 2), CellKind::Image);
    QCOMPARE(s.style(ColShape, 2).hAlign, HAlign::General);
    // Row 3 lies below the pasted block and is expected to hold a Button in the shape column.
    QCOMPARE(s.kind(ColShape, 3), CellKind::Button);
}

void TestSheetEdits::clearFormulaCell()
{
    Document doc;
    doc.setupNew({}, {});
    GridClass &s = doc.sheet();
    // 1/0 at row 2 and x at row 3 both put the error remark into their rows before anything is
    // cleared.
    fill(s, {{6, 1, "1000"}, {6, 2, "1/0"}, {12, 3, "复核"}, {6, 3, "x"}});
    QCOMPARE(s.text(ColRemarks, 2), QString("公式错误"));
    // Clears the formula cells of rows 2-3, with (6, 2) as the current cell.
    doc.edits().clear(QRect(6, 2, 1, 2), QPoint(6, 2));
    QCOMPARE(s.text(ColFormula, 2), QString());
    QCOMPARE(s.text(ColRemarks, 2), QString());
    QCOMPARE(s.text(ColRemarks, 3), QString("公式错误")); // not the current row
    // The cleared formula cell is also expected to lose any background colour.
    QVERIFY(!s.style(ColFormula, 2).backgroundColor().isValid());
    s.undoStack()->undo(); // the formula comes back and is evaluated again
    QCOMPARE(s.text(ColFormula, 2), QString("1/0"));
    QCOMPARE(s.text(ColRemarks, 2), QString("公式错误"));
}

// Undoing back to the saved state leaves the document unmodified, unless something no undo
// step records changed meanwhile.
void TestSheetEdits::undoBackToSaved()
{
    Document doc;
    barRows(doc);
    QUndoStack *history = doc.sheet().undoStack();
    // Undoing this step brings the history back to where barRows left it unmodified.
    QCOMPARE(doc.edits().clear(QRect(ColFormula, 1, 1, 1), QPoint(ColFormula, 1)), EditResult::Done);
    QVERIFY(doc.isModified());
    history->undo();
    QVERIFY(!doc.isModified());
    history->redo();
    QVERIFY(doc.isModified());
    history->undo();

    // This change leaves no undo step, so undoing the edit that follows must not reset the flag.
    doc.setModified(true); // a dragged column width, say
    doc.edits().clear(QRect(ColFormula, 1, 1, 1), QPoint(ColFormula, 1));
    history->undo();
    QVERIFY(doc.isModified());

    // Saved with a step done: undoing it is a change, redoing it the saved state again.
    doc.edits().clear(QRect(ColFormula, 1, 1, 1), QPoint(ColFormula, 1));
    // Marks the state after the clear as the saved one, so the saved point now sits one step up
    // the history.
    doc.setModified(false);
    history->undo();
    QVERIFY(doc.isModified());
    history->redo();
    QVERIFY(!doc.isModified());
}

void TestSheetEdits::shapeRow()
{
    Document doc;
    barRows(doc);
    GridClass &s = doc.sheet();
    s.setCurrentCell(ColShape, 4);
    // The drawing is expected to be added as a new picture whose index equals the count before the
    // insertion.
    const int pictures = s.pictureCount();
    QCOMPARE(doc.edits().insertShape(
                 4, {2, QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"), "A=300", "A+2*d"}),
        EditResult::Done);
    QCOMPARE(s.cellPicture(ColShape, 4), pictures);
    QCOMPARE(s.style(ColShape, 4).hAlign, HAlign::General);
    QCOMPARE(s.text(ColParameters, 4), QString("A=300"));
    // After inserting, the current cell is expected to move down one row to row 5.
    QCOMPARE(s.currentCell(), QPoint(ColShape, 5)); // on to the next row
    // Without a drawing the cell shows none.
    QCOMPARE(doc.edits().insertShape(5, {3, {}, "A=1", "1"}), EditResult::Done);
    QCOMPARE(s.cellPicture(ColShape, 5), -1);
    // The formula 1 gives a length of 1, shown as 0.001.
    QCOMPARE(s.text(ColLength, 5), QString("0.001"));
}

void TestSheetEdits::newFormulaForgetsShape_data()
{
    // forgets says whether the edit on row 4, which holds a library shape, is expected to clear
    // the shape id and parameters.
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("forgets");
    QTest::newRow("typed formula") << Edit([](Document &d) {
        return d.edits().setCells(4, {{ColFormula, "500"}}, "输入");
    }) << true;
    QTest::newRow("typed mark") << Edit([](Document &d) {
        // A mark is not the formula, so the shape stays.
        return d.edits().setCells(4, {{ColMark, "B2"}}, "输入");
    }) << false;
    QTest::newRow("cleared formula") << Edit([](Document &d) {
        return d.edits().clear(QRect(ColFormula, 4, 1, 1), QPoint(ColFormula, 4));
    }) << true;
    QTest::newRow("pasted formula") << Edit([](Document &d) {
        GridClass &s = d.sheet();
        return d.edits().paste(QPoint(ColFormula, 4), s.copyBlock(QRect(ColFormula, 1, 1, 1)));
    }) << true;
    // A whole row copied brings its own shape, or none.
    QTest::newRow("pasted row") << Edit([](Document &d) {
        GridClass &s = d.sheet();
        // Row 4 is copied onto itself from column 1 over ColParameters columns, with OwnCells, and
        // is expected to keep its shape.
        return d.edits().paste(QPoint(1, 4), s.copyBlock(QRect(1, 4, ColParameters, 1)),
            SheetEdits::Pasted::OwnCells);
    }) << false;
    QTest::newRow("filled formula") << Edit([](Document &d) {
        // The fill from row 1 runs over rows 1-4, so row 4's formula is replaced.
        return d.edits().fill(QRect(ColFormula, 1, 1, 1), QRect(ColFormula, 1, 1, 4));
    }) << true;
    QTest::newRow("moved formula") << Edit([](Document &d) {
        // Moving the formula out of row 4 leaves row 4 with a formula that is no longer the
        // shape's.
        return d.edits().move(QRect(ColFormula, 4, 1, 1), QPoint(ColFormula, 6));
    }) << true;
}

// A row made from a library shape remembers it only while its formula is the shape's: the
// machine data is made from the remembered shape, so a formula changed by hand must not be
// sent as the shape's bends. Undo brings the shape back with the formula.
void TestSheetEdits::newFormulaForgetsShape()
{
    QFETCH(Edit, edit);
    QFETCH(bool, forgets);
    Document doc;
    barRows(doc);
    GridClass &s = doc.sheet();
    QCOMPARE(doc.edits().insertShape(4, {2, {}, "A=300\r\nB=150\r\n", "300+2*150"}),
        EditResult::Done);
    // Clearing the history after the shape is inserted makes the verb under test the only step to
    // undo.
    s.undoStack()->clear();
    const QStringList before = snapshot(s);
    QCOMPARE(edit(doc), EditResult::Done);
    QCOMPARE(s.text(ColShapeId, 4).isEmpty(), forgets);
    QCOMPARE(s.text(ColParameters, 4).isEmpty(), forgets);
    s.undoStack()->undo();
    // The snapshot includes the shape id and parameter texts, so undo has to bring the shape back
    // together with the formula.
    QCOMPARE(snapshot(s), before);
}

void TestSheetEdits::insertDocument()
{
    // The other document holds marks 1-50, a formula and a grade on row 1, and a picture with
    // height 60 on row 2. It is saved in a temporary folder that is removed when dir goes out of
    // scope.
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
    // The target already owns picture 0, so the inserted picture is expected as picture 1, with
    // the same bytes.
    s.addPicture(QByteArray("a picture of the sheet"));
    s.setText(ColMark, 10, "here");
    // Insertion happens at the current row, 10. Rows 11-60 take marks 1-50, rows 10 and 61 stay
    // empty, here moves to row 62, and the current cell follows to row 11.
    s.setCurrentCell(2, 10);
    GridClass work;
    barlist::NullProgress progress;
    QVERIFY(doc.edits().insertDocument(work, dir.filePath("other.BTL"), progress).ok());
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
    QVERIFY(doc.isModified());
    s.undoStack()->undo(); // the whole insertion is one step
    QCOMPARE(s.text(ColMark, 10), QString("here"));

    // A file that does not exist is expected to report ReadStatus::Failed.
    QVERIFY(doc.edits().insertDocument(work, dir.filePath("missing.BTL"), progress).status
        == ReadStatus::Failed);
}

QTEST_GUILESS_MAIN(TestSheetEdits)
#include "tst_sheetedits.moc"
