// Arbitrary bytes as an .xls workbook. Reading must fail cleanly, with a reason, or give
// sheets within the limits of SourceTable.h.
#include "fuzz/BookCheck.h"
#include "importing/XlsReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<importing::SourceBook> book = importing::readXlsBytes(bytes, &error);
    checkBook(book, error);
    return 0;
}
