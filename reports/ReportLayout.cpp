/*
 * Lays a grid out as printed pages and paints them on any paged device. paginate() must run first:
 * it measures the paper at the device's resolution, fixes the header, table and footer areas, and
 * splits the columns into bands and the body rows into spans. Pages are numbered band by band,
 * each band running through every span. paintPage() paints the titles and header and footer lines
 * in device pixels, then the cells, fill rows and outer border in grid pixels scaled by m_scale.
 * print() sets up the device, paginates for it and paints the pages in copy order; writePdf()
 * prints into memory, then writes the file through the fileio save helpers.
 */
#include "reports/ReportLayout.h"

#include "fileio/SafeFile.h"
#include "grid/CellPainter.h"
#include "grid/GridClass.h"
#include "grid/SymbolFont.h"
#include "reports/PdfTextMap.h"

#include <QBuffer>
#include <QFontMetricsF>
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
// The bold outer border is this many times the grid line width, and never thinner than
// kMinBoldBorderMm.
constexpr qreal kBoldBorderFactor = 3;
constexpr qreal kMinBoldBorderMm = 0.4;
// Also the least width of the table area, so that margins wider than the paper still leave a table
// to paint.
constexpr qreal kMinTableHeightMm = 10;
constexpr qreal kBorderReach = 3; // a cell's own borders reach this far beyond its edges
constexpr qreal kTitleLineFactor = 1.5; // a title gets half a line of room below it
// Header and footer lines stand apart from each other and from the table: a line's text is
// centred in this many times its font height.
constexpr qreal kPageLineFactor = 1.4;

} // namespace

// Cells are painted for paper, not for the screen.
ReportLayout::ReportLayout()
    : m_cells(std::make_unique<CellPainter>(nullptr, CellPainter::Medium::Paper))
{
    // Cells with no colour of their own take this base colour, the white of the paper.
    m_cells->palette.setColor(QPalette::Base, Qt::white);
}

ReportLayout::~ReportLayout() = default;

// The page layout is not redone here; paginate() must run again before painting.
void ReportLayout::setGrid(const GridClass *grid)
{
    m_grid = grid;
    m_cells->setGrid(grid);
}

// The macro name is lower-cased, so "&[PAGE]" matches too. For example, "第&[Page]页 共&[Pages]页" on
// page 2 of 5 gives "第2页 共5页". Text around and between the matches is copied unchanged, and an "&"
// with no known macro stays as it is.
QString ReportLayout::expandMacros(const QString &text, int page, int pages, const QDate &date)
{
    static const QRegularExpression macro(
        QStringLiteral("&\\[(pages|page|date)\\]"), QRegularExpression::CaseInsensitiveOption);
    // Without an "&" there can be no macro, so the regular expression is skipped.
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
            out += date.toString(QStringLiteral("yyyy年M月d日")); // the desktop's language aside
        last = match.capturedEnd();
    }
    out += QStringView(text).sliced(last);
    return out;
}

QPageLayout ReportLayout::pageLayout() const
{
    // The margins are zero because paginate() places the header, table and footer itself, measured
    // from the paper's edge.
    return QPageLayout(paper, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool ReportLayout::setUpDevice(QPagedPaintDevice &device) const
{
    return device.setPageLayout(pageLayout());
}

// A hidden column or a negative width counts as 0, so it adds no width and never starts a new
// band.
int ReportLayout::columnWidth(int column) const
{
    return m_grid->isColumnVisible(column) ? std::max(0, m_grid->columnWidth(column)) : 0;
}

namespace {

// Fonts on paper: the bundled grade symbols first, and the same room at every resolution.
QFont paperFont(const QFont &font)
{
    // For example, a pixel size of 19 becomes 19 × 72 / 96 = 14.25 points.
    QFont paper = withGradeSymbols(font);
    // A size in pixels means screen pixels: on paper it is the same size in points, not a
    // speck of printer dots.
    if (font.pixelSize() > 0)
        paper.setPointSizeF(font.pixelSize() * 72.0 / kScreenDpi);
    // Unhinted glyphs keep their widths the same at every resolution, so text measured on the
    // small image fits when printed.
    paper.setHintingPreference(QFont::PreferNoHinting);
    return paper;
}

} // namespace

qreal ReportLayout::fontHeight(const QFont &font) const
{
    // Measured on m_measure, whose resolution paginate() sets, so the height is in device pixels.
    return QFontMetricsF(paperFont(font), &m_measure).height();
}

// Rows are numbered from 1, and each row is as tall as its tallest line's font height ×
// kPageLineFactor. A row with no line adds nothing, and lines whose row is 0 or less are never
// counted. Lines only on row 4 give the height of that one row.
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
                rowHeight = std::max(rowHeight, fontHeight(line.font) * kPageLineFactor);
        height += rowHeight;
    }
    return height;
}

