#pragma once

#include "grid/GridClass.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

namespace document {

// Questions the document window asks of its sheet, without changing it. Changes go
// through SheetEdits.

// The next cell after `current` whose text contains `text` (letter case counting), row by
// row over the columns whose visible flag is on; (-1, -1) when there is none or the text
// is blank.
QPoint findText(const grid::GridClass &sheet, const QString &text, const QPoint &current);

// The sum of the selection's first column over its rows (a text that is not a number
// counts 0); nothing for a selection of one row.
std::optional<long double> dragSum(const grid::GridClass &sheet, const QRect &selection);

} // namespace document
