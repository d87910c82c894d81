// The sheet commands of a document window: pop-up menu, clipboard, rows and columns,
// find, the drag sum and symbols.
#include "document/Child.h"

#include "calc/FormulaPopup.h"
#include "calc/NumberFormat.h"
#include "document/FormatDialog.h"
#include "document/InputDialogs.h"
#include "document/Layout.h"
#include "document/SheetEditing.h"
#include "grid/CellClipboard.h"
#include "grid/CellFormat.h"
#include "grid/GridCommands.h"
#include "grid/GridView.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QMenu>
#include <QMimeData>
#include <QTextCursor>
#include <QTextEdit>
#include <QUndoStack>

using namespace barlist;
using namespace grid;
using ui::askDocumentPath;
using ui::askYesNo;
using ui::showMessage;

namespace document {

namespace {

constexpr int DefaultRowHeight = 19;

// The selection, or the current cell when nothing is selected.
QRect selectedArea(const GridView &view)
{
    const QRect area = view.selection();
    if (area.isValid() && !area.isEmpty())
        return area;
    const QPoint current = view.currentCell();
    return QRect(current, QSize(1, 1));
}

// Text from elsewhere brings no looks: the target cells keep theirs.
CellBlock textOverLooks(const GridClass &sheet, const QPoint &at, const CellBlock &text)
{
    CellBlock block = sheet.copyBlock(QRect(at, QSize(text.columns, text.rows)));
    for (int r = 0; r < block.rows; ++r) {
        for (int c = 0; c < block.columns; ++c) {
            block.at(c, r).text = text.at(c, r).text;
            block.at(c, r).value = 0;
        }
    }
    return block;
}

} // namespace

QTextEdit *TFrmChild::cellEditor() const
{
    return qobject_cast<QTextEdit *>(EGrid->editor());
}

void TFrmChild::createPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    using Handler = void (TFrmChild::*)();
    // An item without a handler waits for its dialog (the project library). The last field
    // names the main-window command whose image the item shows.
    const struct
    {
        const char *name;
        const char16_t *caption;
        Handler handler;
        bool separatorAfter;
        const char *image;
    } items[] = {{"PmenCut", u"剪切(&X)", &TFrmChild::cutCells, false, "TBbtnCut"},
        {"PmenCopy", u"复制(&C)", &TFrmChild::copyCells, false, "TBbtnCopy"},
        {"PmenPause", u"粘贴(&P)", &TFrmChild::pasteCells, true, "TBbtnPause"},
        {"PmenInsRow", u"插入行(&I)", &TFrmChild::insertRows, false, "TBtnInsRow"},
        {"PmenAddRow", u"添加行(&A)", &TFrmChild::addRow, false, "TbtnAddrow"},
        {"PmenDelRow", u"删除行(&D)", &TFrmChild::deleteRows, false, "TbtnDelrow"},
        {"PMenAddCol", u"添加列(&L)", &TFrmChild::addColumn, false, ""},
        {"MenFormat", u"设置单元格格式(&F)", &TFrmChild::MenFormatClick, true, ""},
        {"PMenInsFile", u"插入文件(&I)", &TFrmChild::insertFile, false, "TBBtnOpen"},
        {"PmenGjImport", u"修改钢筋参数(&G)", &TFrmChild::editShapeParameters, false, ""},
        {"MenImportGcK", u"调用工程库(&K)", nullptr, false, ""},
        {"Pmendragsum", u"发送拖拉求和值(&Q)", &TFrmChild::sendDragSum, true, ""},
        {"PmenRowhigh", u"设置行高(&R)", &TFrmChild::setRowHeight, false, ""},
        {"PmenColName", u"设置列标题(&S)", &TFrmChild::setColumnCaption, false, ""},
        {"PmenClear", u"清除内容(&Q)", &TFrmChild::clearCells, true, ""},
        {"PmenPreview", u"打印预览(&V)", &TFrmChild::previewReport, false, "TBBtnPreview"},
        {"PmenPrint", u"打印(&P)", &TFrmChild::printReport, false, "TBbtnPrint"}};
    for (const auto &item : items) {
        QAction *action = PopupMenu1->addAction(
            m_host.commandIcon(QLatin1String(item.image)), QString::fromUtf16(item.caption));
        action->setObjectName(QLatin1String(item.name));
        if (item.handler)
            connect(action, &QAction::triggered, this, item.handler);
        else
            action->setEnabled(false);
        if (item.separatorAfter)
            PopupMenu1->addSeparator();
    }
    EGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(EGrid, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { PopupMenu1->popup(EGrid->mapToGlobal(pos)); });
}