qreal ReportLayout::titleHeight(const ReportTitle &title) const
{
    // An explicit height is in screen pixels: 30 at 600 dpi becomes 30 × 600 / 96 = 187.5 device
    // pixels.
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
    // A resolution of zero or less falls back to the screen's 96 dpi.
    m_dpi = dpi > 0 ? dpi : kScreenDpi;
    QSizeF paperMm = paper.size(QPageSize::Millimeter);
    if (orientation == QPageLayout::Landscape)
        paperMm.transpose();
    // The page size in device pixels: A4 landscape, 297 × 210 mm at 300 dpi, is about 3508 × 2480.
    m_page = paperMm * (m_dpi / 25.4);
    // Fonts are measured against this resolution, e.g. 300 dpi gives 11811 dots per metre.
    const int dotsPerMeter = qRound(m_dpi / 0.0254);
    m_measure.setDotsPerMeterX(dotsPerMeter);
    m_measure.setDotsPerMeterY(dotsPerMeter);

    // Margins and bands stay on the paper whatever a layout was given: the table area, and
    // with it the rows added to fill a page, is never larger than the page.
    const auto across = [this](int v) { return std::clamp(mm(v), 0.0, m_page.width()); };
    const auto down = [this](int v) { return std::clamp(mm(v), 0.0, m_page.height()); };
    // The table starts below whichever is taller: the header height given, or the titles plus the
    // header lines.
    m_headerTop = down(marginTop);
    const qreal top
        = m_headerTop + std::max(down(headerHeight), titlesHeight() + lineBlockHeight(header));
    // The footer ends at the bottom margin and grows upwards from there, like the header does
    // downwards.
    const qreal bottomEdge = m_page.height() - down(marginBottom);
    m_footerTop = bottomEdge - std::max(down(footerHeight), lineBlockHeight(footer));
    const qreal height
        = std::max(mm(kMinTableHeightMm), std::min(m_footerTop - top, m_page.height()));
    const qreal width = std::max(mm(kMinTableHeightMm),
        std::min(m_page.width() - across(marginLeft) - across(marginRight), m_page.width()));
    m_tableArea = QRectF(across(marginLeft), top, width, height);

    // Everything is laid out afresh on each call, so pages of an earlier resolution are dropped.
    m_titleRows.clear();
    m_titleColumns.clear();
    m_bands.clear();
    m_rowSpans.clear();
    // Device pixels per grid pixel: 6.25 at 600 dpi.
    const qreal base = m_dpi / kScreenDpi;
    m_scale = base;
    // Without a grid there is one empty band and one empty span, so one page with only the titles
    // and lines.
    if (!m_grid) {
        m_bands.push_back({});
        m_rowSpans.push_back({});
        return 1;
    }

    const int rowCount = m_grid->rowCount();
    const int columnCount = m_grid->columnCount();
    qint64 titleWidth = 0, titleRowsHeight = 0, bodyWidth = 0;
    // Title columns and rows are always the first ones of the grid, from index 0.
    for (int c = 0; c < std::min(range.titleColumns, columnCount); ++c) {
        m_titleColumns.push_back(c);
        titleWidth += columnWidth(c);
    }
    for (int r = 0; r < std::min(range.titleRows, rowCount); ++r) {
        m_titleRows.push_back(r);
        titleRowsHeight += m_grid->rowHeight(r);
    }
    // The body columns start at range.left, kept within the grid.
    const int firstColumn = std::clamp(range.left, 0, columnCount);
    for (int c = firstColumn; c < columnCount; ++c)
        bodyWidth += columnWidth(c);
    // Fitting only ever shrinks the table. For example, at 300 dpi (base 3.125) with a table area
    // of 2000 pixels and 2500 grid pixels of columns, the scale becomes 0.8.
    if (fitToPageWidth && titleWidth + bodyWidth > 0)
        m_scale = std::min(base, m_tableArea.width() / qreal(titleWidth + bodyWidth));

    // Columns side by side while they fit; a column wider than the page gets one alone.
    const qreal bandWidth = m_tableArea.width() / m_scale - qreal(titleWidth);
    Band band;
    qint64 used = 0;
    for (int c = firstColumn; c < columnCount; ++c) {
        const int w = columnWidth(c);
        // A column starts a new band only when the band already holds some width. For example,
        // with 500 grid pixels of room, columns of 200, 200 and 200 make bands {1, 2} and {3}.
        // Columns of zero width join the current band, and the 0.001 absorbs rounding.
        if (w > 0 && used > 0 && qreal(used + w) > bandWidth + 0.001) {
            m_bands.push_back(std::move(band));
            band = {};
            used = 0;
        }
        band.columns.push_back(c);
        used += w;
    }
    // The last band is kept; an empty one only when there is no other, so there is always at least
    // one page.
    if (!band.columns.empty() || m_bands.empty())
        m_bands.push_back(std::move(band));

    // Rows down the page while they fit, in groups kept together; a group taller than the
    // page is broken row by row, and a row taller than the page gets one alone.
    const int firstRow = std::clamp(range.top, 0, rowCount);
    // A negative row count runs the range to the last row.
    const int endRow = range.rows < 0 ? rowCount : std::min(rowCount, firstRow + range.rows);
    // The room for body rows in grid pixels. It can be negative when the title rows are too tall,
    // and then every row stands alone.
    const qreal pageHeight = m_tableArea.height() / m_scale - qreal(titleRowsHeight);
    const int group = std::max(1, keepRowsTogether);
    // An empty span: last is one row before first.
    RowSpan span {firstRow, firstRow - 1};
    qint64 filled = 0;
    // A new span starts only when the current one already holds rows and this height would
    // overflow it.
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
        // A group that fits, or a single row, is placed whole even if it is taller than the page.
        if (qreal(height) <= pageHeight || end - g == 1) {
            place(g, end, height);
            continue;
        }
        for (int r = g; r < end; ++r)
            place(r, r + 1, std::max(0, m_grid->rowHeight(r)));
    }
    // The last span is kept; an empty one only when it would be the only one.
    if (span.last >= span.first || m_rowSpans.empty())
        m_rowSpans.push_back(span);
    // Every band prints with every span: 2 bands × 3 spans make 6 pages.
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
    QPainter &p, const QList<PageLine> &lines, const QRectF &area, int page) const
{
    int rows = 0;
    for (const PageLine &line : lines)
        rows = std::max(rows, line.row);
    // Each line gets a rectangle the full width of the area; only its alignment sets it apart from
    // the other lines of the row.
    qreal y = area.top();
    const int pages = pageCount();
    for (int row = 1; row <= rows; ++row) {
        qreal rowHeight = 0;
        for (const PageLine &line : lines) {
            if (line.row != row)
                continue;
            p.setFont(paperFont(line.font));
            const qreal h = fontHeight(line.font) * kPageLineFactor;
            rowHeight = std::max(rowHeight, h);
            // Pages are counted from 1 in the text.
            const QString text = expandMacros(line.caption, page + 1, pages, date);
            Qt::Alignment align = line.alignment & Qt::AlignHorizontal_Mask;
            // Without an explicit horizontal alignment the column decides: 0 left, 1 centre, 2 or
            // more right.
            if (!align)
                align = line.column >= 2 ? Qt::AlignRight
                    : line.column == 1   ? Qt::AlignHCenter
                                         : Qt::AlignLeft;
            // A line keeps to its third of the width unless it is alone in its row.
            const QRectF rect(area.left(), y, area.width(), h);
            p.drawText(rect, int(align | Qt::AlignVCenter) | Qt::TextDontClip, text);
        }
        y += rowHeight;
    }
}

