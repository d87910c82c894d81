/*
 * Turns the rows of a bar-list sheet into cutting-plan input. collectPlanInput scans the data rows
 * and skips blank ones. It counts summary rows, rows with an error remark and rows whose numbers
 * cannot be used, converts each remaining row's cutting length to whole millimetres and its count
 * to an integer, and groups the pieces by grade and diameter. A piece longer than every stock bar
 * goes to tooLong instead of its group. At the end the groups are reordered and tooLong's group
 * indices remapped to match. groupDemand then merges a group's pieces by length for the optimiser.
 */
#include "reports/PlanInput.h"

#include "barlist/Columns.h"
#include "calc/Decimal.h"
#include "barlist/RowCalc.h"
#include "grid/GridClass.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

using namespace barlist;
using namespace grid;

namespace reports {

namespace {

// The trimmed text goes through calc::parseDecimal; nullopt when that gives no value.
std::optional<double> numberIn(QStringView text)
{
    const auto value = calc::parseDecimal(text.trimmed());
    return value ? std::optional<double>(double(*value)) : std::nullopt;
}

} // namespace

QString groupName(const QString &grade, const QString &diameter)
{
    // A plain concatenation, so grade "Φ" with diameter "22" gives "Φ22" and the same pair always
    // gives the same name.
    return grade + diameter;
}

PlanInput collectPlanInput(const GridClass &sheet, const plan::Settings &settings)
{
    // With no stock bars, longest stays 0 and every piece of positive length goes to tooLong.
    int longest = 0;
    for (const plan::StockBar &bar : settings.stock)
        longest = std::max(longest, bar.length);
    PlanInput input;
    std::map<std::pair<QString, QString>, size_t> index;
    // Row 0 is the caption row.
    for (int r = 1; r < sheet.rowCount(); ++r) {
        const QString grade = sheet.text(ColGrade, r).trimmed();
        const QString diameter = sheet.text(ColDiameter, r).trimmed();
        const QStringView lengthText = sheet.textView(ColLength, r).trimmed();
        const QStringView countText = sheet.textView(ColTotalBars, r).trimmed();
        // A row empty in all four columns is skipped without being counted anywhere.
        if (grade.isEmpty() && diameter.isEmpty() && lengthText.isEmpty() && countText.isEmpty())
            continue;
        const QStringView mark = sheet.textView(ColMark, r).trimmed();
        // The mark is checked before the remarks, so a summary row that also has an error is
        // counted only as marked.
        if (mark == u"*" || mark == u"∑") {
            ++input.markedRows;
            continue;
        }
        const QStringView remarks = sheet.textView(ColRemarks, r);
        if (remarks == QStringView(barlist::FormulaErrorRemark)
            || remarks == QStringView(barlist::SumErrorRemark)) {
            ++input.faultyRows;
            continue;
        }
        // A row lacking a grade, a diameter or a length is skipped without a count, even when it
        // has a total count.
        if (grade.isEmpty() || diameter.isEmpty() || lengthText.isEmpty())
            continue;
        const std::optional<double> metres = numberIn(lengthText);
        if (!metres || !std::isfinite(*metres)) {
            ++input.faultyRows;
            continue;
        }
        // A count that is given but no finite number is a fault, like such a length.
        const std::optional<double> count = numberIn(countText);
        if (!countText.isEmpty() && (!count || !std::isfinite(*count))) {
            ++input.faultyRows;
            continue;
        }
        // A missing count, or a count or length of 0 or less, is skipped without being counted as
        // faulty.
        if (!count || *count <= 0 || *metres <= 0)
            continue;
        // Whole millimetres, rounded up so that no piece comes out short; a length that
        // is whole millimetres already stays as it is.
        const double mm = std::ceil(*metres * 1000.0 - 1e-6);
        // These bounds keep the millimetres within int and the count within long long.
        if (mm > 1e9 || *count > 1e12) {
            ++input.faultyRows;
            continue;
        }
        PlanPiece piece {r, sheet.text(ColMark, r).trimmed(), sheet.text(ColMember, r).trimmed(),
            int(mm), (long long)std::ceil(*count - 1e-9)};
        // index maps each grade and diameter pair to its position in groups, in the order the
        // pairs first appear.
        auto [it, added] = index.try_emplace({grade, diameter}, input.groups.size());
        if (added)
            input.groups.push_back({grade, diameter, 0, {}});
        PlanGroupInput &group = input.groups[it->second];
        // The unit weight comes from the group's first row whose unit-weight cell parses to a
        // value above 0; until then each later row is tried.
        if (group.unitWeight <= 0)
            group.unitWeight = numberIn(sheet.textView(ColUnitWeight, r)).value_or(0);
        // tooLong stores the index before sorting, and it is remapped below. A too-long piece
        // still creates its group, which may then have no pieces.
        if (piece.length > longest)
            input.tooLong.emplace_back(int(it->second), piece);
        else
            group.pieces.push_back(piece);
    }
    // Grade symbols in their order, then diameters by size.
    std::vector<size_t> order(input.groups.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Grades compare as QString, by UTF-16 units. Diameters compare by number, with an unreadable
    // one counted as 0, and by text when the numbers are equal, so "20" and "20.0" keep a fixed
    // order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const PlanGroupInput &x = input.groups[a], &y = input.groups[b];
        if (x.grade != y.grade)
            return x.grade < y.grade;
        const double dx = numberIn(x.diameter).value_or(0), dy = numberIn(y.diameter).value_or(0);
        return dx != dy ? dx < dy : x.diameter < y.diameter;
    });
    // newIndex maps an old position to its new one, so each tooLong entry follows its group.
    std::vector<size_t> newIndex(order.size());
    std::vector<PlanGroupInput> sorted;
    for (size_t i = 0; i < order.size(); ++i) {
        newIndex[order[i]] = i;
        sorted.push_back(std::move(input.groups[order[i]]));
    }
    input.groups = std::move(sorted);
    for (auto &[group, piece] : input.tooLong)
        group = int(newIndex[size_t(group)]);
    return input;
}

std::vector<plan::Demand> groupDemand(const PlanGroupInput &group)
{
    // std::map sums the counts per length and yields the lengths ascending: pieces 6000×2, 3000×5
    // and 6000×1 give {3000, 5} and {6000, 3}.
    std::map<int, long long> lengths;
    for (const PlanPiece &piece : group.pieces)
        lengths[piece.length] += piece.count;
    std::vector<plan::Demand> demand;
    for (const auto &[length, count] : lengths)
        demand.push_back({length, count});
    return demand;
}

} // namespace reports
