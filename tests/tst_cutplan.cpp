#include "barlist/Columns.h"
#include "barlist/RowCalc.h"
#include "document/Document.h"
#include "grid/GridClass.h"
#include "plan/PlanCheck.h"
#include "plan/Splice.h"
#include "reports/CutPlan.h"
#include "reports/CutPlanWindow.h"
#include "reports/PlanReport.h"
#include "settings/IniFile.h"
#include "settings/PlanSettings.h"
#include "yard/OffcutYard.h"
#include "yard/YardDialog.h"

#include "ProgramRun.h"
#include "ScriptedPrompt.h"

#include <QApplication>
#include <QTableWidget>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QComboBox>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUndoStack>

#include <QtTest>

#include <map>
#include <random>

#include <signal.h>
#include <sys/stat.h>

using namespace barlist;
using namespace reports;
using namespace Qt::Literals::StringLiterals;

// The cutting plan of a bar list: which rows it takes, the plan at row level, its settings,
// the tab-separated lines, the printed and workbook forms read back, bartally-cli plan and
// the window.
class TestCutPlan : public QObject
{
    Q_OBJECT

private slots:
    void init();

    // Input
    void rowsTaken();
    void countsNotNumbers_data();
    void countsNotNumbers();
    void groupsInOrder();

    // The plan
    void everyRowCutExactly();
    void knownPlanAsLines();
    void cancelledBeforeStart();
    void drawingShowsKerf_data();
    void drawingShowsKerf();
    void tableFillCountsProgress();
    void workbookCells();

    // Settings
    void stockLists_data();
    void stockLists();
    void settingsFile();
    void badSettingsFile_data();
    void badSettingsFile();

    // bartally-cli plan
    void cliLines();
    void cliErrors_data();
    void cliErrors();
    void cliPdfAndWorkbook();
    void cliShortPiecesRepeatable();
    void cliInterrupted();
    void cliYard();
    void splices();

    // The window
    void windowPlansAndExports();
    void windowRefusesBadSettings();
    void windowYard();
    void yardDialog();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

namespace {

const QString g1 = QString(QChar(0xE001));
const QString g2 = QString(QChar(0xE002));

// One entry: mark, member, grade, diameter, length (m), total bars, remarks, unit weight.
using Entries = QList<QStringList>;

void fillDocument(document::Document &doc, const Entries &entries)
{
    doc.setupNew({}, {});
    grid::GridClass &s = doc.sheet();
    s.beginUpdate();
    s.setRowCount(std::max(s.rowCount(), int(entries.size()) + 1));
    const int columns[] = {ColMark, ColMember, ColGrade, ColDiameter, ColLength, ColTotalBars,
        ColRemarks, ColUnitWeight};
    for (int r = 1; r <= entries.size(); ++r) {
        for (int i = 0; i < entries[r - 1].size() && i < 8; ++i)
            s.setText(columns[i], r, entries[r - 1][i]);
    }
    s.endUpdate();
    s.undoStack()->clear();
}

// `rows` rows of short pieces, 100..1,099 mm with 1 to 3 each, in `groups` diameters.
Entries shortPieceRows(unsigned seed, int rows, int groups = 1)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> length(100, 1099), count(1, 3);
    Entries entries;
    for (int r = 0; r < rows; ++r) {
        entries.append({QString::number(r + 1), u"L"_s, g1, QString::number(8 + 2 * (r % groups)),
            QString::number(length(rng) / 1000.0, 'f', 3), QString::number(count(rng))});
    }
    return entries;
}

const char *const kReadWorkbook = R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(json.dumps([[c for c in row] for row in ws.iter_rows(values_only=True)], default=str))
)";

QJsonArray readWorkbook(const QString &file)
{
    const Run run
        = runProgram(u"/usr/bin/python3"_s, {u"-c"_s, QLatin1String(kReadWorkbook), file});
    if (run.status != 0)
        qWarning("openpyxl on %s: %s", qPrintable(file), run.err.constData());
    return QJsonDocument::fromJson(run.out).array();
}

} // namespace

void TestCutPlan::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestCutPlan::rowsTaken()
{
    document::Document doc;
    fillDocument(doc,
        {
            {u"1"_s, u"KL1"_s, g1, u"12"_s, u"5.95"_s, u"4"_s}, // 5950 mm as it is
            {u"2"_s, u"KL1"_s, g1, u"12"_s, u"5.9501"_s, u"2"_s}, // rounded up to 5951
            {u"*"_s, u"直径汇总"_s, g1, u"12"_s, u"1"_s, u"1"_s}, // a summary row
            {u"∑"_s, u""_s, g1, u"12"_s, u"1"_s, u"1"_s},
            {u"3"_s, u"KL2"_s, g1, u"12"_s, u""_s, u"3"_s,
                QString::fromUtf16(barlist::FormulaErrorRemark)},
            {u"4"_s, u"KL2"_s, g1, u"12"_s, u"abc"_s, u"3"_s}, // a length that is no number
            {u"5"_s, u"KL3"_s, g1, u"12"_s, u"2"_s, u"0"_s}, // no bars
            {u"6"_s, u"KL3"_s, u""_s, u"12"_s, u"2"_s, u"5"_s}, // no grade
            {u"7"_s, u"KL4"_s, g1, u"12"_s, u"12.5"_s, u"2"_s}, // longer than any stock bar
            {u"8"_s, u"KL4"_s, g1, u"12"_s, u"12"_s, u"1"_s}, // exactly the longest
        });
    const PlanInput input = collectPlanInput(doc.sheet(), plan::Settings {});
    QCOMPARE(input.markedRows, 2);
    QCOMPARE(input.faultyRows, 2);
    QCOMPARE(input.groups.size(), size_t(1));
    QList<QPair<int, int>> pieces; // row, mm
    for (const PlanPiece &p : input.groups[0].pieces)
        pieces.append({p.row, p.length});
    QCOMPARE(pieces, (QList<QPair<int, int>> {{1, 5950}, {2, 5951}, {10, 12000}}));
    QCOMPARE(input.tooLong.size(), size_t(1));
    QCOMPARE(input.tooLong[0].second.row, 9);
    QCOMPARE(input.tooLong[0].second.length, 12500);
    QCOMPARE(input.tooLong[0].second.count, 2);

    // The joint goes to the lines and the table, not into the plan.
    const CutPlanResult result = planCuts(input, plan::Settings {});
    QVERIFY(planTsv(result).contains(u"# joint\t"_s + g1 + u"12\trow 9\t7\tKL4\t12500\t2\n"_s));
    QCOMPARE(result.pieces(), 7);
}

