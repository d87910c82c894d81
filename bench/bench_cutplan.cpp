// The cutting plan of a whole 100,000-row bar list: the rows collected and every grade and
// diameter planned, as the plan window and bartally-cli plan do; then the plan window's
// table filled from that plan (a drawing for every pattern).
#include "SampleSheet.h"

#include "grid/GridClass.h"
#include "reports/CutPlan.h"
#include "plan/PlanCheck.h"
#include "plan/Splice.h"
#include "reports/PlanReport.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>

namespace {

constexpr int kRows = 100'000;

void wholeList(benchmark::State &state)
{
    document::Document doc;
    bench::fillSampleDocument(doc, kRows);
    const plan::Settings settings;
    reports::CutPlanResult result;
    for (auto _ : state) {
        const reports::PlanInput input = reports::collectPlanInput(doc.sheet(), settings);
        result = reports::planCuts(input, settings);
    }
    long long patterns = 0;
    double bound = 0;
    for (const reports::PlanGroupResult &group : result.groups) {
        patterns += qsizetype(group.plan.patterns.size());
        bound += group.plan.lpBound;
    }
    state.counters["groups"] = double(result.groups.size());
    state.counters["pieces"] = double(result.pieces());
    state.counters["patterns"] = double(patterns);
    state.counters["stock_over_bound_%"]
        = bound > 0 ? 100.0 * (double(result.stockMm()) - bound) / bound : 0;
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The offcuts a plan keeps, as the yard of the next plan.
reports::YardStock keptOffcuts(const reports::CutPlanResult &result)
{
    reports::YardStock yard;
    for (const reports::PlanGroupResult &group : result.groups) {
        std::map<int, long long> kept;
        for (const plan::Pattern &p : group.plan.patterns) {
            if (p.kept)
                kept[p.offcut] += p.times;
        }
        auto &stock = yard[{group.grade, group.diameter.toDouble()}];
        for (const auto &[length, n] : kept)
            stock.push_back({length, n});
    }
    return yard;
}

// Plans `input` with the yard and without, and sets the counters: the new stock with and
// without, what the yard saves, the new stock over the bound on new stock, the groups beyond
// the goal (the bound plus max(one bar, 0.5 %)), and plans that fail the checker.
void planWithYard(benchmark::State &state, const reports::PlanInput &input,
    const reports::YardStock &yard)
{
    const plan::Settings settings;
    const reports::CutPlanResult without = reports::planCuts(input, settings);
    reports::CutPlanResult result;
    for (auto _ : state)
        result = reports::planCuts(input, settings, nullptr, {yard, {}});
    double bound = 0, offcuts = 0;
    long long used = 0, beyondGoal = 0, faults = 0;
    for (size_t g = 0; g < result.groups.size(); ++g) {
        const reports::PlanGroupResult &group = result.groups[g];
        bound += group.plan.lpBound;
        used += group.plan.yardUsed;
        plan::Settings own = settings;
        const auto onHand = yard.find({group.grade, group.diameter.toDouble()});
        if (onHand != yard.end())
            own.yard = onHand->second;
        if (!plan::checkPlan(reports::groupDemand(input.groups[g]), own, group.plan).empty())
            ++faults;
        const double goal = std::max(12'000.0, 0.005 * group.plan.lpBound);
        if (double(group.plan.stockUsed) > group.plan.lpBound + goal)
            ++beyondGoal;
    }
    for (const auto &[key, bars] : yard) {
        for (const plan::StockBar &b : bars)
            offcuts += double(b.length) * double(b.limit);
    }
    state.counters["groups"] = double(result.groups.size());
    state.counters["new_stock_m"] = double(result.stockMm()) / 1000;
    state.counters["without_yard_m"] = double(without.stockMm()) / 1000;
    state.counters["saved_%"]
        = 100.0 * double(without.stockMm() - result.stockMm()) / double(without.stockMm());
    state.counters["yard_m"] = offcuts / 1000;
    state.counters["yard_cut_m"] = double(used) / 1000;
    state.counters["new_over_bound_%"] = 100.0 * (double(result.stockMm()) - bound) / bound;
    state.counters["groups_beyond_goal"] = double(beyondGoal);
    state.counters["faults"] = double(faults);
}

// The whole list planned again with the offcuts its own plan kept as the yard.
void wholeListWithYard(benchmark::State &state)
{
    document::Document doc;
    bench::fillSampleDocument(doc, kRows);
    const plan::Settings settings;
    const reports::PlanInput input = reports::collectPlanInput(doc.sheet(), settings);
    planWithYard(state, input, keptOffcuts(reports::planCuts(input, settings)));
}

// The next project: for every grade and diameter of the whole list, 100 lengths and 2,000
// pieces as real lists have them (a few long bars, many stirrups and links), planned with
// the offcuts the whole list kept.
void nextListWithYard(benchmark::State &state)
{
    document::Document doc;
    bench::fillSampleDocument(doc, kRows);
    const plan::Settings settings;
    const reports::PlanInput sample = reports::collectPlanInput(doc.sheet(), settings);
    const reports::YardStock yard = keptOffcuts(reports::planCuts(sample, settings));
    reports::PlanInput next;
    std::mt19937 rng(2026);
    for (const reports::PlanGroupInput &g : sample.groups) {
        reports::PlanGroupInput group;
        group.grade = g.grade;
        group.diameter = g.diameter;
        group.unitWeight = g.unitWeight;
        std::uniform_real_distribution<> unit(0, 1);
        for (int k = 0; k < 100; ++k) {
            const double kind = unit(rng);
            const int length = kind < 0.12 ? std::uniform_int_distribution<int>(6'000, 11'000)(rng)
                : kind < 0.30 ? std::uniform_int_distribution<int>(2'500, 6'000)(rng)
                              : std::uniform_int_distribution<int>(300, 2'500)(rng);
            const double skew = std::exponential_distribution<>(1.0)(rng);
            const long long count = 1 + (long long)((length < 2'500 ? 40 : 10) * skew * skew);
            group.pieces.push_back({k + 1, {}, {}, length, count});
        }
        next.groups.push_back(std::move(group));
    }
    planWithYard(state, next, yard);
}

// Long bars joined: per diameter 8–32 mm, 100 lengths with a fifth of them 12.5–30 m, laps
// of 35 d. Each splice and each group's plan checked against its pieces and segments.
void splicedList(benchmark::State &state)
{
    std::mt19937 rng(31);
    reports::PlanInput input;
    for (int d = 8; d <= 32; d += 2) {
        reports::PlanGroupInput group {QString(QChar(0xE002)), QString::number(d), 0.00617 * d * d, {}};
        for (int k = 0; k < 100; ++k) {
            const bool isLong = k % 5 == 0;
            const int length = isLong ? std::uniform_int_distribution<int>(12'500, 30'000)(rng)
                                      : std::uniform_int_distribution<int>(300, 11'000)(rng);
            const reports::PlanPiece piece {k + 1, QString::number(k + 1), {}, length,
                std::uniform_int_distribution<long long>(1, 12)(rng)};
            if (isLong)
                input.tooLong.emplace_back(int(input.groups.size()), piece);
            else
                group.pieces.push_back(piece);
        }
        input.groups.push_back(std::move(group));
    }
    const plan::Settings settings;
    reports::PlanOptions options;
    options.joints = *plan::parseJoints("35d");
    reports::CutPlanResult result;
    for (auto _ : state)
        result = reports::planCuts(input, settings, nullptr, options);
    double bound = 0;
    long long faults = 0, wholeBars = 0;
    std::vector<std::map<int, long long>> demand(input.groups.size());
    for (size_t g = 0; g < input.groups.size(); ++g) {
        for (const reports::PlanPiece &p : input.groups[g].pieces)
            demand[g][p.length] += p.count;
    }
    for (const reports::SplicedPiece &s : result.spliced) {
        faults += !plan::checkSplice(s.splice, s.piece.length, 12'000, settings.keepOffcut).empty();
        wholeBars += s.splice.segments.front() == 12'000;
        for (const int segment : s.splice.segments)
            demand[size_t(s.group)][segment] += s.piece.count;
    }
    for (size_t g = 0; g < result.groups.size(); ++g) {
        std::vector<plan::Demand> wanted;
        for (const auto &[length, count] : demand[g])
            wanted.push_back({length, count});
        faults += !plan::checkPlan(wanted, settings, result.groups[g].plan).empty();
        bound += result.groups[g].plan.lpBound;
    }
    state.counters["groups"] = double(result.groups.size());
    state.counters["spliced"] = double(result.spliced.size());
    state.counters["split_on_whole_bars"] = double(wholeBars);
    state.counters["not_joined"] = double(result.tooLong.size());
    state.counters["stock_m"] = double(result.stockMm()) / 1000;
    state.counters["over_bound_%"] = 100.0 * (double(result.stockMm()) - bound) / bound;
    state.counters["faults"] = double(faults);
}

// The plan is made once; each iteration fills a new table from it.
void fillTable(benchmark::State &state)
{
    document::Document doc;
    bench::fillSampleDocument(doc, kRows);
    const plan::Settings settings;
    const reports::CutPlanResult result
        = reports::planCuts(reports::collectPlanInput(doc.sheet(), settings), settings);
    int rows = 0;
    for (auto _ : state) {
        grid::GridClass table;
        reports::fillPlanTable(table, result);
        rows = table.rowCount();
    }
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK(wholeList)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(wholeListWithYard)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(nextListWithYard)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(splicedList)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(fillTable)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
