// Arbitrary bytes as an .xls workbook. Reading must fail cleanly, with a reason, or give
// sheets within the limits of SourceTable.h.
#include "importing/XlsReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<importing::SourceBook> book = importing::readXlsBytes(bytes, &error);
    if (!book) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    if (book->sheets.empty())
        std::abort();
    for (const importing::SourceSheet &sheet : book->sheets) {
        if (sheet.rows.size() > size_t(importing::MaxRows))
            std::abort();
        for (const QStringList &row : sheet.rows) {
            if (row.size() > importing::MaxColumns)
                std::abort();
        }
    }
    return 0;
}
