// Saving and loading a 100,000-row bar list, the whole way from and to the file.
#include "SampleSheet.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100'000;

// Builds the document and writes it once, so the load benchmark always has a file to read.
struct Sample
{
    QTemporaryDir dir;
    document::Document doc;
    QString path;
    Sample()
    {
        bench::fillSampleDocument(doc, kRows);
        path = dir.filePath(QStringLiteral("sample.BTL"));
        doc.saveAs(path);
    }
};

Sample &sample()
{
    // Shared by both benchmarks and created on first use; the temporary directory is removed when
    // the program ends.
    static Sample s;
    return s;
}

void saveDocument(benchmark::State &state)
{
    Sample &s = sample();
    for (auto _ : state) {
        // Each iteration overwrites the same file.
        if (!s.doc.saveAs(s.path))
            state.SkipWithError("save failed");
    }
    // Read after the loop, from the last save.
    const double bytes = double(QFileInfo(s.path).size());
    state.counters["bytes_per_row"] = bytes / kRows;
    state.counters["MB"] = bytes / 1e6;
}

void loadDocument(benchmark::State &state)
{
    Sample &s = sample();
    for (auto _ : state) {
        // A fresh document each iteration, so every load starts from empty.
        document::Document doc;
        if (!doc.open(s.path).ok())
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(doc.sheet().rowCount());
    }
}

} // namespace

BENCHMARK(saveDocument)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(loadDocument)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
