#include "reports/TagSheet.h"

#include "barlist/Columns.h"
#include "fileio/SafeFile.h"
#include "grid/CellPainter.h"
#include "grid/GridClass.h"
#include "grid/QrCode.h"
#include "reports/ReportLayout.h"
#include "settings/ConfigKeys.h"
#include "settings/IniFile.h"
#include "settings/ProgramFolder.h"

#include <QDir>
#include <QHash>

#include <algorithm>

using namespace barlist;
using namespace grid;

namespace reports {

namespace {

enum TagCell { CorpName, GjCode, GjType, GjGs, GjLength, GjSldw, GjImages };

constexpr double kMmPerPixel = 25.4 / 96; // tags print at full size, a pixel 1/96 inch

// One tag: the template's cells with its styles, row heights and merges, and where its
// named cells lie in it. Every tag writes all of the named cells, so nothing of one tag
// stays behind in the next.
struct TagBlock
{
    CellBlock block;
    std::array<QPoint, TagCellNames.size()> cells;
    QPoint code {-1, -1}; // the QR code's cell, when the template has one
    int codeVersion = 0;

    CellBlock::Cell &cell(TagCell which) { return block.at(cells[which].x(), cells[which].y()); }
};

// The tag area of a template: below its caption row, right of its row-number column.
QRect tagArea(const GridClass &templ)
{
    return QRect(1, 1, templ.columnCount() - 1, templ.rowCount() - 1);
}

// Where the template's code cell lies in the tag, with the merged range it heads; empty
// when there is none.
QRect codeArea(const GridClass &templ)
{
    const QRect tag = tagArea(templ);
    const QPoint at = templ.cellByName(TagCodeCellName.toString());
    if (!tag.contains(at))
        return {};
    const QRect merged = templ.mergedRangeAt(at.x(), at.y());
    return (merged.isEmpty() ? QRect(at, QSize(1, 1)) : merged & tag).translated(-tag.topLeft());
}

// The code cell paints a code whatever style the template gave it.
void makeCodeCell(TagBlock &tag)
{
    CellBlock::Cell &cell = tag.block.at(tag.code.x(), tag.code.y());
    CellStyle style = tag.block.styles[cell.style];
    style.kind = CellKind::QrCode;
    cell.style = std::uint32_t(tag.block.styles.size());
    tag.block.styles.push_back(style);
}

// The template's cells below its caption row and right of its row-number column; false
// with the first name that lies nowhere in them.
bool takeTemplate(const GridClass &templ, TagBlock &tag, QString &missing)
{
    const QRect area = tagArea(templ);
    tag.block = templ.copyBlock(
        area, GridClass::WithRowHeights | GridClass::ResolveStyles | GridClass::WithMerges);
    for (size_t i = 0; i < TagCellNames.size(); ++i) {
        const QPoint at = templ.cellByName(TagCellNames[i].toString());
        if (!area.contains(at)) {
            missing = TagCellNames[i].toString();
            return false;
        }
        tag.cells[i] = at - area.topLeft();
    }
    tag.codeVersion = tagCodeVersion(templ);
    // A code cell that is also one of the named cells keeps that cell's text.
    if (const QRect code = codeArea(templ);
        !code.isEmpty() && std::ranges::find(tag.cells, code.topLeft()) == tag.cells.end()) {
        tag.code = code.topLeft();
        makeCodeCell(tag);
    }
    return true;
}

// Drawings of the bar list in the tag sheet, each copied once however many tags show it.
class PictureCopies
{
public:
    PictureCopies(const QList<QByteArray> &from, GridClass &to)
        : m_from(from)
        , m_to(to)
        , m_copies(size_t(from.size()), -1)
    {
    }
    int copy(int index)
    {
        if (index < 0 || index >= m_from.size())
            return -1;
        int &copied = m_copies[size_t(index)];
        if (copied < 0)
            copied = m_to.addPicture(m_from[index]);
        return copied;
    }

private:
    const QList<QByteArray> &m_from;
    GridClass &m_to;
    std::vector<int> m_copies;
};

// A picture of the template itself, a logo say, goes into the tag sheet once; its cells
// then refer to the copy.
void carryTemplatePictures(TagBlock &tag, const GridClass &templ, GridClass &tags)
{
    if (templ.pictureCount() == 0)
        return;
    const QPoint drawing = tag.cells[GjImages];
    QHash<int, int> copies;
    for (int r = 0; r < tag.block.rows; ++r) {
        for (int c = 0; c < tag.block.columns; ++c) {
            CellBlock::Cell &cell = tag.block.at(c, r);
            const int index = cell.value - 1;
            if (QPoint(c, r) == drawing || index < 0 || index >= templ.pictureCount()
                || tag.block.styles[cell.style].kind != CellKind::Image)
                continue;
            if (!copies.contains(index))
                copies.insert(index, tags.addPicture(templ.pictureBytes(index)));
            cell.value = copies.value(index) + 1;
        }
    }
}

// The named cells that come from the entry's row of the bar list.
void fillTag(TagBlock &tag, const TagEntry &entry, PictureCopies &pictures)
{
    tag.cell(GjCode).text = entry.mark;
    tag.cell(GjType).text = entry.type;
    tag.cell(GjGs).text = entry.count;
    tag.cell(GjLength).text = entry.length;
    tag.cell(GjImages).value = pictures.copy(entry.picture) + 1;
    if (tag.code.x() >= 0)
        tag.block.at(tag.code.x(), tag.code.y()).text
            = QString::fromUtf8(tagCodeText(entry.code, tag.codeVersion));
}

// The whole tag goes in as one block; its picture cell shows a picture whatever the
// template made of it.
void placeTag(GridClass &tags, const TagBlock &tag, const QPoint &topLeft)
{
    tags.pasteBlock(topLeft, tag.block);
    tags.changeStyle(QRect(topLeft + TagPictureOffset, QSize(1, 1)), [](CellStyle &s) {
        s.kind = CellKind::Image;
        s.hAlign = HAlign::General;
    });
}

// The last row with anything in it besides the row-number column; 0 when there is none.
int lastUsedRow(const GridClass &grid)
{
    for (int r = grid.rowCount() - 1; r > 0; --r) {
        for (int c = 1; c < grid.columnCount(); ++c) {
            if (grid.hasOwnStyle(c, r) || !grid.textView(c, r).isEmpty() || grid.value(c, r))
                return r;
        }
    }
    return 0;
}

// Why the template cannot make tags as the tag sheet lays them out; empty when it can.
QString templateFault(const GridClass &templ)
{
    const int width = templ.columnCount() - 1;
    const int height = templ.rowCount() - 1;
    if (width > int(TagColumnWidths.size()) || height > MaxTagRows)
        return QStringLiteral("料牌 %1 列 × %2 行，超出料牌的大小（最多 %3 列 × %4 行）")
            .arg(width)
            .arg(height)
            .arg(TagColumnWidths.size())
            .arg(MaxTagRows);
    return {};
}

// Faults that only a template read from a file can have; the named cells a tag fills must
// lie in the tag.
QString templateFileFault(const GridClass &templ)
{
    if (QString fault = templateFault(templ); !fault.isEmpty())
        return fault;
    for (int r = 0; r < templ.rowCount(); ++r) {
        for (int c = 0; c < templ.columnCount(); ++c) {
            if (templ.textView(c, r).size() > MaxTagCellText)
                return QStringLiteral("第 %1 行第 %2 列的文字超过 %3 个字符")
                    .arg(r)
                    .arg(c)
                    .arg(MaxTagCellText);
        }
    }
    const QRect tag = tagArea(templ);
    std::array<QStringView, TagCellNames.size() + 1> names;
    std::ranges::copy(TagCellNames, names.begin());
    names.back() = TagCodeCellName;
    for (const QStringView name : names) {
        const QPoint at = templ.cellByName(name.toString());
        if (at != QPoint(-1, -1) && !tag.contains(at))
            return QStringLiteral("单元格名称 %1 在料牌之外（第 %2 行第 %3 列）")
                .arg(name)
                .arg(at.y())
                .arg(at.x());
    }
    return {};
}

} // namespace

int tagCodeVersion(const GridClass &templ)
{
    const QRect area = codeArea(templ);
    if (area.isEmpty() || area.right() >= int(TagColumnWidths.size())
        || area.bottom() >= MaxTagRows)
        return 0; // no tag of such a template is made
    // The cell's size on the tag sheet, whose columns are the tag's, whatever the
    // template's widths; a row without a height of its own takes the sheet's.
    QSize size;
    for (int c = area.left(); c <= area.right(); ++c)
        size.rwidth() += TagColumnWidths[size_t(c)];
    for (int r = area.top(); r <= area.bottom(); ++r)
        size.rheight() += templ.hasOwnRowHeight(r + 1) ? templ.rowHeight(r + 1) : TagSheetRowHeight;
    const double side = grid::CellPainter::qrCodeSide(size) * kMmPerPixel;
    return grid::qrVersionFor(side, TagCodeModuleMm);
}

QByteArray tagCodeText(const TagCode &code, int maxVersion)
{
    for (const QByteArray *text : {&code.record, &code.fallback}) {
        // The cell keeps the code as text: bytes that are no UTF-8 would not come back.
        if (!text->isEmpty() && text->size() <= grid::qrCapacity(maxVersion)
            && QString::fromUtf8(*text).toUtf8() == *text)
            return *text;
    }
    return {};
}

int maxTagCount(int tagRows)
{
    // One caption row, then bands of tagRows and a gap row; after the last full band the
    // sheet has one more, empty.
    const int bands = (GridClass::MaxRows - 1) / (std::max(0, tagRows) + 1);
    return std::max(0, bands - 1) * TagsAcross + TagsAcross - 1;
}

QString cardCorpName(const QString &iniPath)
{
    settings::IniFile ini(iniPath);
    ini.load();
    return ini.value(
        settings::keys::System, settings::keys::CardCorpName, QString::fromUtf16(DefaultCorpName));
}

QString tagTemplatePath()
{
    return settings::programFile(QStringLiteral("SteelCard.Gtp"));
}

void setUpTagSheet(GridClass &tags)
{
    tags.beginUpdate();
    tags.clear();
    tags.setColumnCount(TagSheetColumns);
    tags.setRowCount(1);
    tags.setColumnWidth(0, 30);
    for (int c = 1; c < TagSheetColumns; ++c) {
        const int inTag = (c - 1) % int(TagColumnWidths.size() + 1);
        tags.setColumnWidth(
            c, inTag < int(TagColumnWidths.size()) ? TagColumnWidths[size_t(inTag)] : TagGapWidth);
    }
    tags.setDefaultRowHeight(TagSheetRowHeight);
    tags.endUpdate();
}

bool loadTagTemplate(const QString &path, GridClass &templ, QString *error)
{
    const auto fail = [&](const QString &why) {
        templ.clear();
        if (error)
            *error
                = QStringLiteral("文件 %1 无法读取：%2").arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    QByteArray bytes;
    QString why;
    if (fileio::readFile(path, MaxTagTemplateSize, bytes, &why) != fileio::ReadFault::None)
        return fail(why);
    if (!templ.loadFromBytes(bytes, &why))
        return fail(QStringLiteral("表格数据损坏，%1").arg(why));
    if (templ.rowCount() < 2 || templ.columnCount() < 2)
        return fail(QStringLiteral("不是料牌模板"));
    if (const QString fault = templateFileFault(templ); !fault.isEmpty())
        return fail(QStringLiteral("不是可用的料牌模板：%1").arg(fault));
    return true;
}

bool makesTag(const GridClass &sheet, int row)
{
    return !sheet.textView(ColDiameter, row).isEmpty() && sheet.value(ColShape, row) >= 0;
}

bool anyTag(const GridClass &sheet)
{
    for (int row = 1; row < sheet.rowCount(); ++row) {
        if (makesTag(sheet, row))
            return true;
    }
    return false;
}

TagInput collectTagInput(const GridClass &sheet, const TagCodeSource &codes)
{
    TagInput input;
    QHash<int, int> pictures; // sheet's index -> input's
    for (int row = 1; row < sheet.rowCount(); ++row) {
        if (!makesTag(sheet, row))
            continue;
        TagEntry entry {sheet.text(ColMark, row),
            sheet.text(ColGrade, row) + sheet.text(ColDiameter, row), sheet.text(ColTotalBars, row),
            sheet.text(ColLength, row), -1, {}};
        if (const int index = sheet.cellPicture(ColShape, row); index >= 0) {
            auto it = pictures.constFind(index);
            if (it == pictures.constEnd()) {
                it = pictures.insert(index, int(input.pictures.size()));
                input.pictures.append(sheet.pictureBytes(index));
            }
            entry.picture = *it;
        }
        if (codes)
            entry.code = codes(row);
        input.entries.push_back(std::move(entry));
    }
    return input;
}

bool buildTags(GridClass &tags, const GridClass &templ, const TagInput &input,
    const QString &corpName, const QString &client, TagProgress *progress, QString *error)
{
    const int width = templ.columnCount() - 1;
    const int height = templ.rowCount() - 1;
    const int count = int(std::min<size_t>(input.entries.size(), GridClass::MaxRows));
    QString fault = templateFault(templ);
    if (fault.isEmpty() && count > maxTagCount(height))
        fault = QStringLiteral("有 %1 行要打印料牌，一张料牌表最多容纳 %2 个")
                    .arg(count)
                    .arg(maxTagCount(height));
    if (!fault.isEmpty()) {
        setUpTagSheet(tags);
        if (error)
            *error = fault;
        return false;
    }
    if (progress) {
        progress->done = 0;
        progress->total = count;
    }
    tags.beginUpdate();
    setUpTagSheet(tags);
    tags.setRowCount(1 + height + 1);

    TagBlock tag;
    PictureCopies pictures(input.pictures, tags);
    QString missing;
    bool cancelled = false;
    for (int k = 0; k < count; ++k) {
        if (progress) {
            if (progress->cancel) {
                cancelled = true;
                break;
            }
            progress->done = k;
        }
        if (k == 0) {
            if (!takeTemplate(templ, tag, missing))
                break;
            carryTemplatePictures(tag, templ, tags);
            // All the bands at once: rows added below merged ranges move each of them.
            // After a multiple of four tags the sheet ends in an empty band.
            tags.setRowCount(1 + (count / TagsAcross + 1) * (height + 1));
        }
        fillTag(tag, input.entries[size_t(k)], pictures);
        tag.cell(CorpName).text = corpName;
        tag.cell(GjSldw).text = client;
        placeTag(tags, tag,
            QPoint(1 + (k % TagsAcross) * (width + 1), (k / TagsAcross) * (height + 1) + 1));
    }
    if (cancelled || !missing.isEmpty())
        setUpTagSheet(tags);
    else if (progress)
        progress->done = count;
    tags.endUpdate();
    if (cancelled) {
        if (error)
            error->clear();
        return false;
    }
    if (!missing.isEmpty()) {
        if (error)
            *error = QString::fromUtf16(MissingCellName) + missing;
        return false;
    }
    return true;
}

bool buildTags(GridClass &tags, const GridClass &templ, const GridClass &sheet,
    const QString &corpName, const QString &client, QString *error, const TagCodeSource &codes)
{
    return buildTags(tags, templ, collectTagInput(sheet, codes), corpName, client, nullptr, error);
}

void setUpTagLayout(ReportLayout &layout, const GridClass &tags, int tagRows)
{
    layout.setGrid(&tags);
    layout.documentName = QString::fromUtf16(TagDocumentName);
    layout.paper = QPageSize(QPageSize::A4);
    layout.orientation = QPageLayout::Landscape;
    layout.marginTop = 13;
    layout.marginLeft = 3;
    layout.marginRight = 3;
    layout.marginBottom = 13;
    layout.headerHeight = 6; // nothing in it: the room goes to the two bands of tags
    layout.footerHeight = 12;
    layout.centerHorizontally = false;
    layout.centerVertically = false;
    layout.gridLines = false;
    layout.boldOuterBorder = false;
    layout.extendToPageHeight = false;
    layout.fitToPageWidth = false; // 24 columns fit a landscape A4 at full size
    layout.monochrome = false;
    layout.lineTwips = 4;
    layout.titles.clear();
    layout.header.clear();
    QFont font(tags.defaultFontName());
    font.setPointSize(std::max(1, tags.defaultFontSize()));
    layout.footer
        = {PageLine {QStringLiteral("第&[Page]页 共&[Pages]页"), Qt::AlignHCenter, 1, 1, font}};
    // The band left empty after the last tag is not printed.
    layout.range = PrintRange {1, 1, std::max(0, lastUsedRow(tags)), 0, 0};
    // A band of tags and the gap row below it stay on one page.
    layout.keepRowsTogether = tagRows > 0 ? tagRows + 1 : 1;
}

} // namespace reports
