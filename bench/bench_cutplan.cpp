// The cutting plan of a whole 100,000-row bar list: the rows collected and every grade and
// diameter planned, as the plan window and bartally-cli plan do.
#include "SampleSheet.h"

#include "reports/CutPlan.h"

#include <QCoreApplication>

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

} // namespace

BENCHMARK(wholeList)->Unit(benchmark::kSecond)->Iterations(2);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
