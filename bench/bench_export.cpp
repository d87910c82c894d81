// Exporting a 10,000-row bar list with a library shape in every tenth row to a workbook:
// every cell with its format, every drawing rendered and inserted as a picture.
#include "SampleSheet.h"

#include "barlist/Progress.h"
#include "grid/SymbolFont.h"
#include "reports/SheetExport.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString libraryPath = QStringLiteral(BARTALLY_BIN "/SteelData.Smk");
constexpr int kRows = 10'000;

void exportWorkbook(benchmark::State &state)
{
    document::Document doc;
    bench::fillSampleDocument(doc, kRows);
    // With 10 as the step, a library shape goes into every tenth row; if the library cannot be
    // read, the benchmark is skipped before any timed iteration.
    if (!bench::addLibraryShapes(doc, libraryPath, 10)) {
        state.SkipWithError("shape library not readable");
        return;
    }
    // Every iteration overwrites the same workbook path; the temporary directory and the file are
    // removed when the function returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.xlsx"));
    barlist::NullProgress progress;
    for (auto _ : state) {
        QString error;
        if (!reports::exportSheet(doc, path, progress, &error)) {
            state.SkipWithError(qPrintable(error));
            // The first failed export ends the loop, and the counters below are still set from the
            // iterations that ran.
            break;
        }
    }
    // kIsRate divides by the elapsed time: 4 iterations in 2 s give 40,000 rows/s.
    state.counters["rows/s"] = benchmark::Counter(
        double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
    // Size of the last workbook written, read while the temporary directory still exists.
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
}

} // namespace

BENCHMARK(exportWorkbook)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Set before the application object is built, so painting works without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    grid::loadSymbolFont(QStringLiteral(BARTALLY_BIN "/MCEUDC.TTE"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
