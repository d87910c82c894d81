#pragma once

#include "library/ShapeDrawing.h"

#include <QColor>
#include <QFrame>
#include <QRectF>

namespace library {

// A view of one shape drawing: the document painted at a zoom, centred, on white, with a
// thin frame around the document area. Flat or with a sunken border; it reports clicks and
// double clicks and carries a tag and a text for whoever placed it (the thumbnails of the
// shape choice keep the shape's ID and "NID|formula" there).
class ShapeView : public QFrame
{
    Q_OBJECT

public:
    explicit ShapeView(QWidget *parent = nullptr);

    // Replaces the drawing; bytes that are no drawing leave the view empty (false).
    bool loadDrawing(const QByteArray &bytes, QString *error = nullptr);
    void setDrawing(const ShapeDrawing &drawing);
    void clearDrawing();
    const ShapeDrawing &drawing() const { return m_drawing; }
    // For changes made in place; the view repaints.
    ShapeDrawing &drawing();

    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    bool isFlat() const { return frameShape() == QFrame::NoFrame; }
    void setFlat(bool flat);
    QColor documentFrameColor() const { return m_frameColor; }
    void setDocumentFrameColor(const QColor &color);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

    // Where the document is painted, in widget coordinates.
    QRectF documentRect() const;

signals:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    qreal scale() const;

    ShapeDrawing m_drawing;
    int m_zoom = 100;
    QColor m_frameColor = Qt::black;
    int m_tag = 0;
    QString m_text;
    bool m_pressed = false;
};

} // namespace library
