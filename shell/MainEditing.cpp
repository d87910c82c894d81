// The edit commands of the main window: clipboard, rows, find, symbols and the formula
// dialogs, each forwarded to the active document window.
#include "MainWindow.h"

#include "document/FindDialog.h"
#include "document/SymbolDialog.h"
#include "document/VariableListDialog.h"

#include <QAction>

using namespace grid;

namespace shell {

QIcon TFrmMain::commandIcon(const QString &name) const
{
    const QAction *action = m_actions.value(name);
    return action ? action->icon() : QIcon();
}

void TFrmMain::MenCutClick()
{
    if (document::TFrmChild *child = activeChild())
        child->cutCells();
}

void TFrmMain::MenCopyClick()
{
    if (document::TFrmChild *child = activeChild())
        child->copyCells();
}

void TFrmMain::MenPauseClick()
{
    if (document::TFrmChild *child = activeChild())
        child->pasteCells();
}

void TFrmMain::MenNewRowClick()
{
    if (document::TFrmChild *child = activeChild())
        child->addRow();
}

void TFrmMain::MenInsertRowClick()
{
    if (document::TFrmChild *child = activeChild())
        child->insertRows();
}

void TFrmMain::MenDelRowClick()
{
    if (document::TFrmChild *child = activeChild())
        child->deleteRows();
}

void TFrmMain::MenCopyAndPauseRowClick()
{
    if (document::TFrmChild *child = activeChild())
        child->copyAndPasteRows();
}

void TFrmMain::MenClearClick()
{
    if (document::TFrmChild *child = activeChild())
        child->clearCells();
}

void TFrmMain::MenFindClick()
{
    if (!FindDialogText) {
        FindDialogText = new document::FindDialogText(this);
        connect(FindDialogText, &document::FindDialogText::findRequested, this,
            [this](const QString &text) {
                if (document::TFrmChild *child = activeChild())
                    child->findNext(text);
            });
    }
    FindDialogText->show();
    FindDialogText->raise();
    FindDialogText->activateWindow();
}

void TFrmMain::MenSignClick()
{
    document::TFrmSign dialog([this] { return activeChild(); }, this);
    dialog.exec();
}

// One list at a time; asking again brings the open one back.
void TFrmMain::MenVarListClick()
{
    if (m_varSum) {
        m_varSum->showNormal();
        m_varSum->raise();
        m_varSum->activateWindow();
        return;
    }
    m_varSum = new document::TFrmVarSum([this] { return activeChild(); }, this);
    m_varSum->show();
}

void TFrmMain::insertSymbol(const QString &text)
{
    if (document::TFrmChild *child = activeChild())
        child->insertSymbol(text, true);
}

void TFrmMain::wrapSelection(const QString &left, const QString &right)
{
    if (document::TFrmChild *child = activeChild())
        child->wrapSelection(left, right);
}

} // namespace shell
