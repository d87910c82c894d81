#pragma once

// A grid laid out as a printed report: pages of a paper size with margins, report titles,
// page header and footer lines, the grid's title rows and columns repeated on every page.
// The same layout paints on a printer, into a PDF and into the preview's page images.

#include <QDate>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPen;

namespace grid {
class CellPainter;
class GridClass;
} // namespace grid

namespace reports {

struct ReportTitle
{
    QString caption;
    QFont font;
    int height = 0; // pixels; 0: the height of the font's line
    Qt::Alignment alignment = Qt::AlignHCenter;
};

// A line of the page header or footer. Its caption may hold "&[Page]", "&[Pages]" and
// "&[Date]" (any letter case). Lines of the same row share it: column 0 at the left edge
// of the table, 1 in its middle, 2 at its right edge.
struct PageLine
{
    QString caption;
    Qt::Alignment alignment = Qt::AlignLeft;
    int row = 1; // from 1
    int column = 0;
    QFont font;
};

// The cells printed: rows from `top` on (`rows` of them, or to the end when negative) and
// columns from `left` on, with the rows above `titleRows` and the columns left of
// `titleColumns` repeated on every page.
struct PrintRange
{
    int top = 1;
    int left = 1;
    int rows = -1;
    int titleRows = 1;
    int titleColumns = 1;
};

class ReportLayout
{
public:
    ReportLayout();
    ~ReportLayout();

    void setGrid(const grid::GridClass *grid);
    const grid::GridClass *grid() const { return m_grid; }

    // ---- the page ----------------------------------------------------------------------
    QPageSize paper {QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    // Millimetres. The header lines and titles lie below the top margin within the header
    // height (which grows when they need more), the footer lines above the bottom margin.
    qreal marginLeft = 12.7;
    qreal marginTop = 13;
    qreal marginRight = 12.7;
    qreal marginBottom = 6;
    qreal headerHeight = 13;
    qreal footerHeight = 6;
    bool centerHorizontally = false;
    bool centerVertically = false;
    // Off: neither grid lines nor an outer border; the cells' own borders still print.
    bool gridLines = true;
    bool boldOuterBorder = true;
    // Empty ruled rows continue the table down to the foot of every page.
    bool extendToPageHeight = true;
    // The table shrinks to the page's width instead of running onto further pages.
    bool fitToPageWidth = false;
    bool monochrome = true;
    int lineTwips = 4; // width of the grid lines, 1/1440 inch

    // ---- the texts ---------------------------------------------------------------------
    QString documentName;
    QList<ReportTitle> titles; // above the table, on every page
    QList<PageLine> header;
    QList<PageLine> footer;
    PrintRange range;
    // Rows from the print range's top are paged in groups of this many, kept on one page
    // (the bands of a tag sheet); a group taller than a page is broken row by row.
    int keepRowsTogether = 1;
    QDate date = QDate::currentDate(); // for "&[Date]"

    // The page layout a device is given: the paper and orientation, no margins of the
    // device's own (the layout keeps its margins itself).
    QPageLayout pageLayout() const;
    // Sets the device's page layout; false when it refuses the paper or orientation.
    bool setUpDevice(QPagedPaintDevice &device) const;

    // Lays the pages out for a device of `dpi` dots per inch; returns the page count.
    int paginate(qreal dpi);
    int pageCount() const;
    // The page's size in device pixels at the resolution last paginated for.
    QSizeF pageSize() const;
    // Paints page `page` (from 0) on a painter whose device has the paginated resolution.
    void paintPage(QPainter &painter, int page);

    // Paints pages from..to (from 1; 0 and 0 for all) on the device, `copies` times, each
    // copy whole (collated) or each page that many times; `progress` hears of every page.
    // False with `error` when the device cannot be painted on.
    bool print(QPagedPaintDevice &device, int fromPage = 0, int toPage = 0,
        QString *error = nullptr, const std::function<void(int page, int pages)> &progress = {},
        int copies = 1, bool collate = true);

    // Prints into a PDF file written as every file of the program is: beside the target,
    // put in its place only when complete. False with `error` saying why.
    bool writePdf(const QString &path, QString *error = nullptr, int fromPage = 0, int toPage = 0,
        int copies = 1, bool collate = true);

    // "&[Page]", "&[Pages]" and "&[Date]" in any letter case replaced.
    static QString expandMacros(const QString &text, int page, int pages, const QDate &date);

private:
    struct Band // columns printed side by side on one page
    {
        std::vector<int> columns;
    };
    struct RowSpan // the body rows of one page
    {
        int first = 0;
        int last = -1;
    };
    // Where the parts of one page lie: rectangles in device pixels, the table's size in grid
    // pixels (with the empty rows that continue it to the foot of the page).
    struct PageGeometry
    {
        QRectF header; // the titles, then the header lines, across the table
        QRectF table;
        QRectF footer;
        qint64 tableWidth = 0;
        qint64 titleRowsHeight = 0;
        qint64 bodyHeight = 0;
        qint64 tableHeight = 0;
        int fillRows = 0;
        int fillRowHeight = 1;
    };
    qreal mm(qreal millimetres) const { return millimetres * m_dpi / 25.4; }
    qreal gridPerInch() const { return m_dpi / m_scale; }
    qreal fontHeight(const QFont &font) const;
    qreal lineBlockHeight(const QList<PageLine> &lines) const;
    qreal titleHeight(const ReportTitle &title) const;
    qreal titlesHeight() const;
    int columnWidth(int column) const;
    PageGeometry pageGeometry(const Band &band, const RowSpan &span) const;
    // The painters of a page. The cells and the lines drawn with them get a painter in grid
    // pixels from the table's top-left corner.
    void paintTitles(QPainter &p, const QRectF &area, int page) const;
    void paintLines(QPainter &p, const QList<PageLine> &lines, const QRectF &area, int page) const;
    void paintCells(QPainter &p, const Band &band, const RowSpan &span);
    void paintFillRows(QPainter &p, const Band &band, const PageGeometry &g) const;
    void paintOuterBorder(QPainter &p, const QPen &gridPen, const PageGeometry &g) const;

    const grid::GridClass *m_grid = nullptr;
    std::unique_ptr<grid::CellPainter> m_cells;
    qreal m_dpi = 0;
    QImage m_measure {1, 1, QImage::Format_RGB32}; // fonts measured at the device's resolution
    QSizeF m_page; // pixels
    QRectF m_tableArea; // pixels
    qreal m_scale = 1; // device pixels per grid pixel
    qreal m_headerTop = 0;
    qreal m_footerTop = 0;
    std::vector<int> m_titleRows;
    std::vector<int> m_titleColumns;
    std::vector<Band> m_bands;
    std::vector<RowSpan> m_rowSpans;
};

// A table the program makes (the summary, the cutting plan) printed under its name as a
// centred title, with the project on the left and the page number on the right of every
// page's header, fitted to the page width. Margins in millimetres.
struct TableReportPage
{
    QString name;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int marginTop = 15;
    int marginLeft = 20;
    int marginRight = 12;
    PrintRange range;
    int pageNumberColumn = 2;
};
void setUpTableReport(ReportLayout &layout, const grid::GridClass &table, const QString &project,
    const TableReportPage &page);

} // namespace reports
