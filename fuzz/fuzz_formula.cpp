// Arbitrary bytes as Formula.dat: its lines and the fields of each entry.
#include "document/FormulaAids.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // fromRawData wraps the fuzzer's buffer without copying it, so nothing built from these bytes
    // may be kept after this call returns.
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &line : document::parseFormulaFile(bytes)) {
        // parseFormulaFile must never hand back a line that is blank or only whitespace; such a
        // line aborts.
        if (line.trimmed().isEmpty())
            std::abort();
        const QStringList fields = document::splitCustomFields(line);
        // A line of n characters holds at most n separators, so at most n+1 fields; a 3-character
        // line may give 4 fields, never 5.
        if (fields.size() > line.size() + 1)
            std::abort();
        document::insertionText(line);
    }
    return 0;
}
