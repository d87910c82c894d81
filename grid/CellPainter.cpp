#include "grid/CellPainter.h"
#include "grid/QrCode.h"
#include "grid/SvgCheck.h"

#include "grid/SymbolFont.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextOption>

#include <algorithm>

namespace grid {

namespace {

constexpr int kPadding = 2; // between a cell's edge and its text
constexpr int kButtonWidth = 17;
constexpr int kButtonHeight = 20;
constexpr qreal kSelectionTint = 0.3;
constexpr qreal kMinNumberPoints = 5;
constexpr qreal kShrinkMargin = 0.97; // a shrunk text keeps clear of rounding at small sizes
constexpr int kPixmapCacheKiB = 64 * 1024;
constexpr int kSvgCacheCount = 256;
constexpr int kCodeCacheKiB = 4 * 1024;
const QColor kScreenGridLine(0xd4, 0xd4, 0xd4);

// General alignment puts numbers to the right and all other text to the left.
bool looksNumeric(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    if (!c.isDigit() && c != u'-' && c != u'+' && c != u'.')
        return false;
    bool ok = false;
    (void)text.toDouble(&ok);
    return ok;
}

QColor blend(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

bool hasBorders(const CellStyle &style)
{
    return std::any_of(style.borders.begin(), style.borders.end(),
        [](const Border &b) { return b.style != LineStyle::None; });
}

void drawBorderLine(
    QPainter &p, const Border &border, QPoint from, QPoint to, bool vertical, bool black)
{
    const QColor color = black ? QColor(Qt::black) : QColor::fromRgba(border.color);
    auto pen = [&color](int width, Qt::PenStyle style) {
        return QPen(color, width, style, Qt::SquareCap);
    };
    switch (border.style) {
    case LineStyle::None:
        return;
    case LineStyle::Thin:
        p.setPen(pen(1, Qt::SolidLine));
        break;
    case LineStyle::Medium:
        p.setPen(pen(2, Qt::SolidLine));
        break;
    case LineStyle::Thick:
        p.setPen(pen(3, Qt::SolidLine));
        break;
    case LineStyle::Dashed:
        p.setPen(pen(1, Qt::DashLine));
        break;
    case LineStyle::Dotted:
        p.setPen(pen(1, Qt::DotLine));
        break;
    case LineStyle::Double: {
        p.setPen(pen(1, Qt::SolidLine));
        const QPoint off = vertical ? QPoint(1, 0) : QPoint(0, 1);
        p.drawLine(from - off, to - off);
        p.drawLine(from + off, to + off);
        return;
    }
    }
    p.drawLine(from, to);
}

QRect alignedRect(Qt::Alignment align, const QSize &size, const QRect &area)
{
    int x = area.x(), y = area.y();
    if (align & Qt::AlignRight)
        x = area.right() + 1 - size.width();
    else if (align & Qt::AlignHCenter)
        x += (area.width() - size.width()) / 2;
    if (align & Qt::AlignBottom)
        y = area.bottom() + 1 - size.height();
    else if (align & Qt::AlignVCenter)
        y += (area.height() - size.height()) / 2;
    return QRect(QPoint(x, y), size);
}

} // namespace

CellPainter::CellPainter(const GridClass *grid, Medium medium)
    : m_grid(grid)
    , m_medium(medium)
{
    m_pixmaps.setMaxCost(kPixmapCacheKiB);
    m_svgs.setMaxCost(kSvgCacheCount);
    m_codes.setMaxCost(kCodeCacheKiB);
}

CellPainter::~CellPainter() = default;

void CellPainter::setGrid(const GridClass *grid)
{
    m_grid = grid;
    clearPictures();
}

void CellPainter::clearPictures()
{
    m_pixmaps.clear();
    m_svgs.clear();
}

Qt::Alignment CellPainter::alignment(const CellStyle &style, QStringView text, bool generalCentres)
{
    Qt::Alignment a;
    switch (style.hAlign) {
    case HAlign::General:
        a = generalCentres ? Qt::AlignHCenter : looksNumeric(text) ? Qt::AlignRight : Qt::AlignLeft;
        break;
    case HAlign::Left:
        a = Qt::AlignLeft;
        break;
    case HAlign::Center:
        a = Qt::AlignHCenter;
        break;
    case HAlign::Right:
        a = Qt::AlignRight;
        break;
    }
    switch (style.vAlign) {
    case VAlign::Center:
        return a | Qt::AlignVCenter;
    case VAlign::Top:
        return a | Qt::AlignTop;
    case VAlign::Bottom:
        return a | Qt::AlignBottom;
    }
    return a | Qt::AlignVCenter;
}

QFont CellPainter::font(const CellStyle &style) const
{
    QFont font(style.fontName.isEmpty() ? m_grid->defaultFontName() : style.fontName);
    const int size = style.fontSize > 0 ? style.fontSize : m_grid->defaultFontSize();
    if (fontScale == 1)
        font.setPointSize(size);
    else
        font.setPointSizeF(size * fontScale);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strikeOut);
    // On paper text takes the same room at every resolution: the preview shows what
    // prints.
    if (m_medium == Medium::Paper)
        font.setHintingPreference(QFont::PreferNoHinting);
    return withGradeSymbols(font);
}

const QFont &CellPainter::cachedFont(const CellStyle &style)
{
    auto it = m_fonts.find(&style);
    if (it == m_fonts.end())
        it = m_fonts.insert(&style, font(style));
    return *it;
}

QColor CellPainter::background(const QPoint &cell, const CellStyle &style) const
{
    if (monochrome)
        return Qt::white;
    QColor color = style.backgroundColor();
    if (cellColor)
        color = cellColor(cell.x(), cell.y(), color);
    return color.isValid() ? color : palette.color(QPalette::Base);
}

QColor CellPainter::textColor(const CellStyle &style) const
{
    return monochrome ? QColor(Qt::black) : QColor::fromRgba(style.fontColor);
}

bool CellPainter::showsButton(const QPoint &cell) const
{
    if (m_medium != Medium::Screen)
        return false;
    if (hasButton)
        return hasButton(cell.x(), cell.y());
    return m_grid->kind(cell.x(), cell.y()) == CellKind::Button;
}

QRect CellPainter::buttonRect(const QRect &cellRect)
{
    // Inside the cell, clear of its grid lines at the right and bottom.
    const int w = std::min(kButtonWidth, cellRect.width() / 2);
    const int h = std::min(kButtonHeight, cellRect.height() - 1);
    return QRect(cellRect.right() - w, cellRect.top() + (cellRect.height() - 1 - h) / 2, w, h);
}

QString CellPainter::headerText(const QPoint &cell) const
{
    QString text = m_grid->text(cell.x(), cell.y());
    if (text.isEmpty() && cell.x() == 0 && m_grid->fixedColumns() > 0
        && cell.y() >= m_grid->fixedRows())
        text = QString::number(cell.y() - m_grid->fixedRows() + 1); // data rows count from 1
    return text;
}

bool CellPainter::isFixed(const QPoint &cell) const
{
    return cell.x() < m_grid->fixedColumns() || cell.y() < m_grid->fixedRows();
}

void CellPainter::paintBlock(QPainter &p, const QRect &cells, const QList<QRect> &merges,
    const SpanRect &spanRect, const QRectF &clip)
{
    if (cells.isEmpty() || clip.isEmpty())
        return;
    p.save();
    p.setClipRect(clip);
    QList<QRect> touching;
    for (const QRect &m : merges)
        if (m.intersects(cells))
            touching.append(m);
    std::vector<bool> mergeDone(size_t(touching.size()), false);
    m_fonts.clear();
    m_bordered.clear();
    m_lined.clear();
    for (int r = cells.top(); r <= cells.bottom(); ++r) {
        for (int c = cells.left(); c <= cells.right(); ++c) {
            QRect span(c, r, 1, 1);
            for (qsizetype i = 0; i < touching.size(); ++i) {
                if (touching[i].contains(c, r)) {
                    span = mergeDone[size_t(i)] ? QRect() : touching[i];
                    mergeDone[size_t(i)] = true;
                    break;
                }
            }
            if (span.isEmpty())
                continue;
            const QRect rect = spanRect(span);
            if (rect.width() <= 0 || rect.height() <= 0)
                continue;
            if (isFixed(span.topLeft()))
                paintFixedCell(p, span.topLeft(), rect);
            else
                paintBodyCell(p, span.topLeft(), rect);
        }
    }
    // On paper the grid lines lie on the cells' edges, so they come after every cell's
    // background; borders last, so that no neighbour's background covers them.
    paintPaperLines(p);
    const bool black = monochrome;
    for (const auto &b : m_bordered) {
        const QRect &r = b.rect;
        const auto &borders = b.style->borders;
        // A cell's left and top edges are its neighbours' grid lines, except at the
        // grid's own edges.
        const QPoint tl(
            b.cell.x() == 0 ? r.left() : r.left() - 1, b.cell.y() == 0 ? r.top() : r.top() - 1);
        const QPoint br(r.right(), r.bottom());
        drawBorderLine(p, borders[LeftSide], tl, QPoint(tl.x(), br.y()), true, black);
        drawBorderLine(p, borders[TopSide], tl, QPoint(br.x(), tl.y()), false, black);
        drawBorderLine(p, borders[RightSide], QPoint(br.x(), tl.y()), br, true, black);
        drawBorderLine(p, borders[BottomSide], QPoint(tl.x(), br.y()), br, false, black);
    }
    m_fonts.clear();
    p.restore();
}

void CellPainter::paintGridLines(QPainter &p, const QRect &rect)
{
    const QColor color = m_medium == Medium::Screen && !monochrome ? kScreenGridLine : Qt::black;
    if (gridLineWidth <= 0) {
        p.setPen(color);
        p.drawLine(rect.topRight(), rect.bottomRight());
        p.drawLine(rect.bottomLeft(), rect.bottomRight());
        return;
    }
    // On paper the line lies on the cell's far edges, half inside and half beyond.
    QPen pen(color, gridLineWidth, Qt::SolidLine, Qt::SquareCap);
    p.setPen(pen);
    const QRectF r(rect);
    p.drawLine(QPointF(r.right(), r.top()), QPointF(r.right(), r.bottom()));
    p.drawLine(QPointF(r.left(), r.bottom()), QPointF(r.right(), r.bottom()));
}

void CellPainter::paintPaperLines(QPainter &p)
{
    if (m_lined.empty())
        return;
    // Every cell's right and bottom edges, joined into one line where they meet end to end:
    // a page is a few dozen long lines instead of two short ones per cell.
    struct Segment
    {
        qreal at, from, to;
        bool operator<(const Segment &o) const
        {
            return at < o.at || (at == o.at && from < o.from);
        }
    };
    std::vector<Segment> across, down;
    across.reserve(m_lined.size());
    down.reserve(m_lined.size());
    for (const QRect &rect : m_lined) {
        const QRectF r(rect);
        across.push_back({r.bottom(), r.left(), r.right()});
        down.push_back({r.right(), r.top(), r.bottom()});
    }
    QList<QLineF> lines;
    auto join = [&lines](std::vector<Segment> &segments, bool horizontal) {
        std::sort(segments.begin(), segments.end());
        Segment run = segments.front();
        auto flush = [&] {
            lines.append(horizontal ? QLineF(run.from, run.at, run.to, run.at)
                                    : QLineF(run.at, run.from, run.at, run.to));
        };
        for (size_t i = 1; i < segments.size(); ++i) {
            const Segment &s = segments[i];
            if (s.at == run.at && s.from <= run.to) {
                run.to = std::max(run.to, s.to);
            } else {
                flush();
                run = s;
            }
        }
        flush();
    };
    join(across, true);
    join(down, false);
    p.setPen(QPen(Qt::black, gridLineWidth, Qt::SolidLine, Qt::SquareCap));
    p.drawLines(lines);
}

void CellPainter::paintPaperBackground(
    QPainter &p, const QPoint &cell, const CellStyle &style, const QRect &rect)
{
    // The paper is white already.
    const QColor fill = background(cell, style);
    if (fill.isValid() && fill != QColor(Qt::white) && fill.alpha() > 0)
        p.fillRect(rect, fill);
}

void CellPainter::paintFixedCell(QPainter &p, const QPoint &cell, const QRect &rect)
{
    const CellStyle &style = m_grid->style(cell.x(), cell.y());
    if (m_medium == Medium::Screen) {
        p.fillRect(rect, palette.color(QPalette::Button));
        p.setPen(palette.color(QPalette::Light));
        p.drawLine(rect.topLeft(), QPoint(rect.right() - 1, rect.top()));
        p.drawLine(rect.topLeft(), QPoint(rect.left(), rect.bottom() - 1));
        p.setPen(palette.color(QPalette::Dark));
        p.drawLine(rect.topRight(), rect.bottomRight());
        p.drawLine(rect.bottomLeft(), rect.bottomRight());
    } else {
        paintPaperBackground(p, cell, style, rect);
        if (gridLines)
            m_lined.push_back(rect);
    }

    QString text = headerText(cell);
    if (text.isEmpty())
        return;
    const bool number = m_grid->text(cell.x(), cell.y()).isEmpty();
    // A fixed cell follows only an alignment of its own: the column's is for the cells
    // below it.
    CellStyle own = m_grid->hasOwnStyle(cell.x(), cell.y()) ? style : CellStyle {};
    own.vAlign = style.vAlign;
    QFont font = cachedFont(style);
    const QRectF inner(rect.adjusted(1, 1, -2, -2)); // fixed cells are narrow: less padding
    if (!style.wrap && !text.contains(u'\n')) {
        // A long row number gets a smaller font, and so does a long caption on paper,
        // where nothing can show the rest; on screen a caption loses its end.
        if (number || m_medium == Medium::Paper)
            shrinkToWidth(p.device(), font, text, inner.width());
        const QFontMetricsF metrics(font, p.device());
        if (metrics.horizontalAdvance(text) > inner.width())
            text = metrics.elidedText(text, number ? Qt::ElideLeft : Qt::ElideRight, inner.width());
    }
    p.setFont(font);
    p.setPen(textColor(style));
    QTextOption option(alignment(own, text, true));
    option.setWrapMode(
        style.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    p.drawText(inner, text, option);
}

// Makes `font` smaller until `text` fits `width`, down to the smallest readable size; false
// when even that is too wide. Widths do not scale evenly with the size (hinting, and the
// tiny sizes paper is measured at), so the estimate is checked and stepped down again.
bool CellPainter::shrinkToWidth(
    QPaintDevice *device, QFont &font, const QString &text, qreal width) const
{
    const qreal smallest = kMinNumberPoints * fontScale;
    for (int step = 0; step < 16; ++step) {
        const qreal advance = QFontMetricsF(font, device).horizontalAdvance(text);
        if (advance <= width)
            return true;
        if (font.pointSizeF() <= smallest)
            return false;
        const qreal estimate = font.pointSizeF() * width / advance * kShrinkMargin;
        font.setPointSizeF(std::max(smallest, std::min(estimate, font.pointSizeF() * 0.97)));
    }
    return QFontMetricsF(font, device).horizontalAdvance(text) <= width;
}

// A number is never shown cut, which would show another number: one too wide for its cell
// takes a smaller size, down to the smallest readable one, and beyond that the cell shows
// "###" as spreadsheets do. Returns the text to draw; `font` is the one to draw it in.
QString CellPainter::fitNumber(
    QPaintDevice *device, QFont &font, const QString &text, qreal width) const
{
    if (shrinkToWidth(device, font, text, width))
        return text;
    const qreal hash = QFontMetricsF(font, device).horizontalAdvance(u'#');
    return QString(std::max(1, int(width / std::max(hash, qreal(1)))), u'#');
}

void CellPainter::fitWrapped(
    QPaintDevice *device, QFont &font, const QString &text, const QRectF &area) const
{
    const QFontMetricsF metrics(font, device);
    if (!text.contains(u'\n') && metrics.horizontalAdvance(text) <= area.width()
        && metrics.height() <= area.height())
        return; // one line, whole: the common case, measured cheaply
    const qreal smallest = kMinNumberPoints * fontScale;
    constexpr int flags = Qt::TextWordWrap | Qt::TextWrapAnywhere;
    while (QFontMetricsF(font, device).boundingRect(area, flags, text).height() > area.height()
        && font.pointSizeF() > smallest)
        font.setPointSizeF(std::max(smallest, font.pointSizeF() * 0.95));
}

void CellPainter::paintBodyCell(QPainter &p, const QPoint &cell, const QRect &rect)
{
    const CellStyle &style = m_grid->style(cell.x(), cell.y());
    if (m_medium == Medium::Screen) {
        QColor fill = background(cell, style);
        if (cell != current && selection.contains(cell))
            fill = blend(fill, palette.color(QPalette::Highlight), kSelectionTint);
        p.fillRect(rect, fill);
    } else {
        paintPaperBackground(p, cell, style, rect);
    }

    QRect inner = rect.adjusted(0, 0, -1, -1); // without the grid lines
    if (showsButton(cell)) {
        paintButton(p, cell, rect);
        inner.setRight(buttonRect(rect).left() - 1);
    }
    if (style.kind == CellKind::Image) {
        paintPicture(p, m_grid->cellPicture(cell.x(), cell.y()), inner, style);
    } else if (style.kind == CellKind::QrCode) {
        paintQrCode(p, m_grid->text(cell.x(), cell.y()), inner);
    } else {
        QString text = m_grid->text(cell.x(), cell.y());
        if (!text.isEmpty()) {
            const QRectF area(inner.adjusted(kPadding, 1, -kPadding, -1));
            QTextOption option(alignment(style, text, false));
            if (looksNumeric(text)) {
                QFont font = cachedFont(style);
                text = fitNumber(p.device(), font, text, area.width());
                p.setFont(font);
                option.setWrapMode(QTextOption::NoWrap);
            } else {
                QFont font = cachedFont(style);
                if (style.wrap && m_medium == Medium::Paper)
                    fitWrapped(p.device(), font, text, area);
                p.setFont(font);
                option.setWrapMode(
                    style.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
            }
            p.setPen(textColor(style));
            p.drawText(area, text, option);
        }
    }
    if (m_medium == Medium::Screen)
        paintGridLines(p, rect);
    else if (gridLines)
        m_lined.push_back(rect);
    if (hasBorders(style))
        m_bordered.push_back({rect, cell, &style});
}

void CellPainter::paintButton(QPainter &p, const QPoint &cell, const QRect &rect)
{
    const QRect button = buttonRect(rect);
    if (drawButton) {
        drawButton(p, button, cell);
        return;
    }
    p.fillRect(button, palette.color(QPalette::Button));
    p.setPen(palette.color(QPalette::Dark));
    p.drawRect(button.adjusted(0, 0, -1, -1));
    p.setPen(palette.color(QPalette::ButtonText));
    p.drawText(button, Qt::AlignCenter, QStringLiteral("…"));
}

const QPixmap *CellPainter::pixmap(int index)
{
    if (const QPixmap *cached = m_pixmaps.object(index))
        return cached;
    // A picture that does not decode is remembered too, so it is not decoded again.
    auto *pixmap = new QPixmap(QPixmap::fromImage(m_grid->picture(index)));
    const qint64 kib = qint64(pixmap->width()) * pixmap->height() * 4 / 1024;
    const QPixmap *result = pixmap;
    if (!m_pixmaps.insert(index, pixmap, int(std::clamp<qint64>(kib, 1, m_pixmaps.maxCost()))))
        return nullptr; // larger than the whole cache: inserted and dropped at once
    return result;
}

QSvgRenderer *CellPainter::svg(int index)
{
    if (QSvgRenderer *cached = m_svgs.object(index))
        return cached;
    // Only a drawing that passes the gate reaches the renderer; another stays invalid.
    const QByteArray bytes = m_grid->pictureBytes(index);
    auto *renderer = checkSvg(bytes) ? new QSvgRenderer(bytes) : new QSvgRenderer();
    m_svgs.insert(index, renderer);
    return renderer;
}

void CellPainter::paintPicture(QPainter &p, int index, const QRect &rect, const CellStyle &style)
{
    if (index < 0 || index >= m_grid->pictureCount())
        return;
    const QRect area = rect.adjusted(1, 1, -1, -1);
    if (area.isEmpty())
        return;
    const Qt::Alignment align = alignment(style, {}, true) & ~Qt::AlignJustify;
    // On paper a drawing is painted as what it is: lines and text, sharp at any size.
    // On screen it is painted from a cached pixmap like any picture.
    if (m_medium == Medium::Paper && m_grid->pictureIsSvg(index)) {
        QSvgRenderer *renderer = svg(index);
        if (!renderer->isValid())
            return;
        const QSizeF natural = renderer->viewBoxF().size();
        if (natural.isEmpty())
            return;
        const QSizeF size = natural.scaled(QSizeF(area.size()), Qt::KeepAspectRatio);
        const QRect target = alignedRect(align, size.toSize().expandedTo(QSize(1, 1)), area);
        renderer->render(&p, QRectF(target));
        return;
    }
    const QPixmap *picture = pixmap(index);
    if (!picture || picture->isNull())
        return;
    const QSize size = picture->size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target = alignedRect(align, size.expandedTo(QSize(1, 1)), area);
    p.setRenderHint(QPainter::SmoothPixmapTransform, size != picture->size());
    p.drawPixmap(target, *picture);
}

qreal CellPainter::qrCodeSide(const QSize &size)
{
    // Inside the grid lines, a pixel clear of the cell's borders.
    return std::max(0, std::min(size.width(), size.height()) - 3);
}

const QrSymbol *CellPainter::qrSymbol(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (const QrSymbol *cached = m_codes.object(bytes))
        return cached;
    // A text no code holds is remembered as an empty symbol, so it is not encoded again.
    auto *symbol = new QrSymbol(encodeQr(bytes).value_or(QrSymbol {}));
    const QrSymbol *result = symbol;
    const int kib = int(symbol->modules.size() / 1024) + 1;
    m_codes.insert(bytes, symbol, kib);
    return result;
}

// Black modules on a white square, centred in the cell: one filled rectangle per run of
// dark modules in a row, all of them one path, so that printers and PDFs get vectors.
void CellPainter::paintQrCode(QPainter &p, const QString &text, const QRect &rect)
{
    if (text.isEmpty())
        return;
    const QrSymbol *code = qrSymbol(text);
    if (!code || code->size == 0)
        return;
    const int modules = code->size + 2 * QrQuietZone;
    qreal module = qrCodeSide(rect.size() + QSize(1, 1)) / modules;
    // On screen whole pixels per module, where there is room, keep the edges sharp.
    if (m_medium == Medium::Screen && module >= 1)
        module = std::floor(module);
    if (module <= 0)
        return;
    const qreal side = module * modules;
    QPointF corner = QRectF(rect).center() - QPointF(side, side) / 2;
    if (m_medium == Medium::Screen)
        corner = QPointF(std::floor(corner.x()), std::floor(corner.y()));
    p.fillRect(QRectF(corner, QSizeF(side, side)), Qt::white);

    QList<QRectF> runs;
    for (int y = 0; y < code->size; ++y) {
        for (int x = 0; x < code->size;) {
            if (!code->dark(x, y)) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < code->size && code->dark(x, y))
                ++x;
            runs.append(QRectF(from, y, x - from, 1));
        }
    }
    p.save();
    p.translate(corner + QPointF(QrQuietZone, QrQuietZone) * module);
    p.scale(module, module);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawRects(runs);
    p.restore();
}

int fittedRowHeight(const GridClass &grid, int row, int minimum)
{
    const CellPainter cells(&grid, CellPainter::Medium::Screen);
    int height = minimum;
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (!grid.isColumnVisible(c) || grid.columnWidth(c) <= 0)
            continue;
        const CellStyle &style = grid.style(c, row);
        if (style.kind == CellKind::Image) {
            // A drawing is scaled into its cell: the row keeps the height it was given.
            if (grid.cellPicture(c, row) >= 0)
                height = std::max(height, grid.rowHeight(row));
            continue;
        }
        if (style.kind == CellKind::QrCode) {
            // So is a code; its text is never shown.
            if (!grid.textView(c, row).isEmpty())
                height = std::max(height, grid.rowHeight(row));
            continue;
        }
        const QString text = grid.text(c, row);
        if (text.isEmpty())
            continue;
        const QFontMetrics metrics(cells.font(style));
        const int width = std::max(1, grid.columnWidth(c) - 1 - 2 * kPadding);
        const int flags = style.wrap ? Qt::TextWordWrap | Qt::TextWrapAnywhere : 0;
        const QRect need = metrics.boundingRect(QRect(0, 0, width, 0), flags, text);
        height = std::max(height, need.height() + 4); // the text's margins and grid line
    }
    return std::min(height, GridClass::MaxSize);
}

int fittedColumnWidth(const GridClass &grid, int column, int minimum)
{
    if (column < 0 || column >= grid.columnCount())
        return minimum;
    const CellPainter cells(&grid, CellPainter::Medium::Screen);
    int width = minimum;
    // Fonts are few: one metrics object per style the column uses.
    QHash<const CellStyle *, QFontMetrics> metrics;
    for (int r = 0; r < grid.rowCount(); ++r) {
        const CellStyle &style = grid.style(column, r);
        if (style.kind == CellKind::Image || style.kind == CellKind::QrCode) {
            if (style.kind == CellKind::Image ? grid.cellPicture(column, r) >= 0
                                              : !grid.textView(column, r).isEmpty())
                width = std::max(width, grid.columnWidth(column));
            continue;
        }
        const QStringView text = grid.textView(column, r);
        if (text.isEmpty())
            continue;
        auto it = metrics.find(&style);
        if (it == metrics.end())
            it = metrics.insert(&style, QFontMetrics(cells.font(style)));
        int need = 0;
        for (const QStringView line : text.split(u'\n'))
            need = std::max(need, it->horizontalAdvance(line.toString()));
        width = std::max(width, need + 2 * kPadding + 3); // the padding and the grid line
    }
    return std::min(width, GridClass::MaxSize);
}

void fitRowHeights(GridClass &grid, int firstRow, int lastRow, int minimum)
{
    for (int r = std::max(0, firstRow); r <= std::min(lastRow, grid.rowCount() - 1); ++r)
        grid.setRowHeight(r, fittedRowHeight(grid, r, minimum));
}

} // namespace grid
