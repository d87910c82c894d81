#include "reports/ReportLayout.h"

#include "fileio/SafeFile.h"
#include "grid/CellPainter.h"
#include "grid/GridClass.h"
#include "grid/SymbolFont.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

using namespace grid;

namespace reports {

namespace {

constexpr qreal kScreenDpi = 96; // a grid pixel is 1/96 inch on paper
constexpr qreal kTwipsPerInch = 1440;
constexpr qreal kBoldBorderFactor = 3;
constexpr qreal kMinBoldBorderMm = 0.4;
constexpr qreal kMinTableHeightMm = 10;
constexpr qreal kBorderReach = 3; // a cell's own borders reach this far beyond its edges
constexpr qreal kTitleLineFactor = 1.5; // a title gets half a line of room below it

} // namespace

ReportLayout::ReportLayout()
    : m_cells(std::make_unique<CellPainter>(nullptr, CellPainter::Medium::Paper))
{
    m_cells->palette.setColor(QPalette::Base, Qt::white);
}

ReportLayout::~ReportLayout() = default;

void ReportLayout::setGrid(const GridClass *grid)
{
    m_grid = grid;
    m_cells->setGrid(grid);
}

QString ReportLayout::expandMacros(const QString &text, int page, int pages, const QDate &date)
{
    static const QRegularExpression macro(
        QStringLiteral("&\\[(pages|page|date)\\]"), QRegularExpression::CaseInsensitiveOption);
    if (!text.contains(u'&'))
        return text;
    QString out;
    qsizetype last = 0;
    auto it = macro.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        out += QStringView(text).sliced(last, match.capturedStart() - last);
        const QString name = match.captured(1).toLower();
        if (name == u"page")
            out += QString::number(page);
        else if (name == u"pages")
            out += QString::number(pages);
        else
            out += QLocale::system().toString(date, QLocale::ShortFormat);
        last = match.capturedEnd();
    }
    out += QStringView(text).sliced(last);
    return out;
}

