/*
 * Helpers the readers share for turning a spreadsheet's contents into text cells. placeCell puts a
 * cell into a SourceSheet within the size limits, with the caller's `cells` counter keeping one
 * budget across every call for a book. columnName and columnIndex convert between column letters
 * and indexes. numberText and dateText render values as the table shows them, and dateText falls
 * back to numberText for serials it cannot place.
 */
#include "importing/SourceTable.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace importing {

bool placeCell(SourceSheet &sheet, int row, int column, const QString &text, qint64 &cells)
{
    if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
        return false;
    // Counts the cost before anything changes: each new row is one slot, and each new column of
    // the target row is one more. For example, placing (2, 1) in an empty sheet costs 3 + 2 = 5.
    qint64 added = 0;
    if (size_t(row) >= sheet.rows.size())
        added += qint64(row) + 1 - qint64(sheet.rows.size());
    const qsizetype width = size_t(row) < sheet.rows.size() ? sheet.rows[size_t(row)].size() : 0;
    if (column >= width)
        added += column + 1 - width;
    // The check comes before any growth, so a refused cell leaves both the sheet and the counter
    // as they were.
    if (cells + added > MaxCells)
        return false;
    cells += added;
    if (size_t(row) >= sheet.rows.size())
        sheet.rows.resize(size_t(row) + 1);
    QStringList &cellsOfRow = sheet.rows[size_t(row)];
    if (column >= cellsOfRow.size())
        cellsOfRow.resize(column + 1);
    cellsOfRow[column] = text;
    return true;
}

QString columnName(int column)
{
    QString name;
    // Base 26 with no zero digit. For column 27, n = 28 gives 'B', then n = (28 − 1) / 26 = 1
    // gives 'A', so the result is "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

int columnIndex(QStringView name)
{
    // Names longer than three letters are refused before the loop, which keeps n small. For "ab",
    // n = 1·26 + 2 = 28, giving index 27. Any name whose index reaches MaxColumns gives -1.
    if (name.isEmpty() || name.size() > 3)
        return -1;
    int n = 0;
    for (const QChar c : name) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return -1;
        n = n * 26 + (u - u'A' + 1);
    }
    return n - 1 < MaxColumns ? n - 1 : -1;
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0)
        return QStringLiteral("0");
    if (std::fabs(value) >= 1e-6 && std::fabs(value) < 1e15) {
        // Asks for enough decimals to leave 15 significant digits. For 1234.5, floor(log10) is 3,
        // so 11 decimals are used: "1234.50000000000", which is trimmed below to "1234.5".
        QString text = QString::number(value, 'f', std::max(0, 14 - int(std::floor(std::log10(std::fabs(value))))));
        // Zeros are trimmed only after a decimal point, so "1200" keeps its zeros.
        if (text.contains(u'.')) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(u'.'))
                text.chop(1);
        }
        return text;
    }
    return QString::number(value, 'g', 15);
}

bool isDateFormat(int id, const QString &code)
{
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
        || (id >= 50 && id <= 58))
        return true;
    // Only custom formats, from id 164 up, are judged by their code; any other id not listed above
    // is not a date.
    if (id < 164 || code.isEmpty())
        return false;
    QString bare = code;
    static const QRegularExpression quotedOrBracketed(uR"("[^"]*"|\[[^\]]*\]|\\.)"_s);
    // Quoted text, bracketed blocks and escaped characters are removed first, so "[Red]0.00"
    // becomes "0.00" and shows no date. The letter set has no "m", so a code whose only letter is
    // m counts as no date.
    bare.remove(quotedOrBracketed);
    static const QRegularExpression dateLetters(
        u"[ydhs]"_s, QRegularExpression::CaseInsensitiveOption);
    return bare.contains(dateLetters);
}

QString dateText(double serial, bool from1904)
{
    // A serial that is not finite or falls outside this range is shown as a plain number.
    if (!std::isfinite(serial) || serial < 1 || serial > 2958465)
        return numberText(serial);
    const qint64 days = qint64(std::floor(serial));
    if (from1904)
        return QDate(1904, 1, 1).addDays(days).toString(u"yyyy-MM-dd"_s);
    // Serial 60 is the 29th of February 1900, which never was; later days count one more.
    return QDate(1899, 12, 30).addDays(days < 61 ? days + 1 : days).toString(u"yyyy-MM-dd"_s);
}

} // namespace importing
