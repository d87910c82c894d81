// Commands of the main window beyond the file menu: sheet commands that forward to the
// active document, the window menu, the dialogs and the help menu.
#include "MainWindow.h"
#include "MainIcons.h"

#include "document/LayoutDialog.h"
#include "document/PropertiesDialog.h"
#include "grid/GridView.h"
#include "handbook/HandbookWindow.h"
#include "library/ShapeChoiceDialog.h"
#include "library/SpecTableDialog.h"
#include "library/ShapeParameterDialog.h"
#include "machine/RowRecords.h"
#include "reports/CutPlanWindow.h"
#include "reports/PageSetDialog.h"
#include "reports/SheetExport.h"
#include "reports/SummaryDialog.h"
#include "reports/TagSheet.h"
#include "reports/TagWindow.h"
#include "settings/AppOptions.h"
#include "settings/ProgramFolder.h"
#include "settings/OptionsDialog.h"
#include "shell/AboutDialog.h"
#include "shell/HelpWindow.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBoxes.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QUndoStack>

namespace shell {

namespace {

// The windows that tile: shown and not minimised.
QList<QMdiSubWindow *> tiledWindows(QMdiArea *area)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *window : area->subWindowList(QMdiArea::CreationOrder)) {
        if (window->isVisible() && !window->isMinimized())
            windows.append(window);
    }
    return windows;
}

// One above the other (vertical) or side by side (horizontal), sharing the workspace.
void tile(QMdiArea *area, Qt::Orientation stacking)
{
    const QList<QMdiSubWindow *> windows = tiledWindows(area);
    const QRect space = area->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *window = windows[i];
        window->showNormal();
        if (stacking == Qt::Vertical) {
            const int top = space.height() * i / n;
            window->setGeometry(0, top, space.width(), space.height() * (i + 1) / n - top);
        } else {
            const int left = space.width() * i / n;
            window->setGeometry(left, 0, space.width() * (i + 1) / n - left, space.height());
        }
    }
}

} // namespace

void TFrmMain::MenEditCellClick()
{
    if (document::TFrmChild *child = activeChild())
        child->view()->startEditing();
}

void TFrmMain::MenRefurbishClick()
{
    if (document::TFrmChild *child = activeChild())
        child->document().edits().recalculate(progressSink());
}

void TFrmMain::TbtnUndoClick()
{
    if (document::TFrmChild *child = activeChild())
        child->sheet().undoStack()->undo();
}

void TFrmMain::TbtnRedoClick()
{
    if (document::TFrmChild *child = activeChild())
        child->sheet().undoStack()->redo();
}

void TFrmMain::MenHorizontalClick()
{
    tile(m_mdi, Qt::Vertical);
}

void TFrmMain::MenVerticalClick()
{
    tile(m_mdi, Qt::Horizontal);
}

void TFrmMain::MenCascadeClick()
{
    m_mdi->cascadeSubWindows();
}

// Lines the minimised windows up along the bottom of the workspace, left to right, in
// rows upwards when one row is full.
void TFrmMain::MenArrangeClick()
{
    const QRect space = m_mdi->viewport()->rect();
    int x = 0;
    int bottom = space.bottom() + 1;
    for (QMdiSubWindow *window : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isVisible() || !window->isMinimized())
            continue;
        const QSize size = window->size();
        if (x > 0 && x + size.width() > space.width()) {
            x = 0;
            bottom -= size.height();
        }
        window->move(x, bottom - size.height());
        x += size.width();
    }
}

void TFrmMain::MenSetColClick()
{
    document::TFrmChild *child = activeChild();
    document::TFrmLayout dialog(m_layoutList, child ? &child->sheet() : nullptr, this);
    dialog.exec();
}

// The table is kept here; 调用 still fills the active sheet's current row.
void TFrmMain::MenSpecClick()
{
    library::TFrmSpec dialog(library::TFrmSpec::Use::Maintain, activeChild(), this);
    dialog.exec();
}

// One handbook at a time: asking again brings it back as it was.
void TFrmMain::MenTheoryClick()
{
    if (!m_handbook)
        m_handbook = new handbook::TFrmScale(this);
    m_handbook->showNormal();
    m_handbook->raise();
    m_handbook->activateWindow();
}

void TFrmMain::showSpecPick(document::TFrmChild *child)
{
    library::TFrmSpec dialog(library::TFrmSpec::Use::Pick, child, child);
    dialog.exec();
}

void TFrmMain::MenGjGclClick()
{
    if (document::TFrmChild *child = activeChild())
        child->chooseShape();
}

