#pragma once

#include "barlist/Progress.h"

class QLabel;
class QProgressBar;

namespace shell {

// Shows a long operation in the main window: its text in a status panel, its progress in
// the progress bar, which is visible only while the operation runs.
class MainProgress : public barlist::ProgressSink
{
public:
    MainProgress(QLabel *status, QProgressBar *bar);

    QString statusText() const override;
    void setStatusText(const QString &text) override;
    void showProgress(int minimum, int maximum) override;
    void setProgress(int value) override;
    void hideProgress() override;
    // Paints and runs timers, but holds back the user's input: a command started now
    // could close the document that is being worked on.
    void processEvents() override;

private:
    QLabel *m_status;
    QProgressBar *m_bar;
};

} // namespace shell
