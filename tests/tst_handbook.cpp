// The estimating handbook: its tables, the values it computes, its data sources checked
// against their standards' formulas, and its window.
#include "ShellFixture.h"

#include "MessageBoxAnswer.h"
#include "grid/GridClass.h"
#include "grid/GridView.h"
#include "handbook/Handbook.h"
#include "handbook/HandbookWindow.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;
using handbook::TFrmScale;

namespace {

// The data row of a grid whose first data column holds `key` (-1: none); "first" and
// "last" name the first and the last data row.
int findRow(const grid::GridClass &grid, const QString &key)
{
    // "first" and "last" are tested before the scan, so a table whose first data column literally
    // held either word still resolves to the end rows. Keys are matched in grid column 1 because
    // column 0 is the blank margin column.
    if (key == u"first")
        return grid.fixedRows();
    if (key == u"last")
        return grid.rowCount() - 1;
    // The scan starts past the fixed caption rows, so a caption equal to the key is never
    // returned. If a key repeats, the earliest data row wins.
    for (int row = grid.fixedRows(); row < grid.rowCount(); ++row) {
        if (grid.text(1, row) == key)
            return row;
    }
    // Callers assert r >= 0 before reading cells, so an unknown key fails the test instead of
    // indexing row -1.
    return -1;
}

double field(const QStringList &row, int index)
{
    return row.value(index).toDouble();
}

} // namespace

// ShellFixture supplies start(), action() and m_main, which only oneWindowAtATime uses. The other
// slots build handbook tables and windows directly.
class TestHandbook : public ShellFixture
{
    Q_OBJECT

private slots:
    void topics();
    void tables_data();
    void tables();
    void tellingRows_data();
    void tellingRows();
    void sectionMassesMatchDimensions_data();
    void sectionMassesMatchDimensions();
    void pipeWeightsMatchWalls();
    void insulationFigures();
    void pricesFillUnitPrices();
    void unitPricesPerUnitOfWeightColumn_data();
    void unitPricesPerUnitOfWeightColumn();
    void barWeightFormulaPerMetre();
    void windowFollowsTheTree();
    void oneWindowAtATime();
};

void TestHandbook::topics()
{
    // The list is compared in order, so reordering topics breaks this test. The root entry is not
    // among the names.
    QCOMPARE(handbook::topicNames(),
        QStringList({"圆钢、方钢", "等边角钢", "不等边角钢", "槽钢", "工字钢", "薄钢板", "中厚钢板",
            "常用水煤气钢管", "镀锌钢管", "焊接钢管", "无缝钢管", "钢塑复合管", "常用型钢",
            "无缝钢管绝热刷油", "焊接钢管绝热刷油", "材料重量公式", "常用材料密度",
            "室内外镀锌钢管管件", "室内外焊接钢管管件", "铸铁排水管管件", "塑料管件信息价"}));
    // The root node has no table, so topicTable gives an empty optional for it.
    QVERIFY(!handbook::topicTable(QString::fromUtf16(handbook::RootName)));
}