// While a cell is being edited, the clipboard commands work on the editor's text.
void TFrmChild::copyCells()
{
    if (QTextEdit *editor = cellEditor()) {
        editor->copy();
        return;
    }
    const QRect area = selectedArea(*EGrid);
    auto *data = new QMimeData;
    data->setText(blockToText(sheet().copyBlock(area)));
    data->setData(QLatin1String(CellsMimeType), grid::copyCells(sheet(), area));
    QApplication::clipboard()->setMimeData(data);
}

// Locked cells take no typing, pasting or clearing: the whole command is refused.
bool TFrmChild::refuseLocked(const QRect &area)
{
    if (!anyLocked(sheet(), area))
        return false;
    QApplication::beep();
    m_host.setStatusPanel(0, QString::fromUtf16(LockedCellMessage));
    return true;
}

void TFrmChild::cutCells()
{
    if (QTextEdit *editor = cellEditor()) {
        editor->cut();
        return;
    }
    if (refuseLocked(selectedArea(*EGrid)))
        return;
    copyCells();
    // What stays behind is what 清除 leaves: the computed columns follow their rows.
    clearCells();
}

// Our own form when it is there; else text, which takes the target cells' looks.
void TFrmChild::pasteCells()
{
    if (QTextEdit *editor = cellEditor()) {
        editor->insertPlainText(QApplication::clipboard()->text());
        return;
    }
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    const QPoint at = EGrid->currentCell();
    CellBlock block;
    QList<int> leftOut;
    const QByteArray ours = data->data(QLatin1String(CellsMimeType));
    if (ours.isEmpty() || !readCopiedCells(ours, sheet(), block, nullptr, &leftOut)) {
        if (!data->hasText())
            return;
        const QString text = data->text();
        block = blockFromText(text);
        if (block.rows == 0 && !text.isEmpty()) {
            showMessage(this, QString::fromUtf16(RaggedTextMessage));
            return;
        }
        block = textOverLooks(sheet(), at, block);
    }
    if (block.rows <= 0 || block.columns <= 0)
        return;
    if (refuseLocked(QRect(at, QSize(block.columns, block.rows))))
        return;
    // The pasted rows are calculated whole afterwards: cell by cell, the pasted texts of the
    // computed columns would land over what the formulas had just given.
    QUndoStack *history = sheet().undoStack();
    history->beginMacro(tr("粘贴"));
    history->push(CellsCommand::pasting(&sheet(), at, block));
    history->push(new RowCalcCommand(m_document, at.y(), at.y() + block.rows - 1));
    history->endMacro();
    EGridAfterPaste(QRect(at, QSize(block.columns, block.rows))
        & QRect(0, 0, sheet().columnCount(), sheet().rowCount()));
    m_document.modified = true;
    if (!leftOut.isEmpty()) {
        QStringList rows;
        for (const int r : leftOut.mid(0, 10))
            rows << QString::number(at.y() + r);
        showMessage(this,
            QStringLiteral("第 %1 行粘贴的图形未通过检查（过大、过于复杂或引用了外部文件），已略去。")
                .arg(rows.join(u'、') + (leftOut.size() > 10 ? QStringLiteral("…") : QString())));
    }
}

void TFrmChild::EGridAfterPaste(const QRect &area)
{
    finishPaste(sheet(), area);
}

// Adding rows changes the document as much as deleting them does, so it marks it too.
void TFrmChild::insertRows()
{
    commitEditor();
    document::insertRows(sheet(), selectedArea(*EGrid));
    m_document.modified = true;
}

void TFrmChild::addRow()
{
    commitEditor();
    appendRow(sheet());
    m_document.modified = true;
}

void TFrmChild::deleteRows()
{
    commitEditor();
    // Answering no leaves the document as it was.
    if (!askYesNo(this, QStringLiteral("你真的要删除当前选择的所有行吗?")))
        return;
    document::deleteRows(sheet(), selectedArea(*EGrid));
    m_document.modified = true;
}

void TFrmChild::copyAndPasteRows()
{
    commitEditor();
    document::copyAndPasteRows(sheet(), selectedArea(*EGrid));
    m_document.modified = true;
}

void TFrmChild::addColumn()
{
    commitEditor();
    InputDialog dialog(QStringLiteral("添加列"), QStringLiteral("请输入新增列标题的名称:"),
        QStringLiteral("自定义列"), true, this);
    // Cancelled or left empty, the document stays as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.text().trimmed().isEmpty())
        return;
    GridClass &grid = sheet();
    const int column = grid.columnCount();
    grid.insertColumns(column, 1);
    grid.setText(column, 0, dialog.text());
    static const HAlign aligns[] = {HAlign::Left, HAlign::Center, HAlign::Right};
    CellStyle style = grid.columnStyle(column);
    style.hAlign = aligns[std::clamp(dialog.alignment(), 1, 3) - 1];
    grid.setColumnStyle(column, style);
    m_document.modified = true;
}