// Both shape dialogs work on the active document window's sheet.
void TFrmMain::showShapeChoice()
{
    if (FrmGjShow && activeChild())
        FrmGjShow->exec();
}

void TFrmMain::showShapeParameters(int shapeId, int mode)
{
    if (FrmSteelMap && activeChild())
        FrmSteelMap->showShape(shapeId, mode);
}

void TFrmMain::MenPageSetClick()
{
    reports::TFrmPageSet dialog(settings::configPath(), this);
    dialog.exec();
}

void TFrmMain::MenPreviewClick()
{
    if (document::TFrmChild *child = activeChild())
        child->previewReport();
}

void TFrmMain::MenPrintClick()
{
    if (document::TFrmChild *child = activeChild())
        child->printReport();
}

void TFrmMain::MenZjfClick()
{
    document::TFrmChild *child = activeChild();
    if (!child)
        return;
    reports::TFrmTotal dialog(
        child->document(), progressSink(),
        [this](const QString &name) { return toolIcon(name, style()); }, this);
    dialog.exec();
}

void TFrmMain::MenPlanClick()
{
    document::TFrmChild *child = activeChild();
    if (!child)
        return;
    reports::TFrmPlan window(
        child->document(), settings::configPath(),
        [this](const QString &name) { return toolIcon(name, style()); }, this);
    window.exec();
}

void TFrmMain::MenGjCardClick()
{
    document::TFrmChild *child = activeChild();
    if (!child)
        return;
    child->view()->finishEditing();
    // Without a row to tag the window would show an empty sheet: it does not open.
    if (!reports::anyTag(child->sheet())) {
        ui::showMessage(child, QString::fromUtf16(reports::NoTagsMessage));
        return;
    }
    reports::TFrmGjCard window(
        child->document(), settings::configPath(), reports::tagTemplatePath(),
        [this](const QString &name) { return toolIcon(name, style()); }, this);
    // Each tag's QR code holds its row's machine record, as 导出 › 钢筋加工数据 writes it.
    window.setTagCodes(machine::tagCodeSource(child->sheet(),
        machine::readBvbsSettings(settings::configPath()), library::shapeLibraryPath()));
    window.exec();
}

// The list as a workbook in a file the user names, then opened in the desktop's
// spreadsheet program; without one a message and the status bar say where the file is.
void TFrmMain::MenExcelOutClick()
{
    document::TFrmChild *child = activeChild();
    if (!child)
        return;
    child->view()->finishEditing();
    const QFileInfo info(child->caption());
    const QString folder
        = child->document().hasFile() ? info.absolutePath() : settings::programFolder();
    const QString path = ui::askSavePath(this, QStringLiteral("导出到EXCEL"),
        QStringLiteral("Excel文件(*.xlsx)"), QStringLiteral("xlsx"),
        QDir(folder).filePath(info.completeBaseName() + QStringLiteral(".xlsx")));
    if (path.isEmpty())
        return;
    QString error;
    if (!reports::exportSheet(child->document(), path, progressSink(), &error)) {
        ui::showMessage(this, error);
        return;
    }
    if (openExternal(QUrl::fromLocalFile(path)))
        return;
    // No program to open it: the user must be told where the workbook is.
    const QString written = QStringLiteral("已导出到 %1")
                                .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    setStatusPanel(document::StatusMessage, written);
    ui::showMessage(this, written + QStringLiteral("\n没有找到能打开它的程序。"));
}

void TFrmMain::MenPropertiesClick()
{
    document::TFrmChild *child = activeChild();
    if (!child)
        return;
    child->view()->finishEditing();
    document::TFrmPro dialog(child->document(), progressSink(), this);
    dialog.exec();
}

void TFrmMain::MenOptionClick()
{
    settings::TFrmsysset dialog(m_options, this);
    dialog.exec();
}

void TFrmMain::MenHelpClick()
{
    HelpWindow::showHelp(this);
}

// The symbol-font installer lies beside the program; it takes no arguments, and nothing is
// reported when it cannot start.
void TFrmMain::PMenInsSignClick()
{
    QProcess::startDetached(QCoreApplication::applicationDirPath() + QStringLiteral("/GlyphKit"),
        {}, QCoreApplication::applicationDirPath());
}

void TFrmMain::MenWebClick()
{
    openExternal(m_webLinks.homePage);
}

void TFrmMain::QQContentClick()
{
    openExternal(m_webLinks.consultation);
}

void TFrmMain::MenAboutClick()
{
    TFrmAbout dialog(this);
    dialog.exec();
}

} // namespace shell