void TestCutPlan::countsNotNumbers_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("faulty");

    QTest::newRow("inf") << u"inf"_s << 1;
    QTest::newRow("-inf") << u"-inf"_s << 1;
    QTest::newRow("nan") << u"nan"_s << 1;
    QTest::newRow("beyond a double") << u"1e400"_s << 1;
    QTest::newRow("a word") << u"abc"_s << 1;
    QTest::newRow("beyond any list") << u"1e13"_s << 1;
    QTest::newRow("none") << u""_s << 0;
    QTest::newRow("zero") << u"0"_s << 0;
}

// A count that is no usable number leaves its row out, counted in "# left out".
void TestCutPlan::countsNotNumbers()
{
    QFETCH(QString, count);
    QFETCH(int, faulty);
    document::Document doc;
    fillDocument(doc,
        {{u"1"_s, u""_s, g1, u"12"_s, u"6"_s, u"2"_s},
            {u"2"_s, u""_s, g1, u"12"_s, u"3"_s, count}});
    const PlanInput input = collectPlanInput(doc.sheet(), plan::Settings {});
    QCOMPARE(input.faultyRows, faulty);
    QCOMPARE(input.groups.size(), size_t(1));
    QCOMPARE(input.groups[0].pieces.size(), size_t(1));
    const QString lines = planTsv(planCuts(input, plan::Settings {}));
    QCOMPARE(lines.contains(u"# left out\t0 summary rows\t1 rows with errors\n"_s), faulty == 1);
}

void TestCutPlan::groupsInOrder()
{
    document::Document doc;
    fillDocument(doc,
        {{u"1"_s, u""_s, g2, u"10"_s, u"3"_s, u"1"_s}, {u"2"_s, u""_s, g1, u"25"_s, u"3"_s, u"1"_s},
            {u"3"_s, u""_s, g2, u"8"_s, u"3"_s, u"1"_s},
            {u"4"_s, u""_s, g1, u"8"_s, u"3"_s, u"1"_s},
            {u"5"_s, u""_s, g2, u"10"_s, u"4"_s, u"1"_s}});
    const PlanInput input = collectPlanInput(doc.sheet(), plan::Settings {});
    QStringList names;
    for (const PlanGroupInput &g : input.groups)
        names << groupName(g.grade, g.diameter) + u':' + QString::number(g.pieces.size());
    QCOMPARE(names, (QStringList {g1 + u"8:1"_s, g1 + u"25:1"_s, g2 + u"8:1"_s, g2 + u"10:2"_s}));
}

void TestCutPlan::everyRowCutExactly()
{
    // Many rows share lengths: the pieces handed to the patterns add up row by row.
    Entries entries;
    for (int i = 0; i < 60; ++i) {
        entries.append({QString::number(i + 1), u"M%1"_s.arg(i % 7), i % 3 ? g1 : g2,
            QString::number(12 + 2 * (i % 2)), QString::number(0.8 + 0.35 * (i % 17), 'f', 3),
            QString::number(3 + i % 11), QString(), u"0.888"_s});
    }
    document::Document doc;
    fillDocument(doc, entries);
    plan::Settings settings;
    settings.kerf = 3;
    const PlanInput input = collectPlanInput(doc.sheet(), settings);
    const CutPlanResult result = planCuts(input, settings);
    QCOMPARE(result.groups.size(), input.groups.size());
    for (size_t g = 0; g < input.groups.size(); ++g) {
        const PlanGroupResult &planned = result.groups[g];
        QCOMPARE(QString::fromStdString(
                     plan::checkPlan(groupDemand(input.groups[g]), settings, planned.plan)),
            QString());
        std::map<int, long long> cut;
        for (size_t p = 0; p < planned.plan.patterns.size(); ++p) {
            for (size_t c = 0; c < planned.plan.patterns[p].cuts.size(); ++c) {
                long long fromRows = 0;
                for (const PieceSource &source : planned.sources[p][c]) {
                    cut[source.row] += source.count;
                    fromRows += source.count;
                }
                QCOMPARE(fromRows,
                    planned.plan.patterns[p].times * planned.plan.patterns[p].cuts[c].count);
            }
        }
        for (const PlanPiece &piece : input.groups[g].pieces)
            QCOMPARE(cut[piece.row], piece.count);
        // Weights follow from the lengths and the rows' unit weight.
        QVERIFY(qAbs(planned.stockKg() - planned.plan.stockUsed / 1000.0 * 0.888) < 1e-6);
        QVERIFY(planned.wasteKg() >= 0);
    }
}

void TestCutPlan::knownPlanAsLines()
{
    // 4 × 6000 and 2 × 3000 on 12 m stock: two bars of 6000+6000 and one of 3000+3000 with
    // 6000 left, kept.
    document::Document doc;
    fillDocument(doc,
        {{u"1"_s, u"KL1"_s, g1, u"20"_s, u"6"_s, u"4"_s, QString(), u"2.47"_s},
            {u"2"_s, u"KL2"_s, g1, u"20"_s, u"3"_s, u"2"_s, QString(), u"2.47"_s}});
    plan::Settings settings;
    settings.stock = {{12000, 0}};
    const CutPlanResult result = planCuts(collectPlanInput(doc.sheet(), settings), settings);
    const QStringList lines = planTsv(result).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.mid(0, 2),
        (QStringList {g1 + u"\t20\t12000\t2\t6000x2\t0\twaste\tnew"_s,
            g1 + u"\t20\t12000\t1\t3000x2\t6000\tkept\tnew"_s}));
    QVERIFY(lines[2].startsWith(u"# group\t"_s + g1 + u"\t20\tpieces 6\tbars 12000x3\t"_s));
    QVERIFY(
        lines[2].contains(u"needed 74.1 kg\tstock 88.9 kg\tkept 14.8 kg\twaste 0.0 kg 0.00%"_s));
    // What to buy: three 12 m bars of 2.47 kg/m.
    QCOMPARE(lines[3], u"# buy\t"_s + g1 + u"\t20\t12000\t3\t88.9"_s);
    QVERIFY(lines[4].startsWith(u"# total\tpieces 6\t"_s));
    // The relaxation may cut half a bar: its bound is the pieces' length, 2.5 bars.
    QCOMPARE(result.groups[0].plan.lpBound, 30000.0);
}

