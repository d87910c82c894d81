/*
 * Turns a sheet of text cells into bar-list rows. findHeader looks for a header row, asking
 * mappingOfRow to name each column through fieldOfCaption, which compares captions after
 * normalisedCaption. convertRows then uses the Mapping to read every later row: it decides once
 * whether unlabelled lengths are metres, skips empty and total rows, and reads grades through the
 * grade-spelling table and diameters through splitDiameter. Anything it cannot read is kept as
 * written and listed in the ImportReport, which text() renders for display.
 */
#include "importing/TableImport.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace importing {

namespace {

// Pairs each Field with the caption the dialog shows and the key that settings and the command
// line use.
struct FieldName
{
    Field field;
    const char16_t *caption;
    const char16_t *key;
};

// fieldCaption and fieldKey index this table by size_t(field), so the entries must stay in the
// enum's order and number exactly FieldCount.
constexpr std::array<FieldName, FieldCount> kFields {{
    {Field::None, u"不导入", u"none"},
    {Field::Mark, u"钢筋编号", u"mark"},
    {Field::Member, u"构件名称", u"member"},
    {Field::Grade, u"级别", u"grade"},
    {Field::Diameter, u"直径", u"diameter"},
    {Field::Length, u"下料长度", u"length"},
    {Field::Members, u"构件数", u"members"},
    {Field::BarsPerMember, u"单件根数", u"bars"},
    {Field::TotalBars, u"总根数", u"total"},
    {Field::Formula, u"计算式", u"formula"},
    {Field::Remarks, u"备注", u"remarks"},
}};

// The usual spellings of each column's caption, after normalising.
const std::vector<std::pair<Field, std::vector<const char16_t *>>> kCaptions {
    {Field::Mark, {u"钢筋编号", u"编号", u"筋号"}},
    {Field::Member, {u"构件名称", u"构件", u"部位", u"名称"}},
    {Field::Grade, {u"级别", u"等级", u"钢筋级别", u"牌号"}},
    {Field::Diameter, {u"直径", u"规格", u"钢筋直径"}},
    {Field::Length, {u"下料长度", u"断料长度", u"单长", u"长度", u"断料尺寸"}},
    {Field::Members, {u"构件数", u"件数"}},
    {Field::BarsPerMember, {u"单件根数", u"每件根数"}},
    {Field::TotalBars, {u"根数", u"总根数"}},
    {Field::Formula, {u"计算式", u"断料尺寸计算式"}},
    {Field::Remarks, {u"备注"}},
};

} // namespace

// For example, "下料 长度（ＭＭ）" becomes "下料长度(MM)". Letter case is kept, so callers that need case
// folding must do it themselves.
QString normalisedCaption(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The ideographic space U+3000 is skipped alongside whatever isSpace() reports.
        if (c.isSpace() || u == 0x3000)
            continue;
        // Full-width ASCII forms lie 0xFEE0 above their half-width forms: '（' U+FF08 becomes '('
        // and 'Ｍ' U+FF2D becomes 'M'.
        if (u >= 0xFF01 && u <= 0xFF5E)
            out += QChar(char16_t(u - 0xFEE0));
        else
            out += c;
    }
    return out;
}

