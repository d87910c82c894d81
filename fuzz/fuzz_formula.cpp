// Arbitrary bytes as Formula.dat: its lines and the fields of each entry.
#include "calc/FormulaAids.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &line : calc::parseFormulaFile(bytes)) {
        if (line.trimmed().isEmpty())
            std::abort();
        const QStringList fields = calc::splitCustomFields(line);
        if (fields.size() > line.size() + 1)
            std::abort();
        calc::insertionText(line);
    }
    return 0;
}