void TestCutPlan::cancelledBeforeStart()
{
    document::Document doc;
    fillDocument(doc, {{u"1"_s, u""_s, g1, u"20"_s, u"6"_s, u"4"_s}});
    PlanProgress progress;
    progress.cancel = true;
    const CutPlanResult result
        = planCuts(collectPlanInput(doc.sheet(), plan::Settings {}), plan::Settings {}, &progress);
    QVERIFY(result.cancelled);
    QVERIFY(result.groups.empty());
    QVERIFY(planTsv(result).contains(u"# cancelled\n"_s));
}

void TestCutPlan::drawingShowsKerf_data()
{
    QTest::addColumn<int>("kerf");
    QTest::newRow("shearing") << 0;
    QTest::newRow("saw") << 3;
    QTest::newRow("wide cut") << 100;
}

// The window fills the table on its worker and shows how far it is; the table is the same
// with or without the count.
void TestCutPlan::tableFillCountsProgress()
{
    document::Document doc;
    fillDocument(doc,
        {{u"1"_s, u""_s, g1, u"20"_s, u"6.5"_s, u"3"_s},
            {u"2"_s, u""_s, g1, u"20"_s, u"4.1"_s, u"5"_s},
            {u"3"_s, u""_s, g1, u"12"_s, u"7.3"_s, u"2"_s}});
    plan::Settings settings;
    settings.stock = {{9000, 0}, {12000, 0}};
    const CutPlanResult result = planCuts(collectPlanInput(doc.sheet(), settings), settings);
    int patterns = 0;
    for (const PlanGroupResult &group : result.groups)
        patterns += int(group.plan.patterns.size());
    QVERIFY(patterns >= 2);

    PlanProgress progress;
    grid::GridClass counted, plain;
    fillPlanTable(counted, result, &progress);
    fillPlanTable(plain, result);
    QVERIFY(progress.filling);
    QCOMPARE(progress.total.load(), 2 * patterns);
    QCOMPARE(progress.done.load(), progress.total.load());
    QCOMPARE(counted.saveToBytes(), plain.saveToBytes());
}

// A pattern's drawing is the stock bar to scale: each piece, then the cut it costs, the
// offcut at the end; pieces, cuts and offcut fill the bar exactly.
void TestCutPlan::drawingShowsKerf()
{
    QFETCH(int, kerf);
    document::Document doc;
    fillDocument(doc, {{u"1"_s, u"KL1"_s, g1, u"20"_s, u"4"_s, u"2"_s}});
    plan::Settings settings;
    settings.stock = {{12000, 0}};
    settings.kerf = kerf;
    const CutPlanResult result = planCuts(collectPlanInput(doc.sheet(), settings), settings);
    QCOMPARE(result.groups.size(), size_t(1));
    QCOMPARE(result.groups[0].plan.patterns.size(), size_t(1));
    const plan::Pattern &pattern = result.groups[0].plan.patterns[0];
    QCOMPARE(pattern.offcut, 4000 - 2 * kerf);

    grid::GridClass table;
    fillPlanTable(table, result);
    const int picture = table.cellPicture(PlanDrawingColumn, 2);
    QVERIFY(picture >= 0);
    const QString svg = QString::fromUtf8(table.pictureBytes(picture));
    static const QRegularExpression rect(
        QStringLiteral("<rect x=\"([\\d.]+)\" y=\"[\\d.]+\" width=\"([\\d.]+)\""));
    QList<QPair<double, double>> boxes; // left, right
    for (const QRegularExpressionMatch &m : rect.globalMatch(svg)) {
        const double x = m.captured(1).toDouble();
        boxes.append({x, x + m.captured(2).toDouble()});
    }
    QCOMPARE(boxes.size(), 3); // two pieces and the offcut
    const double scale = 298.0 / 12000;
    QVERIFY2(qAbs(boxes[0].second - boxes[0].first - 4000 * scale) < 0.02, qPrintable(svg));
    for (int i = 1; i < boxes.size(); ++i) {
        const double cut = boxes[i].first - boxes[i - 1].second;
        QVERIFY2(qAbs(cut - kerf * scale) < 0.02,
            qPrintable(u"cut %1 before box %2 in %3"_s.arg(cut).arg(i).arg(svg)));
    }
    QVERIFY2(qAbs(boxes.last().second - 299) < 0.02, qPrintable(svg));
}

// The workbook holds the table's cells: lengths and counts as numbers, the rest as text, also
// a group name that reads as a number (a grade typed as a digit).
void TestCutPlan::workbookCells()
{
    document::Document doc;
    fillDocument(doc,
        {{u"1"_s, u"KL1"_s, u"3"_s, u"12"_s, u"13"_s, u"2"_s},
            {u"2"_s, u"KL2"_s, u"3"_s, u"12"_s, u"6"_s, u"2"_s}});
    plan::Settings settings;
    settings.stock = {{12000, 0}};
    const CutPlanResult result = planCuts(collectPlanInput(doc.sheet(), settings), settings);
    const QString book = path(u"plan.xlsx"_s);
    QString error;
    QVERIFY2(exportPlan(result, book, &error), qPrintable(error));

    const QJsonArray rows = readWorkbook(book);
    QCOMPARE(rows.size(), 9);
    QVERIFY(rows[1].toArray()[0].toString().startsWith(u"312  共 2 件"_s));
    QCOMPARE(rows[2].toArray(),
        (QJsonArray {12000, 1, u"6000×2"_s, u"6000：2 KL2×2"_s, 0, QJsonValue()}));
    QCOMPARE(rows[4].toArray()[0].toString(), u"需要接头的钢筋（长于最长的原材，未列入切割）"_s);
    QCOMPARE(rows[5].toArray(),
        (QJsonArray {u"312"_s, 2, u"13000"_s, u"1 KL1（第1行）"_s, QJsonValue(), QJsonValue()}));
    QVERIFY(rows[6].toArray()[0].toString().startsWith(u"合计：2 件"_s));
    // What to buy: one 12 m bar (no unit weight in this list: 0 kg).
    QCOMPARE(rows[7].toArray()[0].toString(), u"采购原材（新原材，按等级和直径）"_s);
    QCOMPARE(rows[8].toArray()[0].toString(), u"312：12000 mm × 1 根 0.0 kg；合计 0.0 kg"_s);
}