void TestHandbook::tables_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<int>("rows"); // data rows
    QTest::addColumn<int>("fixedRows");
    QTest::addColumn<int>("columns"); // with the margin column
    QTest::addColumn<bool>("priced");
    QTest::addColumn<bool>("formula");
    // rows counts data rows only, and columns includes margin column 0. For "圆钢、方钢" that is 79
    // data rows under 1 fixed row, so rowCount must come to 80.
    const struct
    {
        const char *topic;
        int rows, fixedRows, columns;
        bool priced, formula;
    } tables[] = {
        {"圆钢、方钢", 79, 1, 5, false, true},
        {"等边角钢", 66, 1, 5, false, true},
        {"不等边角钢", 47, 1, 4, false, false},
        {"槽钢", 30, 1, 4, false, true},
        {"工字钢", 34, 1, 4, false, false},
        {"薄钢板", 30, 1, 5, true, true},
        {"中厚钢板", 58, 1, 6, true, true},
        {"常用水煤气钢管", 14, 2, 8, false, false},
        {"镀锌钢管", 12, 1, 6, false, false},
        {"焊接钢管", 12, 1, 6, false, true},
        {"无缝钢管", 54, 1, 5, false, true},
        {"钢塑复合管", 12, 1, 6, false, true},
        {"常用型钢", 13, 1, 6, true, false},
        {"无缝钢管绝热刷油", 18, 2, 22, false, true},
        {"焊接钢管绝热刷油", 11, 2, 23, false, true},
        {"材料重量公式", 17, 1, 4, false, false},
        {"常用材料密度", 50, 1, 4, false, false},
        {"室内外镀锌钢管管件", 11, 1, 5, false, true},
        {"室内外焊接钢管管件", 11, 1, 5, false, true},
        {"铸铁排水管管件", 5, 1, 4, false, true},
        {"塑料管件信息价", 12, 1, 14, false, true},
    };
    for (const auto &t : tables) {
        QTest::newRow(t.topic) << QString::fromUtf8(t.topic) << t.rows << t.fixedRows << t.columns
                               << t.priced << t.formula;
    }
}

// Every topic fills the grid whole: its captions, widths and rows, nothing left empty in
// the first data column.
void TestHandbook::tables()
{
    QFETCH(QString, topic);
    QFETCH(int, rows);
    QFETCH(int, fixedRows);
    QFETCH(int, columns);
    QFETCH(bool, priced);
    QFETCH(bool, formula);
    const std::optional<handbook::Table> table = handbook::topicTable(topic);
    QVERIFY(table);
    QCOMPARE(table->priced, priced);
    // A topic counts as having a formula exactly when its formula text is non-empty.
    QCOMPARE(!table->formula.isEmpty(), formula);
    grid::GridClass grid;
    handbook::fillGrid(grid, *table);
    QCOMPARE(grid.rowCount() - grid.fixedRows(), rows);
    QCOMPARE(grid.fixedRows(), fixedRows);
    QCOMPARE(grid.columnCount(), columns);
    // The margin column is pinned at width 20 and must stay blank on every data row, as checked in
    // the loop below.
    QCOMPARE(grid.columnWidth(0), 20);
    for (int c = 1; c < columns; ++c)
        QVERIFY2(grid.columnWidth(c) > 0, qPrintable(QString::number(c)));
    // Row 0 is a caption row, and only the first data column's caption is required.
    QVERIFY(!grid.text(1, 0).isEmpty());
    for (int r = fixedRows; r < grid.rowCount(); ++r) {
        QVERIFY2(!grid.text(1, r).isEmpty(), qPrintable(QString::number(r)));
        QVERIFY(grid.text(0, r).isEmpty());
    }
}

