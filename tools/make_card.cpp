// Builds SteelCard.Gtp, the processing-tag template shipped beside the program, from its
// tab-separated source.
//
//   make_card steelcard.tsv SteelCard.Gtp
//
// The source gives the tag's font, its row heights and its cells (position, merged size,
// font size, bold and wrap, alignment, name, fixed text); data/steelcard.tsv describes the
// lines. The template is one tag below the grid's caption row and right of its row-number
// column, its columns as wide as the tag sheet's; the cell named GjQRCode, when there is
// one, shows a QR code.

#include "fileio/SafeFile.h"
#include "grid/GridClass.h"
#include "reports/TagSheet.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstdio>

namespace {

using grid::CellStyle;
using grid::HAlign;
using grid::LineStyle;

// The tag has one column per width the tag sheet gives, so parsed positions and fillTemplate's
// widths stay in step.
constexpr int kColumns = int(reports::TagColumnWidths.size());
// Caps on a cell's row and row span, and below, on a row height in pixels; the tag's real row
// count comes from the heights line.
constexpr int kMaxRows = 100;
constexpr int kMaxHeight = 1000;
// The width of grid column 0, the row-number column left of the tag.
constexpr int kRowNumberWidth = 30;

// One "cell" line of the source; line is its 1-based number in the source, used in checkCard's
// messages.
struct CardCell
{
    QRect area; // in the tag, from its top-left cell
    int points = 0;
    bool bold = false;
    bool wrap = false;
    HAlign align = HAlign::General;
    QString name;
    QString text;
    int line = 0;
};

struct Card
{
    QString font;
    // Row heights in pixels, one per tag row; how many there are sets the tag's height in cells.
    QList<int> heights;
    QList<CardCell> cells;
};

// True only when text is a whole number from min to max inclusive; value is written even when the
// result is false.
bool toInt(const QString &text, int min, int max, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= min && value <= max;
}

// A message, or empty when the fields make a good cell.
QString parseCell(const QStringList &fields, CardCell &cell)
{
    // The fields are "cell", column, row, columns, rows, font size, flags, alignment, name and an
    // optional fixed text; without a tenth field, fields.value(9) gives an empty text.
    if (fields.size() != 9 && fields.size() != 10)
        return QStringLiteral("a cell has 9 or 10 fields, not %1").arg(fields.size());
    int column = 0, row = 0, columns = 0, rows = 0;
    // Positions are zero-based and sizes at least 1. Column 5 with a span of kColumns passes here;
    // only checkCard's containment test refuses it.
    if (!toInt(fields[1], 0, kColumns - 1, column) || !toInt(fields[2], 0, kMaxRows - 1, row)
        || !toInt(fields[3], 1, kColumns, columns) || !toInt(fields[4], 1, kMaxRows, rows))
        return QStringLiteral("column, row or size out of range");
    cell.area = QRect(column, row, columns, rows);
    if (!toInt(fields[5], 1, 72, cell.points))
        return QStringLiteral("font size \"%1\" is not 1 to 72 points").arg(fields[5]);
    // Flags are comma-separated and "-" means none. An empty field splits into one empty flag,
    // which is refused as unknown; a repeat such as "bold,bold" does no harm.
    for (const QString &flag : fields[6].split(u',')) {
        if (flag == u"bold")
            cell.bold = true;
        else if (flag == u"wrap")
            cell.wrap = true;
        else if (flag != u"-")
            return QStringLiteral("unknown flag \"%1\"").arg(flag);
    }
    static const QMap<QString, HAlign> aligns {{QStringLiteral("left"), HAlign::Left},
        {QStringLiteral("center"), HAlign::Center}, {QStringLiteral("right"), HAlign::Right},
        {QStringLiteral("general"), HAlign::General}};
    if (!aligns.contains(fields[7]))
        return QStringLiteral("unknown alignment \"%1\"").arg(fields[7]);
    cell.align = aligns.value(fields[7]);
    // "-" stands for no name, so an unnamed cell has a null name and checkCard skips its name
    // tests.
    cell.name = fields[8] == u"-" ? QString() : fields[8];
    cell.text = fields.value(9);
    return {};
}

// Chooses the handling by the first field; split always yields at least one field, so front() is
// safe. A later font or heights line replaces an earlier one, while cells collect in source order.
QString parseLine(const QStringList &fields, int line, Card &card)
{
    const QString &kind = fields.front();
    if (kind == u"font") {
        if (fields.size() != 2 || fields[1].isEmpty())
            return QStringLiteral("font wants one family name");
        card.font = fields[1];
    } else if (kind == u"heights") {
        // A heights line with no values leaves no rows, and checkCard then refuses the card for
        // lacking the picture's row.
        card.heights.clear();
        for (qsizetype i = 1; i < fields.size(); ++i) {
            int height = 0;
            if (!toInt(fields[i], 1, kMaxHeight, height))
                return QStringLiteral("row height \"%1\" is not 1 to %2 px")
                    .arg(fields[i])
                    .arg(kMaxHeight);
            card.heights << height;
        }
    } else if (kind == u"cell") {
        CardCell cell;
        cell.line = line;
        const QString problem = parseCell(fields, cell);
        if (!problem.isEmpty())
            return problem;
        card.cells << cell;
    } else {
        return QStringLiteral("unknown line \"%1\"").arg(kind);
    }
    return {};
}

// Needs valid UTF-8 and stops at the first faulty line, giving its 1-based number; card may
// already hold the lines before it.
bool readCard(const QString &path, Card &card, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (!QByteArrayView(bytes).isValidUtf8()) {
        error = QStringLiteral("%1 is not UTF-8 text").arg(path);
        return false;
    }
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Drops a trailing carriage return, so files with CRLF line ends parse the same.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QString problem = parseLine(line.split(u'\t'), int(i + 1), card);
        if (!problem.isEmpty()) {
            error = QStringLiteral("%1 line %2: %3").arg(path).arg(i + 1).arg(problem);
            return false;
        }
    }
    return true;
}

