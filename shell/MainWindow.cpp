#include "MainWindow.h"

#include "MainProgress.h"
#include "barlist/Progress.h"
#include "document/Layout.h"
#include "grid/GridView.h"
#include "library/ShapeLibrary.h"
#include "library/ShapeChoiceDialog.h"
#include "library/ShapeParameterDialog.h"
#include "settings/IniFile.h"
#include "settings/ProgramFolder.h"
#include "shell/FileAssociation.h"
#include "ui/MessageBoxes.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiArea>

#include <utility>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QThread>
#include <QTimer>
#include <QToolBar>

namespace shell {

namespace {

constexpr int PanelWidth = 200;

} // namespace

TFrmMain::TFrmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TFrmMain"));
    openExternal = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    setWindowTitle(QString::fromUtf16(ProgramTitle) + QString::fromUtf16(ProgramVersion));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(m_mdi);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &TFrmMain::showActiveDocument);

    loadSettings();
    createActions();
    createMenus();
    createToolBars();
    createStatusBar();
    if (m_options.hideSymbolBar())
        TBarSign->hide();
    rebuildRecentMenu();
    for (QAction *action : std::as_const(m_documentActions))
        action->setEnabled(false);
    TBarSign->setEnabled(false);
}

TFrmMain::~TFrmMain()
{
    // The document windows go while the status bar and the rest they may reach still exist.
    // A window going may still commit its cell editor and so mark its document modified:
    // by then there is no active document to ask the half-gone workspace for.
    delete std::exchange(m_mdi, nullptr);
    // The shape dialogs go before the library they read.
    delete FrmGjShow;
    delete FrmSteelMap;
}

void TFrmMain::createShapeDialogs(std::unique_ptr<library::TDataModuleFrm> shapeLibrary)
{
    delete FrmGjShow;
    delete FrmSteelMap;
    m_shapeLibrary = std::move(shapeLibrary);
    FrmSteelMap = new library::TFrmSteelMap(*m_shapeLibrary, m_options, this);
    FrmSteelMap->setSheetSource([this]() -> document::Document * {
        document::TFrmChild *child = activeChild();
        return child ? &child->document() : nullptr;
    });
    FrmGjShow = new library::TFrmGjShow(*m_shapeLibrary, *FrmSteelMap, m_options, this);
}

void TFrmMain::loadSettings()
{
    m_layoutList = document::readLayoutFile(settings::programFile(QStringLiteral("Layout.sys")));
    settings::IniFile ini(settings::configPath());
    // A settings file that cannot be read leaves the defaults; the user hears of it once
    // the window is up, and the file is not written over.
    if (!ini.load(&m_settingsError))
        m_settingsError += QStringLiteral("\n\n程序本次使用默认设置，不会改写此文件。");
    m_recent.load(ini);
    m_options = settings::LoadConfig(settings::configPath());
    m_webLinks = settings::readWebLinks(settings::configPath());
}

void TFrmMain::storeRecentFiles()
{
    settings::IniFile ini(settings::configPath());
    // Settings written meanwhile (by the options dialog) stay: only section File changes.
    // A file that could not be read, at start-up or now, is left as it is.
    if (!m_settingsError.isEmpty() || !ini.load())
        return;
    m_recent.store(ini);
    ini.save();
}

void TFrmMain::createStatusBar()
{
    ProgressBars = new QProgressBar(this);
    ProgressBars->setObjectName(QStringLiteral("ProgressBars"));
    ProgressBars->setFixedSize(199, 18);
    ProgressBars->setTextVisible(false);
    ProgressBars->hide();
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(ProgressBars);
    for (int i = 0; i < document::StatusPanelCount; ++i) {
        auto *panel = new QLabel(statusBar());
        panel->setFixedWidth(PanelWidth);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->addWidget(panel);
        m_panels.append(panel);
    }
    setStatusPanel(document::StatusMessage, QStringLiteral("就绪"));
    m_panels[document::StatusDragSum]->setText(QStringLiteral("拖动求和"));
    QLabel *date = m_panels[document::StatusDate];
    date->setLayoutDirection(Qt::RightToLeft);
    date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    date->setText(QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")));
    m_progress = std::make_unique<MainProgress>(m_panels[1], ProgressBars);
}

QLabel *TFrmMain::statusPanel(int panel) const
{
    return m_panels.value(panel);
}

void TFrmMain::setStatusPanel(document::StatusPanel panel, const QString &text)
{
    if (panel == document::StatusMessage)
        m_stateText = text;
    if (QLabel *label = statusPanel(panel))
        label->setText(text);
}

// Hints of tool buttons and menu items show in panel 0 while the mouse is over them.
bool TFrmMain::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        m_panels.value(0)->setText(tip.isEmpty() ? m_stateText : tip);
        return true;
    }
    return QMainWindow::event(event);
}

