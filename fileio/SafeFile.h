#pragma once

#include <QByteArrayView>
#include <initializer_list>

#include <QByteArray>
#include <QString>

class QSaveFile;

// Whole-file reads with a size limit and whole-file writes that never cost the previous
// file. Every file the programs write goes through here (the shape library's generator
// aside, which writes through SQLite and renames the finished database).
namespace fileio {

// Replaces `path` by `bytes`: the bytes go into a new file beside it, which is forced to
// disk and renamed over the target only when every write succeeded. On failure the target
// is as it was and `reason` (when given) holds the system's word for what went wrong.
bool writeFile(const QString &path, const QByteArray &bytes, QString *reason = nullptr);
// The same for a file made of several pieces, written one after the other.
bool writeFile(
    const QString &path, std::initializer_list<QByteArrayView> pieces, QString *reason = nullptr);

// Where a write to `path` must go: a symbolic link is followed to the file it names (so
// the link stays and its target gets the new bytes); a path that names a folder, a device,
// a pipe or a socket is refused with the reason, for a file put in its place would take a
// system file's or another program's place. Empty with the reason when refused.
QString writeTarget(const QString &path, QString *reason = nullptr);

// For writers that can only write to a path of their own (a library that opens the file
// itself): a new file beside the target, with no name in the folder where the system
// allows it, so that a program killed half-way leaves nothing behind. The writer writes to
// path(); commit() forces the file to disk and puts it in the target's place in one step.
// Until then, and on every failure, the target is as it was.
class StagedFile
{
public:
    explicit StagedFile(const QString &target);
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    bool open(QString *reason = nullptr);
    QString path() const { return m_path; }
    bool commit(QString *reason = nullptr);
    void discard();

private:
    QString m_target;
    QString m_path;
    QString m_named; // the new file's name in the folder, when it has one
    int m_fd = -1;
};

// Opens a QSaveFile for a writer that streams into it; finish with commit().
bool open(QSaveFile &file, QString *reason = nullptr);
// Ends a QSaveFile: flushes its buffer, forces it to disk and renames it over the target,
// each step checked; any failure discards the new file and leaves the target untouched.
// (QSaveFile::commit() alone misses a failure of the final flush, so a small file that
// could not be written would replace the target empty.)
bool commit(QSaveFile &file, QString *reason = nullptr);
// Ends a QSaveFile whose writer failed: the new file goes, the target stays untouched.
void discard(QSaveFile &file);

// Reads a whole file of at most `limit` bytes. A larger file is refused from its size
// before anything is read; a file that grows while being read is refused too.
enum class ReadFault { None, Open, TooLarge, Read };
ReadFault readFile(const QString &path, qint64 limit, QByteArray &bytes, QString *reason = nullptr);

// "文件过大（N 字节，上限 M 字节）" and the like, for messages that name the file themselves.
QString tooLargeText(qint64 size, qint64 limit);

} // namespace fileio
