#pragma once

// A long preparation shown in a progress dialog once it has run for a while.

#include "barlist/Progress.h"

#include <QElapsedTimer>

#include <memory>

class QProgressDialog;
class QWidget;

namespace ui {

// Passes everything on to `forward` (the main window's status bar) and shows it in a modal
// progress dialog over `parent` too, once the work has taken longer than `showAfterMs` (seen
// when the work lets events run): short work never flashes a dialog. Windows are painted
// meanwhile; the user's input waits.
class ProgressDialogSink : public barlist::ProgressSink
{
public:
    ProgressDialogSink(QWidget *parent, barlist::ProgressSink &forward, const QString &title,
        int showAfterMs = 500);
    ~ProgressDialogSink() override;

    QString statusText() const override;
    void setStatusText(const QString &text) override;
    void showProgress(int minimum, int maximum) override;
    void setProgress(int value) override;
    void hideProgress() override;
    void processEvents() override;

    // A step that counts nothing: its text over a busy bar.
    void busy(const QString &text);
    // The work is done: the dialog goes (before what the work prepared shows).
    void close();
    QProgressDialog *dialog() const { return m_dialog.get(); }

private:
    barlist::ProgressSink &m_forward;
    std::unique_ptr<QProgressDialog> m_dialog;
    QElapsedTimer m_clock;
    int m_showAfter = 0;
    bool m_closed = false;
};

} // namespace ui