namespace {

struct GradeSpelling
{
    const char16_t *text;
    // This index becomes the private-use symbol U+E000 + grade.
    int grade; // 0..3
};

// Longest first, so that a diameter's prefix takes the whole grade name.
const std::vector<GradeSpelling> &gradeSpellings()
{
    // Sorted once, on first use. The sort is stable, so spellings of equal length keep the order
    // written above.
    static const std::vector<GradeSpelling> spellings = [] {
        std::vector<GradeSpelling> list {
            {u"HPB300", 0}, {u"HPB235", 0}, {u"Q235", 0}, {u"一级", 0}, {u"Ⅰ", 0}, {u"I", 0},
            {u"A", 0}, {u"Φ", 0}, {u"\uE000", 0},
            {u"HRB335", 1}, {u"HRBF335", 1}, {u"二级", 1}, {u"Ⅱ", 1}, {u"II", 1}, {u"B", 1},
            {u"\uE001", 1},
            {u"HRB400", 2}, {u"HRBF400", 2}, {u"RRB400", 2}, {u"HRB400E", 2}, {u"HRBF400E", 2},
            {u"三级", 2}, {u"Ⅲ", 2}, {u"III", 2}, {u"C", 2}, {u"\uE002", 2},
            {u"HRB500", 3}, {u"HRB500E", 3}, {u"HRBF500", 3}, {u"HRBF500E", 3}, {u"四级", 3},
            {u"Ⅳ", 3}, {u"IV", 3}, {u"D", 3}, {u"\uE003", 3},
        };
        std::stable_sort(list.begin(), list.end(), [](const GradeSpelling &a, const GradeSpelling &b) {
            return std::char_traits<char16_t>::length(a.text) > std::char_traits<char16_t>::length(b.text);
        });
        return list;
    }();
    return spellings;
}

QString symbol(int grade)
{
    // Maps grades 0..3 to U+E000..U+E003; gradeSymbolIndex reverses this.
    return QString(QChar(char16_t(0xE000 + grade)));
}

bool isNumber(const QString &text, double *value = nullptr)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (value)
        *value = v;
    return ok && std::isfinite(v);
}

// A count as the sheet takes it: a number or a small sum of numbers ("2*4+1").
bool isCount(const QString &text)
{
    // Allows only digits, the characters ". + - * / ( )" and spaces, and needs at least one digit:
    // "2*4+1" passes, while "+" and "4根" do not.
    bool digit = false;
    for (const QChar c : text) {
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            digit = true;
        else if (!QStringView(u".+-*/() ").contains(c))
            return false;
    }
    return digit;
}

bool isTotalRow(const QStringList &cells)
{
    for (const QString &cell : cells) {
        // Matches a substring anywhere in any cell. Normalising first means a spaced "合 计" also
        // counts.
        const QString n = normalisedCaption(cell);
        if (n.contains(u"合计") || n.contains(u"小计") || n.contains(u"总计"))
            return true;
    }
    return false;
}

QString quoted(const QString &text)
{
    // Texts longer than 40 characters are cut to 40 and given an ellipsis, which keeps report
    // lines short.
    return u"“"_s + (text.size() > 40 ? text.left(40) + u"…"_s : text) + u"”"_s;
}

} // namespace

QString fieldCaption(Field field)
{
    return QString::fromUtf16(kFields[size_t(field)].caption);
}

QString fieldKey(Field field)
{
    return QString::fromUtf16(kFields[size_t(field)].key);
}

std::optional<Field> fieldFromKey(QStringView key)
{
    // The comparison ignores case, so "LENGTH" gives Field::Length. "none" gives Field::None as a
    // value; only an unknown key gives nullopt.
    for (const FieldName &f : kFields) {
        if (key.compare(QStringView(f.key), Qt::CaseInsensitive) == 0)
            return f.field;
    }
    return std::nullopt;
}

Field fieldOfCaption(const QString &caption, LengthUnit *unit)
{
    QString n = normalisedCaption(caption);
    static const QRegularExpression unitSuffix(u"\\((mm|MM|m|M|毫米|米)\\)$"_s);
    LengthUnit stated = LengthUnit::Auto;
    // The unit suffix is matched after normalising, so "长度（Ｍ）" becomes "长度(M)", states Metre, and
    // leaves "长度" to be compared.
    if (const QRegularExpressionMatch m = unitSuffix.match(n); m.hasMatch()) {
        const QString u = m.captured(1).toLower();
        stated = u == u"m" || u == u"米" ? LengthUnit::Metre : LengthUnit::Millimetre;
        n.chop(m.capturedLength());
    }
    // Compares exactly, so every spelling in kCaptions must already be in normalised form. The
    // first field whose list holds the caption wins.
    for (const auto &[field, names] : kCaptions) {
        for (const char16_t *name : names) {
            if (n == QStringView(name)) {
                if (unit)
                    *unit = field == Field::Length ? stated : LengthUnit::Auto;
                return field;
            }
        }
    }
    return Field::None;
}

