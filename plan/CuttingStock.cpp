#include "plan/CuttingStock.h"

#include "plan/Bars.h"
#include "plan/ColumnGeneration.h"
#include "plan/IntegerPlan.h"

#include <algorithm>

namespace plan {

// Out of line: an inlined list here makes some compilers warn of its copy at every use.
std::vector<StockBar> standardStock()
{
    return {{9000, 0}, {12000, 0}};
}

namespace {

// First-fit and best-fit decreasing give the first plan. Column generation then proves the
// bound and prices patterns, from which the integer plan rounds and repairs; for groups of
// few lengths a tree search over fixed bars and then CBC close the gap to the bound. Each
// phase spends its own share of the work.
GroupPlan solve(const Problem &p, const Control &control, Stopper &stop)
{
    IntegerPlan best(p, stop);
    for (const bool bestFit : {false, true}) {
        std::vector<Layout> bars;
        if (packDecreasing(p, p.count, p.limit, bestFit, bars, &stop))
            best.consider(std::move(bars));
    }
    if (stop() || best.optimal())
        return best.finish();
    const bool covered = best.found();

    Work lpWork(control.lpWork);
    Master master(p, stop, lpWork);
    master.setFloor(best.bound(), best.step(), control.lpWork * 3 / 4);
    std::vector<Column> first;
    for (const Layout &b : best.bars())
        first.push_back({b.stock, b.pieces});
    if (!covered) {
        // Single-length patterns give phase one something to start from.
        for (int i = 0; i < p.items(); ++i) {
            for (int s = 0; s < p.stocks(); ++s) {
                const int fit = p.capacity(s) / p.weight(i);
                if (fit > 0)
                    first.push_back({s, {{i, int(std::min<long long>(fit, p.count[size_t(i)]))}}});
            }
        }
    }
    master.addColumns(first);

    if (!covered) {
        bool feasible = false;
        const Master::Outcome outcome = master.phaseOne(feasible);
        if (outcome != Master::Outcome::Done)
            return best.finish(outcome == Master::Outcome::Spent);
        if (!feasible) {
            GroupPlan plan;
            plan.error = NotEnoughStock;
            return plan;
        }
    }

    const Master::Outcome outcome = master.generate(true);
    // The LP value carries the solver's rounding errors; a relative 1e-7 covers them.
    best.raiseBound(master.bound() * p.longestNew * (1 - 1e-7));
    if (outcome != Master::Outcome::Done && outcome != Master::Outcome::Spent)
        return best.finish();

    Work dive(control.diveWork);
    master.chargeTo(dive);
    best.roundAndRepair(master, dive);
    if (p.items() <= IntegerPlan::TreeItems && !best.optimal() && !stop()) {
        // With offcuts of the yard the bound on new stock is seldom tight enough for the
        // search to prove a plan best, and its last step is worth little: a tenth of its work.
        Work tree(p.hasYard() ? control.treeWork / 10 : control.treeWork);
        master.chargeTo(tree);
        best.searchTree(master, tree);
    }
    if (p.items() <= IntegerPlan::CbcItems && !best.optimal() && !stop()) {
        Work cbc(control.cbcWork);
        if (!cbc.spent())
            best.improveWithCbc(master, cbc);
    }
    return best.finish();
}

} // namespace

GroupPlan planGroup(
    const std::vector<Demand> &demand, const Settings &settings, const Control &control)
{
    Stopper stop(control);
    Problem problem;
    GroupPlan plan;
    plan.error = prepare(demand, settings, problem);
    if (!plan.error.empty())
        return plan;
    if (problem.items() == 0)
        return plan;
    if (stop()) {
        plan.cancelled = true;
        return plan;
    }
    return solve(problem, control, stop);
}

} // namespace plan