namespace {

// Where the cells of one page lie, in grid pixels from the table's top-left corner: the
// title columns, then the band's; the title rows, then the page's body rows.
class CellPlacement
{
public:
    // `widths` holds the printed width of every column of the grid.
    CellPlacement(const GridClass &grid, std::vector<int> widths,
        const std::vector<int> &titleColumns, const std::vector<int> &bandColumns,
        const std::vector<int> &titleRows, int firstRow, int lastRow)
        : m_grid(grid)
        , m_width(std::move(widths))
        , m_colStart(m_width.size(), -1)
        , m_titleRowEnd(int(titleRows.size()) - 1)
        , m_firstRow(firstRow)
        , m_lastRow(lastRow)
    {
        // Title columns and then the band's columns are laid out edge to edge. Every other column
        // keeps a start of -1.
        qint64 x = 0;
        for (const std::vector<int> *columns : {&titleColumns, &bandColumns}) {
            for (int c : *columns) {
                m_colStart[size_t(c)] = x;
                x += m_width[size_t(c)];
            }
        }
        qint64 y = 0;
        // Title rows are rows 0 to n−1, so a row's index also indexes m_titleRowStart.
        for (int r : titleRows) {
            m_titleRowStart.push_back(y);
            y += grid.rowHeight(r);
        }
        m_bodyRowStart.reserve(size_t(std::max(0, lastRow - firstRow + 1)));
        for (int r = firstRow; r <= lastRow; ++r) {
            m_bodyRowStart.push_back(y);
            y += grid.rowHeight(r);
        }
    }