Mapping mappingOfRow(const SourceSheet &sheet, int headerRow, int *known)
{
    Mapping mapping;
    mapping.headerRow = headerRow;
    int named = 0;
    // For a header row outside the sheet, fields stay empty and known is 0, but headerRow is still
    // recorded.
    if (headerRow >= 0 && size_t(headerRow) < sheet.rows.size()) {
        const QStringList &cells = sheet.rows[size_t(headerRow)];
        // Columns past the header row's last cell have no entry, and convertRows then treats them
        // as unmapped.
        mapping.fields.assign(size_t(cells.size()), Field::None);
        std::array<bool, FieldCount> taken {};
        for (int c = 0; c < cells.size(); ++c) {
            LengthUnit unit = LengthUnit::Auto;
            const Field field = fieldOfCaption(cells[c], &unit);
            // A field named a second time leaves the later column as None, so every field maps to
            // at most one column.
            if (field == Field::None || taken[size_t(field)])
                continue;
            taken[size_t(field)] = true;
            mapping.fields[size_t(c)] = field;
            if (field == Field::Length)
                mapping.unit = unit;
            ++named;
        }
    }
    if (known)
        *known = named;
    return mapping;
}

std::optional<Mapping> findHeader(const SourceSheet &sheet)
{
    constexpr int kSearchedRows = 30;
    for (int r = 0; r < kSearchedRows && size_t(r) < sheet.rows.size(); ++r) {
        int known = 0;
        Mapping mapping = mappingOfRow(sheet, r, &known);
        // Three distinct known fields are required, so a title row or a stray single caption does
        // not pass as a header.
        if (known >= 3)
            return mapping;
    }
    return std::nullopt;
}

QString gradeSymbolOf(const QString &text)
{
    const QString n = normalisedCaption(text).toUpper();
    for (const GradeSpelling &g : gradeSpellings()) {
        // The text is uppercased first, so "hrb400" gives U+E002. The list holds the symbols
        // themselves, so a symbol maps to itself.
        if (n == QStringView(g.text))
            return symbol(g.grade);
    }
    return {};
}

int gradeSymbolIndex(const QString &symbol)
{
    return symbol.size() == 1 && symbol[0].unicode() >= 0xE000 && symbol[0].unicode() <= 0xE003
        ? symbol[0].unicode() - 0xE000
        : -1;
}

QString gradeName(const QString &symbol)
{
    static const char16_t *const names[] = {u"HPB300", u"HRB335", u"HRB400", u"HRB500"};
    const int index = gradeSymbolIndex(symbol);
    // Any text that is not one of the four symbols comes back unchanged.
    return index >= 0 ? QString::fromUtf16(names[index]) : symbol;
}

bool splitDiameter(const QString &text, QString *diameter, QString *grade)
{
    const QString n = normalisedCaption(text).toUpper();
    // Strips a trailing "MM" and accepts only values above 0 and up to 1000. The result is written
    // in numberText form, so "12.0" becomes "12"; on failure nothing is written.
    auto number = [](QString rest, QString *out) {
        if (rest.endsWith(u"MM"))
            rest.chop(2);
        double value = 0;
        if (!isNumber(rest, &value) || value <= 0 || value > 1000)
            return false;
        *out = numberText(value);
        return true;
    };
    // Cleared first so that a plain number such as "25" leaves the grade empty.
    grade->clear();
    if (number(n, diameter))
        return true;
    for (const GradeSpelling &g : gradeSpellings()) {
        // For "C25", the prefix "C" leaves "25", so the diameter is "25" and the grade is U+E002.
        // "Φ12mm" uppercases to "Φ12MM", and stripping "MM" gives 12.
        if (n.startsWith(QStringView(g.text)) && number(n.mid(qsizetype(std::char_traits<char16_t>::length(g.text))), diameter)) {
            *grade = symbol(g.grade);
            return true;
        }
    }
    return false;
}

