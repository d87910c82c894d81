#include "grid/SvgCheck.h"

#include "grid/GridClass.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <cmath>
#include <vector>

namespace grid {

namespace {

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// One element of the drawing, as far as references go.
struct Node
{
    int parent = -1;
    std::vector<int> children;
    QString link; // the id a <use> names
    qint64 expanded = -1; // elements once its <use> links are followed; -1: not known yet
    int useDepth = 0;
    bool visiting = false;
};

// Elements once every <use> is expanded, and the longest chain of <use> links; false on a
// loop or past the limits. Links are followed at most MaxSvgUseDepth deep, so the
// recursion is bounded by that times the element depth.
bool expand(std::vector<Node> &nodes, const QHash<QString, int> &ids, int index, int hops,
    QString *error)
{
    Node &node = nodes[size_t(index)];
    if (node.expanded >= 0)
        return true;
    if (node.visiting)
        return fail(error, QStringLiteral("图形中的 <use> 引用形成循环"));
    if (hops > MaxSvgUseDepth)
        return fail(error, QStringLiteral("图形中的 <use> 引用层次过深（上限 %1）").arg(MaxSvgUseDepth));
    node.visiting = true;
    qint64 total = 1;
    int depth = 0;
    auto add = [&](int other, int extraHop) {
        if (!expand(nodes, ids, other, hops + extraHop, error))
            return false;
        total += nodes[size_t(other)].expanded;
        depth = std::max(depth, nodes[size_t(other)].useDepth + extraHop);
        return total <= MaxSvgExpandedElements
            || fail(error,
                QStringLiteral("图形展开后的元素过多（上限 %1）").arg(MaxSvgExpandedElements));
    };
    for (const int child : std::vector<int>(node.children)) {
        if (!add(child, 0))
            return false;
    }
    if (!nodes[size_t(index)].link.isNull()) {
        const auto target = ids.constFind(nodes[size_t(index)].link);
        if (target != ids.constEnd() && !add(*target, 1))
            return false;
    }
    Node &done = nodes[size_t(index)];
    done.visiting = false;
    done.expanded = total;
    done.useDepth = depth;
    return true;
}

// The numbers in an attribute's text (a length, a list of points, path data).
bool numbersWithin(QStringView text, double limit)
{
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+')) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size()
            && (text[end].isDigit() || text[end] == u'.' || text[end] == u'e' || text[end] == u'E'
                || ((text[end] == u'-' || text[end] == u'+')
                    && (text[end - 1] == u'e' || text[end - 1] == u'E'))))
            ++end;
        bool ok = false;
        const double value = text.sliced(i, end - i).toDouble(&ok);
        if (ok && !(std::fabs(value) <= limit))
            return false;
        i = end;
    }
    return true;
}

// A reference that stays inside the drawing: "#id", or an embedded PNG or JPEG image.
bool isInside(QStringView link)
{
    link = link.trimmed();
    return link.startsWith(u'#') || link.startsWith(u"data:image/png;", Qt::CaseInsensitive)
        || link.startsWith(u"data:image/jpeg;", Qt::CaseInsensitive)
        || link.startsWith(u"data:image/jpg;", Qt::CaseInsensitive);
}

// Style text (an attribute or a <style> element): url() only to "#id", no @import.
bool styleStaysInside(QStringView style)
{
    if (style.contains(u"@import", Qt::CaseInsensitive))
        return false;
    for (qsizetype at = style.indexOf(u"url(", 0, Qt::CaseInsensitive); at >= 0;
         at = style.indexOf(u"url(", at + 4, Qt::CaseInsensitive)) {
        QStringView rest = style.sliced(at + 4).trimmed();
        if (rest.startsWith(u'\'') || rest.startsWith(u'"'))
            rest = rest.sliced(1);
        if (!rest.startsWith(u'#'))
            return false;
    }
    return true;
}

// A property's value in a style attribute ("font-size:12px;stroke-width:2").
QStringView styleValue(QStringView style, QStringView property)
{
    for (QStringView part : style.split(u';')) {
        const qsizetype colon = part.indexOf(u':');
        if (colon > 0 && part.first(colon).trimmed().compare(property, Qt::CaseInsensitive) == 0)
            return part.sliced(colon + 1).trimmed();
    }
    return {};
}

constexpr QStringView kCoordinateAttributes[] = {u"x", u"y", u"x1", u"y1", u"x2", u"y2", u"cx",
    u"cy", u"r", u"rx", u"ry", u"width", u"height", u"points", u"d", u"viewBox", u"transform",
    u"dx", u"dy"};

class Checker
{
public:
    explicit Checker(QString *error)
        : m_error(error)
    {
    }

    bool check(QByteArrayView bytes);

private:
    bool element(QXmlStreamReader &reader);
    bool image(QStringView link);

    QString *m_error;
    std::vector<Node> m_nodes;
    QHash<QString, int> m_ids;
    int m_current = -1;
    int m_depth = 0;
    int m_texts = 0;
    qsizetype m_textLength = 0;
    int m_images = 0;
    qint64 m_imagePixels = 0;
    bool m_inStyle = false;
};

