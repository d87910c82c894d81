// Arbitrary bytes as a bar-list file: reading must fail cleanly or give a sheet that has
// every system column and can be written and read back. The same bytes as UTF-8 text
// must survive the file's text encoding unchanged.
#include "document/DocumentFile.h"
#include "document/GridClass.h"
#include "document/Layout.h"
#include "document/TextCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                     qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    if (document::decodeText(document::encodeText(text)) != text)
        std::abort();

    document::GridClass sheet;
    QStringList parameters;
    const document::ReadResult result
        = document::readDocumentBytes(bytes, QStringLiteral("fuzz.BTL"), sheet, parameters);
    if (result.status == document::ReadStatus::Failed)
        return 0;
    if (sheet.rowCount() > 0 && sheet.columnCount() < document::SystemColumnCount)
        std::abort();
    // The writer refuses what the reader would (a sheet near the size limit whose stream
    // shrank on rewriting); whatever it writes must read back.
    const QByteArray rewritten = document::documentBytes(sheet, parameters);
    if (rewritten.isEmpty())
        return 0;
    document::GridClass back;
    QStringList backParameters;
    const document::ReadResult again = document::readDocumentBytes(
        rewritten, QStringLiteral("again.BTL"), back, backParameters);
    // Undecodable bytes in the parameters may come back in another form; their number may not.
    if (again.status == document::ReadStatus::Failed || back.columnCount() != sheet.columnCount()
        || backParameters.size() != parameters.size())
        std::abort();
    return 0;
}
