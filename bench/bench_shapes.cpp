// The shape library as the dialogs use it, on the shipped SteelData.Smk: filling the
// choice with a category's thumbnails, reading one shape, and inserting a filled-in shape
// into a sheet row (values drawn in, picture encoded, row written and computed).
#include "document/Document.h"
#include "document/Layout.h"
#include "library/ShapeLibrary.h"
#include "library/ShapeForm.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

const QString libraryPath = QStringLiteral(BARTALLY_SHAPES);

// Reads the category with the most shapes and paints every thumbnail at 120 %.
void loadCategory(benchmark::State &state)
{
    library::TDataModuleFrm data(libraryPath);
    const QString category = QStringLiteral("弯起筋");
    for (auto _ : state) {
        const auto id = data.categoryId(category);
        const auto shapes = data.shapesOf(id.value_or(0));
        if (!shapes || shapes->empty()) {
            state.SkipWithError("the shipped library cannot be read");
            break;
        }
        for (const library::ShapeRecord &shape : *shapes) {
            library::ShapeDrawing drawing;
            drawing.load(data.drawing(shape.id).value_or(QByteArray()));
            benchmark::DoNotOptimize(drawing.render(120));
        }
        state.counters["shapes"] = double(shapes->size());
    }
}

void readOneShape(benchmark::State &state)
{
    library::TDataModuleFrm data(libraryPath);
    for (auto _ : state)
        benchmark::DoNotOptimize(data.shape(63));
}

// The spiral, the longest formula: four parameters, values drawn, JPEG, row written.
void insertIntoRow(benchmark::State &state)
{
    library::TDataModuleFrm data(libraryPath);
    const auto shape = data.shape(63);
    if (!shape || !*shape) {
        state.SkipWithError("the shipped library cannot be read");
        return;
    }
    document::Document doc;
    doc.setupNew({}, {});
    doc.sheet().setText(barlist::ColDiameter, 1, QStringLiteral("10"));
    for (auto _ : state) {
        library::ShapeForm form;
        form.load(**shape, false);
        form.setDiameter(10);
        form.setExpression(0, QStringLiteral("600"));
        form.setExpression(1, QStringLiteral("100"));
        form.setExpression(2, QStringLiteral("3000"));
        form.setExpression(3, QStringLiteral("3"));
        doc.edits().insertShape(1, form.apply());
    }
}

} // namespace

BENCHMARK(loadCategory)->Unit(benchmark::kMillisecond);
BENCHMARK(readOneShape)->Unit(benchmark::kMicrosecond);
BENCHMARK(insertIntoRow)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
