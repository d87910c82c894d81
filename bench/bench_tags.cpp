// Processing tags for a bar list of 2,000 or 20,000 rows with a library shape in every tenth
// row: the tag sheet built from the shipped template, printed into a PDF, and both together.
// Every tag has a QR code of a machine record as long as a bar with four bends makes.
// The argument of each benchmark is the row count.
#include "SampleSheet.h"

#include "grid/GridClass.h"
#include "grid/SymbolFont.h"
#include "reports/ReportLayout.h"
#include "reports/TagSheet.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

const QString kBin = QStringLiteral(BARTALLY_BIN);

document::Document &sample(int rows)
{
    return bench::sampleWithShapes(rows, kBin + QStringLiteral("/SteelData.Smk"));
}

// A record of 110 to 120 bytes that differs from row to row, so that no code repeats.
reports::TagCode code(int row)
{
    const QByteArray n = QByteArray::number(row);
    return {"BF2D@Hj2026-017@rS-" + n + "@i" + n + "@pKZ" + n
            + "@l6325@n48@e5.621@d25@gB500B@s100@v@Gl1500@w90@l3325@w90@l1500@w0@C77@",
        "2026-017 S-" + n + " KZ" + n};
}

// The template is read once, as the tag window reads it once per build.
bool build(grid::GridClass &tags, benchmark::State &state)
{
    grid::GridClass templ;
    QString error;
    if (reports::loadTagTemplate(kBin + QStringLiteral("/SteelCard.Gtp"), templ, &error)
        && reports::buildTags(tags, templ, sample(int(state.range(0))).sheet(),
            QStringLiteral("某某钢筋加工厂"), QStringLiteral("某某项目部"), &error, code))
        return true;
    state.SkipWithError(qPrintable(error));
    return false;
}

void buildTags(benchmark::State &state)
{
    sample(int(state.range(0)));
    int pictures = 0;
    for (auto _ : state) {
        grid::GridClass tags;
        if (!build(tags, state))
            break;
        pictures = tags.pictureCount();
    }
    state.counters["tags/s"] = benchmark::Counter(
        double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pictures"] = pictures;
}

// Prints the tag sheet into a PDF in memory; the page count, or -1.
int print(const grid::GridClass &tags, qint64 &bytes)
{
    reports::ReportLayout layout;
    reports::setUpTagLayout(layout, tags);
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    if (!layout.print(writer))
        return -1;
    bytes = pdf.size();
    return layout.pageCount();
}

void pageCounters(benchmark::State &state, int pages, qint64 bytes)
{
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(
        double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MB"] = double(bytes) / 1e6;
}

// The tag sheet built once, printed in every iteration.
void printTags(benchmark::State &state)
{
    sample(int(state.range(0)));
    grid::GridClass tags;
    if (!build(tags, state))
        return;
    int pages = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        if ((pages = print(tags, bytes)) < 0) {
            state.SkipWithError("printing failed");
            break;
        }
    }
    pageCounters(state, pages, bytes);
}

// What the command line does: the tags built and printed.
void tagsToPdf(benchmark::State &state)
{
    sample(int(state.range(0)));
    int pages = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        grid::GridClass tags;
        if (!build(tags, state))
            break;
        if ((pages = print(tags, bytes)) < 0) {
            state.SkipWithError("printing failed");
            break;
        }
    }
    pageCounters(state, pages, bytes);
}

} // namespace

BENCHMARK(buildTags)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK(printTags)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK(tagsToPdf)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    grid::loadSymbolFont(kBin + QStringLiteral("/MCEUDC.TTE"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
