// The full recalculation of a 100,000-row bar list, and the evaluation that follows an
// edit of one formula.
#include "SampleSheet.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100'000;

document::Document &sample()
{
    static document::Document doc;
    static bool filled = false;
    if (!filled) {
        bench::fillCalcSample(doc, kRows);
        barlist::NullProgress progress;
        doc.calculator().RecalcAll(progress);
        filled = true;
    }
    return doc;
}

void recalcAll(benchmark::State &state)
{
    document::Document &doc = sample();
    barlist::NullProgress progress;
    for (auto _ : state)
        doc.calculator().RecalcAll(progress);
    state.counters["rows"] = doc.sheet().rowCount();
}

// Typing a new formula into a row: the routing evaluates it, its total bars and weight.
void editOneRow(benchmark::State &state)
{
    document::Document &doc = sample();
    const int row = int(state.range(0));
    const QString formulas[] = {QStringLiteral("L%1+2*35*d").arg(row - 7),
        QStringLiteral("SUM(L%1:%2)+100").arg(row - 40).arg(row - 1)};
    int i = 0;
    for (auto _ : state)
        doc.sheet().setText(barlist::ColFormula, row, formulas[i++ % 2]);
    state.SetLabel(doc.sheet().text(barlist::ColLength, row).toStdString());
}

} // namespace

BENCHMARK(recalcAll)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(editOneRow)->Arg(50'001)->Arg(99'990)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
