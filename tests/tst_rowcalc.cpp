/*
 * Tests the row calculator of the bar list document. Each data-table row fills a sheet quietly,
 * runs calculator operations, and then checks cell texts, background colours, row counts, the
 * change report or progress calls. addCase doubles every row, so the same expectations run against
 * Document and against oracle::Document, and withDocument picks between them from the "reference"
 * column. The cell-text tests share the columns from cellColumns and the checkCells routine, while
 * the other slots fetch their own. randomSheets loads one seeded random sheet into both documents,
 * applies identical edits and recalculations, and reports every difference after each step.
 */
#include "RowCalcOracle.h"

#include "barlist/Progress.h"
#include "document/Document.h"

#include <QRandomGenerator>
#include <QtTest>

#include <type_traits>

#include <functional>

using namespace barlist;
using namespace document;
using namespace grid;

namespace {

// One expected or typed cell, written {row, column, text} in the tables, whereas
// GridClass::setText and text take the column first; fill and compareCells swap the order.
struct Cell
{
    int row = 0;
    int column = 0;
    QString text;
};
using Cells = QList<Cell>;

// One background colour, applied before a case or expected after it, in the same row-then-column
// order as Cell.
struct Paint
{
    int row = 0;
    int column = 0;
    QColor color; // invalid: the window colour
};
using Paints = QList<Paint>;

using Change = std::function<void(grid::GridClass &)>;

// Short column names keep the case tables readable.
constexpr int Mark = ColMark;
constexpr int Dia = ColDiameter;
constexpr int F = ColFormula;
constexpr int Len = ColLength;
constexpr int Mem = ColMembers;
constexpr int Per = ColBarsPerMember;
constexpr int Tot = ColTotalBars;
constexpr int Wt = ColWeight;
constexpr int Rem = ColRemarks;
constexpr int Var = ColVariable;
constexpr int Unit = ColUnitWeight;
constexpr int Jpb = ColJointsPerBar;
constexpr int Joints = ColTotalJoints;

// Yellow marks computed lengths and weights in the colour cases, Lime a typed name, and Red is
// painted beforehand so that an untouched cell keeps it.
const QColor Yellow(255, 255, 0);
const QColor Lime(0, 255, 0);
const QColor Red(255, 0, 0);
// Default-constructed and therefore invalid; sameColor treats two invalid colours as equal, so
// this matches a cell with no background of its own.
const QColor Window;

// Remark texts the calculator writes into the Rem column; the cases compare them verbatim, and a
// formula error overwrites any other remark on a failing row.
const QString FormulaError = QStringLiteral("公式错误");
const QString SumError = QStringLiteral("SUM中变量非法");

} // namespace

// Registering these types lets QTest data columns hold cell lists, colour lists and the
// std::function used by sheetChanges.
Q_DECLARE_METATYPE(Cells)
Q_DECLARE_METATYPE(Paints)
Q_DECLARE_METATYPE(Change)

class TestRowCalc : public QObject
{
    Q_OBJECT

private slots:
    // Each _data slot fills a table, and Qt Test then calls the matching slot once per row; the
    // four cell-text slots all defer to checkCells.
    void lengths_data();
    void lengths() { checkCells(); }
    void sums_data();
    void sums() { checkCells(); }
    void totals_data();
    void totals() { checkCells(); }
    void recalculations_data();
    void recalculations() { checkCells(); }
    void numberFormats_data();
    void numberFormats();
    void expandSums_data();
    void expandSums();
    void appendRows_data();
    void appendRows();
    void colours_data();
    void colours();
    void modifiedFlag_data();
    void modifiedFlag();
    void routing_data();
    void routing();
    void sheetChanges_data();
    void sheetChanges();
    void progress_data();
    void progress();
    void randomSheets_data();
    void randomSheets();

private:
    // cellColumns declares the reference, sheet, ops and expected columns that checkCells fetches,
    // so the two must keep the same names and types.
    void cellColumns();
    void checkCells();
};

namespace {

// Every case runs once against the real document and once against the reference one, so
// the reference is held to the same expected values.
template<typename... T>
void addCase(const char *name, const T &...values)
{
    // Adds two rows per case, "name [real]" with false and "name [oracle]" with true, and the left
    // fold streams the remaining values after the flag in order, so the order of the arguments
    // must match the addColumn order of the table.
    for (const bool reference : {false, true})
        ((QTest::addRow("%s [%s]", name, reference ? "oracle" : "real") << reference)
            << ... << values);
}

template<class Check>
void withDocument(Check check)
{
    // The check is a generic lambda instantiated once for each document type, and both documents
    // get setupNew with empty arguments before it runs.
    QFETCH(bool, reference);
    if (reference) {
        oracle::Document doc;
        doc.setupNew({}, {});
        check(doc);
    } else {
        Document doc;
        doc.setupNew({}, {});
        check(doc);
    }
}

// Fills cells without starting any calculation, as loading or importing does.
void fill(GridClass &sheet, const Cells &cells)
{
    // A cell beyond the last row first grows the sheet to row + 1 rows, so a case can name any
    // row; a cell in row 45 of a fresh 51-row sheet causes no growth.
    sheet.beginUpdate();
    for (const Cell &cell : cells) {
        if (cell.row >= sheet.rowCount())
            sheet.setRowCount(cell.row + 1);
        sheet.setText(cell.column, cell.row, cell.text);
    }
    sheet.endUpdate();
}

// QRect takes x before y, so the column comes first; colours() paints before filling, so the
// values typed later meet the painted backgrounds.
void paint(GridClass &sheet, const Paints &paints)
{
    for (const Paint &p : paints)
        sheet.setBackground(QRect(p.column, p.row, 1, 1), p.color);
}

// Operations, blank-separated: L5 length of row 5, B5 total bars, W5 weight, J5 joints,
// A the full recalculation, S the recalculation of sums.
template<class Doc>
void run(Doc &doc, const QString &ops)
{
    // A and S need a progress sink, and NullProgress is used so that these operations report
    // nowhere.
    barlist::NullProgress progress;
    for (const QString &op : ops.split(u' ', Qt::SkipEmptyParts)) {
        // The row number is the text after the letter; for A and S it is empty, and toInt gives 0,
        // which those operations ignore.
        const int row = op.mid(1).toInt();
        switch (op[0].unicode()) {
        case u'L':
            doc.calculator().CalcRowLength(row);
            break;
        case u'B':
            doc.calculator().CalcTotalBars(row);
            break;
        case u'W':
            doc.calculator().CalcRowWeight(row);
            break;
        case u'J':
            doc.calculator().CalcTotalJoints(row);
            break;
        case u'A':
            doc.calculator().RecalcAll(progress);
            break;
        case u'S':
            doc.calculator().RecalcSums(progress);
            break;
        default:
            // QFAIL marks the case failed and returns from run, so the operations after an unknown
            // letter are not performed.
            QFAIL(qPrintable(QStringLiteral("unknown operation ") + op));
        }
    }
}

bool sameColor(const QColor &a, const QColor &b)
{
    // An invalid colour equals only another invalid one; valid colours compare on rgba, so alpha
    // counts as well.
    return a.isValid() == b.isValid() && (!a.isValid() || a.rgba() == b.rgba());
}

QString colorName(const QColor &c)
{
    // For example, Yellow prints as #ffffff00, and an invalid colour prints as "window".
    return c.isValid() ? c.name(QColor::HexArgb) : QStringLiteral("window");
}

// Only the listed cells are compared, and other cells may hold anything; QVERIFY2 returns at the
// first mismatch, so one message names one cell.
void compareCells(const GridClass &sheet, const Cells &expected)
{
    for (const Cell &cell : expected) {
        const QString actual = sheet.text(cell.column, cell.row);
        QVERIFY2(actual == cell.text,
            qPrintable(QStringLiteral("row %1 column %2: \"%3\", expected \"%4\"")
                           .arg(cell.row)
                           .arg(cell.column)
                           .arg(actual, cell.text)));
    }
}

// Converts the operation string and passes sheet, ops and expected in the column order set by
// cellColumns.
void cellCase(const char *name, const Cells &sheet, const char *ops, const Cells &expected)
{
    addCase(name, sheet, QString::fromLatin1(ops), expected);
}

} // namespace

void TestRowCalc::cellColumns()
{
    QTest::addColumn<bool>("reference");
    QTest::addColumn<Cells>("sheet");
    QTest::addColumn<QString>("ops");
    QTest::addColumn<Cells>("expected");
}

// The same fill, operations and comparison run for either document, so both must produce identical
// texts.
void TestRowCalc::checkCells()
{
    QFETCH(Cells, sheet);
    QFETCH(QString, ops);
    QFETCH(Cells, expected);
    withDocument([&](auto &doc) {
        fill(doc.sheet(), sheet);
        run(doc, ops);
        compareCells(doc.sheet(), expected);
    });
}

