#include "reports/Workbook.h"

#include "calc/NumberFormat.h"
#include "fileio/SafeFile.h"
#include "grid/GridClass.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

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

std::optional<CellNumber> cellNumber(QStringView text)
{
    constexpr int kMostDigits = 15;
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const bool negative = text.startsWith(u'-');
    const QStringView body = text.mid(negative ? 1 : 0);
    const qsizetype point = body.indexOf(u'.');
    const QStringView whole = point < 0 ? body : body.first(point);
    const QStringView decimals = point < 0 ? QStringView() : body.mid(point + 1);
    if (whole.isEmpty() || !isDigit(whole.front()) || (whole.size() > 1 && whole.front() == u'0')
        || (point >= 0 && decimals.isEmpty())
        || !std::all_of(decimals.begin(), decimals.end(), isDigit))
        return std::nullopt;
    // Grouped: a comma before every third digit from the point, and nowhere else.
    const bool grouped = whole.contains(u',');
    QString plain = negative ? QStringLiteral("-") : QString();
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const bool comma = grouped && (whole.size() - 1 - i) % 4 == 3;
        if (comma ? whole[i] != u',' : !isDigit(whole[i]))
            return std::nullopt;
        if (!comma)
            plain += whole[i];
    }
    if (plain.size() - (negative ? 1 : 0) + decimals.size() > kMostDigits)
        return std::nullopt;
    if (point >= 0)
        plain += u'.' + decimals.toString();
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || (negative && value == 0))
        return std::nullopt;
    CellNumber number {value, grouped ? QByteArray("#,##0") : QByteArray("0")};
    if (point >= 0)
        number.format += '.' + QByteArray(decimals.size(), '0');
    return number;
}

double workbookColumnWidth(int pixels)
{
    return pixels / kPixelsPerCharacter;
}

std::vector<int> columnWidths(const grid::GridClass &table)
{
    std::vector<int> widths;
    for (int c = 0; c < table.columnCount(); ++c)
        widths.push_back(table.columnWidth(c));
    return widths;
}

TableWriter::TableWriter(lxw_workbook *workbook, const std::vector<Column> &columns)
    : m_workbook(workbook)
    , m_sheet(workbook_add_worksheet(workbook, "Sheet1"))
    , m_columns(int(columns.size()))
{
    if (!m_sheet) {
        failed(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return;
    }
    for (int c = 0; c < m_columns; ++c) {
        const double width = workbookColumnWidth(columns[size_t(c)].width);
        if (failed(worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr)))
            return;
    }
    for (int c = 0; c < m_columns; ++c)
        text(c, columns[size_t(c)].caption, Look::Bold);
}

void TableWriter::nextRow()
{
    ++m_row;
}

void TableWriter::number(int column, double value, Look look)
{
    if (!std::isfinite(value)) {
        text(column, calc::formatGeneral(value), look);
        return;
    }
    lxw_format *const cellFormat = format(look);
    if (m_error.isEmpty())
        writeNumber(m_sheet, m_row, column, value, cellFormat, &m_error);
}

void TableWriter::text(int column, const QString &text, Look look)
{
    if (text.isEmpty())
        return;
    lxw_format *const cellFormat = format(look);
    if (m_error.isEmpty())
        writeText(m_sheet, m_row, column, text, cellFormat, &m_error);
}

void TableWriter::line(const QString &text, Look look)
{
    nextRow();
    lxw_format *const lineFormat = format(look);
    if (!m_error.isEmpty())
        return;
    const QByteArray bytes = text.toUtf8();
    failed(worksheet_merge_range(m_sheet, lxw_row_t(m_row), 0, lxw_row_t(m_row),
        lxw_col_t(m_columns - 1), bytes.constData(), lineFormat));
}

bool TableWriter::finish(QString *error) const
{
    if (m_error.isEmpty())
        return true;
    if (error)
        *error = m_error;
    return false;
}

bool TableWriter::failed(lxw_error fault)
{
    if (fault == LXW_NO_ERROR)
        return false;
    if (m_error.isEmpty())
        m_error = QString::fromUtf8(lxw_strerror(fault));
    return true;
}

// Formats are added when first used, so that a workbook holds only those it uses.
lxw_format *TableWriter::format(Look look)
{
    if (look == Look::Plain || !m_error.isEmpty())
        return nullptr;
    lxw_format *&made = look == Look::Bold ? m_bold : m_wrapped;
    if (!made) {
        made = workbook_add_format(m_workbook);
        if (!made) {
            failed(LXW_ERROR_MEMORY_MALLOC_FAILED);
            return nullptr;
        }
        if (look == Look::Bold) {
            format_set_bold(made);
        } else {
            format_set_text_wrap(made);
            format_set_align(made, LXW_ALIGN_VERTICAL_TOP);
        }
    }
    return made;
}

} // namespace reports
