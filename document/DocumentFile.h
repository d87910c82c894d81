#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace document {

class GridClass;

// The bar-list file (*.BTL): the sheet's grid stream and the parameter list, each behind
// a signed 32-bit little-endian length, nothing before, between or after.
enum class ReadStatus {
    Ok,
    // Sheet and list were read, but the list lacks some of the first eight items.
    MissingParameters,
    // Reading stopped: the sheet holds what was read before the fault.
    Failed
};

struct ReadResult
{
    ReadStatus status = ReadStatus::Ok;
    QString error; // names the file and the fault
    bool ok() const { return status == ReadStatus::Ok; }
};

ReadResult readDocumentFile(const QString &path, GridClass &sheet, QStringList &parameters);
// The same from bytes already in memory; `name` goes into the messages.
ReadResult readDocumentBytes(
    const QByteArray &bytes, const QString &name, GridClass &sheet, QStringList &parameters);

QByteArray documentBytes(const GridClass &sheet, const QStringList &parameters);
// Writes beside the target and renames over it only when complete, so a failed write
// leaves the previous file as it was.
bool writeDocumentFile(const QString &path, const GridClass &sheet, const QStringList &parameters,
    QString *error = nullptr);

// Brings a sheet of an older layout up to the current one; part of reading.
void upgradeSheet(GridClass &sheet);
QStringList parseParameterBlock(const QByteArray &block);

} // namespace document
