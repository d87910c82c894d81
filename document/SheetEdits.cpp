#include "document/SheetEdits.h"

#include "barlist/SheetRules.h"
#include "barlist/RowCalc.h"
#include "document/Document.h"
#include "document/Layout.h"
#include "grid/CellFormat.h"
#include "grid/GridCommands.h"

#include <QCoreApplication>
#include <QUndoStack>

#include <algorithm>

using namespace barlist;
using namespace grid;

namespace document {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("SheetEdits", text);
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
    s.fontSize = GradeFontSize;
    return s;
}

void makeImageCell(CellStyle &s)
{
    s.kind = CellKind::Image;
    s.hAlign = HAlign::General;
}

CellStyle shapeStyle(const GridClass &sheet)
{
    CellStyle s = sheet.columnStyle(ColShape);
    makeImageCell(s);
    return s;
}

// Calculates rows whole (length, total bars, weight, joints) after a command that changed
// several of their inputs at once, which the per-cell routing would take in the wrong
// order. It always follows a KeepRowsCommand in the same macro, whose undo puts the rows
// back exactly, so its own undo has nothing to do.
class RowCalcCommand : public QUndoCommand
{
public:
    RowCalcCommand(Document &doc, int firstRow, int lastRow)
        : QUndoCommand(tr("计算"))
        , m_doc(doc)
        , m_first(std::max(firstRow, 1))
        , m_last(lastRow)
    {
    }

    void redo() override
    {
        const int last = std::min(m_last, m_doc.sheet().rowCount() - 1);
        for (int row = m_first; row <= last; ++row)
            m_doc.calculator().CalcRowFully(row);
    }

private:
    Document &m_doc;
    int m_first;
    int m_last;
};

// The first command of a step that calculates rows: its undo, the last of the step's, puts
// the rows back exactly as they were. Undoing the commands in between goes through the
// sheet's notification and calculates again, which cannot bring back what the rows held
// before (a weight left from a formula since emptied, say).
class KeepRowsCommand : public QUndoCommand
{
public:
    KeepRowsCommand(GridClass &sheet, int firstRow, int lastRow)
        : m_sheet(sheet)
        , m_first(std::max(firstRow, 1))
        , m_last(std::min(lastRow, sheet.rowCount() - 1))
    {
        if (m_last >= m_first)
            m_rows = sheet.copyBlock(QRect(0, m_first, sheet.columnCount(), m_last - m_first + 1));
    }

    void undo() override
    {
        if (m_last < m_first)
            return;
        m_sheet.beginUpdate();
        m_sheet.pasteBlock(QPoint(0, m_first), m_rows);
        m_sheet.endUpdate();
    }

private:
    GridClass &m_sheet;
    int m_first;
    int m_last;
    CellBlock m_rows;
};

// One macro of the sheet's history for as long as it lives.
class Step
{
public:
    Step(GridClass &sheet, const QString &caption)
        : m_history(sheet.undoStack())
    {
        m_history->beginMacro(caption);
    }
    ~Step() { m_history->endMacro(); }
    Step(const Step &) = delete;
    Step &operator=(const Step &) = delete;

    void push(QUndoCommand *command) { m_history->push(command); }

private:
    QUndoStack *m_history;
};

} // namespace

SheetEdits::SheetEdits(Document &doc)
    : m_doc(doc)
{
}

EditResult SheetEdits::check(const QRect &area) const
{
    return anyLocked(m_doc.sheet(), area) ? EditResult::Locked : EditResult::Done;
}

void SheetEdits::pushRowCalc(int firstRow, int lastRow)
{
    m_doc.sheet().undoStack()->push(new RowCalcCommand(m_doc, firstRow, lastRow));
}

// Pasted rows are bar rows: grade cells in 14 points, shape cells image cells, rows 60
// pixels high.
void SheetEdits::markBarRows(const QRect &area, bool gradeSize)
{
    GridClass &sheet = m_doc.sheet();
    const QRect rows = dataRows(sheet, area & QRect(0, 0, sheet.columnCount(), sheet.rowCount()));
    if (rows.isEmpty())
        return;
    QUndoStack *history = sheet.undoStack();
    if (gradeSize) {
        history->push(CellsCommand::styling(&sheet, QRect(ColGrade, rows.top(), 1, rows.height()),
            [](CellStyle &s) { s.fontSize = GradeFontSize; }, tr("字号")));
    }
    history->push(CellsCommand::styling(
        &sheet, QRect(ColShape, rows.top(), 1, rows.height()), makeImageCell, tr("图形")));
    history->push(new RowHeightsCommand(
        &sheet, rows.top(), std::vector<int>(size_t(rows.height()), BarRowHeight)));
}

