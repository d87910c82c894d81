#include "reports/Workbook.h"

#include "fileio/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace reports {

namespace {

constexpr double kPixelsPerCharacter = 7;
constexpr int kNameAttempts = 100;

// What a new file gets before the umask, as for every other file the programs write.
constexpr QFileDevice::Permissions kNewFilePermissions = QFileDevice::ReadOwner
    | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther;

bool failed(QString *error, const QString &path, const QString &why)
{
    if (error)
        *error = QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), why);
    return false;
}

// A new, empty file beside `target` under a name no other file has, with the permissions
// the target will keep; empty with the reason when none can be made.
QString createBeside(const QString &target, QString *why)
{
    const QFileInfo info(target);
    const QString stem = info.absoluteFilePath() + u'.';
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString name = stem + QString::number(QRandomGenerator::global()->generate(), 36)
            + QStringLiteral(".xlsx");
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kNewFilePermissions)) {
            if (info.isFile())
                file.setPermissions(info.permissions());
            return name;
        }
        if (!file.exists()) {
            *why = file.errorString();
            return {};
        }
    }
    *why = QStringLiteral("无法创建临时文件");
    return {};
}

bool refused(lxw_error result, QString *error)
{
    if (result == LXW_NO_ERROR)
        return false;
    if (error)
        *error = QString::fromUtf8(lxw_strerror(result));
    return true;
}

} // namespace

bool writeWorkbook(const QString &path, const WorkbookFiller &fill, QString *error)
{
    QString why;
    const QString written = createBeside(path, &why);
    if (written.isEmpty())
        return failed(error, path, why);
    lxw_workbook *workbook = workbook_new(QFile::encodeName(written).constData());
    if (!workbook) {
        QFile::remove(written);
        return failed(error, path, QString::fromUtf8(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED)));
    }
    const bool filled = fill(workbook, &why);
    // Closing also frees the workbook, so it is closed whatever the filling did.
    const lxw_error closed = workbook_close(workbook);
    if (!filled || closed != LXW_NO_ERROR) {
        QFile::remove(written);
        return failed(error, path, filled ? QString::fromUtf8(lxw_strerror(closed)) : why);
    }
    if (!fileio::replaceFile(written, path, &why))
        return failed(error, path, why);
    return true;
}

bool writeText(lxw_worksheet *sheet, int row, int column, const QString &text, lxw_format *format,
    QString *error)
{
    const QByteArray bytes = text.toUtf8();
    return !refused(
        worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), bytes.constData(), format),
        error);
}

bool writeNumber(
    lxw_worksheet *sheet, int row, int column, double value, lxw_format *format, QString *error)
{
    return !refused(
        worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column), value, format), error);
}

double workbookColumnWidth(int pixels)
{
    return pixels / kPixelsPerCharacter;
}

} // namespace reports