void TestHandbook::tellingRows_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("row"); // first data column, or "first"/"last"
    QTest::addColumn<QStringList>("cells"); // from column 1
    // Only as many columns as a case lists are compared, so trailing columns are ignored. For
    // "round 10", 0.617 = 0.00617 × 10² and 0.785 = 0.00785 × 10², the two formulas of this topic.
    QTest::newRow("round 10") << "圆钢、方钢"
                              << "10" << QStringList {"10", "0.617", "0.785"};
    // 320² = 102400, and 0.00617 × 102400 = 631.808 while 0.00785 × 102400 = 803.840.
    QTest::newRow("round 320") << "圆钢、方钢"
                               << "320" << QStringList {"320", "631.808", "803.840"};
    QTest::newRow("round first") << "圆钢、方钢"
                                 << "first" << QStringList {"3", "0.056", "0.071"};
    // Plate figures are 7.85 × thickness: 7.85 × 0.5 = 3.925, and at the last row 7.85 × 4.0 =
    // 31.400.
    QTest::newRow("thin plate 0.5") << "薄钢板"
                                    << "0.5" << QStringList {"0.5", "3.925"};
    QTest::newRow("thin plate last") << "薄钢板"
                                     << "last" << QStringList {"4.0", "31.400"};
    QTest::newRow("medium plate first") << "中厚钢板"
                                        << "first" << QStringList {"4.5", "35.33"};
    QTest::newRow("medium plate last") << "中厚钢板"
                                       << "last" << QStringList {"160", "1256.00"};
    QTest::newRow("equal angle first") << "等边角钢"
                                       << "first" << QStringList {"2", "20×20×3", "0.889"};
    QTest::newRow("channel last") << "槽钢"
                                  << "last" << QStringList {"40c", "400×104×14.5", "71.47"};
    QTest::newRow("I-beam last") << "工字钢"
                                 << "last" << QStringList {"63c", "630×180×17.0", "141.00"};
    QTest::newRow("galvanized first") << "镀锌钢管"
                                      << "first" << QStringList {"DN15", "1.33"};
    QTest::newRow("galvanized last") << "镀锌钢管"
                                     << "last" << QStringList {"DN200", "33.41"};
    // The steel-plastic DN200 figure is the galvanized DN200 one raised by 3 %: 33.41 × 1.03 =
    // 34.41.
    QTest::newRow("steel-plastic is 3 % heavier") << "钢塑复合管"
                                                  << "last" << QStringList {"DN200", "34.41"};
    QTest::newRow("water and gas pipe first")
        << "常用水煤气钢管"
        << "first" << QStringList {"6", "1/8", "10", "2", "0.39", "2.50", "0.46"};
    QTest::newRow("formulas first") << "材料重量公式"
                                    << "first" << QStringList {"圆  钢", "Gm＝0.00617×D2"};
    QTest::newRow("densities first") << "常用材料密度"
                                     << "first" << QStringList {"灰口铸铁", "6.6-7.4"};
    // A heading row is found by its own text, and the cell after it must be empty.
    QTest::newRow("plastic heading") << "塑料管件信息价"
                                     << "◆◆◆◆ 室外 ◆◆◆◆" << QStringList {"◆◆◆◆ 室外 ◆◆◆◆", ""};
    // No insulation: no volume, the bare pipe's area; 20 mm: both by the formulas.
    QTest::newRow("seamless insulation 57")
        << "无缝钢管绝热刷油"
        << "57" << QStringList {"57", "-", "17.91", "0.50", "33.68"};
}

void TestHandbook::tellingRows()
{
    QFETCH(QString, topic);
    QFETCH(QString, row);
    QFETCH(QStringList, cells);
    grid::GridClass grid;
    handbook::fillGrid(grid, *handbook::topicTable(topic));
    // A missing key is reported by name through QVERIFY2 before any cell is read.
    const int r = findRow(grid, row);
    QVERIFY2(r >= 0, qPrintable(row));
    QStringList shown;
    for (int c = 1; c <= cells.size(); ++c)
        shown << grid.text(c, r);
    QCOMPARE(shown, cells);
}

void TestHandbook::sectionMassesMatchDimensions_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("equal angles") << "angles_equal.tsv";
    QTest::newRow("unequal angles") << "angles_unequal.tsv";
    QTest::newRow("channels") << "channels.tsv";
    QTest::newRow("I-beams") << "ibeams.tsv";
}

