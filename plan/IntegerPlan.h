#pragma once

// The integer side of a group's plan: the best plan found so far, held against the proven
// bound, and the ways plans are made from the patterns the column generation priced: the LP
// solution rounded down with dives, first-fit and best-fit decreasing for the rest, and CBC
// on the patterns found.

#include "plan/Bars.h"
#include "plan/ColumnGeneration.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace plan {

class IntegerPlan
{
public:
    // CBC tries to improve plans of up to this many lengths: with more, its root node alone
    // outlasts any sensible time budget.
    static constexpr int CbcItems = 300;
    // The tree search runs on groups of up to this many lengths: with more, a node's column
    // generation costs so much that the search rarely gets deep, and the last bar is worth
    // less than 0.02 % of such a group's stock.
    static constexpr int TreeItems = 300;

    IntegerPlan(const Problem &problem, Stopper &stop);

    // Cuts the surplus, moves bars to shorter stock and keeps the plan if it is the best.
    void consider(std::vector<Layout> bars);

    bool found() const { return m_best.used != LLONG_MAX; }
    const std::vector<Layout> &bars() const { return m_best.bars; }
    // The best plan so far uses no more stock than the proven bound allows.
    bool optimal() const { return m_best.used <= target(); }

    // Proven: no plan uses less stock, mm. At first the pieces' length together.
    double bound() const { return m_bound; }
    void raiseBound(double bound) { m_bound = std::max(m_bound, bound); }
    // All sums of stock lengths are multiples of this, mm.
    int step() const { return m_step; }

    // Rounds the LP solution down and solves the LP again for the demand left, with a few
    // rounds of new columns; when nothing rounds down, takes one bar of the pattern the LP
    // uses most, cut down to the pieces still wanted and filled up again (a dive). After
    // each step first-fit and best-fit decreasing complete the plan, as stopping there may
    // be best: the last few bars of a dive can waste much.
    void roundAndRepair(Master &master, Work &work);

    // Depth-first search over bars fixed one pattern at a time, each node's rest priced and
    // bounded by the column generation: a node whose bars plus the bound of its rest cannot
    // beat the best plan is cut off. The first child of a node follows the LP (the patterns
    // it uses most, rounded down); the others fix one bar of another pattern it uses. Limited
    // discrepancy: passes allow 0, 1, 2, ... departures from the LP's choice on the way down,
    // until the plan meets the bound or the work is spent.
    void searchTree(Master &master, Work &work);

    // CBC on the patterns priced so far, the best plan's patterns and, when there are few,
    // all maximal patterns, started from the best plan.
    void improveWithCbc(const Master &master, Work &work);

    // The best plan with the bound; without one, why not. `undecided`: the work ran out
    // before the limited stock was found enough or not.
    GroupPlan finish(bool undecided = false) const;

private:
    struct Candidate
    {
        std::vector<Layout> bars;
        long long used = LLONG_MAX; // new stock, mm
        double leftover = 0; // see leftover()
    };

    // A node of the tree search: what is still to cut and on hand after the bars fixed on
    // the way to it (m_path), and the new stock they use.
    struct Node
    {
        std::vector<long long> rhs, left;
        long long used = 0; // mm
    };
    enum class Visit { Open, Done, Stop };

    long long target() const;
    long long inSteps(double mm) const;
    double leftover(const std::vector<Layout> &bars) const;
    double restLength(const std::vector<long long> &rhs, const std::vector<long long> &left) const;
    Visit visit(Master &master, Work &work, const Node &node, int departures);
    Pieces refill(const Column &c, const std::vector<long long> &rhs) const;
    void complete(const std::vector<Layout> &bars, const std::vector<long long> &rhs,
        const std::vector<long long> &left, Work *work = nullptr);
    bool enumerate(std::vector<Column> &out) const;

    const Problem &m_p;
    Stopper &m_stop;
    int m_step = 0;
    double m_bound = 0; // mm
    Candidate m_best;
    std::vector<Layout> m_path; // the bars fixed on the way to the node the search is at
};

} // namespace plan