QPageLayout ReportLayout::pageLayout() const
{
    return QPageLayout(paper, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool ReportLayout::setUpDevice(QPagedPaintDevice &device) const
{
    return device.setPageLayout(pageLayout());
}

int ReportLayout::columnWidth(int column) const
{
    return m_grid->isColumnVisible(column) ? std::max(0, m_grid->columnWidth(column)) : 0;
}

namespace {

// Fonts on paper: the bundled grade symbols first, and the same room at every resolution.
QFont paperFont(const QFont &font)
{
    QFont paper = withGradeSymbols(font);
    // A size in pixels means screen pixels: on paper it is the same size in points, not a
    // speck of printer dots.
    if (font.pixelSize() > 0)
        paper.setPointSizeF(font.pixelSize() * 72.0 / kScreenDpi);
    paper.setHintingPreference(QFont::PreferNoHinting);
    return paper;
}

} // namespace

qreal ReportLayout::fontHeight(const QFont &font) const
{
    return QFontMetricsF(paperFont(font), &m_measure).height();
}

qreal ReportLayout::lineBlockHeight(const QList<PageLine> &lines) const
{
    qreal height = 0;
    int rows = 0;
    for (const PageLine &line : lines)
        rows = std::max(rows, line.row);
    for (int row = 1; row <= rows; ++row) {
        qreal rowHeight = 0;
        for (const PageLine &line : lines)
            if (line.row == row)
                rowHeight = std::max(rowHeight, fontHeight(line.font));
        height += rowHeight;
    }
    return height;
}

qreal ReportLayout::titleHeight(const ReportTitle &title) const
{
    if (title.height > 0)
        return title.height * m_dpi / kScreenDpi;
    return title.caption.isEmpty() ? 0 : fontHeight(title.font) * kTitleLineFactor;
}

qreal ReportLayout::titlesHeight() const
{
    qreal height = 0;
    for (const ReportTitle &title : titles)
        height += titleHeight(title);
    return height;
}

int ReportLayout::paginate(qreal dpi)
{
    m_dpi = dpi > 0 ? dpi : kScreenDpi;
    QSizeF paperMm = paper.size(QPageSize::Millimeter);
    if (orientation == QPageLayout::Landscape)
        paperMm.transpose();
    m_page = paperMm * (m_dpi / 25.4);
    const int dotsPerMeter = qRound(m_dpi / 0.0254);
    m_measure.setDotsPerMeterX(dotsPerMeter);
    m_measure.setDotsPerMeterY(dotsPerMeter);

    // Margins and bands stay on the paper whatever a layout was given: the table area, and
    // with it the rows added to fill a page, is never larger than the page.
    const auto across = [this](int v) { return std::clamp(mm(v), 0.0, m_page.width()); };
    const auto down = [this](int v) { return std::clamp(mm(v), 0.0, m_page.height()); };
    m_headerTop = down(marginTop);
    const qreal top
        = m_headerTop + std::max(down(headerHeight), titlesHeight() + lineBlockHeight(header));
    const qreal bottomEdge = m_page.height() - down(marginBottom);
    m_footerTop = bottomEdge - std::max(down(footerHeight), lineBlockHeight(footer));
    const qreal height
        = std::max(mm(kMinTableHeightMm), std::min(m_footerTop - top, m_page.height()));
    const qreal width = std::max(mm(kMinTableHeightMm),
        std::min(m_page.width() - across(marginLeft) - across(marginRight), m_page.width()));
    m_tableArea = QRectF(across(marginLeft), top, width, height);

    m_titleRows.clear();
    m_titleColumns.clear();
    m_bands.clear();
    m_rowSpans.clear();
    const qreal base = m_dpi / kScreenDpi;
    m_scale = base;
    if (!m_grid) {
        m_bands.push_back({});
        m_rowSpans.push_back({});
        return 1;
    }

    const int rowCount = m_grid->rowCount();
    const int columnCount = m_grid->columnCount();
    qint64 titleWidth = 0, titleRowsHeight = 0, bodyWidth = 0;
    for (int c = 0; c < std::min(range.titleColumns, columnCount); ++c) {
        m_titleColumns.push_back(c);
        titleWidth += columnWidth(c);
    }
    for (int r = 0; r < std::min(range.titleRows, rowCount); ++r) {
        m_titleRows.push_back(r);
        titleRowsHeight += m_grid->rowHeight(r);
    }
    const int firstColumn = std::clamp(range.left, 0, columnCount);
    for (int c = firstColumn; c < columnCount; ++c)
        bodyWidth += columnWidth(c);
    if (fitToPageWidth && titleWidth + bodyWidth > 0)
        m_scale = std::min(base, m_tableArea.width() / qreal(titleWidth + bodyWidth));

    // Columns side by side while they fit; a column wider than the page gets one alone.
    const qreal bandWidth = m_tableArea.width() / m_scale - qreal(titleWidth);
    Band band;
    qint64 used = 0;
    for (int c = firstColumn; c < columnCount; ++c) {
        const int w = columnWidth(c);
        if (w > 0 && used > 0 && qreal(used + w) > bandWidth + 0.001) {
            m_bands.push_back(std::move(band));
            band = {};
            used = 0;
        }
        band.columns.push_back(c);
        used += w;
    }
    if (!band.columns.empty() || m_bands.empty())
        m_bands.push_back(std::move(band));

    // Rows down the page while they fit, in groups kept together; a group taller than the
    // page is broken row by row, and a row taller than the page gets one alone.
    const int firstRow = std::clamp(range.top, 0, rowCount);
    const int endRow = range.rows < 0 ? rowCount : std::min(rowCount, firstRow + range.rows);
    const qreal pageHeight = m_tableArea.height() / m_scale - qreal(titleRowsHeight);
    const int group = std::max(1, keepRowsTogether);
    RowSpan span {firstRow, firstRow - 1};
    qint64 filled = 0;
    auto place = [&](int first, int end, qint64 height) {
        if (height > 0 && filled > 0 && qreal(filled + height) > pageHeight + 0.001) {
            m_rowSpans.push_back(span);
            span = {first, first - 1};
            filled = 0;
        }
        span.last = end - 1;
        filled += height;
    };
    for (int g = firstRow; g < endRow; g += group) {
        const int end = std::min(endRow, g + group);
        qint64 height = 0;
        for (int r = g; r < end; ++r)
            height += std::max(0, m_grid->rowHeight(r));
        if (qreal(height) <= pageHeight || end - g == 1) {
            place(g, end, height);
            continue;
        }
        for (int r = g; r < end; ++r)
            place(r, r + 1, std::max(0, m_grid->rowHeight(r)));
    }
    if (span.last >= span.first || m_rowSpans.empty())
        m_rowSpans.push_back(span);
    return pageCount();
}

int ReportLayout::pageCount() const
{
    return int(m_bands.size() * m_rowSpans.size());
}

QSizeF ReportLayout::pageSize() const
{
    return m_page;
}

void ReportLayout::paintLines(
    QPainter &p, const QList<PageLine> &lines, qreal top, qreal left, qreal right, int page) const
{
    int rows = 0;
    for (const PageLine &line : lines)
        rows = std::max(rows, line.row);
    qreal y = top;
    const int pages = pageCount();
    for (int row = 1; row <= rows; ++row) {
        qreal rowHeight = 0;
        for (const PageLine &line : lines) {
            if (line.row != row)
                continue;
            p.setFont(paperFont(line.font));
            const qreal h = fontHeight(line.font);
            rowHeight = std::max(rowHeight, h);
            const QString text = expandMacros(line.caption, page + 1, pages, date);
            Qt::Alignment align = line.alignment & Qt::AlignHorizontal_Mask;
            if (!align)
                align = line.column >= 2 ? Qt::AlignRight
                    : line.column == 1   ? Qt::AlignHCenter
                                         : Qt::AlignLeft;
            // A line keeps to its third of the width unless it is alone in its row.
            const QRectF rect(left, y, right - left, h);
            p.drawText(rect, int(align | Qt::AlignVCenter) | Qt::TextDontClip, text);
        }
        y += rowHeight;
    }
}

void ReportLayout::paintPage(QPainter &p, int page)
{
    if (page < 0 || page >= pageCount())
        return;
    const Band &band = m_bands[size_t(page) / m_rowSpans.size()];
    const RowSpan &span = m_rowSpans[size_t(page) % m_rowSpans.size()];
    p.save();
    p.setPen(Qt::black);

    // The table's size in grid pixels.
    qint64 tableWidth = 0;
    if (m_grid) {
        for (int c : m_titleColumns)
            tableWidth += columnWidth(c);
        for (int c : band.columns)
            tableWidth += columnWidth(c);
    }
    qint64 titleRowsHeight = 0, bodyHeight = 0;
    if (m_grid) {
        for (int r : m_titleRows)
            titleRowsHeight += m_grid->rowHeight(r);
        for (int r = span.first; r <= span.last; ++r)
            bodyHeight += m_grid->rowHeight(r);
    }
    int extraRows = 0;
    int extraHeight = m_grid ? std::max(1, m_grid->defaultRowHeight()) : 1;
    if (m_grid && gridLines && extendToPageHeight && tableWidth > 0) {
        const qreal room = m_tableArea.height() / m_scale - qreal(titleRowsHeight + bodyHeight);
        extraRows = std::max(0, int(room / extraHeight));
    }
    const qint64 tableHeight = titleRowsHeight + bodyHeight + qint64(extraRows) * extraHeight;
    const qreal widthPx = qreal(tableWidth) * m_scale;
    const qreal heightPx = qreal(tableHeight) * m_scale;
    const qreal x0 = m_tableArea.left()
        + (centerHorizontally ? std::max(0.0, (m_tableArea.width() - widthPx) / 2) : 0);
    const qreal y0 = m_tableArea.top()
        + (centerVertically ? std::max(0.0, (m_tableArea.height() - heightPx) / 2) : 0);
    const qreal textLeft = x0, textRight = x0 + std::max(widthPx, mm(20));

    // Titles and the header above the table, the footer below it.
    qreal y = m_headerTop;
    for (const ReportTitle &title : titles) {
        const qreal h = titleHeight(title);
        if (h <= 0)
            continue;
        p.setFont(paperFont(title.font));
        const Qt::Alignment align = title.alignment & Qt::AlignHorizontal_Mask;
        p.drawText(QRectF(textLeft, y, textRight - textLeft, h),
            int((align ? align : Qt::AlignHCenter) | Qt::AlignVCenter) | Qt::TextDontClip,
            expandMacros(title.caption, page + 1, pageCount(), date));
        y += h;
    }
    paintLines(p, header, y, textLeft, textRight, page);
    paintLines(p, footer, m_footerTop, textLeft, textRight, page);

    if (!m_grid || tableWidth <= 0) {
        p.restore();
        return;
    }

    // Cell positions on this page, in grid pixels from the table's top-left corner.
    const int columnCount = m_grid->columnCount();
    std::vector<qint64> colStart(size_t(columnCount), -1);
    qint64 x = 0;
    for (int c : m_titleColumns) {
        colStart[size_t(c)] = x;
        x += columnWidth(c);
    }
    for (int c : band.columns) {
        colStart[size_t(c)] = x;
        x += columnWidth(c);
    }
    std::vector<qint64> titleRowStart;
    qint64 yy = 0;
    for (int r : m_titleRows) {
        titleRowStart.push_back(yy);
        yy += m_grid->rowHeight(r);
    }
    std::vector<qint64> bodyRowStart;
    bodyRowStart.reserve(size_t(std::max(0, span.last - span.first + 1)));
    for (int r = span.first; r <= span.last; ++r) {
        bodyRowStart.push_back(yy);
        yy += m_grid->rowHeight(r);
    }
    const int titleRowEnd = int(m_titleRows.size()) - 1;
    auto rowStart = [&](int r) -> qint64 {
        if (r >= 0 && r <= titleRowEnd)
            return titleRowStart[size_t(r)];
        if (r >= span.first && r <= span.last)
            return bodyRowStart[size_t(r - span.first)];
        return -1;
    };
    const auto spanRect = [&](const QRect &cells) -> QRect {
        qint64 left = -1, right = -1, top = -1, bottom = -1;
        for (int c = std::max(0, cells.left()); c <= std::min(cells.right(), columnCount - 1);
             ++c) {
            const qint64 s = colStart[size_t(c)];
            const int w = columnWidth(c);
            if (s < 0 || w <= 0)
                continue;
            if (left < 0)
                left = s;
            right = s + w;
        }
        auto takeRow = [&](int r) {
            const qint64 s = rowStart(r);
            const int h = m_grid->rowHeight(r);
            if (s < 0 || h <= 0)
                return;
            if (top < 0)
                top = s;
            bottom = s + h;
        };
        // Title rows, then only the rows of this page: a merged range may be long.
        for (int r = std::max(cells.top(), 0); r <= std::min(cells.bottom(), titleRowEnd); ++r)
            takeRow(r);
        for (int r = std::max(cells.top(), span.first); r <= std::min(cells.bottom(), span.last);
             ++r)
            takeRow(r);
        if (left < 0 || top < 0)
            return {};
        return QRect(int(left), int(top), int(right - left), int(bottom - top));
    };

    p.translate(x0, y0);
    p.scale(m_scale, m_scale);
    m_cells->monochrome = monochrome;
    m_cells->gridLines = gridLines;
    m_cells->fontScale = kScreenDpi / p.device()->logicalDpiY();
    const qreal gridPerInch = m_dpi / m_scale;
    m_cells->gridLineWidth = std::max(1, lineTwips) / kTwipsPerInch * gridPerInch;
    const QList<QRect> merges = m_grid->mergedRanges();
    const int titleColumnEnd = int(m_titleColumns.size()) - 1;
    const int bandFirst = band.columns.empty() ? 0 : band.columns.front();
    const int bandLast = band.columns.empty() ? -1 : band.columns.back();
    auto block = [&](int c0, int c1, int r0, int r1) {
        if (c0 > c1 || r0 > r1)
            return;
        const QRect cells(QPoint(c0, r0), QPoint(c1, r1));
        const QRect clip = spanRect(cells);
        if (!clip.isEmpty())
            m_cells->paintBlock(p, cells, merges, spanRect,
                QRectF(clip).adjusted(-kBorderReach, -kBorderReach, 1, 1));
    };
    block(0, titleColumnEnd, 0, titleRowEnd);
    block(bandFirst, bandLast, 0, titleRowEnd);
    block(0, titleColumnEnd, span.first, span.last);
    block(bandFirst, bandLast, span.first, span.last);

    // Empty ruled rows down to the foot of the page.
    QPen pen(monochrome ? QColor(Qt::black) : QColor(Qt::black), m_cells->gridLineWidth);
    p.setPen(pen);
    const qreal bodyEnd = qreal(titleRowsHeight + bodyHeight);
    if (extraRows > 0) {
        qint64 edge = 0;
        auto vertical = [&](int c) {
            const int w = columnWidth(c);
            if (w <= 0)
                return;
            edge += w;
            p.drawLine(QPointF(qreal(edge), bodyEnd), QPointF(qreal(edge), qreal(tableHeight)));
        };
        for (int c : m_titleColumns)
            vertical(c);
        for (int c : band.columns)
            vertical(c);
        for (int i = 1; i <= extraRows; ++i) {
            const qreal ry = bodyEnd + qreal(i) * extraHeight;
            p.drawLine(QPointF(0, ry), QPointF(qreal(tableWidth), ry));
        }
    }
    if (!gridLines) {
        p.restore();
        return;
    }
    // The outer border: thin like the grid lines, or bold.
    if (boldOuterBorder)
        pen.setWidthF(std::max(
            m_cells->gridLineWidth * kBoldBorderFactor, kMinBoldBorderMm / 25.4 * gridPerInch));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0, 0, qreal(tableWidth), qreal(tableHeight)));
    p.restore();
}

