/*
 * Paints one ShapeDrawing centred on a white contents area, with a one-pixel frame around it, and
 * shrinks it below the chosen zoom when it would not fit. Left-button mouse events become the
 * clicked and doubleClicked signals. Every setter schedules a repaint. So does the non-const
 * drawing() accessor: the paint runs later, after the caller has made its changes.
 */
#include "library/ShapeView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace library {

ShapeView::ShapeView(QWidget *parent)
    : QFrame(parent)
{
    setFlat(true);
    setAutoFillBackground(false);
}

bool ShapeView::loadDrawing(const QByteArray &bytes, QString *error)
{
    const bool ok = m_drawing.load(bytes, error);
    update();
    return ok;
}

void ShapeView::setDrawing(const ShapeDrawing &drawing)
{
    m_drawing = drawing;
    update();
}

void ShapeView::clearDrawing()
{
    m_drawing.clear();
    update();
}

ShapeDrawing &ShapeView::drawing()
{
    update();
    return m_drawing;
}

void ShapeView::setZoom(int percent)
{
    // Zero or negative percentages become 1, so the zoom never reaches zero.
    m_zoom = std::max(1, percent);
    update();
}

void ShapeView::setFlat(bool flat)
{
    // The classic two-pixel sunken border reads as "pressed in" on a white drawing too.
    setFrameStyle(flat ? QFrame::NoFrame : QFrame::WinPanel | QFrame::Sunken);
    update();
}

void ShapeView::setDocumentFrameColor(const QColor &color)
{
    m_frameColor = color;
    update();
}

// The zoom asked for, unless the document would not fit inside its frame: then as large
// as fits, so that no drawing is ever cut off.
qreal ShapeView::scale() const
{
    const QSizeF size = m_drawing.size();
    // One pixel off each side leaves room for the frame drawn outside the document.
    const QRectF room = QRectF(contentsRect()).adjusted(1, 1, -1, -1);
    qreal scale = m_zoom / 100.0;
    if (size.width() > 0 && size.height() > 0)
        scale = std::min({scale, room.width() / size.width(), room.height() / size.height()});
    // The floor keeps the scale positive when the widget leaves no room at all.
    return std::max(scale, 0.01);
}

QRectF ShapeView::documentRect() const
{
    if (m_drawing.isEmpty())
        return {};
    const QSizeF size = m_drawing.size() * scale();
    QRectF rect(QPointF(), size);
    rect.moveCenter(QRectF(contentsRect()).center());
    return rect;
}

void ShapeView::paintEvent(QPaintEvent *event)
{
    {
        // The painter lives in its own block so that it has ended before QFrame::paintEvent opens
        // another on the same widget.
        QPainter painter(this);
        painter.fillRect(contentsRect(), Qt::white);
        if (!m_drawing.isEmpty()) {
            const QRectF area = documentRect();
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setClipRect(contentsRect());
            painter.translate(area.topLeft());
            painter.scale(scale(), scale());
            // The scale is already on the painter, so the drawing paints at 100 percent.
            m_drawing.paint(painter, 100);
            painter.restore();
            // One pixel just outside the document.
            painter.setPen(QPen(m_frameColor, 1));
            painter.setBrush(Qt::NoBrush);
            // restore() has dropped antialiasing, and growing the rectangle one pixel left and up
            // places the pen around the document.
            const QRect frame = area.toAlignedRect().adjusted(-1, -1, 0, 0);
            painter.drawRect(frame);
        }
    }
    QFrame::paintEvent(event); // the border over everything
}

void ShapeView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QFrame::mousePressEvent(event);
}

void ShapeView::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the widget, or with another button, cancels the click.
    const bool click = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    m_pressed = false;
    QFrame::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

void ShapeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mouseDoubleClickEvent(event);
        return;
    }
    // Left double clicks are not passed on. They leave m_pressed false, so the release that
    // follows emits no second clicked.
    emit doubleClicked();
}

} // namespace library
