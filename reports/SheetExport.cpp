#include "reports/SheetExport.h"

#include "barlist/Columns.h"
#include "barlist/Progress.h"
#include "document/Document.h"
#include "grid/GridClass.h"
#include "grid/SvgCheck.h"
#include "reports/Workbook.h"

#include <QBuffer>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <array>
#include <map>

using namespace barlist;

namespace reports {

namespace {

// Sheet row 0, the captions, goes into spreadsheet row 3; rows here count from 0.
constexpr int kCaptionRow = 2;
constexpr int kBorderedColumns = ColParameters; // A..R; S, the parameters, lies outside
constexpr int kTitleColumns = 17; // A..Q
constexpr double kDefaultRowPoints = 16;
constexpr double kTitleRowPoints = 50;
constexpr double kFilledRowPoints = 46.5;
constexpr double kFontPoints = 10;
constexpr double kTitlePoints = 18;
constexpr uint8_t kPaperA4 = 9;
constexpr int kProgressStep = 256;

// Widths of A..Q in characters; O, the unit weight, is always hidden.
constexpr std::array<double, kTitleColumns> kWidths {
    4.5, 6.88, 11.65, 4.7, 4.7, 17.2, 24.38, 8.75, 5.8, 9.3, 4.65, 6.97, 6.97, 4.65, 0, 7.55, 7.55};

// Pictures: drawn 3 times as large as shown, so that they print sharp.
constexpr int kOversampling = 3;
constexpr int kPictureOffset = 1; // pixels from the cell's top-left corner (about 1 pt)
constexpr double kWorkbookDpi = 96;
constexpr int kDotsPerMeter = 3780; // 96 dpi, what the workbook takes as a picture's size

// A cell's look as a set of bits: a format is made once for each combination in use.
enum Look : unsigned {
    AlignGeneral = 0,
    AlignCenter = 1,
    AlignLeft = 2,
    AlignRight = 3,
    AlignMask = 3,
    Wrapped = 4,
    TextFormat = 8, // "@"
    Bordered = 16,
    LookCount = 32
};

// The looks of the data rows' columns A..R by sheet column.
constexpr std::array<unsigned, kBorderedColumns> kColumnLooks {
    AlignCenter, // A
    Wrapped, // B
    AlignCenter, // C
    AlignCenter, // D
    AlignCenter, // E
    Wrapped, // F
    AlignLeft, // G
    AlignRight, // H
    AlignCenter, // I
    0, 0, // J, K
    Wrapped, // L
};

bool isTextColumn(int column)
{
    return column == ColShape || column == ColMembers || column == ColWeight;
}

// Columns whose texts are counts, lengths or weights: a text there that reads as a number
// goes into the workbook as one, so that it can be summed. Marks, names, formulas and IDs
// stay texts even when they look like numbers ("01" is not 1).
bool isNumberColumn(int column)
{
    switch (column) {
    case ColDiameter:
    case ColLength:
    case ColMembers:
    case ColBarsPerMember:
    case ColTotalBars:
    case ColWeight:
    case ColJointsPerBar:
    case ColTotalJoints:
        return true;
    default:
        return false;
    }
}

// Whether the workbook hides column c: the unit weight always, and what the sheet hides.
bool isHiddenColumn(const grid::GridClass &sheet, int column)
{
    return column == ColUnitWeight
        || (column < sheet.columnCount()
            && (!sheet.isColumnVisible(column) || sheet.columnWidth(column) == 0));
}

// The width of a column beyond A..Q in characters: as wide as in the sheet, for a hidden
// one as wide as it was before it was hidden, so that showing it in the workbook brings
// it back as the user knew it.
double sheetColumnWidth(const grid::GridClass &sheet, int column)
{
    int pixels = sheet.columnWidth(column);
    if (pixels <= 0)
        pixels = sheet.storedColumnWidth(column);
    return workbookColumnWidth(pixels > 0 ? pixels : grid::GridClass::DefaultColumnWidth);
}

// The last sheet row that holds anything the workbook shows: a text (the unit weight is
// never shown) or a picture; 0, the captions, when the list is empty.
int lastFilledRow(const grid::GridClass &sheet)
{
    for (int r = sheet.rowCount() - 1; r > 0; --r) {
        for (int c = 0; c < sheet.columnCount(); ++c) {
            if (c == ColUnitWeight)
                continue;
            if (!sheet.textView(c, r).isEmpty() || (c == ColShape && sheet.cellPicture(c, r) >= 0))
                return r;
        }
    }
    return 0;
}

// The size of cell F in a row with a picture, in the workbook's pixels, less the offset
// on every side: a picture never reaches into the next cell.
QSize pictureRoom()
{
    const int width = int(kWidths[ColShape] * 7 + 0.5) + 5;
    const int height = int(kFilledRowPoints * 4 / 3);
    return QSize(width, height) - 2 * QSize(kPictureOffset, kPictureOffset);
}

struct Picture
{
    QByteArray bytes; // empty: nothing to insert
    double xScale = 1;
    double yScale = 1;
};

class SheetWriter
{
public:
    SheetWriter(lxw_workbook *workbook, const grid::GridClass &sheet, QString *why)
        : m_workbook(workbook)
        , m_grid(sheet)
        , m_why(why)
    {
    }

