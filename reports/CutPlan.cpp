#include "reports/CutPlan.h"

#include <algorithm>
#include <deque>

namespace reports {

namespace {

// Hands the rows' pieces of each length to the patterns in turn, so that every cut knows
// whose pieces it makes.
std::vector<std::vector<std::vector<PieceSource>>> assignSources(
    const PlanGroupInput &group, const plan::GroupPlan &plan)
{
    std::map<int, std::deque<PieceSource>> waiting;
    for (const PlanPiece &piece : group.pieces)
        waiting[piece.length].push_back({piece.row, piece.mark, piece.member, piece.count});
    std::vector<std::vector<std::vector<PieceSource>>> sources(plan.patterns.size());
    for (size_t p = 0; p < plan.patterns.size(); ++p) {
        const plan::Pattern &pattern = plan.patterns[p];
        sources[p].resize(pattern.cuts.size());
        for (size_t c = 0; c < pattern.cuts.size(); ++c) {
            long long need = pattern.times * pattern.cuts[c].count;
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
    const double cut = stockKg() + yardKg();
    return cut > 0 ? 100.0 * wasteKg() / cut : 0;
}

CutPlanResult planCuts(const PlanInput &input, const plan::Settings &settings,
    PlanProgress *progress, const YardStock &yard)
{
    CutPlanResult result;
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
    QStringList errors;
    for (const PlanGroupInput &group : input.groups) {
        if (progress && progress->cancelled()) {
            result.cancelled = true;
            break;
        }
        const std::vector<plan::Demand> demand = groupDemand(group);
        PlanGroupResult planned;
        planned.grade = group.grade;
        planned.diameter = group.diameter;
        planned.unitWeight = group.unitWeight;
        if (!demand.empty()) {
            plan::Settings own = settings;
            const auto onHand = yard.find({group.grade, group.diameter.toDouble()});
            own.yard = onHand == yard.end() ? std::vector<plan::StockBar> {} : onHand->second;
            planned.plan = plan::planGroup(demand, own, control);
            if (planned.plan.cancelled) {
                result.cancelled = true;
                break;
            }
            if (!planned.plan.error.empty()) {
                errors << groupName(group.grade, group.diameter) + QStringLiteral("：")
                        + QString::fromStdString(planned.plan.error);
                if (progress)
                    ++progress->done;
                continue;
            }
            for (const plan::Demand &d : demand) {
                planned.pieces += d.count;
                planned.neededMm += d.count * d.length;
            }
            for (const plan::Pattern &pattern : planned.plan.patterns) {
                (pattern.yard ? planned.yardBars : planned.barsPerStock)[pattern.stock]
                    += pattern.times;
                if (pattern.kept)
                    planned.keptMm += pattern.offcut * pattern.times;
            }
            planned.sources = assignSources(group, planned.plan);
            result.groups.push_back(std::move(planned));
        }
        if (progress)
            ++progress->done;
    }
    result.error = errors.join(u'\n');
    return result;
}

} // namespace reports
