// The input is tab-separated text as import and recalc read it. Whatever is read must be
// written and read back to the same cells and parameters.
#include "document/Document.h"
#include "document/TsvText.h"
#include "grid/GridClass.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// True when every cell of a has the same text in b. The column counts must match, but b may have
// more rows, since only a's rows are compared.
bool sameCells(const grid::GridClass &a, const grid::GridClass &b)
{
    if (a.rowCount() > b.rowCount() || a.columnCount() != b.columnCount())
        return false;
    for (int r = 0; r < a.rowCount(); ++r) {
        for (int c = 0; c < a.columnCount(); ++c) {
            if (a.textView(c, r) != b.textView(c, r))
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    document::Document doc;
    // Both documents start from setupNew with the same empty arguments, so any difference comes
    // from the TSV text alone.
    doc.setupNew({}, {});
    QString error;
    std::optional<barlist::DocumentParameters> read;
    if (!document::readTsv(QByteArrayView(data, qsizetype(size)), QStringLiteral("in.tsv"),
            doc.sheet(), error, &read))
        return 0;
    // When the file carries no parameters, the document's defaults are written instead, and the
    // reread must return exactly those.
    const barlist::DocumentParameters parameters = read.value_or(doc.parameters);

    QBuffer written;
    written.open(QIODevice::WriteOnly);
    // Writing what was just read must never fail.
    if (!document::writeTsv(written, doc.sheet(), &parameters, error))
        std::abort();
    document::Document back;
    back.setupNew({}, {});
    std::optional<barlist::DocumentParameters> readParameters;
    if (!document::readTsv(
            written.data(), QStringLiteral("back.tsv"), back.sheet(), error, &readParameters))
        std::abort();
    // Parameters were written, so the reread must produce them, with the same items as went out.
    if (!sameCells(doc.sheet(), back.sheet()) || !readParameters
        || readParameters->items() != parameters.items())
        std::abort();
    return 0;
}
