// Arbitrary bytes as a bar-list file: reading must fail cleanly or give a sheet that has
// every system column and can be written and read back. The same bytes as UTF-8 text
// must survive the file's text encoding unchanged.
#include "document/DocumentFile.h"
#include "document/Layout.h"
#include "fileio/TextCodec.h"
#include "grid/GridClass.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    if (fileio::decodeText(fileio::encodeText(text)) != text)
        std::abort();

    grid::GridClass sheet;
    barlist::DocumentParameters parameters;
    const document::ReadResult result
        = document::readDocumentBytes(bytes, QStringLiteral("fuzz.BTL"), sheet, parameters);
    // A sheet that was read, also before a later fault, has every system column.
    if (result.sheetRead && sheet.rowCount() > 0
        && sheet.columnCount() < barlist::SystemColumnCount)
        std::abort();
    if (result.status == document::ReadStatus::Failed)
        return 0;
    // The writer refuses only what the reader would: a sheet near the size limit whose
    // stream shrank on rewriting, or parameters that grew past their limit on re-encoding.
    // Whatever it writes must read back.
    const QByteArray rewritten = document::documentBytes(sheet, parameters);
    if (rewritten.isEmpty()) {
        QByteArray params;
        for (const QString &item : parameters.items())
            params += fileio::encodeText(item) + "\r\n";
        if (params.size() <= document::MaxParameterBlockSize
            && grid::GridClass::fitsStream(
                sheet.rowCount(), sheet.columnCount(), sheet.saveToBytes().size()))
            std::abort();
        return 0;
    }
    grid::GridClass back;
    barlist::DocumentParameters backParameters;
    const document::ReadResult again
        = document::readDocumentBytes(rewritten, QStringLiteral("again.BTL"), back, backParameters);
    // Undecodable bytes in the parameters may come back in another form; their number may not.
    if (again.status == document::ReadStatus::Failed || back.columnCount() != sheet.columnCount()
        || backParameters.storedItems != parameters.storedItems)
        std::abort();
    return 0;
}
