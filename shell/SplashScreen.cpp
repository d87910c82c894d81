#include "SplashScreen.h"

#include "MainWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace shell {

TFrmSplash::TFrmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TFrmSplash"));
    setFixedSize(480, 260);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(ShowMilliseconds);
    connect(Timer1, &QTimer::timeout, this, [this] { m_timedOut = true; });
}

void TFrmSplash::showAndWait()
{
    show();
    Timer1->start();
    while (!m_timedOut)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TFrmSplash::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(24, 62, 110));
    sky.setColorAt(1, QColor(10, 28, 52));
    p.fillRect(rect(), sky);
    p.setPen(QPen(QColor(120, 160, 210), 1));
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    QFont title = font();
    title.setPointSize(24);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(
        QRect(32, 30, 420, 50), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf16(ProgramTitle));

    QFont small = font();
    small.setPointSize(11);
    p.setFont(small);
    p.setPen(QColor(190, 210, 235));
    p.drawText(QRect(34, 82, 420, 24), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("钢筋下料单 · 断料计算 · 重量汇总"));
    p.drawText(QRect(0, 226, 460, 24), Qt::AlignRight | Qt::AlignVCenter,
        QString::fromUtf16(ProgramVersion));

    paintRebar(p, QRectF(40, 130, 400, 80));
}

// A ribbed bar with a bend-up at each end and its length dimension underneath.
void TFrmSplash::paintRebar(QPainter &p, const QRectF &area) const
{
    const qreal y = area.top() + 40;
    QPainterPath bar;
    bar.moveTo(area.left() + 14, area.top() + 6);
    bar.lineTo(area.left(), area.top() + 20);
    bar.lineTo(area.left(), y);
    bar.lineTo(area.right(), y);
    bar.lineTo(area.right(), area.top() + 20);
    bar.lineTo(area.right() - 14, area.top() + 6);
    p.setPen(QPen(QColor(200, 90, 60), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(bar);
    p.setPen(QPen(QColor(120, 40, 25), 1.5));
    for (qreal x = area.left() + 8; x < area.right() - 6; x += 9)
        p.drawLine(QPointF(x, y - 3.5), QPointF(x + 4, y + 3.5));

    const qreal dim = y + 26;
    p.setPen(QPen(QColor(190, 210, 235), 1));
    p.drawLine(QPointF(area.left(), dim), QPointF(area.right(), dim));
    p.drawLine(QPointF(area.left(), dim - 5), QPointF(area.left(), dim + 5));
    p.drawLine(QPointF(area.right(), dim - 5), QPointF(area.right(), dim + 5));
    QFont small = font();
    small.setPointSize(9);
    p.setFont(small);
    p.fillRect(QRectF(area.center().x() - 60, dim - 9, 120, 18), QColor(14, 36, 66));
    p.drawText(QRectF(area.center().x() - 60, dim - 9, 120, 18), Qt::AlignCenter,
        QStringLiteral("L=6000+2×6.25d"));
}

} // namespace shell