void SheetEdits::forgetShapes(const QRect &area)
{
    if (area.left() > ColFormula || area.right() < ColFormula
        || (area.left() <= ColShapeId && area.right() >= ColShapeId))
        return;
    GridClass &sheet = m_doc.sheet();
    const QRect rows = dataRows(sheet, area);
    if (rows.isEmpty() || !sheet.contains(ColParameters, rows.top()))
        return;
    int first = -1;
    int last = -1;
    for (int row = rows.top(); row <= rows.bottom(); ++row) {
        if (!sheet.textView(ColShapeId, row).isEmpty()
            || !sheet.textView(ColParameters, row).isEmpty()) {
            if (first < 0)
                first = row;
            last = row;
        }
    }
    if (first < 0)
        return;
    QUndoStack *history = sheet.undoStack();
    history->push(CellsCommand::clearing(&sheet, QRect(ColShapeId, first, 1, last - first + 1)));
    history->push(
        CellsCommand::clearing(&sheet, QRect(ColParameters, first, 1, last - first + 1)));
}

EditResult SheetEdits::paste(const QPoint &at, const CellBlock &block, Pasted from)
{
    if (block.rows <= 0 || block.columns <= 0)
        return EditResult::Nothing;
    const QRect area(at, QSize(block.columns, block.rows));
    if (const EditResult refused = check(area); refused != EditResult::Done)
        return refused;
    GridClass &sheet = m_doc.sheet();
    {
        // The pasted rows are calculated whole afterwards: cell by cell, the pasted texts of
        // the computed columns would land over what the formulas had just given.
        Step step(sheet, tr("粘贴"));
        step.push(new KeepRowsCommand(sheet, at.y(), at.y() + block.rows - 1));
        step.push(CellsCommand::pasting(&sheet, at, block));
        forgetShapes(area);
        pushRowCalc(at.y(), at.y() + block.rows - 1);
        // A copied grade symbol keeps the size it had: pasted, it looks as its source does.
        markBarRows(area, from == Pasted::Text);
    }
    m_doc.markEdited();
    return EditResult::Done;
}

EditResult SheetEdits::importRows(int firstRow, const CellBlock &block)
{
    GridClass &sheet = m_doc.sheet();
    firstRow = std::max(firstRow, sheet.fixedRows());
    if (block.rows <= 0 || block.columns <= 0
        || qint64(firstRow) + block.rows + AppendedRows > GridClass::MaxRows)
        return EditResult::Nothing;
    const QRect area(0, firstRow, block.columns, block.rows);
    if (const EditResult refused = check(area); refused != EditResult::Done)
        return refused;
    {
        Step step(sheet, tr("导入"));
        // Room for the rows and the empty rows a list keeps below its last one.
        const int needed = firstRow + block.rows + AppendedRows - sheet.rowCount();
        if (needed > 0)
            step.push(new InsertRowsCommand(&sheet, sheet.rowCount(), needed));
        step.push(new KeepRowsCommand(sheet, area.top(), area.bottom()));
        step.push(CellsCommand::pasting(&sheet, area.topLeft(), block));
        forgetShapes(area);
        step.push(CellsCommand::styling(&sheet, QRect(ColGrade, area.top(), 1, block.rows),
            [](CellStyle &s) { s.fontSize = GradeFontSize; }, tr("字号")));
        pushRowCalc(area.top(), area.bottom());
    }
    m_doc.markEdited();
    return EditResult::Done;
}

EditResult SheetEdits::fill(const QRect &source, const QRect &target)
{
    GridClass &sheet = m_doc.sheet();
    const QList<QRect> runs = editableRuns(sheet, source);
    if (runs.isEmpty())
        return EditResult::ComputedCells;
    for (const QRect &run : runs) {
        const EditResult refused
            = check(QRect(run.left(), target.top(), run.width(), target.height()));
        if (refused != EditResult::Done)
            return refused;
    }
    {
        Step step(sheet, tr("填充"));
        step.push(new KeepRowsCommand(sheet, target.top(), target.bottom()));
        for (const QRect &run : runs) {
            step.push(CellsCommand::filling(
                &sheet, run, QRect(run.left(), target.top(), run.width(), target.height())));
        }
        forgetShapes(QRect(source.left(), target.top(), source.width(), target.height()));
        pushRowCalc(target.top(), target.bottom());
    }
    m_doc.markEdited();
    return EditResult::Done;
}

