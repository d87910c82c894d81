// Arbitrary bytes as our clipboard form (another program may put anything under its type),
// and as clipboard text.
#include "grid/CellClipboard.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    grid::GridClass target;
    grid::CellBlock block;
    if (grid::readCopiedCells(bytes, target, block)) {
        for (const grid::CellBlock::Cell &cell : block.cells) {
            if (cell.style >= block.styles.size())
                std::abort();
        }
        target.setColumnCount(block.columns);
        target.setRowCount(block.rows);
        target.pasteBlock(QPoint(0, 0), block);
    }
    const grid::CellBlock text = grid::blockFromText(QString::fromUtf8(bytes));
    if (grid::blockFromText(grid::blockToText(text)).cells.size() != text.cells.size())
        std::abort();
    return 0;
}