void TestRowCalc::lengths_data()
{
    // Lengths here show as the formula value divided by 1000 with the default three decimals, and
    // a name in a formula stands for its row's length times 1000: for example, 1200 × 2 = 2400
    // shows as 2.400.
    cellColumns();
    // Clean-up of the formula
    cellCase("full-width brackets", {{1, F, "（1000+200）*2"}}, "L1",
        {{1, F, "(1000+200)*2"}, {1, Len, "2.400"}, {1, Rem, ""}});
    // The full-width point becomes "." and the braces stay in the written-back text but count as
    // brackets: (1000.5 + 200) × 2 = 2401, giving 2.401.
    cellCase("full-width point and braces", {{1, F, "｛1000。5+200｝*2"}}, "L1",
        {{1, F, "{1000.5+200}*2"}, {1, Len, "2.401"}});
    // A missing closing bracket is appended at the end and a missing opening one is prepended at
    // the start, and the corrected text is written back.
    cellCase("closing bracket added", {{1, F, "1000+(200"}}, "L1",
        {{1, F, "1000+(200)"}, {1, Len, "1.200"}});
    cellCase("opening bracket added", {{1, F, "1000)+200"}}, "L1",
        {{1, F, "(1000)+200"}, {1, Len, "1.200"}});
    cellCase(
        "two brackets added", {{1, F, "((1000"}}, "L1", {{1, F, "((1000))"}, {1, Len, "1.000"}});
    // Unbalanced braces are not repaired, so the formula stays as typed and the row fails.
    cellCase("braces are not balanced", {{1, F, "{1000+200*2"}}, "L1",
        {{1, F, "{1000+200*2"}, {1, Len, ""}, {1, Rem, FormulaError}});
    // The "(" inside the square-bracket comment is counted, so ")" is appended, but once the
    // comment is dropped that bracket has no partner and evaluation fails.
    cellCase("brackets inside a comment are balanced too", {{1, F, "6000[(]+200"}}, "L1",
        {{1, F, "6000[(]+200)"}, {1, Len, ""}, {1, Rem, FormulaError}});
    // Blanks and CR/LF are ignored in evaluation: 1000 + 200 × 2 = 1400, giving 1.400.
    cellCase("spaces and line breaks", {{1, F, "1000 + 200\r\n*2"}}, "L1", {{1, Len, "1.400"}});
    // 2 × pi × 100 = 628.3, giving 0.628, and the formula text is kept as typed.
    cellCase("pi", {{1, F, "2*pi*100"}}, "L1", {{1, F, "2*pi*100"}, {1, Len, "0.628"}});
    // Upper-case PI is treated as a name, so it fails on a sheet without a row named PI and, as
    // the next case shows, reads the length of that row when one exists: 2 × 5 × 100 = 1000,
    // giving 1.000.
    cellCase(
        "PI alone is a name", {{1, F, "2*PI*100"}}, "L1", {{1, Len, ""}, {1, Rem, FormulaError}});
    cellCase("PI as a row name", {{1, Var, "PI"}, {1, Len, "0.005"}, {2, F, "2*PI*100"}}, "L2",
        {{2, Len, "1.000"}});
    // Once lower-case pi occurs, "Pi" is read as pi too: 314.159 + 3.142 = 317.3, giving 0.317.
    cellCase("lower-case pi turns every pi", {{1, F, "Pi*100+pi"}}, "L1", {{1, Len, "0.317"}});
    // d is the row's diameter: 6000 + 12.5 × 25 = 6312.5, which rounds half away from zero to
    // 6.313; with an empty diameter d counts as 0, giving 6.000.
    cellCase("diameter", {{1, Dia, "25"}, {1, F, "6000+12.5*d"}}, "L1", {{1, Len, "6.313"}});
    cellCase("empty diameter", {{1, F, "6000+12.5*d"}}, "L1", {{1, Len, "6.000"}});
    cellCase("upper-case D is a name", {{1, Dia, "25"}, {1, F, "6000+D"}}, "L1",
        {{1, Len, ""}, {1, Rem, FormulaError}});
    // The d inside Ld1 is still replaced by the diameter, turning it into L251, which names row 1:
    // 1000 + 1 = 1001, giving 1.001; the written-back formula keeps Ld1.
    cellCase("d inside a name",
        {{1, Var, "L251"}, {1, Len, "1.000"}, {2, Dia, "25"}, {2, F, "Ld1+1"}}, "L2",
        {{2, F, "Ld1+1"}, {2, Len, "1.001"}});
    // Text in square brackets is dropped from evaluation but kept in the formula.
    cellCase(
        "comment", {{1, F, "6000[梁长]+200"}}, "L1", {{1, F, "6000[梁长]+200"}, {1, Len, "6.200"}});
    // A row without a formula keeps no length and no weight from before.
    cellCase("comment-only formula", {{1, F, "[说明]"}, {1, Len, "5.000"}, {1, Wt, "9"}}, "L1",
        {{1, Len, ""}, {1, Wt, ""}});
    cellCase(
        "unclosed comment stays", {{1, F, "1000[x"}}, "L1", {{1, Len, ""}, {1, Rem, FormulaError}});

    // Rows without a length
    cellCase("star row", {{1, Mark, "*"}, {1, F, "1000"}, {1, Len, "5.000"}, {1, Wt, "9"}}, "L1",
        {{1, Len, ""}, {1, Wt, "9"}});
    cellCase(
        "summary mark is calculated", {{1, Mark, "∑"}, {1, F, "1000"}}, "L1", {{1, Len, "1.000"}});
    cellCase(
        "empty formula", {{1, Len, "5.000"}, {1, Wt, "9"}}, "L1", {{1, Len, ""}, {1, Wt, ""}});
    // On a star row, W1 leaves the weight as it was, although elsewhere a row with no length ends
    // with an empty weight.
    cellCase("summary row keeps its weight", {{1, Mark, "*"}, {1, F, "合计"}, {1, Wt, "9"}}, "L1 W1",
        {{1, Len, ""}, {1, Wt, "9"}});

    // Variables
    cellCase("variable", {{1, Var, "L1"}, {1, Len, "3.000"}, {2, F, "L1+500"}}, "L2",
        {{2, Len, "3.500"}});
    cellCase("letter case of a name", {{1, Var, "l1"}, {1, Len, "3.000"}, {2, F, "L1+500"}}, "L2",
        {{2, Len, "3.500"}});
    // A name resolves to the first row carrying it in any letter case: row 1 at 3.000 rather than
    // row 3 at 9.000, giving 3000 + 500.
    cellCase("first row of a name",
        {{1, Var, "L1"}, {1, Len, "3.000"}, {3, Var, "l1"}, {3, Len, "9.000"}, {2, F, "L1+500"}},
        "L2", {{2, Len, "3.500"}});
    // A name may refer to a later row and reads that row's current length: 1500 × 2 = 3000, giving
    // 3.000.
    cellCase("forward reference", {{1, F, "L2*2"}, {2, Var, "L2"}, {2, Len, "1.500"}}, "L1",
        {{1, Len, "3.000"}});
    // A named row without a length counts as 0, so 0 + 500 gives 0.500.
    cellCase("named row without a length", {{1, Var, "L1"}, {2, F, "L1+500"}}, "L2",
        {{2, Len, "0.500"}});
    // A row reads its own previous length: 1000 + 1000 = 2000, giving 2.000.
    cellCase("own previous length", {{1, Var, "L1"}, {1, Len, "1.000"}, {1, F, "L1+1000"}}, "L1",
        {{1, Len, "2.000"}});
    cellCase("unknown name", {{1, F, "X9+1"}, {1, Len, "5.000"}}, "L1",
        {{1, Len, ""}, {1, Rem, FormulaError}});
    // A non-numeric or blank length anywhere in the Len column fails this row even though the
    // formula never names it, and the foreign cell is left as it is.
    cellCase("length elsewhere that is not a number", {{1, F, "1000"}, {7, Len, "abc"}}, "L1",
        {{1, Len, ""}, {1, Rem, FormulaError}, {7, Len, "abc"}});
    cellCase("blank length elsewhere", {{1, F, "1000"}, {7, Len, " "}}, "L1",
        {{1, Len, ""}, {1, Rem, FormulaError}});

    // Remarks and the weight that follows
    cellCase("formula error removed", {{1, F, "1000"}, {1, Rem, FormulaError}}, "L1",
        {{1, Len, "1.000"}, {1, Rem, ""}});
    cellCase(
        "other remark stays", {{1, F, "1000"}, {1, Rem, "现场复核"}}, "L1", {{1, Rem, "现场复核"}});
    cellCase("sum remark stays", {{1, F, "1000"}, {1, Rem, SumError}}, "L1", {{1, Rem, SumError}});
    // On failure the length is cleared, the weight survives, and the user's remark is replaced by
    // the formula error.
    cellCase("failure keeps the weight",
        {{1, F, "1/0"}, {1, Len, "2.000"}, {1, Wt, "9"}, {1, Rem, "现场复核"}}, "L1",
        {{1, Len, ""}, {1, Wt, "9"}, {1, Rem, FormulaError}});
    // The weight follows at once: 6.313 × 3 × 3.85 = 72.91515, shown as 72.915; the total bars are
    // not recomputed by L.
    cellCase("weight after the length", {{1, F, "6313"}, {1, Tot, "3"}, {1, Unit, "3.85"}}, "L1",
        {{1, Len, "6.313"}, {1, Wt, "72.915"}, {1, Tot, "3"}});
}