EditResult SheetEdits::move(const QRect &source, const QPoint &destination)
{
    GridClass &sheet = m_doc.sheet();
    const QRect target(destination, source.size());
    const QRect both = source.united(target);
    const QList<QRect> runs = editableRuns(sheet, both);
    if (runs.size() != 1 || runs.constFirst() != both)
        return EditResult::ComputedCells;
    if (check(source) != EditResult::Done || check(target) != EditResult::Done)
        return EditResult::Locked;
    {
        Step step(sheet, tr("移动"));
        step.push(new KeepRowsCommand(sheet, both.top(), both.bottom()));
        // Both the rows left and the rows landed on have another formula now.
        forgetShapes(both);
        step.push(new MoveCommand(&sheet, source, destination));
        pushRowCalc(both.top(), both.bottom());
    }
    m_doc.markEdited();
    return EditResult::Done;
}

EditResult SheetEdits::clear(const QRect &selection, const QPoint &current)
{
    if (const EditResult refused = check(selection); refused != EditResult::Done)
        return refused;
    GridClass &sheet = m_doc.sheet();
    const int row = current.y();
    const QRect area = selection.normalized().intersected(
        QRect(0, sheet.fixedRows(), sheet.columnCount(), sheet.rowCount() - sheet.fixedRows()));
    {
        // The rows lose inputs: they are calculated again in the same step.
        Step step(sheet, tr("清除"));
        step.push(new KeepRowsCommand(sheet, selection.top(), selection.bottom()));
        sheet.beginUpdate();
        // Run by run, so the computed columns in between keep what the program wrote.
        for (const QRect &run : editableRuns(sheet, area))
            step.push(CellsCommand::clearing(&sheet, run));
        if (current.x() == ColShape)
            step.push(CellsCommand::background(&sheet, QRect(ColShape, row, 1, 1), QColor()));
        forgetShapes(area);
        if (current.x() == ColFormula) {
            forgetShapes(QRect(ColFormula, row, 1, 1));
            step.push(CellsCommand::clearing(&sheet, QRect(ColFormula, row, 1, 1)));
            step.push(CellsCommand::background(&sheet, QRect(ColFormula, row, 1, 1), QColor()));
            if (sheet.textView(ColRemarks, row) == QStringView(barlist::FormulaErrorRemark))
                step.push(CellsCommand::clearing(&sheet, QRect(ColRemarks, row, 1, 1)));
        }
        sheet.endUpdate();
        pushRowCalc(selection.top(), selection.bottom());
    }
    m_doc.markEdited();
    return EditResult::Done;
}

EditResult SheetEdits::setCells(int row, const QList<CellText> &cells, const QString &caption)
{
    GridClass &sheet = m_doc.sheet();
    QList<CellText> changes;
    for (const CellText &cell : cells) {
        if (!sheet.contains(cell.first, row) || !sheetCellEditable(sheet, cell.first, row))
            return EditResult::ComputedCells;
        if (anyLocked(sheet, QRect(cell.first, row, 1, 1)))
            return EditResult::Locked;
        if (sheet.text(cell.first, row) != cell.second)
            changes.append(cell);
    }
    if (changes.isEmpty())
        return EditResult::Nothing;
    const bool newFormula
        = std::any_of(changes.begin(), changes.end(), [](const CellText &c) { return c.first == ColFormula; })
        && std::none_of(changes.begin(), changes.end(), [](const CellText &c) { return c.first == ColShapeId; });
    // Each text reaches the row calculation as typing does, through the sheet's notification.
    if (newFormula) {
        Step step(sheet, caption);
        for (const CellText &cell : changes)
            step.push(CellsCommand::typing(&sheet, cell.first, row, cell.second));
        forgetShapes(QRect(ColFormula, row, 1, 1));
    } else if (changes.size() == 1) {
        sheet.undoStack()->push(
            CellsCommand::typing(&sheet, changes[0].first, row, changes[0].second));
    } else {
        Step step(sheet, caption);
        for (const CellText &cell : changes)
            step.push(CellsCommand::typing(&sheet, cell.first, row, cell.second));
    }
    m_doc.markEdited();
    return EditResult::Done;
}

