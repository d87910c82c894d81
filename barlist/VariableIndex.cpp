/*
 * Keeps per-row tables of a sheet's variable names, lengths and SUMJ/SUMJA formula rows, updated
 * cell by cell through the sheet's observer callbacks. Lengths are held in mm, the metre text
 * times 1000. Names go into three maps of ascending row lists: ASCII-lowercased, exact, and by
 * prefix without trailing digits. A change the callbacks cannot follow marks the index stale, and
 * refresh, which callers run before reading, then rebuilds everything from the sheet.
 */
#include "barlist/VariableIndex.h"

#include "barlist/Columns.h"
#include "calc/Decimal.h"

#include <algorithm>

using namespace calc;

namespace barlist {

namespace {


// Copies the UTF-16 units unchanged, so keys made this way compare case-sensitively.
std::u16string key(QStringView text)
{
    return std::u16string(
        reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()));
}

// Only ASCII A–Z are folded; for example "Ab1" becomes "ab1", and other letters stay as they are.
std::u16string lowerKey(QStringView text)
{
    std::u16string k = key(text);
    for (char16_t &c : k) {
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
    }
    return k;
}

// The name without its trailing digits: the argument of the prefix form that selects it.
QStringView prefixOf(QStringView name)
{
    // Examples: "L12" gives "L", "12" gives "", and "a1b" stays whole.
    qsizetype end = name.size();
    while (end > 0 && name[end - 1].unicode() >= u'0' && name[end - 1].unicode() <= u'9')
        --end;
    return name.left(end);
}

void insertSorted(std::vector<int> &rows, int row)
{
    // Keeps each row list ascending, which eraseSorted's binary search relies on.
    rows.insert(std::lower_bound(rows.begin(), rows.end(), row), row);
}

void eraseSorted(
    std::unordered_map<std::u16string, std::vector<int>> &map, const std::u16string &k, int row)
{
    const auto it = map.find(k);
    // Removing a row or key that is not there does nothing.
    if (it == map.end())
        return;
    std::vector<int> &rows = it->second;
    const auto at = std::lower_bound(rows.begin(), rows.end(), row);
    if (at != rows.end() && *at == row)
        rows.erase(at);
    // An emptied list takes its key with it, so a found entry always holds at least one row.
    if (rows.empty())
        map.erase(it);
}

// A static empty list, so rowsSelectedBy can return a reference that stays valid.
const std::vector<int> kNoRows;

} // namespace

VariableIndex::VariableIndex(grid::GridClass &sheet)
    : m_sheet(sheet)
{
    m_sheet.setObserver(this);
}

VariableIndex::~VariableIndex()
{
    m_sheet.setObserver(nullptr);
}

void VariableIndex::refresh()
{
    // A changed row count also forces a rebuild, which covers row changes no callback reported.
    if (m_stale || m_rows != m_sheet.rowCount())
        rebuild();
}

void VariableIndex::rebuild()
{
    m_rows = m_sheet.rowCount();
    // Each table gets at least one entry even for a sheet without rows. Row 0, the caption row, is
    // never read.
    m_names.assign(size_t(std::max(m_rows, 1)), QString());
    m_values.assign(size_t(std::max(m_rows, 1)), 0);
    m_invalid.assign(size_t(std::max(m_rows, 1)), false);
    m_invalidLengths = 0;
    m_byLowerName.clear();
    m_byName.clear();
    m_byPrefix.clear();
    m_sumj.clear();
    m_sumja.clear();
    m_stale = false;
    // The maps were cleared above, so readName only has to insert.
    for (int r = 1; r < m_rows; ++r)
        readRow(r);
}

void VariableIndex::readRow(int row)
{
    readLength(row);
    readFormula(row);
    readName(row);
}

void VariableIndex::readName(int row)
{
    const QString name = m_sheet.text(ColVariable, row);
    m_names[size_t(row)] = name;
    if (name.isEmpty())
        return;
    insertSorted(m_byLowerName[lowerKey(name)], row);
    insertSorted(m_byName[key(name)], row);
    insertSorted(m_byPrefix[key(prefixOf(name))], row);
}

