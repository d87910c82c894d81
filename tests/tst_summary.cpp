/*
 * Tests the weight summary from a sheet built by fillDocument through buildSummary to its text
 * lines, the filled table, rows inserted into the sheet, an xlsx workbook and the command-line
 * tool. Workbooks are checked by running a python3 script with openpyxl and parsing its JSON
 * output; the command-line tool runs as a separate process through runProgram. init gives each
 * test function a new temporary folder. Every file a test writes goes through path() into that
 * folder.
 */
#include "barlist/Columns.h"
#include "barlist/Progress.h"
#include "document/Document.h"
#include "grid/GridClass.h"
#include "reports/Summary.h"

#include "FileSizeLimit.h"

#include "ProgramRun.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUndoStack>

#include <QtTest>

using namespace barlist;
using namespace reports;
using namespace Qt::Literals::StringLiterals;

// The weight summary: its groups and total, the summary table, the insertion into the
// sheet as one undo step, the workbook read back by openpyxl, and bartally-cli summary.
class TestSummary : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test function. Replacing m_dir destroys the previous
    // QTemporaryDir, which removes its folder.
    void init();

    // Groups and total
    void groups_data();
    void groups();
    void progressShown();

    // The table and the sheet
    void table_data();
    void table();
    void insertion_data();
    void insertion();

    // Workbooks
    void workbookReadBack();
    void failedExportKeepsTarget_data();
    void failedExportKeepsTarget();

    // bartally-cli summary
    void cliPrintsSummary_data();
    void cliPrintsSummary();
    void cliWorkbook();
    void cliErrors_data();
    void cliErrors();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Only valid after init has made m_dir.
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

// Needed so addColumn<SummaryKind> and QFETCH can carry the enum through the test data.
Q_DECLARE_METATYPE(reports::SummaryKind)

namespace {

// Single characters U+E000 to U+E003. The grade case pairs g0 to g3 with the names 一级钢 to 四级钢.
const QString g0 = QString(QChar(0xE000));
const QString g1 = QString(QChar(0xE001));
const QString g2 = QString(QChar(0xE002));
const QString g3 = QString(QChar(0xE003));
// Taken from the code's own SummaryTotalName, so the expected lines follow whatever name the total
// row uses.
const QString kTotal = QString::fromUtf16(SummaryTotalName);

// One entry of a fixture sheet: member, grade, diameter, weight.
using Entries = QList<QStringList>;

// Keys A, B, A, C, B by grade and diameter and by member alike.
const Entries kMixed {{u"KL1"_s, g1, u"12"_s, u"1.5"_s}, {u"KL2"_s, g1, u"14"_s, u"2"_s},
    {u"KL1"_s, g1, u"12"_s, u"0.25"_s}, {u"KL3"_s, g2, u"12"_s, u"3"_s},
    {u"KL2"_s, g1, u"14"_s, u"4"_s}};

// A new document with the entries in rows 1, 2, ...; nothing calculated.
void fillDocument(document::Document &doc, const Entries &entries)
{
    // Starts a blank document; only the four columns below are then filled.
    doc.setupNew({}, {});
    grid::GridClass &s = doc.sheet();
    s.beginUpdate();
    // Row 0 keeps the captions and entries start at row 1. The sheet is grown but never shrunk.
    s.setRowCount(std::max(s.rowCount(), int(entries.size()) + 1));
    for (int r = 1; r <= entries.size(); ++r) {
        const QStringList &e = entries[r - 1];
        // value() returns an empty string for a missing field, so a short entry leaves the rest of
        // its cells empty.
        s.setText(ColMember, r, e.value(0));
        s.setText(ColGrade, r, e.value(1));
        s.setText(ColDiameter, r, e.value(2));
        s.setText(ColWeight, r, e.value(3));
    }
    s.endUpdate();
    // Tests start with an empty history, so no fixture edit can be undone.
    s.undoStack()->clear();
}

// "name<TAB>weight" per group, the total last: what bartally-cli prints.
QStringList lines(const Summary &summary)
{
    QStringList out;
    for (const SummaryGroup &g : summary.groups)
        out << g.name + u'\t' + summaryWeightText(g.weight);
    return out << kTotal + u'\t' + summaryWeightText(summary.total);
}

QStringList sheetText(const grid::GridClass &sheet)
{
    // Row 0 is included, so index r of the result is sheet row r; insertion relies on this.
    QStringList rows;
    for (int r = 0; r < sheet.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < sheet.columnCount(); ++c)
            cells << sheet.text(c, r);
        rows << cells.join(u'\t');
    }
    return rows;
}

