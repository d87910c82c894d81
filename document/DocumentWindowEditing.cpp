// The sheet commands of a document window: pop-up menu, clipboard, rows and columns,
// find, the drag sum and symbols.
#include "document/DocumentWindow.h"

#include "barlist/SheetRules.h"
#include "document/FormulaPopup.h"
#include "calc/NumberFormat.h"
#include "document/FormatDialog.h"
#include "document/InputDialogs.h"
#include "document/SheetEditing.h"
#include "grid/CellClipboard.h"
#include "grid/CellFormat.h"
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

// A refused edit changed nothing: the user hears why, on the status bar.
bool TFrmChild::refused(EditResult result)
{
    if (result == EditResult::Done || result == EditResult::Nothing)
        return false;
    QApplication::beep();
    m_host.setStatusPanel(StatusMessage,
        QString::fromUtf16(result == EditResult::Locked ? LockedCellMessage : ComputedCellMessage));
    return true;
}

void TFrmChild::cutCells()
{
    if (QTextEdit *editor = cellEditor()) {
        editor->cut();
        return;
    }
    // Locked cells take no clearing: the whole command is refused before anything is copied.
    if (anyLocked(sheet(), selectedArea(*EGrid))) {
        refused(EditResult::Locked);
        return;
    }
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
    auto from = document::SheetEdits::Pasted::OwnCells;
    if (ours.isEmpty() || !readCopiedCells(ours, sheet(), block, nullptr, &leftOut)) {
        from = document::SheetEdits::Pasted::Text;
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
    if (refused(m_document.edits().paste(at, block, from)))
        return;
    if (!leftOut.isEmpty()) {
        QStringList rows;
        for (const int r : leftOut.mid(0, 10))
            rows << QString::number(at.y() + r);
        showMessage(this,
            QStringLiteral("第 %1 行粘贴的图形未通过检查（过大、过于复杂或引用了外部文件），已略去。")
                .arg(rows.join(u'、') + (leftOut.size() > 10 ? QStringLiteral("…") : QString())));
    }
}

// Adding rows changes the document as much as deleting them does, so it marks it too.
void TFrmChild::insertRows()
{
    commitEditor();
    m_document.edits().insertRows(selectedArea(*EGrid));
}

void TFrmChild::addRow()
{
    commitEditor();
    m_document.edits().appendRow();
}

void TFrmChild::deleteRows()
{
    commitEditor();
    // Answering no leaves the document as it was.
    if (!askYesNo(this, QStringLiteral("你真的要删除当前选择的所有行吗?")))
        return;
    m_document.edits().deleteRows(selectedArea(*EGrid));
}

void TFrmChild::copyAndPasteRows()
{
    commitEditor();
    m_document.edits().copyRows(selectedArea(*EGrid));
}

void TFrmChild::addColumn()
{
    commitEditor();
    InputDialog dialog(QStringLiteral("添加列"), QStringLiteral("请输入新增列标题的名称:"),
        QStringLiteral("自定义列"), true, this);
    // Cancelled or left empty, the document stays as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.text().trimmed().isEmpty())
        return;
    static const HAlign aligns[] = {HAlign::Left, HAlign::Center, HAlign::Right};
    m_document.edits().addColumn(dialog.text(), aligns[std::clamp(dialog.alignment(), 1, 3) - 1]);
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
    m_document.edits().setRowHeights(area.top(), area.bottom(), height);
}

void TFrmChild::fillCells(const QRect &source, const QRect &target)
{
    commitEditor();
    if (refused(m_document.edits().fill(source, target)))
        return;
    EGrid->setSelection(source.united(target));
}

void TFrmChild::moveCells(const QRect &source, const QPoint &destination)
{
    commitEditor();
    if (refused(m_document.edits().move(source, destination)))
        return;
    const QRect target(destination, source.size());
    EGrid->setCurrentCell(target.left(), target.top());
    EGrid->setSelection(target);
}

void TFrmChild::MenFormatClick()
{
    commitEditor();
    TFrmFormat dialog(sheet(), selectedArea(*EGrid), this);
    if (dialog.exec() == QDialog::Accepted)
        m_document.markEdited(); // the new looks are a step of the history
}

void TFrmChild::setColumnCaption()
{
    const int column = EGrid->currentCell().x();
    if (column < 0)
        return;
    InputDialog dialog(QStringLiteral("设置列标题"), QStringLiteral("请输入新的列标题:"),
        sheet().text(column, 0), false, this);
    if (dialog.exec() == QDialog::Accepted && !dialog.text().trimmed().isEmpty())
        m_document.edits().setColumnCaption(column, dialog.text());
}

void TFrmChild::clearCells()
{
    commitEditor();
    refused(m_document.edits().clear(selectedArea(*EGrid), EGrid->currentCell()));
}

void TFrmChild::sendDragSum()
{
    commitEditor();
    // The computed columns take no sum, as they take no typing.
    const QPoint at = EGrid->currentCell();
    refused(m_document.edits().setCells(at.y(), {{at.x(), TxtClipboard}}, tr("拖拉求和")));
}

void TFrmChild::EGridMouseMove(Qt::MouseButtons buttons)
{
    if (!(buttons & Qt::LeftButton))
        return;
    m_host.setStatusPanel(StatusDragSum, QString());
    const std::optional<long double> sum = dragSum(sheet(), EGrid->selection());
    if (!sum)
        return;
    m_host.setStatusPanel(StatusDragSum, QStringLiteral("拖动求和:") + calc::formatNumber(*sum, u"0.###"));
    TxtClipboard = calc::formatNumber(*sum, m_document.parameters.numberFormat);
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
    const ReadResult result = m_document.edits().insertDocument(PGrid, path, m_host.progressSink());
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
    // The computed columns take no typing, nor symbols: nothing happens there.
    const QPoint at = EGrid->currentCell();
    if (m_document.edits().setCells(at.y(), {{at.x(), text}}, tr("符号")) == EditResult::Locked)
        refused(EditResult::Locked);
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
