#pragma once

// The cutting plan of one group of pieces (one grade and diameter): which stock bars to cut
// and how, so that every demanded piece is cut and as little stock as possible is used.
// Plain C++ so that the GUI, the command line and the benchmarks share it.

#include <functional>
#include <string>
#include <vector>

namespace plan {

struct StockBar
{
    int length = 0; // mm
    long long limit = 0; // bars on hand; 0 = as many as needed
};

// 9000 and 12000 mm, as many as needed.
std::vector<StockBar> standardStock();

struct Settings
{
    std::vector<StockBar> stock = standardStock(); // at most 8 lengths
    int kerf = 0; // mm lost per cut: 0 for shearing, e.g. 3 for a saw
    int keepOffcut = 500; // offcuts at least this long are kept for later use
    // Offcuts on hand in the yard for this group: each length with its count (limit, > 0).
    // They cost nothing; new stock is bought only for what they cannot cover.
    std::vector<StockBar> yard;
};

struct Demand
{
    int length = 0; // mm
    long long count = 0;
};

struct Cut
{
    int length = 0;
    int count = 0; // pieces of this length in one bar
};

struct Pattern
{
    int stock = 0; // stock length, mm
    long long times = 0; // bars cut this way
    std::vector<Cut> cuts; // longest first
    int offcut = 0; // mm left of one bar after its pieces and cuts
    bool kept = false; // offcut > 0 and offcut >= keepOffcut
    bool yard = false; // cut from offcuts of the yard, not from new stock
};

struct GroupPlan
{
    std::vector<Pattern> patterns;
    double lpBound = 0; // proven lower bound on the new stock used, mm
    // No plan uses less stock than this, mm: lpBound rounded up to the next multiple of the
    // stock lengths' common divisor. The plan is proven best when stockUsed equals it.
    long long least = 0;
    bool proven = false;
    long long stockUsed = 0; // new stock, mm
    long long yardUsed = 0; // offcuts of the yard cut, mm
    std::string error; // set when there is no plan
    bool cancelled = false;
};

// Work is counted, not timed, so that the same input gives the same plan on any machine. A
// unit is about what a simplex iteration spends on one row of the LP (an iteration costs
// the rows and an eighth of the LP's elements); a knapsack node, a cell of the dynamic
// programming, a piece placed by the heuristics and a node of CBC weigh about what they
// take in time. Ten million units take about a second.
struct Control
{
    std::function<bool()> cancelled; // polled often; true stops the work
    long long lpWork = 30'000'000; // for the column generation (the LP bound and its columns)
    long long diveWork = 30'000'000; // for rounding the LP solution into plans
    long long treeWork = 30'000'000; // for the search over fixed bars that follows (a tenth
                                     // with offcuts of the yard)
    long long cbcWork = 500'000; // for CBC on the patterns found (groups of few lengths)
};

// The most a settings' stock list may hold, and the longest stock bar accepted (the pricing
// works on arrays as long as the stock bar in mm).
inline constexpr int MaxStockLengths = 8;
inline constexpr int MaxStockLength = 100'000;
// Distinct offcut lengths of the yard a group plans with: the pricing works on each. Of more,
// the longest are used.
inline constexpr int MaxYardLengths = 40;
// Pieces per group accepted: the heuristics place pieces one at a time.
inline constexpr long long MaxPieces = 2'000'000;

// Geometry: n pieces of lengths l_i fit a stock bar of length L when
// sum(l_i) + kerf * (n - 1) <= L. What remains, rest = L - sum(l_i) - kerf * (n - 1), loses one
// more kerf to the cut that frees it: offcut = rest <= kerf ? 0 : rest - kerf.
//
// Minimises the total length of new stock used; offcuts of the yard (Settings::yard) cost
// nothing but are limited to their counts, and among plans of the same new stock found on the
// way the one whose leftover offcuts (the yard's not cut and the kept ones) are longest is
// taken: the largest sum of their squared lengths. Column generation on the LP relaxation (CLP, new
// patterns priced by a bounded knapsack) proves lpBound; the plan comes from the LP solution
// rounded down, the LP solved again for the rest with dives, first-fit and best-fit
// decreasing completing it. For groups of up to a few hundred lengths that plan is not yet
// proven best, a depth-first search over fixed bars with the LP bound of every node's rest
// (branch and price with limited discrepancy), then CBC on the patterns found, close the last
// bars. Each phase stops when its share of the counted work is spent, with the best plan
// found and the bound proven so far (at least the pieces' length together).
//
// Demands with count <= 0 are ignored, lengths may repeat (their counts add up). Every
// demanded length is cut exactly as often as demanded. On bad settings, a piece longer than
// the longest stock or stock limits that cannot cover the demand, `error` says why and there
// are no patterns. When cancelled, `cancelled` is set and the plan is the best one found so
// far, possibly none.
GroupPlan planGroup(
    const std::vector<Demand> &demand, const Settings &settings, const Control &control = {});

} // namespace plan
