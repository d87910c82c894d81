#include "fileio/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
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

// A new file's name in `folder` while it is written: short, so that it fits the folder
// whatever the target's name is.
QString stagingName(const QString &folder)
{
    return folder + QStringLiteral("/.~") + QString::number(QRandomGenerator::global()->generate(), 36)
        + QStringLiteral(".tmp");
}

} // namespace

QString writeTarget(const QString &path, QString *reason)
{
    QString target = path;
#ifdef Q_OS_UNIX
    // As many links as the system itself follows before it gives up.
    constexpr int kMaxLinks = 40;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        const QByteArray name = QFile::encodeName(target);
        struct stat status;
        if (::lstat(name.constData(), &status) != 0) {
            if (errno == ENOENT)
                return target; // a new file, or a link to one
            failed(reason, QString::fromLocal8Bit(std::strerror(errno)));
            return {};
        }
        if (S_ISREG(status.st_mode))
            return target;
        if (S_ISDIR(status.st_mode)) {
            failed(reason, QStringLiteral("这是一个文件夹，不是文件"));
            return {};
        }
        if (!S_ISLNK(status.st_mode)) {
            failed(reason, QStringLiteral("这不是普通文件（设备、管道或套接字），不能写入"));
            return {};
        }
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(name.constData(), link.data(), size_t(link.size()));
        if (length < 0 || length >= link.size()) {
            failed(reason, QString::fromLocal8Bit(std::strerror(length < 0 ? errno : ENAMETOOLONG)));
            return {};
        }
        link.truncate(length);
        const QString next = QFile::decodeName(link);
        target = QDir::isAbsolutePath(next) ? next : QFileInfo(target).absolutePath() + u'/' + next;
    }
    failed(reason, QString::fromLocal8Bit(std::strerror(ELOOP)));
    return {};
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        failed(reason, QStringLiteral("这不是普通文件，不能写入"));
        return {};
    }
    return info.isSymLink() ? info.symLinkTarget() : target;
#endif
}

StagedFile::StagedFile(const QString &target)
    : m_target(target)
{
}

StagedFile::~StagedFile()
{
    discard();
}

bool StagedFile::open(QString *reason)
{
    discard();
    const QString target = writeTarget(m_target, reason);
    if (target.isEmpty())
        return false;
    m_target = target;
    const QFileInfo info(target);
#ifdef Q_OS_UNIX
    // The new file takes the target's permissions, as a QSaveFile gives them.
    struct stat status;
    const QByteArray targetName = QFile::encodeName(target);
    const bool exists = ::stat(targetName.constData(), &status) == 0;
    const mode_t mode = exists ? mode_t(status.st_mode & 07777) : mode_t(0666);
#if defined(Q_OS_LINUX) && defined(O_TMPFILE)
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    m_fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (m_fd >= 0) {
        if (exists)
            ::fchmod(m_fd, mode);
        m_path = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
        if (::access(QFile::encodeName(m_path).constData(), W_OK) == 0)
            return true;
        ::close(m_fd); // no /proc to reach it by: a named file then
        m_fd = -1;
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = stagingName(info.absolutePath());
        const QByteArray encoded = QFile::encodeName(name);
        const int fd = ::open(encoded.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (exists)
                ::fchmod(fd, mode);
            ::close(fd);
            m_named = name;
            m_path = name;
            return true;
        }
        if (errno != EEXIST)
            return failed(reason, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return failed(reason, QString::fromLocal8Bit(std::strerror(EEXIST)));
#else
    m_named = target + QStringLiteral(".new");
    m_path = m_named;
    return true;
#endif
}

void StagedFile::discard()
{
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
    m_fd = -1;
    if (!m_named.isEmpty())
        QFile::remove(m_named);
    m_named.clear();
    m_path.clear();
}

bool StagedFile::commit(QString *reason)
{
#ifdef Q_OS_UNIX
    const bool unnamed = m_fd >= 0;
    const int fd = unnamed ? m_fd : ::open(QFile::encodeName(m_named).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        discard();
        return failed(reason, why);
    }
    const QString why = syncToDisk(fd);
    if (!unnamed)
        ::close(fd);
    if (!why.isEmpty()) {
        discard();
        return failed(reason, why);
    }
#if defined(Q_OS_LINUX)
    if (unnamed) {
        // A name in the folder now, and the target's place in the next step.
        const QFileInfo info(m_target);
        const QByteArray from = QFile::encodeName(m_path);
        for (int attempt = 0; m_named.isEmpty() && attempt < 100; ++attempt) {
            const QString name = stagingName(info.absolutePath());
            if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(name).constData(),
                    AT_SYMLINK_FOLLOW)
                == 0) {
                m_named = name;
            } else if (errno != EEXIST) {
                const QString linkWhy = QString::fromLocal8Bit(std::strerror(errno));
                discard();
                return failed(reason, linkWhy);
            }
        }
        if (m_named.isEmpty()) {
            discard();
            return failed(reason, QString::fromLocal8Bit(std::strerror(EEXIST)));
        }
    }
#endif
    // rename() puts the new file in place of the old one in one step.
    if (::rename(QFile::encodeName(m_named).constData(), QFile::encodeName(m_target).constData())
        != 0) {
        const QString renameWhy = QString::fromLocal8Bit(std::strerror(errno));
        discard();
        return failed(reason, renameWhy);
    }
    m_named.clear();
    discard();
    syncFolder(m_target);
    return true;
#else
    // No rename over an existing file here: the bytes take the safe way of writeFile().
    QFile file(m_named);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString why = file.errorString();
        discard();
        return failed(reason, why);
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const bool ok = writeFile(m_target, bytes, reason);
    discard();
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
    const QString target = writeTarget(file.fileName(), reason);
    if (target.isEmpty())
        return false;
    file.setFileName(target);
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