void TestRowCalc::sums_data()
{
    // Rows 1 to 3 are named L1 to L3 with lengths 1, 2 and 3 (1000, 2000 and 3000 in formulas);
    // every sum sits in row 5 and must leave the remark empty.
    cellColumns();
    const Cells named {{1, Var, "L1"}, {1, Len, "1.000"}, {2, Var, "L2"}, {2, Len, "2.000"},
        {3, Var, "L3"}, {3, Len, "3.000"}};
    auto sum = [&](const char *name, const char *formula, const char *length) {
        cellCase(name, named + Cells {{5, F, formula}}, "L5", {{5, Len, length}, {5, Rem, ""}});
    };
    // 1000 + 2000 + 3000 = 6000, giving 6.000.
    sum("prefix form", "SUM(L)", "6.000");
    sum("range form", "SUM(L1:3)", "6.000");
    sum("single-name form", "SUM(L2)", "2.000");
    // 12.5 + 6000 + 6000 / 2 = 9012.5, giving 9.013.
    sum("sums with arithmetic", "12.5+SUM(L)+SUM(L1:3)/2", "9.013");
    // Names that do not match the prefix, including names that differ only in case, or that do not
    // exist, sum to 0 rather than failing.
    sum("prefix is case-sensitive", "SUM(l)", "0.000");
    sum("no such name", "SUM(L4)", "0.000");
    // A range whose end is below its start keeps only its first bound, L3.
    sum("range ending before its start", "SUM(L3:1)", "3.000");
    // A range without a prefix sums the numbers themselves: 1 + … + 51 = 1326, giving 1.326; 51 is
    // allowed on the 51-row sheet, and 52 in a later case fails.
    sum("range of numbers as long as the sheet", "SUM(1:51)", "1.326");
    // {6000 + 1} × 2 = 12002, giving 12.002.
    sum("braces after the sums", "{SUM(L)+1}*2", "12.002");
    cellCase("lower-case sum written back", named + Cells {{5, F, "sum(L1:3)"}}, "L5",
        {{5, F, "SUM(L1:3)"}, {5, Len, "6.000"}});
    // The row's own name counts with its previous length: 1 + 2 + 3 + 4, giving 10.000.
    cellCase("prefix form includes the row itself",
        named + Cells {{5, F, "SUM(L)"}, {5, Var, "L5"}, {5, Len, "4.000"}}, "L5",
        {{5, Len, "10.000"}});
    // A range that runs into a missing name fails, unlike the single missing name above, which
    // sums to 0.
    cellCase("range to a missing name", named + Cells {{5, F, "SUM(L1:4)"}}, "L5",
        {{5, Len, ""}, {5, Rem, FormulaError}});
    cellCase("range longer than the sheet", named + Cells {{5, F, "SUM(1:52)"}}, "L5",
        {{5, Len, ""}, {5, Rem, FormulaError}});

    // The prefix form sums names, bound to their first row in any letter case; the
    // single-name form sums the lengths of the rows carrying exactly that name.
    const Cells prefixed {{1, Var, "L"}, {1, Len, "1.000"}, {2, Var, "LA"}, {2, Len, "2.000"},
        {3, Var, "l7"}, {3, Len, "4.000"}, {4, Var, "L7"}, {4, Len, "8.000"}, {6, Var, "L7"},
        {6, Len, "16.000"}};
    cellCase(
        "prefix selects names", prefixed + Cells {{5, F, "SUM(L)"}}, "L5", {{5, Len, "9.000"}});
    // Only rows named exactly L7 are summed: 8 + 16 = 24, and the row named l7 is left out.
    cellCase("single name sums every row", prefixed + Cells {{5, F, "SUM(L7)"}}, "L5",
        {{5, Len, "24.000"}});

    // Subtotals: rows 2 and 3 named, read upwards from row 4 or downwards from row 1.
    const Cells block {{2, Var, "L1"}, {2, Len, "1.500"}, {3, Var, "L2"}, {3, Len, "2.500"}};
    // 2500 + 1500 = 4000, giving 4.000; when row 2 holds a SUMJ formula, reading stops before it
    // and only 2.500 remains.
    cellCase("SUMJ", block + Cells {{4, F, "SUMJ(L)"}}, "L4", {{4, Len, "4.000"}});
    cellCase("SUMJ single name", block + Cells {{4, F, "SUMJ(L2)"}}, "L4", {{4, Len, "2.500"}});
    cellCase("SUMJ stops at a SUMJ row", block + Cells {{2, F, "SUMJ(X)"}, {4, F, "SUMJ(L)"}}, "L4",
        {{4, Len, "2.500"}});
    cellCase("SUMJ stops at a SUMJA row", block + Cells {{2, F, "1+SUMJA(X)"}, {4, F, "SUMJ(L)"}},
        "L4", {{4, Len, "2.500"}});
    // The stop test matches the function name case-sensitively, so lower-case sumj in row 2 does
    // not stop the reading.
    cellCase("SUMJ stop is case-sensitive", block + Cells {{2, F, "sumj(X)"}, {4, F, "SUMJ(L)"}},
        "L4", {{4, Len, "4.000"}});
    cellCase("lower-case sumj", block + Cells {{4, F, "sumj(L)"}}, "L4",
        {{4, F, "SUMJ(L)"}, {4, Len, "4.000"}});
    // Downwards from row 1: 1500 + 2500 gives 4.000; a SUMJA formula in row 3 stops it after row 2
    // (1.500), while a SUMJ formula does not.
    cellCase("SUMJA", block + Cells {{1, F, "SUMJA(L)"}}, "L1", {{1, Len, "4.000"}});
    cellCase("SUMJA stops at a SUMJA row", block + Cells {{1, F, "SUMJA(L)"}, {3, F, "SUMJA(X)"}},
        "L1", {{1, Len, "1.500"}});
    cellCase("SUMJA passes a SUMJ row", block + Cells {{1, F, "SUMJA(L)"}, {3, F, "SUMJ(X)"}}, "L1",
        {{1, Len, "4.000"}});

    // Expansion errors end as formula errors.
    for (const char *formula : {"SUM()", "SUM(X:5)", "SUM(L1:2.5)", "SUMJ(L)+SUMJ(L)", "SUM+1"}) {
        cellCase(formula, named + Cells {{5, F, formula}, {5, Len, "5.000"}}, "L5",
            {{5, Len, ""}, {5, Rem, FormulaError}});
    }
}

