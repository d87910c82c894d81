// Arbitrary bytes as a .csv file, then the table's columns found and its rows read as a bar
// list: every row the header leaves below it is a bar, an empty row or a total row, and
// the report can be written. The same rows read without a header, every column mapped,
// must give one result per row that is neither empty nor a total.
#include "importing/CsvReader.h"
#include "importing/TableImport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void convert(const importing::SourceSheet &sheet, const importing::Mapping &mapping)
{
    const importing::ImportResult result = importing::convertRows(sheet, mapping);
    const importing::ImportReport &report = result.report;
    const int below = int(sheet.rows.size()) - (mapping.headerRow + 1);
    if (report.bars != int(result.rows.size()) || report.bars < 0 || report.emptyRows < 0
        || report.totalRows < 0 || report.bars + report.emptyRows + report.totalRows != below)
        std::abort();
    int previous = mapping.headerRow + 1;
    for (const importing::ImportedRow &row : result.rows) {
        if (row.sourceRow <= previous || row.sourceRow > int(sheet.rows.size()))
            std::abort(); // rows keep the sheet's order and name a row that exists
        previous = row.sourceRow;
    }
    if (report.text().isEmpty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<importing::SourceBook> book = importing::readCsv(bytes, &error);
    if (!book) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    if (book->sheets.size() != 1)
        std::abort();
    const importing::SourceSheet &sheet = book->sheets.front();
    if (const std::optional<importing::Mapping> mapping = importing::findHeader(sheet)) {
        if (mapping->headerRow < 0 || size_t(mapping->headerRow) >= sheet.rows.size())
            std::abort();
        convert(sheet, *mapping);
    }
    importing::Mapping every;
    for (int f = 1; f < importing::FieldCount; ++f)
        every.fields.push_back(importing::Field(f));
    every.unit = size % 3 == 0 ? importing::LengthUnit::Auto
        : size % 3 == 1        ? importing::LengthUnit::Metre
                               : importing::LengthUnit::Millimetre;
    convert(sheet, every);
    return 0;
}
