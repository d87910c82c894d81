// The input is an Excel 97-2003 file: the compound-file layer and the workbook stream's
// formula records, which are read without FreeXL. Nothing may read outside the bytes.
#include "importing/XlsFormulas.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::vector<importing::CellResults> sheets = importing::xlsFormulaResults(bytes);
    qsizetype total = 0;
    for (const importing::CellResults &sheet : sheets)
        total += sheet.size();
    return total < 0; // always 0: the work above is what is checked
}
