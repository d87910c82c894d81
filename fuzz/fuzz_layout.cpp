// Arbitrary bytes as Layout.sys, applied to a new sheet.
#include "document/Layout.h"
#include "grid/GridClass.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // The parsed layout is applied to a fresh sheet whose first setup argument is left empty.
    const QStringList layout = document::parseLayout(bytes);
    grid::GridClass sheet;
    document::setupNewSheet(sheet, {}, layout);
    // Whatever the layout says, the sheet keeps SystemColumnCount columns and columns 15 and 18
    // stay at width zero.
    if (sheet.columnCount() != barlist::SystemColumnCount || sheet.columnWidth(15) != 0
        || sheet.columnWidth(18) != 0)
        std::abort();
    for (int c = 0; c < sheet.columnCount(); ++c) {
        // Every column width must lie from 0 to MaxSize inclusive.
        if (sheet.columnWidth(c) < 0 || sheet.columnWidth(c) > grid::GridClass::MaxSize)
            std::abort();
    }
    // Reading the layout back must not crash; its result is not checked.
    document::layoutFromSheet(sheet);
    return 0;
}
