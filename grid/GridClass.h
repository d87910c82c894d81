#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QUndoStack;

namespace grid {

// QrCode: the cell's text, as UTF-8, drawn as a QR code in the middle of the cell.
enum class CellKind : std::uint8_t { Text, Image, Button, QrCode };
enum class HAlign : std::uint8_t { General, Left, Center, Right };
enum class VAlign : std::uint8_t { Center, Top, Bottom };
enum class LineStyle : std::uint8_t { None, Thin, Medium, Thick, Dashed, Dotted, Double };
enum Side { LeftSide, TopSide, RightSide, BottomSide };

struct Border
{
    LineStyle style = LineStyle::None;
    QRgb color = 0xff000000;
    bool operator==(const Border &) const = default;
};

// Everything about a cell's look. Grids keep each distinct style once and cells refer
// to it by index.
struct CellStyle
{
    CellKind kind = CellKind::Text;
    HAlign hAlign = HAlign::General;
    VAlign vAlign = VAlign::Center;
    bool wrap = false;
    bool locked = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QString fontName; // empty: the grid's default font
    int fontSize = 0; // points; 0: the grid's default size
    QRgb fontColor = 0xff000000;
    QRgb background = 0; // alpha 0: no colour of its own, painted in the window colour
    std::array<Border, 4> borders {};

    QColor backgroundColor() const
    {
        return qAlpha(background) ? QColor::fromRgba(background) : QColor();
    }
    void setBackgroundColor(const QColor &c) { background = c.isValid() ? c.rgba() : 0; }
    bool operator==(const CellStyle &) const = default;
};

size_t qHash(const CellStyle &style, size_t seed = 0);

// A rectangle of cells lifted out of a grid: what copy, undo and the clipboard carry.
// Styles travel as values, so a block can go into another grid.
struct CellBlock
{
    struct Cell
    {
        QString text;
        std::int32_t value = 0;
        std::uint32_t style = 0; // index into styles; 0: the target column's style
    };
    int columns = 0;
    int rows = 0;
    std::vector<Cell> cells; // row by row
    std::vector<CellStyle> styles {CellStyle {}};
    std::vector<int> rowHeights; // empty, or one per row (-1: default height)
    QList<QRect> merges; // relative to the block

    const Cell &at(int column, int row) const { return cells[size_t(row * columns + column)]; }
    Cell &at(int column, int row) { return cells[size_t(row * columns + column)]; }
};

struct GridData;

// Hears of every change of cell contents and of the grid's shape, also inside updates,
// for indexes kept beside a grid (the view hears the signals instead).
class GridObserver
{
public:
    virtual ~GridObserver() = default;
    virtual void textChanged(int column, int row) = 0;
    virtual void rowsInserted(int pos, int count) = 0;
    // Rows or columns removed, columns inserted, the grid emptied or loaded.
    virtual void reshaped() = 0;
};

// The grid model behind every sheet and table of the program. Cells are addressed
// (column, row) from 0; the first rows and columns are fixed (captions, row numbers).
class GridClass : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultColumnWidth = 73;
    static constexpr int DefaultRowHeight = 19;
    // As a spreadsheet allows, so every sheet can be exported.
    static constexpr int MaxRows = 1'048'576;
    static constexpr int MaxColumns = 16'384;
    static constexpr int MaxSize = 100'000; // pixels, for widths and heights
    static constexpr int UndoLimit = 10;

    explicit GridClass(QObject *parent = nullptr);
    ~GridClass() override;

    // Geometry
    int rowCount() const;
    int columnCount() const;
    void setRowCount(int rows);
    void setColumnCount(int columns);
    int fixedRows() const;
    int fixedColumns() const;
    void setFixedRows(int rows);
    void setFixedColumns(int columns);
    void insertRows(int pos, int count);
    void deleteRows(int pos, int count);
    void insertColumns(int pos, int count);
    void deleteColumns(int pos, int count);
    // Copies `count` whole rows (columns from firstColumn on) with their heights over the
    // rows starting at `target`; the rows must exist.
    void copyRows(int source, int count, int target, int firstColumn = 0);
    // Back to an empty grid: no rows or columns, no pictures, default settings.
    void clear();
    // Everything `from` holds moves here, as a load would bring it; `from` is left empty.
    // A grid built on another thread comes in so, whole.
    void takeContents(GridClass &from);
    // Everything `from` holds, copied here as a load of its stream would bring it, without
    // the stream: the print copy of a long list.
    void copyContentsFrom(const GridClass &from);

    // Columns and rows
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    int storedColumnWidth(int column) const;
    bool isColumnVisible(int column) const; // the visible flag
    void hideColumn(int column);
    void showColumn(int column);
    int rowHeight(int row) const;
    bool hasOwnRowHeight(int row) const;
    void setRowHeight(int row, int height); // -1: back to the default height
    int defaultRowHeight() const;
    void setDefaultRowHeight(int height);
    QString defaultFontName() const;
    int defaultFontSize() const;
    void setDefaultFont(const QString &name, int pointSize);

    // Cells
    bool contains(int column, int row) const;
    QString text(int column, int row) const;
    QStringView textView(int column, int row) const; // valid until the column changes
    void setText(int column, int row, const QString &text);
    std::int32_t value(int column, int row) const;
    void setValue(int column, int row, std::int32_t value);
    void clearContents(const QRect &area); // texts and values; styles stay

