#include "document/SheetEditing.h"

#include "calc/Decimal.h"

using namespace grid;

namespace document {

QPoint findText(const GridClass &sheet, const QString &text, const QPoint &current)
{
    if (text.trimmed().isEmpty())
        return {-1, -1};
    const int rows = sheet.rowCount(), columns = sheet.columnCount();
    int startRow = current.y();
    int startColumn = current.x() + 1;
    if (startRow == rows - 1)
        startRow = 1;
    if (startColumn >= columns - 1)
        startColumn = 1;
    for (int r = std::max(startRow, 0); r < rows; ++r) {
        for (int c = r == startRow ? startColumn : 1; c < columns; ++c) {
            if (sheet.isColumnVisible(c) && sheet.textView(c, r).contains(text))
                return {c, r};
        }
    }
    return {-1, -1};
}

std::optional<long double> dragSum(const GridClass &sheet, const QRect &selection)
{
    if (selection.height() <= 1)
        return std::nullopt;
    long double sum = 0;
    for (int r = selection.top(); r <= selection.bottom(); ++r)
        sum += calc::parseDecimal(sheet.text(selection.left(), r)).value_or(0);
    return sum;
}

} // namespace document