// What openpyxl, an independent reader, finds in a workbook: sheet names, the cells of the
// first sheet as [type, value], column widths by letter and the bold flags of row 1.
const char *const kReadWorkbook = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
print(json.dumps({
    "sheets": wb.sheetnames,
    "cells": [[[type(c.value).__name__, c.value] for c in row] for row in ws.iter_rows()],
    "widths": {k: d.width for k, d in ws.column_dimensions.items()},
    "bold": [bool(c.font.b) for c in ws[1]],
}, ensure_ascii=False))
)";

QJsonObject readWorkbook(const QString &file)
{
    // The script is passed with -c and the workbook becomes sys.argv[1].
    const Run run
        = runProgram(u"/usr/bin/python3"_s, {u"-c"_s, QLatin1String(kReadWorkbook), file});
    if (run.status != 0) {
        qWarning(
            "openpyxl on %s: status %d: %s", qPrintable(file), run.status, run.err.constData());
        // An empty object is returned on failure. Callers check isEmpty, or the comparisons that
        // follow fail on missing values.
        return {};
    }
    return QJsonDocument::fromJson(run.out).object();
}

// A cell from readWorkbook(): its value, and in `type` the Python type name.
QJsonValue cell(const QJsonObject &book, int row, int column, QString *type = nullptr)
{
    // Each cell arrives as a [type name, value] pair.
    const QJsonArray c = book["cells"].toArray()[row].toArray()[column].toArray();
    if (type)
        *type = c[0].toString();
    // A Python None comes through json.dumps as null, which is what the empty-cell checks look
    // for.
    return c[1];
}

bool isNumber(const QJsonObject &book, int row, int column)
{
    QString type;
    cell(book, row, column, &type);
    // openpyxl gives numeric cells as int or float; text cells have another type name.
    return type == u"int" || type == u"float";
}

QByteArray readAll(const QString &file)
{
    QFile f(file);
    // An unreadable file yields an empty array, which never equals the expected contents.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    // Succeeds only when every byte is written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

void TestSummary::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Points the variable at the fresh folder for the running process.
    qputenv("BARTALLY_HOME", m_dir->path().toLocal8Bit());
}

