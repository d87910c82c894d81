#include "document/SheetEditing.h"

#include "calc/Decimal.h"
#include "calc/RowCalc.h"
#include "document/Document.h"
#include "document/Layout.h"
#include "grid/GridCommands.h"

#include <QCoreApplication>
#include <QUndoStack>

using namespace barlist;
using namespace grid;

namespace document {

namespace {

constexpr int kPastedRowHeight = 60;
constexpr int kGradeFontSize = 14;

QString tr(const char *text)
{
    return QCoreApplication::translate("SheetEditing", text);
}

// The rows a command works on: never the fixed caption rows.
QRect dataRows(const GridClass &sheet, const QRect &selection)
{
    const int top = std::max(selection.top(), sheet.fixedRows());
    const int bottom = std::min(selection.bottom(), sheet.rowCount() - 1);
    return QRect(0, top, sheet.columnCount(), std::max(0, bottom - top + 1));
}

CellStyle gradeStyle(const GridClass &sheet)
{
    CellStyle s = sheet.columnStyle(ColGrade);
    s.fontSize = kGradeFontSize;
    return s;
}

CellStyle shapeStyle(const GridClass &sheet)
{
    CellStyle s = sheet.columnStyle(ColShape);
    s.kind = CellKind::Image;
    s.hAlign = HAlign::General;
    return s;
}

} // namespace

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

RowCalcCommand::RowCalcCommand(Document &doc, int firstRow, int lastRow)
    : QUndoCommand(tr("计算"))
    , m_doc(doc)
    , m_first(std::max(firstRow, 1))
    , m_last(lastRow)
{
}

void RowCalcCommand::redo()
{
    GridClass &sheet = m_doc.sheet();
    const int last = std::min(m_last, sheet.rowCount() - 1);
    if (!m_done) {
        m_before = sheet.copyBlock(QRect(0, m_first, sheet.columnCount(), last - m_first + 1));
        m_done = true;
    }
    for (int row = m_first; row <= last; ++row)
        m_doc.calculator().CalcRowFully(row);
}

// Quietly: the cells go back to what the command before this one left, which the undo of
// that command then takes back in turn.
void RowCalcCommand::undo()
{
    GridClass &sheet = m_doc.sheet();
    sheet.beginUpdate();
    sheet.pasteBlock(QPoint(0, m_first), m_before);
    sheet.endUpdate();
}

void finishPaste(GridClass &sheet, const QRect &pasted)
{
    const QRect rows = dataRows(sheet, pasted);
    if (rows.isEmpty())
        return;
    sheet.setFontSize(QRect(ColGrade, rows.top(), 1, rows.height()), kGradeFontSize);
    sheet.changeStyle(QRect(ColShape, rows.top(), 1, rows.height()), [](CellStyle &s) {
        s.kind = CellKind::Image;
        s.hAlign = HAlign::General;
    });
    for (int r = rows.top(); r <= rows.bottom(); ++r)
        sheet.setRowHeight(r, kPastedRowHeight);
}

void insertRows(GridClass &sheet, const QRect &selection)
{
    const int top = std::max(selection.top(), sheet.fixedRows());
    sheet.undoStack()->push(new InsertRowsCommand(&sheet, top, std::max(1, selection.height())));
}

void appendRow(GridClass &sheet)
{
    sheet.undoStack()->push(new InsertRowsCommand(&sheet, sheet.rowCount(), 1));
}

void deleteRows(GridClass &sheet, const QRect &selection)
{
    const QRect rows = dataRows(sheet, selection);
    if (!rows.isEmpty())
        sheet.undoStack()->push(new DeleteRowsCommand(&sheet, rows.top(), rows.height()));
}

void copyAndPasteRows(GridClass &sheet, const QRect &selection)
{
    const QRect rows = dataRows(sheet, selection);
    if (rows.isEmpty())
        return;
    const QRect source(1, rows.top(), sheet.columnCount() - 1, rows.height());
    const CellBlock copy = sheet.copyBlock(source, GridClass::WithRowHeights);
    QUndoStack *history = sheet.undoStack();
    history->beginMacro(tr("复制并粘贴行"));
    history->push(new InsertRowsCommand(&sheet, rows.bottom() + 1, rows.height()));
    history->push(CellsCommand::pasting(&sheet, QPoint(1, rows.bottom() + 1), copy));
    history->endMacro();
}

bool sheetCellEditable(const GridClass &sheet, int column, int row)
{
    if (column < sheet.fixedColumns() || row < sheet.fixedRows())
        return false;
    return column != ColLength && column != ColTotalBars && column != ColWeight;
}

QList<QRect> editableRuns(const GridClass &sheet, const QRect &area)
{
    QList<QRect> runs;
    for (int c = area.left(); c <= area.right(); ++c) {
        const int first = c;
        while (c <= area.right() && sheetCellEditable(sheet, c, area.top()))
            ++c;
        if (c > first)
            runs.append(QRect(first, area.top(), c - first, area.height()));
    }
    return runs;
}

void clearCells(GridClass &sheet, const QRect &selection, const QPoint &current)
{
    QUndoStack *history = sheet.undoStack();
    const int row = current.y();
    const QRect area = selection.normalized().intersected(
        QRect(0, sheet.fixedRows(), sheet.columnCount(), sheet.rowCount() - sheet.fixedRows()));
    sheet.beginUpdate();
    history->beginMacro(tr("清除"));
    // Run by run, so the computed columns in between keep what the program wrote.
    for (const QRect &run : editableRuns(sheet, area))
        history->push(CellsCommand::clearing(&sheet, run));
    if (current.x() == ColShape)
        history->push(CellsCommand::background(&sheet, QRect(ColShape, row, 1, 1), QColor()));
    if (current.x() == ColFormula) {
        history->push(CellsCommand::clearing(&sheet, QRect(ColFormula, row, 1, 1)));
        history->push(CellsCommand::background(&sheet, QRect(ColFormula, row, 1, 1), QColor()));
        if (sheet.textView(ColRemarks, row) == QStringView(calc::FormulaErrorRemark))
            history->push(CellsCommand::clearing(&sheet, QRect(ColRemarks, row, 1, 1)));
    }
    history->endMacro();
    sheet.endUpdate();
}

ReadResult insertDocument(
    Document &doc, GridClass &work, const QString &path, calc::ProgressSink &progress)
{
    QStringList scratch;
    const ReadResult result = readDocumentFile(path, work, scratch);
    if (result.status == ReadStatus::Failed) {
        work.clear();
        return result;
    }
    GridClass &sheet = doc.sheet();
    const int rows = std::max(0, work.rowCount() - 1);
    const int columns = std::min(int(SystemColumnCount), sheet.columnCount()) - 1;
    const int at = std::max(sheet.currentCell().y(), sheet.fixedRows());

    // Texts of columns 1-18, heights and pictures of every row; the grade in 14 points,
    // the shape cell an image cell.
    CellBlock block;
    block.columns = columns;
    block.rows = rows;
    block.cells.resize(size_t(columns) * size_t(rows));
    block.styles = {CellStyle {}, gradeStyle(sheet), shapeStyle(sheet)};
    progress.showProgress(0, rows);
    for (int v = 1; v <= rows; ++v) {
        for (int c = 1; c <= columns; ++c)
            block.at(c - 1, v - 1).text = work.text(c, v);
        block.at(ColGrade - 1, v - 1).style = 1;
        CellBlock::Cell &shape = block.at(ColShape - 1, v - 1);
        shape.style = 2;
        const int picture = work.cellPicture(ColShape, v);
        if (picture >= 0)
            shape.value = sheet.addPicture(work.pictureBytes(picture)) + 1;
        block.rowHeights.push_back(work.rowHeight(v));
        if (v % 256 == 0) {
            progress.setProgress(v);
            progress.processEvents();
        }
    }
    work.clear();

    // One step of the history: two empty rows with the document between them.
    QUndoStack *history = sheet.undoStack();
    sheet.beginUpdate();
    history->beginMacro(tr("插入文件"));
    history->push(new InsertRowsCommand(&sheet, at, rows + 2));
    history->push(CellsCommand::pasting(&sheet, QPoint(1, at + 1), block));
    history->endMacro();
    sheet.setCurrentCell(sheet.currentCell().x(), at + 1);
    sheet.endUpdate();
    progress.hideProgress();
    doc.calculator().RecalcAll(progress);
    return result;
}

} // namespace document
