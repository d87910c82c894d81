// The sheet view over a 100,000-row bar list: the first paint, a jump to the last row, and
// an edit near the end, each painted into an image the size of a large window.
#include "SampleSheet.h"

#include "grid/GridView.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QUndoStack>

#include <benchmark/benchmark.h>

using namespace grid;

namespace {

using grid::GridView;

constexpr int kRows = 100'000;
const QSize kViewSize(1400, 900);

document::Document &sample()
{
    static document::Document doc;
    static const bool filled = (bench::fillSampleDocument(doc, kRows), true);
    (void)filled;
    return doc;
}

void paint(GridView &view)
{
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view.viewport()->render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

void key(GridView &view, int key, Qt::KeyboardModifiers modifiers = {}, const QString &text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&view, &event);
}

void firstPaint(benchmark::State &state)
{
    grid::GridClass &sheet = sample().sheet();
    GridView view;
    view.resize(kViewSize);
    view.show();
    for (auto _ : state) {
        view.setGrid(nullptr);
        view.setGrid(&sheet); // the whole layout from scratch, pictures decoded again
        paint(view);
    }
}

// The same paint without the layout: what the first paint spends beyond it is the
// offsets of 100,000 rows.
void repaint(benchmark::State &state)
{
    GridView view;
    view.resize(kViewSize);
    view.show();
    view.setGrid(&sample().sheet());
    for (auto _ : state)
        paint(view);
}

void jumpToLastRow(benchmark::State &state)
{
    grid::GridClass &sheet = sample().sheet();
    GridView view;
    view.resize(kViewSize);
    view.show();
    view.setGrid(&sheet);
    for (auto _ : state) {
        state.PauseTiming();
        view.setCurrentCell(1, 1);
        paint(view);
        state.ResumeTiming();
        key(view, Qt::Key_End, Qt::ControlModifier);
        paint(view);
    }
    if (view.currentCell().y() != kRows)
        state.SkipWithError("Ctrl+End missed the last row");
}

void editNearTheEnd(benchmark::State &state)
{
    document::Document &doc = sample();
    GridView view;
    view.resize(kViewSize);
    view.show();
    view.setGrid(&doc.sheet());
    const int row = kRows - 5;
    for (auto _ : state) {
        state.PauseTiming();
        view.setCurrentCell(barlist::ColFormula, row);
        paint(view);
        state.ResumeTiming();
        key(view, Qt::Key_F2);
        key(view, Qt::Key_End);
        for (const char c : "+100") {
            if (c)
                key(view, c, {}, QString(QChar(c)));
        }
        key(view, Qt::Key_Return); // writes the cell, which recalculates its row
        paint(view);
        state.PauseTiming();
        doc.sheet().undoStack()->undo();
        state.ResumeTiming();
    }
    if (view.isEditing() || doc.sheet().undoStack()->count() == 0)
        state.SkipWithError("the edit did not go through");
}

} // namespace

BENCHMARK(firstPaint)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(repaint)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(jumpToLastRow)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(editNearTheEnd)->Unit(benchmark::kMillisecond)->MinTime(1);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
