// The weight summaries of a 100,000-row bar list: by grade and diameter, by grade and by
// member, each a whole pass over the sheet.
#include "SampleSheet.h"

#include "barlist/Progress.h"
#include "reports/Summary.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100'000;

struct Sample
{
    document::Document doc;
    Sample() { bench::fillSampleDocument(doc, kRows); }
};

const grid::GridClass &sampleSheet()
{
    // Filled on the first call only and shared by all three summaries; the fill happens before any
    // timed loop starts.
    static Sample s;
    return s.doc.sheet();
}

void summary(benchmark::State &state, reports::SummaryKind kind)
{
    const grid::GridClass &sheet = sampleSheet();
    barlist::NullProgress progress;
    size_t groups = 0;
    for (auto _ : state) {
        // Each iteration is a full pass over the sheet, and total is kept alive so the build
        // cannot be optimised away.
        const reports::Summary s = reports::buildSummary(sheet, kind, progress);
        groups = s.groups.size();
        benchmark::DoNotOptimize(s.total);
    }
    state.counters["groups"] = double(groups);
    // Counts all kRows rows per iteration, however many groups they fall into.
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

// Each capture registers a benchmark named after its second argument, such as summary/diameter,
// and passes the kind to summary.
BENCHMARK_CAPTURE(summary, diameter, reports::SummaryKind::Diameter)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(summary, grade, reports::SummaryKind::Grade)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(summary, member, reports::SummaryKind::Member)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
