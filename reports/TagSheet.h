#pragma once

// Processing tags (料牌) for the bending shop: one tag per bar entry of a list, each a copy
// of the tag template SteelCard.Gtp with the entry's values in its named cells, placed four
// across in bands down a tag sheet. The tag window and bartally-cli build and print them
// through here.

#include <QPoint>
#include <QString>
#include <QStringView>

#include <QByteArray>
#include <QList>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace grid {
class GridClass;
}

namespace reports {

class ReportLayout;

inline constexpr char16_t MissingCellName[] = u"指定的单元格名称不存在:";
inline constexpr char16_t DefaultCorpName[] = u"钢筋料牌";
inline constexpr char16_t TagDocumentName[] = u"钢筋加工料牌";
inline constexpr char16_t NoTagsMessage[]
    = u"下料单中没有填写直径的钢筋，没有可以生成的料牌!\n料牌只为填写了直径的行生成。";

// The named cells of a template that a tag fills, in the order they are looked up.
inline constexpr std::array<QStringView, 7> TagCellNames {
    u"CorpName", u"GjCode", u"GjType", u"GjGs", u"GJLength", u"GJSLDW", u"GjImages"};
// The cell of the tag's QR code. A template without it makes tags without a code.
inline constexpr QStringView TagCodeCellName = u"GjQRCode";
// The smallest module a tag's code is printed with: a shop scanner reads it from a laser
// print. The code cell's size thus sets the longest text a tag's code holds.
inline constexpr double TagCodeModuleMm = 0.35;
// The shape picture's cell, from a tag's top-left cell.
inline constexpr QPoint TagPictureOffset {2, 6};

// The tag sheet: four tags across, each five columns wide, with a narrow gap between them.
inline constexpr int TagsAcross = 4;
inline constexpr std::array<int, 5> TagColumnWidths {42, 56, 75, 65, 25};
inline constexpr int TagGapWidth = 12;
inline constexpr int TagSheetColumns = 1 + TagsAcross * 5 + TagsAcross - 1;
inline constexpr int TagSheetRowHeight = 20;

// A template file is a few KB; a larger one than this is refused unread.
inline constexpr qint64 MaxTagTemplateSize = 4 << 20;
// A tag is at most five columns wide (the tag sheet's columns of one tag) and at most this
// many rows high, two bands of them to a page; no cell of it holds more text than this.
inline constexpr int MaxTagRows = 64;
inline constexpr int MaxTagCellText = 1000;

// CardCorpName of section System of the settings file; DefaultCorpName when it has no such
// key (an empty value stays empty).
QString cardCorpName(const QString &iniPath);
QString tagTemplatePath(); // SteelCard.Gtp in the program folder

// An empty tag sheet: the caption row alone, the columns and their widths.
void setUpTagSheet(grid::GridClass &tags);

// Reads a template; false with an error naming the file when it cannot be read, is no
// grid stream, has no cells besides its first row and column, is larger than a tag, holds
// a text longer than MaxTagCellText or names one of TagCellNames outside its tag.
bool loadTagTemplate(const QString &path, grid::GridClass &templ, QString *error);

// How many tags the tag sheet holds at most with tags of `tagRows` rows.
int maxTagCount(int tagRows);

// Whether row `row` of a bar-list sheet gets a tag: it has a diameter, and its shape cell
// holds no negative picture index.
bool makesTag(const grid::GridClass &sheet, int row);
// Whether any row of the sheet makes a tag.
bool anyTag(const grid::GridClass &sheet);

// What a tag's QR code holds: the row's machine record, or `fallback` (a shorter text
// naming the bar) when the record is too long for the code cell. When neither fits, or
// both are empty, the tag has no code.
struct TagCode
{
    QByteArray record;
    QByteArray fallback;
};
// The code of sheet row `row`, asked for every row that makes a tag.
using TagCodeSource = std::function<TagCode(int row)>;

// The highest QR code version the template's code cell prints with modules of at least
// TagCodeModuleMm; 0 when it has no code cell or the cell is too small for any code.
int tagCodeVersion(const grid::GridClass &templ);
// What the code of a tag with `code` holds when the code cell takes versions up to
// `maxVersion`: the record, the fallback, or nothing.
QByteArray tagCodeText(const TagCode &code, int maxVersion);

// What a tag shows of its row: read from the sheet once, so that the tags can be built
// without it (off the GUI thread).
struct TagEntry
{
    QString mark;
    QString type; // grade and diameter
    QString count;
    QString length;
    int picture = -1; // in TagInput::pictures
    TagCode code; // the choice between record and fallback is the template's
};

struct TagInput
{
    std::vector<TagEntry> entries; // one for every row that makes a tag, in row order
    QList<QByteArray> pictures; // the rows' drawings, each once, in the order first shown
};

// Without `codes` the tags have no QR code.
TagInput collectTagInput(const grid::GridClass &sheet, const TagCodeSource &codes = {});

// Tags placed so far out of all, polled by the window; `cancel` stops the build.
struct TagProgress
{
    std::atomic<int> done {0};
    std::atomic<int> total {0};
    std::atomic<bool> cancel {false};
};

// Sets the tag sheet up again and places a tag for every entry of `input`.
// False with MissingCellName and the name when the template lacks one of TagCellNames,
// and when the template is larger than a tag or the entries more than maxTagCount(); false
// with an empty error when cancelled. The tag sheet then holds no tag.
bool buildTags(grid::GridClass &tags, const grid::GridClass &templ, const TagInput &input,
    const QString &corpName, const QString &client, TagProgress *progress, QString *error);
// The same for every row of `sheet` that makes a tag, with the codes of `codes`.
bool buildTags(grid::GridClass &tags, const grid::GridClass &templ, const grid::GridClass &sheet,
    const QString &corpName, const QString &client, QString *error,
    const TagCodeSource &codes = {});

// The tag sheet's report: margins, A4 landscape, no grid lines, the page number below; the
// rows printed end with the last tag.
// A tag of `tagRows` rows (the template's) is never split across pages.
void setUpTagLayout(ReportLayout &layout, const grid::GridClass &tags, int tagRows = 0);

} // namespace reports
