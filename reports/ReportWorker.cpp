/*
 * Runs one job at a time on a QThread created by each start(), with a 100 ms timer sending
 * progress while it runs. The thread's finished signal and waitForResult() both lead to end(),
 * which stops the timer, joins and deletes the thread, drops the cancel function and emits
 * finished. m_run makes a late signal from an already ended job do nothing.
 */
#include "reports/ReportWorker.h"

#include <QThread>
#include <QTimer>

namespace reports {

ReportWorker::ReportWorker(QObject *parent)
    : QObject(parent)
    , m_poll(new QTimer(this))
{
    m_poll->setInterval(100);
    connect(m_poll, &QTimer::timeout, this, &ReportWorker::progress);
}

ReportWorker::~ReportWorker()
{
    if (!m_thread)
        return;
    if (m_cancel)
        m_cancel();
    m_thread->wait();
    delete m_thread;
}

bool ReportWorker::start(std::function<void()> job, std::function<void()> cancel)
{
    if (m_thread)
        return false;
    m_cancel = std::move(cancel);
    m_thread = QThread::create(std::move(job));
    // Queued from the worker: it may come after waitForResult() has ended this job already.
    connect(m_thread, &QThread::finished, this, [this, run = ++m_run] {
        if (run == m_run && m_thread)
            end();
    });
    m_poll->start();
    m_thread->start();
    return true;
}

void ReportWorker::cancel()
{
    if (m_thread && m_cancel)
        m_cancel();
}

void ReportWorker::waitForResult()
{
    if (m_thread)
        end();
}

void ReportWorker::end()
{
    m_poll->stop();
    m_thread->wait();
    delete m_thread;
    // The thread is cleared before finished is emitted, so listeners see isRunning() false and can
    // start again.
    m_thread = nullptr;
    m_cancel = {};
    emit finished();
}

} // namespace reports
