#pragma once

#include "document/DocumentWindow.h"
#include "document/RecentFiles.h"
#include "document/VariableListDialog.h"
#include "handbook/HandbookWindow.h"
#include "settings/AppOptions.h"
#include "settings/WebLinks.h"

#include <QHash>
#include <QMainWindow>
#include <QUrl>

#include <QPointer>
#include <QStringList>
#include <functional>

#include <memory>

class QLabel;
class QMdiArea;
namespace document {
class FindDialogText;
}
namespace library {
class TDataModuleFrm;
class TFrmGjShow;
class TFrmSteelMap;
} // namespace library
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QToolBar;

namespace shell {

class MainProgress;

inline constexpr char16_t ProgramTitle[] = u"明川钢筋下料软件";
inline constexpr char16_t ProgramVersion[] = u"V1.96";

// The main window: document windows in a workspace, the menus, tool bars and status bar.
// Commands forward to the active document window; updateCommandState() enables the
// document commands while at least one document is open.
class TFrmMain : public QMainWindow, public document::ChildHost
{
    Q_OBJECT

public:
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    // Opens a web address or a file with the desktop's application for it; false when
    // nothing could. Tests replace it.
    std::function<bool(const QUrl &)> openExternal;

    // The document to open when the window first shows (the first command-line argument).
    void setStartupFile(const QString &path) { m_startupFile = path; }
    // The shape library and its two dialogs, made once at start-up; the category list is
    // read here. Without them the shape commands do nothing.
    void createShapeDialogs(std::unique_ptr<library::TDataModuleFrm> shapeLibrary);
    library::TFrmGjShow *shapeChoice() const { return FrmGjShow; }
    library::TFrmSteelMap *shapeParameters() const { return FrmSteelMap; }

    settings::AppOptions &options() { return m_options; }
    QStringList &layoutList() { return m_layoutList; }
    const document::RecentFiles &recentFiles() const { return m_recent; }
    QMdiArea *workspace() const { return m_mdi; }
    QLabel *statusPanel(int panel) const;
    QProgressBar *progressBar() const { return ProgressBars; }
    document::FindDialogText *findDialog() const { return FindDialogText; }
    document::TFrmVarSum *variableList() const { return m_varSum; }
    handbook::TFrmScale *weightHandbook() const { return m_handbook; }
    // The open document windows in creation order, the active one.
    QList<document::TFrmChild *> documents() const;
    document::TFrmChild *activeChild() const;
    QMdiSubWindow *findDocument(const QString &path) const;

    void updateCommandState();
    void showActiveDocument();
    void setMainModifiedMark(bool modified);
    void memoryTrim();

    // File commands, also for the command line and the recent-file items.
    document::TFrmChild *newDocument();
    document::TFrmChild *openDocument(const QString &path);
    // A spreadsheet's list through the mapping dialog into a new, unsaved document; the
    // report of what came in is shown. Null when nothing was imported.
    document::TFrmChild *importList(const QString &path);
    void openRecent(const QString &path);
    void openStartupFile(const QString &path);

    // ChildHost
    const settings::AppOptions &appOptions() const override { return m_options; }
    barlist::ProgressSink &progressSink() override;
    void progressPulse(int milliseconds) override;
    void addRecentFile(const QString &path) override;
    void setStatusPanel(document::StatusPanel panel, const QString &text) override;
    void childClosing(document::TFrmChild *child) override;
    void modifiedMarkChanged(document::TFrmChild *child) override;
    QIcon commandIcon(const QString &name) const override;
    void showShapeChoice() override;
    void showSpecPick(document::TFrmChild *child) override;
    void showReport(document::TFrmChild *child, bool preview) override;
    void showShapeParameters(int shapeId, int mode) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    using Handler = void (TFrmMain::*)();
    QAction *addCommand(const char *name, const QString &caption, Handler handler,
        const QKeySequence &key = {}, bool documentCommand = false);
    QAction *addToolButton(const char *name, const QString &text, const QString &hint,
        const QIcon &icon, Handler handler, bool documentCommand);
    void createActions();
    void createEditCommands();
    void createOtherCommands();
    void createSymbolCommands();
    void createMenus();
    void createToolBars();
    void createStatusBar();
    void fillMenu(QMenu *menu, const QStringList &names);
    void loadSettings();
    void rebuildRecentMenu();
    void rebuildWindowMenu();
    void storeRecentFiles();
    document::TFrmChild *createChild();
    document::TFrmChild *readIntoWindow(const QString &path, document::ReadResult &result);
    bool activateIfOpen(const QString &path);
    void FormShow();

    // Handlers
    void MenNewClick();
    void MenOpenClick();
    void MenImportClick();
    void MenCloseClick();
    void MenSaveClick();
    void MenSaveAsClick();
    void MenExitClick();
    void MenPageSetClick();
    void MenPreviewClick();
    void MenPrintClick();
    void MenZjfClick();
    void MenPlanClick();
    void MenGjCardClick();
    void MenExcelOutClick();
    void MenBvbsOutClick();
    void MenPropertiesClick();
    void MenEditCellClick();
    void MenRefurbishClick();
    void MenCutClick();
    void MenCopyClick();
    void MenPauseClick();
    void MenNewRowClick();
    void MenInsertRowClick();
    void MenDelRowClick();
    void MenCopyAndPauseRowClick();
    void MenClearClick();
    void MenFindClick();
    void MenSignClick();
    void MenVarListClick();
    void insertSymbol(const QString &text);
    void wrapSelection(const QString &left, const QString &right);
    void TbtnUndoClick();
    void TbtnRedoClick();
    void MenHorizontalClick();
    void MenVerticalClick();
    void MenCascadeClick();
    void MenArrangeClick();
    void MenSetColClick();
    void MenSpecClick();
    void MenTheoryClick();
    void MenGjGclClick();
    void MenOptionClick();
    void MenHelpClick();
    void PMenInsSignClick();
    void MenWebClick();
    void QQContentClick();
    void MenAboutClick();

    settings::AppOptions m_options;
    settings::WebLinks m_webLinks;
    QStringList m_layoutList;
    document::RecentFiles m_recent;
    QString m_startupFile;
    QString m_settingsError; // why SteelConfig.ini could not be read, if it could not
    bool m_shown = false;

    QMdiArea *m_mdi = nullptr;
    QHash<QString, QAction *> m_actions;
    QList<QAction *> m_documentActions;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_windowMenu = nullptr;
    QAction *m_recentEnd = nullptr; // the separator above "退出(&X)"
    QList<QAction *> m_recentActions;
    QList<QAction *> m_windowListActions;
    QToolBar *TBarOrd = nullptr;
    QToolBar *TBarSign = nullptr;
    QList<QLabel *> m_panels;
    QString m_stateText; // panel 0 without a hint shown over it
    QProgressBar *ProgressBars = nullptr;
    std::unique_ptr<MainProgress> m_progress;
    document::FindDialogText *FindDialogText = nullptr;
    QPointer<document::TFrmVarSum> m_varSum;
    QPointer<handbook::TFrmScale> m_handbook;
    std::unique_ptr<library::TDataModuleFrm> m_shapeLibrary;
    library::TFrmSteelMap *FrmSteelMap = nullptr;
    library::TFrmGjShow *FrmGjShow = nullptr;
};

} // namespace shell