    // The rectangle of the cells shown on this page; empty when none is.
    QRect spanRect(const QRect &cells) const
    {
        // Left and top stay -1 until a column or row on this page with a positive size is found.
        qint64 left = -1, right = -1, top = -1, bottom = -1;
        const int columnCount = int(m_colStart.size());
        for (int c = std::max(0, cells.left()); c <= std::min(cells.right(), columnCount - 1);
             ++c) {
            const qint64 s = m_colStart[size_t(c)];
            const int w = m_width[size_t(c)];
            if (s < 0 || w <= 0)
                continue;
            if (left < 0)
                left = s;
            right = s + w;
        }
        // Rows not on this page, or of zero height, add nothing to the rectangle.
        auto takeRow = [&](int r) {
            const qint64 s = rowStart(r);
            const int h = m_grid.rowHeight(r);
            if (s < 0 || h <= 0)
                return;
            if (top < 0)
                top = s;
            bottom = s + h;
        };
        // Title rows, then only the rows of this page: a merged range may be long.
        for (int r = std::max(cells.top(), 0); r <= std::min(cells.bottom(), m_titleRowEnd); ++r)
            takeRow(r);
        for (int r = std::max(cells.top(), m_firstRow); r <= std::min(cells.bottom(), m_lastRow);
             ++r)
            takeRow(r);
        // A range with no column or no row on this page gives an empty rectangle, and its cells
        // are not painted.
        if (left < 0 || top < 0)
            return {};
        return QRect(int(left), int(top), int(right - left), int(bottom - top));
    }

private:
    // Grid pixels from the top of the table, or -1 for a row that is not on this page.
    qint64 rowStart(int r) const
    {
        if (r >= 0 && r <= m_titleRowEnd)
            return m_titleRowStart[size_t(r)];
        if (r >= m_firstRow && r <= m_lastRow)
            return m_bodyRowStart[size_t(r - m_firstRow)];
        return -1;
    }

    const GridClass &m_grid;
    std::vector<int> m_width;
    std::vector<qint64> m_colStart; // -1: not on this page
    std::vector<qint64> m_titleRowStart;
    std::vector<qint64> m_bodyRowStart;
    int m_titleRowEnd;
    int m_firstRow;
    int m_lastRow;
};

} // namespace

