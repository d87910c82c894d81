/*
 * Qt Test cases for the group cutting planner, its separate steps, the first-fit and best-fit
 * heuristics, the knapsack pricing and the plan checker. Each `_data` slot fills rows of demand,
 * settings and expectations, and its slot fetches one row, plans it and compares the result.
 * checkPlan is the judge in almost every case: an empty string means the plan is sound. Tiny
 * groups are compared against an exhaustive search, and groups cut from exactly full bars against
 * a cost known by construction. describe turns a plan into strings, so one QCOMPARE checks every
 * pattern and its order.
 */
#include "plan/Bars.h"
#include "plan/CuttingStock.h"
#include "plan/Heuristics.h"
#include "plan/Knapsack.h"
#include "plan/PlanCheck.h"

#include <QtTest>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

using namespace plan;

using Demands = std::vector<Demand>;
// Registers these types with Qt's meta-type system so that addColumn and QFETCH can carry them in
// test rows.
Q_DECLARE_METATYPE(Demands)
Q_DECLARE_METATYPE(plan::Settings)
Q_DECLARE_METATYPE(plan::GroupPlan)
using Layouts = std::vector<plan::Layout>;
Q_DECLARE_METATYPE(Layouts)

// The cutting plan of a group: optimal plans of tiny groups against an exhaustive search,
// the cut geometry, surplus pieces taken out of rounded plans, limited stock, bad input,
// cancelling, the heuristics, the quality on larger seeded groups, groups whose bars are all
// exactly full (the optimum known by construction), the pricing knapsack against
// brute force, and the checker itself.
class TestPlan : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs each slot with the slot of the same name plus `_data` and calls the latter
    // first to build the rows.
    void knownOptimum_data();
    void knownOptimum();
    void geometry_data();
    void geometry();
    void trimAndMove_data();
    void trimAndMove();
    void notEnoughStock_data();
    void notEnoughStock();
    void badInput_data();
    void badInput();
    void nothingToCut_data();
    void nothingToCut();
    void cancel_data();
    void cancel();
    void shortPiecesBounded_data();
    void shortPiecesBounded();
    void workSpent_data();
    void workSpent();
    void heuristics_data();
    void heuristics();
    void quality_data();
    void quality();
    void exactlyFull_data();
    void exactlyFull();
    void knapsack_data();
    void knapsack();
    void checkerCatches_data();
    void checkerCatches();
};

namespace {

// Builds settings from only the stock list, kerf and offcut length to keep, leaving the rest at
// its defaults. A limit of 0 means no limit, which is how Exhaustive reads it.
Settings stockOf(std::vector<StockBar> stock, int kerf = 0, int keepOffcut = 500)
{
    Settings s;
    s.stock = std::move(stock);
    s.kerf = kerf;
    s.keepOffcut = keepOffcut;
    return s;
}

// Rows with a count of 0 or below add nothing, so such rows neither count toward the eight-piece
// cap nor make a piece.
long long piecesIn(const Demands &demand)
{
    long long n = 0;
    for (const Demand &d : demand)
        n += std::max(0LL, d.count);
    return n;
}

// The cheapest plan by trying every split of the pieces into bars and every stock length for
// each bar, within the limits; -1 when there is none. Offcuts of the yard cost nothing and
// are limited to their counts. Only for a handful of pieces.
class Exhaustive
{
public:
    // Expands each demand row into one entry per piece; a row with a count of 0 or below adds
    // none. New stock costs its length, and a limit of 0 becomes -1 for no limit. A yard offcut
    // costs 0 and keeps its count, so a yard count of 0 can never be used.
    Exhaustive(const Demands &demand, const Settings &settings)
        : m_kerf(settings.kerf)
    {
        for (const Demand &d : demand) {
            for (long long k = 0; k < d.count; ++k)
                m_pieces.push_back(d.length);
        }
        // Sorts the pieces longest first. split tries every grouping whatever the order, so the
        // optimum does not depend on it.
        std::sort(m_pieces.rbegin(), m_pieces.rend());
        for (const StockBar &b : settings.stock)
            m_stock.push_back({b.length, b.length, b.limit > 0 ? b.limit : -1});
        for (const StockBar &b : settings.yard)
            m_stock.push_back({b.length, 0, b.limit});
    }

    // Runs the whole search. It returns -1 when no grouping finds stock for every bar, for example
    // when the limits allow too few bars.
    long long best()
    {
        split(0);
        return m_best;
    }

private:
    // A bar being filled: the summed piece length and the piece count. assign uses the count to
    // add one kerf between neighbouring pieces.
    struct Bar
    {
        long long length = 0;
        int pieces = 0;
    };
    // One stock choice. cost is its length for new stock and 0 for a yard offcut. left counts down
    // while bars use it and goes back up on return.
    struct Stock
    {
        int length = 0;
        long long cost = 0;
        long long left = 0; // -1: no limit
    };

    // Enumerates set partitions: piece k joins each open bar in turn or opens a new one, so each
    // split of the pieces comes once. Three pieces give 5 splits. When every piece is placed,
    // assign prices the bars.
    void split(size_t k)
    {
        if (k == m_pieces.size()) {
            assign(0, 0);
            return;
        }
        for (size_t b = 0; b < m_bars.size(); ++b) { // the deeper calls add bars
            m_bars[b].length += m_pieces[k];
            ++m_bars[b].pieces;
            split(k + 1);
            m_bars[b].length -= m_pieces[k];
            --m_bars[b].pieces;
        }
        // Opening the new bar after the loop and popping it afterwards leaves m_bars as the caller
        // had it.
        m_bars.push_back({m_pieces[k], 1});
        split(k + 1);
        m_bars.pop_back();
    }

    // Gives each bar, in order, every stock entry long enough and not used up, and adds the costs.
    // A branch stops as soon as its cost reaches the best complete cost, which stays -1 until one
    // exists.
    void assign(size_t bar, long long cost)
    {
        if (m_best >= 0 && cost >= m_best)
            return;
        if (bar == m_bars.size()) {
            m_best = cost;
            return;
        }
        const Bar &b = m_bars[bar];
        for (Stock &s : m_stock) {
            // Pieces plus a kerf for each gap must fit; no kerf is charged at the bar's end. For
            // 3000 and 2000 with kerf 3 that is 5003, so the 5003 yard offcut fits exactly.
            if (b.length + (long long)m_kerf * (b.pieces - 1) > s.length || s.left == 0)
                continue;
            // Only counted entries are decremented and restored; -1 (no limit) stays unchanged.
            if (s.left > 0)
                --s.left;
            assign(bar + 1, cost + s.cost);
            if (s.left >= 0)
                ++s.left;
        }
    }

