/*
 * Turns a bar list's grouped pieces into a cutting plan. planCuts can first split pieces that are
 * too long into spliced segments, then plans each grade and diameter group with plan::planGroup.
 * For each planned group it records the bars used per stock length and the kept offcut length, and
 * assignSources records which rows each cut serves. Groups that fail to plan are named in
 * result.error and left out of result.groups. A cancel stops the loop but keeps the groups already
 * finished. CutPlanResult's totals add up the group figures through sumOver.
 */
#include "reports/CutPlan.h"

#include "importing/TableImport.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>

namespace reports {

namespace {

// Hands the rows' pieces of each length to the patterns in turn, so that every cut knows
// whose pieces it makes.
std::vector<std::vector<std::vector<PieceSource>>> assignSources(
    const PlanGroupInput &group, const plan::GroupPlan &plan)
{
    // One queue per length, holding the rows' pieces in input order.
    std::map<int, std::deque<PieceSource>> waiting;
    for (const PlanPiece &piece : group.pieces)
        waiting[piece.length].push_back({piece.row, piece.mark, piece.member, piece.count});
    std::vector<std::vector<std::vector<PieceSource>>> sources(plan.patterns.size());
    for (size_t p = 0; p < plan.patterns.size(); ++p) {
        const plan::Pattern &pattern = plan.patterns[p];
        sources[p].resize(pattern.cuts.size());
        for (size_t c = 0; c < pattern.cuts.size(); ++c) {
            // Example: a pattern used 3 times with 2 of this cut needs 6 pieces. Rows holding 4
            // and 5 give 4 and 2, and the second row keeps 3 for later patterns.
            long long need = pattern.times * pattern.cuts[c].count;
            // operator[] gives an empty queue for a length that no row has, so the loop does not
            // run.
            std::deque<PieceSource> &queue = waiting[pattern.cuts[c].length];
            while (need > 0 && !queue.empty()) {
                PieceSource &front = queue.front();
                const long long take = std::min(need, front.count);
                PieceSource part = front;
                part.count = take;
                sources[p][c].push_back(part);
                front.count -= take;
                need -= take;
                if (front.count == 0)
                    queue.pop_front();
            }
        }
    }
    return sources;
}

// A figure of every group added up.
template<typename Figure>
auto sumOver(const std::vector<PlanGroupResult> &groups, Figure figure)
{
    // decltype does not evaluate groups.front(), so an empty list returns a value-initialised
    // zero.
    decltype(figure(groups.front())) sum {};
    for (const PlanGroupResult &g : groups)
        sum += figure(g);
    return sum;
}

} // namespace

long long CutPlanResult::pieces() const
{
    return sumOver(groups, [](const PlanGroupResult &g) { return g.pieces; });
}

long long CutPlanResult::neededMm() const
{
    return sumOver(groups, [](const PlanGroupResult &g) { return g.neededMm; });
}

long long CutPlanResult::stockMm() const
{
    return sumOver(groups, [](const PlanGroupResult &g) { return g.plan.stockUsed; });
}

double CutPlanResult::neededKg() const
{
    return sumOver(groups, [](const PlanGroupResult &g) { return g.neededKg(); });
}

double CutPlanResult::stockKg() const
{
    return sumOver(groups, [](const PlanGroupResult &g) { return g.stockKg(); });
}

double CutPlanResult::yardKg() const
{
    return sumOver(groups, [](const PlanGroupResult &g) { return g.yardKg(); });
}

double CutPlanResult::keptKg() const
{
    return sumOver(groups, [](const PlanGroupResult &g) { return g.keptKg(); });
}

double CutPlanResult::wasteKg() const
{
    return sumOver(groups, [](const PlanGroupResult &g) { return g.wasteKg(); });
}

double CutPlanResult::wastePercent() const
{
    // The percentage is of the weight actually cut, yard offcuts included; it is 0 when nothing
    // was cut.
    const double cut = stockKg() + yardKg();
    return cut > 0 ? 100.0 * wasteKg() / cut : 0;
}

namespace {

// The group's pieces with the segments of its spliced pieces.
PlanGroupInput withSegments(const PlanGroupInput &group, const std::vector<SplicedPiece> &spliced)
{
    PlanGroupInput out = group;
    for (const SplicedPiece &s : spliced) {
        // Equal segments of one bar as one entry, so that the plan names the row once.
        std::map<int, long long, std::greater<int>> segments;
        for (const int segment : s.splice.segments)
            segments[segment] += s.piece.count;
        for (const auto &[length, count] : segments) {
            PlanPiece part = s.piece;
            part.length = length;
            part.count = count;
            out.pieces.push_back(part);
        }
    }
    return out;
}

} // namespace

CutPlanResult planCuts(const PlanInput &input, const plan::Settings &settings,
    PlanProgress *progress, const PlanOptions &options)
{
    const YardStock &yard = options.yard;
    CutPlanResult result;
    // Replaced below when joints are on.
    result.tooLong = input.tooLong;
    result.markedRows = input.markedRows;
    result.faultyRows = input.faultyRows;
    result.kerf = settings.kerf;
    for (const PlanGroupInput &group : input.groups)
        result.groupNames << groupName(group.grade, group.diameter);
    if (progress) {
        progress->total = int(input.groups.size());
        progress->done = 0;
    }
    plan::Control control;
    if (progress)
        control.cancelled = [progress] { return progress->cancelled(); };
    // With joints, each piece longer than the stock splits two ways: whole stock bars and a
    // rest, or even segments.
    std::vector<std::vector<SplicedPiece>> wholeBars(input.groups.size()),
        even(input.groups.size());
    // Splicing needs a joint kind and at least one stock length to measure against.
    if (options.joints.kind != plan::JointKind::None && !settings.stock.empty()) {
        int longest = 0;
        for (const plan::StockBar &b : settings.stock)
            longest = std::max(longest, b.length);
        // Refilled with only those pieces that neither split can handle.
        result.tooLong.clear();
        for (const auto &[g, piece] : input.tooLong) {
            const PlanGroupInput &group = input.groups[size_t(g)];
            const int lap = plan::lapLength(
                options.joints, importing::gradeSymbolIndex(group.grade), group.diameter.toDouble());
            // No segment may be shorter than the kept-offcut length, and never shorter than 1 mm.
            const int shortest = std::max(1, settings.keepOffcut);
            const auto a = plan::spliceFromWholeBars(piece.length, longest, lap, shortest);
            const auto b = plan::spliceEvenly(piece.length, longest, lap, shortest);
            // Both splits must succeed, so that wholeBars and even always hold the same pieces.
            if (!a || !b) {
                result.tooLong.emplace_back(g, piece);
                continue;
            }
            wholeBars[size_t(g)].push_back({g, piece, *a});
            even[size_t(g)].push_back({g, piece, *b});
        }
    }
    QStringList errors;
    for (size_t g = 0; g < input.groups.size(); ++g) {
        const PlanGroupInput &group = input.groups[g];
        // Checked before each group; the groups already planned stay in the result.
        if (progress && progress->cancelled()) {
            result.cancelled = true;
            break;
        }
        // Each group gets its own copy, so one group's yard offcuts never reach another group.
        plan::Settings own = settings;
        const auto onHand = yard.find({group.grade, group.diameter.toDouble()});
        if (onHand != yard.end())
            own.yard = onHand->second;
        // With spliced bars, a quick plan of each split (no tree search, no CBC) chooses the
        // one on less new stock; the chosen one is then planned in full.
        const std::vector<SplicedPiece> *splices = &wholeBars[g];
        // wholeBars and even are filled together, so checking one is enough.
        if (!wholeBars[g].empty()) {
            plan::Control quick = control;
            quick.diveWork = control.diveWork / 6;
            quick.treeWork = 0;
            quick.cbcWork = 0;
            const plan::GroupPlan a
                = plan::planGroup(groupDemand(withSegments(group, wholeBars[g])), own, quick);
            const plan::GroupPlan b
                = plan::planGroup(groupDemand(withSegments(group, even[g])), own, quick);
            // The even split wins only if it plans without error and the whole-bar plan failed or
            // used strictly less new stock; a tie keeps whole bars.
            if (b.error.empty() && (!a.error.empty() || b.stockUsed < a.stockUsed))
                splices = &even[g];
        }
        const PlanGroupInput withParts = withSegments(group, *splices);
        const std::vector<plan::Demand> demand = groupDemand(withParts);
        // A group with no demand counts as done but adds no entry to the result.
        if (demand.empty()) {
            if (progress)
                ++progress->done;
            continue;
        }
        PlanGroupResult planned;
        planned.grade = group.grade;
        planned.diameter = group.diameter;
        planned.unitWeight = group.unitWeight;
        planned.plan = plan::planGroup(demand, own, control);
        // A group cancelled partway is dropped, not added half planned.
        if (planned.plan.cancelled) {
            result.cancelled = true;
            break;
        }
        // The group is named in the error text and left out of the result.
        if (!planned.plan.error.empty()) {
            errors << groupName(group.grade, group.diameter) + QStringLiteral("：")
                    + QString::fromStdString(planned.plan.error);
            if (progress)
                ++progress->done;
            continue;
        }
        // Counts come from the demand, so each spliced piece counts once per segment.
        for (const plan::Demand &d : demand) {
            planned.pieces += d.count;
            planned.neededMm += d.count * d.length;
        }
        // A yard pattern counts toward yardBars, a new-stock pattern toward barsPerStock, each by
        // its stock length.
        for (const plan::Pattern &pattern : planned.plan.patterns) {
            (pattern.yard ? planned.yardBars : planned.barsPerStock)[pattern.stock]
                += pattern.times;
            if (pattern.kept)
                planned.keptMm += pattern.offcut * pattern.times;
        }
        // Uses withParts, so a segment's cut is traced back to the row of its piece.
        planned.sources = assignSources(withParts, planned.plan);
        // Spliced pieces are listed only for groups that reached the result.
        result.spliced.insert(result.spliced.end(), splices->begin(), splices->end());
        result.groups.push_back(std::move(planned));
        if (progress)
            ++progress->done;
    }
    result.error = errors.join(u'\n');
    return result;
}

} // namespace reports
