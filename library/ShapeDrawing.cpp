#include "ShapeDrawing.h"

#include "grid/SvgCheck.h"

#include <QBuffer>
#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QImageWriter>
#include <QPainter>
#include <QRectF>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <algorithm>

#include <cmath>

namespace library {

namespace {

// Drawings wider or taller than this are refused: they are sketches of one bar.
constexpr double MaxSide = 4000;

QString localName(const QDomElement &element)
{
    const QString name = element.tagName();
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? name : name.mid(colon + 1);
}

// A length of the root element: a plain number, optionally in pixels; 0 when it is none.
double plainLength(QString text)
{
    text = text.trimmed();
    if (text.endsWith(QLatin1String("px")))
        text.chop(2);
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) && value > 0 ? value : 0;
}

// A length with a unit other than pixels, such as "40mm".
bool hasUnit(const QString &length)
{
    const QString text = length.trimmed();
    return !text.isEmpty() && text.back().isLetter() && !text.endsWith(QLatin1String("px"));
}

} // namespace

struct ShapeDrawing::Data
{
    QDomDocument document;
    QHash<QString, QDomElement> objects; // by id, the first element in document order
    QStringList selection;
    QSizeF size;
    mutable std::unique_ptr<QSvgRenderer> renderer; // made again after a change

    // Every element with an id, the first in document order for each id; made again after
    // a change, since rewriting a text removes the elements inside it.
    void index()
    {
        objects.clear();
        QDomElement element = document.documentElement();
        while (!element.isNull()) {
            const QString id = element.attribute(QStringLiteral("id"));
            if (!id.isEmpty() && !objects.contains(id))
                objects.insert(id, element);
            // Depth first without recursion: the first child, else the next sibling of the
            // nearest ancestor that has one.
            QDomElement next = element.firstChildElement();
            while (next.isNull() && !element.isNull()) {
                next = element.nextSiblingElement();
                if (next.isNull())
                    element = element.parentNode().toElement();
            }
            element = next;
        }
    }

    QSvgRenderer &svg() const
    {
        if (!renderer)
            renderer = std::make_unique<QSvgRenderer>(document.toByteArray(-1));
        return *renderer;
    }
};

ShapeDrawing::ShapeDrawing()
    : d(std::make_unique<Data>())
{
}

ShapeDrawing::~ShapeDrawing() = default;

ShapeDrawing::ShapeDrawing(const ShapeDrawing &other)
    : d(std::make_unique<Data>())
{
    *this = other;
}

ShapeDrawing &ShapeDrawing::operator=(const ShapeDrawing &other)
{
    if (this != &other) {
        // A deep copy, so that writing values into one drawing leaves the other as it was.
        if (other.isEmpty())
            clear();
        else
            load(other.toBytes());
        d->selection = other.d->selection;
    }
    return *this;
}

void ShapeDrawing::clear()
{
    d = std::make_unique<Data>();
}

bool ShapeDrawing::isEmpty() const
{
    return d->document.isNull();
}

bool ShapeDrawing::load(const QByteArray &bytes, QString *error)
{
    clear();
    const auto fail = [&](const QString &why) {
        clear();
        if (error)
            *error = why;
        return false;
    };
    QString why;
    if (!grid::checkSvg(bytes, &why))
        return fail(why);
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(bytes, false, &message, &line, &column))
        return fail(QStringLiteral("图形数据不是有效的 SVG 文档（第 %1 行第 %2 列：%3）")
                        .arg(line)
                        .arg(column)
                        .arg(message));
    const QDomElement root = document.documentElement();
    if (localName(root) != QLatin1String("svg"))
        return fail(QStringLiteral("图形数据不是 SVG 文档"));

    d->document = document;
    // The renderer takes the bytes as they came; only a changed document is written out
    // for it again.
    d->renderer = std::make_unique<QSvgRenderer>(bytes);
    QSizeF size(plainLength(root.attribute(QStringLiteral("width"))),
        plainLength(root.attribute(QStringLiteral("height"))));
    if (hasUnit(root.attribute(QStringLiteral("width")))
        || hasUnit(root.attribute(QStringLiteral("height")))) {
        // Millimetres, points and the like: the renderer knows them.
        size = d->svg().isValid() ? QSizeF(d->svg().defaultSize()) : QSizeF();
    }
    if (size.width() <= 0 || size.height() <= 0) {
        const QStringList box
            = root.attribute(QStringLiteral("viewBox"))
                  .split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
        if (box.size() == 4)
            size = QSizeF(plainLength(box[2]), plainLength(box[3]));
    }
    if (size.width() <= 0 || size.height() <= 0 || !d->svg().isValid())
        return fail(QStringLiteral("图形数据没有可用的尺寸或无法显示"));
    if (size.width() > MaxSide || size.height() > MaxSide)
        return fail(QStringLiteral("图形尺寸过大"));
    d->size = size;
    d->index();
    return true;
}