    int m_kerf = 0;
    std::vector<Stock> m_stock;
    std::vector<int> m_pieces;
    std::vector<Bar> m_bars;
    // -1 means no full assignment has been found yet, and best returns it as is in that case.
    long long m_best = -1;
};

// "stock xtimes: length x count, ... | offcut [kept]" per pattern, in the plan's order.
QStringList describe(const GroupPlan &plan)
{
    // A QStringList compares element by element, so the tests also check the order of patterns and
    // the order of cuts within each.
    QStringList lines;
    for (const Pattern &p : plan.patterns) {
        QStringList cuts;
        for (const Cut &c : p.cuts)
            cuts << QStringLiteral("%1x%2").arg(c.length).arg(c.count);
        lines << QStringLiteral("%1 x%2: %3 | %4%5")
                     .arg(p.stock)
                     .arg(p.times)
                     .arg(cuts.join(QStringLiteral(", ")))
                     .arg(p.offcut)
                     .arg(p.kept ? QStringLiteral(" kept") : QString());
    }
    return lines;
}

// Seeded lengths in [lo, hi] with counts in [1, most].
Demands randomDemand(unsigned seed, int distinct, int lo, int hi, int most)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> length(lo, hi), count(1, most);
    Demands demand;
    for (int k = 0; k < distinct; ++k)
        demand.push_back({length(rng), count(rng)});
    return demand;
}

// Mostly stirrups and links with a few long bars, counts skewed to the short ones.
Demands realLooking(unsigned seed, int distinct)
{
    // About 15 % of rows are long, 6000–11000 mm; the rest are 300–2500 mm.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<> unit(0, 1);
    Demands demand;
    for (int k = 0; k < distinct; ++k) {
        const bool isLong = unit(rng) < 0.15;
        const int length = isLong ? std::uniform_int_distribution<int>(6000, 11000)(rng)
                                  : std::uniform_int_distribution<int>(300, 2500)(rng);
        // The count is 1 plus the scale times an exponential draw of mean 1, truncated. A draw of
        // 0.5 gives 21 short pieces or 3 long ones, and a count is never below 1.
        const double skew = std::exponential_distribution<>(1.0)(rng);
        demand.push_back({length, 1 + (long long)((isLong ? 5 : 40) * skew)});
    }
    return demand;
}

// Many short lengths of 100..1,099 mm with 1 to 3 pieces each, one per row: every length in
// turn, or drawn at random (some then repeat).
Demands shortPieces(unsigned seed, int rows, bool drawn)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> length(100, 1099), count(1, 3);
    Demands demand;
    for (int k = 0; k < rows; ++k)
        demand.push_back({drawn ? length(rng) : 100 + k % 1000, count(rng)});
    return demand;
}

// Bars cut exactly into pieces, so that the pieces' length together is the optimum: each
// bar of `stocks` (drawn in turn) cut at `pieces` points drawn at random, every piece at
// least `least` long; with triplets, three pieces cut as the literature's triplet groups (a
// first of 38–49 % of the bar, a second of at least 25 % and at most half of the rest).
struct ExactlyFull
{
    // One demand row per distinct piece length, in ascending length because the lengths come from
    // a std::map.
    Demands demand;
    Settings settings;
    // The summed length of the bars that were cut. No plan can use less stock than the pieces'
    // total length, and cutting the bars back gives that total with no kerf, so this is the
    // optimum.
    long long optimum = 0;
};

ExactlyFull fullBars(unsigned seed, int bars, const std::vector<int> &stocks, int pieces,
    bool triplets)
{
    std::mt19937 rng(seed);
    std::map<int, long long> count;
    ExactlyFull group;
    // Replaces the default stock with these lengths, each with limit 0, so the number of bars is
    // never limited.
    group.settings.stock.clear();
    for (int length : stocks)
        group.settings.stock.push_back({length, 0});
    group.settings.keepOffcut = 0;
    for (int b = 0; b < bars; ++b) {
        // Stock lengths are taken in turn. 30 bars on {9000, 12000} give 15 of each and an optimum
        // of 15 × 21000 = 315000.
        const int stock = stocks[size_t(b) % stocks.size()];
        group.optimum += stock;
        if (triplets) {
            // The first piece is 38–49 % of the bar. The second is at least a quarter of the bar
            // and at most half of the rest, so the third, the remainder, is never shorter than the
            // second. On 1000 mm: first 400, second 250–300, say 260, third 340.
            const int first = std::uniform_int_distribution<int>(stock * 38 / 100, stock * 49 / 100)(rng);
            const int second = std::uniform_int_distribution<int>(stock / 4, (stock - first) / 2)(rng);
            ++count[first];
            ++count[second];
            ++count[stock - first - second];
            continue;
        }
        // Minimum piece length is half the average. With 9000 and 4 pieces this is 1125.
        const int least = stock / (2 * pieces);
        std::vector<int> cut;
        // Draws cut points with 0 and the bar's length included, sorts them, and draws again while
        // any neighbouring gap is shorter than least. The gaps are the pieces, and together they
        // fill the bar exactly.
        do {
            cut = {0, stock};
            for (int k = 1; k < pieces; ++k)
                cut.push_back(std::uniform_int_distribution<int>(1, stock - 1)(rng));
            std::sort(cut.begin(), cut.end());
        } while (std::adjacent_find(cut.begin(), cut.end(),
                     [&](int a, int b) { return b - a < least; })
            != cut.end());
        for (size_t k = 1; k < cut.size(); ++k)
            ++count[cut[k] - cut[k - 1]];
    }
    // Equal lengths from different bars have been merged into one row whose count is the number of
    // such pieces.
    for (const auto &[length, n] : count)
        group.demand.push_back({length, n});
    return group;
}

// Work budgets for the dives, the tree and CBC that keep the quality runs short. lpWork keeps its
// default.
Control quick()
{
    Control c;
    c.diveWork = 5'000'000;
    c.treeWork = 5'000'000;
    c.cbcWork = 1'000'000;
    return c;
}

} // namespace