QString ImportReport::text() const
{
    QStringList lines;
    lines << u"导入钢筋 %1 行。"_s.arg(bars);
    // The skipped-rows line appears only when something was skipped.
    if (emptyRows || totalRows)
        lines << u"未导入：空行 %1 行，合计、小计行 %2 行。"_s.arg(emptyRows).arg(totalRows);
    if (metresGuessed)
        lines << u"长度没有注明单位，且都带小数、小于 50，已按米读入。"_s;
    lines << notes;
    if (!unreadCells.isEmpty()) {
        lines << u"以下 %1 个单元格无法按所在列读出，已照原文导入："_s.arg(unreadCells.size());
        // At most 50 cells are listed. With 53 unread cells, 50 are shown and a final line counts
        // the remaining 3.
        constexpr int kShown = 50;
        for (int i = 0; i < unreadCells.size() && i < kShown; ++i)
            lines << u"  "_s + unreadCells[i];
        if (unreadCells.size() > kShown)
            lines << u"  ……另有 %1 个"_s.arg(unreadCells.size() - kShown);
    }
    return lines.join(u'\n');
}

ImportResult convertRows(const SourceSheet &sheet, const Mapping &mapping)
{
    ImportResult result;
    ImportReport &report = result.report;
    auto columnOf = [&](Field field) {
        const auto it = std::find(mapping.fields.begin(), mapping.fields.end(), field);
        return it == mapping.fields.end() ? -1 : int(it - mapping.fields.begin());
    };
    std::array<int, FieldCount> columns {};
    for (int f = 0; f < FieldCount; ++f)
        columns[size_t(f)] = f == 0 ? -1 : columnOf(Field(f));
    const auto value = [&](const QStringList &cells, Field field) {
        const int c = columns[size_t(field)];
        // A missing column, or a row too short to reach it, reads as an empty string. Every value
        // is trimmed.
        return c >= 0 && c < cells.size() ? cells[c].trimmed() : QString();
    };
    // With no header (headerRow -1), reading starts at the sheet's first row.
    const int first = mapping.headerRow + 1;
    const int rowCount = int(sheet.rows.size());

    // Lengths without a stated unit are millimetres, unless every one has a fraction and
    // is below 50: no bar is 50 mm long, so those are metres.
    bool metres = mapping.unit == LengthUnit::Metre;
    if (mapping.unit == LengthUnit::Auto && columns[size_t(Field::Length)] >= 0) {
        int lengths = 0;
        bool allSmallFractions = true;
        // Stops at the first numeric length that is whole or at least 50. Non-numeric lengths are
        // ignored. For 2.35 and 4.8, lengths are read as metres; for 2.35 and 3, they are
        // millimetres.
        for (int r = first; r < rowCount && allSmallFractions; ++r) {
            double v = 0;
            if (!isNumber(value(sheet.rows[size_t(r)], Field::Length), &v))
                continue;
            ++lengths;
            allSmallFractions = v < 50 && v != std::floor(v);
        }
        // With no numeric length at all, lengths are millimetres. metresGuessed is set only here,
        // so a caption that states metres sets metres but not metresGuessed.
        metres = lengths > 0 && allSmallFractions;
        report.metresGuessed = metres;
    }
    report.metres = metres;

    for (int r = first; r < rowCount; ++r) {
        const QStringList &cells = sheet.rows[size_t(r)];
        const int shownRow = r + 1;
        // Also matches rows with no cells at all.
        if (std::all_of(cells.begin(), cells.end(), [](const QString &c) { return c.trimmed().isEmpty(); })) {
            ++report.emptyRows;
            continue;
        }
        if (isTotalRow(cells)) {
            ++report.totalRows;
            continue;
        }
        const QString mark = value(cells, Field::Mark);
        const QString diameterText = value(cells, Field::Diameter);
        // Rows with neither a mark nor a diameter whose cells are all empty or numbers, such as an
        // uncaptioned sums row, are counted with the total rows.
        if (mark.isEmpty() && diameterText.isEmpty()
            && std::all_of(cells.begin(), cells.end(), [](const QString &c) {
                   return c.trimmed().isEmpty() || isNumber(c.trimmed());
               })) {
            ++report.totalRows;
            continue;
        }
        auto unread = [&](Field field, const QString &text, const QString &why) {
            // Builds messages such as "第 12 行 直径“abc”不是直径" using the one-based row number.
            report.unreadCells << u"第 %1 行 %2%3%4"_s.arg(shownRow).arg(fieldCaption(field), quoted(text), why);
        };

        ImportedRow row;
        row.sourceRow = shownRow;
        row.mark = mark;
        row.member = value(cells, Field::Member);
        row.remarks = value(cells, Field::Remarks);

        const QString gradeText = value(cells, Field::Grade);
        if (!gradeText.isEmpty()) {
            row.grade = gradeSymbolOf(gradeText);
            // An unknown grade is kept as written and reported, so the row is not lost.
            if (row.grade.isEmpty()) {
                row.grade = gradeText;
                unread(Field::Grade, gradeText, u"不是已知的钢筋级别"_s);
            }
        }
        if (!diameterText.isEmpty()) {
            QString grade;
            if (splitDiameter(diameterText, &row.diameter, &grade)) {
                // The grade written in the diameter cell is used only when the grade column is
                // empty. An unreadable grade text from that column still wins.
                if (row.grade.isEmpty())
                    row.grade = grade;
            } else {
                row.diameter = diameterText;
                unread(Field::Diameter, diameterText, u"不是直径"_s);
            }
        }

        const QString formula = value(cells, Field::Formula);
        const QString length = value(cells, Field::Length);
        // A formula column, when mapped and filled, takes precedence over the length column.
        if (!formula.isEmpty()) {
            row.formula = formula;
        } else if (!length.isEmpty()) {
            double v = 0;
            if (isNumber(length, &v)) {
                // Rounds to a millionth of a millimetre so that floating-point noise from the
                // ×1000 does not reach the text: 2.35 becomes "2350".
                const double mm = metres ? std::round(v * 1000 * 1e6) / 1e6 : v;
                row.formula = numberText(mm);
            } else if (length.startsWith(u'=') && !metres) {
                // A spreadsheet formula stored without its result: as a cutting-length
                // formula it may well calculate ("=2800+200").
                row.formula = length.mid(1);
                unread(Field::Length, length, u"是没有保存结果的公式，已作为计算式导入"_s);
            } else {
                // In metre mode, a text beginning with "=" also ends up here: it is kept as typed
                // and reported as not a number.
                row.formula = length;
                unread(Field::Length, length, u"不是数字"_s);
            }
        }

        row.members = value(cells, Field::Members);
        row.barsPerMember = value(cells, Field::BarsPerMember);
        const QString total = value(cells, Field::TotalBars);
        // A row with only a total gets 1 member × total bars, so the count is carried through.
        if (row.members.isEmpty() && row.barsPerMember.isEmpty() && !total.isEmpty()) {
            row.members = u"1"_s;
            row.barsPerMember = total;
            if (!isCount(total))
                unread(Field::TotalBars, total, u"不是根数"_s);
        }
        if (!row.members.isEmpty() && !isCount(row.members))
            unread(Field::Members, row.members, u"不是数字"_s);
        // The comparison with `total` skips a text copied from the total column, which was already
        // reported above.
        if (!row.barsPerMember.isEmpty() && row.barsPerMember != total && !isCount(row.barsPerMember))
            unread(Field::BarsPerMember, row.barsPerMember, u"不是数字"_s);

        result.rows.push_back(std::move(row));
    }
    // Counts only the rows kept; skipped rows are counted in emptyRows and totalRows.
    report.bars = int(result.rows.size());
    return result;
}

} // namespace importing
