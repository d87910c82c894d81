#include "FileAssociation.h"

#include "fileio/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace shell {

namespace {

QByteArray readFile(const QString &path)
{
    // Ours are a few hundred bytes; anything far larger is not ours and is replaced.
    QByteArray bytes;
    fileio::readFile(path, 1 << 20, bytes);
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return fileio::writeFile(path, bytes);
}

void runDetached(const QString &tool, const QString &folder)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (!program.isEmpty())
        QProcess::startDetached(program, {folder});
}

} // namespace

FileAssociation::FileAssociation(QString programPath, QString dataHome)
    : m_programPath(std::move(programPath))
    , m_dataHome(std::move(dataHome))
{
}

QString FileAssociation::defaultDataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // The base directory specification ignores relative paths here.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString FileAssociation::desktopFilePath() const
{
    return m_dataHome + QStringLiteral("/applications/bartally.desktop");
}

QString FileAssociation::mimeFilePath() const
{
    return m_dataHome + QStringLiteral("/mime/packages/bartally-btl.xml");
}

QString FileAssociation::execArgument(const QString &argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
        // A lone % would start a field code.
        if (c == u'%')
            quoted += u'%';
    }
    quoted += u'"';

    // The entry file's own escapes apply to the whole value before the quoting is read.
    QString value;
    for (const QChar c : quoted) {
        switch (c.unicode()) {
        case u'\\':
            value += QStringLiteral("\\\\");
            break;
        case u'\n':
            value += QStringLiteral("\\n");
            break;
        case u'\r':
            value += QStringLiteral("\\r");
            break;
        case u'\t':
            value += QStringLiteral("\\t");
            break;
        default:
            value += c;
        }
    }
    return value;
}

QByteArray FileAssociation::desktopEntry() const
{
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=明川钢筋下料软件\n"
                                        "Comment=钢筋下料单\n"
                                        "Exec=%1 %f\n"
                                        "MimeType=%2;\n"
                                        "Terminal=false\n"
                                        "Categories=Office;\n")
                             .arg(execArgument(m_programPath), QLatin1String(BtlMimeType));
    return text.toUtf8();
}

QByteArray FileAssociation::mimePackage()
{
    const QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"%1\">\n"
        "    <comment>明川钢筋下料文档</comment>\n"
        "    <glob pattern=\"*.BTL\"/>\n"
        "    <glob pattern=\"*.btl\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n")
                             .arg(QLatin1String(BtlMimeType));
    return text.toUtf8();
}

bool FileAssociation::isCurrent() const
{
    return readFile(desktopFilePath()) == desktopEntry()
        && readFile(mimeFilePath()) == mimePackage();
}

bool FileAssociation::write() const
{
    const bool desktop = writeFile(desktopFilePath(), desktopEntry());
    const bool mime = writeFile(mimeFilePath(), mimePackage());
    return desktop && mime;
}

void FileAssociation::refreshCaches() const
{
    runDetached(
        QStringLiteral("update-desktop-database"), m_dataHome + QStringLiteral("/applications"));
    runDetached(QStringLiteral("update-mime-database"), m_dataHome + QStringLiteral("/mime"));
}

bool FileAssociation::ensure() const
{
    if (isCurrent())
        return false;
    const bool written = write();
    refreshCaches();
    return written;
}

} // namespace shell
