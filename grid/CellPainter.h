#pragma once

// Draws the cells of a grid on any QPainter: the sheet view on screen, reports on paper
// and in PDF. Positions are in grid pixels (widths and heights as the grid stores them);
// the painter's transform maps them to the device, so any scale works.

#include "grid/GridClass.h"

#include <QCache>
#include <QFont>
#include <QHash>
#include <QPalette>
#include <QPixmap>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QSvgRenderer;

namespace grid {

struct QrSymbol;

class CellPainter
{
public:
    enum class Medium {
        Screen, // fixed parts as raised buttons, button cells, the grid colour of a sheet
        Paper, // fixed parts as plain cells, no buttons, grid lines in black
    };

    explicit CellPainter(const GridClass *grid, Medium medium = Medium::Screen);
    ~CellPainter();
    CellPainter(const CellPainter &) = delete;
    CellPainter &operator=(const CellPainter &) = delete;

    const GridClass *grid() const { return m_grid; }
    void setGrid(const GridClass *grid);
    Medium medium() const { return m_medium; }

    // ---- how to paint ------------------------------------------------------------------
    QPalette palette;
    // Printing in black on white: no cell colours, every text and line black.
    bool monochrome = false;
    // Point sizes are multiplied by this: on a device of another resolution than the
    // screen's, the caller's transform already scales, so fonts must not grow twice.
    qreal fontScale = 1;
    // Width of the grid lines in grid pixels; 0 draws one device pixel, whatever the scale.
    qreal gridLineWidth = 0;
    // On paper: whether the cells' grid lines are drawn (borders of their own always are).
    bool gridLines = true;
    // The selection tint and the current cell (screen only).
    QRect selection;
    QPoint current {-1, -1};
    // Hooks of the view: a colour other than the cell's own, whether a cell shows a
    // button, and how it is drawn (with the widget style).
    std::function<QColor(int column, int row, const QColor &own)> cellColor;
    std::function<bool(int column, int row)> hasButton;
    std::function<void(QPainter &p, const QRect &button, const QPoint &cell)> drawButton;

    // ---- painting ------------------------------------------------------------------------
    // Maps a rectangle of cells to its rectangle on the painter; a hidden column or row
    // gives an empty width or height. The rectangle holds the cells' grid lines at its
    // right and bottom edges.
    using SpanRect = std::function<QRect(const QRect &cells)>;
    // Paints the cells of `cells` (columns × rows) inside `clip`. Merged ranges among
    // `merges` that touch the block are painted whole, once, from their top-left cell.
    void paintBlock(QPainter &p, const QRect &cells, const QList<QRect> &merges,
        const SpanRect &spanRect, const QRectF &clip);

    // ---- what painting shares with editing and measuring ----------------------------------
    QFont font(const CellStyle &style) const;
    QColor background(const QPoint &cell, const CellStyle &style) const;
    bool showsButton(const QPoint &cell) const;
    static QRect buttonRect(const QRect &cellRect);
    // The row number shown in an empty cell of the first column, or an empty text.
    QString headerText(const QPoint &cell) const;
    // Texts: numbers to the right and other text to the left, or centred in fixed cells.
    static Qt::Alignment alignment(const CellStyle &style, QStringView text, bool generalCentres);
    // A number drawn in `width`: the text to draw, `font` made smaller when needed, or "###"
    // when even the smallest size cannot hold it. A number is never cut.
    QString fitNumber(QPaintDevice *device, QFont &font, const QString &text, qreal width) const;
    // `font` made smaller until one line of `text` fits `width`, down to the smallest
    // readable size; false when even that is too wide.
    bool shrinkToWidth(QPaintDevice *device, QFont &font, const QString &text, qreal width) const;
    // On paper: `font` made smaller until the wrapped text shows whole in `area`, down to the
    // smallest readable size. Nothing on paper can show the lines a cell cuts off.
    void fitWrapped(QPaintDevice *device, QFont &font, const QString &text, const QRectF &area) const;
    // Pictures decoded for painting are kept; the grid's pictures changed: forget them.
    void clearPictures();
    // The side of the square a QR code cell of `size` (grid pixels, with its grid lines)
    // draws its code in, quiet zone included.
    static qreal qrCodeSide(const QSize &size);

private:
    struct Bordered
    {
        QRect rect;
        QPoint cell;
        const CellStyle *style;
    };

    bool isFixed(const QPoint &cell) const;
    void paintFixedCell(QPainter &p, const QPoint &cell, const QRect &rect);
    void paintBodyCell(QPainter &p, const QPoint &cell, const QRect &rect);
    void paintGridLines(QPainter &p, const QRect &rect);
    void paintPaperLines(QPainter &p);
    void paintPaperBackground(
        QPainter &p, const QPoint &cell, const CellStyle &style, const QRect &rect);
    void paintButton(QPainter &p, const QPoint &cell, const QRect &rect);
    void paintPicture(QPainter &p, int index, const QRect &rect, const CellStyle &style);
    void paintQrCode(QPainter &p, const QString &text, const QRect &rect);
    const QFont &cachedFont(const CellStyle &style);
    QColor textColor(const CellStyle &style) const;
    const QPixmap *pixmap(int index);
    QSvgRenderer *svg(int index);
    const QrSymbol *qrSymbol(const QString &text);

    const GridClass *m_grid;
    Medium m_medium;
    QHash<const CellStyle *, QFont> m_fonts; // styles stay put while a block is painted
    std::vector<Bordered> m_bordered;
    std::vector<QRect> m_lined; // cells whose grid lines are drawn after the block
    QCache<int, QPixmap> m_pixmaps; // cost in KiB
    QCache<int, QSvgRenderer> m_svgs;
    // Codes are encoded when painted, not when a sheet is built: a page or a screen shows
    // a few of them, a tag sheet holds tens of thousands. Cost in KiB.
    QCache<QByteArray, QrSymbol> m_codes;
};

// The height row `row` needs to show the texts of its cells whole, wrapped cells within
// their columns' widths, in the fonts the cells are painted with; at least `minimum`. A row
// that shows a picture keeps at least its present height, as drawings scale to their cells.
int fittedRowHeight(const GridClass &grid, int row, int minimum);
// The width column `column` needs to show each line of its texts whole, the captions too,
// in the fonts they are painted with; at least `minimum`. A column that shows pictures
// keeps at least its present width.
int fittedColumnWidth(const GridClass &grid, int column, int minimum);
// Sets the rows of `rows` (top to bottom) to their fitted heights.
void fitRowHeights(GridClass &grid, int firstRow, int lastRow, int minimum);

} // namespace grid
