#pragma once

#include "document/Document.h"
#include "document/GridClass.h"

#include <QMessageBox>
#include <QWidget>

class QTimer;

namespace calc {
class ProgressSink;
}
namespace settings {
struct AppOptions;
}

namespace document {

class GridView;
class TFrmChild;

// What a document window needs of the main window that holds it.
class ChildHost
{
public:
    virtual ~ChildHost() = default;
    virtual const settings::AppOptions &appOptions() const = 0;
    virtual calc::ProgressSink &progressSink() = 0;
    virtual void progressPulse(int milliseconds) = 0;
    virtual void addRecentFile(const QString &path) = 0;
    virtual void setStatusPanel(int panel, const QString &text) = 0;
    // The window has agreed to close and is about to go.
    virtual void childClosing(TFrmChild *child) = 0;
};

// The program's message boxes: modal, titled "提示", with the information icon.
void showMessage(QWidget *parent, const QString &text);
bool askYesNo(QWidget *parent, const QString &text);
QMessageBox::StandardButton askYesNoCancel(QWidget *parent, const QString &text);
// The open or save dialog for documents, starting in the program folder. Returns the chosen
// path with ".BTL" added when typed without an extension; empty when cancelled.
QString askDocumentPath(QWidget *parent, const QString &title, bool saving);

// Rules of the bar-list sheet that its view asks about.
bool sheetCellEditable(const GridClass &sheet, int column, int row);
QColor sheetCellColor(const GridClass &sheet, int column, int row, const QColor &background);
// Where Enter takes the current cell. Hidden columns are passed over as if Enter had been
// pressed in them, so the cursor never lands where it cannot be seen.
QPoint sheetCellAfterEnter(const GridClass &sheet, const QPoint &from);

// One document window: the bar-list sheet in its view, the document behind it, the work
// grid and the auto-save timer. The close question lives in its close handler.
class TFrmChild : public QWidget
{
    Q_OBJECT

public:
    explicit TFrmChild(ChildHost &host, QWidget *parent = nullptr);
    ~TFrmChild() override;

    Document &document() { return m_document; }
    GridClass &sheet() { return m_document.sheet(); }
    GridClass &workGrid() { return PGrid; }
    GridView *view() const { return EGrid; }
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

    ChildHost &m_host;
    Document m_document;
    GridClass PGrid; // receives inserted documents and the print copy; never shown
    GridView *EGrid = nullptr;
    QTimer *TimerAutoSave = nullptr;
    bool m_shown = false;
    bool m_closed = false;
};

} // namespace document