void TestSummary::groups_data()
{
    QTest::addColumn<SummaryKind>("kind");
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QStringList>("expected"); // "name<TAB>weight", the total last

    // kMixed has keys (g1,12) in rows 1 and 3, (g1,14) in rows 2 and 5, and (g2,12) in row 4.
    // Ordering by each key's last row gives (g1,12), (g2,12), (g1,14), with weights 1.5 + 0.25 =
    // 1.75, 3 and 2 + 4 = 6.
    QTest::newRow("diameter: order of each key's last row")
        << SummaryKind::Diameter << kMixed
        << QStringList {
               g1 + u"12\t1.75"_s, g2 + u"12\t3"_s, g1 + u"14\t6"_s, kTotal + u"\t10.75"_s};
    // KL1 last appears in row 3, KL3 in row 4 and KL2 in row 5, so this is the order.
    QTest::newRow("member: order of each key's last row")
        << SummaryKind::Member << kMixed
        << QStringList {u"KL1\t1.75"_s, u"KL3\t3"_s, u"KL2\t6"_s, kTotal + u"\t10.75"_s};
    // The key is the grade text followed by the diameter text. Row 3 (g1 + "1", "2") therefore
    // merges with row 4 (g1, "12"): 1 + 2 = 3. The two rows with an empty part stay out of both
    // the groups and the total: 3 + 4 = 7.
    QTest::newRow("diameter: grade text then diameter text, both needed")
        << SummaryKind::Diameter
        << Entries {{u"KL1"_s, g1, u""_s, u"5"_s}, {u"KL1"_s, u""_s, u"12"_s, u"5"_s},
               {u"KL1"_s, g1 + u"1"_s, u"2"_s, u"1"_s}, {u"KL1"_s, g1, u"12"_s, u"2"_s},
               {u"KL1"_s, g1 + g2, u"12"_s, u"4"_s}}
        << QStringList {g1 + u"12\t3"_s, g1 + g2 + u"12\t4"_s, kTotal + u"\t7"_s};
    // The skipped row's 5 is also left out of the total.
    QTest::newRow("member: rows without a member left out")
        << SummaryKind::Member
        << Entries {{u""_s, g1, u"12"_s, u"5"_s}, {u"KL1"_s, g1, u"12"_s, u"1"_s}}
        << QStringList {u"KL1\t1"_s, kTotal + u"\t1"_s};
    // "2kg" counts 0, not 2, so only a whole number counts. KL2 keeps a group even though its only
    // weight is not a number.
    QTest::newRow("weights that are not numbers count 0")
        << SummaryKind::Member
        << Entries {{u"KL1"_s, g1, u"12"_s, u"abc"_s}, {u"KL1"_s, g1, u"12"_s, u""_s},
               {u"KL1"_s, g1, u"12"_s, u"2kg"_s}, {u"KL1"_s, g1, u"12"_s, u"1.5"_s},
               {u"KL2"_s, g1, u"12"_s, u"x"_s}}
        << QStringList {u"KL1\t1.5"_s, u"KL2\t0"_s, kTotal + u"\t1.5"_s};
    // Each 0.0004 shows as 0. The total, 0, is the sum of the shown values; the raw 0.0008 would
    // show as 0.001.
    QTest::newRow("groups rounded to 0 add up to 0")
        << SummaryKind::Diameter
        << Entries {{u"KL1"_s, g1, u"12"_s, u"0.0004"_s}, {u"KL1"_s, g1, u"14"_s, u"0.0004"_s}}
        << QStringList {g1 + u"12\t0"_s, g1 + u"14\t0"_s, kTotal + u"\t0"_s};
    // Each 0.0006 shows as 0.001, and the total is 0.002; the raw 0.0012 would show as 0.001.
    QTest::newRow("the total adds the weights as shown")
        << SummaryKind::Diameter
        << Entries {{u"KL1"_s, g1, u"12"_s, u"0.0006"_s}, {u"KL1"_s, g1, u"14"_s, u"0.0006"_s}}
        << QStringList {g1 + u"12\t0.001"_s, g1 + u"14\t0.001"_s, kTotal + u"\t0.002"_s};
    // Groups follow g0, g1, g2 order, not row order. The g1 + g2 cell adds its 10 to both groups,
    // so g2 = 3 + 10 = 13 and the total 1 + 10 + 13 = 24 counts it twice. Empty and "HRB400" cells
    // stay out, and "abc" adds 0 to g0.
    QTest::newRow("grade: symbol order, a cell with two symbols in both, others out")
        << SummaryKind::Grade
        << Entries {{u"KL1"_s, g2, u"12"_s, u"3"_s}, {u"KL1"_s, g0, u"12"_s, u"1"_s},
               {u"KL1"_s, g1 + g2, u"12"_s, u"10"_s}, {u"KL1"_s, u""_s, u"12"_s, u"100"_s},
               {u"KL1"_s, u"HRB400"_s, u"12"_s, u"50"_s}, {u"KL1"_s, g0, u"12"_s, u"abc"_s}}
        << QStringList {
               g0 + u"一级钢\t1"_s, g1 + u"二级钢\t10"_s, g2 + u"三级钢\t13"_s, kTotal + u"\t24"_s};
    // A grade that appears in a row gets a group even when its weight counts 0.
    QTest::newRow("grade: a group found weighs 0")
        << SummaryKind::Grade << Entries {{u"KL1"_s, g3, u"12"_s, u"x"_s}}
        << QStringList {g3 + u"四级钢\t0"_s, kTotal + u"\t0"_s};
    // Every kind on an empty sheet yields only the total line.
    for (const auto &[kind, name] : {std::pair {SummaryKind::Diameter, "diameter"},
             {SummaryKind::Grade, "grade"}, {SummaryKind::Member, "member"}})
        QTest::addRow("%s: empty sheet, total only", name)
            << kind << Entries {} << QStringList {kTotal + u"\t0"_s};
}

