/*
 * Installs the font and its fontconfig companion for the current user. defaultInstallPaths takes
 * the sources from programFolder and the targets from the XDG folders. installGlyphFont checks
 * that both sources exist, copies the font and then the companion, and stops at the first failure.
 * Only after both copies succeed does refreshFontCache run fc-cache on the font's folder. Every
 * outcome, failures included, comes back as text in InstallResult or as the returned note; nothing
 * is thrown.
 */
#include "glyphkit/GlyphInstaller.h"

#include "fileio/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace glyphkit {

namespace {

// An XDG base folder: the variable when it holds an absolute path (relative ones are to be
// ignored), else the given folder below home.
QString xdgFolder(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // A relative value is ignored, so XDG_DATA_HOME set to "data" still gives the home folder plus
    // .local/share.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + u'/' + fallback;
}

// Empty on success, else why `source` could not be put at `target`.
QString copyReplacing(const QString &source, const QString &target)
{
    // Our font and its fontconfig file are small; a font is never near this.
    constexpr qint64 kMaxCopied = 64 << 20;
    QByteArray bytes;
    QString readError;
    // The read is capped at kMaxCopied, 64 << 20 = 67,108,864 bytes. Any fault other than None
    // stops the copy before the target folder is touched.
    if (fileio::readFile(source, kMaxCopied, bytes, &readError) != fileio::ReadFault::None)
        return QStringLiteral("无法读取文件 %1：%2").arg(source, readError);

    const QString folder = QFileInfo(target).absolutePath();
    // mkpath creates every missing parent and also succeeds when the folder already exists, as a
    // fresh user's fonts folder may not.
    if (!QDir().mkpath(folder))
        return QStringLiteral("无法写入文件 %1：无法创建文件夹 %2").arg(target, folder);
    QString why;
    if (!fileio::writeFile(target, bytes, &why))
        return QStringLiteral("无法写入文件 %1：%2").arg(target, why);
    return {};
}

} // namespace

QString programFolder()
{
    // Unlike the XDG variables, BARTALLY_HOME is used even when it holds a relative path.
    const QString home = qEnvironmentVariable("BARTALLY_HOME");
    if (!home.isEmpty())
        return home;
    return QCoreApplication::applicationDirPath();
}

QString userFontFolder()
{
    return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/fonts");
}

QString userFontConfigFolder()
{
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config"))
        + QStringLiteral("/fontconfig/conf.d");
}

InstallPaths defaultInstallPaths()
{
    const QString from = programFolder() + u'/';
    InstallPaths paths;
    paths.fontSource = from + QString::fromUtf16(FontFileName);
    paths.companionSource = from + QString::fromUtf16(CompanionFileName);
    paths.fontTarget = userFontFolder() + u'/' + QString::fromUtf16(FontFileName);
    // The companion keeps its shipped name at the source, but its target is renamed to
    // CompanionConfigName so that fontconfig will read it.
    paths.companionTarget = userFontConfigFolder() + u'/' + QString::fromUtf16(CompanionConfigName);
    // findExecutable gives an empty string when fc-cache is not on PATH, and installGlyphFont then
    // skips the refresh.
    paths.cacheTool = QStandardPaths::findExecutable(QStringLiteral("fc-cache"));
    return paths;
}

InstallResult installGlyphFont(const InstallPaths &paths)
{
    InstallResult result;
    // Both sources are checked before anything is written, so a missing file leaves both targets
    // untouched.
    if (!QFileInfo(paths.fontSource).isFile() || !QFileInfo(paths.companionSource).isFile()) {
        result.status = InstallResult::FilesMissing;
        return result;
    }
    result.failure = copyReplacing(paths.fontSource, paths.fontTarget);
    // The companion is copied only after the font succeeds; if the companion then fails, the new
    // font stays in place and the status is CopyFailed.
    if (result.failure.isEmpty())
        result.failure = copyReplacing(paths.companionSource, paths.companionTarget);
    if (!result.failure.isEmpty()) {
        result.status = InstallResult::CopyFailed;
        return result;
    }
    if (!paths.cacheTool.isEmpty())
        result.cacheNote = refreshFontCache(paths.cacheTool, QFileInfo(paths.fontTarget).path());
    return result;
}

QString refreshFontCache(const QString &tool, const QString &folder, int timeoutMs)
{
    QProcess process;
    // Merged channels let readAll below return the error output along with standard output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, {QStringLiteral("-f"), folder});
    // The timeout applies separately to starting and to finishing, so the call can take about
    // twice timeoutMs, plus up to 1000 ms after a kill.
    if (!process.waitForStarted(timeoutMs))
        return QStringLiteral("%1 did not start: %2").arg(tool, process.errorString());
    if (!process.waitForFinished(timeoutMs)) {
        // Fontconfig rescans a changed folder by itself; the refresh only saves it the time.
        process.kill();
        // The short wait gives the killed process time to end before the QProcess object is
        // destroyed.
        process.waitForFinished(1000);
        return QStringLiteral("%1 took longer than %2 ms and was stopped").arg(tool).arg(timeoutMs);
    }
    // A crash counts as a failure even when the exit code reads 0.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return QStringLiteral("%1 failed (%2): %3")
            .arg(tool)
            .arg(process.exitCode())
            .arg(QString::fromLocal8Bit(process.readAll()).trimmed());
    }
    return QStringLiteral("%1 refreshed %2").arg(tool, folder);
}

} // namespace glyphkit
