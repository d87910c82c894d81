#pragma once

#include "document/DocumentFile.h"

#include "grid/GridClass.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QUndoCommand>

#include <optional>

namespace calc {
class ProgressSink;
}

namespace document {

class Document;

// The editing commands of a bar-list sheet, without the window: each works on the sheet
// and its selection as the document window passes them. Steps the user may undo go
// through the sheet's command history.

// Calculates rows whole (length, total bars, weight, joints) after a command that changed
// several of their inputs at once, which the per-cell routing would take in the wrong
// order. Pushed with that command in one macro, so one undo takes back both: undo puts
// back the rows' cells as the command had left them.
class RowCalcCommand : public QUndoCommand
{
public:
    RowCalcCommand(Document &doc, int firstRow, int lastRow);

    void redo() override;
    void undo() override;

private:
    Document &m_doc;
    int m_first;
    int m_last;
    grid::CellBlock m_before;
    bool m_done = false;
};

// The next cell after `current` whose text contains `text` (letter case counting), row by
// row over the columns whose visible flag is on; (-1, -1) when there is none or the text
// is blank.
QPoint findText(const grid::GridClass &sheet, const QString &text, const QPoint &current);

// The sum of the selection's first column over its rows (a text that is not a number
// counts 0); nothing for a selection of one row.
std::optional<long double> dragSum(const grid::GridClass &sheet, const QRect &selection);

// After a paste: grade cells in 14 points, rows 60 pixels high, shape cells image cells.
void finishPaste(grid::GridClass &sheet, const QRect &pasted);

// Empty rows at the selection's top, as many as it spans.
void insertRows(grid::GridClass &sheet, const QRect &selection);
void appendRow(grid::GridClass &sheet);
void deleteRows(grid::GridClass &sheet, const QRect &selection);
// Copies the selected rows (columns from 1 on, with their heights) into as many new rows
// right below them.
void copyAndPasteRows(grid::GridClass &sheet, const QRect &selection);
// Whether the user may change a cell of a bar-list sheet: not the captions, the row numbers
// nor the columns the program computes.
inline constexpr char16_t ComputedCellMessage[] = u"自动计算的列不能填充或移动";
bool sheetCellEditable(const grid::GridClass &sheet, int column, int row);
// The runs of columns of `area` the user may change, left to right, each as tall as `area`.
QList<QRect> editableRuns(const grid::GridClass &sheet, const QRect &area);
// Empties the selected cells the user may change (their looks stay) and, for the shape or
// formula column, resets the current row's colour and its formula error remark.
void clearCells(grid::GridClass &sheet, const QRect &selection, const QPoint &current);

// Inserts every row of another bar list at the current row, between two empty rows, with
// heights and pictures, then recalculates. `work` is the window's work grid, emptied after.
ReadResult insertDocument(
    Document &doc, grid::GridClass &work, const QString &path, calc::ProgressSink &progress);

} // namespace document