// What the tags need of the template: a font, the rows, cells inside the tag, no cell
// twice, and every named cell once, the picture where the tag sheet makes it an image; the
// code's cell is the one name that may be missing.
QString checkCard(const Card &card)
{
    if (card.font.isEmpty())
        return QStringLiteral("no font line");
    const QPoint picture = reports::TagPictureOffset;
    // The picture's row must exist: with TagPictureOffset's row at y, at least y + 1 heights are
    // needed (y = 2 needs 3).
    if (card.heights.size() <= picture.y())
        return QStringLiteral("%1 rows; the picture's row %2 needs at least %3")
            .arg(card.heights.size())
            .arg(picture.y())
            .arg(picture.y() + 1);
    const QRect tag(0, 0, kColumns, int(card.heights.size()));
    QSet<QString> names;
    for (const CardCell &cell : card.cells) {
        const QString where = QStringLiteral("line %1: ").arg(cell.line);
        // A rectangle passes QRect::contains only when all of it lies inside, so a cell two
        // columns wide starting at the last column fails.
        if (!tag.contains(cell.area))
            return where
                + QStringLiteral("the cell reaches beyond the tag's %1 × %2 cells")
                      .arg(tag.width())
                      .arg(tag.height());
        // Comparing addresses keeps a cell from matching itself, while two lines with the same
        // area still clash; the first line of an overlapping pair reports the other's line.
        for (const CardCell &other : card.cells) {
            if (&other != &cell && other.area.intersects(cell.area))
                return where + QStringLiteral("the cell overlaps line %1").arg(other.line);
        }
        if (cell.name.isEmpty())
            continue;
        if ((std::ranges::find(reports::TagCellNames, cell.name) == reports::TagCellNames.end()
                && cell.name != reports::TagCodeCellName)
            || names.contains(cell.name))
            return where
                + QStringLiteral("\"%1\" is no name a tag fills, or named twice").arg(cell.name);
        if (cell.name == u"GjImages" && cell.area.topLeft() != picture)
            return where
                + QStringLiteral("GjImages must lie at column %1, row %2")
                      .arg(picture.x())
                      .arg(picture.y());
        names.insert(cell.name);
    }
    // Only TagCellNames must all be present; TagCodeCellName is left out of this loop, so a card
    // without a code cell passes.
    for (QStringView name : reports::TagCellNames) {
        if (!names.contains(name.toString()))
            return QStringLiteral("no cell named %1").arg(name);
    }
    return {};
}

