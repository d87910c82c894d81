/*
 * Builds the shared frame of a report window: a margin-free vertical layout that holds a tool bar,
 * then any rows and a stretching read-only table that subclasses add. Long work runs through a
 * ReportWorker, whose progress and finished signals drive the virtual hooks workProgress(),
 * setRunning(false) and workDone(). Every question and message goes through m_prompt. It points at
 * the owned DialogPrompt unless setPrompt() supplies another, and exports and printing report
 * their outcome only there. The file-scope lastExportFolder is shared by all windows and changes
 * only after a successful export.
 */
#include "reports/ReportWindow.h"

#include "grid/GridView.h"
#include "reports/PreviewWindow.h"
#include "reports/ReportLayout.h"
#include "reports/ReportWorker.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBoxes.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

namespace {

// The room a window leaves for the desktop's panels and its own frame.
const QSize kScreenRoom(40, 60);

// Where the last export of any report window went, for documents that have no folder.
QString lastExportFolder;

// The questions as dialogs over the window.
class DialogPrompt : public ReportPrompt
{
public:
    explicit DialogPrompt(QWidget *window)
        : m_window(window)
    {
    }
    QString savePath(const QString &title, const QString &filter, const QString &suffix,
        const QString &proposed) override
    {
        return ui::askSavePath(m_window, title, filter, suffix, proposed);
    }
    void message(QMessageBox::Icon icon, const QString &title, const QString &text) override
    {
        ui::showBox(m_window, icon, title, text);
    }
    bool confirm(const QString &text) override { return ui::askYesNo(m_window, text); }
    void preview(ReportLayout &layout) override
    {
        // exec() blocks until the preview is closed, so the stack-held window outlives its use of
        // the layout.
        TPreviewWindow window(layout, m_window);
        window.exec();
    }
    void print(ReportLayout &layout) override { printWithDialog(layout, m_window); }

private:
    QWidget *m_window;
};

} // namespace

// m_prompt takes m_dialogs' pointer, which works because members initialise in declaration order
// and m_dialogs is declared first.
ReportWindow::ReportWindow(
    const QString &objectName, const QString &title, const IconSource &icon, QWidget *parent)
    : QDialog(parent)
    , m_icon(icon)
    , m_dialogs(std::make_unique<DialogPrompt>(this))
    , m_prompt(m_dialogs.get())
    , m_worker(std::make_unique<ReportWorker>())
{
    setObjectName(objectName);
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_bar = new QToolBar(this);
    m_bar->setIconSize(QSize(20, 20));
    m_box = new QVBoxLayout(this);
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(0);
    m_box->addWidget(m_bar);
    connect(m_worker.get(), &ReportWorker::progress, this, [this] { workProgress(); });
    // The running state is cleared before workDone(), and the worker has already dropped its
    // thread, so workDone() may call startWork() again.
    connect(m_worker.get(), &ReportWorker::finished, this, [this] {
        setRunning(false);
        workDone();
    });
}

ReportWindow::~ReportWindow() = default;

bool ReportWindow::isRunning() const
{
    return m_worker->isRunning();
}

void ReportWindow::cancel()
{
    m_worker->cancel();
}

void ReportWindow::waitForResult()
{
    m_worker->waitForResult();
}

void ReportWindow::startWork(std::function<void()> job, std::function<void()> cancel)
{
    // start() refuses while a job runs; the running job is then left alone and setRunning(true) is
    // not repeated.
    if (!m_worker->start(std::move(job), std::move(cancel)))
        return;
    setRunning(true);
}

void ReportWindow::reject()
{
    // Esc while working cancels the work, not the window.
    if (m_worker->isRunning()) {
        m_worker->cancel();
        return;
    }
    QDialog::reject();
}