void TestRowCalc::totals_data()
{
    // B1 sets the total bars to members × bars per member rounded up, with an empty member count
    // taken as 1.
    cellColumns();
    auto bars = [](const char *name, const Cells &row, const Cells &expected) {
        cellCase(name, row, "B1", expected);
    };
    // A bars-per-member expression is evaluated: 1 × (2 + 1) = 3.
    bars("bars per member expression", {{1, Per, "2+1"}}, {{1, Tot, "3"}, {1, Rem, ""}});
    // 4 × 1.1 = 4.4, rounded up to 5.
    bars("ceiling", {{1, Mem, "4"}, {1, Per, "1.1"}}, {{1, Tot, "5"}});
    // A product that is a whole number must stay that number: 25 × 1.2 gives 30 and 15 × 16.2
    // gives 243.
    bars("25 × 1.2", {{1, Mem, "25"}, {1, Per, "1.2"}}, {{1, Tot, "30"}});
    bars("15 × 16.2", {{1, Mem, "15"}, {1, Per, "16.2"}}, {{1, Tot, "243"}});
    // A member count that is not a number counts as 1, giving 1 × 2 = 2.
    bars("member count not a number", {{1, Mem, "abc"}, {1, Per, "2"}}, {{1, Tot, "2"}});
    // Rounding up goes toward positive infinity: -1.5 gives -1.
    bars("negative", {{1, Per, "-1.5"}}, {{1, Tot, "-1"}});
    bars("spaces removed", {{1, Per, "2 + 1"}}, {{1, Per, "2+1"}, {1, Tot, "3"}});
    // No bars per member: no count and no joints left from before.
    bars("blank", {{1, Per, "   "}, {1, Tot, "7"}}, {{1, Per, ""}, {1, Tot, ""}, {1, Rem, ""}});
    bars("empty", {{1, Tot, "7"}, {1, Joints, "9"}}, {{1, Tot, ""}, {1, Joints, ""}});
    bars("comment only", {{1, Per, "[c]"}, {1, Tot, "7"}}, {{1, Tot, ""}, {1, Rem, ""}});
    bars("comment", {{1, Per, "2[x]"}}, {{1, Tot, "2"}});
    bars("formula error removed", {{1, Per, "2"}, {1, Rem, FormulaError}}, {{1, Rem, ""}});
    // A failing expression leaves the total, the joints and the weight untouched and sets the
    // formula-error remark.
    bars("failure keeps the totals",
        {{1, Per, "1/0"}, {1, Tot, "7"}, {1, Joints, "9"}, {1, Len, "1.000"}, {1, Wt, "3"}},
        {{1, Tot, "7"}, {1, Joints, "9"}, {1, Wt, "3"}, {1, Rem, FormulaError}});
    // The bars-per-member expression gets none of the length formula's help: no names, no d, no
    // full-width brackets and no bracket balancing.
    bars("no names", {{1, Per, "x"}}, {{1, Tot, ""}, {1, Rem, FormulaError}});
    bars("no diameter", {{1, Dia, "25"}, {1, Per, "2*d"}}, {{1, Rem, FormulaError}});
    bars("no full-width brackets", {{1, Per, "（2）"}}, {{1, Rem, FormulaError}});
    bars("no bracket balancing", {{1, Per, "(2"}}, {{1, Rem, FormulaError}});
    // A lone line break is an error rather than an empty value, while line breaks around a number
    // are ignored.
    bars("line break only", {{1, Per, "\n"}, {1, Tot, "7"}},
        {{1, Tot, "7"}, {1, Rem, FormulaError}});
    bars("line breaks around", {{1, Per, "\n2\n"}}, {{1, Tot, "2"}, {1, Rem, ""}});
    // A total outside the representable range is treated as a failure and keeps the old total.
    bars("total beyond the range", {{1, Mem, "1e4930"}, {1, Per, "1000"}, {1, Tot, "7"}},
        {{1, Tot, "7"}, {1, Rem, FormulaError}});
    // Total 3 × 2 = 6, joints 6 × 2 = 12, and weight 6.313 × 6 × 3.85 = 145.8303, shown as 145.83,
    // since weights drop trailing zeros.
    bars("joints and weight follow",
        {{1, Mem, "3"}, {1, Per, "2"}, {1, Jpb, "2"}, {1, Len, "6.313"}, {1, Unit, "3.85"}},
        {{1, Tot, "6"}, {1, Joints, "12"}, {1, Wt, "145.83"}});

    // W1 multiplies length, total bars and unit weight; every case starts from a stale weight of 9
    // to show that it is overwritten.
    auto weight = [](const char *name, const char *length, const char *total, const char *unit,
                      const char *expected) {
        cellCase(name, {{1, Len, length}, {1, Tot, total}, {1, Unit, unit}, {1, Wt, "9"}}, "W1",
            {{1, Wt, expected}});
    };
    weight("weight", "6.313", "3", "3.85", "72.915");
    // A missing unit weight gives 0, and a missing total counts as 1: 2.5 × 1 × 2 = 5.
    weight("weight without unit weight", "6.313", "3", "", "0");
    weight("weight without total bars", "2.5", "", "2", "5");
    // An empty or blank length clears the weight, but a length that is not a number gives 0.
    weight("weight without length", "", "3", "2", "");
    weight("weight of a blank length", "  ", "3", "2", "");
    weight("weight of a length that is not a number", "abc", "3", "2", "0");
    // 1.0005 rounds half away from zero to 1.001.
    weight("weight rounded", "1.0005", "1", "1", "1.001");

    // J1 multiplies total bars by joints per bar; a missing operand gives 0, and 3 × 0.5 = 1.5
    // ends as 2.
    auto joints
        = [](const char *name, const char *total, const char *perBar, const char *expected) {
              cellCase(name, {{1, Tot, total}, {1, Jpb, perBar}}, "J1", {{1, Joints, expected}});
          };
    joints("joints", "3", "2", "6");
    joints("joints without joints per bar", "3", "", "0");
    joints("joints without total bars", "", "2", "0");
    joints("joints rounded", "3", "0.5", "2");
}

void TestRowCalc::recalculations_data()
{
    cellColumns();
    // A evaluates rows in order, so row 1 reads L2 before row 2 has a length: 0 + 1 = 1, giving
    // 0.001.
    cellCase("a later row counts as it stood", {{1, F, "L2+1"}, {2, Var, "L2"}, {2, F, "1000"}},
        "A", {{1, Len, "0.001"}, {2, Len, "1.000"}});
    // A also computes totals, weight and joints: 3 × 2 = 6 bars, 1 × 6 × 2 = 12 for weight, and 6
    // × 1 = 6 joints.
    cellCase("full recalculation does the totals",
        {{1, F, "1000"}, {1, Mem, "3"}, {1, Per, "2"}, {1, Unit, "2"}, {1, Jpb, "1"}}, "A",
        {{1, Len, "1.000"}, {1, Tot, "6"}, {1, Wt, "12"}, {1, Joints, "6"}});
    // One mark serves both formulas of a row: the sound one does not take it away.
    cellCase("invalid formula keeps its mark through a full recalculation",
        {{1, F, "3000+-2*d"}, {1, Per, "2"}}, "A",
        {{1, Len, ""}, {1, Tot, "2"}, {1, Rem, FormulaError}});
    cellCase("invalid bars keep the mark when the length is sound",
        {{1, Per, "2+"}, {1, F, "1000"}}, "A", {{1, Len, "1.000"}, {1, Rem, FormulaError}});
    // A writes back the same normalised texts that single-row operations do: upper-case SUM and
    // bars per member without blanks.
    cellCase("full recalculation normalises",
        {{1, Var, "L1"}, {1, F, "2000"}, {2, F, "sum(L)"}, {3, Per, "1 + 1"}}, "A",
        {{2, F, "SUM(L)"}, {2, Len, "2.000"}, {3, Per, "1+1"}, {3, Tot, "2"}});
    // A formula written back outside a notification is routed like an edit, so the row is
    // evaluated once more, now reading its own new length.
    cellCase("formula written back is evaluated again", {{1, Var, "L1"}, {1, F, "(L1+1"}}, "L1",
        {{1, F, "(L1+1)"}, {1, Len, "0.002"}});
    cellCase("formula unchanged is evaluated once", {{1, Var, "L1"}, {1, F, "(L1+1)"}}, "L1",
        {{1, Len, "0.001"}});
    // S leaves row 2, which has a length, and row 5, whose lower-case sum is not recognised, but
    // evaluates row 4 (SUM(L) is L1 alone, 2.000) and rows 3 and 6, which had no length; it leaves
    // row 3's total untouched.
    cellCase("recalculation of sums",
        {{1, Var, "L1"}, {1, Len, "2.000"}, {2, F, "1000"}, {2, Len, "5.000"}, {3, F, "1000"},
            {3, Per, "2"}, {3, Tot, "7"}, {4, F, "SUM(L)"}, {4, Len, "9.000"}, {5, F, "sum(L)"},
            {5, Len, "9.000"}, {6, F, "1/0"}, {6, Rem, "x"}},
        "S",
        {{2, Len, "5.000"}, {3, Len, "1.000"}, {3, Tot, "7"}, {4, Len, "2.000"}, {5, F, "sum(L)"},
            {5, Len, "9.000"}, {6, Rem, FormulaError}});
}

void TestRowCalc::numberFormats_data()
{
    // The number format is applied to lengths; row 2 multiplies row 1's length as shown, so
    // rounding in row 1 carries into row 2.
    QTest::addColumn<bool>("reference");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("formula"); // of row 1, named A1
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second"); // row 2: A1*3, from the length as shown

    auto format = [](const char *name, const char *pattern, const char *formula, const char *first,
                      const char *second) {
        addCase(name, QString::fromLatin1(pattern), QString::fromLatin1(formula),
            QString::fromLatin1(first), QString::fromLatin1(second));
    };
    // 1234.5678 shows as 1.235, and then 1235 × 3 = 3705, giving 3.705.
    format("0.000", "0.000", "1234.5678", "1.235", "3.705");
    // With 0.##, row 1 shows 1.23 and 1230 × 3 = 3690 shows as 3.69.
    format("0.##", "0.##", "1234.5678", "1.23", "3.69");
    format("0.######", "0.######", "1234.5678", "1.234568", "3.703704");
    format("0.### drops zeros", "0.###", "2500", "2.5", "7.5");
    // 1000.5 gives 1.0005, which rounds half away from zero to 1.001; 1001 × 3 gives 3.003, and
    // the negative case mirrors it.
    format("half away from zero", "0.000", "1000.5", "1.001", "3.003");
    format("negative half", "0.000", "-1000.5", "-1.001", "-3.003");
    // -0.001 rounds to zero and shows as "0", not "-0".
    format("negative zero", "0.##", "-1", "0", "0");
    // With an empty pattern the value is shown in full: 3703.7034 gives 3.7037034.
    format("no pattern", "", "1234.5678", "1.2345678", "3.7037034");
}

void TestRowCalc::numberFormats()
{
    // The format is set before the sheet is filled and before any evaluation.
    QFETCH(QString, format);
    QFETCH(QString, formula);
    QFETCH(QString, first);
    QFETCH(QString, second);
    withDocument([&](auto &doc) {
        doc.parameters.numberFormat = format;
        fill(doc.sheet(), {{1, F, formula}, {1, Var, "A1"}, {2, F, "A1*3"}});
        run(doc, QStringLiteral("L1 L2"));
        compareCells(doc.sheet(), {{1, Len, first}, {2, Len, second}});
    });
}

