/*
 * Forwards a long operation's reports to a status label and a progress bar that the caller
 * supplies and that must outlive this object; the bar appears only between showProgress and
 * hideProgress.
 */
#include "MainProgress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

namespace shell {

MainProgress::MainProgress(QLabel *status, QProgressBar *bar)
    : m_status(status)
    , m_bar(bar)
{
}

QString MainProgress::statusText() const
{
    return m_status->text();
}

void MainProgress::setStatusText(const QString &text)
{
    m_status->setText(text);
}

void MainProgress::showProgress(int minimum, int maximum)
{
    m_bar->setRange(minimum, maximum);
    // Starting at the minimum keeps a reused bar from showing an earlier operation's value.
    m_bar->setValue(minimum);
    m_bar->show();
}

void MainProgress::setProgress(int value)
{
    m_bar->setValue(value);
}

void MainProgress::hideProgress()
{
    m_bar->hide();
}

void MainProgress::processEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace shell