void TestCutPlan::stockLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parsed"); // as written back; empty: refused
    QTest::addColumn<QString>("reason"); // part of the error text

    QTest::newRow("default") << u"9000,12000"_s << u"9000,12000"_s << QString();
    QTest::newRow("sorted, with a count, blanks")
        << u" 12000:40 , 6000"_s << u"6000,12000:40"_s << QString();
    QTest::newRow("not a number") << u"9000,abc"_s << QString() << u"abc"_s;
    QTest::newRow("zero") << u"0"_s << QString() << u"不在 1 至"_s;
    QTest::newRow("negative") << u"-9000"_s << QString() << u"不在 1 至"_s;
    QTest::newRow("count zero") << u"9000:0"_s << QString() << u"正整数"_s;
    QTest::newRow("twice") << u"9000,9000"_s << QString() << u"重复"_s;
    QTest::newRow("nine lengths") << u"1000,2000,3000,4000,5000,6000,7000,8000,9000"_s << QString()
                                  << u"最多 8 种"_s;
    QTest::newRow("nothing") << u""_s << QString() << u"没有给出"_s;
}

void TestCutPlan::stockLists()
{
    QFETCH(QString, text);
    QFETCH(QString, parsed);
    QFETCH(QString, reason);
    QString error;
    const auto stock = settings::parseStockList(text, &error);
    QCOMPARE(stock.has_value(), !parsed.isEmpty());
    if (stock)
        QCOMPARE(settings::stockListText(*stock), parsed);
    else
        QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestCutPlan::settingsFile()
{
    const QString ini = path(u"SteelConfig.ini"_s);
    // Missing file: the defaults.
    plan::Settings read = settings::readPlanSettings(ini);
    QCOMPARE(settings::stockListText(read.stock), u"9000,12000"_s);
    QCOMPARE(read.kerf, 0);
    QCOMPARE(read.keepOffcut, 500);

    // Written beside the other sections and read back.
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[System]\r\nRowHigh=22\r\n");
    file.close();
    plan::Settings written;
    written.stock = {{6000, 0}, {12000, 25}};
    written.kerf = 3;
    written.keepOffcut = 800;
    QString error;
    QVERIFY2(settings::writePlanSettings(ini, written, &error), qPrintable(error));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(),
        QByteArray("[System]\r\nRowHigh=22\r\n[CutPlan]\r\nStockLengths=6000,12000:25\r\n"
                   "Kerf=3\r\nKeepOffcut=800\r\n"));
    file.close();
    read = settings::readPlanSettings(ini);
    QCOMPARE(settings::stockListText(read.stock), u"6000,12000:25"_s);
    QCOMPARE(read.kerf, 3);
    QCOMPARE(read.keepOffcut, 800);

    // A kerf the stock cannot take is refused, and dropped when read.
    written.stock = {{3000, 0}};
    written.kerf = 3000;
    QVERIFY(settings::checkPlanSettings(written).contains(u"应小于最短的原材长度"_s));
    QVERIFY(settings::writePlanSettings(ini, written, &error));
    QCOMPARE(settings::readPlanSettings(ini).kerf, 0);
}

void TestCutPlan::badSettingsFile_data()
{
    QTest::addColumn<QByteArray>("section"); // of SteelConfig.ini; "fifo": a FIFO instead
    QTest::addColumn<QString>("named"); // in the message on standard error
    QTest::addColumn<QString>("stock"); // a stock length in the plan's lines

    QTest::newRow("stock 0") << QByteArray("StockLengths=0") << u"StockLengths"_s << u"9000"_s;
    QTest::newRow("stock negative")
        << QByteArray("StockLengths=-5") << u"StockLengths"_s << u"9000"_s;
    QTest::newRow("nine stock lengths")
        << QByteArray("StockLengths=1000,2000,3000,4000,5000,6000,7000,8000,9000")
        << u"StockLengths"_s << u"9000"_s;
    QTest::newRow("stock count 0") << QByteArray("StockLengths=9000:0") << u"9000:0"_s << u"9000"_s;
    QTest::newRow("no stock") << QByteArray("StockLengths=") << u"StockLengths"_s << u"9000"_s;
    QTest::newRow("keep negative")
        << QByteArray("StockLengths=7000\r\nKeepOffcut=-1") << u"KeepOffcut"_s << u"7000"_s;
    QTest::newRow("kerf no number")
        << QByteArray("StockLengths=7000\r\nKerf=3mm") << u"Kerf"_s << u"7000"_s;
    QTest::newRow("kerf as long as the stock")
        << QByteArray("StockLengths=7000\r\nKerf=7000") << u"Kerf"_s << u"7000"_s;
    QTest::newRow("file over 1 MB")
        << QByteArray((1 << 20) + 1, ';') << u"SteelConfig.ini"_s << u"9000"_s;
    QTest::newRow("fifo") << QByteArray("fifo") << u"不是普通文件"_s << u"9000"_s;
}

// Settings of the file that cannot be used are named on standard error, the plan is made with
// the defaults in their place; a FIFO is not read (it would block), here or in the window.
void TestCutPlan::badSettingsFile()
{
    QFETCH(QByteArray, section);
    QFETCH(QString, named);
    QFETCH(QString, stock);
    const QString ini = path(u"SteelConfig.ini"_s);
    if (section == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    } else {
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(section.size() > 1000 ? section : "[CutPlan]\r\n" + section + "\r\n");
        file.close();
    }
    document::Document doc;
    fillDocument(doc, {{u"1"_s, u""_s, g1, u"20"_s, u"6.5"_s, u"1"_s}});
    QVERIFY(doc.saveAs(path(u"in.BTL"_s)));
    const Run run
        = runProgram(QStringLiteral(BARTALLY_CLI), {u"plan"_s, path(u"in.BTL"_s)}, m_dir->path());
    QCOMPARE(run.status, 0);
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.contains(u"bartally-cli plan: "_s) && err.contains(named), qPrintable(err));
    QVERIFY2(QString::fromUtf8(run.out).contains(u"\t"_s + stock + u"\t1\t6500\t"_s),
        run.out.constData());

    // An option in place of the bad key silences it.
    if (named == u"StockLengths") {
        const Run given = runProgram(QStringLiteral(BARTALLY_CLI),
            {u"plan"_s, path(u"in.BTL"_s), u"--stock"_s, u"8000"_s}, m_dir->path());
        QCOMPARE(given.status, 0);
        QCOMPARE(given.err, QByteArray());
    }

    // The window says so too, with its first plan.
    QList<settings::SettingProblem> problems;
    settings::readPlanSettings(ini, &problems);
    QVERIFY(!problems.isEmpty());
    TFrmPlan window(doc, ini, {});
    ScriptedPrompt prompt;
    window.setPrompt(&prompt);
    QSignalSpy planned(&window, &TFrmPlan::planned);
    window.show();
    QVERIFY(planned.wait(20000));
    const QString status = window.findChild<QLabel *>(u"PlanStatus"_s)->text();
    QVERIFY2(status.contains(u"设置有误"_s) && status.contains(named), qPrintable(status));
}

