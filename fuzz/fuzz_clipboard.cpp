// Arbitrary bytes as our clipboard form (another program may put anything under its type),
// and as clipboard text.
#include "document/CellClipboard.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    document::GridClass target;
    document::CellBlock block;
    if (document::readCopiedCells(bytes, target, block)) {
        for (const document::CellBlock::Cell &cell : block.cells) {
            if (cell.style >= block.styles.size())
                std::abort();
        }
        target.setColumnCount(block.columns);
        target.setRowCount(block.rows);
        target.pasteBlock(QPoint(0, 0), block);
    }
    const document::CellBlock text = document::blockFromText(QString::fromUtf8(bytes));
    if (document::blockFromText(document::blockToText(text)).cells.size() != text.cells.size())
        std::abort();
    return 0;
}