ReportLayout::PageGeometry ReportLayout::pageGeometry(const Band &band, const RowSpan &span) const
{
    PageGeometry g;
    if (m_grid) {
        for (int c : m_titleColumns)
            g.tableWidth += columnWidth(c);
        for (int c : band.columns)
            g.tableWidth += columnWidth(c);
        for (int r : m_titleRows)
            g.titleRowsHeight += m_grid->rowHeight(r);
        for (int r = span.first; r <= span.last; ++r)
            g.bodyHeight += m_grid->rowHeight(r);
        // At least 1, so the division for the fill rows is never by zero.
        g.fillRowHeight = std::max(1, m_grid->defaultRowHeight());
    }
    if (m_grid && gridLines && extendToPageHeight && g.tableWidth > 0) {
        // The room left below the body, in grid pixels. For example, a room of 300 with a default
        // row height of 24 gives 12 fill rows.
        const qreal room = m_tableArea.height() / m_scale - qreal(g.titleRowsHeight + g.bodyHeight);
        g.fillRows = std::max(0, int(room / g.fillRowHeight));
    }
    g.tableHeight = g.titleRowsHeight + g.bodyHeight + qint64(g.fillRows) * g.fillRowHeight;

    const qreal widthPx = qreal(g.tableWidth) * m_scale;
    const qreal heightPx = qreal(g.tableHeight) * m_scale;
    // Centring only moves a table narrower than the area; a wider one stays at the left edge.
    const qreal x0 = m_tableArea.left()
        + (centerHorizontally ? std::max(0.0, (m_tableArea.width() - widthPx) / 2) : 0);
    const qreal y0 = m_tableArea.top()
        + (centerVertically ? std::max(0.0, (m_tableArea.height() - heightPx) / 2) : 0);
    g.table = QRectF(x0, y0, widthPx, heightPx);
    // Titles and lines run across the table, and across some room however narrow it is.
    const qreal textRight = x0 + std::max(widthPx, mm(20));
    // The header runs from the top margin to the top of the table area; the footer from its top
    // down to the bottom of the paper.
    g.header = QRectF(x0, m_headerTop, textRight - x0, m_tableArea.top() - m_headerTop);
    g.footer = QRectF(x0, m_footerTop, textRight - x0, m_page.height() - m_footerTop);
    return g;
}

void ReportLayout::paintTitles(QPainter &p, const QRectF &area, int page) const
{
    qreal y = area.top();
    for (const ReportTitle &title : titles) {
        // Titles of zero height, such as an empty caption with no height given, are skipped.
        const qreal h = titleHeight(title);
        if (h <= 0)
            continue;
        p.setFont(paperFont(title.font));
        const Qt::Alignment align = title.alignment & Qt::AlignHorizontal_Mask;
        p.drawText(QRectF(area.left(), y, area.width(), h),
            int((align ? align : Qt::AlignHCenter) | Qt::AlignVCenter) | Qt::TextDontClip,
            expandMacros(title.caption, page + 1, pageCount(), date));
        y += h;
    }
    // The header lines fill the room below the titles.
    paintLines(p, header, QRectF(area.left(), y, area.width(), area.bottom() - y), page);
}

