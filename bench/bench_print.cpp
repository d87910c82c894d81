// Printing a 10,000-row bar list with a library shape in every tenth row: the whole PDF
// (print copy, pages, drawings as vectors), and what the preview does before it shows its
// first page, also for 100,000 rows. The argument of each benchmark is the row count.
#include "SampleSheet.h"

#include "barlist/Progress.h"
#include "grid/GridClass.h"
#include "grid/SymbolFont.h"
#include "reports/BarListReport.h"
#include "settings/AppOptions.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

const QString libraryPath = QStringLiteral(BARTALLY_BIN "/SteelData.Smk");
document::Document &sample(int rows)
{
    return bench::sampleWithShapes(rows, libraryPath);
}

bool prepare(grid::GridClass &copy, reports::ReportLayout &layout, int rows)
{
    reports::setUpBarListLayout(layout);
    barlist::NullProgress progress;
    settings::AppOptions options;
    options.Recalc = QStringLiteral("0"); // the same work in every iteration
    return reports::prepareBarListReport(sample(rows), copy, layout, options,
        QStringLiteral("/nonexistent/SteelConfig.ini"), progress);
}

void printToPdf(benchmark::State &state)
{
    int pages = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        grid::GridClass copy;
        reports::ReportLayout layout;
        if (!prepare(copy, layout, int(state.range(0)))) {
            state.SkipWithError("nothing to print");
            break;
        }
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        if (!layout.print(writer)) {
            state.SkipWithError("printing failed");
            break;
        }
        pages = layout.pageCount();
        bytes = pdf.size();
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(
        double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MB"] = double(bytes) / 1e6;
}

// From the command to the first page on screen: print copy, layout at the screen's
// resolution, the first page painted.
void previewFirstPage(benchmark::State &state)
{
    for (auto _ : state) {
        grid::GridClass copy;
        reports::ReportLayout layout;
        if (!prepare(copy, layout, int(state.range(0)))) {
            state.SkipWithError("nothing to print");
            break;
        }
        const qreal dpi = 96 * 0.8;
        layout.paginate(dpi);
        QImage image(layout.pageSize().toSize(), QImage::Format_RGB32);
        const int dotsPerMeter = qRound(dpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(Qt::white);
        QPainter p(&image);
        layout.paintPage(p, 0);
        p.end();
        benchmark::DoNotOptimize(image.bits());
    }
}

} // namespace

BENCHMARK(printToPdf)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(previewFirstPage)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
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
