// Painting of the sheet view: only the cells inside the viewport are visited.
#include "grid/GridView.h"

#include "grid/GridViewPrivate.h"

#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTextOption>

namespace grid {

namespace {

constexpr int kPadding = 2; // between a cell's edge and its text
constexpr int kButtonWidth = 17;
constexpr int kButtonHeight = 20;
constexpr qreal kSelectionTint = 0.3;
constexpr qreal kMinNumberPoints = 5;
const QColor kGridLine(0xd4, 0xd4, 0xd4);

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

Qt::Alignment alignment(const CellStyle &style, QStringView text, bool generalCentres)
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

QColor blend(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

void drawBorderLine(QPainter &p, const Border &border, QPoint from, QPoint to, bool vertical)
{
    const QColor color = QColor::fromRgba(border.color);
    auto pen = [&color](int width, Qt::PenStyle style) {
        QPen pen(color, width, style, Qt::SquareCap);
        return pen;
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

} // namespace

struct GridView::Private::PaintContext
{
    QPainter &p;
    QPalette palette;
    QRect selection;
    QPoint current;
    QList<QRect> merges; // those touching the viewport's cells
    QHash<const CellStyle *, QFont> fonts; // styles stay put while painting

    struct Bordered
    {
        QRect rect;
        QPoint cell;
        const CellStyle *style;
    };
    std::vector<Bordered> bordered;

    const QFont &font(const Private &d, const CellStyle &style)
    {
        auto it = fonts.find(&style);
        if (it == fonts.end())
            it = fonts.insert(&style, d.cellFont(style));
        return *it;
    }
};

QFont GridView::Private::cellFont(const CellStyle &style) const
{
    QFont font(style.fontName.isEmpty() ? grid->defaultFontName() : style.fontName);
    font.setPointSize(style.fontSize > 0 ? style.fontSize : grid->defaultFontSize());
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strikeOut);
    return font;
}

QColor GridView::Private::cellBackground(const QPoint &cell, const CellStyle &style) const
{
    QColor color = style.backgroundColor();
    if (q->cellColor)
        color = q->cellColor(cell.x(), cell.y(), color);
    return color.isValid() ? color : q->palette().color(QPalette::Base);
}

bool GridView::Private::showsButton(const QPoint &cell) const
{
    if (q->hasButton)
        return q->hasButton(cell.x(), cell.y());
    return grid->kind(cell.x(), cell.y()) == CellKind::Button;
}

QRect GridView::Private::buttonRect(const QRect &cellRect)
{
    // Inside the cell, clear of its grid lines at the right and bottom.
    const int w = std::min(kButtonWidth, cellRect.width() / 2);
    const int h = std::min(kButtonHeight, cellRect.height() - 1);
    return QRect(cellRect.right() - w, cellRect.top() + (cellRect.height() - 1 - h) / 2, w, h);
}

void GridView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    if (!d->grid)
        return;
    d->ensureLayout();
    d->paint(painter, event->rect());
}

void GridView::Private::paint(QPainter &painter, const QRect &dirty)
{
    const QRect view = q->viewport()->rect();
    const int fc = fixedColumnCount(), fr = fixedRowCount();
    const int fw = fixedWidth(), fh = fixedHeight();
    // The scrolled cells from under the fixed parts to the viewport's far edges.
    const int c0 = columns.indexAt(qint64(scrollX()) + fw);
    const int r0 = rows.indexAt(qint64(scrollY()) + fh);
    int c1 = columns.indexAt(qint64(scrollX()) + view.width() - 1);
    int r1 = rows.indexAt(qint64(scrollY()) + view.height() - 1);
    if (c1 < 0)
        c1 = columns.count() - 1;
    if (r1 < 0)
        r1 = rows.count() - 1;

    PaintContext ctx {painter, q->palette(), grid->selection(), grid->currentCell(), {}, {}, {}};
    for (const QRect &m : grid->mergedRanges()) {
        const bool inColumns = m.left() < fc || (c0 >= 0 && m.right() >= c0 && m.left() <= c1);
        const bool inRows = m.top() < fr || (r0 >= 0 && m.bottom() >= r0 && m.top() <= r1);
        if (inColumns && inRows)
            ctx.merges.append(m);
    }
    const QRect body(fw, fh, view.width() - fw, view.height() - fh);
    if (c0 >= 0 && r0 >= 0 && body.intersects(dirty))
        paintBlock(ctx, r0, r1, c0, c1, body);
    if (c0 >= 0)
        paintBlock(ctx, 0, fr - 1, c0, c1, QRect(fw, 0, view.width() - fw, fh));
    if (r0 >= 0)
        paintBlock(ctx, r0, r1, 0, fc - 1, QRect(0, fh, fw, view.height() - fh));
    paintBlock(ctx, 0, fr - 1, 0, fc - 1, QRect(0, 0, fw, fh));
    paintCurrentFrame(ctx);
}

void GridView::Private::paintBlock(
    PaintContext &ctx, int row0, int row1, int col0, int col1, const QRect &clip)
{
    if (row0 > row1 || col0 > col1 || clip.isEmpty())
        return;
    QPainter &p = ctx.p;
    p.save();
    p.setClipRect(clip);
    std::vector<bool> mergeDone(size_t(ctx.merges.size()), false);
    ctx.bordered.clear();
    for (int r = row0; r <= row1; ++r) {
        if (rows.size(r) == 0)
            continue;
        for (int c = col0; c <= col1; ++c) {
            if (columns.size(c) == 0)
                continue;
            QRect cells(c, r, 1, 1);
            for (qsizetype i = 0; i < ctx.merges.size(); ++i) {
                if (ctx.merges[i].contains(c, r)) {
                    cells = mergeDone[size_t(i)] ? QRect() : ctx.merges[i];
                    mergeDone[size_t(i)] = true;
                    break;
                }
            }
            if (cells.isEmpty())
                continue;
            const QRect rect = spanRect(cells);
            if (isFixed(cells.topLeft()))
                paintHeaderCell(ctx, cells.topLeft(), rect);
            else
                paintBodyCell(ctx, cells.topLeft(), rect);
        }
    }
    // Borders last, so that no neighbour's background covers them.
    for (const auto &b : ctx.bordered) {
        const QRect &r = b.rect;
        const auto &borders = b.style->borders;
        // A cell's left and top edges are its neighbours' grid lines, except at the
        // grid's own edges.
        const QPoint tl(
            b.cell.x() == 0 ? r.left() : r.left() - 1, b.cell.y() == 0 ? r.top() : r.top() - 1);
        const QPoint br(r.right(), r.bottom());
        drawBorderLine(p, borders[LeftSide], tl, QPoint(tl.x(), br.y()), true);
        drawBorderLine(p, borders[TopSide], tl, QPoint(br.x(), tl.y()), false);
        drawBorderLine(p, borders[RightSide], QPoint(br.x(), tl.y()), br, true);
        drawBorderLine(p, borders[BottomSide], QPoint(tl.x(), br.y()), br, false);
    }
    p.restore();
}

void GridView::Private::paintHeaderCell(PaintContext &ctx, const QPoint &cell, const QRect &rect)
{
    QPainter &p = ctx.p;
    p.fillRect(rect, ctx.palette.color(QPalette::Button));
    p.setPen(ctx.palette.color(QPalette::Light));
    p.drawLine(rect.topLeft(), QPoint(rect.right() - 1, rect.top()));
    p.drawLine(rect.topLeft(), QPoint(rect.left(), rect.bottom() - 1));
    p.setPen(ctx.palette.color(QPalette::Dark));
    p.drawLine(rect.topRight(), rect.bottomRight());
    p.drawLine(rect.bottomLeft(), rect.bottomRight());

    QString text = grid->text(cell.x(), cell.y());
    const bool number = text.isEmpty() && cell.x() == 0 && cell.y() >= fixedRowCount();
    if (number)
        text = QString::number(cell.y());
    if (text.isEmpty())
        return;
    // A header cell follows only an alignment of its own: the column's is for the cells
    // below it.
    const CellStyle &style = grid->style(cell.x(), cell.y());
    CellStyle own = grid->hasOwnStyle(cell.x(), cell.y()) ? style : CellStyle {};
    own.vAlign = style.vAlign;
    QFont font = ctx.font(*this, style);
    const QRect inner = rect.adjusted(1, 1, -2, -2); // headers are narrow: less padding
    if (!style.wrap && !text.contains(u'\n')) {
        // A long row number gets a smaller font, a long caption loses its end.
        const int advance = QFontMetrics(font).horizontalAdvance(text);
        if (number && advance > inner.width())
            font.setPointSizeF(
                std::max(kMinNumberPoints, font.pointSizeF() * inner.width() / advance));
        const QFontMetrics metrics(font);
        if (metrics.horizontalAdvance(text) > inner.width())
            text = metrics.elidedText(text, number ? Qt::ElideLeft : Qt::ElideRight, inner.width());
    }
    p.setFont(font);
    p.setPen(QColor::fromRgba(style.fontColor));
    QTextOption option(alignment(own, text, true));
    option.setWrapMode(
        style.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    p.drawText(QRectF(inner), text, option);
}

void GridView::Private::paintBodyCell(PaintContext &ctx, const QPoint &cell, const QRect &rect)
{
    QPainter &p = ctx.p;
    const CellStyle &style = grid->style(cell.x(), cell.y());
    QColor background = cellBackground(cell, style);
    if (cell != ctx.current && ctx.selection.contains(cell))
        background = blend(background, ctx.palette.color(QPalette::Highlight), kSelectionTint);
    p.fillRect(rect, background);

    QRect inner = rect.adjusted(0, 0, -1, -1); // without the grid lines
    if (showsButton(cell)) {
        paintButton(ctx, cell, rect);
        inner.setRight(buttonRect(rect).left() - 1);
    }
    if (style.kind == CellKind::Image) {
        paintPicture(ctx, grid->cellPicture(cell.x(), cell.y()), inner, style);
    } else {
        const QString text = grid->text(cell.x(), cell.y());
        if (!text.isEmpty()) {
            p.setFont(ctx.font(*this, style));
            p.setPen(QColor::fromRgba(style.fontColor));
            QTextOption option(alignment(style, text, false));
            option.setWrapMode(
                style.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
            p.drawText(QRectF(inner.adjusted(kPadding, 1, -kPadding, -1)), text, option);
        }
    }
    p.setPen(kGridLine);
    p.drawLine(rect.topRight(), rect.bottomRight());
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
    const auto &b = style.borders;
    if (b[0].style != LineStyle::None || b[1].style != LineStyle::None
        || b[2].style != LineStyle::None || b[3].style != LineStyle::None)
        ctx.bordered.push_back({rect, cell, &style});
}

void GridView::Private::paintButton(PaintContext &ctx, const QPoint &cell, const QRect &rect)
{
    QStyleOptionButton option;
    option.initFrom(q);
    option.rect = buttonRect(rect);
    option.text = QStringLiteral("…");
    option.state |= pressedButton == cell ? QStyle::State_Sunken : QStyle::State_Raised;
    option.state &= ~QStyle::State_HasFocus;
    q->style()->drawControl(QStyle::CE_PushButton, &option, &ctx.p, q);
}

const QPixmap *GridView::Private::picture(int index)
{
    if (const QPixmap *cached = pictures.object(index))
        return cached;
    // A picture that does not decode is remembered too, so it is not decoded again.
    auto *pixmap = new QPixmap(QPixmap::fromImage(grid->picture(index)));
    const qint64 kib = qint64(pixmap->width()) * pixmap->height() * 4 / 1024;
    const QPixmap *result = pixmap;
    if (!pictures.insert(index, pixmap, int(std::clamp<qint64>(kib, 1, pictures.maxCost()))))
        return nullptr; // larger than the whole cache: inserted and dropped at once
    return result;
}

void GridView::Private::paintPicture(
    PaintContext &ctx, int index, const QRect &rect, const CellStyle &style)
{
    if (index < 0 || index >= grid->pictureCount())
        return;
    const QPixmap *pixmap = picture(index);
    if (!pixmap || pixmap->isNull())
        return;
    const QRect area = rect.adjusted(1, 1, -1, -1);
    if (area.isEmpty())
        return;
    const QSize size = pixmap->size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target = QStyle::alignedRect(Qt::LeftToRight,
        alignment(style, {}, true) & ~Qt::AlignJustify, size.expandedTo(QSize(1, 1)), area);
    ctx.p.setRenderHint(QPainter::SmoothPixmapTransform, size != pixmap->size());
    ctx.p.drawPixmap(target, *pixmap);
}

void GridView::Private::paintCurrentFrame(PaintContext &ctx)
{
    const QPoint current = ctx.current;
    if (!grid->contains(current.x(), current.y()) || isFixed(current))
        return;
    const QRect rect = spanRect(cellsOf(current));
    if (rect.isEmpty())
        return;
    // Two pixels inside the cell, clear of its grid lines.
    QPainter &p = ctx.p;
    p.save();
    p.setClipRect(visibleArea(current));
    const QColor color
        = ctx.palette.color(q->hasFocus() || editor ? QPalette::Highlight : QPalette::Mid);
    const int w = rect.width() - 1, h = rect.height() - 1;
    p.fillRect(rect.x(), rect.y(), w, 2, color);
    p.fillRect(rect.x(), rect.y() + h - 2, w, 2, color);
    p.fillRect(rect.x(), rect.y(), 2, h, color);
    p.fillRect(rect.x() + w - 2, rect.y(), 2, h, color);
    p.restore();
}

} // namespace grid