void TestRowCalc::expandSums_data()
{
    QTest::addColumn<bool>("reference");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("remark");

    // An empty remark means the expansion succeeded; a failed expansion returns the text unchanged
    // and writes the sum error into the row's remark.
    auto expand = [](const char *name, int row, const char *text, const char *result,
                      const QString &remark = {}) {
        addCase(name, row, QString::fromUtf8(text), QString::fromUtf8(result), remark);
    };
    // Rows 2 to 4 are named L1 to L3; see expandSums().
    expand("prefix form", 5, "SUM(L)", "(0+L1+L2+L3)");
    expand("range form", 5, "SUM(L1:3)", "(L1+L2+L3)");
    // The first bound keeps its leading zeros, while the following names use plain numbers.
    expand("range with leading zeros", 5, "SUM(X01:3)", "(X01+X2+X3)");
    expand("range without prefix", 5, "SUM(1:3)", "(1+2+3)");
    expand("range ending before its start", 5, "SUM(L3:1)", "(L3)");
    // The single-name form inlines lengths times 1000, and a length of 3.703704 is written with 20
    // significant digits as 3703.7040000000000002.
    expand("single-name form", 5, "SUM(L2)", "(0+2500)");
    expand("length needing 20 digits", 5, "SUM(L3)", "(0+3703.7040000000000002)");
    expand("several sums and braces", 5, "{SUM(L)+SUM(L2)}*2", "((0+L1+L2+L3)+(0+2500))*2");
    // SUMJ from row 5 takes rows 4, 3 and 2 in that order, and SUMJA from row 1 takes rows 2, 3
    // and 4.
    expand("SUMJ reads upwards", 5, "SUMJ(L)", "(0+3703.7040000000000002+2500+1500)");
    expand("SUMJA reads downwards", 1, "SUMJA(L)", "(0+1500+2500+3703.7040000000000002)");
    // From row 1, SUMJA finds L1 in row 2, while SUMJ finds nothing above and gives (0).
    expand("SUMJA and SUMJ", 1, "SUMJA(L1)-SUMJ(L1)", "(0+1500)-(0)");
    expand("empty sums", 5, "SUM(Q)+SUM(Q1)", "(0)+(0)");
    expand("no sums", 5, "{1+2}", "(1+2)");
    for (const char *text : {"SUM()", "SUM(X:5)", "SUM(X1:5.5)", "SUM(X1:)", "SUM(X1:-5)", "SUM",
             "SUM(L", "1+SUMJ(L)+SUMJ(L)", "SUMJA(L)+SUMJA(L)", "{SUM(L)+SUM()}", "SUMJ()"})
        expand(text, 5, text, text, SumError);
    // A range past the sheet's end expands without a remark; the evaluation rejects it later, as
    // the sums cases show.
    expand("range longer than the sheet", 5, "SUM(L1:60)", "SUM(L1:60)");
    expand("signed bound", 5, "SUM(X1:+3)", "SUM(X1:+3)", SumError);
    // A bound beyond 32 bits is accepted; since the range ends below its start, only the first
    // bound remains.
    expand("bound beyond 32 bits", 5, "SUM(99999999999:1)", "(99999999999)");
}

void TestRowCalc::expandSums()
{
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, result);
    QFETCH(QString, remark);
    withDocument([&](auto &doc) {
        // Rows 2 to 4 carry the names L1 to L3, leaving rows 1 and 5 free for SUMJA and SUMJ.
        fill(doc.sheet(),
            {{2, Var, "L1"}, {2, Len, "1.500"}, {3, Var, "L2"}, {3, Len, "2.500"}, {4, Var, "L3"},
                {4, Len, "3.703704"}});
        QCOMPARE(doc.calculator().ExpandSumFunctions(text, row), result);
        QCOMPARE(doc.sheet().text(Rem, row), remark);
    });
}

void TestRowCalc::appendRows_data()
{
    QTest::addColumn<bool>("reference");
    QTest::addColumn<Cells>("sheet");
    QTest::addColumn<QString>("ops");
    QTest::addColumn<int>("rows");

    // A fresh sheet has 51 rows; evaluating a formula in one of the last ten rows, row 41 or
    // later, appends ten rows, giving 61.
    auto append = [](const char *name, const Cells &sheet, const char *ops, int rows) {
        addCase(name, sheet, QString::fromLatin1(ops), rows);
    };
    append("row 45 of 51", {{45, F, "1000"}}, "L45", 61);
    append("row 41 of 51", {{41, F, "1000"}}, "L41", 61);
    append("row 40 of 51", {{40, F, "1000"}}, "L40", 51);
    // A failed evaluation still appends, but star rows and comment-only formulas do not.
    append("failed evaluation", {{45, F, "1/0"}}, "L45", 61);
    append("star row", {{45, Mark, "*"}, {45, F, "1000"}}, "L45", 51);
    append("comment only", {{45, F, "[c]"}}, "L45", 51);
    // The written-back "(1000)" is evaluated a second time, but the rows are appended only once.
    append("evaluated twice, appended once", {{45, F, "(1000"}}, "L45", 61);
    // A reaches rows 45 and 50 and appends ten rows once.
    append("full recalculation", {{45, F, "1000"}, {50, F, "1000"}}, "A", 61);
}

void TestRowCalc::appendRows()
{
    QFETCH(Cells, sheet);
    QFETCH(QString, ops);
    QFETCH(int, rows);
    withDocument([&](auto &doc) {
        fill(doc.sheet(), sheet);
        run(doc, ops);
        QCOMPARE(doc.sheet().rowCount(), rows);
    });
}

void TestRowCalc::colours_data()
{
    QTest::addColumn<bool>("reference");
    QTest::addColumn<Paints>("painted");
    QTest::addColumn<Cells>("sheet");
    QTest::addColumn<QString>("ops");
    QTest::addColumn<Paints>("expected");

    auto colours = [](const char *name, const Paints &painted, const Cells &sheet, const char *ops,
                       const Paints &expected) {
        addCase(name, painted, sheet, QString::fromLatin1(ops), expected);
    };
    // Red is painted first so that an untouched cell stays red and a cleared one returns to the
    // window colour.
    const Paints red {{1, Len, Red}, {1, Wt, Red}};
    colours("length and weight computed", {}, {{1, F, "1000"}}, "L1",
        {{1, Len, Yellow}, {1, Wt, Yellow}});
    // Rows whose length is cleared have the length background reset to the window colour, and
    // their weight keeps its colour.
    colours(
        "star row", red, {{1, Mark, "*"}, {1, F, "1000"}}, "L1", {{1, Len, Window}, {1, Wt, Red}});
    colours("empty formula", red, {}, "L1", {{1, Len, Window}, {1, Wt, Red}});
    colours("failure", red, {{1, F, "1/0"}}, "L1", {{1, Len, Red}, {1, Wt, Red}});
    colours("comment only", red, {{1, F, "[c]"}}, "L1", {{1, Len, Window}, {1, Wt, Red}});
    // W colours only the weight; B with an empty length changes neither colour.
    colours("weight", red, {{1, Len, "1.000"}}, "W1", {{1, Len, Red}, {1, Wt, Yellow}});
    colours("no weight without a length", red, {}, "W1", {{1, Wt, Red}});
    colours("total bars", red, {{1, Per, "2"}}, "B1", {{1, Len, Red}, {1, Wt, Red}});
    // Recalculations never colour the name cell; only typing a name does, as the routing cases
    // show.
    colours("names are not painted by a recalculation", {{1, Var, Red}},
        {{1, Var, "L1"}, {1, F, "1"}}, "A", {{1, Var, Red}});
}

void TestRowCalc::colours()
{
    QFETCH(Paints, painted);
    QFETCH(Cells, sheet);
    QFETCH(QString, ops);
    QFETCH(Paints, expected);
    withDocument([&](auto &doc) {
        // Painting comes before filling, so the calculation meets the painted backgrounds.
        paint(doc.sheet(), painted);
        fill(doc.sheet(), sheet);
        run(doc, ops);
        for (const Paint &p : expected) {
            const QColor actual = doc.sheet().style(p.column, p.row).backgroundColor();
            QVERIFY2(sameColor(actual, p.color),
                qPrintable(QStringLiteral("row %1 column %2: %3, expected %4")
                               .arg(p.row)
                               .arg(p.column)
                               .arg(colorName(actual), colorName(p.color))));
        }
    });
}

void TestRowCalc::modifiedFlag_data()
{
    QTest::addColumn<bool>("reference");
    QTest::addColumn<Cells>("sheet");
    QTest::addColumn<QString>("ops");
    QTest::addColumn<bool>("modified");

    // Modified means the calculation reported a change to the document, not that any cell was
    // written.
    auto flag = [](const char *name, const Cells &sheet, const char *ops, bool modified) {
        addCase(name, sheet, QString::fromLatin1(ops), modified);
    };
    flag("success", {{1, F, "1000"}}, "L1", true);
    flag("failure", {{1, F, "1/0"}}, "L1", true);
    // A sum expansion error counts as a change, since it writes the remark.
    flag("expansion error", {{1, F, "SUM()"}}, "L1", true);
    flag("star row", {{1, Mark, "*"}, {1, F, "1000"}}, "L1", false);
    flag("empty formula", {{1, Len, "1.000"}}, "L1", false);
    flag("comment only", {{1, F, "[c]"}}, "L1", false);
    // B, W and J write totals, weight and joints without reporting a change.
    flag("totals, weight and joints", {{1, Per, "2"}, {1, Len, "1.000"}, {1, Jpb, "1"}}, "B1 W1 J1",
        false);
    flag("full recalculation without formulas", {{1, Per, "2"}, {2, Mark, "*"}, {2, F, "1"}}, "A",
        false);
    flag("full recalculation", {{3, F, "1"}}, "A", true);
    // S reports only when it evaluates something: a row with a length and no SUM is left alone.
    flag("recalculation of sums with nothing to do", {{1, F, "1"}, {1, Len, "1.000"}}, "S", false);
    flag("recalculation of sums", {{1, F, "SUM(L)"}, {1, Len, "1.000"}}, "S", true);
}