EditResult SheetEdits::pickSpec(
    int row, const QString &grade, const QString &diameter, const QString &unitWeight)
{
    GridClass &sheet = m_doc.sheet();
    // Caption rows are never written over.
    if (!sheet.contains(ColUnitWeight, row) || row < sheet.fixedRows())
        return EditResult::Nothing;
    const QString values[] = {grade, diameter, unitWeight};
    const int columns[] = {ColGrade, ColDiameter, ColUnitWeight};
    {
        Step step(sheet, tr("钢筋规格"));
        step.push(new KeepRowsCommand(sheet, row, row));
        for (int i = 0; i < 3; ++i) {
            if (sheet.text(columns[i], row) != values[i])
                step.push(CellsCommand::typing(&sheet, columns[i], row, values[i]));
        }
        // A new diameter changes the length ("d") as well as the weight.
        pushRowCalc(row, row);
        step.push(CellsCommand::styling(&sheet, QRect(ColGrade, row, 1, 1),
            [](CellStyle &s) { s.fontSize = GradeFontSize; }, tr("字号")));
    }
    m_doc.markEdited();
    return EditResult::Done;
}

EditResult SheetEdits::insertShape(int row, const ShapeRow &shape)
{
    GridClass &sheet = m_doc.sheet();
    if (!sheet.contains(ColParameters, row) || row < sheet.fixedRows())
        return EditResult::Nothing;
    // The row as it becomes is made quietly and taken back, then put in by the command, so
    // that undo and redo go through the same cells.
    const QRect area(ColShape, row, ColParameters - ColShape + 1, 1);
    if (const EditResult refused = check(area); refused != EditResult::Done)
        return refused;
    CellBlock before = sheet.copyBlock(area, GridClass::WithRowHeights);
    sheet.beginUpdate();
    const QRect shapeCell(ColShape, row, 1, 1);
    sheet.setKind(shapeCell, CellKind::Image);
    sheet.setHAlign(shapeCell, HAlign::General);
    // A drawing that could not be painted leaves the cell without a picture.
    sheet.setCellPicture(
        ColShape, row, shape.picture.isEmpty() ? -1 : sheet.addPicture(shape.picture));
    sheet.setText(ColParameters, row, shape.parameterLines);
    sheet.setText(ColFormula, row, shape.formula);
    sheet.setText(ColShapeId, row, QString::number(shape.shapeId));
    sheet.setRowHeight(row, BarRowHeight);
    CellBlock after = sheet.copyBlock(area, GridClass::WithRowHeights);
    sheet.pasteBlock(area.topLeft(), before);
    sheet.endUpdate();
    {
        Step step(sheet, tr("钢筋构件"));
        step.push(new KeepRowsCommand(sheet, row, row));
        step.push(new CellsCommand(
            &sheet, area.topLeft(), std::move(before), std::move(after), tr("钢筋构件")));
        pushRowCalc(row, row);
    }
    const int column = std::max(sheet.currentCell().x(), 0);
    sheet.setCurrentCell(column, std::min(row + 1, sheet.rowCount() - 1));
    m_doc.markEdited();
    return EditResult::Done;
}

EditResult SheetEdits::insertRows(const QRect &selection)
{
    GridClass &sheet = m_doc.sheet();
    const int top = std::max(selection.top(), sheet.fixedRows());
    sheet.undoStack()->push(new InsertRowsCommand(&sheet, top, std::max(1, selection.height())));
    m_doc.markEdited();
    return EditResult::Done;
}

EditResult SheetEdits::appendRow()
{
    GridClass &sheet = m_doc.sheet();
    sheet.undoStack()->push(new InsertRowsCommand(&sheet, sheet.rowCount(), 1));
    m_doc.markEdited();
    return EditResult::Done;
}

EditResult SheetEdits::deleteRows(const QRect &selection)
{
    GridClass &sheet = m_doc.sheet();
    const QRect rows = dataRows(sheet, selection);
    if (rows.isEmpty())
        return EditResult::Nothing;
    sheet.undoStack()->push(new DeleteRowsCommand(&sheet, rows.top(), rows.height()));
    m_doc.markEdited();
    return EditResult::Done;
}

EditResult SheetEdits::copyRows(const QRect &selection)
{
    GridClass &sheet = m_doc.sheet();
    const QRect rows = dataRows(sheet, selection);
    if (rows.isEmpty())
        return EditResult::Nothing;
    const QRect source(1, rows.top(), sheet.columnCount() - 1, rows.height());
    const CellBlock copy = sheet.copyBlock(source, GridClass::WithRowHeights);
    {
        Step step(sheet, tr("复制并粘贴行"));
        step.push(new InsertRowsCommand(&sheet, rows.bottom() + 1, rows.height()));
        step.push(CellsCommand::pasting(&sheet, QPoint(1, rows.bottom() + 1), copy));
    }
    m_doc.markEdited();
    return EditResult::Done;
}

