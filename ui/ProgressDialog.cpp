/*
 * Each call goes to the wrapped sink first and is then mirrored in a QProgressDialog. Only
 * processEvents shows the dialog, once the timer passes the delay, and never after close.
 */
#include "ui/ProgressDialog.h"

#include <QProgressDialog>

#include <limits>

namespace ui {

ProgressDialogSink::ProgressDialogSink(
    QWidget *parent, barlist::ProgressSink &forward, const QString &title, int showAfterMs)
    : m_forward(forward)
    , m_dialog(std::make_unique<QProgressDialog>(parent))
{
    m_dialog->setObjectName(QStringLiteral("PreparingProgress"));
    m_dialog->setWindowTitle(title);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setCancelButton(nullptr); // the steps cannot stop half-way
    // One dialog for all the steps: reaching a step's end neither hides nor resets it.
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    // Shown by the clock below: the dialog's own restarts with every step.
    m_dialog->setMinimumDuration(std::numeric_limits<int>::max());
    m_dialog->setMinimumWidth(320);
    // The dialog starts as a busy bar until showProgress gives it a range.
    m_dialog->setRange(0, 0);
    m_showAfter = showAfterMs;
    m_clock.start();
}

ProgressDialogSink::~ProgressDialogSink() = default;

QString ProgressDialogSink::statusText() const
{
    return m_forward.statusText();
}

void ProgressDialogSink::setStatusText(const QString &text)
{
    m_forward.setStatusText(text);
    if (!text.isEmpty())
        m_dialog->setLabelText(text + QStringLiteral("…"));
}

void ProgressDialogSink::showProgress(int minimum, int maximum)
{
    m_forward.showProgress(minimum, maximum);
    // A maximum below the minimum becomes an empty range rather than an inverted one.
    m_dialog->setRange(minimum, std::max(minimum, maximum));
    m_dialog->setValue(minimum);
}

void ProgressDialogSink::setProgress(int value)
{
    m_forward.setProgress(value);
    // Values outside the range are clamped, so a step that overruns its count stays at full.
    m_dialog->setValue(std::clamp(value, m_dialog->minimum(), m_dialog->maximum()));
}

// The dialog stays up with its last value; only close hides it.
void ProgressDialogSink::hideProgress()
{
    m_forward.hideProgress();
}

void ProgressDialogSink::processEvents()
{
    // m_closed keeps a late processEvents from bringing the dialog back after close.
    if (!m_closed && !m_dialog->isVisible() && m_clock.elapsed() >= m_showAfter)
        m_dialog->show();
    m_forward.processEvents();
}

void ProgressDialogSink::busy(const QString &text)
{
    setStatusText(text);
    // Resets to a busy bar, so the previous step's count no longer shows.
    m_dialog->setRange(0, 0);
    processEvents();
}

void ProgressDialogSink::close()
{
    m_closed = true;
    m_dialog->hide();
}

} // namespace ui