void TestCutPlan::cliLines()
{
    document::Document doc;
    fillDocument(doc,
        {{u"1"_s, u"KL1"_s, g1, u"20"_s, u"6"_s, u"4"_s},
            {u"2"_s, u"KL2"_s, g1, u"20"_s, u"3"_s, u"2"_s},
            {u"3"_s, u"KL3"_s, g1, u"20"_s, u"13"_s, u"1"_s}});
    QVERIFY(doc.saveAs(path(u"in.BTL"_s)));
    const Run run = runProgram(QStringLiteral(BARTALLY_CLI),
        {u"plan"_s, path(u"in.BTL"_s), u"--stock"_s, u"12000"_s, u"--keep"_s, u"7000"_s,
            u"--verbose"_s},
        m_dir->path());
    QVERIFY2(run.status == 0, run.err.constData());
    const QStringList lines = QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
    // The 6000 mm offcut is shorter than the 7000 mm kept: waste.
    QCOMPARE(lines.mid(0, 3),
        (QStringList {g1 + u"\t20\t12000\t2\t6000x2\t0\twaste\tnew"_s,
            g1 + u"\t20\t12000\t1\t3000x2\t6000\twaste\tnew"_s,
            u"# joint\t"_s + g1 + u"20\trow 3\t3\tKL3\t13000\t1"_s}));
    QVERIFY(QString::fromUtf8(run.err).contains(u"lower bound 30000.0 mm\tplanned 36000 mm"_s));

    // An empty list plans nothing and says so in its total.
    document::Document empty;
    empty.setupNew({}, {});
    QVERIFY(empty.saveAs(path(u"empty.BTL"_s)));
    const Run none = runProgram(
        QStringLiteral(BARTALLY_CLI), {u"plan"_s, path(u"empty.BTL"_s)}, m_dir->path());
    QCOMPARE(none.status, 0);
    QCOMPARE(none.out,
        QByteArray("# total\tpieces 0\tneeded 0.0 kg\tstock 0.0 kg\tkept 0.0 kg\t"
                   "waste 0.0 kg 0.00%\n"));
}

void TestCutPlan::cliErrors_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    QTest::newRow("stock zero") << QStringList {u"--stock"_s, u"0"_s} << 64 << u"不在 1 至"_s;
    QTest::newRow("stock no number") << QStringList {u"--stock"_s, u"9m"_s} << 64 << u"9m"_s;
    QTest::newRow("kerf no number") << QStringList {u"--kerf"_s, u"x"_s} << 64 << u"--kerf"_s;
    QTest::newRow("kerf as long as the stock") << QStringList {u"--stock"_s, u"6000,9000"_s,
        u"--kerf"_s, u"6000"_s} << 64 << u"应小于最短的原材长度"_s;
    QTest::newRow("keep negative") << QStringList {u"--keep"_s, u"-1"_s} << 64 << u"--keep"_s;
    QTest::newRow("stock too short for the limit")
        << QStringList {u"--stock"_s, u"12000:1"_s} << 1 << u""_s;
    QTest::newRow("unreadable file")
        << QStringList {u"--in"_s, u"missing.BTL"_s} << 1 << u"missing.BTL"_s;
}

void TestCutPlan::cliErrors()
{
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, message);
    document::Document doc;
    fillDocument(doc, {{u"1"_s, u""_s, g1, u"20"_s, u"6"_s, u"4"_s}});
    QVERIFY(doc.saveAs(path(u"in.BTL"_s)));
    QString input = path(u"in.BTL"_s);
    if (options.value(0) == u"--in") {
        input = path(options.value(1));
        options = options.mid(2);
    }
    const Run run = runProgram(
        QStringLiteral(BARTALLY_CLI), QStringList {u"plan"_s, input} + options, m_dir->path());
    QCOMPARE(run.status, status);
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
}

void TestCutPlan::cliPdfAndWorkbook()
{
    document::Document doc;
    doc.setupNew({}, {});
    fillDocument(doc,
        {{u"1"_s, u"KL1"_s, g1, u"20"_s, u"6"_s, u"4"_s, QString(), u"2.47"_s},
            {u"2"_s, u"KL2"_s, g1, u"20"_s, u"3"_s, u"2"_s, QString(), u"2.47"_s}});
    doc.parameters.project = u"幸福小区"_s;
    QVERIFY(doc.saveAs(path(u"in.BTL"_s)));
    const QString pdf = path(u"plan.pdf"_s), book = path(u"plan.xlsx"_s);
    for (const QString &out : {pdf, book}) {
        const Run run = runProgram(QStringLiteral(BARTALLY_CLI),
            {u"plan"_s, path(u"in.BTL"_s), u"--stock"_s, u"12000"_s, u"-o"_s, out}, m_dir->path());
        QVERIFY2(run.status == 0, run.err.constData());
        QCOMPARE(run.out, QByteArray());
    }
    const auto text = poppler(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    QVERIFY(text);
    QVERIFY2(!hasRadicalForms(*text), qPrintable(*text));
    for (const QString &expected : {u"钢筋断料优化表"_s, u"幸福小区"_s, u"第1页"_s, u"共1页"_s,
             u"6000×2"_s, u"3000×2"_s, u"6000：1 KL1×4"_s, u"3000：2 KL2×2"_s, u"合计：6 件"_s}) {
        QVERIFY2(text->contains(expected), qPrintable(expected + u" not in:\n"_s + *text));
    }
    // A drawing per pattern, drawn as vectors: no images in the file.
    const auto images = poppler(u"pdfimages"_s, {u"-list"_s, pdf});
    QVERIFY(images);
    QCOMPARE(images->split(u'\n', Qt::SkipEmptyParts).size(), 2); // the two heading lines

    const QJsonArray rows = readWorkbook(book);
    QVERIFY(rows.size() >= 5);
    QCOMPARE(rows[0].toArray()[0].toString(), u"原材长度(mm)"_s);
    QVERIFY(rows[1].toArray()[0].toString().startsWith(g1 + u"20"_s));
    QCOMPARE(rows[2].toArray()[0].toInt(), 12000); // a number, not a text
    QCOMPARE(rows[2].toArray()[1].toInt(), 2);
    QCOMPARE(rows[2].toArray()[2].toString(), u"6000×2"_s);
    QCOMPARE(rows[3].toArray()[4].toInt(), 6000);
    QCOMPARE(rows[3].toArray()[5].toString(), u"保留"_s);
}

// A list of many short pieces in few of each length plans in bounded work: the same lines
// each time, byte for byte.
void TestCutPlan::cliShortPiecesRepeatable()
{
    document::Document doc;
    fillDocument(doc, shortPieceRows(51, 1000));
    QVERIFY(doc.saveAs(path(u"in.BTL"_s)));
    QByteArray first;
    for (int run = 0; run < 2; ++run) {
        const Run plan = runProgram(
            QStringLiteral(BARTALLY_CLI), {u"plan"_s, path(u"in.BTL"_s)}, m_dir->path());
        QVERIFY2(plan.status == 0, plan.err.constData());
        QVERIFY(plan.out.contains("# total\tpieces "));
        if (run == 0)
            first = plan.out;
        else
            QCOMPARE(plan.out, first);
    }
}

// Ctrl+C stops a plan at work: status 130, a message, and neither the output nor a file
// half written beside it.
void TestCutPlan::cliInterrupted()
{
    document::Document doc;
    fillDocument(doc, shortPieceRows(52, 20000, 20));
    QVERIFY(doc.saveAs(path(u"in.BTL"_s)));
    const QString out = path(u"plan.tsv"_s);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"BARTALLY_HOME"_s, m_dir->path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(BARTALLY_CLI), {u"plan"_s, path(u"in.BTL"_s), u"-o"_s, out});
    QVERIFY(process.waitForStarted());
    QTest::qWait(1500);
    QCOMPARE(process.state(), QProcess::Running); // twenty groups take far longer
    QCOMPARE(::kill(pid_t(process.processId()), SIGINT), 0);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    QVERIFY2(process.readAllStandardError().contains("interrupted"), "no message");
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {u"in.BTL"_s});
}