    // Styles: a cell without a style of its own shows its column's style.
    const CellStyle &style(int column, int row) const;
    bool hasOwnStyle(int column, int row) const;
    void setStyle(int column, int row, const CellStyle &style);
    void changeStyle(const QRect &area, const std::function<void(CellStyle &)> &change);
    const CellStyle &columnStyle(int column) const;
    void setColumnStyle(int column, const CellStyle &style);
    int styleCount() const; // distinct styles held, for tests and statistics

    CellKind kind(int column, int row) const { return style(column, row).kind; }
    void setKind(const QRect &area, CellKind kind);
    void setBackground(const QRect &area, const QColor &color);
    void setHAlign(const QRect &area, HAlign align);
    void setFontSize(const QRect &area, int pointSize);

    // Merged ranges and named cells
    QList<QRect> mergedRanges() const;
    // The ranges meeting `area`, in the order of mergedRanges(); a page of a sheet with
    // many ranges asks only for its own.
    QList<QRect> mergedRangesIn(const QRect &area) const;
    QRect mergedRangeAt(int column, int row) const; // empty when not merged
    bool merge(const QRect &area); // false when it overlaps another range
    void unmerge(const QRect &area); // every range inside area
    QPoint cellByName(const QString &name) const; // (-1, -1) when unknown
    QString cellName(int column, int row) const;
    QStringList cellNames() const;
    void setCellName(const QString &name, int column, int row);
    void removeCellName(const QString &name);

    // Pictures: JPEG bytes or SVG drawings as stored, decoded when asked for.
    int pictureCount() const;
    bool pictureIsSvg(int index) const;
    static bool isSvg(QByteArrayView bytes); // from the first bytes: an XML document
    int addPicture(const QByteArray &bytes);
    int addPicture(const QImage &image); // stored as JPEG
    int addPictureFromFile(const QString &path); // -1 when unreadable
    QByteArray pictureBytes(int index) const; // empty when out of range
    QImage picture(int index) const; // a drawing rendered at its own size, on white
    // The picture an image cell shows: its value holds the index + 1, so that 0, the value
    // of every new cell, shows none. -1 when the cell shows no picture.
    int cellPicture(int column, int row) const
    {
        const int index = value(column, row) - 1;
        return index >= 0 && index < pictureCount() ? index : -1;
    }
    void setCellPicture(int column, int row, int index) { setValue(column, row, index + 1); }
    bool savePicture(int index, const QString &path) const;

    // Current cell and selection (the view keeps them in step)
    QPoint currentCell() const;
    void setCurrentCell(int column, int row);
    QRect selection() const;
    void setSelection(const QRect &area);

    // Blocks
    enum BlockOption { PlainBlock = 0, WithRowHeights = 1, ResolveStyles = 2, WithMerges = 4 };
    CellBlock copyBlock(const QRect &area, int options = PlainBlock) const;
    void pasteBlock(const QPoint &topLeft, const CellBlock &block);

    // Updates: no notifications inside; one gridReset() at the end of the outermost one.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const;
    bool isLoading() const;
    bool isNotifying() const;

    // Stream form
    // Whether a stream of `bytes` bytes may declare rows × columns cells: an empty cell
    // costs nothing in the stream, so a forged size is bounded by what the stream holds.
    // The reader refuses what does not fit, and the document writer writes nothing that
    // would not.
    // `baseCells` is what any stream may claim besides its bytes' worth.
    static constexpr qint64 StreamBaseCells = qint64(MaxRows) * 32;
    static bool fitsStream(
        qint64 rows, qint64 columns, qint64 bytes, qint64 baseCells = StreamBaseCells);
    QByteArray saveToBytes() const;
    bool loadFromBytes(const QByteArray &bytes, QString *error = nullptr);
    // What the last load left out and why (pictures that did not pass the gate), a line each.
    const QStringList &loadWarnings() const { return m_loadWarnings; }

    QUndoStack *undoStack() const;
    void setObserver(GridObserver *observer) { m_observer = observer; }

signals:
    // Every change of a cell's text or value outside the first row and column, except
    // inside an update, while loading and while this signal is being handled.
    void cellValueChanged(int column, int row);
    // For views
    void cellsChanged(const QRect &area);
    void rowsInserted(int pos, int count);
    void rowsRemoved(int pos, int count);
    void columnsInserted(int pos, int count);
    void columnsRemoved(int pos, int count);
    void columnWidthChanged(int column);
    void rowHeightChanged(int row);
    void currentCellChanged(int column, int row);
    void selectionChanged(const QRect &area);
    void gridReset();

private:
    friend class GridReader;
    friend class GridWriter;

    void cellChanged(int column, int row);
    bool quiet() const;
    std::uint32_t intern(const CellStyle &style);
    void shiftRowAnchors(int pos, int delta);
    void shiftColumnAnchors(int pos, int delta);
    void clampCursor();

    std::unique_ptr<GridData> d;
    QUndoStack *m_undo;
    GridObserver *m_observer = nullptr;
    int m_updates = 0;
    bool m_loading = false;
    QStringList m_loadWarnings;
    bool m_notifying = false;
};

} // namespace grid
