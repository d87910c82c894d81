// Arbitrary bytes as a grid stream. A stream that loads must save and load again to the
// same bytes, and the loaded grid must take the edits a sheet makes.
#include "grid/GridClass.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    grid::GridClass grid;
    if (!grid.loadFromBytes(bytes))
        return 0;
    const QByteArray saved = grid.saveToBytes();
    grid::GridClass again;
    if (!again.loadFromBytes(saved) || again.saveToBytes() != saved)
        std::abort();
    // Every merged range is found from its corners through the index.
    for (const QRect &m : grid.mergedRanges()) {
        if (grid.mergedRangeAt(m.left(), m.top()) != m
            || grid.mergedRangeAt(m.right(), m.bottom()) != m)
            std::abort();
    }
    for (const QString &name : grid.cellNames())
        grid.text(grid.cellByName(name).x(), grid.cellByName(name).y());
    grid.insertRows(1, 2);
    grid.deleteRows(0, 1);
    grid.setText(1, 1, QStringLiteral("x"));
    grid.setKind(QRect(0, 0, 3, grid.rowCount()), grid::CellKind::Image);
    grid.copyRows(0, 1, grid.rowCount() - 1, 0);
    grid.insertColumns(1, 1);
    grid.deleteColumns(0, 2);
    grid.saveToBytes();
    return 0;
}
