#pragma once

#include "grid/GridClass.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>

// The rules of a bar-list sheet that every part of the program keeps alike: which cells
// the user may change, how a bar row looks, where Enter goes.
namespace barlist {

// A bar row: the grade symbol in 14 points (the symbols need the size to be told apart),
// 60 pixels high to show the shape's drawing.
inline constexpr int GradeFontSize = 14;
inline constexpr int BarRowHeight = 60;
// Summary rows, marked "*" or "∑", are drawn in this colour.
inline const QColor MarkerRowColor {0, 255, 255};

// Whether the user may change a cell: not the captions, the row numbers nor the columns
// the program computes.
inline constexpr char16_t ComputedCellMessage[] = u"自动计算的列不能填充或移动";
bool sheetCellEditable(const grid::GridClass &sheet, int column, int row);
// The runs of columns of `area` the user may change, left to right, each as tall as `area`.
QList<QRect> editableRuns(const grid::GridClass &sheet, const QRect &area);

// The colour a cell is drawn in: summary rows in theirs, others in `background`.
QColor sheetCellColor(const grid::GridClass &sheet, int column, int row, const QColor &background);
// Every shape cell that shows no picture carries the button of the shape choice, whatever
// its kind; elsewhere the button cells do.
bool sheetCellHasButton(const grid::GridClass &sheet, int column, int row);
// Where Enter takes the current cell. Hidden columns are passed over as if Enter had been
// pressed in them, so the cursor never lands where it cannot be seen.
QPoint sheetCellAfterEnter(const grid::GridClass &sheet, const QPoint &from);

} // namespace barlist
