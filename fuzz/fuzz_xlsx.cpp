// Arbitrary bytes as an .xlsx workbook: the zip layer and every part read from it. Reading
// must fail cleanly or give sheets within the limits of SourceTable.h.
#include "fuzz/BookCheck.h"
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
    checkBook(book, error);
    return 0;
}
