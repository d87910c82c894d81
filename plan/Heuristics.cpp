/*
 * Packs pieces into stock bars one at a time by first fit or best fit, and wraps that packing as
 * standalone plans. packDecreasing keeps each open bar with its room left. First fit finds the
 * earliest bar that holds a piece through a max tree over the bars' rooms. Best fit takes the
 * smallest room at least the piece's weight from an ordered set of (room, bar). A piece no bar
 * holds opens a new bar, and the finished bars go through moveToShortest with the given limits.
 */
#include "plan/Heuristics.h"

#include "plan/Bars.h"

#include <algorithm>
#include <set>

namespace plan {

namespace {

struct OpenBar
{
    int stock = 0;
    long long room = 0; // capacity left, in weights
    Pieces pieces;
};

// The earliest bar with at least a given room, in O(log n): a max tree over the bars in
// opening order, doubled when full.
class FirstFitTree
{
public:
    // The tree grows before the first add, since it starts with no leaves.
    void add(long long room)
    {
        if (m_count == m_size)
            grow();
        set(m_count++, room);
    }
    // Leaf `bar` sits at `bar + m_size`; every ancestor up to the root at 1 is recomputed, so the
    // root always holds the largest room.
    void set(size_t bar, long long room)
    {
        size_t n = bar + m_size;
        m_max[n] = room;
        for (n /= 2; n >= 1; n /= 2)
            m_max[n] = std::max(m_max[2 * n], m_max[2 * n + 1]);
    }
    // The first bar with room >= need, or -1.
    long long find(long long need) const
    {
        // Unused leaves hold -1, so they are never chosen for a weight of zero or more.
        if (m_count == 0 || m_max[1] < need)
            return -1;
        size_t n = 1;
        // Going left whenever the left subtree holds enough finds the leftmost bar: rooms 3, 7, 5
        // with need 5 give bar 1.
        while (n < m_size)
            n = m_max[2 * n] >= need ? 2 * n : 2 * n + 1;
        return (long long)(n - m_size);
    }

private:
    void grow()
    {
        const size_t size = std::max<size_t>(64, 2 * m_size);
        // On the first growth m_size is 0 and this copies nothing.
        std::vector<long long> leaves(m_max.begin() + m_size, m_max.begin() + 2 * m_size);
        m_max.assign(2 * size, -1);
        std::copy(leaves.begin(), leaves.end(), m_max.begin() + size);
        // Sizes are 64 times a power of two, so every inner node has two children to rebuild from.
        for (size_t n = size - 1; n >= 1; --n)
            m_max[n] = std::max(m_max[2 * n], m_max[2 * n + 1]);
        m_size = size;
    }

    std::vector<long long> m_max = std::vector<long long>(2, -1);
    size_t m_size = 0;
    size_t m_count = 0;
};

// All pieces of one item are placed one after another, so a run of the same item merges into one
// entry.
void place(OpenBar &bar, int item, long long weight)
{
    bar.room -= weight;
    if (!bar.pieces.empty() && bar.pieces.back().first == item)
        ++bar.pieces.back().second;
    else
        bar.pieces.push_back({item, 1});
}

// Passes no stopper, so packing runs to the end; any failure is reported as NotEnoughStock.
GroupPlan heuristicPlan(const std::vector<Demand> &demand, const Settings &settings, bool bestFit)
{
    Problem problem;
    GroupPlan plan;
    plan.error = prepare(demand, settings, problem);
    if (!plan.error.empty())
        return plan;
    std::vector<Layout> bars;
    if (!packDecreasing(problem, problem.count, problem.limit, bestFit, bars)) {
        plan.error = NotEnoughStock;
        return plan;
    }
    return toPlan(problem, bars);
}

} // namespace

bool packDecreasing(const Problem &problem, const std::vector<long long> &count,
    const std::vector<long long> &limit, bool bestFit, std::vector<Layout> &bars, Stopper *stop)
{
    std::vector<long long> left = limit;
    std::vector<OpenBar> open;
    FirstFitTree firstFit;
    std::set<std::pair<long long, size_t>> byRoom; // best fit: (room, bar)
    long long placed = 0;
    for (int i = 0; i < problem.items(); ++i) {
        const long long w = problem.weight(i);
        for (long long k = 0; k < count[i]; ++k) {
            // Polls the stopper once every 4096 pieces; stopping returns false like a failed
            // packing.
            if (stop && ++placed % 4096 == 0 && (*stop)())
                return false;
            long long bar = -1;
            if (bestFit) {
                // Smallest room not below the weight, lowest bar index among ties. The bar is
                // erased here and reinserted with its new room after placing.
                const auto it = byRoom.lower_bound({w, 0});
                if (it != byRoom.end()) {
                    bar = (long long)it->second;
                    byRoom.erase(it);
                }
            } else {
                bar = firstFit.find(w);
            }
            if (bar < 0) {
                // The longest offcut of the yard left that holds the piece, else the
                // longest new stock left.
                int s = -1;
                // Yard offcuts are tried first, from the highest stock index down. New stock is
                // taken whatever its capacity, and checked below.
                for (int t = problem.stocks() - 1; t >= 0 && s < 0; --t) {
                    if (problem.yard[size_t(t)] && left[t] != 0 && problem.capacity(t) >= w)
                        s = t;
                }
                for (int t = problem.stocks() - 1; t >= 0 && s < 0; --t) {
                    if (!problem.yard[size_t(t)] && left[t] != 0)
                        s = t;
                }
                // Fails when no stock is left or the chosen new stock is shorter than the piece.
                if (s < 0 || problem.capacity(s) < w)
                    return false;
                // Unlimited stock is never counted down.
                if (left[s] != Unlimited)
                    --left[s];
                open.push_back({s, problem.capacity(s), {}});
                bar = (long long)open.size() - 1;
                if (!bestFit)
                    firstFit.add(open.back().room);
            }
            OpenBar &b = open[size_t(bar)];
            place(b, i, w);
            if (bestFit)
                byRoom.insert({b.room, size_t(bar)});
            else
                firstFit.set(size_t(bar), b.room);
        }
    }
    bars.clear();
    bars.reserve(open.size());
    for (OpenBar &b : open)
        bars.push_back({b.stock, 1, std::move(b.pieces)});
    return moveToShortest(problem, bars, limit);
}

GroupPlan firstFitDecreasing(const std::vector<Demand> &demand, const Settings &settings)
{
    return heuristicPlan(demand, settings, false);
}

GroupPlan bestFitDecreasing(const std::vector<Demand> &demand, const Settings &settings)
{
    return heuristicPlan(demand, settings, true);
}

} // namespace plan