void ReportLayout::paintCells(QPainter &p, const Band &band, const RowSpan &span)
{
    // Widths for every column of the grid, so CellPlacement can index any column.
    std::vector<int> widths(size_t(m_grid->columnCount()));
    for (size_t c = 0; c < widths.size(); ++c)
        widths[c] = columnWidth(int(c));
    const CellPlacement placement(*m_grid, std::move(widths), m_titleColumns, band.columns,
        m_titleRows, span.first, span.last);
    const CellPainter::SpanRect spanRect
        = [&placement](const QRect &cells) { return placement.spanRect(cells); };
    m_cells->monochrome = monochrome;
    m_cells->gridLines = gridLines;
    m_cells->fontScale = kScreenDpi / p.device()->logicalDpiY();
    // Line twips converted to grid pixels. For example, 4 twips at 600 dpi and scale 6.25 (96 grid
    // pixels per inch) give 0.267. A smaller scale from fitting gives more grid pixels per inch,
    // so the line keeps its width on paper.
    m_cells->gridLineWidth = std::max(1, lineTwips) / kTwipsPerInch * gridPerInch();
    const int titleRowEnd = int(m_titleRows.size()) - 1;
    const int titleColumnEnd = int(m_titleColumns.size()) - 1;
    const int bandFirst = band.columns.empty() ? 0 : band.columns.front();
    const int bandLast = band.columns.empty() ? -1 : band.columns.back();
    // One block of contiguous columns and rows. Its clip reaches kBorderReach beyond the top-left
    // and one pixel beyond the bottom-right, so the cells' borders are not cut.
    auto block = [&](int c0, int c1, int r0, int r1) {
        if (c0 > c1 || r0 > r1)
            return;
        const QRect cells(QPoint(c0, r0), QPoint(c1, r1));
        const QRect clip = spanRect(cells);
        if (!clip.isEmpty())
            m_cells->paintBlock(p, cells, m_grid->mergedRangesIn(cells), spanRect,
                QRectF(clip).adjusted(-kBorderReach, -kBorderReach, 1, 1));
    };
    // The four blocks are: the corner where title rows meet title columns, the title rows over the
    // band, the title columns beside the body, and the body itself.
    block(0, titleColumnEnd, 0, titleRowEnd);
    block(bandFirst, bandLast, 0, titleRowEnd);
    block(0, titleColumnEnd, span.first, span.last);
    block(bandFirst, bandLast, span.first, span.last);
}

void ReportLayout::paintFillRows(QPainter &p, const Band &band, const PageGeometry &g) const
{
    const qreal bodyEnd = qreal(g.titleRowsHeight + g.bodyHeight);
    qint64 edge = 0;
    // Vertical lines at each column's right edge, only down the fill rows below the body; columns
    // of zero width add none.
    auto vertical = [&](int c) {
        const int w = columnWidth(c);
        if (w <= 0)
            return;
        edge += w;
        p.drawLine(QPointF(qreal(edge), bodyEnd), QPointF(qreal(edge), qreal(g.tableHeight)));
    };
    for (int c : m_titleColumns)
        vertical(c);
    for (int c : band.columns)
        vertical(c);
    // The last line lies on the table's bottom edge.
    for (int i = 1; i <= g.fillRows; ++i) {
        const qreal ry = bodyEnd + qreal(i) * g.fillRowHeight;
        p.drawLine(QPointF(0, ry), QPointF(qreal(g.tableWidth), ry));
    }
}

void ReportLayout::paintOuterBorder(QPainter &p, const QPen &gridPen, const PageGeometry &g) const
{
    // Thin like the grid lines, or bold.
    QPen pen = gridPen;
    if (boldOuterBorder)
        pen.setWidthF(std::max(
            m_cells->gridLineWidth * kBoldBorderFactor, kMinBoldBorderMm / 25.4 * gridPerInch()));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0, 0, qreal(g.tableWidth), qreal(g.tableHeight)));
}

