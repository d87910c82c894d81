/*
 * Checks a GroupPlan against its demand and settings and returns every fault found as text, each
 * ending in "; ", or an empty string when there are none. It first totals the demanded count per
 * length, the stock limits and the yard holdings. A single pass over the patterns then checks each
 * one on its own and sums the pieces cut, bars and stock per length. The totals are compared
 * against demand, limits, stockUsed, yardUsed and the bounds last, so one plan can report many
 * faults.
 */
#include "plan/PlanCheck.h"

#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace plan {

std::string checkPlan(
    const std::vector<Demand> &demand, const Settings &settings, const GroupPlan &plan)
{
    std::ostringstream faults;
    // A plan carrying an error is only checked for being empty: it must have no patterns and zero
    // stockUsed, and nothing else is examined.
    if (!plan.error.empty()) {
        if (!plan.patterns.empty() || plan.stockUsed != 0)
            faults << "an error and a plan at once; ";
        return faults.str();
    }

    std::map<int, long long> wanted;
    for (const Demand &d : demand) {
        if (d.count > 0)
            wanted[d.length] += d.count;
    }
    // Assignment rather than a sum: when the settings list a stock length twice, the last limit
    // wins. Yard entries of one length are summed instead.
    std::map<int, long long> onHand; // 0: no limit
    for (const StockBar &b : settings.stock)
        onHand[b.length] = b.limit;
    std::map<int, long long> inYard;
    for (const StockBar &b : settings.yard)
        inYard[b.length] += b.limit;

    std::map<int, long long> cut, bars, yardBars;
    // The stock length, yard flag and cut list together identify a pattern, so two patterns with
    // equal keys count as unmerged duplicates.
    std::set<std::tuple<int, bool, std::vector<std::pair<int, int>>>> seen;
    long long used = 0, yardUsed = 0;
    for (size_t k = 0; k < plan.patterns.size(); ++k) {
        const Pattern &p = plan.patterns[k];
        std::ostringstream where;
        where << "pattern " << k << " (" << p.stock << " x " << p.times << "): ";
        if (!p.yard && !onHand.count(p.stock))
            faults << where.str() << "stock length not in the settings; ";
        if (p.yard && !inYard.count(p.stock))
            faults << where.str() << "offcut length not in the yard; ";
        if (p.times <= 0 || p.times > 1'000'000'000'000LL)
            faults << where.str() << "times out of range; ";
        if (p.cuts.empty())
            faults << where.str() << "no cuts; ";
        long long pieces = 0, length = 0;
        std::vector<std::pair<int, int>> key;
        for (size_t c = 0; c < p.cuts.size(); ++c) {
            const Cut &x = p.cuts[c];
            if (x.length <= 0 || x.count <= 0)
                faults << where.str() << "cut " << x.length << " x " << x.count << "; ";
            // Strictly descending lengths also make each length appear only once per pattern.
            if (c > 0 && x.length >= p.cuts[c - 1].length)
                faults << where.str() << "cuts not longest first, each length once; ";
            pieces += x.count;
            length += (long long)x.length * x.count;
            cut[x.length] += p.times * x.count;
            key.push_back({x.length, x.count});
        }
        if (!seen.insert({p.stock, p.yard, key}).second)
            faults << where.str() << "same as an earlier pattern; ";
        // n pieces need n - 1 kerfs. For example, 6000 mm stock with two 2000 mm pieces and a 5 mm
        // kerf leaves 6000 - 4000 - 5 = 1995 mm.
        const long long rest = p.stock - length - (long long)settings.kerf * (pieces - 1);
        if (rest < 0)
            faults << where.str() << "pieces and cuts need " << p.stock - rest << " mm; ";
        // Freeing the offcut costs one more kerf, so 1995 mm of rest gives a 1990 mm offcut. A
        // rest no longer than the kerf leaves no offcut.
        const long long offcut = rest <= settings.kerf ? 0 : rest - settings.kerf;
        if (p.offcut != offcut)
            faults << where.str() << "offcut " << p.offcut << ", should be " << offcut << "; ";
        const bool kept = offcut > 0 && offcut >= settings.keepOffcut;
        if (p.kept != kept)
            faults << where.str() << "kept flag " << p.kept << ", should be " << kept << "; ";
        if (p.yard) {
            yardBars[p.stock] += p.times;
            yardUsed += p.times * p.stock;
        } else {
            bars[p.stock] += p.times;
            used += p.times * p.stock;
        }
    }

    for (const auto &[length, count] : wanted) {
        const long long made = cut.count(length) ? cut[length] : 0;
        if (made != count)
            faults << length << " mm cut " << made << " times, demanded " << count << "; ";
    }
    for (const auto &[length, made] : cut) {
        if (!wanted.count(length))
            faults << length << " mm cut " << made << " times, not demanded; ";
    }
    for (const auto &[length, n] : bars) {
        const auto it = onHand.find(length);
        // A limit of 0 means unlimited. Lengths missing from the settings were already reported
        // per pattern.
        if (it != onHand.end() && it->second > 0 && n > it->second)
            faults << n << " bars of " << length << " mm, " << it->second << " on hand; ";
    }
    for (const auto &[length, n] : yardBars) {
        const auto it = inYard.find(length);
        // Yard holdings have no unlimited value: any count above the summed holding is a fault.
        if (it != inYard.end() && n > it->second)
            faults << n << " offcuts of " << length << " mm cut, " << it->second
                   << " in the yard; ";
    }
    if (plan.stockUsed != used)
        faults << "stockUsed " << plan.stockUsed << ", patterns use " << used << "; ";
    if (plan.yardUsed != yardUsed)
        faults << "yardUsed " << plan.yardUsed << ", patterns use " << yardUsed << "; ";
    // Written as !(x >= 0) so that a NaN bound is rejected as well.
    if (!(plan.lpBound >= 0) || plan.lpBound > double(plan.stockUsed))
        faults << "bound " << plan.lpBound << " against stock used " << plan.stockUsed << "; ";
    // A least of 0 skips the comparison with the bound. The 1e-6 allows for rounding in the bound.
    if (plan.least > plan.stockUsed || (plan.least > 0 && double(plan.least) + 1e-6 < plan.lpBound))
        faults << "least stock " << plan.least << " against bound " << plan.lpBound
               << " and stock used " << plan.stockUsed << "; ";
    if (plan.proven && plan.least != plan.stockUsed)
        faults << "proven best at " << plan.stockUsed << " above the least " << plan.least << "; ";
    return faults.str();
}

} // namespace plan