// Thin lines between cells, a medium one around the tag.
void setBorders(CellStyle &style, const QRect &area, const QRect &tag)
{
    auto edge
        = [](bool outside) { return grid::Border {outside ? LineStyle::Medium : LineStyle::Thin}; };
    // QRect's right() and bottom() are the last cell inside (left + width - 1), so a cell touches
    // the right outline when its last column is the tag's last.
    style.borders[grid::LeftSide] = edge(area.left() == tag.left());
    style.borders[grid::TopSide] = edge(area.top() == tag.top());
    style.borders[grid::RightSide] = edge(area.right() == tag.right());
    style.borders[grid::BottomSide] = edge(area.bottom() == tag.bottom());
}

// Uses an extra column 0 and row 0 for the row numbers and the caption, so the tag spans columns
// 1..kColumns and rows 1..rows. Sizes come first, then every tag cell gets the plain style; each
// card cell then overrides its top-left cell and is merged and named.
void fillTemplate(grid::GridClass &templ, const Card &card)
{
    const int rows = int(card.heights.size());
    const QRect tag(1, 1, kColumns, rows);
    templ.beginUpdate();
    templ.setColumnCount(kColumns + 1);
    templ.setRowCount(rows + 1);
    templ.setDefaultFont(card.font, 9);
    templ.setColumnWidth(0, kRowNumberWidth);
    for (int c = 0; c < kColumns; ++c)
        templ.setColumnWidth(c + 1, reports::TagColumnWidths[size_t(c)]);
    for (int r = 0; r < rows; ++r)
        templ.setRowHeight(r + 1, card.heights[r]);
    // Cells no line names keep the plain look, with their borders.
    CellStyle plain;
    plain.fontName = card.font;
    plain.fontSize = 9;
    for (int r = tag.top(); r <= tag.bottom(); ++r) {
        for (int c = tag.left(); c <= tag.right(); ++c) {
            // plain is reused, but setBorders rewrites all four sides each time, so no border
            // carries over from the previous cell.
            setBorders(plain, QRect(c, r, 1, 1), tag);
            templ.setStyle(c, r, plain);
        }
    }
    for (const CardCell &cell : card.cells) {
        // For example, a cell at column 2, row 0, spanning 3 × 1 lands on grid columns 3..5 of row
        // 1; its top edge lies on the tag's top, so its top border is medium.
        const QRect area = cell.area.translated(1, 1);
        CellStyle style;
        style.fontName = card.font;
        style.fontSize = cell.points;
        style.bold = cell.bold;
        style.wrap = cell.wrap;
        style.hAlign = cell.align;
        if (cell.name == u"GjImages")
            style.kind = grid::CellKind::Image;
        else if (cell.name == reports::TagCodeCellName)
            style.kind = grid::CellKind::QrCode;
        // A merged range is painted with its top-left cell's borders.
        setBorders(style, area, tag);
        templ.setStyle(area.left(), area.top(), style);
        templ.setText(area.left(), area.top(), cell.text);
        if (area.width() * area.height() > 1)
            templ.merge(area);
        if (!cell.name.isEmpty())
            templ.setCellName(cell.name, area.left(), area.top());
    }
    templ.setCurrentCell(1, 1);
    templ.endUpdate();
}

} // namespace

// Exits 0 on success, 64 on wrong arguments and 1 on a read, check or write fault, printing one
// message. Nothing is written unless the card reads and passes checkCard.
int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fputs("usage: make_card steelcard.tsv SteelCard.Gtp\n", stderr);
        return 64;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    Card card;
    QString error;
    if (readCard(source, card, error)) {
        const QString problem = checkCard(card);
        if (problem.isEmpty()) {
            grid::GridClass templ;
            fillTemplate(templ, card);
            QString why;
            if (fileio::writeFile(target, templ.saveToBytes(), &why))
                return 0;
            error = QStringLiteral("cannot write %1: %2").arg(target, why);
        } else {
            // The source path goes in front of check messages, so a cell fault reads "path: line
            // N: ...".
            error = source + QStringLiteral(": ") + problem;
        }
    }
    std::fprintf(stderr, "make_card: %s\n", qPrintable(error));
    return 1;
}