void ReportLayout::paintPage(QPainter &p, int page)
{
    if (page < 0 || page >= pageCount())
        return;
    // The page index splits band-first: with 3 spans, page 4 is band 1, span 1.
    const Band &band = m_bands[size_t(page) / m_rowSpans.size()];
    const RowSpan &span = m_rowSpans[size_t(page) % m_rowSpans.size()];
    const PageGeometry g = pageGeometry(band, span);
    // The painter's state is restored after the translation and scaling below.
    p.save();
    p.setPen(Qt::black);
    paintTitles(p, g.header, page);
    paintLines(p, footer, g.footer, page);
    // The titles and lines are painted before this in device pixels; from here on, coordinates are
    // grid pixels from the table's corner.
    if (m_grid && g.tableWidth > 0) {
        p.translate(g.table.topLeft());
        p.scale(m_scale, m_scale);
        paintCells(p, band, span);
        const QPen pen(QColor(Qt::black), m_cells->gridLineWidth);
        p.setPen(pen);
        if (g.fillRows > 0)
            paintFillRows(p, band, g);
        if (gridLines)
            paintOuterBorder(p, pen, g);
    }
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
    // The paper is set before paginating, so the layout uses the device's own resolution.
    if (!setUpDevice(device))
        return fail(QStringLiteral("打印机不接受所选的纸张或方向。"));
    const int pages = paginate(device.logicalDpiY());
    // From 0 or less means page 1, and to 0 or less means the last page. A "to" below "from" is
    // raised to it, and both stay within the page count.
    const int first = fromPage <= 0 ? 1 : std::min(fromPage, pages);
    const int last = toPage <= 0 ? pages : std::clamp(toPage, first, pages);
    // The pages in the order they come out.
    std::vector<int> order;
    copies = std::max(1, copies);
    // Pages 1–2 twice, collated: 1, 2, 1, 2; uncollated: 1, 1, 2, 2.
    for (int outer = 0; outer < (collate ? copies : 1); ++outer)
        for (int page = first; page <= last; ++page)
            for (int inner = 0; inner < (collate ? 1 : copies); ++inner)
                order.push_back(page);
    QPainter painter;
    if (!painter.begin(&device))
        return fail(QStringLiteral("无法开始打印。"));
    for (size_t i = 0; i < order.size(); ++i) {
        // A new page is asked for only between pages, as the first one is open from begin().
        if (i > 0 && !device.newPage()) {
            painter.end();
            return fail(QStringLiteral("无法开始新的一页。"));
        }
        paintPage(painter, order[i] - 1);
        // Progress counts printed sheets, copies included, not layout pages.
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
    // The target is opened before printing, so a file that cannot be written fails before any work
    // is done.
    QSaveFile file(path);
    QString why;
    if (!fileio::open(file, &why))
        return fail(why);
    // Printed in memory first: its text maps are mended before the file gets the bytes.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    bool printed = false;
    {
        // The writer lives only in this scope, and the buffer's bytes are read after it has gone.
        QPdfWriter pdf(&buffer);
        pdf.setTitle(documentName);
        pdf.setCreator(QStringLiteral("BarTally"));
        printed = print(pdf, fromPage, toPage, &why, {}, copies, collate);
    }
    if (!printed) {
        // On any failure the save file is discarded, and an existing file at the path stays as it
        // was.
        fileio::discard(file);
        return fail(why);
    }
    const QByteArray bytes = withIdeographTextMaps(buffer.data());
    // A short write counts as a failure.
    if (file.write(bytes) != bytes.size()) {
        why = file.errorString();
        fileio::discard(file);
        return fail(why);
    }
    if (!fileio::commit(file, &why))
        return fail(why);
    return true;
}

void setUpTableReport(ReportLayout &layout, const grid::GridClass &table, const QString &project,
    const TableReportPage &page)
{
    layout.setGrid(&table);
    layout.documentName = page.name;
    layout.paper = QPageSize(QPageSize::A4);
    layout.orientation = page.orientation;
    layout.marginTop = page.marginTop;
    layout.marginLeft = page.marginLeft;
    layout.marginRight = page.marginRight;
    // The bottom margin and the header and footer heights are the same for every table report;
    // only the top, left and right margins come from the page.
    layout.marginBottom = 10;
    layout.headerHeight = 20;
    layout.footerHeight = 8;
    layout.range = page.range;
    layout.extendToPageHeight = false;
    layout.fitToPageWidth = true;
    layout.centerHorizontally = true; // a narrow table stands in the middle, under its title
    layout.monochrome = false;
    QFont title(QStringLiteral("黑体"));
    // 19 screen pixels, which paperFont() prints as 14.25 points.
    title.setPixelSize(19);
    layout.titles = {ReportTitle {page.name, title, 0, Qt::AlignHCenter}};
    QFont font(table.defaultFontName());
    font.setPointSize(std::max(1, table.defaultFontSize()));
    // Both lines sit on row 4. The empty rows 1 to 3 add no height, so the row stands directly
    // below the title.
    layout.header = {
        PageLine {QStringLiteral("工程名称：") + project, Qt::AlignLeft, 4, 0, font},
        PageLine {QStringLiteral("第&[Page]页 共&[Pages]页"), Qt::AlignRight, 4,
            page.pageNumberColumn, font},
    };
    // Footer lines set for an earlier report are removed.
    layout.footer.clear();
}

} // namespace reports