bool ReportLayout::print(QPagedPaintDevice &device, int fromPage, int toPage, QString *error,
    const std::function<void(int page, int pages)> &progress, int copies, bool collate)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!setUpDevice(device))
        return fail(QStringLiteral("打印机不接受所选的纸张或方向。"));
    const int pages = paginate(device.logicalDpiY());
    const int first = fromPage <= 0 ? 1 : std::min(fromPage, pages);
    const int last = toPage <= 0 ? pages : std::clamp(toPage, first, pages);
    // The pages in the order they come out.
    std::vector<int> order;
    copies = std::max(1, copies);
    for (int outer = 0; outer < (collate ? copies : 1); ++outer)
        for (int page = first; page <= last; ++page)
            for (int inner = 0; inner < (collate ? 1 : copies); ++inner)
                order.push_back(page);
    QPainter painter;
    if (!painter.begin(&device))
        return fail(QStringLiteral("无法开始打印。"));
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && !device.newPage()) {
            painter.end();
            return fail(QStringLiteral("无法开始新的一页。"));
        }
        paintPage(painter, order[i] - 1);
        if (progress)
            progress(int(i) + 1, int(order.size()));
    }
    if (!painter.end())
        return fail(QStringLiteral("打印未能完成。"));
    return true;
}

bool ReportLayout::writePdf(
    const QString &path, QString *error, int fromPage, int toPage, int copies, bool collate)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QSaveFile file(path);
    QString why;
    if (!fileio::open(file, &why))
        return fail(why);
    bool printed = false;
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(documentName);
        pdf.setCreator(QStringLiteral("BarTally"));
        printed = print(pdf, fromPage, toPage, &why, {}, copies, collate);
    }
    if (!printed) {
        fileio::discard(file);
        return fail(why);
    }
    if (!fileio::commit(file, &why))
        return fail(why);
    return true;
}

} // namespace reports