void TestSummary::groups()
{
    QFETCH(SummaryKind, kind);
    QFETCH(Entries, entries);
    QFETCH(QStringList, expected);
    document::Document doc;
    fillDocument(doc, entries);
    barlist::NullProgress progress;
    const Summary summary = buildSummary(doc.sheet(), kind, progress);
    QCOMPARE(summary.kind, kind);
    QCOMPARE(lines(summary), expected);
}

// The window's progress bar runs over the rows and is hidden at the end.
void TestSummary::progressShown()
{
    document::Document doc;
    fillDocument(doc, {});
    // 3000 rows are numbered 0 to 2999. This gives the range the first event must announce and the
    // position the last update must reach.
    doc.sheet().setRowCount(3000);
    RecordingProgress progress;
    buildSummary(doc.sheet(), SummaryKind::Member, progress);
    QVERIFY(progress.events.size() >= 3);
    QCOMPARE(progress.events.first(), u"show 0 2999"_s);
    QCOMPARE(progress.events.last(), u"hide"_s);
    QCOMPARE(progress.events[progress.events.size() - 2], u"at 2999"_s);
    int previous = 0;
    // Only the events between "show" and "hide" are read; mid(3) strips "at ". Positions may
    // repeat but never go back.
    for (qsizetype i = 1; i < progress.events.size() - 1; ++i) {
        const int at = progress.events[i].mid(3).toInt();
        QVERIFY2(at >= previous && at <= 2999, qPrintable(progress.events[i]));
        previous = at;
    }
}

void TestSummary::table_data()
{
    QTest::addColumn<SummaryKind>("kind");
    // 0 is read as "no size of its own": the name cells then use the table's size.
    QTest::addColumn<int>("namePoints"); // of the group names; 0: the table's own size
    QTest::newRow("by diameter") << SummaryKind::Diameter << 13;
    QTest::newRow("by grade") << SummaryKind::Grade << 13;
    QTest::newRow("by member") << SummaryKind::Member << 0;
}