    bool begin(const QString &project);
    bool writeRow(int r);
    void placePicturesByAnchor();

private:
    lxw_format *format(unsigned look);
    lxw_format *numberFormat(unsigned look, const QByteArray &pattern);
    lxw_format *newLook(unsigned look);
    lxw_format *newFormat(const QByteArray &font, double points);
    bool writeCell(int c, int r, bool *filled);
    bool insertPicture(int index, int r);
    const Picture &picture(int index, QSize shown);
    bool refused(lxw_error result);

    lxw_workbook *m_workbook;
    const grid::GridClass &m_grid;
    QString *m_why;
    lxw_worksheet *m_sheet = nullptr;
    const QByteArray m_fontName = QStringLiteral("宋体").toUtf8();
    std::array<lxw_format *, LookCount> m_formats {};
    std::map<std::pair<unsigned, QByteArray>, lxw_format *> m_numberFormats;
    QHash<quint64, Picture> m_pictures; // by index and size shown
};

bool SheetWriter::refused(lxw_error result)
{
    if (result == LXW_NO_ERROR)
        return false;
    *m_why = QString::fromUtf8(lxw_strerror(result));
    return true;
}

lxw_format *SheetWriter::newFormat(const QByteArray &font, double points)
{
    lxw_format *f = workbook_add_format(m_workbook);
    if (f) {
        format_set_font_name(f, font.constData());
        format_set_font_size(f, points);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    }
    return f;
}

lxw_format *SheetWriter::format(unsigned look)
{
    lxw_format *&f = m_formats[look];
    if (!f)
        f = newLook(look);
    return f;
}

// A look with a number format of its own instead of "@".
lxw_format *SheetWriter::numberFormat(unsigned look, const QByteArray &pattern)
{
    lxw_format *&f = m_numberFormats[{look & ~unsigned(TextFormat), pattern}];
    if (!f) {
        f = newLook(look & ~unsigned(TextFormat));
        if (f)
            format_set_num_format(f, pattern.constData());
    }
    return f;
}

lxw_format *SheetWriter::newLook(unsigned look)
{
    lxw_format *f = newFormat(m_fontName, kFontPoints);
    if (!f)
        return nullptr;
    constexpr std::array<uint8_t, 4> kAligns {
        LXW_ALIGN_NONE, LXW_ALIGN_CENTER, LXW_ALIGN_LEFT, LXW_ALIGN_RIGHT};
    if (look & AlignMask)
        format_set_align(f, kAligns[look & AlignMask]);
    if (look & Wrapped)
        format_set_text_wrap(f);
    if (look & TextFormat)
        format_set_num_format(f, "@");
    if (look & Bordered)
        format_set_border(f, LXW_BORDER_THIN);
    return f;
}

// The sheet, its columns, the title, the project name and how it prints.
bool SheetWriter::begin(const QString &project)
{
    const QByteArray name = QString::fromUtf16(SheetExportTitle).toUtf8();
    m_sheet = workbook_add_worksheet(m_workbook, name.constData());
    lxw_format *plain = format(0);
    lxw_format *title = newFormat(QStringLiteral("黑体").toUtf8(), kTitlePoints);
    if (!m_sheet || !plain || !title)
        return !refused(LXW_ERROR_MEMORY_MALLOC_FAILED);
    format_set_align(title, LXW_ALIGN_CENTER_ACROSS);

    worksheet_set_default_row(m_sheet, kDefaultRowPoints, LXW_FALSE);
    // The columns of the list get the sheet's font, so that empty cells show it too.
    lxw_row_col_options hidden {};
    hidden.hidden = LXW_TRUE;
    const int columns = std::max(m_grid.columnCount(), int(SystemColumnCount));
    for (int c = 0; c < columns; ++c) {
        const double width = c < kTitleColumns ? kWidths[size_t(c)] : sheetColumnWidth(m_grid, c);
        if (refused(worksheet_set_column_opt(m_sheet, lxw_col_t(c), lxw_col_t(c), width, plain,
                isHiddenColumn(m_grid, c) ? &hidden : nullptr)))
            return false;
    }

    // Printed as the program prints the list: landscape A4, as many pages as it takes
    // down but one across, the title and captions on every page.
    worksheet_set_landscape(m_sheet);
    worksheet_set_paper(m_sheet, kPaperA4);
    worksheet_fit_to_pages(m_sheet, 1, 0);
    if (refused(worksheet_repeat_rows(m_sheet, 0, kCaptionRow)))
        return false;

    if (refused(worksheet_set_row(m_sheet, 0, kTitleRowPoints, nullptr))
        || !writeText(m_sheet, 0, 0, QString::fromUtf16(SheetExportTitle), title, m_why))
        return false;
    for (int c = 1; c < kTitleColumns; ++c) {
        if (refused(worksheet_write_blank(m_sheet, 0, lxw_col_t(c), title)))
            return false;
    }
    return writeText(m_sheet, 1, 0, QStringLiteral("工程名称：") + project, plain, m_why);
}

// Sheet row r, every column; rows holding text or a picture are made tall.
bool SheetWriter::writeRow(int r)
{
    bool filled = false;
    const int columns = std::max(m_grid.columnCount(), kBorderedColumns);
    for (int c = 0; c < columns; ++c) {
        if (!writeCell(c, r, &filled))
            return false;
    }
    return !filled
        || !refused(
            worksheet_set_row(m_sheet, lxw_row_t(r + kCaptionRow), kFilledRowPoints, nullptr));
}

bool SheetWriter::writeCell(int c, int r, bool *filled)
{
    const int row = r + kCaptionRow;
    const QStringView text = c < m_grid.columnCount() ? m_grid.textView(c, r) : QStringView();
    // A shape cell holds its picture's index, not a text.
    const int picture
        = c == ColShape && r > 0 && c < m_grid.columnCount() ? m_grid.cellPicture(c, r) : -1;
    unsigned look = 0;
    if (c < kBorderedColumns) {
        look = Bordered | (r == 0 ? AlignCenter : kColumnLooks[size_t(c)]);
        if (isTextColumn(c) && (picture >= 0 || !text.isEmpty()))
            look |= TextFormat;
    }
    lxw_format *f = format(look);
    if (!f)
        return !refused(LXW_ERROR_MEMORY_MALLOC_FAILED);

    bool written = false;
    if (picture >= 0) {
        if (!insertPicture(picture, r))
            return false;
        *filled = true;
    } else if (c == ColUnitWeight) {
        // Never exported: the weights already hold what it says.
    } else if (c == ColNumber && r > 0 && text.isEmpty()) {
        if (!writeNumber(m_sheet, row, c, r, f, m_why))
            return false;
        written = true;
    } else if (!text.isEmpty()) {
        const std::optional<CellNumber> number
            = r > 0 && isNumberColumn(c) ? cellNumber(text) : std::nullopt;
        if (number) {
            lxw_format *shown = numberFormat(look, number->format);
            if (!shown)
                return !refused(LXW_ERROR_MEMORY_MALLOC_FAILED);
            if (!writeNumber(m_sheet, row, c, number->value, shown, m_why))
                return false;
        } else if (!writeText(m_sheet, row, c, text.toString(), f, m_why)) {
            return false;
        }
        written = true;
        *filled = true;
    }
    // Empty cells inside the table still carry their borders.
    if (!written && look & Bordered)
        return !refused(worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(c), f));
    return true;
}

bool SheetWriter::insertPicture(int index, int r)
{
    const QSize room = pictureRoom();
    QSize shown(m_grid.columnWidth(ColShape) - 2, m_grid.rowHeight(r) - 2);
    shown = shown.isEmpty() ? room : shown.boundedTo(room);
    const Picture &p = picture(index, shown);
    if (p.bytes.isEmpty())
        return true; // a picture that cannot be read is left out, as the sheet shows none
    lxw_image_options options {};
    options.x_offset = kPictureOffset;
    options.y_offset = kPictureOffset;
    options.x_scale = p.xScale;
    options.y_scale = p.yScale;
    return !refused(worksheet_insert_image_buffer_opt(m_sheet, lxw_row_t(r + kCaptionRow), ColShape,
        reinterpret_cast<const unsigned char *>(p.bytes.constData()), size_t(p.bytes.size()),
        &options));
}

// The library works out each picture's offset from the sheet's top by adding up the
// heights of all rows above it, one row at a time: quadratic time on a long list (a million
// rows would take hours). That offset only feeds a position that spreadsheet programs
// recompute from the picture's cell anchor, which is worked out apart from it. With the
// sheet's rows marked as of default height the library multiplies instead, so each picture
// costs the same wherever it sits; the rows' own heights are written all the same.
void SheetWriter::placePicturesByAnchor()
{
    m_sheet->row_size_changed = LXW_FALSE;
}

// The picture as it goes into the workbook, fitted into `box` as the sheet fits it into
// its cell. Drawings become PNG images, JPEG pictures go in as they are; each is made once
// for each size (the workbook keeps identical images once).
const Picture &SheetWriter::picture(int index, QSize box)
{
    const quint64 key = quint64(index) << 32 | quint64(box.width()) << 16 | quint64(box.height());
    if (const auto it = m_pictures.constFind(key); it != m_pictures.constEnd())
        return *it;
    Picture &made = m_pictures[key];
    const QByteArray bytes = m_grid.pictureBytes(index);
    if (grid::GridClass::isSvg(bytes)) {
        QImage image = grid::renderPicture(bytes, box, Qt::KeepAspectRatio, kOversampling);
        if (image.isNull())
            return made;
        image.setDotsPerMeterX(kDotsPerMeter);
        image.setDotsPerMeterY(kDotsPerMeter);
        QBuffer buffer(&made.bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            made.bytes.clear();
        made.xScale = made.yScale = 1.0 / kOversampling;
        return made;
    }
    // The workbook shows a JPEG at its pixel size times 96 dpi over the dpi it declares.
    QByteArray format;
    const QSize declared = grid::rasterSize(bytes, &format);
    if (format != "jpeg" || qint64(declared.width()) * declared.height() > grid::MaxImagePixels)
        return made;
    const QImage image = QImage::fromData(bytes, "JPEG");
    if (image.isNull())
        return made;
    const double dpi = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : kWorkbookDpi;
    const QSizeF natural = QSizeF(image.size()) * (kWorkbookDpi / dpi);
    const QSizeF shown = natural.scaled(QSizeF(box), Qt::KeepAspectRatio);
    made.bytes = bytes;
    made.xScale = shown.width() / natural.width();
    made.yScale = shown.height() / natural.height();
    return made;
}

} // namespace

bool exportSheet(const document::Document &doc, const QString &path, barlist::ProgressSink &progress,
    QString *error)
{
    const grid::GridClass &sheet = doc.sheet();
    // Empty rows at the end of the sheet are left out; empty rows between others stay.
    const int last = lastFilledRow(sheet);
    const auto fill = [&](lxw_workbook *workbook, QString *why) {
        SheetWriter writer(workbook, sheet, why);
        if (!writer.begin(doc.parameters.project))
            return false;
        for (int r = 0; r <= last && r < sheet.rowCount(); ++r) {
            if (!writer.writeRow(r))
                return false;
            if (r % kProgressStep == 0)
                progress.setProgress(r);
        }
        progress.setProgress(last);
        writer.placePicturesByAnchor();
        return true;
    };
    progress.showProgress(0, last);
    const bool written = writeWorkbook(path, fill, error);
    progress.hideProgress();
    return written;
}

} // namespace reports