// The mass per metre from the section's area by the standard's formula, steel at 7.85
// g/cm³, agrees with the listed mass within the tables' rounding.
void TestHandbook::sectionMassesMatchDimensions()
{
    QFETCH(QString, file);
    // dataRows reads the named source file. Column 0 is never read here, and the dimensions start
    // at index 1.
    const QList<QStringList> rows = handbook::dataRows(file);
    QVERIFY(!rows.isEmpty());
    double worst = 0;
    for (const QStringList &row : rows) {
        double area = 0, listed = 0;
        if (file.startsWith(u"angles")) {
            const bool equal = file == u"angles_equal.tsv";
            // Equal angles list one leg width, so every later index sits one lower than in the
            // unequal file: thickness 2 against 3, radius 3 against 4, and mass 4 against 5.
            const double b1 = field(row, 1), b2 = equal ? b1 : field(row, 2);
            const double d = field(row, equal ? 2 : 3), r = field(row, equal ? 3 : 4);
            // The toe radius is taken as a third of the thickness rather than read from the file.
            const double r1 = d / 3;
            area = d * (b1 + b2 - d) + 0.2146 * (r * r - 2 * r1 * r1);
            listed = field(row, equal ? 4 : 5);
        } else {
            const double h = field(row, 1), b = field(row, 2), d = field(row, 3);
            const double t = field(row, 4), r = field(row, 5), r1 = field(row, 6);
            const double fillets = file == u"channels.tsv" ? 0.349 : 0.615;
            // The channel and I-beam fillet terms use different coefficients, chosen by file name.
            area = h * d + 2 * t * (b - d) + fillets * (r * r - r1 * r1);
            listed = field(row, 7);
        }
        // Dimensions in mm give an area in mm². One mm² over a metre of steel at 7.85 g/cm³ weighs
        // 0.00785 kg, so area × 0.00785 is kg/m. The relative deviation must stay under 0.5 %.
        const double deviation = std::abs(area * 0.00785 - listed) / listed;
        worst = std::max(worst, deviation);
        QVERIFY2(deviation < 0.005, qPrintable(row.join(u' ')));
    }
    // The worst deviation is only reported. The per-row check above is what fails the test.
    qInfo("%s: largest deviation %.3f %%", qPrintable(file), worst * 100);
}

// Seamless sizes and the welded pipes' walls (kept in their remarks) against the pipe
// weight formula 0.02466 × wall × (outside − wall).
void TestHandbook::pipeWeightsMatchWalls()
{
    // The pattern captures the outside diameter and the wall from text such as "φ57×3.5", and
    // needs that exact φ and × to match.
    static const QRegularExpression size(u"φ([0-9.]+)×([0-9.]+)"_s);
    // A failing QVERIFY inside the lambda only returns from the lambda, so the loops go on
    // checking the remaining rows.
    const auto check = [](const QString &text, const QString &weight, double tolerance) {
        const QRegularExpressionMatch m = size.match(text);
        QVERIFY2(m.hasMatch(), qPrintable(text));
        const double outside = m.captured(1).toDouble(), wall = m.captured(2).toDouble();
        // 0.02466 is about π × 0.00785, the steel mass of a thin ring. For φ57×3.5 the expected
        // weight is 0.02466 × 3.5 × 53.5 ≈ 4.618 kg/m.
        const double expected = 0.02466 * wall * (outside - wall);
        QVERIFY2(std::abs(expected - weight.toDouble()) <= tolerance * expected,
            qPrintable(text + u' ' + weight));
    };
    const QList<QStringList> seamless = handbook::dataRows(u"seamless_pipes.tsv"_s);
    // The seamless file holds 54 rows, the same count as the 无缝钢管 table.
    QCOMPARE(seamless.size(), 54);
    for (const QStringList &row : seamless)
        check(row.value(0), row.value(1), 0.005);
    for (const QStringList &row : handbook::dataRows(u"welded_pipes.tsv"_s))
        check(row.value(2), row.value(1), 0.02);
}