void TestSummary::table()
{
    QFETCH(SummaryKind, kind);
    QFETCH(int, namePoints);
    // The total 3.5 is given directly rather than summed, so the table must show the value it is
    // handed.
    const Summary summary {kind, {{g1 + u"12"_s, 1.5}, {g1 + u"14"_s, 2}}, 3.5};
    grid::GridClass table;
    fillSummaryTable(table, summary);

    QCOMPARE(table.columnCount(), 5);
    // One caption row, two group rows and one total row.
    QCOMPARE(table.rowCount(), 4);
    const QStringList captions {u"序号"_s, u"名称"_s, u"规格"_s, u"重量(kg)"_s, u"备注"_s};
    const QList<int> widths {30, 200, 100, 80, 100};
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(table.text(c, 0), captions[c]);
        QCOMPARE(table.columnWidth(c), widths[c]);
    }
    QCOMPARE(table.defaultRowHeight(), 21);
    QCOMPARE(table.rowHeight(0), 21);
    QCOMPARE(table.rowHeight(1), 21);

    using grid::HAlign;
    for (int r = 1; r <= 2; ++r) {
        QCOMPARE(table.style(SummaryNameColumn, r).hAlign, HAlign::Left);
        QCOMPARE(table.style(SummarySpecColumn, r).hAlign, HAlign::Left);
        QVERIFY(table.style(SummarySpecColumn, r).wrap);
        QCOMPARE(table.style(SummaryWeightColumn, r).hAlign, HAlign::Right);
        QCOMPARE(table.style(SummaryRemarksColumn, r).hAlign, HAlign::Left);
        QCOMPARE(table.style(SummaryWeightColumn, r).backgroundColor(), QColor(0xff, 0xff, 0xe1));
        QCOMPARE(table.style(SummaryNameColumn, r).fontSize, namePoints);
        // The number column stays empty in every data row.
        QCOMPARE(table.text(SummaryNumberColumn, r), QString()); // the grid numbers the rows
        QCOMPARE(table.text(SummaryNameColumn, r), summary.groups[size_t(r - 1)].name);
        QCOMPARE(table.text(SummaryWeightColumn, r),
            summaryWeightText(summary.groups[size_t(r - 1)].weight));
    }
    QCOMPARE(table.text(SummaryNameColumn, 3), kTotal);
    QCOMPARE(table.text(SummaryWeightColumn, 3), u"3.5"_s);
    // In the total row every cell from the name column on carries the highlight, but the number
    // cell has no background.
    QVERIFY(!table.style(SummaryNumberColumn, 3).backgroundColor().isValid());
    for (int c = SummaryNameColumn; c < 5; ++c)
        QCOMPARE(table.style(c, 3).backgroundColor(), QColor(0x00, 0xff, 0xff));
    QCOMPARE(table.style(SummaryWeightColumn, 3).hAlign, HAlign::Right);

    // Filled again for another summary, nothing of the first stays.
    fillSummaryTable(table, Summary {kind, {}, 0});
    // Refilling with no groups leaves only captions and total. The reset font size and background
    // show that no style from the first fill remains.
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.text(SummaryNameColumn, 1), kTotal);
    QCOMPARE(table.text(SummaryWeightColumn, 1), u"0"_s);
    QCOMPARE(table.style(SummaryNameColumn, 1).fontSize, 0);
    QCOMPARE(table.style(SummaryNameColumn, 1).backgroundColor(), QColor(0x00, 0xff, 0xff));
}

void TestSummary::insertion_data()
{
    QTest::addColumn<SummaryKind>("kind");
    QTest::addColumn<QString>("prefix");
    // The prefix, with its full-width colon and space, is part of the expected formula text of
    // each inserted row.
    QTest::newRow("by diameter") << SummaryKind::Diameter << u"直径汇总： "_s;
    QTest::newRow("by grade") << SummaryKind::Grade << u"等级汇总： "_s;
    QTest::newRow("by member") << SummaryKind::Member << u"构件汇总： "_s;
}

