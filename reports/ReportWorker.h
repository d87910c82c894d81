#pragma once

// The long work of a report window, off the GUI thread: one job at a time, its progress
// polled, cancellable, and waited for before the window goes.

#include <QObject>

#include <functional>

class QThread;
class QTimer;

namespace reports {

class ReportWorker : public QObject
{
    Q_OBJECT

public:
    explicit ReportWorker(QObject *parent = nullptr);
    // A running job is cancelled and waited for; finished() is not sent then.
    ~ReportWorker() override;

    // Runs `job` on a thread of its own; `cancel` asks it to stop early (it sets the flag
    // the job looks at). The job may outlive its window by the time it takes to see the
    // flag: it and `cancel` use only what they hold (values, shared pointers). False when a
    // job is running already.
    bool start(std::function<void()> job, std::function<void()> cancel = {});
    bool isRunning() const { return m_thread != nullptr; }
    void cancel();
    // Waits for a running job to end; finished() has been sent when this returns.
    void waitForResult();

signals:
    void progress(); // every tenth of a second while the job runs
    void finished(); // on this object's thread, once for every job started

private:
    void end();

    QThread *m_thread = nullptr;
    QTimer *m_poll = nullptr;
    std::function<void()> m_cancel;
    quint64 m_run = 0; // the job a late signal of a finished thread belongs to
};

} // namespace reports