void TestRowCalc::modifiedFlag()
{
    QFETCH(Cells, sheet);
    QFETCH(QString, ops);
    QFETCH(bool, modified);
    withDocument([&](auto &doc) {
        fill(doc.sheet(), sheet);
        // The calculation's own report: the document counts every cell change besides.
        bool flagged = false;
        // The real document counts every cell change, so its own flag would be set by fill; the
        // calculator's change handler is hooked instead. The reference document's modified flag
        // follows the calculation only.
        if constexpr (std::is_same_v<std::decay_t<decltype(doc)>, Document>)
            doc.calculator().setChangeHandler([&flagged] { flagged = true; });
        run(doc, ops);
        if constexpr (!std::is_same_v<std::decay_t<decltype(doc)>, Document>)
            flagged = doc.modified;
        QCOMPARE(flagged, modified);
    });
}

void TestRowCalc::routing_data()
{
    QTest::addColumn<bool>("reference");
    QTest::addColumn<Cells>("sheet");
    // Each typed cell goes through a normal setText, so the sheet's change notification decides
    // what is recomputed.
    QTest::addColumn<Cells>("typed"); // one setText each, in order
    QTest::addColumn<Cells>("expected");
    QTest::addColumn<Paints>("colours");

    // Row 1 holds stale results, so what was recomputed shows.
    const Cells stale {{1, F, "1000"}, {1, Len, "5.000"}, {1, Mem, "1"}, {1, Per, "2"},
        {1, Tot, "7"}, {1, Unit, "1"}, {1, Wt, "1"}, {1, Joints, "9"}, {2, F, "L1"},
        {2, Len, "9.000"}};
    auto route
        = [&](const char *name, const Cells &typed, const Cells &expected,
              const Paints &colours = {}) { addCase(name, stale, typed, expected, colours); };
    // Joints per bar recomputes only the joints: 7 × 2 = 14.
    route("joints per bar", {{1, Jpb, "2"}},
        {{1, Joints, "14"}, {1, Tot, "7"}, {1, Len, "5.000"}, {1, Wt, "1"}});
    // Bars per member recomputes the total (1 × 3), the joints (3 × empty = 0) and the weight (5 ×
    // 3 × 1 = 15), but not the length.
    route("bars per member", {{1, Per, "3"}},
        {{1, Tot, "3"}, {1, Joints, "0"}, {1, Wt, "15"}, {1, Len, "5.000"}});
    route("bars per member with blanks", {{1, Per, "2 + 1"}}, {{1, Per, "2+1"}, {1, Tot, "3"}});
    // Members 2 × 2 = 4 bars, then a weight of 5 × 4 × 1 = 20.
    route("member count", {{1, Mem, "2"}},
        {{1, Tot, "4"}, {1, Joints, "0"}, {1, Wt, "20"}, {1, Len, "5.000"}});
    // A formula recomputes the length and its weight, 2 × 7 × 1 = 14; row 2, which refers to the
    // unnamed L1, is not recomputed.
    route("formula", {{1, F, "2000"}},
        {{1, Len, "2.000"}, {1, Wt, "14"}, {1, Tot, "7"}, {1, Joints, "9"}, {2, Len, "9.000"}});
    // Typing a name paints it Lime and recomputes nothing, and clearing it restores the window
    // colour.
    route("name", {{1, Var, "L1"}}, {{2, Len, "9.000"}, {1, Len, "5.000"}}, {{1, Var, Lime}});
    route("name cleared", {{1, Var, "L1"}, {1, Var, ""}}, {}, {{1, Var, Window}});
    // Unit weight, diameter and remark edits start no calculation, so the stale weight of 1
    // remains.
    route("unit weight", {{1, Unit, "2"}}, {{1, Wt, "1"}});
    route("diameter", {{1, Dia, "25"}, {1, Dia, ""}}, {{1, Len, "5.000"}, {1, Wt, "1"}});
    route("remark", {{1, Rem, "x"}}, {{1, Len, "5.000"}, {1, Tot, "7"}, {1, Wt, "1"}});
    // Inside the notification the formula written back starts nothing: one evaluation.
    route("formula written back", {{3, Var, "L3"}, {3, F, "(L3+1"}},
        {{3, F, "(L3+1)"}, {3, Len, "0.001"}});
}

void TestRowCalc::routing()
{
    QFETCH(Cells, sheet);
    QFETCH(Cells, typed);
    QFETCH(Cells, expected);
    QFETCH(Paints, colours);
    withDocument([&](auto &doc) {
        fill(doc.sheet(), sheet);
        for (const Cell &cell : typed)
            doc.sheet().setText(cell.column, cell.row, cell.text);
        compareCells(doc.sheet(), expected);
        for (const Paint &p : colours)
            QVERIFY(sameColor(doc.sheet().style(p.column, p.row).backgroundColor(), p.color));
    });
}

void TestRowCalc::sheetChanges_data()
{
    QTest::addColumn<bool>("reference");
    QTest::addColumn<Change>("change");
    // Rows 1 and 2 are named L1 and L2 with lengths 1 and 2, and row 3 holds L1 + L2; "row" is
    // where that formula ends up.
    QTest::addColumn<int>("row"); // where the formula L1+L2 is after the change
    QTest::addColumn<QString>("length");

    auto change = [](const char *name, const Change &change, int row, const char *length) {
        addCase(name, change, row, QString::fromLatin1(length));
    };
    // Two rows inserted at row 1 move the formula to row 5, and the names follow: 1000 + 2000
    // gives 3.000.
    change(
        "rows inserted above", [](GridClass &s) { s.insertRows(1, 2); }, 5, "3.000");
    // Deleting row 1 removes L1, so the formula, now in row 2, fails.
    change(
        "row deleted above", [](GridClass &s) { s.deleteRows(1, 1); }, 2, "");
    // Inserting or deleting a column at Mem moves the name column, so no names are found where the
    // calculator reads them and the formula fails.
    change(
        "column inserted before the names", [](GridClass &s) { s.insertColumns(Mem, 1); }, 3, "");
    change(
        "column deleted before the names", [](GridClass &s) { s.deleteColumns(Mem, 1); }, 3, "");
    change(
        "name cleared", [](GridClass &s) { s.clearContents(QRect(Var, 1, 1, 1)); }, 3, "");
    // Copying row 2 over row 1 leaves two rows named L2 and none named L1.
    change(
        "row copied over", [](GridClass &s) { s.copyRows(2, 1, 1); }, 3, "");
    change(
        "lengths pasted",
        [](GridClass &s) {
            GridClass source;
            source.setColumnCount(1);
            source.setRowCount(2);
            source.setText(0, 0, QStringLiteral("5.000"));
            source.setText(0, 1, QStringLiteral("6.000"));
            s.pasteBlock(QPoint(Len, 1), source.copyBlock(QRect(0, 0, 1, 2)));
        },
        3, "11.000");
    change(
        "quiet rename",
        [](GridClass &s) {
            // Changes made inside beginUpdate and endUpdate send no per-cell notification, yet a
            // later evaluation must still see them: renaming to X1 fails, and a length of 4 gives
            // 6.000.
            s.beginUpdate();
            s.setText(Var, 1, QStringLiteral("X1"));
            s.endUpdate();
        },
        3, "");
    change(
        "quiet length",
        [](GridClass &s) {
            s.beginUpdate();
            s.setText(Len, 1, QStringLiteral("4.000"));
            s.endUpdate();
        },
        3, "6.000");
    change(
        "reloaded",
        [](GridClass &s) {
            // The sheet is saved, changed in a copy and reloaded; the later evaluation must read
            // the reloaded L2 of 7, giving 8.000.
            GridClass other;
            other.loadFromBytes(s.saveToBytes());
            other.setText(Len, 2, QStringLiteral("7.000"));
            s.loadFromBytes(other.saveToBytes());
        },
        3, "8.000");
}

// The sheet changes between two evaluations in ways other than typing: whatever the
// calculation keeps of the sheet must follow.
void TestRowCalc::sheetChanges()
{
    QFETCH(Change, change);
    QFETCH(int, row);
    QFETCH(QString, length);
    withDocument([&](auto &doc) {
        fill(doc.sheet(),
            {{1, Var, "L1"}, {1, Len, "1.000"}, {2, Var, "L2"}, {2, Len, "2.000"},
                {3, F, "L1+L2"}});
        // The first evaluation lets the calculator build whatever it keeps of the sheet before the
        // change.
        doc.calculator().CalcRowLength(3);
        QCOMPARE(doc.sheet().text(Len, 3), QStringLiteral("3.000"));
        change(doc.sheet());
        // The checks assume the change moved the formula to the expected row unchanged.
        QCOMPARE(doc.sheet().text(F, row), QStringLiteral("L1+L2"));
        doc.calculator().CalcRowLength(row);
        // A failed evaluation leaves an empty length together with the formula-error remark.
        compareCells(
            doc.sheet(), {{row, Len, length}, {row, Rem, length.isEmpty() ? FormulaError : ""}});
    });
}