// Each insertion puts the groups above the first entry as marked rows, as one step of the
// history that undo takes back whole.
void TestSummary::insertion()
{
    QFETCH(SummaryKind, kind);
    QFETCH(QString, prefix);
    document::Document doc;
    fillDocument(doc, kMixed);
    grid::GridClass &sheet = doc.sheet();
    // Setting the unit weight and a formula makes the sheet compute each row. It also replaces the
    // kMixed weights, so the summary is built from computed values.
    for (int r = 1; r <= kMixed.size(); ++r) { // real entries, calculated as typed
        sheet.setText(ColUnitWeight, r, u"0.888"_s);
        sheet.setText(ColFormula, r, u"1000+%1"_s.arg(r));
    }
    QCOMPARE(sheet.text(ColLength, 1), u"1.001"_s);
    // 1.001 × 0.888 = 0.888888, shown as 0.889.
    QCOMPARE(sheet.text(ColWeight, 1), u"0.889"_s);
    barlist::NullProgress progress;
    const Summary summary = buildSummary(sheet, kind, progress);
    const int n = int(summary.groups.size());
    // Diameter and member give three groups and grade gives two, so every case inserts at least
    // two rows per step.
    QVERIFY(n >= 2);

    QUndoStack *history = sheet.undoStack();
    history->clear();
    // Clearing both here means the counts and the modified flag below come from insertSummary
    // alone.
    doc.setModified(false);
    const QStringList original = sheetText(sheet);
    // Undo is checked against the saved bytes as well as the text, which catches changes that the
    // text alone does not show.
    const QByteArray originalBytes = sheet.saveToBytes();
    insertSummary(doc, summary);
    QCOMPARE(history->count(), 1);
    QVERIFY(doc.isModified());
    const QStringList once = sheetText(sheet);
    insertSummary(doc, summary);
    QCOMPARE(history->count(), 2);
    // Each insertion adds one row per group and no total row, hence 2n.
    QCOMPARE(sheet.rowCount(), int(original.size()) + 2 * n);

    for (int r = 1; r <= 2 * n; ++r) {
        // The second insertion sits above the first and both carry the same groups, so row r holds
        // group (r - 1) % n. With n = 3, rows 1–3 and 4–6 each hold groups 0, 1, 2.
        const SummaryGroup &group = summary.groups[size_t((r - 1) % n)];
        QStringList expected(sheet.columnCount());
        expected[ColMark] = u"*"_s;
        expected[ColFormula] = prefix + group.name;
        expected[ColWeight] = summaryWeightText(group.weight);
        // No length computed from the text and no formula error: a summary row.
        QCOMPARE(sheetText(sheet)[r], expected.join(u'\t'));
    }
    QCOMPARE(sheet.text(ColMember, 2 * n + 1), u"KL1"_s); // the former first entry
    // The entry is pushed down by 2n rows but keeps its computed length.
    QCOMPARE(sheet.text(ColLength, 2 * n + 1), u"1.001"_s);

    history->undo();
    QCOMPARE(sheetText(sheet), once);
    history->undo();
    QCOMPARE(sheetText(sheet), original);
    QCOMPARE(sheet.saveToBytes(), originalBytes);

    insertSummary(doc, Summary {kind, {}, 0}); // nothing to insert, no step
    // A pushed step would have dropped the two undone steps and moved the index to 1. Index 0
    // shows that nothing was pushed.
    QCOMPARE(history->index(), 0);
    QCOMPARE(sheetText(sheet), original);
}

// The table goes into the workbook as shown, captions bold, row numbers and weights as
// numbers, the columns as wide as on screen; an existing file is replaced and nothing is left
// beside it.
void TestSummary::workbookReadBack()
{
    document::Document doc;
    fillDocument(doc, kMixed);
    barlist::NullProgress progress;
    const Summary summary = buildSummary(doc.sheet(), SummaryKind::Diameter, progress);
    const QString target = path(u"汇总.xlsx"_s);
    // An existing file at the target checks that the export replaces it.
    QVERIFY(writeAll(target, "old"));

    QString error;
    QVERIFY2(exportSummary(summary, target, &error), qPrintable(error));
    // Only the target remains in the folder, so no other file is left beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList {u"汇总.xlsx"_s});
    const QJsonObject book = readWorkbook(target);
    QVERIFY(!book.isEmpty());
    QCOMPARE(book["sheets"].toArray(), QJsonArray {u"Sheet1"_s});
    // The captions, three groups and the total make 5 rows.
    QCOMPARE(book["cells"].toArray().size(), 5);

    const QStringList captions {u"序号"_s, u"名称"_s, u"规格"_s, u"重量(kg)"_s, u"备注"_s};
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(cell(book, 0, c).toString(), captions[c]);
        QVERIFY(book["bold"].toArray()[c].toBool());
    }
    const QStringList names {g1 + u"12"_s, g2 + u"12"_s, g1 + u"14"_s, kTotal};
    const QList<double> weights {1.75, 3, 6, 10.75};
    double sum = 0;
    for (int r = 1; r <= 4; ++r) {
        QVERIFY(isNumber(book, r, 0));
        QCOMPARE(cell(book, r, 0).toInt(), r);
        QCOMPARE(cell(book, r, 1).toString(), names[r - 1]);
        QVERIFY2(isNumber(book, r, 3), qPrintable(u"row %1"_s.arg(r)));
        QCOMPARE(cell(book, r, 3).toDouble(), weights[r - 1]);
        // The spec and remarks cells are empty, so openpyxl reads them as None, which arrives as
        // null.
        QVERIFY(cell(book, r, 2).isNull());
        QVERIFY(cell(book, r, 4).isNull());
        if (r < 4)
            sum += cell(book, r, 3).toDouble();
    }
    // The exact compare holds because 1.75 + 3 + 6 = 10.75 is exact in binary floating point.
    QCOMPARE(sum, cell(book, 4, 3).toDouble());
    const QJsonObject widths = book["widths"].toObject();
    for (const auto &[column, pixels] : {std::pair {"A", 30}, {"B", 200}, {"D", 80}}) {
        const double width = widths[QLatin1String(column)].toDouble();
        // openpyxl widths are checked against pixels / 7 within 1. For example, 200 pixels should
        // read close to 28.6.
        QVERIFY2(qAbs(width - pixels / 7.0) < 1, qPrintable(u"%1: %2"_s.arg(column).arg(width)));
    }

    // A column widened on screen is as wide in the workbook.
    QVERIFY2(exportSummary(summary, target, &error, {30, 350, 100, 80, 100}), qPrintable(error));
    const double widened = readWorkbook(target)["widths"].toObject()["B"].toDouble();
    // The name column widened to 350 pixels should read close to 350 / 7 = 50.
    QVERIFY2(qAbs(widened - 50) < 1, qPrintable(QString::number(widened)));
}