void TFrmChild::setRowHeight()
{
    bool ok = false;
    const QString answer = QInputDialog::getText(this, QStringLiteral("设置行高"),
        QStringLiteral("请输入新的行高值(像素)-[默认19像素]:"), QLineEdit::Normal,
        QString::number(DefaultRowHeight), &ok);
    // Cancelling gives the preset back, as the box always has.
    int height = ok ? answer.trimmed().toInt(&ok) : DefaultRowHeight;
    if (!ok || height <= 0)
        height = DefaultRowHeight;
    const QRect area = selectedArea(*EGrid);
    for (int row = area.top(); row <= area.bottom(); ++row)
        sheet().setRowHeight(row, height);
    m_document.modified = true;
}

void TFrmChild::fillCells(const QRect &source, const QRect &target)
{
    commitEditor();
    const QList<QRect> runs = editableRuns(sheet(), source);
    if (runs.isEmpty()) {
        QApplication::beep();
        m_host.setStatusPanel(0, QString::fromUtf16(ComputedCellMessage));
        return;
    }
    for (const QRect &run : runs) {
        if (refuseLocked(QRect(run.left(), target.top(), run.width(), target.height())))
            return;
    }
    QUndoStack *history = sheet().undoStack();
    history->beginMacro(tr("填充"));
    for (const QRect &run : runs) {
        history->push(CellsCommand::filling(
            &sheet(), run, QRect(run.left(), target.top(), run.width(), target.height())));
    }
    history->push(new RowCalcCommand(m_document, target.top(), target.bottom()));
    history->endMacro();
    EGrid->setSelection(source.united(target));
    m_document.modified = true;
}

void TFrmChild::moveCells(const QRect &source, const QPoint &destination)
{
    commitEditor();
    const QRect target(destination, source.size());
    const QRect both = source.united(target);
    // Every column it leaves and every column it lands in must be one the user may change.
    const QList<QRect> runs = editableRuns(sheet(), both);
    if (runs.size() != 1 || runs.constFirst() != both) {
        QApplication::beep();
        m_host.setStatusPanel(0, QString::fromUtf16(ComputedCellMessage));
        return;
    }
    if (refuseLocked(source) || refuseLocked(target))
        return;
    QUndoStack *history = sheet().undoStack();
    history->beginMacro(tr("移动"));
    history->push(new MoveCommand(&sheet(), source, destination));
    history->push(new RowCalcCommand(m_document, both.top(), both.bottom()));
    history->endMacro();
    EGrid->setCurrentCell(target.left(), target.top());
    EGrid->setSelection(target);
    m_document.modified = true;
}

void TFrmChild::MenFormatClick()
{
    commitEditor();
    TFrmFormat dialog(sheet(), selectedArea(*EGrid), this);
    if (dialog.exec() == QDialog::Accepted)
        m_document.modified = true;
}

void TFrmChild::setColumnCaption()
{
    const int column = EGrid->currentCell().x();
    if (column < 0)
        return;
    InputDialog dialog(QStringLiteral("设置列标题"), QStringLiteral("请输入新的列标题:"),
        sheet().text(column, 0), false, this);
    if (dialog.exec() == QDialog::Accepted && !dialog.text().trimmed().isEmpty()) {
        sheet().setText(column, 0, dialog.text());
        m_document.modified = true;
    }
}

void TFrmChild::clearCells()
{
    commitEditor();
    const QRect area = selectedArea(*EGrid);
    if (refuseLocked(area))
        return;
    // The rows lose inputs: they are calculated again in the same step.
    QUndoStack *history = sheet().undoStack();
    history->beginMacro(tr("清除"));
    document::clearCells(sheet(), area, EGrid->currentCell());
    history->push(new RowCalcCommand(m_document, area.top(), area.bottom()));
    history->endMacro();
    m_document.modified = true;
}

void TFrmChild::sendDragSum()
{
    commitEditor();
    const QPoint at = EGrid->currentCell();
    if (refuseLocked(QRect(at, QSize(1, 1))))
        return;
    // The computed columns take no sum, as they take no typing.
    if (!sheet().contains(at.x(), at.y()) || !sheetCellEditable(sheet(), at.x(), at.y())) {
        QApplication::beep();
        return;
    }
    if (sheet().text(at.x(), at.y()) != TxtClipboard)
        sheet().undoStack()->push(CellsCommand::typing(&sheet(), at.x(), at.y(), TxtClipboard));
    m_document.modified = true;
}

void TFrmChild::EGridMouseMove(Qt::MouseButtons buttons)
{
    if (!(buttons & Qt::LeftButton))
        return;
    m_host.setStatusPanel(3, QString());
    const std::optional<long double> sum = dragSum(sheet(), EGrid->selection());
    if (!sum)
        return;
    m_host.setStatusPanel(3, QStringLiteral("拖动求和:") + calc::formatNumber(*sum, u"0.###"));
    TxtClipboard = calc::formatNumber(*sum, m_document.numberFormat);
    QApplication::clipboard()->setText(TxtClipboard);
}

