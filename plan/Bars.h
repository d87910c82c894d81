#pragma once

// The working form of a group shared by the optimiser and the heuristics: pieces as item
// indexes, bars as runs of identical layouts, and the steps that turn runs into a plan.

#include "plan/CuttingStock.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace plan {

inline constexpr long long Unlimited = -1;

struct Problem
{
    std::vector<int> length; // distinct piece lengths, longest first
    std::vector<long long> count; // pieces demanded per length
    std::vector<int> stock; // stock lengths, shortest first
    std::vector<long long> limit; // bars on hand per stock length, or Unlimited
    std::vector<char> yard; // per stock length: offcuts of the yard, which cost nothing
    int kerf = 0;
    int keepOffcut = 0;
    int longestNew = 0; // the longest new stock length: the unit of the LP's costs

    int items() const { return int(length.size()); }
    int stocks() const { return int(stock.size()); }
    // What a bar of the stock costs, mm of new stock.
    long long cost(int stockIndex) const { return yard[size_t(stockIndex)] ? 0 : stock[size_t(stockIndex)]; }
    bool hasYard() const { return std::find(yard.begin(), yard.end(), 1) != yard.end(); }
    // With a kerf charged to every piece, n pieces fit when their weights add up to at most
    // the capacity: sum(l + kerf) <= L + kerf is sum(l) + kerf * (n - 1) <= L.
    int weight(int item) const { return length[item] + kerf; }
    int capacity(int stockIndex) const { return stock[stockIndex] + kerf; }
};

using Pieces = std::vector<std::pair<int, int>>; // (item, count), items ascending

struct Layout
{
    int stock = 0; // index into Problem::stock
    long long times = 0;
    Pieces pieces;
};

// Polls Control::cancelled; once it said yes, stays stopped.
class Stopper
{
public:
    explicit Stopper(const Control &control)
        : m_control(control)
    {
    }
    bool operator()()
    {
        if (!m_stopped && m_control.cancelled && m_control.cancelled())
            m_stopped = true;
        return m_stopped;
    }
    bool stopped() const { return m_stopped; }

private:
    const Control &m_control;
    bool m_stopped = false;
};

// Checks the settings and the demand and brings them into working form; returns the error
// text, empty when fine.
std::string prepare(const std::vector<Demand> &demand, const Settings &settings, Problem &problem);

long long loadOf(const Problem &problem, const Pieces &pieces);

// The shortest stock index whose bars hold `load`, or -1.
int shortestHolding(const Problem &problem, long long load);

// Removes pieces cut more often than demanded, splitting runs where only some of their bars
// change, and drops bars left empty. Prefers the bars that get lightest, as they are the
// ones that may then move to a shorter stock length.
void trimSurplus(const Problem &problem, std::vector<Layout> &bars);

// Puts every bar on the shortest offcut of the yard that holds it, else on the shortest new
// stock length that does, within `limit`, the heaviest bars first: each bar can use any
// stock at least as long as its load, so the heaviest has the fewest choices and taking the
// shortest that fits leaves the most for the rest. Returns false when the bars cannot all be
// placed.
bool moveToShortest(
    const Problem &problem, std::vector<Layout> &bars, const std::vector<long long> &limit);

// New stock used by the bars, mm (the yard's offcuts cost nothing).
long long stockUsedBy(const Problem &problem, const std::vector<Layout> &bars);

// Merges identical layouts into patterns with cuts and offcuts, sorted by stock length, then
// by times (most first).
GroupPlan toPlan(const Problem &problem, const std::vector<Layout> &bars);

// First-fit (bestFit false) or best-fit decreasing of `count` pieces per item within `limit`
// bars per stock; see Heuristics.h for the rule. Returns false when the stock runs out or
// `stop` said so.
bool packDecreasing(const Problem &problem, const std::vector<long long> &count,
    const std::vector<long long> &limit, bool bestFit, std::vector<Layout> &bars,
    Stopper *stop = nullptr);

inline const char *const NotEnoughStock = "原材数量不足";
inline const char *const NoPlanWithinWork = "原材根数有限，在计算量限度内未找到方案";

} // namespace plan