void TestSummary::failedExportKeepsTarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("existing"); // what is there first: "file", "folder" or nothing
    QTest::addColumn<bool>("fullDisk");
    // Each case fails in a different way: a missing parent folder, a folder at the target's name,
    // or a write cut off at 16 bytes.
    QTest::newRow("folder missing") << u"none/sum.xlsx"_s << QString() << false;
    QTest::newRow("a folder in the way") << u"sum.xlsx"_s << u"folder"_s << false;
    QTest::newRow("disk full") << u"sum.xlsx"_s << u"file"_s << true;
}

void TestSummary::failedExportKeepsTarget()
{
    QFETCH(QString, target);
    QFETCH(QString, existing);
    QFETCH(bool, fullDisk);
    const QString file = path(target);
    if (existing == u"file")
        QVERIFY(writeAll(file, "old"));
    else if (existing == u"folder")
        QVERIFY(QDir(m_dir->path()).mkdir(target));
    const QStringList before
        = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const Summary summary {SummaryKind::Member, {{u"KL1"_s, 1}}, 1};

    QString error;
    bool exported = false;
    {
        // The block limits its lifetime to the export call, so the checks below can read files
        // freely.
        std::unique_ptr<FileSizeLimit> full;
        if (fullDisk) {
            full = std::make_unique<FileSizeLimit>(16);
            QVERIFY(full->ok());
        }
        exported = exportSummary(summary, file, &error);
    }
    QVERIFY(!exported);
    // The error must name the target in the platform's native separators.
    QVERIFY2(error.contains(QDir::toNativeSeparators(file)), qPrintable(error));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    if (existing == u"file")
        QCOMPARE(readAll(file), QByteArray("old"));
    if (existing == u"folder")
        QVERIFY(QFileInfo(file).isDir());
}

void TestSummary::cliPrintsSummary_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("expected");
    // Without --by the tool sums by diameter, printing one "name<TAB>weight" line per group plus
    // the total, as lines() builds them.
    QTest::newRow("by diameter, the default")
        << QStringList {}
        << g1 + u"12\t1.75\n"_s + g2 + u"12\t3\n"_s + g1 + u"14\t6\n"_s + kTotal + u"\t10.75\n"_s;
    // Every kMixed row with g1 adds to its group: 1.5 + 2 + 0.25 + 4 = 7.75.
    QTest::newRow("by grade") << QStringList {u"--by"_s,
        u"grade"_s} << g1 + u"二级钢\t7.75\n"_s + g2 + u"三级钢\t3\n"_s + kTotal + u"\t10.75\n"_s;
    QTest::newRow("by member") << QStringList {u"--by"_s, u"member"_s}
                               << u"KL1\t1.75\nKL3\t3\nKL2\t6\n"_s + kTotal + u"\t10.75\n"_s;
}