EditResult SheetEdits::insertTotalRow(int row, const QString &variable)
{
    GridClass &sheet = m_doc.sheet();
    row = std::clamp(row, sheet.fixedRows(), sheet.rowCount());
    {
        Step step(sheet, tr("插入合计行"));
        step.push(new InsertRowsCommand(&sheet, row, 1));
        step.push(CellsCommand::typing(&sheet, ColGrade, row, QStringLiteral("合计")));
        step.push(CellsCommand::typing(
            &sheet, ColFormula, row, QStringLiteral("sum(") + variable + u')'));
    }
    m_doc.markEdited();
    return EditResult::Done;
}

EditResult SheetEdits::insertSummary(const QList<SummaryRow> &lines)
{
    const int rows = int(lines.size());
    if (rows == 0)
        return EditResult::Nothing;
    GridClass &sheet = m_doc.sheet();
    {
        Step step(sheet, tr("插入汇总"));
        step.push(new InsertRowsCommand(&sheet, 1, rows));
        // Only the three texts change: the new rows keep their looks. Set through the
        // sheet's notification, the mark comes before the formula cell, so the row
        // calculation takes the row for a summary row and computes no length from its text.
        const QRect area(ColMark, 1, ColWeight - ColMark + 1, rows);
        CellBlock before = sheet.copyBlock(area);
        CellBlock after = before;
        auto put = [&after](int column, int row, const QString &text) {
            if (column - ColMark < after.columns && row < after.rows)
                after.at(column - ColMark, row).text = text;
        };
        for (int i = 0; i < rows; ++i) {
            put(ColMark, i, QStringLiteral("*"));
            put(ColFormula, i, lines[i].caption);
            put(ColWeight, i, lines[i].weight);
        }
        step.push(new CellsCommand(
            &sheet, area.topLeft(), std::move(before), std::move(after), tr("插入汇总")));
    }
    m_doc.markEdited();
    return EditResult::Done;
}

ReadResult SheetEdits::insertDocument(
    GridClass &work, const QString &path, barlist::ProgressSink &progress)
{
    barlist::DocumentParameters scratch;
    const ReadResult result = readDocumentFile(path, work, scratch);
    if (result.status == ReadStatus::Failed) {
        work.clear();
        return result;
    }
    GridClass &sheet = m_doc.sheet();
    const int rows = std::max(0, work.rowCount() - 1);
    const int columns = std::min(int(SystemColumnCount), sheet.columnCount()) - 1;
    const int at = std::max(sheet.currentCell().y(), sheet.fixedRows());

    // Texts of the system columns from 1 on, heights and pictures of every row; the grade
    // in 14 points, the shape cell an image cell.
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
    sheet.beginUpdate();
    {
        Step step(sheet, tr("插入文件"));
        step.push(new InsertRowsCommand(&sheet, at, rows + 2));
        step.push(CellsCommand::pasting(&sheet, QPoint(1, at + 1), block));
    }
    sheet.setCurrentCell(sheet.currentCell().x(), at + 1);
    sheet.endUpdate();
    progress.hideProgress();
    // Sums over names may now reach the inserted rows: every row is calculated again.
    m_doc.calculator().RecalcAll(progress);
    m_doc.markEdited();
    return result;
}

void SheetEdits::setRowHeights(int firstRow, int lastRow, int height)
{
    GridClass &sheet = m_doc.sheet();
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, sheet.rowCount() - 1);
    if (lastRow < firstRow)
        return;
    sheet.undoStack()->push(new RowHeightsCommand(
        &sheet, firstRow, std::vector<int>(size_t(lastRow - firstRow + 1), height)));
    m_doc.markEdited();
}

void SheetEdits::addColumn(const QString &caption, HAlign align)
{
    GridClass &sheet = m_doc.sheet();
    const int column = sheet.columnCount();
    sheet.insertColumns(column, 1);
    sheet.setText(column, 0, caption);
    CellStyle style = sheet.columnStyle(column);
    style.hAlign = align;
    sheet.setColumnStyle(column, style);
    m_doc.markEdited();
}

void SheetEdits::setColumnCaption(int column, const QString &caption)
{
    GridClass &sheet = m_doc.sheet();
    if (!sheet.contains(column, 0))
        return;
    sheet.setText(column, 0, caption);
    m_doc.markEdited();
}

// The calculation marks the document modified itself, when there was a formula.
void SheetEdits::recalculate(barlist::ProgressSink &progress)
{
    m_doc.calculator().RecalcAll(progress);
}

} // namespace document
