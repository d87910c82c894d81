#pragma once

#include "barlist/Parameters.h"

#include <QByteArray>
#include <QString>

namespace grid {
class GridClass;
} // namespace grid

namespace document {

// The bar-list file (*.BTL): the sheet's grid stream and the parameter list, each behind
// a signed 32-bit little-endian length, nothing before or between; bytes after the list
// are ignored with a warning.
enum class ReadStatus {
    Ok,
    // Sheet and list were read, but the list lacks some of the first eight items (and
    // there may be bytes after the list as well).
    MissingParameters,
    // Sheet and list were read, but drawings or pictures that could not be shown safely
    // were left out (their cells show none).
    PicturesLeftOut,
    // Sheet and list were read whole; bytes follow the list that belong to neither.
    TrailingBytes,
    // Reading stopped: the sheet holds what was read before the fault.
    Failed
};

struct ReadResult
{
    ReadStatus status = ReadStatus::Ok;
    QString error; // names the file and the fault; one line per fault
    bool sheetRead = false; // the sheet block was read whole
    qint64 trailingBytes = 0; // after the parameter list; the last line of `error` says so
    bool ok() const { return status == ReadStatus::Ok; }
    // Read, with something to tell the user.
    bool warning() const { return status != ReadStatus::Ok && status != ReadStatus::Failed; }
};

// Limits of the reader, far above any real list (100,000 rows with a bar drawing in every
// row take some 450 MB; the parameter list is nine short items). The writer keeps to them
// as well, so every file written reads back.
constexpr qint64 MaxDocumentFileSize = 512LL << 20;
constexpr qint64 MaxParameterBlockSize = 64 << 10;

ReadResult readDocumentFile(
    const QString &path, grid::GridClass &sheet, barlist::DocumentParameters &parameters);
// The same from bytes already in memory; `name` goes into the messages.
ReadResult readDocumentBytes(
    const QByteArray &bytes, const QString &name, grid::GridClass &sheet,
    barlist::DocumentParameters &parameters);

// Empty when the sheet or the list is beyond what the reader takes.
QByteArray documentBytes(const grid::GridClass &sheet, const barlist::DocumentParameters &parameters);
// Writes beside the target and renames over it only when every byte is on disk, so a
// failed write (a full disk, say) leaves the previous file as it was.
bool writeDocumentFile(const QString &path, const grid::GridClass &sheet,
    const barlist::DocumentParameters &parameters, QString *error = nullptr);

// Brings a sheet of an older layout up to the current one; part of reading.
void upgradeSheet(grid::GridClass &sheet);
QStringList parseParameterBlock(const QByteArray &block);

} // namespace document
