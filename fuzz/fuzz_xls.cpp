// Arbitrary bytes as an .xls workbook, through FreeXL (which reads only from a file, so the
// bytes go to a temporary file first). Reading must fail cleanly or give sheets within the
// limits of SourceTable.h.
#include "importing/XlsReader.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString path
        = QDir::temp().filePath(QStringLiteral("fuzz_xls-%1.xls").arg(::getpid()));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    QString error;
    const std::optional<importing::SourceBook> book = importing::readXls(path, &error);
    QFile::remove(path);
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