namespace {

// Records the calls in order: status texts and show/hide in log, positions separately; statusText
// returns the last text set, starting from m_text's initial value.
class RecordingProgress : public barlist::ProgressSink
{
public:
    QString statusText() const override { return m_text; }
    void setStatusText(const QString &text) override
    {
        m_text = text;
        log << QStringLiteral("status ") + text;
    }
    void showProgress(int minimum, int maximum) override
    {
        log << QStringLiteral("show %1 %2").arg(minimum).arg(maximum);
    }
    void setProgress(int value) override { positions << value; }
    void hideProgress() override { log << QStringLiteral("hide"); }

    QStringList log;
    QList<int> positions;

private:
    // The expected log ends with this text set again, so the calculation restores the status it
    // read before starting.
    QString m_text = QStringLiteral("就绪");
};

} // namespace

void TestRowCalc::progress_data()
{
    QTest::addColumn<bool>("reference");
    QTest::addColumn<bool>("sums");
    QTest::addColumn<QString>("status");
    addCase("full recalculation", false, QStringLiteral("正在进行全部重算"));
    addCase("recalculation of sums", true, QStringLiteral("正在进行优化重算"));
}

void TestRowCalc::progress()
{
    QFETCH(bool, sums);
    QFETCH(QString, status);
    withDocument([&](auto &doc) {
        // A formula in row 50 makes both recalculations reach the last row and append ten rows,
        // giving 61.
        fill(doc.sheet(), {{50, F, "1000"}});
        RecordingProgress progress;
        if (sums)
            doc.calculator().RecalcSums(progress);
        else
            doc.calculator().RecalcAll(progress);
        QCOMPARE(doc.sheet().rowCount(), 61);
        // The range shown runs from 0 to the last row before the append, 50, even though rows are
        // added during the run.
        QCOMPARE(
            progress.log, (QStringList {"status " + status, "show 0 50", "hide", "status 就绪"}));
        // Positions may be given every few rows, but they only grow and end at the last row.
        QVERIFY(!progress.positions.isEmpty());
        QVERIFY(std::is_sorted(progress.positions.begin(), progress.positions.end()));
        QVERIFY(progress.positions.front() >= 1);
        QCOMPARE(progress.positions.back(), 50);
    });
}

// ---- random sheets, the real calculation against the reference one --------------------

namespace {

class SheetMaker
{
public:
    // The same seed always yields the same sequence, so a failing seed reproduces both the sheet
    // and every later edit.
    explicit SheetMaker(quint32 seed)
        : m_random(seed)
    {
    }

    // Uniform in [0, n), and n must be at least 1.
    int below(int n) { return int(m_random.bounded(quint32(n))); }
    bool chance(int percent) { return below(100) < percent; }
    template<typename T>
    T pick(std::initializer_list<T> items)
    {
        // Picks one item uniformly; each call consumes one draw from the generator.
        return items.begin()[below(int(items.size()))];
    }

    QString letterCase(QString text)
    {
        // With a 30% chance, each letter is independently made upper or lower case.
        if (chance(30)) {
            for (QChar &c : text)
                c = chance(50) ? c.toLower() : c.toUpper();
        }
        return text;
    }

    QString prefix() { return QString::fromLatin1(pick({"L", "X", "A", "Lb", "H", "L2"})); }
    // 15% bare prefix, otherwise a prefix followed by 1 to 12; the prefix L2 can yield names such
    // as L21.
    QString name() { return chance(15) ? prefix() : prefix() + QString::number(1 + below(12)); }
    QString number()
    {
        // A whole number from 100 to 8999, with a 20% chance of one decimal added.
        const QString whole = QString::number(100 + below(8900));
        return chance(20) ? whole + u'.' + QString::number(below(10)) : whole;
    }
    QString sumCall(const char *function)
    {
        // Mostly a prefix, which selects many rows.
        const QString argument = chance(60) ? prefix() : name();
        return letterCase(QString::fromLatin1(function)) + u'(' + argument + u')';
    }

    QString formula()
    {
        // Values 30 to 33 fall to the default and give an empty formula, so 4 of 34 formulas are
        // empty.
        switch (below(34)) {
        case 0:
        case 1:
            return number();
        case 2:
        case 3:
        case 4:
            return number() + u'+' + letterCase(name());
        case 5:
            return letterCase(name()) + QStringLiteral("*2-") + number();
        case 6:
            return pick({"（", "("}) + number() + u'+' + number() + pick({"）", ")", ""})
                + QStringLiteral("*2");
        case 7:
            return number() + QStringLiteral(")+") + number();
        case 8:
            return QStringLiteral("2*") + pick({"pi", "PI", "Pi"}) + u'*' + number();
        case 9:
            return number() + QStringLiteral("+12.5*d");
        case 10:
            return number() + QStringLiteral("[梁长(]+") + letterCase(name());
        case 11:
            return pick({"[说明]", "", "  "});
        case 12:
            return number() + QStringLiteral(" + ") + name() + QStringLiteral("\r\n");
        case 13:
            return u'{' + number() + u'+' + name() + QStringLiteral("}*2");
        case 14:
        case 15:
            return sumCall("SUM");
        case 16: {
            const int first = 1 + below(20);
            // The end runs from first − 2 to first + 5, so some ranges end before they start.
            return letterCase(QStringLiteral("sum")) + u'(' + prefix() + QString::number(first)
                + u':' + QString::number(first + below(8) - 2) + u')';
        }
        case 17:
            return number() + QStringLiteral("+SUM(") + prefix() + QStringLiteral(")+SUM(")
                + prefix() + QStringLiteral("1:8)/2");
        case 18:
            return sumCall("SUMJ");
        case 19:
            return sumCall("SUMJA");
        case 20:
        case 21:
            return letterCase(name()) + u'+' + number();
        case 22:
            // Inputs the sum expansion rejects, a range of numbers, and a range past the sheet's
            // end.
            return pick({"SUM()", "SUM(X:5)", "SUMJ(L)+SUMJ(L)", "SUM(1:4)", "SUM(L1:500)"});
        case 23:
            return pick({"1/0", "sqrt(-1)", "2^-1"});
        case 24:
            return letterCase(name()) + u'/' + name();
        case 25:
            return u'-' + number();
        case 26:
            return QStringLiteral("sqrt(") + name() + QStringLiteral("^2+") + number()
                + QStringLiteral("^2");
        case 27:
            return u'{' + sumCall("SUM") + QStringLiteral("+1}");
        case 28:
            // Odd inputs: a comment inside a sum, a nested unclosed sum, lower-case sumja, a bound
            // beyond 32 bits, a padded end bound, full-width brackets around a sum, and a sum
            // multiplied by pi.
            return pick({"[a]SUM([b]L)", "SUM(SUM(L)", "sumja(L)+1", "SUM(1:99999999999)",
                "SUM(X1:0003)", "（SUM（L）", "SUM(L)*pi"});
        case 29:
            return QStringLiteral("Ld") + QString::number(1 + below(3)) + u'+' + number();
        default:
            return QString();
        }
    }

    // Text for a cell of the given column as a user would type it.
    QString cellText(int column)
    {
        switch (column) {
        case F:
            return formula();
        case Var:
            // 20% of names are empty, which clears a name when typed.
            return chance(20) ? QString() : letterCase(name());
        case Mark:
            return pick({"*", "", "1-1", "∑"});
        case Len:
            // 30% empty, otherwise 0.000 to 8.999 with three decimals.
            return chance(30) ? QString() : QString::number(below(9000) / 1000.0, 'f', 3);
        case Dia:
            return pick({"", "8", "12", "25"});
        case Mem:
            return pick({"", "", "2", "3", "15", "25", "abc", "1.5"});
        case Per:
            return pick({"", "2", "2 + 1", "4/3", "1.1", "1.2", "16.2", "[c]", "2[x]", "1/0", "x",
                "(2", "2*2"});
        case Unit:
            return pick({"", "0.395", "0.617", "3.85", "2.47"});
        case Jpb:
            return pick({"", "", "1", "2", "0.5"});
        default:
            // Columns without their own generator get a digit from 0 to 4.
            return QString::number(below(5));
        }
    }

    QByteArray sheet(int rows)
    {
        // Row 0 is left as setupNewSheet made it, and the random rows run from 1 to rows.
        GridClass sheet;
        setupNewSheet(sheet, {}, {});
        sheet.setRowCount(rows + 1);
        for (int r = 1; r <= rows; ++r) {
            if (chance(5))
                sheet.setText(Mark, r, pick({"*", "*", "∑"}));
            // The order of the setText calls fixes the order of the draws, so changing it changes
            // every seeded sheet.
            for (const int column : {Dia, F, Mem, Per, Unit, Jpb})
                sheet.setText(column, r, cellText(column));
            if (chance(40))
                sheet.setText(Len, r, cellText(Len));
            if (chance(20))
                sheet.setText(Tot, r, QString::number(below(20)));
            if (chance(10))
                sheet.setText(Rem, r, pick({"公式错误", "现场复核", "SUM中变量非法"}));
            if (chance(55))
                sheet.setText(Var, r, letterCase(name()));
        }
        // A length that is not a number spoils every evaluation until its own row is
        // recalculated.
        if (chance(30))
            sheet.setText(Len, 1 + below(rows), pick({"abc", " "}));
        // The sheet goes out as bytes, so both documents load identical content.
        return sheet.saveToBytes();
    }

