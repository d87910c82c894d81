/*
 * One dialog serves two uses. In Pick use the table is read-only and selected by whole rows. The
 * 调用 button, a double click or Enter writes the current row into the target window's current sheet
 * row and closes the dialog. In Maintain use a context menu, with shortcuts, cuts, copies, pastes,
 * inserts, deletes and sizes rows and saves the file. Both uses share the type list, which filters
 * rows, and the load done in the constructor. A failed load is shown once after the dialog
 * appears, and it makes saving ask first. Every edit except row heights goes through the table's
 * undo stack.
 */
#include "library/SpecTableDialog.h"

#include "document/DocumentWindow.h"
#include "grid/CellClipboard.h"
#include "grid/GridCommands.h"
#include "grid/GridView.h"
#include "library/SpecTable.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QUndoStack>

namespace library {

TFrmSpec::TFrmSpec(Use use, document::TFrmChild *target, QWidget *parent)
    : QDialog(parent)
    , m_target(target)
{
    setObjectName(QStringLiteral("TFrmSpec"));
    setWindowTitle(QStringLiteral("钢筋规格"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint);
    setFixedSize(522, 373);
    createControls();
    if (loadSpecTable(m_table, &m_loadError)) {
        // The rows stay as the file has them until the user chooses a type.
        const QSignalBlocker quiet(LBoxSpec);
        LBoxSpec->setCurrentRow(0);
    }
    else
        m_fileUnreadable = !m_loadError.isEmpty();
    TGrid->setGrid(&m_table);
    if (use == Use::Pick)
        setupPick();
    else
        createPopupMenu();
    // Centred on the primary screen's available area; the size is fixed, so the rect is already
    // final.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmSpec::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Once the dialog stands, so the message has it as its parent.
    if (m_fileUnreadable && !m_loadErrorShown) {
        m_loadErrorShown = true;
        // The zero-delay timer waits until the event loop has shown the dialog. The flag keeps
        // later shows from repeating the message.
        QTimer::singleShot(0, this, [this] {
            ui::showMessage(this, m_loadError + QStringLiteral("\n\n当前显示的是空表。"));
        });
    }
}

void TFrmSpec::createControls()
{
    LBoxSpec = new QListWidget(this);
    LBoxSpec->setObjectName(QStringLiteral("LBoxSpec"));
    LBoxSpec->setGeometry(8, 8, 121, 333);
    // The row index of each entry is the item filterSpecTable expects: 0 for all, 1 to 5 for a
    // type.
    LBoxSpec->addItems(
        {QStringLiteral("全  部"), QStringLiteral("一级钢"), QStringLiteral("二级钢"),
            QStringLiteral("三级钢"), QStringLiteral("四级钢"), QStringLiteral("自定义")});
    // The arrow keys choose as a click does.
    connect(LBoxSpec, &QListWidget::currentRowChanged, this, &TFrmSpec::LBoxSpecClick);

    TGrid = new grid::GridView(this);
    TGrid->setObjectName(QStringLiteral("TGrid"));
    TGrid->setGeometry(135, 8, 379, 333);
    // Without a sheet to pick into, a double click edits the cell as usual.
    TGrid->doubleClicked = [this](int, int) {
        if (!m_target)
            return false;
        BtnDyClick();
        return true;
    };

    LblMemo = new QLabel(
        QStringLiteral("类型：1:表示一级钢 2:表示二级钢 3:表示三级钢 4:表示四级钢 5:表示自定义"),
        this);
    LblMemo->setObjectName(QStringLiteral("LblMemo"));
    LblMemo->setWordWrap(true);
    LblMemo->setGeometry(8, 342, 360, 30);

    BtnDy = new QPushButton(QStringLiteral("调用"), this);
    BtnDy->setObjectName(QStringLiteral("BtnDy"));
    BtnDy->setGeometry(374, 345, 66, 24);
    connect(BtnDy, &QPushButton::clicked, this, &TFrmSpec::BtnDyClick);

    BtnClose = new QPushButton(QStringLiteral("关闭"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setGeometry(448, 345, 66, 24);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Picking reads the table only: whole rows are chosen and nothing can change them.
void TFrmSpec::setupPick()
{
    m_picking = true;
    // Every cell refuses editing.
    TGrid->canEdit = [](int, int) { return false; };
    TGrid->setContextMenuPolicy(Qt::NoContextMenu);
    // The filter catches Enter on the table (see eventFilter).
    TGrid->installEventFilter(this);
    connect(TGrid, &grid::GridView::currentChanged, this, &TFrmSpec::showCurrentRow);
    // Selects the starting row right away, before the user moves.
    showCurrentRow();
    LblMemo->hide();
}

void TFrmSpec::createPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    using Handler = void (TFrmSpec::*)();
    const struct
    {
        const char *name;
        const char16_t *caption;
        Handler handler;
        const char *shortcut;
        bool separatorAfter;
    } items[] = {{"PmenCut", u"剪切(&X)", &TFrmSpec::PmenCutClick, "", false},
        {"PmenCopy", u"复制(&C)", &TFrmSpec::PmenCopyClick, "", false},
        {"PmenPause", u"粘贴(&P)", &TFrmSpec::PmenPauseClick, "", true},
        {"PmenInsRow", u"插入行(&I)", &TFrmSpec::PmenInsRowClick, "Ins", false},
        {"PmenAddRow", u"添加行(&A)", &TFrmSpec::PmenAddRowClick, "Ctrl+J", false},
        {"PmenDelRow", u"删除行(&D)", &TFrmSpec::PmenDelRowClick, "Ctrl+D", true},
        {"PmenRowhigh", u"设置行高(&R)", &TFrmSpec::PmenRowhighClick, "", false},
        {"PmenClear", u"清除内容(&Q)", &TFrmSpec::PmenClearClick, "Del", true},
        {"PmenSave", u"保存(&S)", &TFrmSpec::PmenSaveClick, "", false}};
    for (const auto &item : items) {
        QAction *action = PopupMenu1->addAction(QString::fromUtf16(item.caption));
        action->setObjectName(QLatin1String(item.name));
        // Items with an empty shortcut get none. The others are also added to the grid, so their
        // keys work while the grid or a child has focus and the menu is closed.
        if (*item.shortcut) {
            action->setShortcut(QKeySequence(QLatin1String(item.shortcut)));
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            TGrid->addAction(action);
        }
        connect(action, &QAction::triggered, this, item.handler);
        if (item.separatorAfter)
            PopupMenu1->addSeparator();
    }
    TGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TGrid, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { PopupMenu1->popup(TGrid->mapToGlobal(pos)); });
}

QRect TFrmSpec::selectedArea() const
{
    const QRect area = TGrid->selection();
    // With no selection the area is the current cell alone.
    if (area.isValid() && !area.isEmpty())
        return area;
    return QRect(TGrid->currentCell(), QSize(1, 1));
}

void TFrmSpec::LBoxSpecClick()
{
    filterSpecTable(m_table, LBoxSpec->currentRow());
    showCurrentRow();
}

// In picking, the whole current row shows selected.
void TFrmSpec::showCurrentRow()
{
    const int row = m_table.currentCell().y();
    // The selection starts at column 1 and spans the remaining columns, leaving out the sequence
    // column. A current row outside the data rows leaves the selection as it was.
    if (m_picking && row >= 1 && row < m_table.rowCount())
        TGrid->setSelection(QRect(1, row, m_table.columnCount() - 1, 1));
}

// Enter on the table picks the row it shows as current.
bool TFrmSpec::eventFilter(QObject *watched, QEvent *event)
{
    if (m_picking && watched == TGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BtnDyClick();
            // Returning true stops the grid from also handling the key.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmSpec::BtnDyClick()
{
    if (!m_target)
        return;
    grid::GridView *sheetView = m_target->view();
    // The cell being typed into in the sheet is settled before the pick writes that row.
    if (sheetView->isEditing())
        sheetView->finishEditing();
    const int row = sheetView->currentCell().y();
    pickSpec(m_table, m_table.currentCell().y(), m_target->document(), row);
    // The dialog closes whether or not pickSpec wrote anything, for example when the current row
    // is the caption row.
    accept();
}

void TFrmSpec::PmenCopyClick()
{
    const QRect area = selectedArea();
    auto *data = new QMimeData;
    // Two formats: plain text for other programs, and the program's own cell format, which
    // readCopiedCells can restore.
    data->setText(grid::blockToText(m_table.copyBlock(area)));
    data->setData(QLatin1String(grid::CellsMimeType), grid::copyCells(m_table, area));
    QApplication::clipboard()->setMimeData(data);
}

void TFrmSpec::PmenCutClick()
{
    PmenCopyClick();
    // The clearing is undoable, and the copy comes first so the cleared cells stay on the
    // clipboard.
    m_table.undoStack()->push(grid::CellsCommand::clearing(&m_table, selectedArea()));
}

void TFrmSpec::PmenPauseClick()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    grid::CellBlock block;
    const QByteArray ours = data->data(QLatin1String(grid::CellsMimeType));
    // The program's own format is preferred; when it is absent or cannot be read, plain text is
    // used instead.
    if (ours.isEmpty() || !grid::readCopiedCells(ours, m_table, block)) {
        if (!data->hasText())
            return;
        block = grid::blockFromText(data->text());
        // Non-empty text that yields no rows is text whose lines differ in column count; empty
        // text does nothing.
        if (block.rows == 0 && !data->text().isEmpty()) {
            ui::showMessage(this, QString::fromUtf16(grid::RaggedTextMessage));
            return;
        }
    }
    // The paste lands at the current cell, not over the selection.
    if (block.rows > 0 && block.columns > 0)
        m_table.undoStack()->push(
            grid::CellsCommand::pasting(&m_table, TGrid->currentCell(), block));
}

void TFrmSpec::PmenInsRowClick()
{
    const QRect area = selectedArea();
    // As many rows as are selected, inserted at the top of the selection but never above the
    // caption row. Example: a selection of rows 0 to 2 inserts three rows at row 1.
    m_table.undoStack()->push(new grid::InsertRowsCommand(
        &m_table, std::max(area.top(), m_table.fixedRows()), std::max(1, area.height())));
}

void TFrmSpec::PmenAddRowClick()
{
    // Appends one row after the last.
    m_table.undoStack()->push(new grid::InsertRowsCommand(&m_table, m_table.rowCount(), 1));
}

void TFrmSpec::PmenDelRowClick()
{
    if (!ui::askYesNo(this, QStringLiteral("你真的要删除当前选择的所有行吗?")))
        return;
    // Never the caption row.
    const QRect area = selectedArea();
    const int top = std::max(area.top(), m_table.fixedRows());
    const int bottom = std::min(area.bottom(), m_table.rowCount() - 1);
    // Example: selecting rows 0 to 3 deletes rows 1 to 3; selecting only the caption row gives
    // bottom 0 below top 1 and deletes nothing.
    if (bottom >= top)
        m_table.undoStack()->push(new grid::DeleteRowsCommand(&m_table, top, bottom - top + 1));
}

void TFrmSpec::PmenRowhighClick()
{
    bool ok = false;
    const QString answer = QInputDialog::getText(this, QStringLiteral("设置行高"),
        QStringLiteral("请输入新的行高值(像素)-[默认19像素]:"), QLineEdit::Normal,
        QString::number(SpecRowHeight), &ok);
    // Cancelling, text that is not a number and zero or negative heights all give the default 19.
    int height = ok ? answer.trimmed().toInt(&ok) : SpecRowHeight;
    if (!ok || height <= 0)
        height = SpecRowHeight;
    const QRect area = selectedArea();
    // Row heights bypass the undo stack, and a selected caption row is resized too.
    for (int row = area.top(); row <= area.bottom(); ++row)
        m_table.setRowHeight(row, height);
}

void TFrmSpec::PmenClearClick()
{
    m_table.undoStack()->push(grid::CellsCommand::clearing(&m_table, selectedArea()));
}

void TFrmSpec::PmenSaveClick()
{
    // A table file that could not be read shows as the empty table; saving would replace
    // whatever it still holds, so that takes the user's word.
    if (m_fileUnreadable
        && !ui::askYesNo(this,
            QStringLiteral("文件 %1 无法读取，当前显示的是空表。\n\n"
                           "保存将用当前表格替换该文件，要保存吗?")
                .arg(specFilePath())))
        return;
    QString error;
    if (!saveSpecTable(m_table, specFilePath(), &error)) {
        ui::showMessage(this, QStringLiteral("保存失败: ") + error);
        return;
    }
    // After a successful save the file counts as readable again, so the next save asks nothing; a
    // failed save keeps the question.
    m_fileUnreadable = false;
}

} // namespace library