// Results are scaled and rounded so they compare at four and three decimals. The same figures give
// the 57 mm row in tellingRows: π × 0.057 × 100 ≈ 17.91 bare, and with a 0.02 layer about 0.50 and
// 33.68.
void TestHandbook::insulationFigures()
{
    // 100 m of a 0.1 m pipe under 0.05 m: (0.1 + 0.05 + 0.00165) × 100π × 0.05165.
    QCOMPARE(qRound(handbook::insulationVolume(0.1, 0.05) * 1e4), qRound(2.4607 * 1e4));
    // (0.1 + 0.1 + 0.005 + 0.0032 + 0.005) × 100π
    QCOMPARE(qRound(handbook::insulationArea(0.1, 0.05) * 1e3), qRound(66.9788 * 1e3));
    // With no insulation the area drops to the bare pipe's π × 0.1 × 100 ≈ 31.4159.
    QCOMPARE(qRound(handbook::insulationArea(0.1, 0) * 1e3), qRound(31.4159 * 1e3));
    // The welded table reads the outside diameter, not the DN size.
    grid::GridClass grid;
    // For the welded size 15, an outside diameter of 21.25 mm gives 0.02125 × 100π ≈ 6.68.
    handbook::fillGrid(grid, *handbook::topicTable(u"焊接钢管绝热刷油"_s));
    const int r = findRow(grid, u"15"_s);
    QVERIFY(r >= 0);
    QCOMPARE(grid.text(2, r), u"21.25"_s);
    QCOMPARE(grid.text(4, r), u"6.68"_s); // 0.02125 × 314.159…
}

void TestHandbook::pricesFillUnitPrices()
{
    TFrmScale window;
    QVERIFY(window.chooseTopic(u"薄钢板"_s));
    grid::GridClass &grid = window.table();
    const int half = findRow(grid, u"0.5"_s), one = findRow(grid, u"1.0"_s);
    const int two = findRow(grid, u"2.0"_s);
    // Column 3 takes market prices and column 4 receives unit prices. Row 0.5 weighs 3.925, and
    // 3.925 × 4 = 15.70.
    grid.setText(3, half, u"4"_s);
    // Non-numeric text leaves an empty unit price and triggers the message box checked below.
    grid.setText(3, one, u"abc"_s);
    // Summing clears a unit price whose row has no market price, even one typed in beforehand.
    grid.setText(4, two, u"99"_s); // a unit price without a market price goes
    // MessageBoxAnswer captures the box raised by the click so the test can read its text.
    MessageBoxAnswer answer;
    QTest::mouseClick(window.findChild<QPushButton *>(u"BtnSum"_s), Qt::LeftButton);
    QCOMPARE(grid.text(4, half), u"15.70"_s);
    QCOMPARE(grid.text(4, one), QString());
    QCOMPARE(grid.text(4, two), QString());
    QVERIFY(answer.seen());
    // The message must cite the row of the bad entry as 第 14 行.
    QVERIFY2(answer.text.contains(u"第 14 行"_s), qPrintable(answer.text));

    // Only the market prices take typing.
    grid::GridView *view = window.findChild<grid::GridView *>(u"asgrid"_s);
    // Only the market-price column is editable, and only while a priced topic is shown. After
    // switching to 等边角钢, even column 3 refuses edits.
    QVERIFY(view->canEdit(3, half));
    QVERIFY(!view->canEdit(2, half));
    QVERIFY(window.chooseTopic(u"等边角钢"_s));
    QVERIFY(!view->canEdit(3, 1));
}

// 单价 = weight × market price: it is per the unit the weight column is per (a plate's per
// square metre, a section's per metre).
void TestHandbook::unitPricesPerUnitOfWeightColumn_data()
{
    QTest::addColumn<QString>("topic");
    for (const QString &topic : handbook::topicNames()) {
        // Rows are generated only for topics that priceColumns returns a value for.
        if (handbook::priceColumns(topic))
            QTest::newRow(qPrintable(topic)) << topic;
    }
}