void ReportWindow::closeEvent(QCloseEvent *event)
{
    // The work looks at its cancel flag often; the window closes once it has stopped.
    if (m_worker->isRunning()) {
        // cancel() only asks. waitForResult() then blocks the GUI thread until the job notices,
        // and ends it through finished, so workDone() runs before the dialog closes.
        m_worker->cancel();
        m_worker->waitForResult();
    }
    QDialog::closeEvent(event);
}

void ReportWindow::setPrompt(ReportPrompt *prompt)
{
    // Null restores the window's own dialogs, so m_prompt is never null.
    m_prompt = prompt ? prompt : m_dialogs.get();
}

QToolButton *ReportWindow::addButton(const char *name, const QString &image, const QString &hint)
{
    auto *button = new QToolButton(m_bar);
    button->setObjectName(QLatin1String(name));
    // Without an icon source, or when it has no image, the icon is null and the hint stands in as
    // the button's text.
    const QIcon icon = m_icon ? m_icon(image) : QIcon();
    button->setIcon(icon);
    if (icon.isNull())
        button->setText(hint);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    m_bar->addWidget(button);
    return button;
}

void ReportWindow::addRow(QLayout *row)
{
    m_box->addLayout(row);
}

grid::GridView *ReportWindow::addTable(grid::GridClass &table)
{
    auto *view = new grid::GridView(this);
    view->canEdit = [](int, int) { return false; };
    view->setGrid(&table);
    // Stretch 1 gives the table all the height that the tool bar and rows leave.
    m_box->addWidget(view, 1);
    return view;
}

void ReportWindow::placeOnScreen(QSize size, bool fixedSize)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // On a 1920×1040 available area the bound is 1880×980, so a request of 2000×1200 becomes
    // 1880×980 and 1200×900 stays as it is.
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size() - kScreenRoom);
    if (fixedSize)
        setFixedSize(size);
    else
        resize(size);
    // rect() is read after resizing, so the centring uses the final size.
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

void ReportWindow::printOnDefaultPrinter(ReportLayout &layout)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        m_prompt->message(
            QMessageBox::Warning, QStringLiteral("打印"), QStringLiteral("没有可用的打印机。"));
        return;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    QString error;
    // When printOn() gives no error text, a generic failure message is shown instead.
    if (!printOn(layout, printer, &error))
        m_prompt->message(QMessageBox::Warning, QStringLiteral("打印"),
            error.isEmpty() ? QStringLiteral("打印失败。") : error);
}

QString ReportWindow::proposedPath(const QString &reportName, const QString &suffix) const
{
    const QString name = reportName + u'.' + suffix;
    if (!m_documentPath.isEmpty()) {
        const QFileInfo document(m_documentPath);
        // For a document at /work/stairs.v2.bar with report "summary" and suffix "xlsx", this
        // gives /work/stairs.v2_summary.xlsx; completeBaseName drops only the last suffix.
        return document.dir().filePath(document.completeBaseName() + u'_' + name);
    }
    // A remembered folder that no longer exists falls back to the home folder.
    const QString folder = lastExportFolder.isEmpty() || !QFileInfo(lastExportFolder).isDir()
        ? QDir::homePath()
        : lastExportFolder;
    return QDir(folder).filePath(name);
}

void ReportWindow::exportFile(const QString &title, const QString &filter, const QString &suffix,
    const QString &reportName,
    const std::function<bool(const QString &path, QString *error)> &write)
{
    const QString path
        = m_prompt->savePath(title, filter, suffix, proposedPath(reportName, suffix));
    // An empty path means the user cancelled, so nothing is written or shown.
    if (path.isEmpty())
        return;
    QString error;
    if (!write(path, &error)) {
        // A failed write leaves lastExportFolder unchanged.
        m_prompt->message(QMessageBox::Warning, title, error);
        return;
    }
    // This shared folder is what windows whose document has no path propose next.
    lastExportFolder = QFileInfo(path).absolutePath();
    m_prompt->message(QMessageBox::Information, title,
        QStringLiteral("已导出到 %1").arg(QDir::toNativeSeparators(path)));
}

} // namespace reports
