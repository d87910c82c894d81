// The cutting plan of a whole 100,000-row bar list: the rows collected and every grade and
// diameter planned, as the plan window and bartally-cli plan do; then the plan window's
// table filled from that plan (a drawing for every pattern).
#include "SampleSheet.h"

#include "grid/GridClass.h"
#include "reports/CutPlan.h"
#include "reports/PlanReport.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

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
BENCHMARK(fillTable)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
