// The file commands of the main window: new, open, the recent-file items, save and close.
#include "MainWindow.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBoxes.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace shell {

namespace {

constexpr int PulseMilliseconds = 200;

} // namespace

document::TFrmChild *TFrmMain::createChild()
{
    auto *child = new document::TFrmChild(*this);
    QMdiSubWindow *window = m_mdi->addSubWindow(child);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return child;
}

document::TFrmChild *TFrmMain::newDocument()
{
    document::TFrmChild *child = createChild();
    child->setupNew(m_layoutList);
    child->parentWidget()->showMaximized();
    updateCommandState();
    return child;
}

// Brings the window of an open document to the front; false when the path is not open.
// Paths compare exactly, letter case included.
bool TFrmMain::activateIfOpen(const QString &path)
{
    QMdiSubWindow *window = findDocument(path);
    if (!window)
        return false;
    m_mdi->setActiveSubWindow(window);
    ui::showMessage(this, QStringLiteral("此文件当前已打开,已为你激活此文件的窗口"));
    return true;
}

// Reads the file into a new window and shows what the reader had to say. A file whose
// sheet could not be read leaves no window; one that failed after its sheet keeps what was
// read, but without a file of its own; a document merely short of parameters is opened.
document::TFrmChild *TFrmMain::readIntoWindow(const QString &path, document::ReadResult &result)
{
    document::TFrmChild *child = createChild();
    result = child->openFile(path);
    if (!result.sheetRead) {
        delete child->parentWidget();
        child = nullptr;
    } else {
        child->parentWidget()->showMaximized();
    }
    updateCommandState();
    if (!result.ok())
        ui::showMessage(this, result.error);
    return child;
}

document::TFrmChild *TFrmMain::openDocument(const QString &path)
{
    document::ReadResult result;
    document::TFrmChild *child = readIntoWindow(path, result);
    if (result.status == document::ReadStatus::Failed)
        return child;
    addRecentFile(path);
    progressPulse(PulseMilliseconds);
    memoryTrim();
    return child;
}

void TFrmMain::openRecent(const QString &path)
{
    if (!QFileInfo(path).isFile()) {
        ui::showMessage(this,
            QStringLiteral("文件：") + path + QStringLiteral("\n\n")
                + QStringLiteral("不存存，请检查文件路径是否正确。"));
        return;
    }
    if (!activateIfOpen(path))
        openDocument(path);
}

void TFrmMain::openStartupFile(const QString &argument)
{
    if (argument.isEmpty() || !QFileInfo(argument).isFile())
        return;
    // The caption is the full path, whatever folder the program was started in.
    const QString path = QFileInfo(argument).absoluteFilePath();
    document::ReadResult result;
    readIntoWindow(path, result);
    if (result.status != document::ReadStatus::Failed)
        addRecentFile(path);
}

void TFrmMain::MenNewClick()
{
    newDocument();
}

void TFrmMain::MenOpenClick()
{
    const QString path = ui::askDocumentPath(this, QStringLiteral("打开"), false);
    if (path.isEmpty() || activateIfOpen(path))
        return;
    openDocument(path);
}

void TFrmMain::MenCloseClick()
{
    if (document::TFrmChild *child = activeChild())
        child->parentWidget()->close();
}

void TFrmMain::MenSaveClick()
{
    if (document::TFrmChild *child = activeChild())
        child->save();
}

void TFrmMain::MenSaveAsClick()
{
    if (document::TFrmChild *child = activeChild())
        child->saveAs();
}

void TFrmMain::MenExitClick()
{
    close();
}

} // namespace shell