bool Checker::check(QByteArrayView bytes)
{
    if (bytes.size() > MaxSvgBytes)
        return fail(m_error, QStringLiteral("图形数据过大"));
    QXmlStreamReader reader(QByteArray::fromRawData(bytes.data(), bytes.size()));
    QString rootName;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (m_depth == 0) {
                if (!rootName.isNull())
                    return fail(m_error, QStringLiteral("图形数据不是 SVG 文档"));
                rootName = reader.name().toString();
            }
            if (++m_depth > MaxSvgDepth)
                return fail(m_error, QStringLiteral("图形数据的层次过深"));
            if (!element(reader))
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --m_depth;
            m_inStyle = false;
            m_current = m_current >= 0 ? m_nodes[size_t(m_current)].parent : -1;
            break;
        case QXmlStreamReader::Characters:
            m_textLength += reader.text().size();
            if (m_textLength > MaxSvgTextLength)
                return fail(m_error, QStringLiteral("图形中的文字过长"));
            if (m_inStyle && !styleStaysInside(reader.text()))
                return fail(m_error, QStringLiteral("图形引用了外部内容"));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (reader.processingInstructionTarget() == u"xml-stylesheet")
                return fail(m_error, QStringLiteral("图形引用了外部内容"));
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return fail(m_error,
            QStringLiteral("图形数据不是有效的 SVG 文档（第 %1 行第 %2 列：%3）")
                .arg(reader.lineNumber())
                .arg(reader.columnNumber())
                .arg(reader.errorString()));
    if (rootName != u"svg")
        return fail(m_error, QStringLiteral("图形数据不是 SVG 文档"));
    if (m_nodes.empty() || !expand(m_nodes, m_ids, 0, 0, m_error))
        return m_nodes.empty();
    return m_nodes.front().useDepth <= MaxSvgUseDepth
        || fail(m_error, QStringLiteral("图形中的 <use> 引用层次过深（上限 %1）").arg(MaxSvgUseDepth));
}

bool Checker::element(QXmlStreamReader &reader)
{
    if (m_nodes.size() >= size_t(MaxSvgElements))
        return fail(m_error, QStringLiteral("图形的元素过多（上限 %1）").arg(MaxSvgElements));
    const int index = int(m_nodes.size());
    m_nodes.push_back({});
    m_nodes.back().parent = m_current;
    if (m_current >= 0)
        m_nodes[size_t(m_current)].children.push_back(index);
    m_current = index;

    const QStringView name = reader.name();
    m_inStyle = name == u"style";
    if (name == u"text" || name == u"tspan" || name == u"textArea") {
        if (++m_texts > MaxSvgTexts)
            return fail(m_error, QStringLiteral("图形中的文字元素过多（上限 %1）").arg(MaxSvgTexts));
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QStringView key = attribute.name();
        const QStringView value = attribute.value();
        if (key == u"id") {
            m_ids.insert(value.toString(), index);
        } else if (key == u"href") {
            if (!isInside(value))
                return fail(m_error, QStringLiteral("图形引用了外部文件或网址：%1").arg(value.left(80)));
            if (value.trimmed().startsWith(u'#')) {
                if (name == u"use")
                    m_nodes.back().link = value.trimmed().sliced(1).toString();
            } else if (!image(value)) {
                return false;
            }
        } else if (key == u"style") {
            if (!styleStaysInside(value))
                return fail(m_error, QStringLiteral("图形引用了外部内容"));
            const QStringView font = styleValue(value, u"font-size");
            const QStringView stroke = styleValue(value, u"stroke-width");
            if (!numbersWithin(font, MaxSvgFontSize) || !numbersWithin(stroke, MaxSvgStrokeWidth))
                return fail(m_error, QStringLiteral("图形中的字号或线宽超出范围"));
        } else if (key == u"font-size") {
            if (!numbersWithin(value, MaxSvgFontSize))
                return fail(m_error, QStringLiteral("图形中的字号超出范围（上限 %1）").arg(MaxSvgFontSize));
        } else if (key == u"stroke-width") {
            if (!numbersWithin(value, MaxSvgStrokeWidth))
                return fail(m_error, QStringLiteral("图形中的线宽超出范围（上限 %1）").arg(MaxSvgStrokeWidth));
        } else if (std::find(std::begin(kCoordinateAttributes), std::end(kCoordinateAttributes), key)
            != std::end(kCoordinateAttributes)) {
            if (!numbersWithin(value, MaxSvgCoordinate))
                return fail(m_error, QStringLiteral("图形中的坐标超出范围"));
        } else if (value.contains(u"url(", Qt::CaseInsensitive) && !styleStaysInside(value)) {
            return fail(m_error, QStringLiteral("图形引用了外部内容"));
        }
    }
    return true;
}

