#include "MainIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <functional>

namespace shell {

namespace {

constexpr int Size = 20;
const QColor Ink(40, 40, 40);
const QColor Steel(150, 40, 30);

QIcon drawn(const std::function<void(QPainter &)> &draw)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return QIcon(pixmap);
}

void page(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(120, 120, 120), 1));
    for (qreal y = r.top() + 3; y < r.bottom() - 1; y += 3)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

// Three rows of a sheet; `marked` is drawn highlighted.
void rows(QPainter &p, int marked)
{
    p.setPen(QPen(Ink, 1));
    for (int i = 0; i < 3; ++i) {
        p.setBrush(i == marked ? QColor(255, 255, 0) : QColor(Qt::white));
        p.drawRect(QRectF(1.5, 2.5 + i * 5, 12, 5));
    }
}

void sign(QPainter &p, const QColor &color, bool plus)
{
    p.setPen(QPen(color, 2.5, Qt::SolidLine, Qt::RoundCap));
    if (plus) {
        p.drawLine(QPointF(16, 11), QPointF(16, 19));
        p.drawLine(QPointF(12, 15), QPointF(20, 15));
    } else {
        p.drawLine(QPointF(12.5, 11.5), QPointF(19, 18));
        p.drawLine(QPointF(19, 11.5), QPointF(12.5, 18));
    }
}

QIcon preview()
{
    return drawn([](QPainter &p) {
        page(p, QRectF(2.5, 1.5, 11, 15));
        p.setPen(QPen(Ink, 1.5));
        p.setBrush(QColor(200, 230, 255, 200));
        p.drawEllipse(QPointF(12, 12), 4, 4);
        p.setPen(QPen(Ink, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15, 15), QPointF(18.5, 18.5));
    });
}

QIcon print()
{
    return drawn([](QPainter &p) {
        page(p, QRectF(5.5, 1.5, 9, 8));
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(190, 190, 190));
        p.drawRoundedRect(QRectF(1.5, 8.5, 17, 7), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 13.5, 9, 5));
        p.setBrush(QColor(0, 170, 0));
        p.drawEllipse(QPointF(15.5, 10.8), 0.9, 0.9);
    });
}

QIcon cut()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(Ink, 1.5));
        p.drawLine(QPointF(6, 2), QPointF(12.5, 13));
        p.drawLine(QPointF(14, 2), QPointF(7.5, 13));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(180, 0, 0), 1.8));
        p.drawEllipse(QPointF(6, 15.5), 3, 3);
        p.drawEllipse(QPointF(14, 15.5), 3, 3);
    });
}

QIcon copy()
{
    return drawn([](QPainter &p) {
        page(p, QRectF(2.5, 1.5, 10, 12));
        page(p, QRectF(7.5, 6.5, 10, 12));
    });
}

QIcon paste()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(190, 140, 70));
        p.drawRoundedRect(QRectF(2.5, 2.5, 12, 16), 1.5, 1.5);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(5.5, 1.5, 6, 3));
        page(p, QRectF(8.5, 7.5, 9, 11));
    });
}

QIcon properties()
{
    return drawn([](QPainter &p) {
        page(p, QRectF(3.5, 1.5, 13, 17));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 90, 200));
        p.drawEllipse(QPointF(14, 15), 4.5, 4.5);
        p.setPen(QPen(Qt::white, 1.6));
        p.drawLine(QPointF(14, 14), QPointF(14, 17.5));
        p.drawPoint(QPointF(14, 12.2));
    });
}

// A bar bent up at both ends with hooks: the shape library.
QIcon shape()
{
    return drawn([](QPainter &p) {
        QPainterPath bar;
        bar.moveTo(4, 4);
        bar.lineTo(2, 6);
        bar.lineTo(2, 15);
        bar.lineTo(18, 15);
        bar.lineTo(18, 6);
        bar.lineTo(16, 4);
        p.setPen(QPen(Steel, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(bar);
    });
}

QIcon insertRow()
{
    return drawn([](QPainter &p) {
        rows(p, 1);
        p.setPen(QPen(QColor(0, 120, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(15, 10), QPointF(19, 7));
        p.drawLine(QPointF(15, 10), QPointF(19, 13));
    });
}

QIcon addRow()
{
    return drawn([](QPainter &p) {
        rows(p, 2);
        sign(p, QColor(0, 140, 0), true);
    });
}

QIcon deleteRow()
{
    return drawn([](QPainter &p) {
        rows(p, 1);
        sign(p, QColor(200, 0, 0), false);
    });
}

QIcon exit()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(170, 110, 60));
        p.drawRect(QRectF(3.5, 1.5, 9, 17));
        p.setPen(QPen(QColor(200, 0, 0), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(9, 10), QPointF(18.5, 10));
        p.drawLine(QPointF(15.5, 7), QPointF(18.5, 10));
        p.drawLine(QPointF(15.5, 13), QPointF(18.5, 10));
    });
}

// A workbook: a green sheet with a white cross.
QIcon workbook()
{
    return drawn([](QPainter &p) {
        page(p, QRectF(6.5, 1.5, 12, 17));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 120, 60));
        p.drawRoundedRect(QRectF(1.5, 5.5, 11, 10), 1.5, 1.5);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4.5, 8), QPointF(9.5, 13));
        p.drawLine(QPointF(9.5, 8), QPointF(4.5, 13));
    });
}

} // namespace

QIcon toolIcon(const QString &name, const QStyle *style)
{
    static const QHash<QString, QStyle::StandardPixmap> standard {
        {QStringLiteral("TBBtnNew"), QStyle::SP_FileIcon},
        {QStringLiteral("TBBtnOpen"), QStyle::SP_DialogOpenButton},
        {QStringLiteral("TBBtnSave"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("TbtnUndo"), QStyle::SP_ArrowBack},
        {QStringLiteral("TbtnRedo"), QStyle::SP_ArrowForward},
        {QStringLiteral("TBbarRefurbish"), QStyle::SP_BrowserReload},
    };
    static const QHash<QString, QIcon (*)()> painted {
        {QStringLiteral("TBBtnPreview"), preview},
        {QStringLiteral("TBbtnPrint"), print},
        {QStringLiteral("TBbtnCut"), cut},
        {QStringLiteral("TBbtnCopy"), copy},
        {QStringLiteral("TBbtnPause"), paste},
        {QStringLiteral("TBbtnPro"), properties},
        {QStringLiteral("TBbtnGjGcl"), shape},
        {QStringLiteral("TBtnInsRow"), insertRow},
        {QStringLiteral("TbtnAddrow"), addRow},
        {QStringLiteral("TbtnDelrow"), deleteRow},
        {QStringLiteral("TBbtnExit"), exit},
        {QStringLiteral("ToolExcel"), workbook},
    };
    if (const auto it = standard.find(name); it != standard.end() && style)
        return style->standardIcon(*it);
    if (const auto it = painted.find(name); it != painted.end())
        return (*it)();
    return {};
}

} // namespace shell