void TestPlan::knownOptimum_data()
{
    QTest::addColumn<Demands>("demand");
    QTest::addColumn<Settings>("settings");

    const Settings standard; // 9000 and 12000, no kerf
    QTest::newRow("pairs filling 12000 exactly") << Demands {{4500, 2}, {7500, 2}} << standard;
    QTest::newRow("9000 and 12000 mixed")
        << Demands {{5000, 1}, {4000, 2}, {3000, 1}, {6000, 1}, {2500, 2}, {8000, 1}} << standard;
    QTest::newRow("lengths repeated in the demand")
        << Demands {{3000, 2}, {4000, 1}, {3000, 1}, {5000, 2}} << standard;
    QTest::newRow("saw kerf 3") << Demands {{6000, 2}, {2999, 2}, {3000, 2}}
                                << stockOf({{9000, 0}, {12000, 0}}, 3);
    QTest::newRow("three stock lengths") << Demands {{2900, 3}, {5100, 2}, {3700, 2}, {1200, 1}}
                                         << stockOf({{6000, 0}, {9000, 0}, {12000, 0}});
    QTest::newRow("long bar limited, short ones not")
        << Demands {{10000, 1}, {4000, 3}} << stockOf({{9000, 0}, {12000, 1}});
    // Three 10000 bars hold 30000 mm only as 5000+5000 and twice 4000+3000+3000. First fit fills
    // 5000+5000 and 4000+4000, then 3000 three times in a third bar, and the last 3000 has no bar
    // left.
    QTest::newRow("first fit runs out, a plan exists")
        << Demands {{5000, 2}, {4000, 2}, {3000, 4}} << stockOf({{10000, 3}});
    QTest::newRow("short bars limited")
        << Demands {{4500, 4}, {2000, 1}} << stockOf({{9000, 1}, {12000, 0}});

    // Seeded tiny groups of up to eight pieces.
    for (unsigned seed = 1; seed <= 6; ++seed) {
        // Two to four rows with counts of 1 or 2 keep every group at eight pieces or fewer, the
        // cap knownOptimum asserts. Even seeds use kerf 3.
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> distinct(2, 4), count(1, 2), length(800, 8500);
        Demands demand;
        const int n = distinct(rng);
        for (int k = 0; k < n; ++k)
            demand.push_back({length(rng), count(rng)});
        const int kerf = seed % 2 ? 0 : 3;
        QTest::addRow("random, seed %u", seed) << demand << stockOf({{9000, 0}, {12000, 0}}, kerf);
    }

    // Offcuts of the yard cost nothing and are limited to their counts.
    const auto withYard = [](Settings s, std::vector<StockBar> yard) {
        s.yard = std::move(yard);
        return s;
    };
    // Two 3000 pieces fit the 6500 offcut without kerf, so the optimum costs nothing.
    QTest::newRow("yard covers everything")
        << Demands {{3000, 2}} << withYard(standard, {{6500, 1}});
    QTest::newRow("yard covers part")
        << Demands {{5000, 2}, {4000, 2}} << withYard(standard, {{5200, 1}, {4100, 1}});
    QTest::newRow("yard offcuts too short")
        << Demands {{3000, 3}} << withYard(standard, {{2000, 3}, {2999, 1}});
    QTest::newRow("yard count limits")
        << Demands {{4000, 4}} << withYard(standard, {{4500, 1}, {8100, 1}});
    QTest::newRow("yard as long as new stock")
        << Demands {{9000, 2}, {3000, 1}} << withYard(standard, {{9000, 1}});
    QTest::newRow("yard with saw kerf")
        << Demands {{3000, 2}, {2000, 1}} << withYard(stockOf({{9000, 0}}, 3), {{6003, 1}, {5003, 1}});
    for (unsigned seed = 11; seed <= 16; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> distinct(2, 4), count(1, 2), length(800, 8500),
            offcut(1000, 7000);
        Demands demand;
        const int n = distinct(rng);
        for (int k = 0; k < n; ++k)
            demand.push_back({length(rng), count(rng)});
        std::vector<StockBar> yard;
        // Three yard offcuts of 1000–7000 mm, each with a count of 1 or 2 taken from the demand's
        // count distribution.
        for (int k = 0; k < 3; ++k)
            yard.push_back({offcut(rng), count(rng)});
        QTest::addRow("random with a yard, seed %u", seed)
            << demand << withYard(standard, std::move(yard));
    }
}

// The plan costs what the exhaustive search finds, and the bound is below it.
void TestPlan::knownOptimum()
{
    QFETCH(Demands, demand);
    QFETCH(Settings, settings);
    // The exhaustive search grows with the Bell numbers: eight pieces already split 4140 ways,
    // each then priced over every stock choice.
    QVERIFY(piecesIn(demand) <= 8);

    const long long optimum = Exhaustive(demand, settings).best();
    // Every row here has a plan, so the search must find one.
    QVERIFY(optimum >= 0);
    const GroupPlan plan = planGroup(demand, settings);
    QCOMPARE(QString::fromStdString(plan.error), QString());
    QCOMPARE(QString::fromStdString(checkPlan(demand, settings, plan)), QString());
    QCOMPARE(plan.stockUsed, optimum);
    // The bound may be 0 only when the optimum is 0, as when the yard covers every piece at no
    // cost.
    QVERIFY2(plan.lpBound <= double(optimum) && (plan.lpBound > 0 || optimum == 0),
        qPrintable(QString::number(plan.lpBound)));
    QVERIFY(!plan.cancelled);
}

void TestPlan::geometry_data()
{
    QTest::addColumn<Demands>("demand");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QStringList>("expected");

    // One piece the full stock length needs no cut, so the kerf costs nothing and the offcut is 0.
    QTest::newRow("piece as long as the stock bar") << Demands {
        {12000, 3}} << stockOf({{12000, 0}}, 3) << QStringList {"12000 x3: 12000x1 | 0"};
    QTest::newRow("two halves fit without kerf")
        << Demands {{6000, 2}} << stockOf({{12000, 0}}) << QStringList {"12000 x1: 6000x2 | 0"};
    // 6000 + 3 + 6000 = 12003 exceeds 12000, so each bar holds one piece. The cut leaves 12000 −
    // 6000 − 3 = 5997, which is kept.
    QTest::newRow("two halves do not fit with kerf 3") << Demands {
        {6000, 2}} << stockOf({{12000, 0}}, 3) << QStringList {"12000 x2: 6000x1 | 5997 kept"};
    // 5998 + 3 + 5998 = 11999 leaves 1 mm, no more than the kerf, so the offcut is 0.
    QTest::newRow("a rest no longer than the kerf is lost in the cut")
        << Demands {{5998, 2}} << stockOf({{12000, 0}}, 3) << QStringList {"12000 x1: 5998x2 | 0"};
    // 5000 + 3 + 5000 = 10003 leaves 1997, and the cut that frees it takes 3 more, giving 1994.
    QTest::newRow("the cut freeing the offcut takes a kerf") << Demands {
        {5000, 2}} << stockOf({{12000, 0}}, 3) << QStringList {"12000 x1: 5000x2 | 1994 kept"};
    QTest::newRow("offcut shorter than kept is waste") << Demands {
        {5800, 2}} << stockOf({{12000, 0}}, 0, 500) << QStringList {"12000 x1: 5800x2 | 400"};
    QTest::newRow("offcut exactly as long as kept is kept") << Demands {
        {5750, 2}} << stockOf({{12000, 0}}, 0, 500) << QStringList {"12000 x1: 5750x2 | 500 kept"};
    QTest::newRow("no offcut is never kept") << Demands {{4000, 3}} << stockOf({{12000, 0}}, 0, 0)
                                             << QStringList {"12000 x1: 4000x3 | 0"};
    // 8000 + 1000 fills 9000 exactly, so the shorter stock is chosen.
    QTest::newRow("shortest stock that holds the pieces") << Demands {
        {8000, 2}, {1000, 2}} << Settings() << QStringList {"9000 x2: 8000x1, 1000x1 | 0"};
    // Each 12000 bar takes one of every length, 12000 in all. The two identical bars are merged
    // into x2 and their cuts listed longest first.
    QTest::newRow("cuts longest first, bars alike merged") << Demands {{2000, 2}, {7000, 2},
        {3000, 2}} << stockOf({{12000, 0}}) << QStringList {"12000 x2: 7000x1, 3000x1, 2000x1 | 0"};
}