void TestSummary::cliPrintsSummary()
{
    QFETCH(QStringList, options);
    QFETCH(QString, expected);
    document::Document doc;
    fillDocument(doc, kMixed);
    QVERIFY(doc.saveAs(path(u"in.BTL"_s)));
    const Run run = runProgram(QStringLiteral(BARTALLY_CLI),
        QStringList {u"summary"_s, path(u"in.BTL"_s)} + options, m_dir->path());
    QVERIFY2(run.status == 0, run.err.constData());
    QCOMPARE(QString::fromUtf8(run.out), expected);
    // A successful run writes nothing to standard error.
    QCOMPARE(run.err, QByteArray());
}

void TestSummary::cliWorkbook()
{
    document::Document doc;
    fillDocument(doc, kMixed);
    QVERIFY(doc.saveAs(path(u"in.BTL"_s)));
    const QString out = path(u"out.xlsx"_s);
    const Run run = runProgram(QStringLiteral(BARTALLY_CLI),
        {u"summary"_s, path(u"in.BTL"_s), u"--by"_s, u"member"_s, u"-o"_s, out}, m_dir->path());
    QVERIFY2(run.status == 0, run.err.constData());
    // With -o the summary goes to the workbook and nothing is printed.
    QCOMPARE(run.out, QByteArray());
    const QJsonObject book = readWorkbook(out);
    // The captions, groups KL1, KL3 and KL2, and the total make 5 rows.
    QCOMPARE(book["cells"].toArray().size(), 5);
    QCOMPARE(cell(book, 1, 1).toString(), u"KL1"_s);
    QCOMPARE(cell(book, 4, 1).toString(), kTotal);
    QCOMPARE(cell(book, 4, 3).toDouble(), 10.75);
}

void TestSummary::cliErrors_data()
{
    QTest::addColumn<QStringList>("args"); // after "summary"; @ stands for the folder
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // on standard error, or standard output for status 0

    // File errors end with status 1; usage errors below end with 64.
    QTest::newRow("missing file") << QStringList {u"@/none.BTL"_s} << 1 << u"@/none.BTL"_s;
    QTest::newRow("unwritable workbook")
        << QStringList {u"@/in.BTL"_s, u"-o"_s, u"@/no/out.xlsx"_s} << 1 << u"@/no/out.xlsx"_s;
    QTest::newRow("unknown kind") << QStringList {u"@/in.BTL"_s, u"--by"_s, u"size"_s} << 64
                                  << u"usage:"_s;
    QTest::newRow("kind missing") << QStringList {u"@/in.BTL"_s, u"--by"_s} << 64 << u"usage:"_s;
    QTest::newRow("no file") << QStringList {u"--by"_s, u"grade"_s} << 64 << u"usage:"_s;
    QTest::newRow("unknown option") << QStringList {u"@/in.BTL"_s, u"-x"_s} << 64 << u"usage:"_s;
    QTest::newRow("help") << QStringList {u"--help"_s} << 0 << u"usage:"_s;
}

void TestSummary::cliErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    document::Document doc;
    fillDocument(doc, kMixed);
    QVERIFY(doc.saveAs(path(u"in.BTL"_s)));
    // Every argument and the message get the real folder in place of @.
    args.replaceInStrings(u"@"_s, m_dir->path());
    message.replace(u"@"_s, m_dir->path());

    const Run run = runProgram(
        QStringLiteral(BARTALLY_CLI), QStringList {u"summary"_s} + args, m_dir->path());
    QCOMPARE(run.status, status);
    // Only --help succeeds; its usage text goes to standard output.
    const QString shown = QString::fromUtf8(status == 0 ? run.out : run.err);
    QVERIFY2(shown.contains(message), qPrintable(shown));
    if (status != 0)
        QCOMPARE(run.out, QByteArray());
    // A failed -o must not leave the missing "no" folder behind.
    QVERIFY(!QFileInfo::exists(path(u"no"_s)));
}

QTEST_MAIN(TestSummary)
#include "tst_summary.moc"
