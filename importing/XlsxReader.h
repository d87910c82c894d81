#pragma once

#include "importing/SourceTable.h"

#include <QByteArray>
#include <optional>

struct zip;

namespace importing {

// The parts of a zip archive by name, each read whole. A part is read only when asked for;
// every part's declared size and the bytes it really unpacks to are held to the limits of
// SourceTable.h, so that an archive made to unpack to far more than it claims is refused
// early, not after filling the memory.
class ZipParts
{
public:
    explicit ZipParts(const QByteArray &bytes);
    ~ZipParts();
    ZipParts(const ZipParts &) = delete;
    ZipParts &operator=(const ZipParts &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    bool contains(const QString &name) const;
    // Empty with the reason when the part is missing, damaged or too large.
    std::optional<QByteArray> read(const QString &name, QString *error);

private:
    QByteArray m_bytes; // the archive reads from this copy
    ::zip *m_zip = nullptr;
    qint64 m_unpacked = 0;
};

// Office Open XML workbooks (.xlsx, .xlsm) as written by any spreadsheet program: every
// worksheet in the workbook's order, with shared strings, inline strings, the cached
// results of formulas, dates shown as dates, and merged ranges counted once.
std::optional<SourceBook> readXlsx(const QByteArray &bytes, QString *error = nullptr);

// The XML of one worksheet into `sheet`, with the workbook's shared strings and the
// cell formats that show dates (by style index). For the fuzz target and the tests.
bool readWorksheetXml(const QByteArray &xml, const QStringList &sharedStrings,
    const std::vector<bool> &dateStyles, SourceSheet &sheet, qint64 &cells, QString *error);

} // namespace importing