// Exact plans where the cutting losses decide: patterns, offcuts, kept flags and order.
void TestPlan::geometry()
{
    QFETCH(Demands, demand);
    QFETCH(Settings, settings);
    QFETCH(QStringList, expected);

    const GroupPlan plan = planGroup(demand, settings);
    QCOMPARE(QString::fromStdString(checkPlan(demand, settings, plan)), QString());
    QCOMPARE(describe(plan), expected);
}

void TestPlan::trimAndMove_data()
{
    QTest::addColumn<Demands>("demand");
    QTest::addColumn<Settings>("settings");
    // Item indices follow the prepared problem's items; in these rows they are the demand rows in
    // order.
    QTest::addColumn<Layouts>("bars"); // stock index (shortest first), times, (item, count)
    QTest::addColumn<QStringList>("expected");

    // Two 12000 bars of four pieces give eight pieces for seven. One bar loses a piece, and 3000 ×
    // 3 = 9000 then moves to the 9000 stock, which splits the run.
    QTest::newRow("one piece too many: one bar of the run loses it and gets shorter")
        << Demands {{3000, 7}} << Settings() << Layouts {{1, 2, {{0, 4}}}}
        << QStringList {"9000 x1: 3000x3 | 0", "12000 x1: 3000x4 | 0"};
    QTest::newRow("whole bars too many")
        << Demands {{3000, 4}} << Settings() << Layouts {{1, 3, {{0, 4}}}}
        << QStringList {"12000 x1: 3000x4 | 0"};
    // The two bars cut 2000 seven times for three. The surplus of four comes out of the second
    // bar, 8000 of pieces against 12000, which then holds nothing and goes.
    QTest::newRow("surplus taken from the bars left lightest")
        << Demands {{6000, 1}, {2000, 3}} << Settings()
        << Layouts {{1, 1, {{0, 1}, {1, 3}}}, {1, 1, {{1, 4}}}}
        << QStringList {"12000 x1: 6000x1, 2000x3 | 0"};
    // 4000 × 2 fits 9000, but the limit allows one 9000 bar, so the other stays on 12000. Offcuts
    // of 1000 and 4000 both reach the 500 to keep.
    QTest::newRow("shorter stock within its limit")
        << Demands {{4000, 4}} << stockOf({{9000, 1}, {12000, 0}}) << Layouts {{1, 2, {{0, 2}}}}
        << QStringList {"9000 x1: 4000x2 | 1000 kept", "12000 x1: 4000x2 | 4000 kept"};
}

// Rounded plans cut some pieces too often: the surplus goes, runs split where only some
// bars change, and bars move to the shortest stock that holds them.
void TestPlan::trimAndMove()
{
    QFETCH(Demands, demand);
    QFETCH(Settings, settings);
    QFETCH(Layouts, bars);
    QFETCH(QStringList, expected);

    // The steps run in order: prepare builds the problem and returns an error text, empty when the
    // input is accepted; then trimming, moving and conversion to a plan.
    Problem problem;
    QCOMPARE(QString::fromStdString(prepare(demand, settings, problem)), QString());
    trimSurplus(problem, bars);
    // Must report true for these rows, where the limits leave room for each move.
    QVERIFY(moveToShortest(problem, bars, problem.limit));
    const GroupPlan plan = toPlan(problem, bars);
    QCOMPARE(QString::fromStdString(checkPlan(demand, settings, plan)), QString());
    QCOMPARE(describe(plan), expected);
}

void TestPlan::notEnoughStock_data()
{
    QTest::addColumn<Demands>("demand");
    QTest::addColumn<Settings>("settings");

    QTest::newRow("one bar for two that need a bar each")
        << Demands {{7000, 2}} << stockOf({{12000, 1}});
    QTest::newRow("long pieces beyond the long bars")
        << Demands {{10000, 2}} << stockOf({{9000, 0}, {12000, 1}});
    // 24000 pieces against 21000 of stock.
    QTest::newRow("total length beyond all bars")
        << Demands {{3000, 8}} << stockOf({{9000, 1}, {12000, 1}});
    // 20000 fits in 21000, but a 9000 bar holds one 5000 piece and a 12000 bar two, three in all
    // for four pieces.
    QTest::newRow("fits by length, not by pieces")
        << Demands {{5000, 4}} << stockOf({{9000, 1}, {12000, 1}});
}

// Limits that cannot cover the demand give an error and no plan.
void TestPlan::notEnoughStock()
{
    QFETCH(Demands, demand);
    QFETCH(Settings, settings);

    const GroupPlan plan = planGroup(demand, settings);
    QCOMPARE(QString::fromStdString(plan.error), QStringLiteral("原材数量不足"));
    QVERIFY(plan.patterns.empty());
    QCOMPARE(plan.stockUsed, 0LL);
    // The exhaustive search confirms that no plan exists, so the error is not the result of a
    // search that stopped short.
    QCOMPARE(Exhaustive(demand, settings).best(), -1LL);
}

void TestPlan::badInput_data()
{
    QTest::addColumn<Demands>("demand");
    QTest::addColumn<Settings>("settings");

    const Demands some {{3000, 2}};
    QTest::newRow("no stock") << some << stockOf({});
    QTest::newRow("nine stock lengths")
        << some
        << stockOf({{4000, 0}, {5000, 0}, {6000, 0}, {7000, 0}, {8000, 0}, {9000, 0}, {10000, 0},
               {11000, 0}, {12000, 0}});
    QTest::newRow("stock length 0") << some << stockOf({{0, 0}, {12000, 0}});
    QTest::newRow("negative stock length") << some << stockOf({{-9000, 0}, {12000, 0}});
    QTest::newRow("negative limit") << some << stockOf({{9000, -1}, {12000, 0}});
    QTest::newRow("stock length twice") << some << stockOf({{9000, 0}, {9000, 2}});
    QTest::newRow("negative kerf") << some << stockOf({{12000, 0}}, -1);
    QTest::newRow("kerf as long as the shortest stock")
        << some << stockOf({{9000, 0}, {12000, 0}}, 9000);
    QTest::newRow("negative offcut to keep") << some << stockOf({{12000, 0}}, 0, -1);
    QTest::newRow("piece longer than the longest stock")
        << Demands {{3000, 2}, {12001, 1}} << Settings();
    QTest::newRow("piece of length 0") << Demands {{0, 1}} << Settings();
    // A count of 2^40 pieces must be rejected rather than planned.
    QTest::newRow("absurd piece count") << Demands {{3000, 1LL << 40}} << Settings();
}