void VariableIndex::dropName(int row)
{
    // Uses the name recorded at the last read, which is what the maps hold, rather than the
    // sheet's current text.
    const QString &name = m_names[size_t(row)];
    if (name.isEmpty())
        return;
    eraseSorted(m_byLowerName, lowerKey(name), row);
    eraseSorted(m_byName, key(name), row);
    eraseSorted(m_byPrefix, key(prefixOf(name)), row);
    m_names[size_t(row)].clear();
}

void VariableIndex::readFormula(int row)
{
    const QStringView formula = m_sheet.textView(ColFormula, row);
    // "SUMJA" contains "SUMJ", so a SUMJA row is also listed among the SUMJ rows.
    if (formula.contains(u"SUMJ"))
        m_sumj.insert(row);
    else
        m_sumj.erase(row);
    if (formula.contains(u"SUMJA"))
        m_sumja.insert(row);
    else
        m_sumja.erase(row);
}

void VariableIndex::readLength(int row)
{
    const QStringView text = m_sheet.textView(ColLength, row);
    const bool wasInvalid = m_invalid[size_t(row)];
    long double value = 0;
    bool invalid = false;
    if (!text.isEmpty()) {
        const auto number = parseDecimal(std::u16string_view(
            reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size())));
        invalid = !number;
        // Example: "1.25" is stored as 1250. Text that does not parse counts as invalid with value
        // 0, while empty text is a valid 0.
        value = number ? *number * 1000 : 0;
    }
    m_values[size_t(row)] = value;
    m_invalid[size_t(row)] = invalid;
    // Adds 1 when a row turns invalid and subtracts 1 when it turns valid, so the count matches
    // the flags without a scan.
    m_invalidLengths += int(invalid) - int(wasInvalid);
}

std::int32_t VariableIndex::indexOf(std::u16string_view lowerName) const
{
    const auto it = m_byLowerName.find(std::u16string(lowerName));
    // Expects a name already lowercased and returns the lowest row bearing it; the list is
    // ascending and never empty.
    return it == m_byLowerName.end() ? -1 : it->second.front();
}

int VariableIndex::sumjaStopAfter(int row) const
{
    const auto it = m_sumja.upper_bound(row);
    // The first SUMJA row strictly after `row`, or the row count when there is none.
    return it == m_sumja.end() ? m_rows : *it;
}

int VariableIndex::sumjStopBefore(int row) const
{
    auto it = m_sumj.lower_bound(row);
    // The last SUMJ row strictly before `row`, or 0. Example: with {3, 8}, row 8 gives 3 and row 2
    // gives 0.
    return it == m_sumj.begin() ? 0 : *--it;
}

const std::vector<int> &VariableIndex::rowsSelectedBy(const QString &argument) const
{
    if (argument.isEmpty())
        return kNoRows;
    const QChar last = argument.back();
    // An argument ending in a digit selects one exact name: "L2" finds only L2. Otherwise the
    // argument is a prefix: "L" finds L1, L2 and any other name L followed by digits.
    const auto &map = last.unicode() >= u'0' && last.unicode() <= u'9' ? m_byName : m_byPrefix;
    const auto it = map.find(key(argument));
    return it == map.end() ? kNoRows : it->second;
}

void VariableIndex::textChanged(int column, int row)
{
    // While stale, or for the caption row or a row past the tables, nothing is read; the next
    // rebuild reads every row.
    if (m_stale || row <= 0 || row >= m_rows)
        return;
    if (column == ColLength) {
        readLength(row);
    } else if (column == ColFormula) {
        readFormula(row);
    } else if (column == ColVariable) {
        // The old name must leave the maps before the new one goes in, or stale entries would
        // remain.
        dropName(row);
        readName(row);
    }
}

void VariableIndex::rowsInserted(int pos, int count)
{
    // Rows added at the end (as the calculation does) are empty: only the tables grow.
    if (m_stale || pos != m_rows) {
        m_stale = true;
        return;
    }
    // The new rows get empty names and valid zero lengths, matching empty cells.
    m_rows += count;
    m_names.resize(size_t(m_rows));
    m_values.resize(size_t(m_rows), 0);
    m_invalid.resize(size_t(m_rows), false);
}

void VariableIndex::reshaped()
{
    // Any other reshaping of the sheet is followed only by a full rebuild at the next refresh.
    m_stale = true;
}

} // namespace barlist
