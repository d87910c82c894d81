#include "fileio/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fileio {

namespace {

bool failed(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

// fsync reports what the kernel could not put on the disk after write() had succeeded
// (a full disk under delayed allocation, an I/O error, a network file system).
QString syncToDisk(int fd)
{
#ifdef Q_OS_UNIX
    if (fd < 0)
        return {};
    while (::fsync(fd) != 0) {
        if (errno == EINTR)
            continue;
        // Devices and pipes cannot be synced; a real file can.
        if (errno == EINVAL || errno == EROFS)
            return {};
        return QString::fromLocal8Bit(std::strerror(errno));
    }
#else
    Q_UNUSED(fd);
#endif
    return {};
}

QString syncToDisk(QSaveFile &file)
{
    return syncToDisk(file.handle());
}

// The rename is an entry of the folder: synced too, a crash soon after the save cannot
// bring the old file back. The new file is in place either way, so a failure here is
// no failure of the save.
void syncFolder(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

// The system's word for a failed write. Qt has none after a short write that the retry
// then failed ("Unknown error"); errno, taken right after, still holds it.
QString writeError(const QSaveFile &file, int code)
{
#ifdef Q_OS_UNIX
    if (code != 0)
        return QString::fromLocal8Bit(std::strerror(code));
#else
    Q_UNUSED(code);
#endif
    return file.errorString();
}

bool discarded(QSaveFile &file, QString why, QString *reason)
{
    if (why.isEmpty())
        why = QStringLiteral("写入失败");
    discard(file);
    return failed(reason, why);
}

bool removed(const QString &written, const QString &why, QString *reason)
{
    QFile::remove(written);
    return failed(reason, why);
}

} // namespace

bool replaceFile(const QString &written, const QString &target, QString *reason)
{
#ifdef Q_OS_UNIX
    const QByteArray from = QFile::encodeName(written);
    const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return removed(written, QString::fromLocal8Bit(std::strerror(errno)), reason);
    const QString why = syncToDisk(fd);
    ::close(fd);
    if (!why.isEmpty())
        return removed(written, why, reason);
    // rename() puts the new file in place of the old one in one step.
    if (::rename(from.constData(), QFile::encodeName(target).constData()) != 0)
        return removed(written, QString::fromLocal8Bit(std::strerror(errno)), reason);
    syncFolder(target);
    return true;
#else
    // No rename over an existing file here: the bytes take the safe way of writeFile().
    QFile file(written);
    if (!file.open(QIODevice::ReadOnly))
        return removed(written, file.errorString(), reason);
    const QByteArray bytes = file.readAll();
    file.close();
    const bool ok = writeFile(target, bytes, reason);
    QFile::remove(written);
    return ok;
#endif
}

void discard(QSaveFile &file)
{
    file.cancelWriting();
    file.commit(); // removes the new file
}

bool open(QSaveFile &file, QString *reason)
{
    return file.open(QIODevice::WriteOnly) || failed(reason, file.errorString());
}

bool commit(QSaveFile &file, QString *reason)
{
    // A failed flush leaves QSaveFile's own error state clean, so its commit() would go on
    // to rename: every step is checked here first.
    if (file.error() != QFileDevice::NoError)
        return discarded(file, file.errorString(), reason);
    errno = 0;
    if (!file.flush())
        return discarded(file, writeError(file, errno), reason);
    if (const QString why = syncToDisk(file); !why.isEmpty())
        return discarded(file, why, reason);
    if (!file.commit())
        return failed(reason, file.errorString());
    syncFolder(file.fileName());
    return true;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *reason)
{
    return writeFile(path, {QByteArrayView(bytes)}, reason);
}

bool writeFile(const QString &path, std::initializer_list<QByteArrayView> pieces, QString *reason)
{
    QSaveFile file(path);
    if (!open(file, reason))
        return false;
    for (const QByteArrayView piece : pieces) {
        errno = 0;
        if (file.write(piece.data(), piece.size()) != piece.size())
            return discarded(file, writeError(file, errno), reason);
    }
    return commit(file, reason);
}

ReadFault readFile(const QString &path, qint64 limit, QByteArray &bytes, QString *reason)
{
    bytes.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failed(reason, file.errorString());
        return ReadFault::Open;
    }
    // A device or pipe reports no size: the read itself is bounded below.
    if (file.size() > limit) {
        failed(reason, tooLargeText(file.size(), limit));
        return ReadFault::TooLarge;
    }
    // A regular file comes in one read of its size; more bytes than that (the file grew,
    // or it is a pipe) come in pieces, never past the limit.
    if (!file.isSequential())
        bytes = file.read(file.size());
    constexpr qint64 kPiece = 1 << 16;
    while (file.error() == QFileDevice::NoError && bytes.size() <= limit) {
        const QByteArray more = file.read(std::min(kPiece, limit + 1 - bytes.size()));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    if (file.error() != QFileDevice::NoError) {
        failed(reason, file.errorString());
        bytes.clear();
        return ReadFault::Read;
    }
    if (bytes.size() > limit) {
        failed(reason, tooLargeText(bytes.size(), limit));
        bytes.clear();
        return ReadFault::TooLarge;
    }
    return ReadFault::None;
}

QString tooLargeText(qint64 size, qint64 limit)
{
    return QStringLiteral("文件过大（%1 字节，上限 %2 字节）").arg(size).arg(limit);
}

} // namespace fileio
