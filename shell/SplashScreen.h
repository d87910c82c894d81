#pragma once

#include <QWidget>

class QTimer;

namespace shell {

// The start-up picture: program name, version and a bent bar, on a frameless window
// in the middle of the screen. Its timer fires once.
class TFrmSplash : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ShowMilliseconds = 600;

    explicit TFrmSplash(QWidget *parent = nullptr);

    bool timedOut() const { return m_timedOut; }
    // Shows the window and lets events run until the timer has fired.
    void showAndWait();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintRebar(QPainter &p, const QRectF &area) const;

    QTimer *Timer1 = nullptr;
    bool m_timedOut = false;
};

} // namespace shell