QList<document::TFrmChild *> TFrmMain::documents() const
{
    QList<document::TFrmChild *> list;
    if (!m_mdi)
        return list;
    for (QMdiSubWindow *window : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        auto *child = qobject_cast<document::TFrmChild *>(window->widget());
        if (child && !child->isClosed())
            list.append(child);
    }
    return list;
}

document::TFrmChild *TFrmMain::activeChild() const
{
    // The current window stays current while the main window is not the active window.
    QMdiSubWindow *window = m_mdi ? m_mdi->currentSubWindow() : nullptr;
    auto *child = window ? qobject_cast<document::TFrmChild *>(window->widget()) : nullptr;
    return child && !child->isClosed() ? child : nullptr;
}

QMdiSubWindow *TFrmMain::findDocument(const QString &path) const
{
    for (document::TFrmChild *child : documents()) {
        if (child->caption() == path)
            return qobject_cast<QMdiSubWindow *>(child->parentWidget());
    }
    return nullptr;
}

void TFrmMain::updateCommandState()
{
    const bool open = !documents().isEmpty();
    for (QAction *action : std::as_const(m_documentActions))
        action->setEnabled(open);
    TBarSign->setEnabled(open);
    showActiveDocument();
    memoryTrim();
}

// The active document's current cell and modified mark, or nothing when none is open.
void TFrmMain::showActiveDocument()
{
    document::TFrmChild *child = activeChild();
    if (!child)
        setStatusPanel(document::StatusPosition, QString());
    else
        setStatusPanel(document::StatusPosition, document::cellPositionText(child->view()->currentCell()));
    setMainModifiedMark(child && child->isWindowModified());
}

// A maximised document puts its title, placeholder and all, into the main title; Qt then
// shows the mark by the main window's own flag.
void TFrmMain::setMainModifiedMark(bool modified)
{
    if (windowTitle().contains(QStringLiteral("[*]")))
        setWindowModified(modified);
}

// Nothing to give back to the system here beyond letting pending events run; user input
// waits, so no command starts in the middle of another.
void TFrmMain::memoryTrim()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

barlist::ProgressSink &TFrmMain::progressSink()
{
    return *m_progress;
}

void TFrmMain::progressPulse(int milliseconds)
{
    ProgressBars->setRange(0, 100);
    ProgressBars->setValue(0);
    ProgressBars->show();
    QElapsedTimer clock;
    clock.start();
    for (qint64 elapsed = 0; elapsed < milliseconds; elapsed = clock.elapsed()) {
        ProgressBars->setValue(int(elapsed * 100 / milliseconds));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(10);
    }
    ProgressBars->hide();
}

void TFrmMain::addRecentFile(const QString &path)
{
    m_recent.add(path);
    rebuildRecentMenu();
}

// The main title carries the maximised document's title, mark and all.
void TFrmMain::modifiedMarkChanged(document::TFrmChild *child)
{
    if (child == activeChild())
        setMainModifiedMark(child->isWindowModified());
}

void TFrmMain::childClosing(document::TFrmChild *child)
{
    // The closing window is no longer counted (isClosed()).
    Q_UNUSED(child);
    updateCommandState();
}

void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Once the window is on screen, so that messages have a window to stand on.
    QTimer::singleShot(0, this, &TFrmMain::FormShow);
}

void TFrmMain::FormShow()
{
    if (!m_settingsError.isEmpty())
        ui::showMessage(this, m_settingsError);
    if (!m_startupFile.isEmpty())
        openStartupFile(m_startupFile);
    FileAssociation(QCoreApplication::applicationFilePath()).ensure();
}

void TFrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        updateCommandState();
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    const QList<document::TFrmChild *> open = documents();
    if (open.isEmpty()) {
        if (!ui::askYesNo(this, QStringLiteral("你真的要退出\"明川钢筋下料软件\"吗?"))) {
            event->ignore();
            return;
        }
    }
    // The first window that refuses stops the exit; the others are not asked.
    for (document::TFrmChild *child : open) {
        if (!child->parentWidget()->close()) {
            event->ignore();
            return;
        }
    }
    storeRecentFiles();
    event->accept();
}

} // namespace shell