// An embedded image: its declared size, read from the header of the decoded bytes.
bool Checker::image(QStringView link)
{
    if (++m_images > MaxSvgImages)
        return fail(m_error, QStringLiteral("图形中的图片过多（上限 %1）").arg(MaxSvgImages));
    const qsizetype comma = link.indexOf(u',');
    if (comma < 0 || !link.first(comma).endsWith(u";base64", Qt::CaseInsensitive))
        return fail(m_error, QStringLiteral("图形中的图片不是 base64 数据"));
    const QByteArray data = QByteArray::fromBase64(link.sliced(comma + 1).toLatin1());
    const QSize size = rasterSize(data);
    if (size.isEmpty())
        return fail(m_error, QStringLiteral("图形中的图片无法识别"));
    m_imagePixels += qint64(size.width()) * size.height();
    if (m_imagePixels > MaxSvgImagePixels)
        return fail(m_error,
            QStringLiteral("图形中的图片过大（%1 × %2 像素）").arg(size.width()).arg(size.height()));
    return true;
}

} // namespace

bool checkSvg(QByteArrayView bytes, QString *error)
{
    return Checker(error).check(bytes);
}

bool isGzip(QByteArrayView bytes)
{
    return bytes.size() >= 2 && quint8(bytes[0]) == 0x1f && quint8(bytes[1]) == 0x8b;
}

QByteArray inflateCapped(QByteArrayView bytes, qsizetype limit, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    z_stream stream {};
    // 32 + 15: a gzip or a zlib header, found from the data.
    if (inflateInit2(&stream, 32 + 15) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    stream.avail_in = uInt(std::min<qsizetype>(bytes.size(), std::numeric_limits<uInt>::max()));
    QByteArray out;
    constexpr qsizetype kPiece = 64 * 1024;
    int status = Z_OK;
    while (status == Z_OK) {
        if (out.size() > limit) {
            inflateEnd(&stream);
            if (tooLarge)
                *tooLarge = true;
            return {};
        }
        const qsizetype used = out.size();
        out.resize(used + kPiece);
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + used);
        stream.avail_out = uInt(kPiece);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(used + kPiece - qsizetype(stream.avail_out));
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break; // the data ends before the stream does
        if (status == Z_BUF_ERROR)
            status = Z_OK;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return {};
    if (out.size() > limit) {
        if (tooLarge)
            *tooLarge = true;
        return {};
    }
    return out.isNull() ? QByteArray("") : out;
}

QSize rasterSize(QByteArrayView bytes, QByteArray *format)
{
    QByteArray copy = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray kind = reader.format();
    if (kind != "png" && kind != "jpeg" && kind != "bmp" && kind != "gif")
        return {};
    if (format)
        *format = kind;
    const QSize size = reader.size();
    return size.isValid() ? size : QSize();
}

QImage renderPicture(const QByteArray &bytes, QSize size, Qt::AspectRatioMode mode, int scale)
{
    // Nothing is decoded or drawn that has not passed the gate, whatever its way in.
    if (!GridClass::isSvg(bytes)) {
        QByteArray format;
        const QSize declared = rasterSize(bytes, &format);
        if (declared.isEmpty() || qint64(declared.width()) * declared.height() > MaxImagePixels)
            return {};
        QImage image = QImage::fromData(bytes, format.constData());
        return size.isValid() && !image.isNull() ? image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation) : image;
    }
    if (!checkSvg(bytes))
        return {};
    QSvgRenderer renderer(bytes);
    if (!size.isValid()) {
        size = renderer.defaultSize();
    } else if (mode == Qt::KeepAspectRatio) {
        const QSizeF natural = renderer.viewBoxF().size();
        if (natural.isEmpty())
            return {};
        size = natural.scaled(QSizeF(size), mode).toSize().expandedTo(QSize(1, 1));
    }
    size *= std::max(1, scale);
    // A drawing is a few hundred pixels wide; a forged size must not exhaust memory.
    if (!renderer.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > MaxImagePixels)
        return {};
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

QByteArray admitPicture(QByteArrayView bytes, QString *error)
{
    if (bytes.isEmpty())
        return QByteArray(""); // no picture
    if (isGzip(bytes)) {
        bool tooLarge = false;
        const QByteArray svg = inflateCapped(bytes, MaxSvgBytes, &tooLarge);
        if (svg.isNull()) {
            fail(error, tooLarge ? QStringLiteral("图形数据解压后过大") : QStringLiteral("图形的压缩数据损坏"));
            return {};
        }
        return checkSvg(svg, error) ? svg : QByteArray();
    }
    if (GridClass::isSvg(bytes))
        return checkSvg(bytes, error) ? bytes.toByteArray() : QByteArray();
    // Bytes of no format we decode are kept as they are: nothing ever decodes them.
    const QSize size = rasterSize(bytes);
    if (qint64(size.width()) * size.height() > MaxImagePixels) {
        fail(error, QStringLiteral("图片过大（%1 × %2 像素）").arg(size.width()).arg(size.height()));
        return {};
    }
    return bytes.toByteArray();
}

} // namespace grid