// Bad settings or demand give an error text, not a plan or a crash; the heuristics alike.
void TestPlan::badInput()
{
    QFETCH(Demands, demand);
    QFETCH(Settings, settings);

    // All three planners must reject the same input.
    for (const GroupPlan &plan : {planGroup(demand, settings), firstFitDecreasing(demand, settings),
             bestFitDecreasing(demand, settings)}) {
        QVERIFY(!plan.error.empty());
        QVERIFY(plan.patterns.empty());
        QCOMPARE(plan.stockUsed, 0LL);
        // A plan that carries only an error and no patterns passes the checker.
        QCOMPARE(QString::fromStdString(checkPlan(demand, settings, plan)), QString());
    }
}

void TestPlan::nothingToCut_data()
{
    QTest::addColumn<Demands>("demand");

    QTest::newRow("no demand") << Demands {};
    // Rows with counts of 0 or below are ignored, even when their length exceeds every stock, so
    // there is no error.
    QTest::newRow("counts of 0 and below, even for pieces too long")
        << Demands {{3000, 0}, {5000, -2}, {20000, 0}};
}

void TestPlan::nothingToCut()
{
    QFETCH(Demands, demand);

    const GroupPlan plan = planGroup(demand, Settings());
    QCOMPARE(QString::fromStdString(plan.error), QString());
    QVERIFY(plan.patterns.empty());
    QCOMPARE(plan.stockUsed, 0LL);
    QCOMPARE(plan.lpBound, 0.0);
    QCOMPARE(QString::fromStdString(checkPlan(demand, Settings(), plan)), QString());
}

void TestPlan::cancel_data()
{
    QTest::addColumn<int>("polls"); // the answer turns to yes after this many polls
    QTest::addColumn<Settings>("settings");

    // Limited long bars give a second set of rows where the stock limit takes part.
    const Settings limited = stockOf({{9000, 0}, {12000, 100}});
    for (int polls : {0, 1, 3, 10, 40}) {
        QTest::addRow("after %d polls", polls) << polls << Settings();
        QTest::addRow("after %d polls, limited stock", polls) << polls << limited;
    }
}

// Cancelling stops the work with the flag set and the best plan found so far, if any.
void TestPlan::cancel()
{
    QFETCH(int, polls);
    QFETCH(Settings, settings);

    const Demands demand = realLooking(7, 120);
    int asked = 0;
    Control control;
    // The callback says yes first on call polls + 1 and counts every call in asked.
    control.cancelled = [&] { return ++asked > polls; };
    const GroupPlan plan = planGroup(demand, settings, control);
    QVERIFY(plan.cancelled);
    QCOMPARE(asked, polls + 1); // not asked again once it said yes
    QCOMPARE(QString::fromStdString(plan.error), QString());
    // Cancelled at once there is nothing; later, the heuristics' plan at least.
    if (polls == 0)
        QVERIFY(plan.patterns.empty());
    // By ten polls the planner has got far enough to hold a plan, which the assertion requires.
    if (polls >= 10)
        QVERIFY(!plan.patterns.empty());
    if (!plan.patterns.empty())
        QCOMPARE(QString::fromStdString(checkPlan(demand, settings, plan)), QString());
}

