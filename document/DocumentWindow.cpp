/*
 * Builds a document window around the bar-list sheet. The constructor applies the host's sheet
 * settings, puts the sheet in a grid view, attaches the formula popup and the pop-up menu, and
 * hooks the view's callbacks so that typing, marks and resizes become changes to the document.
 * Every save path (save, saveAs, quickSave and the save offered on close) ends in writeFile, which
 * first commits any open editor. On success these paths refresh the caption and pulse the host's
 * progress display, and all but a plain save to an existing file add the path to the recent list.
 * The auto-save timer starts on the first show and restarts after each tick until the window
 * agrees to close.
 */
#include "document/DocumentWindow.h"

#include "barlist/SheetRules.h"
#include "document/FormulaPopup.h"
#include "document/Layout.h"
#include "grid/CellFormat.h"
#include "grid/GridView.h"
#include "settings/AppOptions.h"
#include "settings/ProgramFolder.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

using namespace barlist;
using namespace grid;
using ui::askDocumentPath;
using ui::askYesNo;
using ui::askYesNoCancel;
using ui::showMessage;

namespace document {

namespace {

// The length of the progress pulse shown after each successful save.
constexpr int PulseMilliseconds = 200;

// Used both for the sheet a new window starts with and for setupNew, so both follow the host's
// current options.
SheetSettings sheetSettings(const settings::AppOptions &options)
{
    return {options.RowHigh, options.FontName, options.FontSize};
}

} // namespace

QString cellPositionText(const QPoint &cell)
{
    // The row (y) comes before the column (x), so column 3, row 12 reads "行:12  列:3".
    return QStringLiteral("行:%1  列:%2").arg(cell.y()).arg(cell.x());
}

TFrmChild::TFrmChild(ChildHost &host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
{
    // Closing does not delete the window; m_closed records the close, and deleting is left to
    // whoever holds the window.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The settings reach the sheet before the view is attached, so the view first draws it with
    // the host's row height and font.
    applySheetSettings(sheet(), sheetSettings(host.appOptions()));

    EGrid = new GridView(this);
    EGrid->setObjectName(QStringLiteral("EGrid"));
    EGrid->setGrid(&sheet());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(EGrid);
    // A pick from the popup writes the mark into the row's ColMark cell through the document's
    // edits, the same path that typing takes.
    PageFun = new document::FormulaPopup(EGrid, settings::programFile(QStringLiteral("Formula.dat")),
        [this](int row, const QString &mark) {
            m_document.edits().setCells(row, {{ColMark, mark}}, tr("标记"));
        });
    // createPopupMenu and connectView both use EGrid, so they must come after the view is created.
    createPopupMenu();
    connectView();

    TimerAutoSave = new QTimer(this);
    TimerAutoSave->setObjectName(QStringLiteral("TimerAutoSave"));
    connect(TimerAutoSave, &QTimer::timeout, this, &TFrmChild::TimerAutoSaveTimer);
    connect(&m_document, &Document::modifiedChanged, this, &TFrmChild::showModifiedMark);
}

TFrmChild::~TFrmChild()
{
    // The view refers to the sheet, which goes with the members before the child widgets;
    // nothing the view says while it goes reaches the main window.
    disconnect(EGrid, nullptr, this, nullptr);
    delete EGrid;
}

void TFrmChild::connectView()
{
    // The lambdas hold the sheet's address, which stays valid as long as m_document does; the
    // destructor deletes the view before the members go.
    GridClass *grid = &sheet();
    EGrid->canEdit = [grid](int column, int row) { return sheetCellEditable(*grid, column, row); };
    EGrid->cellColor = [grid](int column, int row, const QColor &background) {
        return sheetCellColor(*grid, column, row, background);
    };
    EGrid->hasButton
        = [grid](int column, int row) { return sheetCellHasButton(*grid, column, row); };
    // Only a move made by the view itself (after Enter) follows the sheet's rule; other moves keep
    // the cell the view proposed.
    EGrid->moveCurrent = [grid](const QPoint &from, const QPoint &proposed, bool automatic) {
        return automatic ? sheetCellAfterEnter(*grid, from) : proposed;
    };
    EGrid->editorAcceptsKey = [this](int column, int row, const QString &text) {
        return EGridCanEditAcceptKey(column, row, text);
    };
    // Typing goes through the list's edits like every other change of a row.
    EGrid->commitText = [this](int column, int row, const QString &text) {
        m_document.edits().setCells(row, {{column, text}}, tr("输入"));
    };
    connect(EGrid, &GridView::currentChanged, this, &TFrmChild::EGridCurrentChanged);
    connect(EGrid, &GridView::mouseMoved, this,
        [this](Qt::MouseButtons buttons) { EGridMouseMove(buttons); });
    // Double clicks come through the hook: it runs once the cell is current, and a handled
    // one keeps the in-place editor closed.
    connect(EGrid, &GridView::mousePressed, this,
        [this](
            Qt::MouseButton button, Qt::KeyboardModifiers, bool doubleClick, const QPoint &cell) {
            if (!doubleClick)
                EGridMouseDown(button, false, cell);
        });
    EGrid->doubleClicked = [this](int column, int row) {
        return EGridMouseDown(Qt::LeftButton, true, QPoint(column, row));
    };
    connect(EGrid, &GridView::buttonClicked, this, &TFrmChild::EGridButtonClick);
    connect(EGrid, &GridView::editorStarted, this,
        [this] { m_host.setStatusPanel(StatusMessage, QStringLiteral("输入状态")); });
    connect(EGrid, &GridView::editorFinished, this,
        [this] { m_host.setStatusPanel(StatusMessage, QStringLiteral("就绪")); });
    EGrid->blockDrag = true;
    connect(EGrid, &GridView::fillRequested, this, &TFrmChild::fillCells);
    connect(EGrid, &GridView::moveRequested, this, &TFrmChild::moveCells);
    connect(EGrid, &GridView::lockedCellRefused, this,
        [this] { m_host.setStatusPanel(StatusMessage, QString::fromUtf16(LockedCellMessage)); });
    // Widths and heights the user drags are part of the document too.
    connect(EGrid, &GridView::columnResized, this, [this] { m_document.setModified(true); });
    connect(EGrid, &GridView::rowResized, this, [this] { m_document.setModified(true); });
}

void TFrmChild::EGridCurrentChanged(int column, int row)
{
    m_host.setStatusPanel(StatusPosition, cellPositionText(QPoint(column, row)));
    m_host.setStatusPanel(StatusMessage, QStringLiteral("就绪"));
}

// "[*]" is where the window system puts the mark of a modified document.
void TFrmChild::showCaption()
{
    setWindowTitle(caption() + QStringLiteral("[*]"));
    showModifiedMark();
}

void TFrmChild::showModifiedMark()
{
    // Returning early keeps modifiedMarkChanged from reaching the host when nothing changed, as
    // after showCaption on a document that is still clean.
    if (isWindowModified() == m_document.isModified())
        return;
    setWindowModified(m_document.isModified());
    m_host.modifiedMarkChanged(this);
}

void TFrmChild::setupNew(const QStringList &layout)
{
    m_document.setupNew(sheetSettings(m_host.appOptions()), layout);
    showCaption();
}

ReadResult TFrmChild::openFile(const QString &path)
{
    // The caption is refreshed even when reading failed, because the sheet then holds what was
    // read before the fault.
    const ReadResult result = m_document.open(path);
    showCaption();
    return result;
}

void TFrmChild::commitEditor()
{
    if (EGrid->isEditing())
        EGrid->finishEditing();
}

bool TFrmChild::writeFile(const QString &path)
{
    commitEditor();
    QString error;
    if (!m_document.saveAs(path, &error)) {
        showMessage(this, error);
        return false;
    }
    showCaption();
    return true;
}

// The save dialog, then the file under the chosen name and the recent list.
bool TFrmChild::askAndWrite(const QString &title)
{
    const QString path = askDocumentPath(this, title, true);
    if (path.isEmpty() || !writeFile(path))
        return false;
    m_host.addRecentFile(path);
    return true;
}

bool TFrmChild::save()
{
    commitEditor();
    // A document that already has a file is written under caption(), which serves as the path, and
    // gets no recalculation.
    if (m_document.hasFile()) {
        if (!writeFile(caption()))
            return false;
        m_host.progressPulse(PulseMilliseconds);
        return true;
    }
    const QString path = askDocumentPath(this, QStringLiteral("保存文件"), true);
    if (path.isEmpty())
        return false;
    // Sums are recalculated only on the first save of an unnamed document, only when the options
    // ask for it, and only after a path was chosen, so a cancelled dialog leaves the sheet
    // untouched.
    if (m_host.appOptions().recalcOn())
        m_document.calculator().RecalcSums(m_host.progressSink());
    if (!writeFile(path))
        return false;
    m_host.addRecentFile(path);
    m_host.progressPulse(PulseMilliseconds);
    return true;
}

bool TFrmChild::saveAs()
{
    commitEditor();
    if (!askAndWrite(QStringLiteral("另存为")))
        return false;
    m_host.progressPulse(PulseMilliseconds);
    showMessage(this, QStringLiteral("新文件") + caption() + QStringLiteral("保存成功"));
    return true;
}

bool TFrmChild::quickSave()
{
    if (!m_document.hasFile()) {
        if (!askAndWrite(QStringLiteral("保存文件")))
            return false;
        m_host.progressPulse(PulseMilliseconds);
        return true;
    }
    // writeFile commits the editor, so the editing state is read first; reopening the editor lets
    // the user keep typing after an auto-save.
    const bool wasEditing = EGrid->isEditing();
    if (!writeFile(caption()))
        return false;
    m_host.addRecentFile(caption());
    m_host.progressPulse(PulseMilliseconds);
    if (wasEditing)
        EGrid->startEditing();
    return true;
}

void TFrmChild::closeEvent(QCloseEvent *event)
{
    // Once m_closed is set, a later close event passes without asking again.
    if (!m_closed && !confirmClose()) {
        event->ignore();
        return;
    }
    m_closed = true;
    // The timer stops before the host hears of the close, so no auto-save tick can reach a window
    // that is going.
    TimerAutoSave->stop();
    m_host.childClosing(this);
    event->accept();
}

bool TFrmChild::confirmClose()
{
    // Text still in the editor is part of the document.
    commitEditor();
    if (!m_document.isModified())
        return true;
    // Yes saves first, No closes without saving, and any other answer (Cancel) keeps the window
    // open.
    const auto answer = askYesNoCancel(this,
        QStringLiteral("明川钢筋下料软件文件：\n\n") + caption()
            + QStringLiteral("\n\n内容已被更改,在关闭前保存此文件吗?"));
    if (answer == QMessageBox::Yes)
        return saveBeforeClose();
    return answer == QMessageBox::No;
}

// A cancelled save dialog still closes the window; a failed write keeps it open, so the
// changes are not lost.
bool TFrmChild::saveBeforeClose()
{
    if (m_document.hasFile()) {
        if (!writeFile(caption()))
            return false;
        m_host.addRecentFile(caption());
    } else {
        const QString path = askDocumentPath(this, QStringLiteral("保存文件"), true);
        if (!path.isEmpty()) {
            if (!writeFile(path))
                return false;
            m_host.addRecentFile(path);
        }
    }
    m_host.progressPulse(PulseMilliseconds);
    return true;
}

void TFrmChild::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later show events, such as restoring the window, do not restart the timer.
    if (m_shown)
        return;
    m_shown = true;
    const settings::AppOptions &options = m_host.appOptions();
    if (options.autoSaveOn())
        TimerAutoSave->start(int(std::min<qint64>(qint64(options.SaveTime) * 60000, INT_MAX)));
}

void TFrmChild::TimerAutoSaveTimer()
{
    // The timer is stopped while the question box may be open, so no second tick can arrive;
    // start() below reuses the same interval.
    TimerAutoSave->stop();
    // A dialog already waiting for the user (perhaps this window's own save dialog) comes
    // first; the next tick tries again.
    if (!QApplication::activeModalWidget()) {
        const bool ask = m_host.appOptions().askBeforeAutoSave();
        if (!ask || askYesNo(this, QStringLiteral("提醒：现在需要立即保存您的工作成果吗？")))
            quickSave();
    }
    // The window may have agreed to close while the question was open; then the timer stays
    // stopped.
    if (!m_closed)
        TimerAutoSave->start();
}

} // namespace document
