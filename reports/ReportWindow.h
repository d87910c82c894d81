#pragma once

// What the report windows share: a tool bar over a read-only table, the preview, printing
// and exports, work off the GUI thread, and the one interface through which a window asks
// and tells its user.

#include <QDialog>
#include <QIcon>
#include <QMessageBox>

#include <functional>
#include <memory>

class QCloseEvent;
class QLayout;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace grid {
class GridClass;
class GridView;
} // namespace grid

namespace reports {

class ReportLayout;
class ReportWorker;

// What a report window asks its user and tells them. The window's own dialogs, unless a test
// puts its answers in their place.
class ReportPrompt
{
public:
    virtual ~ReportPrompt() = default;
    // The file to save to, for a filter like "PDF文件(*.pdf)", starting at `proposed` (a
    // folder and file name); empty: cancelled.
    virtual QString savePath(
        const QString &title, const QString &filter, const QString &suffix, const QString &proposed)
        = 0;
    // What went wrong in the window's work, or where its result went.
    virtual void message(QMessageBox::Icon icon, const QString &title, const QString &text) = 0;
    // A question to say yes or no to; true: yes.
    virtual bool confirm(const QString &text) = 0;
    // The preview window of a report.
    virtual void preview(ReportLayout &layout) = 0;
    // The system print dialog, then printing; a failure is told there too.
    virtual void print(ReportLayout &layout) = 0;
};

class ReportWindow : public QDialog
{
    Q_OBJECT

public:
    // The image of a tool button by its name; null when there is none.
    using IconSource = std::function<QIcon(const QString &name)>;

    // A job still running is cancelled and waited for.
    ~ReportWindow() override;

    // Where the window's questions and messages go from now on; nullptr: its own dialogs.
    // Not owned.
    void setPrompt(ReportPrompt *prompt);

    // The window's work off the GUI thread (see startWork()).
    bool isRunning() const;
    void cancel();
    // Waits for running work to end (tests and closing); workDone() has run then.
    void waitForResult();
    // Esc: cancels running work, closes the window otherwise.
    void reject() override;

protected:
    ReportWindow(
        const QString &objectName, const QString &title, const IconSource &icon, QWidget *parent);

    ReportPrompt &prompt() const { return *m_prompt; }
    QToolBar *toolBar() const { return m_bar; }
    // A button of the tool bar: its image, or its hint as text without one.
    QToolButton *addButton(const char *name, const QString &image, const QString &hint);
    // A row between the tool bar and the table, below those added before.
    void addRow(QLayout *row);
    // The table, read-only, below everything else; it takes the room that is left.
    grid::GridView *addTable(grid::GridClass &table);
    // The window at `size` (no larger than the screen's room) in the middle of the screen.
    void placeOnScreen(QSize size, bool fixedSize = false);

    // Runs `job` off the GUI thread, as ReportWorker::start() does: while it runs,
    // setRunning(true) and workProgress() every tenth of a second, Esc and closing the
    // window call `cancel`; when it has ended, setRunning(false) and workDone().
    void startWork(std::function<void()> job, std::function<void()> cancel);
    virtual void setRunning(bool) { }
    virtual void workProgress() { }
    virtual void workDone() { }
    // Closing stops the work and waits for it.
    void closeEvent(QCloseEvent *event) override;

    // The document's file, for proposing where exports go; empty for a document never saved.
    void setDocumentPath(const QString &path) { m_documentPath = path; }
    // Beside the document, named after it and the report: "楼梯_汇总表.xlsx"; for a document
    // never saved, in the folder of the last export or the home folder.
    QString proposedPath(const QString &reportName, const QString &suffix) const;

    // At once on the default printer, with the settings as they stand.
    void printOnDefaultPrinter(ReportLayout &layout);
    // Asks where to save, proposing proposedPath(reportName, suffix), then `write`s there;
    // success (naming the file) and failure are told under `title`.
    void exportFile(const QString &title, const QString &filter, const QString &suffix,
        const QString &reportName,
        const std::function<bool(const QString &path, QString *error)> &write);

private:
    IconSource m_icon;
    QToolBar *m_bar = nullptr;
    QVBoxLayout *m_box = nullptr;
    std::unique_ptr<ReportPrompt> m_dialogs;
    ReportPrompt *m_prompt = nullptr;
    std::unique_ptr<ReportWorker> m_worker;
    QString m_documentPath;
};

} // namespace reports