void TestCutPlan::windowPlansAndExports()
{
    document::Document doc;
    fillDocument(doc,
        {{u"1"_s, u"KL1"_s, g1, u"20"_s, u"6"_s, u"4"_s, QString(), u"2.47"_s},
            {u"2"_s, u"KL2"_s, g1, u"20"_s, u"3"_s, u"2"_s, QString(), u"2.47"_s}});
    const QString ini = path(u"SteelConfig.ini"_s);
    TFrmPlan window(doc, ini, {});
    ScriptedPrompt prompt;
    window.setPrompt(&prompt);
    QSignalSpy planned(&window, &TFrmPlan::planned);
    window.show();
    QVERIFY(planned.wait(20000)); // started as the window shows
    QCOMPARE(window.result().pieces(), 6);
    QVERIFY(window.table().rowCount() > 4);
    // 6000 + 3000 on 9 m bars twice, 6000 + 6000 on a 12 m bar: nothing left over.
    QCOMPARE(window.result().groups[0].plan.stockUsed, 30000);
    QVERIFY(window.table().text(PlanPiecesColumn, 2).contains(u"6000"_s));
    QVERIFY(window.table().cellPicture(PlanDrawingColumn, 2) >= 0);
    // The settings used are remembered.
    QCOMPARE(settings::stockListText(settings::readPlanSettings(ini).stock), u"9000,12000"_s);

    const QString pdf = path(u"w.pdf"_s), book = path(u"w.xlsx"_s);
    prompt.paths = {pdf, book};
    window.exportPdf();
    window.exportWorkbook();
    QCOMPARE(prompt.asked, QStringList({u"导出PDF"_s, u"导出到EXCEL"_s}));
    // Each export says where its file went.
    QCOMPARE(prompt.messages.size(), 2);
    for (int k = 0; k < 2; ++k) {
        QCOMPARE(prompt.messages[k].icon, QMessageBox::Information);
        QVERIFY(prompt.messages[k].text.contains(QDir::toNativeSeparators(k ? book : pdf)));
    }
    QCOMPARE(pdfInfo(pdf).value_or(PdfInfo {}).pages, 1);
    QVERIFY(readWorkbook(book).size() >= 4);
}

void TestCutPlan::windowRefusesBadSettings()
{
    document::Document doc;
    fillDocument(doc, {{u"1"_s, u""_s, g1, u"20"_s, u"6"_s, u"4"_s}});
    TFrmPlan window(doc, path(u"SteelConfig.ini"_s), {});
    ScriptedPrompt prompt;
    window.setPrompt(&prompt);
    QSignalSpy planned(&window, &TFrmPlan::planned);
    window.show();
    QVERIFY(planned.wait(20000));
    window.findChild<QLineEdit *>(u"EdStock"_s)->setText(u"9000,zwölf"_s);
    QVERIFY(!window.start());
    QCOMPARE(prompt.messages.size(), 1);
    QVERIFY(prompt.messages[0].text.contains(u"zwölf"_s));
    QVERIFY(!window.isRunning());
    // What was refused is not remembered.
    QCOMPARE(settings::stockListText(settings::readPlanSettings(path(u"SteelConfig.ini"_s)).stock),
        u"9000,12000"_s);
}

