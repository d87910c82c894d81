#include "reports/Workbook.h"

#include "fileio/SafeFile.h"

#include <QDir>
#include <QFile>

namespace reports {

namespace {

constexpr double kPixelsPerCharacter = 7;

bool failed(QString *error, const QString &path, const QString &why)
{
    if (error)
        *error = QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), why);
    return false;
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
    fileio::StagedFile staged(path);
    if (!staged.open(&why))
        return failed(error, path, why);
    lxw_workbook *workbook = workbook_new(QFile::encodeName(staged.path()).constData());
    if (!workbook)
        return failed(error, path, QString::fromUtf8(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED)));
    const bool filled = fill(workbook, &why);
    // Closing also frees the workbook, so it is closed whatever the filling did.
    const lxw_error closed = workbook_close(workbook);
    if (!filled || closed != LXW_NO_ERROR)
        return failed(error, path, filled ? QString::fromUtf8(lxw_strerror(closed)) : why);
    if (!staged.commit(&why))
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