QByteArray ShapeDrawing::toBytes() const
{
    return isEmpty() ? QByteArray() : d->document.toByteArray(-1);
}

QSizeF ShapeDrawing::size() const
{
    return d->size;
}

qint64 ShapeDrawing::documentWidth() const
{
    return qint64(std::llround(d->size.width() * 1000));
}

qint64 ShapeDrawing::documentHeight() const
{
    return qint64(std::llround(d->size.height() * 1000));
}

bool ShapeDrawing::hasObject(const QString &name) const
{
    return d->objects.contains(name);
}

void ShapeDrawing::clearSelection()
{
    d->selection.clear();
}

bool ShapeDrawing::selectObject(const QString &name)
{
    if (!hasObject(name))
        return false;
    if (!d->selection.contains(name))
        d->selection << name;
    return true;
}

QStringList ShapeDrawing::selection() const
{
    return d->selection;
}

bool ShapeDrawing::setTextLines(const QStringList &lines)
{
    if (d->selection.isEmpty())
        return false;
    QDomElement text = d->objects.value(d->selection.front());
    if (localName(text) != QLatin1String("text"))
        return false;
    while (!text.firstChild().isNull())
        text.removeChild(text.firstChild());
    // The first line takes the object's own position; each further one starts a line
    // below it at the same left edge.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == 0) {
            text.appendChild(d->document.createTextNode(lines[i]));
            continue;
        }
        QDomElement span = d->document.createElement(QStringLiteral("tspan"));
        span.setAttribute(
            QStringLiteral("x"), text.attribute(QStringLiteral("x"), QStringLiteral("0")));
        span.setAttribute(QStringLiteral("dy"), QStringLiteral("1.2em"));
        span.appendChild(d->document.createTextNode(lines[i]));
        text.appendChild(span);
    }
    d->index();
    d->renderer.reset();
    return true;
}

QStringList ShapeDrawing::textLines(const QString &name) const
{
    const QDomElement text = d->objects.value(name);
    if (text.isNull() || localName(text) != QLatin1String("text"))
        return {};
    QStringList lines;
    for (QDomNode node = text.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isText())
            lines << node.nodeValue();
        else if (node.isElement())
            lines << node.toElement().text();
    }
    return lines;
}

void ShapeDrawing::paint(QPainter &painter, int zoomPercent, QPointF origin) const
{
    if (isEmpty())
        return;
    const double scale = zoomPercent / 100.0;
    d->svg().render(&painter, QRectF(origin, d->size * scale));
}

QImage ShapeDrawing::render(int zoomPercent) const
{
    if (isEmpty())
        return {};
    // The document's size at this zoom, rounded to whole pixels.
    const QSize pixels(int(std::lround(documentWidth() / 1000.0 * zoomPercent / 100.0)),
        int(std::lround(documentHeight() / 1000.0 * zoomPercent / 100.0)));
    QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(painter, zoomPercent);
    painter.end();
    return image;
}

QByteArray ShapeDrawing::renderJpeg() const
{
    const QImage image = render(100);
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(92);
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace library