// The window plans with the yard and joints as chosen, remembers the choice, and 确认下料
// changes the yard once, after a yes; when the yard lost an offcut meanwhile, nothing changes
// and the list is planned again.
void TestCutPlan::windowYard()
{
    document::Document doc;
    fillDocument(doc,
        {{u"1"_s, u"KL1"_s, g1, u"20"_s, u"6"_s, u"4"_s, QString(), u"2.47"_s},
            {u"2"_s, u"KL2"_s, g1, u"20"_s, u"3"_s, u"2"_s, QString(), u"2.47"_s},
            {u"3"_s, u"KL3"_s, g1, u"20"_s, u"20.8"_s, u"1"_s, QString(), u"2.47"_s}});
    const QString ini = path(u"SteelConfig.ini"_s);
    const QString yardPath = path(u"y.db"_s);
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(("[CutPlan]\nStockLengths=12000\nYardFile=" + yardPath + "\n").toUtf8());
    file.close();
    const auto offcut = [](int length, long long count) {
        return yard::Offcut {g1, 20, length, count, {}, {}, {}};
    };
    {
        yard::OffcutYard yard(yardPath);
        QVERIFY(yard.apply({{}, {offcut(6500, 1)}}));
    }
    TFrmPlan window(doc, ini, {});
    ScriptedPrompt prompt;
    window.setPrompt(&prompt);
    QSignalSpy planned(&window, &TFrmPlan::planned);
    window.show();
    QVERIFY(planned.wait(20000));
    QCOMPARE(window.result().tooLong.size(), size_t(1)); // not joined yet
    window.findChild<QCheckBox *>(u"CbUseYard"_s)->setChecked(true);
    window.findChild<QComboBox *>(u"CbJoints"_s)->setCurrentIndex(3);
    window.findChild<QSpinBox *>(u"SpLap"_s)->setValue(40);
    QVERIFY(window.start());
    QVERIFY(planned.wait(20000));
    const CutPlanResult &result = window.result();
    QCOMPARE(result.spliced.size(), size_t(1));
    QCOMPARE(result.spliced[0].splice.lap, 800);
    QCOMPARE(result.groups[0].yardBars, (std::map<int, long long> {{6500, 1}}));
    // The table marks the offcut, and says what to buy.
    bool marked = false, bought = false;
    for (int row = 1; row < window.table().rowCount(); ++row) {
        marked = marked || window.table().text(PlanStockColumn, row) == u"余料 6500"_s;
        bought = bought || window.table().text(0, row).startsWith(u"采购原材"_s);
    }
    QVERIFY(marked && bought);
    settings::IniFile saved(ini);
    QVERIFY(saved.load());
    QCOMPARE(saved.value(u"CutPlan", u"UseYard"), u"1"_s);
    QCOMPARE(saved.value(u"CutPlan", u"Joints"), u"40d"_s);

    // No: nothing changes. Yes: the offcut is taken, the kept ones put in, once.
    const auto held = [&] {
        QStringList out;
        yard::OffcutYard yard(yardPath);
        for (const yard::Offcut &o : yard.list().value_or(QList<yard::Offcut> {}))
            out << u"%1x%2"_s.arg(o.length).arg(o.count);
        return out;
    };
    auto *commit = window.findChild<QPushButton *>(u"BtnCommit"_s);
    QVERIFY(commit->isEnabled());
    QVERIFY(!window.commitPlan());
    QCOMPARE(held(), QStringList {u"6500x1"_s});
    prompt.answers = {true};
    QVERIFY(window.commitPlan());
    QVERIFY(!commit->isEnabled());
    QVERIFY(!held().contains(u"6500x1"_s));
    const QStringList after = held();
    QVERIFY(!window.commitPlan()); // committed already
    QCOMPARE(held(), after);

    // Planned with an offcut that another program then takes: refused whole, planned again.
    {
        yard::OffcutYard yard(yardPath);
        QVERIFY(yard.apply({{}, {offcut(6500, 1)}}));
    }
    QVERIFY(window.start());
    QVERIFY(planned.wait(20000));
    QCOMPARE(window.result().groups[0].yardBars.count(6500), size_t(1));
    {
        yard::OffcutYard yard(yardPath);
        QVERIFY(yard.apply({{offcut(6500, 1)}, {}}));
    }
    const QStringList before = held();
    prompt.answers = {true};
    prompt.messages.clear();
    QVERIFY(!window.commitPlan());
    QCOMPARE(held(), before);
    QCOMPARE(prompt.messages.size(), 1);
    QVERIFY(prompt.messages[0].text.contains(u"重新优化"_s));
    QVERIFY(planned.wait(20000));
    QCOMPARE(window.result().groups[0].yardBars.count(6500), size_t(0));
}

// The yard panel lists, filters, puts in and takes out; what it cannot do it says, and the
// yard stays as it was.
void TestCutPlan::yardDialog()
{
    const QString yardPath = path(u"panel.db"_s);
    yard::TFrmYard dialog(yardPath);
    auto *grid = dialog.findChild<QTableWidget *>(u"YardGrid"_s);
    auto *status = dialog.findChild<QLabel *>(u"YardStatus"_s);
    QCOMPARE(grid->rowCount(), 0); // no file yet: an empty yard
    const auto put = [&](int grade, double diameter, int length, int count) {
        dialog.findChild<QComboBox *>(u"CbGrade"_s)->setCurrentIndex(grade);
        dialog.findChild<QDoubleSpinBox *>(u"SpDiameter"_s)->setValue(diameter);
        dialog.findChild<QSpinBox *>(u"SpLength"_s)->setValue(length);
        dialog.findChild<QSpinBox *>(u"SpCount"_s)->setValue(count);
    };
    put(2, 20, 2500, 3);
    QVERIFY(dialog.addOffcuts());
    put(0, 8, 900, 10);
    QVERIFY(dialog.addOffcuts());
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->item(0, 0)->text(), u"HPB300"_s);
    QCOMPARE(status->text(), u"共 13 根余料，16.500 m"_s);
    dialog.findChild<QComboBox *>(u"CbGradeFilter"_s)->setCurrentIndex(3); // HRB400
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->item(0, 2)->text(), u"2500"_s);
    // Choosing the row fills the controls: take one out.
    grid->setCurrentCell(0, 0);
    dialog.findChild<QSpinBox *>(u"SpCount"_s)->setValue(1);
    QVERIFY(dialog.removeOffcuts());
    QCOMPARE(grid->item(0, 3)->text(), u"2"_s);
    // More than the yard holds: refused whole, said, nothing changed.
    dialog.findChild<QSpinBox *>(u"SpCount"_s)->setValue(5);
    QVERIFY(!dialog.removeOffcuts());
    QVERIFY(!status->text().isEmpty());
    QCOMPARE(grid->item(0, 3)->text(), u"2"_s);
    dialog.findChild<QComboBox *>(u"CbDiameterFilter"_s)->setCurrentIndex(1); // 8 mm only
    QCOMPARE(grid->rowCount(), 0); // HRB400 and 8 mm: none

    QFile junk(path(u"junk-panel.db"_s));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("no yard");
    junk.close();
    yard::TFrmYard refused(path(u"junk-panel.db"_s));
    QVERIFY(!refused.reload());
    QVERIFY(refused.findChild<QLabel *>(u"YardStatus"_s)->text().contains(u"junk-panel.db"_s));
}

