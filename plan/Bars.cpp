/*
 * Validates the demand and settings into a Problem and turns runs of identical bar layouts into a
 * cutting plan. prepare must run first: every item and stock index used here refers to the Problem
 * it fills, with pieces longest first and stock shortest first. Fit uses loadOf against
 * Problem::capacity, which charges one kerf per piece. trimSurplus removes pieces cut beyond
 * demand, and moveToShortest reassigns runs to the shortest stock that holds them within the bar
 * limits. toPlan merges the runs into sorted patterns with offcuts and the mm used.
 */
#include "plan/Bars.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>

namespace plan {

std::string prepare(const std::vector<Demand> &demand, const Settings &settings, Problem &problem)
{
    // Cleared first, so every error return leaves an empty problem.
    problem = {};
    if (settings.stock.empty())
        return "没有原材长度";
    if (int(settings.stock.size()) > MaxStockLengths)
        return "原材长度最多 " + std::to_string(MaxStockLengths) + " 种";
    // The sort must come before the loop, since the duplicate check only compares neighbours and
    // the kerf check takes front() as the shortest length.
    std::vector<StockBar> stock = settings.stock;
    std::sort(stock.begin(), stock.end(),
        [](const StockBar &a, const StockBar &b) { return a.length < b.length; });
    for (size_t s = 0; s < stock.size(); ++s) {
        if (stock[s].length <= 0 || stock[s].length > MaxStockLength)
            return "原材长度须在 1 到 " + std::to_string(MaxStockLength) + " mm 之间";
        if (stock[s].limit < 0)
            return "原材根数不能为负";
        if (s > 0 && stock[s].length == stock[s - 1].length)
            return "原材长度 " + std::to_string(stock[s].length) + " 重复";
    }
    if (settings.kerf < 0 || settings.kerf >= stock.front().length)
        return "切口损耗须不小于 0 且小于最短原材长度";
    if (settings.keepOffcut < 0)
        return "余料保留长度不能为负";
    std::map<int, long long> yard; // length -> count
    for (const StockBar &b : settings.yard) {
        if (b.length <= 0 || b.length > MaxStockLength)
            return "余料长度须在 1 到 " + std::to_string(MaxStockLength) + " mm 之间";
        if (b.limit <= 0)
            return "余料根数须大于 0";
        // Written as a subtraction so the running total per length cannot overflow before the
        // comparison.
        if (b.limit > MaxPieces - yard[b.length])
            return "余料根数超过 " + std::to_string(MaxPieces);
        yard[b.length] += b.limit;
    }

    // Descending keys merge demands of equal length and give Problem::length its longest-first
    // order.
    std::map<int, long long, std::greater<int>> pieces;
    long long total = 0;
    for (const Demand &d : demand) {
        // Entries with no count are skipped before the length checks, so their lengths are never
        // validated.
        if (d.count <= 0)
            continue;
        if (d.length <= 0)
            return "下料长度须大于 0";
        if (d.length > stock.back().length)
            return "下料长度 " + std::to_string(d.length) + " 超过最长原材长度 "
                + std::to_string(stock.back().length) + "，需要接头";
        if (d.count > MaxPieces - total)
            return "下料根数超过 " + std::to_string(MaxPieces);
        total += d.count;
        pieces[d.length] += d.count;
    }

    // New stock and the yard's offcuts in one list, shortest first (new before an offcut of
    // the same length).
    std::vector<std::tuple<int, bool, long long>> all;
    for (const StockBar &b : stock)
        all.push_back({b.length, false, b.limit > 0 ? b.limit : Unlimited});
    // An offcut shorter than every piece is no stock; of very many lengths, the longest, as
    // they hold the most.
    if (!pieces.empty())
        std::erase_if(yard, [&](const auto &y) { return y.first < pieces.rbegin()->first; });
    // The yard map is ascending, so erasing from begin() discards the shortest lengths first.
    while (int(yard.size()) > MaxYardLengths)
        yard.erase(yard.begin());
    for (const auto &[length, count] : yard)
        all.push_back({length, true, count});
    // The (length, isYard) keys are unique, because new lengths are checked distinct and yard
    // lengths are map keys, so the order is fully determined.
    std::sort(all.begin(), all.end(), [](const auto &a, const auto &b) {
        return std::pair(std::get<0>(a), std::get<1>(a)) < std::pair(std::get<0>(b), std::get<1>(b));
    });
    for (const auto &[length, isYard, limit] : all) {
        problem.stock.push_back(length);
        problem.yard.push_back(isYard ? 1 : 0);
        problem.limit.push_back(limit);
    }
    problem.longestNew = stock.back().length;
    for (const auto &[length, count] : pieces) {
        problem.length.push_back(length);
        problem.count.push_back(count);
    }
    problem.kerf = settings.kerf;
    problem.keepOffcut = settings.keepOffcut;
    return {};
}

long long loadOf(const Problem &problem, const Pieces &pieces)
{
    long long load = 0;
    for (const auto &[item, count] : pieces)
        load += (long long)count * problem.weight(item);
    return load;
}

// Because stock is shortest first, the first match is the shortest; bar limits are not considered
// here.
int shortestHolding(const Problem &problem, long long load)
{
    for (int s = 0; s < problem.stocks(); ++s) {
        if (load <= problem.capacity(s))
            return s;
    }
    return -1;
}

namespace {

void dropEmpty(std::vector<Layout> &bars)
{
    std::erase_if(bars, [](const Layout &b) { return b.times <= 0 || b.pieces.empty(); });
}

// Takes `bars` bars of run `index` into a run of their own whose pieces of `item` are
// `keep` (0 removes the item).
void splitOff(std::vector<Layout> &runs, size_t index, long long bars, int item, int keep)
{
    // The copy is made before times is reduced. Callers' indexes stay valid because the new run is
    // only appended.
    Layout changed = runs[index];
    changed.times = bars;
    runs[index].times -= bars;
    for (auto it = changed.pieces.begin(); it != changed.pieces.end(); ++it) {
        if (it->first == item) {
            if (keep > 0)
                it->second = keep;
            else
                changed.pieces.erase(it);
            // The break is required: after the erase, the iterator is invalid.
            break;
        }
    }
    runs.push_back(std::move(changed));
}

int countOf(const Pieces &pieces, int item)
{
    for (const auto &[i, c] : pieces) {
        if (i == item)
            return c;
    }
    return 0;
}

} // namespace

void trimSurplus(const Problem &problem, std::vector<Layout> &bars)
{
    // Example: 5 bars each cutting 3 of an item whose demand is 13 gives a surplus of 2. whole =
    // min(5, 2/3) = 0, so one bar is split off keeping 3 - 2 = 1 piece.
    std::vector<long long> surplus(problem.items(), 0);
    for (const Layout &b : bars) {
        for (const auto &[item, count] : b.pieces)
            surplus[item] += b.times * count;
    }
    for (int i = 0; i < problem.items(); ++i) {
        surplus[i] -= problem.count[i];
        if (surplus[i] <= 0)
            continue;
        std::vector<std::pair<long long, size_t>> holders; // (load without the item, run)
        // Holders are collected once per item; runs appended by splitOff are not revisited for
        // that item.
        for (size_t r = 0; r < bars.size(); ++r) {
            const int c = countOf(bars[r].pieces, i);
            if (c > 0 && bars[r].times > 0)
                holders.push_back(
                    {loadOf(problem, bars[r].pieces) - (long long)c * problem.weight(i), r});
        }
        // Ascending load without the item, so the bars left lightest are trimmed first.
        std::sort(holders.begin(), holders.end());
        for (const auto &[load, r] : holders) {
            if (surplus[i] <= 0)
                break;
            const int c = countOf(bars[r].pieces, i);
            const long long whole = std::min(bars[r].times, surplus[i] / c);
            if (whole > 0) {
                splitOff(bars, r, whole, i, 0);
                surplus[i] -= whole * c;
            }
            // Only a remainder smaller than c is left here; a single bar then keeps c minus the
            // remainder.
            if (surplus[i] > 0 && surplus[i] < c && bars[r].times > 0) {
                splitOff(bars, r, 1, i, c - int(surplus[i]));
                surplus[i] = 0;
            }
        }
    }
    dropEmpty(bars);
}

bool moveToShortest(
    const Problem &problem, std::vector<Layout> &bars, const std::vector<long long> &limit)
{
    // Empty runs are dropped first so that neither order nor placed holds them.
    dropEmpty(bars);
    std::vector<std::pair<long long, size_t>> order;
    for (size_t r = 0; r < bars.size(); ++r)
        order.push_back({loadOf(problem, bars[r].pieces), r});
    std::sort(order.begin(), order.end(), std::greater<>());
    // The yard's offcuts first, as they cost nothing, then new stock; shortest first in each.
    std::vector<int> stocks(size_t(problem.stocks()));
    std::iota(stocks.begin(), stocks.end(), 0);
    // stable_partition keeps each group in ascending length order.
    std::stable_partition(stocks.begin(), stocks.end(), [&](int s) { return problem.yard[size_t(s)]; });
    std::vector<long long> left = limit;
    std::vector<Layout> placed;
    for (const auto &[load, r] : order) {
        long long times = bars[r].times;
        for (size_t k = 0; k < stocks.size() && times > 0; ++k) {
            const int s = stocks[k];
            // left[s] is 0 only when exhausted; Unlimited is -1 and never reaches 0.
            if (load > problem.capacity(s) || left[s] == 0)
                continue;
            const long long take = left[s] == Unlimited ? times : std::min(times, left[s]);
            if (left[s] != Unlimited)
                left[s] -= take;
            // A run may be spread over several stock lengths when limits run short.
            placed.push_back({s, take, bars[r].pieces});
            times -= take;
        }
        // On failure, bars is left as it was and the partial placement is discarded.
        if (times > 0)
            return false;
    }
    bars = std::move(placed);
    return true;
}

long long stockUsedBy(const Problem &problem, const std::vector<Layout> &bars)
{
    long long used = 0;
    for (const Layout &b : bars)
        used += b.times * problem.cost(b.stock);
    return used;
}

GroupPlan toPlan(const Problem &problem, const std::vector<Layout> &bars)
{
    // Pieces are kept with items ascending, so identical layouts compare equal and merge here.
    std::map<std::pair<int, Pieces>, long long> merged;
    for (const Layout &b : bars) {
        if (b.times > 0 && !b.pieces.empty())
            merged[{b.stock, b.pieces}] += b.times;
    }
    GroupPlan plan;
    for (const auto &[key, times] : merged) {
        const auto &[s, pieces] = key;
        Pattern p;
        p.stock = problem.stock[s];
        p.yard = problem.yard[size_t(s)];
        p.times = times;
        long long used = 0;
        int n = 0;
        for (const auto &[item, count] : pieces) {
            p.cuts.push_back({problem.length[item], count});
            used += (long long)count * problem.length[item];
            n += count;
        }
        // Example: stock 6000 with two pieces of 2500 and kerf 5 gives rest = 6000 - 5000 - 5 =
        // 995. The cut freeing the offcut costs one more kerf, so offcut = 990; a rest of at most
        // one kerf leaves no offcut.
        const long long rest = p.stock - used - (long long)problem.kerf * (n - 1);
        p.offcut = rest <= problem.kerf ? 0 : int(rest - problem.kerf);
        // With keepOffcut 0, every positive offcut is kept.
        p.kept = p.offcut > 0 && p.offcut >= problem.keepOffcut;
        (p.yard ? plan.yardUsed : plan.stockUsed) += p.stock * times;
        plan.patterns.push_back(std::move(p));
    }
    std::sort(plan.patterns.begin(), plan.patterns.end(), [](const Pattern &a, const Pattern &b) {
        // Sort order is stock length ascending, new before yard, most repetitions first, then
        // smaller offcut; remaining ties are broken by the cuts, compared with longer cuts first.
        const auto key
            = [](const Pattern &p) { return std::tuple(p.stock, p.yard, -p.times, p.offcut); };
        if (key(a) != key(b))
            return key(a) < key(b);
        return std::lexicographical_compare(a.cuts.begin(), a.cuts.end(), b.cuts.begin(),
            b.cuts.end(), [](const Cut &x, const Cut &y) {
                return std::pair(x.length, x.count) > std::pair(y.length, y.count);
            });
    });
    return plan;
}

} // namespace plan
