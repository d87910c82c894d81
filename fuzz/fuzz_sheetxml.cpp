// Arbitrary bytes as the XML of one worksheet, with a few shared strings and date styles:
// the cells, references, merged ranges and values of the XML layer. Reading must fail
// cleanly or place every cell within the limits, the count of slots taken kept exact.
#include "importing/XlsxReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // As many shared strings as a small list has, so that real worksheets read through.
    static const QStringList shared = [] {
        QStringList strings {QStringLiteral("编号"), QStringLiteral("直径"),
            QStringLiteral("下料长度"), QStringLiteral("KL1"), QString()};
        for (int i = int(strings.size()); i < 32; ++i)
            strings << QStringLiteral("s%1").arg(i);
        return strings;
    }();
    static const std::vector<bool> dateStyles {false, true, false, false, true};
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    importing::SourceSheet sheet;
    sheet.name = QStringLiteral("Sheet1");
    qint64 cells = 0;
    QString error;
    if (!importing::readWorksheetXml(bytes, shared, dateStyles, sheet, cells, &error)) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    qint64 placed = qint64(sheet.rows.size()); // a row counts one slot, as each cell

    for (const QStringList &row : sheet.rows) {
        if (row.size() > importing::MaxColumns)
            std::abort();
        placed += row.size();
    }
    if (sheet.rows.size() > size_t(importing::MaxRows) || cells > importing::MaxCells
        || placed != cells)
        std::abort();
    return 0;
}