// The yard's offcuts of the group are cut first, new stock is bought for the rest, and
// --commit takes what was cut out of the yard and puts the kept offcuts in.
void TestCutPlan::cliYard()
{
    document::Document doc;
    fillDocument(doc,
        {{u"1"_s, u"KL1"_s, g1, u"20"_s, u"6"_s, u"4"_s, QString(), u"2.47"_s},
            {u"2"_s, u"KL2"_s, g1, u"20"_s, u"3"_s, u"2"_s, QString(), u"2.47"_s}});
    QVERIFY(doc.saveAs(path(u"in.BTL"_s)));
    const QString yardPath = path(u"y.db"_s);
    {
        yard::OffcutYard yard(yardPath);
        const auto offcut = [](const QString &diameter, int length, long long count) {
            return yard::Offcut {g1, diameter.toDouble(), length, count, {}, {}, {}};
        };
        QVERIFY2(yard.apply({{}, {offcut(u"20"_s, 6500, 1), offcut(u"20"_s, 3100, 1),
                                     offcut(u"25"_s, 9000, 2)}}),
            qPrintable(yard.lastError()));
    }
    const QStringList plan {u"plan"_s, path(u"in.BTL"_s), u"--stock"_s, u"12000"_s, u"--keep"_s,
        u"400"_s, u"--use-yard"_s, u"--yard"_s, yardPath, u"--commit"_s};
    const Run run = runProgram(QStringLiteral(BARTALLY_CLI), plan, m_dir->path());
    QVERIFY2(run.status == 0, run.err.constData());
    const QStringList lines = QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
    // 6000 out of the 6500 offcut (500 kept); the other three 6000 and the two 3000 fill two
    // new bars exactly, so the 3100 offcut stays in the yard for later.
    QCOMPARE(lines.mid(0, 3),
        (QStringList {g1 + u"\t20\t6500\t1\t6000\t500\tkept\tyard"_s,
            g1 + u"\t20\t12000\t1\t6000x2\t0\twaste\tnew"_s,
            g1 + u"\t20\t12000\t1\t6000+3000x2\t0\twaste\tnew"_s}));
    QVERIFY(lines.contains(u"# buy\t"_s + g1 + u"\t20\t12000\t2\t59.3"_s));
    QCOMPARE(lines.last(), u"# yard\tused 1\tadded 1"_s);
    const auto held = [&] {
        QStringList out;
        yard::OffcutYard yard(yardPath);
        const auto list = yard.list();
        for (const yard::Offcut &o : list.value_or(QList<yard::Offcut> {}))
            out << u"%1 %2 %3 %4"_s.arg(o.diameter).arg(o.length).arg(o.count).arg(
                o.source.isEmpty() ? u"hand"_s : QFileInfo(o.source).fileName());
        return out;
    };
    QCOMPARE(held(),
        (QStringList {u"20 500 1 in.BTL"_s, u"20 3100 1 hand"_s, u"25 9000 2 hand"_s}));

    // Planned again, the 6500 offcut is gone: three new bars either way, and the 3100 offcut
    // is cut as that leaves one 9000 offcut rather than 6000 and 3100.
    const Run again = runProgram(QStringLiteral(BARTALLY_CLI), plan, m_dir->path());
    QVERIFY2(again.status == 0, again.err.constData());
    QVERIFY(!again.out.contains("\t6500\t"));
    QVERIFY(again.out.contains("\t20\t3100\t1\t3000\t100\twaste\tyard\n"));
    QVERIFY(again.out.contains("# buy\t" + g1.toUtf8() + "\t20\t12000\t3\t88.9\n"));
    QCOMPARE(held(),
        (QStringList {u"20 500 1 in.BTL"_s, u"20 9000 1 in.BTL"_s, u"25 9000 2 hand"_s}));

    // A yard that cannot be written, or that is no yard: status 1, nothing changed.
    QFile junk(path(u"junk.db"_s));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a yard at all, just text\n");
    junk.close();
    for (const QString &bad : {path(u"no/such/y.db"_s), path(u"junk.db"_s)}) {
        QStringList args = plan;
        args[args.indexOf(yardPath)] = bad;
        const Run refused = runProgram(QStringLiteral(BARTALLY_CLI), args, m_dir->path());
        QCOMPARE(refused.status, 1);
        QVERIFY(!refused.err.isEmpty());
    }
    QFile check(path(u"junk.db"_s));
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("not a yard at all, just text\n"));
}

// With joints, bars longer than the stock are cut into segments that make them with their
// laps, and every segment of every such bar is cut exactly once.
void TestCutPlan::splices()
{
    document::Document doc;
    fillDocument(doc,
        {{u"1"_s, u"KL1"_s, g1, u"20"_s, u"20.8"_s, u"2"_s, QString(), u"2.47"_s},
            {u"2"_s, u"KL2"_s, g1, u"20"_s, u"3"_s, u"4"_s, QString(), u"2.47"_s},
            {u"3"_s, u"L3"_s, g1, u"20"_s, u"5.2"_s, u"3"_s, QString(), u"2.47"_s},
            {u"4"_s, u"KL9"_s, g1, u"20"_s, u"26"_s, u"1"_s, QString(), u"2.47"_s}});
    QVERIFY(doc.saveAs(path(u"in.BTL"_s)));
    plan::Settings settings; // 9000 and 12000, kept from 500
    const PlanInput input = collectPlanInput(doc.sheet(), settings);
    QCOMPARE(input.tooLong.size(), size_t(2));
    for (const char *lap : {"coupler", "35d"}) {
        PlanOptions options;
        options.joints = *plan::parseJoints(lap);
        const CutPlanResult result = planCuts(input, settings, nullptr, options);
        QVERIFY(result.tooLong.empty());
        QCOMPARE(result.spliced.size(), size_t(2));
        std::map<int, long long> demand;
        for (const PlanPiece &p : input.groups[0].pieces)
            demand[p.length] += p.count;
        for (const SplicedPiece &s : result.spliced) {
            QCOMPARE(s.splice.lap, *lap == 'c' ? 0 : 700); // 35 × 20 mm
            QCOMPARE(QString::fromStdString(
                         plan::checkSplice(s.splice, s.piece.length, 12000, 500)),
                QString());
            for (const int segment : s.splice.segments)
                demand[segment] += s.piece.count;
        }
        std::vector<plan::Demand> wanted;
        for (const auto &[length, count] : demand)
            wanted.push_back({length, count});
        QCOMPARE(QString::fromStdString(plan::checkPlan(wanted, settings, result.groups[0].plan)),
            QString());
    }

    const Run run = runProgram(QStringLiteral(BARTALLY_CLI),
        {u"plan"_s, path(u"in.BTL"_s), u"--lap"_s, u"40d"_s}, m_dir->path());
    QVERIFY2(run.status == 0, run.err.constData());
    QVERIFY(run.out.contains("# splice\t1\t20800\t12000+9600\t800\n"));
    QVERIFY(run.out.contains("# splice\t4\t26000\t"));
    QVERIFY(!run.out.contains("# joint"));
    const Run bad = runProgram(QStringLiteral(BARTALLY_CLI),
        {u"plan"_s, path(u"in.BTL"_s), u"--lap"_s, u"abc"_s}, m_dir->path());
    QCOMPARE(bad.status, 64);
    QVERIFY(bad.err.contains("--lap"));
}

QTEST_MAIN(TestCutPlan)
#include "tst_cutplan.moc"
