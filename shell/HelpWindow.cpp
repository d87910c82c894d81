#include "HelpWindow.h"

namespace shell {

QPointer<HelpWindow> HelpWindow::s_instance;

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

HelpWindow *HelpWindow::showHelp(QWidget *parent)
{
    if (!s_instance)
        s_instance = new HelpWindow(parent);
    s_instance->showNormal();
    s_instance->raise();
    s_instance->activateWindow();
    return s_instance;
}

HelpWindow *HelpWindow::instance()
{
    return s_instance;
}

} // namespace shell
