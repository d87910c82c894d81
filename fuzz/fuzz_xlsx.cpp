// Arbitrary bytes as an .xlsx workbook: the zip layer and every part read from it. Reading
// must fail cleanly or give sheets within the limits of SourceTable.h.
#include "importing/XlsxReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<importing::SourceBook> book = importing::readXlsx(bytes, &error);
    if (!book) {
        if (error.isEmpty())
            std::abort(); // a refusal always says why
        return 0;
    }
    if (book->sheets.empty())
        std::abort();
    qint64 cells = 0;
    for (const importing::SourceSheet &sheet : book->sheets) {
        if (sheet.rows.size() > size_t(importing::MaxRows))
            std::abort();
        for (const QStringList &row : sheet.rows) {
            if (row.size() > importing::MaxColumns)
                std::abort();
            cells += row.size();
        }
    }
    if (cells > importing::MaxCells)
        std::abort();
    return 0;
}