void TestHandbook::unitPricesPerUnitOfWeightColumn()
{
    QFETCH(QString, topic);
    grid::GridClass grid;
    handbook::fillGrid(grid, *handbook::topicTable(topic));
    const handbook::PriceColumns columns = *handbook::priceColumns(topic);
    const QString weight = grid.text(columns.weight, 0),
                  unitPrice = grid.text(columns.unitPrice, 0);
    // The pattern captures a trailing "/m" or "/m2" before an optional ")" at the caption's end.
    // For example, "(kg/m2)" yields m2, and the match ignores case.
    static const QRegularExpression per(
        u"/(m2?)\\)?$"_s, QRegularExpression::CaseInsensitiveOption);
    const QString weightUnit = per.match(weight).captured(1);
    QVERIFY2(!weightUnit.isEmpty(), qPrintable(weight));
    QVERIFY2(unitPrice.startsWith(u"单价(元/"_s), qPrintable(unitPrice));
    // Both units are lower-cased, so "M2" and "m2" count as the same unit.
    QCOMPARE(per.match(unitPrice).captured(1).toLower(), weightUnit.toLower());
}

// 0.00617 × d² gives kilograms per metre of a round bar d mm across.
void TestHandbook::barWeightFormulaPerMetre()
{
    const QString formula = handbook::topicTable(u"圆钢、方钢"_s)->formula;
    QCOMPARE(formula, u"圆钢每米重量=0.00617×直径×直径    方钢每米重量=0.00785×边宽×边宽"_s);
    // The tolerance of 0.0005 is half of the table's last shown digit.
    QVERIFY(std::abs(handbook::roundBarWeight(10) - 0.617) < 0.0005);
}

void TestHandbook::windowFollowsTheTree()
{
    TFrmScale window;
    window.show();
    QCOMPARE(window.windowTitle(), u"明川工程预算手册"_s);
    auto *table = window.findChild<grid::GridView *>(u"asgrid"_s);
    auto *about = window.findChild<QGroupBox *>(u"GroupBox1"_s);
    auto *formula = window.findChild<QLabel *>(u"Lblgs"_s);
    auto *sum = window.findChild<QPushButton *>(u"BtnSum"_s);
    // At first the root is selected: the about group box shows and the grid is hidden.
    QVERIFY(about->isVisible() && !table->isVisible()); // the root at first
    for (const QString &topic : handbook::topicNames()) {
        QVERIFY(window.chooseTopic(topic));
        QVERIFY(table->isVisible() && !about->isVisible());
        // The sum button is enabled exactly for the three topics marked priced in tables_data.
        QCOMPARE(
            sum->isEnabled(), topic == u"薄钢板" || topic == u"中厚钢板" || topic == u"常用型钢");
        QCOMPARE(formula->text(), handbook::topicTable(topic)->formula);
        // Every formula shows whole, with the window's own fonts.
        QVERIFY2(formula->heightForWidth(formula->width()) <= formula->height(), qPrintable(topic));
    }
    // Returning to the root hides the grid, disables the sum button and clears the formula.
    QVERIFY(window.chooseTopic(QString::fromUtf16(handbook::RootName)));
    QVERIFY(about->isVisible() && !table->isVisible());
    QVERIFY(!sum->isEnabled());
    QVERIFY(formula->text().isEmpty());
}

void TestHandbook::oneWindowAtATime()
{
    start();
    action("MenTheory")->trigger();
    // The QPointer turns null once the window is destroyed, which the QTRY_VERIFY below relies on.
    QPointer<TFrmScale> first = m_main->weightHandbook();
    QVERIFY(first && first->isVisible());
    first->showMinimized();
    // A second trigger must reuse the existing window and restore it from minimized rather than
    // open another.
    action("MenTheory")->trigger();
    QCOMPARE(m_main->weightHandbook(), first.data());
    QVERIFY(!first->isMinimized());
    first->close();
    // Closing must destroy the window. QTRY_VERIFY keeps processing events until the pointer
    // clears, so a deferred deletion also passes.
    QTRY_VERIFY(!first);
    action("MenTheory")->trigger();
    QVERIFY(m_main->weightHandbook());
    // The new window is closed so that no handbook stays open after the test.
    m_main->weightHandbook()->close();
}

QTEST_MAIN(TestHandbook)
#include "tst_handbook.moc"
