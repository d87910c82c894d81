#include "importing/SourceTable.h"

#include <cmath>

namespace importing {

bool placeCell(SourceSheet &sheet, int row, int column, const QString &text, qint64 &cells)
{
    if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
        return false;
    qint64 added = 0;
    if (size_t(row) >= sheet.rows.size())
        added += qint64(row) + 1 - qint64(sheet.rows.size());
    const qsizetype width = size_t(row) < sheet.rows.size() ? sheet.rows[size_t(row)].size() : 0;
    if (column >= width)
        added += column + 1 - width;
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
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

int columnIndex(QStringView name)
{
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
        QString text = QString::number(value, 'f', std::max(0, 14 - int(std::floor(std::log10(std::fabs(value))))));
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

} // namespace importing