// A double click in the grade or diameter column picks from the steel table; in the
// shape column it opens the row's shape, or the shape choice when the row has none.
bool TFrmChild::EGridMouseDown(Qt::MouseButton button, bool doubleClick, const QPoint &cell)
{
    if (button != Qt::LeftButton || !doubleClick)
        return false;
    if (cell.x() == ColShape) {
        if (sheet().text(ColShapeId, cell.y()).isEmpty())
            m_host.showShapeChoice();
        else
            openRowShape(cell.y());
        return true;
    }
    if (cell.x() != ColGrade && cell.x() != ColDiameter)
        return false;
    m_host.showSpecPick(this);
    m_document.calculator().CalcRowWeight(cell.y());
    return true;
}

void TFrmChild::EGridButtonClick(int column, int row)
{
    Q_UNUSED(row);
    if (column == ColShape)
        chooseShape();
}

void TFrmChild::chooseShape()
{
    commitEditor();
    m_host.showShapeChoice();
}

void TFrmChild::editShapeParameters()
{
    commitEditor();
    const int row = EGrid->currentCell().y();
    if (!sheet().contains(ColShapeId, row) || sheet().text(ColShapeId, row).isEmpty()) {
        showMessage(this, QStringLiteral("当前行没有钢筋构件，请重新选择后再试?"));
        return;
    }
    openRowShape(row);
}

// The shape ID the row keeps; text that is no number opens shape 0, which the library
// does not have.
void TFrmChild::openRowShape(int row)
{
    bool ok = false;
    const int id = sheet().text(ColShapeId, row).trimmed().toInt(&ok);
    m_host.showShapeParameters(ok ? id : 0, ChildHost::EditShape);
}

void TFrmChild::insertFile()
{
    commitEditor();
    const QString path = askDocumentPath(this, QStringLiteral("打开"), false);
    if (path.isEmpty())
        return;
    const ReadResult result = insertDocument(m_document, PGrid, path, m_host.progressSink());
    // The inserted file's parameters are not used: a gap in them is no news.
    if (result.status == ReadStatus::Failed)
        showMessage(this, result.error);
    else if (result.trailingBytes > 0)
        showMessage(this, result.error.section(u'\n', -1));
}

void TFrmChild::findNext(const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    commitEditor();
    const QPoint found = findText(sheet(), text, EGrid->currentCell());
    if (found.x() < 0) {
        showMessage(this, QStringLiteral("查找完毕!"));
        return;
    }
    EGrid->setCurrentCell(found.x(), found.y());
    EGrid->scrollToCell(found.x(), found.y());
}

void TFrmChild::insertSymbol(const QString &text, bool toLineEnd)
{
    if (QTextEdit *editor = cellEditor()) {
        QTextCursor cursor = editor->textCursor();
        cursor.insertText(text);
        if (toLineEnd)
            cursor.movePosition(QTextCursor::EndOfLine);
        editor->setTextCursor(cursor);
        return;
    }
    // The computed columns take no typing, nor symbols.
    const QPoint at = EGrid->currentCell();
    if (refuseLocked(QRect(at, QSize(1, 1))))
        return;
    if (sheet().contains(at.x(), at.y()) && sheetCellEditable(sheet(), at.x(), at.y()))
        sheet().undoStack()->push(CellsCommand::typing(&sheet(), at.x(), at.y(), text));
}

// The wrapped text stays on the clipboard, as the user may paste it again.
void TFrmChild::wrapSelection(const QString &left, const QString &right)
{
    QTextEdit *editor = cellEditor();
    if (!editor)
        return;
    QTextCursor cursor = editor->textCursor();
    const QString wrapped = left + cursor.selectedText() + right;
    QApplication::clipboard()->setText(wrapped);
    cursor.insertText(wrapped);
    editor->setTextCursor(cursor);
}

bool TFrmChild::EGridCanEditAcceptKey(int column, int row, const QString &text)
{
    Q_UNUSED(row);
    if (column != ColFormula || text != u"=")
        return true;
    // Where the popup has no room on screen, the "=" is typed as it is.
    if (!PageFun->popUpUnder(EGrid->cellRect(column, row)))
        return true;
    if (QTextEdit *editor = cellEditor())
        editor->textCursor().removeSelectedText();
    return false;
}

void TFrmChild::previewReport()
{
    commitEditor();
    m_host.showReport(this, true);
}

void TFrmChild::printReport()
{
    commitEditor();
    m_host.showReport(this, false);
}

} // namespace document
