#pragma once

#include "document/DocumentFile.h"
#include "grid/GridClass.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <utility>

namespace barlist {
class ProgressSink;
} // namespace barlist

namespace document {

class Document;

// What became of an edit. A refused edit has changed nothing.
enum class EditResult {
    Done,
    Nothing, // nothing to change: no rows below the captions, an empty block, the same text
    Locked, // a locked cell is in the way (grid::LockedCellMessage)
    ComputedCells, // it would change a column the program computes (ComputedCellMessage)
};

// A row made from a library shape.
struct ShapeRow
{
    int shapeId = 0;
    QByteArray picture; // the drawing with the values filled in, SVG; empty when it could not be painted
    QString parameterLines; // one "name=expression" per line
    QString formula; // the cutting length, already trimmed
};

// A line of a weight summary put above the list: the text of the formula cell and the
// weight.
struct SummaryRow
{
    QString caption;
    QString weight;
};

// A cell of a row with its new text.
using CellText = std::pair<int, QString>;

// Every change a user makes to the rows of a bar list. Each verb is one step of the undo
// history: the grid commands and the calculation of every row they touch, so one undo
// takes the rows back to what they were, results and all. Windows and dialogs make one
// call each; nothing else opens undo macros on the sheet. Every verb marks the document
// modified when it changed something.
class SheetEdits
{
public:
    explicit SheetEdits(Document &doc);

    // Cells -------------------------------------------------------------------------------
    // Where a pasted block comes from: cells copied in this program bring their own looks,
    // text from elsewhere takes the bar rows' looks.
    enum class Pasted { Text, OwnCells };
    // A block at `at` (its rows made bar rows: shape cells image cells, rows 60 pixels
    // high, and pasted text's grade in 14 points), the rows calculated whole.
    EditResult paste(const QPoint &at, const grid::CellBlock &block, Pasted from = Pasted::Text);
    // The cells of `source` repeated over `target` in the columns the user may change.
    EditResult fill(const QRect &source, const QRect &target);
    // The block moved; every column it leaves and lands in must be one the user may change.
    EditResult move(const QRect &source, const QPoint &destination);
    // Empties the cells the user may change (their looks stay); in the shape or formula
    // column, the current row's colour and its formula error remark go as well.
    EditResult clear(const QRect &selection, const QPoint &current);
    // Texts for cells of one row, as typed (in the cell, symbols, the drag sum, a mark from
    // the formula list); cells that already hold the text are left alone. A new formula
    // makes the row forget its library shape.
    EditResult setCells(int row, const QList<CellText> &cells, const QString &caption);
    // A specification picked from the steel table: grade (14 points), diameter and unit
    // weight; the row is calculated again (a new diameter changes "d" in the formula).
    EditResult pickSpec(int row, const QString &grade, const QString &diameter,
        const QString &unitWeight);
    // Rows of a list brought in from elsewhere, from `firstRow` on (the sheet grows to hold
    // them): the block's texts in the target cells' looks, grades in 14 points as a pick
    // from the steel table writes them, every row calculated.
    EditResult importRows(int firstRow, const grid::CellBlock &block);
    // A row filled from the shape library; the current cell goes to the next row.
    EditResult insertShape(int row, const ShapeRow &shape);

    // Rows --------------------------------------------------------------------------------
    EditResult insertRows(const QRect &selection); // empty rows at its top, as many as it spans
    EditResult appendRow();
    EditResult deleteRows(const QRect &selection);
    // The selected rows (columns from 1 on, with their heights) copied into as many new
    // rows right below them.
    EditResult copyRows(const QRect &selection);
    // A new row at `row`: "合计" and the sum of a variable's rows, evaluated at once.
    EditResult insertTotalRow(int row, const QString &variable);
    // The summary's lines at the top of the list, marked "*" so that no length is computed
    // from their text.
    EditResult insertSummary(const QList<SummaryRow> &rows);
    // Every row of another bar list at the current row, between two empty rows, with
    // heights and pictures, then every row calculated. `work` is a scratch grid, emptied
    // after.
    ReadResult insertDocument(
        grid::GridClass &work, const QString &path, barlist::ProgressSink &progress);

    // Looks and columns ---------------------------------------------------------------------
    void setRowHeights(int firstRow, int lastRow, int height);
    // A new last column with its caption and alignment.
    void addColumn(const QString &caption, grid::HAlign align);
    void setColumnCaption(int column, const QString &caption);

    // Calculation ---------------------------------------------------------------------------
    // Every row again (F9).
    void recalculate(barlist::ProgressSink &progress);

private:
    // Locked cells or computed columns in the way, or Done when the edit may go ahead.
    EditResult check(const QRect &area) const;
    void pushRowCalc(int firstRow, int lastRow);
    void markBarRows(const QRect &rows, bool gradeSize = true);
    // Rows whose formula the edit of `area` writes without writing their shape forget the
    // library shape they were made from: the formula no longer says what the shape says.
    void forgetShapes(const QRect &area);

    Document &m_doc;
};

} // namespace document
