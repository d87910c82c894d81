#pragma once

#include "document/Document.h"
#include "document/SheetEditing.h"
#include "grid/GridClass.h"

#include <QIcon>
#include <QWidget>

class QMenu;
class QTextEdit;
class QTimer;

namespace grid {
class GridView;
} // namespace grid

namespace barlist {
class ProgressSink;
} // namespace barlist
namespace settings {
struct AppOptions;
}

namespace document {

class TFrmChild;
class FormulaPopup;

// The panels of the main window's status bar, left to right.
enum StatusPanel {
    StatusMessage = 0, // "就绪", "输入状态", why a command was refused
    StatusPosition = 1, // the current cell
    StatusSpare = 2,
    StatusDragSum = 3,
    StatusDate = 4,
    StatusPanelCount
};

// What a document window needs of the main window that holds it.
class ChildHost
{
public:
    virtual ~ChildHost() = default;
    virtual const settings::AppOptions &appOptions() const = 0;
    virtual barlist::ProgressSink &progressSink() = 0;
    virtual void progressPulse(int milliseconds) = 0;
    virtual void addRecentFile(const QString &path) = 0;
    virtual void setStatusPanel(StatusPanel panel, const QString &text) = 0;
    // The window has agreed to close and is about to go.
    virtual void childClosing(TFrmChild *child) = 0;
    // The window's modified mark came or went.
    virtual void modifiedMarkChanged(TFrmChild *child) { Q_UNUSED(child); }
    // The image of a main-window command, shared by the sheet's pop-up menu.
    virtual QIcon commandIcon(const QString &name) const
    {
        Q_UNUSED(name);
        return {};
    }
    // The shape library's dialogs, modal, for this window's current row: the choice of a
    // shape, and the parameters of one (mode 0 inserts it, mode 1 edits the row's shape).
    enum ShapeMode { InsertShape = 0, EditShape = 1 };
    virtual void showShapeChoice() { }
    virtual void showShapeParameters(int shapeId, int mode)
    {
        Q_UNUSED(shapeId);
        Q_UNUSED(mode);
    }
    // The steel specification table, modal, to pick a specification into this window's
    // current row.
    virtual void showSpecPick(TFrmChild *child) { Q_UNUSED(child); }
    // The report of this window's list: its preview, or printing it.
    virtual void showReport(TFrmChild *child, bool preview)
    {
        Q_UNUSED(child);
        Q_UNUSED(preview);
    }
};

// The status bar's text for the current cell.
QString cellPositionText(const QPoint &cell);

// One document window: the bar-list sheet in its view, the document behind it, the work
// grid and the auto-save timer. The close question lives in its close handler.
class TFrmChild : public QWidget
{
    Q_OBJECT

public:
    explicit TFrmChild(ChildHost &host, QWidget *parent = nullptr);
    ~TFrmChild() override;

    Document &document() { return m_document; }
    grid::GridClass &sheet() { return m_document.sheet(); }
    grid::GridClass &workGrid() { return PGrid; }
    grid::GridView *view() const { return EGrid; }
    QTimer *autoSaveTimer() const { return TimerAutoSave; }
    QString caption() const { return m_document.caption(); }
    // True once the window has agreed to close.
    bool isClosed() const { return m_closed; }

    void setupNew(const QStringList &layout);
    ReadResult openFile(const QString &path);

    // 保存, 另存为 and the quick save of auto-save; true when the file was written.
    bool save();
    bool saveAs();
    bool quickSave();

    // Sheet commands of the pop-up menu and the main window (DocumentWindowEditing.cpp).
    void cutCells();
    void copyCells();
    void pasteCells();
    void insertRows();
    void addRow();
    void deleteRows();
    void copyAndPasteRows();
    void addColumn();
    void setRowHeight();
    void setColumnCaption();
    // The fill handle dragged down: the block's cells repeated over `target`, in the columns
    // the user may change; the rows are calculated in the same undo step.
    void fillCells(const QRect &source, const QRect &target);
    // The selection dragged by its border; only cells the user may change move.
    void moveCells(const QRect &source, const QPoint &destination);
    // 设置单元格格式: the look of the selected cells.
    void MenFormatClick();
    void clearCells();
    void sendDragSum();
    void insertFile();
    // The shape choice for the current row, and 修改钢筋参数 for the shape it carries.
    void chooseShape();
    void editShapeParameters();
    // Moves to the next cell holding `text`; says "查找完毕!" when there is none.
    void findNext(const QString &text);
    // At the editor's caret when it is open (the caret then goes to the end of the line
    // when `toLineEnd`), else the current cell's whole text.
    void insertSymbol(const QString &text, bool toLineEnd = false);
    // The editor's selection between `left` and `right`; only while editing.
    void wrapSelection(const QString &left, const QString &right);

    // 打印预览 and 打印: the report of the list, through the print copy (workGrid()).
    void previewReport();
    void printReport();

    QMenu *popupMenu() const { return PopupMenu1; }
    QString dragSumText() const { return TxtClipboard; }
    document::FormulaPopup *formulaPopup() const { return PageFun; }
    QTextEdit *cellEditor() const;
    // Puts the document's modified state into the window title ("*").
    void showModifiedMark();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void connectView();
    void commitEditor();
    bool writeFile(const QString &path);
    bool askAndWrite(const QString &title);
    bool confirmClose();
    bool saveBeforeClose();
    void TimerAutoSaveTimer();
    void EGridCurrentChanged(int column, int row);
    void createPopupMenu();
    void EGridMouseMove(Qt::MouseButtons buttons);
    // True when it has acted on a double click.
    bool EGridMouseDown(Qt::MouseButton button, bool doubleClick, const QPoint &cell);
    bool EGridCanEditAcceptKey(int column, int row, const QString &text);
    void EGridButtonClick(int column, int row);
    void openRowShape(int row);
    void showCaption();
    bool refused(EditResult result);

    ChildHost &m_host;
    Document m_document;
    grid::GridClass PGrid; // receives inserted documents and the print copy; never shown
    grid::GridView *EGrid = nullptr;
    QTimer *TimerAutoSave = nullptr;
    QMenu *PopupMenu1 = nullptr;
    document::FormulaPopup *PageFun = nullptr;
    QString TxtClipboard; // the last drag sum in the number format
    bool m_shown = false;
    bool m_closed = false;
};

} // namespace document
