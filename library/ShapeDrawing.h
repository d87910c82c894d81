#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;
class QRectF;

namespace library {

// A shape drawing: an SVG document whose objects are its elements, named by their id.
// Text objects can be rewritten; painting goes through QSvgRenderer.
class ShapeDrawing
{
public:
    ShapeDrawing();
    ~ShapeDrawing();
    ShapeDrawing(const ShapeDrawing &other);
    ShapeDrawing &operator=(const ShapeDrawing &other);

    // Replaces the drawing; on bytes that are no SVG document the drawing becomes empty,
    // false is returned and `error` says why.
    bool load(const QByteArray &bytes, QString *error = nullptr);
    void clear();
    bool isEmpty() const;
    QByteArray toBytes() const; // the document as it stands, text changes included

    // Size at zoom 100 %, in pixels (from width/height, else the viewBox).
    QSizeF size() const;
    // The same in thousandths of a pixel.
    qint64 documentWidth() const;
    qint64 documentHeight() const;

    // Objects are found by their exact id (letter case counts).
    bool hasObject(const QString &name) const;
    void clearSelection();
    bool selectObject(const QString &name); // adds to the selection; false when not found
    QStringList selection() const;
    // Replaces the text of the first selected object by `lines` (one line per element of
    // the list). False, with nothing changed, when nothing is selected or the object
    // holds no text.
    bool setTextLines(const QStringList &lines);
    QStringList textLines(const QString &name) const;

    // Paints the document at `zoomPercent` with its top left corner at `origin`.
    void paint(QPainter &painter, int zoomPercent, QPointF origin = {}) const;
    // An image of the document's size at `zoomPercent`, on white.
    QImage render(int zoomPercent = 100) const;
    // The picture for a sheet cell: render(100) as JPEG.
    QByteArray renderJpeg() const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace library