    QRandomGenerator m_random;
};

// Control characters written out, so a message stays on its line.
QString shown(QString text)
{
    // Replaces CR and LF with visible escapes.
    return text.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
}

QString rowSummary(const GridClass &sheet, int row)
{
    // Used in difference messages to identify a row by its mark, formula and name in the reference
    // document.
    return QStringLiteral("row %1: mark \"%2\" formula \"%3\" name \"%4\"")
        .arg(row)
        .arg(shown(sheet.text(Mark, row)), shown(sheet.text(F, row)), shown(sheet.text(Var, row)));
}

// Every difference between the two documents, at most `limit` of them described.
// `realFlagged`: the calculation of `real` reported a change (its change handler ran).
QStringList differences(
    Document &real, bool realFlagged, oracle::Document &reference, int limit = 12)
{
    // The differences are collected in order: row count, change report, then cell texts and
    // colours over the rows both sheets have.
    QStringList found;
    const GridClass &a = real.sheet();
    const GridClass &b = reference.sheet();
    if (a.rowCount() != b.rowCount())
        found << QStringLiteral("row count %1, reference %2").arg(a.rowCount()).arg(b.rowCount());
    // Compares the real calculator's change handler with the reference document's modified flag.
    if (realFlagged != reference.modified)
        found << QStringLiteral("modified %1, reference %2")
                     .arg(realFlagged)
                     .arg(reference.modified);
    const int rows = std::min(a.rowCount(), b.rowCount());
    // Stops once the limit is reached; the row-count and modified lines count toward it.
    for (int r = 0; r < rows && found.size() < limit; ++r) {
        // Only the real sheet's column count is walked.
        for (int c = 0; c < a.columnCount() && found.size() < limit; ++c) {
            if (a.text(c, r) != b.text(c, r)) {
                found << QStringLiteral("row %1 column %2: \"%3\", reference \"%4\"; %5")
                             .arg(r)
                             .arg(c)
                             .arg(shown(a.text(c, r)), shown(b.text(c, r)), rowSummary(b, r));
            }
            const QColor ca = a.style(c, r).backgroundColor();
            const QColor cb = b.style(c, r).backgroundColor();
            if (!sameColor(ca, cb)) {
                found << QStringLiteral("row %1 column %2: colour %3, reference %4; %5")
                             .arg(r)
                             .arg(c)
                             .arg(colorName(ca), colorName(cb), rowSummary(b, r));
            }
        }
    }
    return found;
}

} // namespace

void TestRowCalc::randomSheets_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("rows");
    // Seeds 1 to 12 give sheets of 130 to 460 rows (100 + 30 × seed).
    for (const quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u})
        QTest::addRow("seed %u", seed) << seed << int(100 + seed * 30);
}

void TestRowCalc::randomSheets()
{
    QFETCH(quint32, seed);
    QFETCH(int, rows);
    SheetMaker maker(seed);
    const QByteArray bytes = maker.sheet(rows);
    // The format is drawn from the same generator after the sheet, so the seed fixes it as well.
    const QString format = maker.pick({"0.000", "0.##", "0.######", "0.###", "0.####", "0.#####"});

    Document real;
    oracle::Document reference;
    QVERIFY(real.sheet().loadFromBytes(bytes));
    QVERIFY(reference.sheet().loadFromBytes(bytes));
    // Both documents must use the same format before the first recalculation.
    real.parameters.numberFormat = reference.parameters.numberFormat = format;
    // The document counts every cell change; the calculation's own report is compared.
    bool realFlagged = false;
    // Loading counted as a change in the reference document, so its flag is cleared, and the real
    // calculator's report is hooked from here on.
    real.calculator().setChangeHandler([&realFlagged] { realFlagged = true; });
    reference.modified = false;

    // False, after reporting, when the documents differ.
    auto same = [&](const QString &step) {
        const QStringList found = differences(real, realFlagged, reference);
        if (found.isEmpty())
            return true;
        // qFail records the failure with a location, and the caller then returns, so the later
        // steps do not run on diverged documents.
        QTest::qFail(
            qPrintable(
                QStringLiteral("seed %1, format %2, after %3:\n  ").arg(seed).arg(format, step)
                + found.join(QStringLiteral("\n  "))),
            __FILE__, __LINE__);
        return false;
    };
    // The same edit on both sides.
    auto both = [&](const std::function<void(GridClass &)> &edit) {
        // The real sheet is edited first, then the reference sheet.
        edit(real.sheet());
        edit(reference.sheet());
    };

    barlist::NullProgress progress;
    real.calculator().RecalcAll(progress);
    reference.calculator().RecalcAll(progress);
    if (!same(QStringLiteral("the full recalculation")))
        return;

    // Typing, and the other ways a sheet changes between two evaluations.
    for (int edit = 0; edit < 80; ++edit) {
        const int rowCount = real.sheet().rowCount();
        // Rows are drawn from 1 to rowCount − 1, so row 0 is never edited; the row count is read
        // again each time because edits insert and delete rows.
        const int row = 1 + maker.below(rowCount - 1);
        const int other = 1 + maker.below(rowCount - 1);
        const int count = 1 + maker.below(3);
        // Formulas are drawn three times as often and names twice; the other columns once each.
        const int column = maker.pick({F, F, F, Mem, Per, Var, Var, Jpb, Dia, Unit, Mark, Len});
        const QString text = maker.cellText(column);
        QString step;
        // Values 0 to 5 pick a structural change, and the remaining 14 of 20 pick plain typing.
        switch (maker.below(20)) {
        case 0:
            step = QStringLiteral("inserting %1 rows at %2").arg(count).arg(row);
            both([&](GridClass &s) { s.insertRows(row, count); });
            break;
        case 1:
            step = QStringLiteral("deleting %1 rows at %2").arg(count).arg(row);
            both([&](GridClass &s) { s.deleteRows(row, count); });
            break;
        case 2:
            step = QStringLiteral("a quiet write of \"%1\" into row %2 column %3")
                       .arg(shown(text))
                       .arg(row)
                       .arg(column);
            // Both writes happen inside one update, so no per-cell notification starts a
            // calculation, and the row's length is emptied as well.
            both([&](GridClass &s) {
                s.beginUpdate();
                s.setText(column, row, text);
                s.setText(Len, row, QString());
                s.endUpdate();
            });
            break;
        case 3:
            step = QStringLiteral("clearing %1 rows at %2 from column %3")
                       .arg(count)
                       .arg(row)
                       .arg(column);
            // Clears a block three columns wide from the drawn column over count rows.
            both([&](GridClass &s) { s.clearContents(QRect(column, row, 3, count)); });
            break;
        case 4:
            step = QStringLiteral("copying %1 rows from %2 to %3").arg(count).arg(row).arg(other);
            both([&](GridClass &s) { s.copyRows(row, count, other, 1); });
            break;
        case 5:
            step = QStringLiteral("pasting %1 rows from %2 to %3 at column %4")
                       .arg(count)
                       .arg(row)
                       .arg(other)
                       .arg(column);
            both([&](GridClass &s) {
                // Copies eight columns from the formula column at the source row and pastes them
                // at another row and column, possibly overlapping the source.
                s.pasteBlock(QPoint(column, other), s.copyBlock(QRect(F, row, 8, count)));
            });
            break;
        default:
            step = QStringLiteral("typing \"%1\" into row %2 column %3")
                       .arg(shown(text))
                       .arg(row)
                       .arg(column);
            both([&](GridClass &s) { s.setText(column, row, text); });
        }
        if (!same(step))
            return;
    }

    // S and then A run after the edits, so any difference in the cached state surfaces here if not
    // earlier.
    real.calculator().RecalcSums(progress);
    reference.calculator().RecalcSums(progress);
    if (!same(QStringLiteral("the recalculation of sums")))
        return;
    real.calculator().RecalcAll(progress);
    reference.calculator().RecalcAll(progress);
    if (!same(QStringLiteral("the second full recalculation")))
        return;

    // A column inserted between the formulas and the names, then removed again.
    const int column = 7 + maker.below(7);
    both([&](GridClass &s) { s.insertColumns(column, 1); });
    real.calculator().RecalcAll(progress);
    reference.calculator().RecalcAll(progress);
    if (!same(QStringLiteral("inserting column %1 and recalculating").arg(column)))
        return;
    both([&](GridClass &s) { s.deleteColumns(column, 1); });
    real.calculator().RecalcAll(progress);
    reference.calculator().RecalcAll(progress);
    if (!same(QStringLiteral("deleting column %1 and recalculating").arg(column)))
        return;
}

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestRowCalc)
#include "tst_rowcalc.moc"