void TestPlan::shortPiecesBounded_data()
{
    QTest::addColumn<Demands>("demand");
    QTest::addColumn<Settings>("settings");

    QTest::newRow("1,000 lengths in turn") << shortPieces(31, 1000, false) << Settings();
    QTest::newRow("1,000 rows drawn") << shortPieces(32, 1000, true) << Settings();
    QTest::newRow("2,000 rows drawn") << shortPieces(33, 2000, true) << Settings();
    QTest::newRow("1,000 lengths on 100 m stock")
        << shortPieces(34, 1000, false) << stockOf({{100'000, 0}});
    QTest::newRow("1,000 rows drawn on 12 m and 100 m stock")
        << shortPieces(35, 1000, true) << stockOf({{12'000, 0}, {100'000, 0}});
}

// Many short pieces in few of each length once took the column generation minutes; its work
// is counted now. The plan is whole, within a stock bar of its bound, and the same each time.
void TestPlan::shortPiecesBounded()
{
    QFETCH(Demands, demand);
    QFETCH(Settings, settings);

    const GroupPlan plan = planGroup(demand, settings);
    QCOMPARE(QString::fromStdString(plan.error), QString());
    QVERIFY(!plan.cancelled);
    QCOMPARE(QString::fromStdString(checkPlan(demand, settings, plan)), QString());
    double material = 0;
    for (const Demand &d : demand)
        material += double(d.length) * double(d.count);
    // With no kerf the bound can be no lower than the pieces' total length.
    QVERIFY(plan.lpBound >= material);
    // The last stock entry is the longest in every row here, so the plan may exceed the bound by
    // at most one longest bar.
    QVERIFY2(double(plan.stockUsed) <= plan.lpBound + settings.stock.back().length,
        qPrintable(QStringLiteral("%1 against bound %2").arg(plan.stockUsed).arg(plan.lpBound)));

    // A second run must give the same patterns and exactly the same bound.
    const GroupPlan again = planGroup(demand, settings);
    QCOMPARE(describe(again), describe(plan));
    QCOMPARE(again.lpBound, plan.lpBound);
}

void TestPlan::workSpent_data()
{
    QTest::addColumn<Demands>("demand");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<long long>("lpWork");
    QTest::addColumn<long long>("integerWork"); // for the dives, the tree and CBC each
    QTest::addColumn<QString>("error");

    const Demands real = realLooking(24, 80);
    const Settings limited = stockOf({{9000, 0}, {12000, 25}});
    // Each pair sets the LP budget and the budget for each integer phase; 0 allows no work.
    for (const auto &[lp, integer] : std::vector<std::pair<long long, long long>> {
             {0, 0}, {1, 0}, {5'000, 0}, {0, 5'000}, {200'000, 1'000}}) {
        QTest::addRow("real-looking, LP %lld, integer %lld", lp, integer)
            << real << Settings() << lp << integer << QString();
        QTest::addRow("real-looking, limited, LP %lld, integer %lld", lp, integer)
            << real << limited << lp << integer << QString();
    }
    // The heuristics run out of stock where a plan exists: only the LP can tell.
    const Demands tight {{5000, 2}, {4000, 2}, {3000, 4}};
    // With no work the heuristics fail on this stock, and the error must contain this text, which
    // differs from the one notEnoughStock expects.
    QTest::newRow("tight stock, no work")
        << tight << stockOf({{10000, 3}}) << 0LL << 0LL << QStringLiteral("计算量限度内未找到");
    QTest::newRow("tight stock, enough work")
        << tight << stockOf({{10000, 3}}) << 100'000LL << 100'000LL << QString();
}

// Whatever the work allowed, the plan is sound with a proven bound, or there is none and the
// error says why; it never claims the stock is too short when the work ran out first.
void TestPlan::workSpent()
{
    QFETCH(Demands, demand);
    QFETCH(Settings, settings);
    QFETCH(long long, lpWork);
    QFETCH(long long, integerWork);
    QFETCH(QString, error);

    Control control;
    control.lpWork = lpWork;
    // The same budget goes to each of the three integer phases.
    control.diveWork = integerWork;
    control.treeWork = integerWork;
    control.cbcWork = integerWork;
    const GroupPlan plan = planGroup(demand, settings, control);
    QVERIFY(!plan.cancelled);
    QCOMPARE(QString::fromStdString(checkPlan(demand, settings, plan)), QString());
    // Rows that expect an error stop here, after the checker has accepted the plan.
    if (!error.isEmpty()) {
        QVERIFY2(QString::fromStdString(plan.error).contains(error), plan.error.c_str());
        return;
    }
    QCOMPARE(QString::fromStdString(plan.error), QString());
    QVERIFY(!plan.patterns.empty());
    // A bound above the plan's stock would claim a plan cheaper than the one found.
    QVERIFY(plan.lpBound <= double(plan.stockUsed));
    // Repeatable at any budget.
    QCOMPARE(describe(planGroup(demand, settings, control)), describe(plan));
}

void TestPlan::heuristics_data()
{
    QTest::addColumn<Demands>("demand");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<long long>("used"); // the same for both; -1: not enough stock

    // 8000 fits 9000, so the shorter bar is used.
    QTest::newRow("one piece moves to the shorter bar")
        << Demands {{8000, 1}} << Settings() << 9000LL;
    // Each 8000 piece needs its own bar, and only one 9000 is allowed, so 9000 + 12000 = 21000.
    QTest::newRow("limit on the shorter bar")
        << Demands {{8000, 2}} << stockOf({{9000, 1}, {12000, 0}}) << 21000LL;
    // 10000 needs a 12000 bar; each takes a 2000 piece beside it and fills exactly, 24000 in all.
    QTest::newRow("limit on the longer bar")
        << Demands {{10000, 2}, {2000, 2}} << stockOf({{9000, 0}, {12000, 2}}) << 24000LL;
    QTest::newRow("runs out where a plan exists")
        << Demands {{5000, 2}, {4000, 2}, {3000, 4}} << stockOf({{10000, 3}}) << -1LL;
    // 6000 + 3 + 6000 exceeds 12000, so two bars.
    QTest::newRow("kerf") << Demands {{6000, 2}} << stockOf({{12000, 0}}, 3) << 24000LL;
    QTest::newRow("random") << randomDemand(11, 40, 300, 11000, 30) << Settings() << 0LL;
    QTest::newRow("real-looking, saw, three lengths")
        << realLooking(12, 60) << stockOf({{6000, 0}, {9000, 0}, {12000, 0}}, 3) << 0LL;
    QTest::newRow("real-looking, limited long bars")
        << realLooking(13, 60) << stockOf({{9000, 0}, {12000, 40}}) << 0LL;
}

// First-fit and best-fit decreasing: sound plans without a bound, their stock where the
// rule decides it (0: not checked), an error where the stock runs out.
void TestPlan::heuristics()
{
    QFETCH(Demands, demand);
    QFETCH(Settings, settings);
    QFETCH(long long, used);

    for (const GroupPlan &plan :
        {firstFitDecreasing(demand, settings), bestFitDecreasing(demand, settings)}) {
        if (used < 0) {
            QCOMPARE(QString::fromStdString(plan.error), QStringLiteral("原材数量不足"));
            QVERIFY(plan.patterns.empty());
            continue;
        }
        QCOMPARE(QString::fromStdString(plan.error), QString());
        QCOMPARE(QString::fromStdString(checkPlan(demand, settings, plan)), QString());
        // The heuristics compute no bound, so it stays at 0.
        QCOMPARE(plan.lpBound, 0.0);
        if (used > 0)
            QCOMPARE(plan.stockUsed, used);
    }
}

void TestPlan::quality_data()
{
    QTest::addColumn<Demands>("demand");
    QTest::addColumn<Settings>("settings");

    QTest::newRow("random 30 lengths") << randomDemand(21, 30, 300, 11000, 40) << Settings();
    QTest::newRow("random 150 lengths, saw")
        << randomDemand(22, 150, 300, 11000, 60) << stockOf({{9000, 0}, {12000, 0}}, 3);
    QTest::newRow("real-looking 100 lengths") << realLooking(23, 100) << Settings();
    QTest::newRow("real-looking 80 lengths, limited long bars")
        << realLooking(24, 80) << stockOf({{9000, 0}, {12000, 25}});
    QTest::newRow("few pieces, many lengths") << randomDemand(25, 25, 300, 11000, 1) << Settings();
}

// Within the longest bar or 0.5 % of the bound, never worse than the heuristics; patterns by
// stock length, then the most used first.
void TestPlan::quality()
{
    QFETCH(Demands, demand);
    QFETCH(Settings, settings);

    // Quick budgets keep these larger groups within test time.
    const GroupPlan plan = planGroup(demand, settings, quick());
    QCOMPARE(QString::fromStdString(plan.error), QString());
    QCOMPARE(QString::fromStdString(checkPlan(demand, settings, plan)), QString());
    double material = 0;
    for (const Demand &d : demand)
        material += double(d.length) * double(d.count);
    QVERIFY(plan.lpBound >= material);
    // The slack is the larger of one 12000 bar and 0.5 % of the bound. A bound of 3,000,000 gives
    // 15000.
    const double allowed = std::max(12000.0, 0.005 * plan.lpBound);
    QVERIFY2(double(plan.stockUsed) <= plan.lpBound + allowed,
        qPrintable(QStringLiteral("%1 against bound %2").arg(plan.stockUsed).arg(plan.lpBound)));
    // Patterns must be in ascending stock length and, within one length, in descending times.
    for (size_t k = 1; k < plan.patterns.size(); ++k) {
        const Pattern &a = plan.patterns[k - 1], &b = plan.patterns[k];
        QVERIFY(a.stock < b.stock || (a.stock == b.stock && a.times >= b.times));
    }
    const GroupPlan ffd = firstFitDecreasing(demand, settings);
    const GroupPlan bfd = bestFitDecreasing(demand, settings);
    // A heuristic is compared only when it found a plan.
    if (ffd.error.empty())
        QVERIFY(plan.stockUsed <= ffd.stockUsed);
    if (bfd.error.empty())
        QVERIFY(plan.stockUsed <= bfd.stockUsed);
}

void TestPlan::exactlyFull_data()
{
    QTest::addColumn<Demands>("demand");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<long long>("optimum");

    // Each row carries the generated demand, settings and optimum from one ExactlyFull group.
    const auto add = [](const char *name, const ExactlyFull &g) {
        QTest::newRow(name) << g.demand << g.settings << g.optimum;
    };
    // The dives alone end a bar over on all but the one on 100 m stock.
    add("249 triplets on 1,000 mm", fullBars(1, 83, {1000}, 3, true));
    add("4 pieces a bar on 9 and 12 m", fullBars(7, 30, {9000, 12000}, 4, false));
    // 20 bars of 100 m make 60 pieces.
    add("60 triplets on 100 m", fullBars(2, 20, {100'000}, 3, true));
    add("triplets on 6, 9 and 12 m", fullBars(3, 30, {6000, 9000, 12000}, 3, true));
}

// The plan meets the optimum and says it is proven; planned again, the same plan.
void TestPlan::exactlyFull()
{
    QFETCH(Demands, demand);
    QFETCH(Settings, settings);
    QFETCH(long long, optimum);

    const GroupPlan plan = planGroup(demand, settings);
    QCOMPARE(QString::fromStdString(checkPlan(demand, settings, plan)), QString());
    QCOMPARE(plan.stockUsed, optimum);
    // The plan must be flagged as proven optimal.
    QVERIFY(plan.proven);
    QVERIFY(plan.lpBound <= double(optimum));

    // A second run must repeat every pattern's stock, times, offcut and cuts. The kept flag is not
    // compared.
    const GroupPlan again = planGroup(demand, settings);
    QCOMPARE(again.patterns.size(), plan.patterns.size());
    for (size_t k = 0; k < plan.patterns.size(); ++k) {
        const Pattern &a = plan.patterns[k], &b = again.patterns[k];
        QVERIFY(a.stock == b.stock && a.times == b.times && a.offcut == b.offcut);
        QVERIFY(std::equal(a.cuts.begin(), a.cuts.end(), b.cuts.begin(), b.cuts.end(),
            [](const Cut &x, const Cut &y) { return x.length == y.length && x.count == y.count; }));
    }
}

void TestPlan::knapsack_data()
{
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed = 1; seed <= 12; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

// Both pricing methods against every packing: the best value for several capacities, the
// best few in order, nothing at or below the threshold, a cut-short search said so.
void TestPlan::knapsack()
{
    QFETCH(unsigned, seed);
    std::mt19937 rng(seed);
    // Six items with ids 10k + seed % 7, so all ids are distinct. Weights are 300–5000, each bound
    // is 1–3, and the value is the weight times 0.8–1.2 divided by 12000.
    std::uniform_int_distribution<int> weight(300, 5000), bound(1, 3), id(0, 99);
    std::uniform_real_distribution<double> perMm(0.8, 1.2);
    std::vector<KnapsackItem> items;
    for (int k = 0; k < 6; ++k) {
        const int w = weight(rng);
        items.push_back({10 * k + int(seed % 7), w, w * perMm(rng) / 12000, bound(rng)});
    }

    // Lists the value of every packing within the bounds and the capacity, the empty one included,
    // in descending order. Six items with bounds up to 3 give at most 4^6 = 4096 packings.
    const auto all = [&](int capacity) {
        std::vector<double> values;
        std::vector<int> count(items.size(), 0);
        std::function<void(size_t, int, double)> walk = [&](size_t i, int room, double v) {
            if (i == items.size()) {
                values.push_back(v);
                return;
            }
            for (int c = 0; c <= items[i].bound && c * items[i].weight <= room; ++c)
                walk(i + 1, room - c * items[i].weight, v + c * items[i].value);
        };
        walk(0, capacity, 0);
        std::sort(values.rbegin(), values.rend());
        return values;
    };
    // Returns -1 for an unknown id, a count outside 1..bound, or a packing heavier than the
    // capacity; otherwise it returns the summed value. This checks that a packing agrees with its
    // stated value.
    const auto valueOf = [&](const Packing &p, int capacity) {
        double v = 0;
        long long w = 0;
        for (const auto &[which, n] : p.take) {
            const auto it = std::find_if(
                items.begin(), items.end(), [&](const KnapsackItem &x) { return x.id == which; });
            if (it == items.end() || n < 1 || n > it->bound)
                return -1.0;
            v += n * it->value;
            w += (long long)n * it->weight;
        }
        return w <= capacity ? v : -1.0;
    };

    const std::vector<int> capacities {3000, 9003, 12003, 20000};
    const std::vector<Packing> dp = bestPackings(items, capacities);
    QCOMPARE(dp.size(), capacities.size());
    for (size_t c = 0; c < capacities.size(); ++c) {
        const std::vector<double> values = all(capacities[c]);
        // qFuzzyCompare fails for values near zero, so 1 is added to both sides.
        QVERIFY(qFuzzyCompare(1 + dp[c].value, 1 + values.front()));
        QVERIFY(qFuzzyCompare(1 + valueOf(dp[c], capacities[c]), 1 + values.front()));

        // Threshold 0, at most three packings, and a budget of 1,000,000 that is enough to finish.
        const PackingSearch top = searchPackings(items, capacities[c], 0.0, 3, 1'000'000);
        QVERIFY(top.complete);
        // The empty packing has value 0, which is not above the threshold, so it is never found
        // and at most values.size() − 1 packings can be.
        QCOMPARE(top.found.size(), std::min<size_t>(3, values.size() - 1)); // not the empty one
        for (size_t k = 0; k < top.found.size(); ++k) {
            QVERIFY(qFuzzyCompare(1 + top.found[k].value, 1 + values[k]));
            QVERIFY(qFuzzyCompare(1 + valueOf(top.found[k], capacities[c]), 1 + values[k]));
        }

        // A threshold just above the best value leaves nothing to find, and the search must still
        // finish.
        const PackingSearch none
            = searchPackings(items, capacities[c], values.front() + 1e-9, 3, 1'000'000);
        QVERIFY(none.complete);
        QVERIFY(none.found.empty());
    }
    // A budget of 2 cannot cover the search, which must report that it stopped early.
    QVERIFY(!searchPackings(items, 20000, 0.0, 3, 2).complete);
}

void TestPlan::checkerCatches_data()
{
    QTest::addColumn<GroupPlan>("plan");
    QTest::addColumn<QString>("fault"); // a word of the expected complaint

    // Demand 4000 x3, 2500 x2 with kerf 3 and offcuts from 500 kept:
    // 12000: 4000 x2 + 2500 -> rest 1494, offcut 1491 kept; 9000: 4000 + 2500 -> 2497, 2494.
    GroupPlan good;
    // Fields in order: stock length, times, cuts, offcut, kept flag, and, in the yard rows,
    // whether the bar comes from the yard.
    good.patterns = {{9000, 1, {{4000, 1}, {2500, 1}}, 2494, true},
        {12000, 1, {{4000, 2}, {2500, 1}}, 1491, true}};
    // 9000 + 12000. Each faulty row below changes one thing and adjusts the totals so that only
    // that fault remains.
    good.stockUsed = 21000;
    good.lpBound = 18000;
    QTest::newRow("sound") << good << QString();

    GroupPlan p = good;
    // 2497 is the rest before the kerf that frees the offcut, so it is 3 too long.
    p.patterns[0].offcut = 2497;
    QTest::newRow("offcut without the last kerf") << p << "offcut";
    p = good;
    p.patterns[1].kept = false;
    QTest::newRow("kept flag") << p << "kept";
    p = good;
    // 4000 + 2500 + 2500 with two kerfs needs 9006 on a 9000 bar.
    p.patterns[0].cuts = {{4000, 1}, {2500, 2}};
    p.patterns[0].offcut = 0;
    p.patterns[0].kept = false;
    QTest::newRow("overfull with the kerfs") << p << "need";
    p = good;
    // Two 12000 bars cut 4000 five times against a demand of three. stockUsed is raised to match.
    p.patterns[1].times = 2;
    p.stockUsed = 33000;
    QTest::newRow("pieces cut too often") << p << "demanded";
    p = good;
    // Only the 9000 pattern remains, so two 4000 pieces and one 2500 are never cut.
    p.patterns.pop_back();
    p.stockUsed = 9000;
    QTest::newRow("pieces missing") << p << "demanded";
    p = good;
    // 9000 − 4000 − 3 − 2400 − 3 = 2594, so only the length is wrong.
    p.patterns[0].cuts = {{4000, 1}, {2400, 1}};
    p.patterns[0].offcut = 2594;
    QTest::newRow("length not demanded") << p << "not demanded";
    p = good;
    // 10000 − 4000 − 3 − 2500 − 3 = 3494, and stockUsed is 10000 + 12000, so the only fault is the
    // stock length.
    p.patterns[0].stock = 10000;
    p.patterns[0].offcut = 3494;
    p.stockUsed = 22000;
    QTest::newRow("stock length not in the settings") << p << "settings";
    p = good;
    // The patterns use 21000.
    p.stockUsed = 20000;
    QTest::newRow("stock used") << p << "stockUsed";
    p = good;
    // Half a millimetre above the 21000 used.
    p.lpBound = 21000.5;
    QTest::newRow("bound above the plan") << p << "bound";
    p = good;
    // Above the 21000 of stock used.
    p.least = 24000;
    QTest::newRow("least above the plan") << p << "least";
    p = good;
    // Below the bound of 18000.
    p.least = 15000;
    QTest::newRow("least below the bound") << p << "least";
    p = good;
    // The plan is flagged proven while least (18000) differs from the 21000 used.
    p.least = 18000;
    p.proven = true;
    QTest::newRow("proven above the least") << p << "proven";
    p = good;
    p.patterns[1].cuts = {{2500, 1}, {4000, 2}};
    QTest::newRow("cuts not longest first") << p << "longest";
    p = good;
    // The second pattern repeats the first, and the 12000 pattern cuts the remaining 4000. The
    // demand is still met, and stockUsed becomes 9000 + 9000 + 12000.
    p.patterns[1] = p.patterns[0];
    p.patterns.push_back({12000, 1, {{4000, 1}}, 7997, true});
    p.stockUsed = 30000;
    QTest::newRow("same pattern twice") << p << "earlier";
    p = good;
    p.error = "原材数量不足";
    QTest::newRow("error with a plan") << p << "error";

    // The yard holds one offcut of 6503 mm (the checker's settings): the 9000 pattern cut
    // from it instead, with its offcut, and the stock it used counted as the yard's.
    GroupPlan fromYard = good;
    // 6503 − 4000 − 3 − 2500 leaves exactly 0, so there is no offcut and no kept flag. stockUsed
    // counts only the 12000 of new stock, and the bound drops below it.
    fromYard.patterns[0] = {6503, 1, {{4000, 1}, {2500, 1}}, 0, false, true};
    fromYard.stockUsed = 12000;
    fromYard.yardUsed = 6503;
    fromYard.lpBound = 11000;
    QTest::newRow("sound, with the yard") << fromYard << QString();
    p = fromYard;
    // The single 6503 offcut is cut twice. The 12000 pattern keeps one 4000, with offcut 7997, so
    // the demand still matches, and yardUsed is 2 × 6503.
    p.patterns[0].times = 2;
    p.patterns[1].cuts = {{4000, 1}};
    p.patterns[1].offcut = 7997;
    p.yardUsed = 13006;
    QTest::newRow("yard offcut cut too often") << p << "in the yard";
    p = fromYard;
    // 7000 − 4000 − 3 − 2500 − 3 = 494, below 500, so not kept; the only fault is the missing
    // offcut length.
    p.patterns[0] = {7000, 1, {{4000, 1}, {2500, 1}}, 494, false, true};
    p.yardUsed = 7000;
    QTest::newRow("offcut not in the yard") << p << "not in the yard";
    p = fromYard;
    p.yardUsed = 0;
    QTest::newRow("yard used") << p << "yardUsed";
    p = fromYard;
    // Without the yard flag, the 6503 bar counts as new stock, 12000 + 6503 = 18503, and no stock
    // entry has that length.
    p.patterns[0].yard = false;
    p.stockUsed = 18503;
    p.yardUsed = 0;
    QTest::newRow("offcut taken for new stock") << p << "settings";
}

// The checker is the oracle of the tests and the benchmark: it must see each kind of fault.
void TestPlan::checkerCatches()
{
    QFETCH(GroupPlan, plan);
    QFETCH(QString, fault);

    const Demands demand {{4000, 3}, {2500, 2}};
    // 9000 has no limit, 12000 a limit of one, kerf 3, offcuts from 500 kept, and one 6503 offcut
    // in the yard.
    Settings settings = stockOf({{9000, 0}, {12000, 1}}, 3, 500);
    settings.yard = {{6503, 1}};
    const QString found = QString::fromStdString(checkPlan(demand, settings, plan));
    if (fault.isEmpty())
        QCOMPARE(found, QString());
    else
        QVERIFY2(found.contains(fault), qPrintable(found));

    // The limit of one 12000 bar, broken by moving the 9000 pattern onto a second one.
    if (fault.isEmpty() && plan.yardUsed == 0) {
        GroupPlan twoLong = plan;
        twoLong.patterns[0].stock = 12000;
        // 12000 − 4000 − 3 − 2500 − 3 = 5494, and stockUsed becomes 2 × 12000, so only the limit
        // of one 12000 bar is broken.
        twoLong.patterns[0].offcut = 5494;
        twoLong.patterns[0].cuts = {{4000, 1}, {2500, 1}};
        twoLong.stockUsed = 24000;
        std::swap(twoLong.patterns[0], twoLong.patterns[1]);
        QVERIFY(QString::fromStdString(checkPlan(demand, settings, twoLong)).contains("on hand"));
    }
}

// Builds main without an application object and runs every slot. The moc include provides the
// meta-object for the Q_OBJECT class declared in this file.
QTEST_APPLESS_MAIN(TestPlan)
#include "tst_plan.moc"
