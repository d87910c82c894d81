#include "plan/CuttingStock.h"

#include "plan/Bars.h"
#include "plan/Knapsack.h"

#include <CbcEventHandler.hpp>
#include <CbcModel.hpp>
#include <CbcStrategy.hpp>
#include <ClpSimplex.hpp>
#include <ClpPrimalColumnDantzig.hpp>
#include <ClpPrimalColumnSteepest.hpp>
#include <CoinPackedMatrix.hpp>
#include <OsiClpSolverInterface.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <map>
#include <numeric>
#include <set>

#ifdef PLAN_TRACE
#include <cstdio>
#include <cstdlib>
#define TRACE(...) std::fprintf(stderr, __VA_ARGS__)
#else
#define TRACE(...)
#endif

namespace plan {

namespace {

using Clock = std::chrono::steady_clock;

// Costs are stock lengths over the longest one, so that duals are about 0..1 and the
// tolerances below mean the same for any stock.
constexpr double kImproving = 1e-6; // reduced cost below -kImproving prices a column in
#ifdef PLAN_TRACE
int envInt(const char *name, int fallback) { const char *v = std::getenv(name); return v ? std::atoi(v) : fallback; }
const int kKeepPerStock = envInt("KEEP", 6);
const long long kNodeLimit = envInt("NODES", 40000);
const bool kExchange = envInt("EXCH", 1);
const int kDiverse = envInt("DIVERSE", 30);
const bool kDisjoint = envInt("DISJOINT", 1);
const long long kDiverseNodes = envInt("DNODES", 2000);
#else
int envInt(const char *, int f) { return f; }
constexpr int kKeepPerStock = 6;    // improving columns taken per stock length and round
constexpr long long kNodeLimit = 40'000;
#endif
constexpr int kMaxRounds = 20'000;
constexpr long long kEnumerateLimit = 20'000; // all patterns go to CBC when this few

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Column
{
    int stock = 0;
    Pieces pieces;
    auto operator<=>(const Column &) const = default;
};

// The restricted master LP of the column generation, held by CLP: a row per piece length
// (at least the demand), a row per limited stock length (at most the bars on hand), a column
// per pattern.
class Master
{
public:
    enum class Outcome { Converged, Stopped, Failed };

    Master(const Problem &problem, Stopper &stop)
        : m_p(problem)
        , m_stop(stop)
        , m_rhs(problem.count)
        , m_left(problem.limit)
    {
        m_lp.setLogLevel(0);
#ifdef PLAN_TRACE
        if (envInt("PIVOT", -1) == 9) {
            ClpPrimalColumnDantzig d;
            m_lp.setPrimalColumnPivotAlgorithm(d);
        } else if (envInt("PIVOT", -1) >= 0) {
            ClpPrimalColumnSteepest st(envInt("PIVOT", -1));
            m_lp.setPrimalColumnPivotAlgorithm(st);
        }
#endif
        const double longest = problem.stock.back();
        for (int s = 0; s < problem.stocks(); ++s)
            m_cost.push_back(problem.stock[s] / longest);
        const int items = problem.items();
        int rows = items;
        m_limitRow.assign(problem.stocks(), -1);
        for (int s = 0; s < problem.stocks(); ++s) {
            if (problem.limit[s] != Unlimited)
                m_limitRow[s] = rows++;
        }
        std::vector<double> lower(rows), upper(rows);
        std::vector<CoinBigIndex> starts(rows + 1, 0);
        m_lp.addRows(rows, lower.data(), upper.data(), starts.data(), nullptr, nullptr);
        setBounds();
    }

    const std::vector<double> &cost() const { return m_cost; }
    const std::vector<Column> &columns() const { return m_columns; }
    // The proven lower bound on the LP optimum so far, in longest-bar units.
    double bound() const { return m_bound; }

    void addColumns(const std::vector<Column> &columns)
    {
        std::vector<double> lower, upper, objective, elements;
        std::vector<CoinBigIndex> starts {0};
        std::vector<int> rows;
        for (const Column &c : columns) {
            if (c.pieces.empty() || !m_known.insert(c).second)
                continue;
            for (const auto &[item, count] : c.pieces) {
                rows.push_back(item);
                elements.push_back(count);
            }
            if (m_limitRow[c.stock] >= 0) {
                rows.push_back(m_limitRow[c.stock]);
                elements.push_back(1);
            }
            starts.push_back(CoinBigIndex(rows.size()));
            lower.push_back(0);
            upper.push_back(COIN_DBL_MAX);
            objective.push_back(m_phaseOne ? 0 : m_cost[c.stock]);
            m_patternOf.push_back(int(m_columns.size()));
            m_columns.push_back(c);
        }
        add(lower, upper, objective, starts, rows, elements);
    }

    // Columns trading a longer piece for the next shorter one at no cost. They keep the
    // duals ordered by length, as some optimal duals are, which cuts down the rounds the
    // column generation needs; they are dropped before the solution is used.
    void addExchanges()
    {
        std::vector<double> lower, upper, objective, elements;
        std::vector<CoinBigIndex> starts {0};
        std::vector<int> rows;
        for (int i = 0; i + 1 < m_p.items(); ++i) {
            rows.insert(rows.end(), {i, i + 1});
            elements.insert(elements.end(), {-1.0, 1.0});
            starts.push_back(CoinBigIndex(rows.size()));
            lower.push_back(0);
            upper.push_back(COIN_DBL_MAX);
            objective.push_back(0);
            m_exchanges.push_back(m_lp.numberColumns() + int(m_exchanges.size()));
            m_patternOf.push_back(-1);
        }
        add(lower, upper, objective, starts, rows, elements);
    }

    void dropExchanges()
    {
        for (int col : m_exchanges)
            m_lp.setColumnUpper(col, 0);
        m_exchanges.clear();
    }

    // Phase one: finds whether the limited stock can cover the demand at all, minimising
    // the demand left uncovered. On success the patterns take their costs again.
    Outcome phaseOne(bool &feasible)
    {
        feasible = false;
        m_phaseOne = true;
        for (int col = 0; col < m_lp.numberColumns(); ++col)
            m_lp.setObjectiveCoefficient(col, 0);
        std::vector<double> lower, upper, objective, elements;
        std::vector<CoinBigIndex> starts {0};
        std::vector<int> rows;
        std::vector<int> artificial;
        for (int i = 0; i < m_p.items(); ++i) {
            rows.push_back(i);
            elements.push_back(1);
            starts.push_back(CoinBigIndex(rows.size()));
            lower.push_back(0);
            upper.push_back(COIN_DBL_MAX);
            objective.push_back(1);
            artificial.push_back(m_lp.numberColumns() + i);
            m_patternOf.push_back(-1);
        }
        add(lower, upper, objective, starts, rows, elements);
        const Outcome outcome = generate(false);
        if (outcome != Outcome::Converged)
            return outcome;
        // Uncovered pieces are counted in whole units; a small rest is rounding noise.
        feasible = m_lp.objectiveValue() < 1e-6;
        m_phaseOne = false;
        for (int col : artificial)
            m_lp.setColumnUpper(col, 0);
        for (int col = 0; col < m_lp.numberColumns(); ++col) {
            const int pattern = m_patternOf[size_t(col)];
            m_lp.setObjectiveCoefficient(
                col, pattern >= 0 ? m_cost[m_columns[size_t(pattern)].stock] : 0);
        }
        return outcome;
    }

    // Demand still to cover and bars still on hand, for rounding in steps.
    void setDemand(const std::vector<long long> &rhs, const std::vector<long long> &left)
    {
        m_rhs = rhs;
        m_left = left;
        setBounds();
        m_changedRows = true;
    }

    // Column generation until no pattern prices in. With trackBound, a Farley bound is kept
    // after every exactly priced round, and the rounds stop as soon as the bound, rounded up
    // to what integer plans can cost, meets the LP value rounded alike: more rounds could
    // not raise the bound on integer plans.
    Outcome generate(bool trackBound, double step = 0)
    {
        std::vector<double> pi, mu;
        std::vector<Column> found;
        std::vector<double> best;
        for (int round = 0; round < kMaxRounds; ++round) {
            if (m_stop())
                return Outcome::Stopped;
#ifdef PLAN_TRACE
            auto a = Clock::now();
#endif
            if (!solve())
                return Outcome::Failed;
#ifdef PLAN_TRACE
            m_lpTime += seconds(a);
            m_iterations += m_lp.numberIterations();
            if (envInt("ROUNDS", 0)) TRACE("  round %d: %.4fs %d iter, cols %d, obj %.4f\n", round, seconds(a), m_lp.numberIterations(), m_lp.numberColumns(), m_lp.objectiveValue());
            if (m_lp.status() != 0) TRACE("status %d\n", m_lp.status());
            a = Clock::now();
#endif
            ++m_rounds;
            duals(pi, mu);
            found.clear();
            const bool exact = price(pi, mu, found, best);
#ifdef PLAN_TRACE
            m_priceTime += seconds(a);
            if (!exact) ++m_inexact;
#endif
            if (trackBound && exact) {
                farley(pi, mu, best);
                if (step > 0) {
                    const double lp = m_lp.objectiveValue();
                    if (std::ceil(m_bound / step - 1e-7) >= std::ceil(lp / step - 1e-7))
                        return Outcome::Converged;
                }
            }
            if (found.empty())
                return exact ? Outcome::Converged : Outcome::Failed;
            const size_t before = m_columns.size();
            addColumns(found);
            if (m_columns.size() == before)
                return Outcome::Converged; // only known columns: noise in the duals
        }
        return Outcome::Converged;
    }

    // (column, value) of the patterns in the LP solution.
    std::vector<std::pair<int, double>> solution() const
    {
        std::vector<std::pair<int, double>> x;
        const double *value = m_lp.primalColumnSolution();
        for (int col = 0; col < m_lp.numberColumns(); ++col) {
            const int pattern = m_patternOf[size_t(col)];
            if (pattern >= 0 && value[col] > 1e-9)
                x.push_back({pattern, value[col]});
        }
        return x;
    }

    double objective() const { return m_lp.objectiveValue(); }
    int rounds() const { return m_rounds; }

private:
    void add(const std::vector<double> &lower, const std::vector<double> &upper,
        const std::vector<double> &objective, const std::vector<CoinBigIndex> &starts,
        const std::vector<int> &rows, const std::vector<double> &elements)
    {
        if (lower.empty())
            return;
        m_lp.addColumns(int(lower.size()), lower.data(), upper.data(), objective.data(),
            starts.data(), rows.data(), elements.data());
    }

    void setBounds()
    {
        for (int i = 0; i < m_p.items(); ++i) {
            m_lp.setRowLower(i, double(m_rhs[size_t(i)]));
            m_lp.setRowUpper(i, COIN_DBL_MAX);
        }
        for (int s = 0; s < m_p.stocks(); ++s) {
            if (m_limitRow[s] >= 0) {
                m_lp.setRowLower(m_limitRow[s], -COIN_DBL_MAX);
                m_lp.setRowUpper(m_limitRow[s], double(m_left[size_t(s)]));
            }
        }
    }

    bool solve()
    {
        if (m_changedRows)
            m_lp.dual();
        else
            m_lp.primal();
        m_changedRows = false;
        if (m_lp.status() != 0) {
            // A warm start that went astray: try once from scratch.
            m_lp.allSlackBasis(true);
            m_lp.primal();
        }
        return m_lp.status() == 0;
    }

    void duals(std::vector<double> &pi, std::vector<double> &mu) const
    {
        const double *y = m_lp.dualRowSolution();
        pi.assign(size_t(m_p.items()), 0);
        for (int i = 0; i < m_p.items(); ++i)
            pi[size_t(i)] = m_rhs[size_t(i)] > 0 ? std::max(0.0, y[i]) : 0.0;
        mu.assign(size_t(m_p.stocks()), 0);
        for (int s = 0; s < m_p.stocks(); ++s) {
            if (m_limitRow[s] >= 0)
                mu[size_t(s)] = std::min(0.0, y[m_limitRow[s]]);
        }
    }

    double threshold(int s, const std::vector<double> &mu) const
    {
        return (m_phaseOne ? 0.0 : m_cost[size_t(s)]) - mu[size_t(s)] + kImproving;
    }

    // Prices patterns for every stock length with bars left: branch and bound first, as it
    // also hands over several good columns; dynamic programming when the search was cut
    // short and found nothing. Returns whether the pricing was exact; then best[s] bounds
    // the value of every pattern on stock s.
    bool price(const std::vector<double> &pi, const std::vector<double> &mu,
        std::vector<Column> &found, std::vector<double> &best)
    {
        best.assign(size_t(m_p.stocks()), 0);
        bool exact = true;
        std::vector<KnapsackItem> items;
        for (int s = 0; s < m_p.stocks(); ++s) {
            if (m_left[size_t(s)] == 0)
                continue;
            const int capacity = m_p.capacity(s);
            items.clear();
            for (int i = 0; i < m_p.items(); ++i) {
                if (pi[size_t(i)] > 1e-12 && m_p.weight(i) <= capacity)
                    items.push_back({i, m_p.weight(i), pi[size_t(i)],
                        std::min<long long>(m_rhs[size_t(i)], capacity / m_p.weight(i))});
            }
            const double t = threshold(s, mu);
            PackingSearch search = searchPackings(items, capacity, t, kKeepPerStock, kNodeLimit);
            exact = exact && search.complete;
            best[size_t(s)] = search.found.empty() ? t : search.found.front().value;
            if (search.found.empty())
                continue;
            std::vector<std::pair<int, int>> used = search.found.front().take;
            for (Packing &p : search.found)
                found.push_back({s, std::move(p.take)});
            // More columns from the items the best one left out: diverse columns cut down
            // the rounds far more than near copies of the best.
            for (int more = 0; more < kDiverse; ++more) {
                for (const auto &[id, count] : used) {
                    for (KnapsackItem &it : items) {
                        if (it.id == id)
                            it.bound = kDisjoint ? 0 : it.bound - count;
                    }
                }
                PackingSearch next = searchPackings(items, capacity, t, 1, kDiverseNodes);
                if (next.found.empty())
                    break;
                used = next.found.front().take;
                found.push_back({s, std::move(next.found.front().take)});
            }
        }
        if (exact || !found.empty())
            return exact;

        ++m_dynamic;
        items.clear();
        const int top = m_p.capacity(m_p.stocks() - 1);
        for (int i = 0; i < m_p.items(); ++i) {
            if (pi[size_t(i)] > 1e-12)
                items.push_back({i, m_p.weight(i), pi[size_t(i)],
                    std::min<long long>(m_rhs[size_t(i)], top / m_p.weight(i))});
        }
        std::vector<int> capacities;
        for (int s = 0; s < m_p.stocks(); ++s)
            capacities.push_back(m_p.capacity(s));
        std::vector<Packing> packings = bestPackings(items, capacities);
        for (int s = 0; s < m_p.stocks(); ++s) {
            if (m_left[size_t(s)] == 0)
                continue;
            Packing &p = packings[size_t(s)];
            best[size_t(s)] = p.value;
            if (p.value > threshold(s, mu))
                found.push_back({s, std::move(p.take)});
        }
        return true;
    }

    // Farley: duals scaled down until no pattern has a negative reduced cost are feasible for
    // the dual of the full master, so their objective bounds the LP optimum from below.
    void farley(
        const std::vector<double> &pi, const std::vector<double> &mu, const std::vector<double> &best)
    {
        double value = 0;
        for (int i = 0; i < m_p.items(); ++i)
            value += double(m_rhs[size_t(i)]) * pi[size_t(i)];
        double scale = 1;
        for (int s = 0; s < m_p.stocks(); ++s) {
            if (m_left[size_t(s)] == 0)
                continue; // no bar on hand: its row's dual may go to minus infinity
            if (m_left[size_t(s)] != Unlimited)
                value += double(m_left[size_t(s)]) * mu[size_t(s)];
            const double worth = best[size_t(s)] + mu[size_t(s)];
            if (worth > m_cost[size_t(s)])
                scale = std::min(scale, m_cost[size_t(s)] / worth);
        }
        m_bound = std::max(m_bound, scale * value);
    }

    const Problem &m_p;
    Stopper &m_stop;
    ClpSimplex m_lp;
    std::vector<double> m_cost;
    std::vector<int> m_limitRow;
    std::vector<long long> m_rhs;
    std::vector<long long> m_left;
    std::vector<Column> m_columns;
    std::vector<int> m_patternOf; // per LP column: index into m_columns, or -1
    std::vector<int> m_exchanges;
    std::set<Column> m_known;
    bool m_phaseOne = false;
    bool m_changedRows = false;
    double m_bound = 0;
    int m_rounds = 0;
    int m_dynamic = 0;

public:
    int dynamicRounds() const { return m_dynamic; }
    double m_lpTime = 0, m_priceTime = 0;
    int m_inexact = 0;
    long long m_iterations = 0;
};

struct Candidate
{
    std::vector<Layout> bars;
    long long used = LLONG_MAX;
};

class Planner
{
public:
    Planner(const Problem &problem, const Control &control, Stopper &stop)
        : m_p(problem)
        , m_control(control)
        , m_stop(stop)
    {
        for (int s = 0; s < problem.stocks(); ++s)
            m_step = std::gcd(m_step, problem.stock[s]);
    }

    // Cuts the surplus, moves bars to shorter stock and keeps the plan if it is the best.
    void consider(std::vector<Layout> bars)
    {
        std::vector<long long> made(size_t(m_p.items()), 0);
        for (const Layout &b : bars) {
            for (const auto &[item, count] : b.pieces)
                made[size_t(item)] += b.times * count;
        }
        for (int i = 0; i < m_p.items(); ++i) {
            if (made[size_t(i)] < m_p.count[size_t(i)])
                return;
        }
        trimSurplus(m_p, bars);
        if (!moveToShortest(m_p, bars, m_p.limit))
            return;
        const long long used = stockUsedBy(m_p, bars);
        if (used < m_best.used)
            m_best = {std::move(bars), used};
    }

    GroupPlan run()
    {
        for (const bool bestFit : {false, true}) {
            std::vector<Layout> bars;
            if (packDecreasing(m_p, m_p.count, m_p.limit, bestFit, bars, &m_stop))
                consider(std::move(bars));
        }
        if (m_stop())
            return finish();
        const bool covered = m_best.used != LLONG_MAX;

        Master master(m_p, m_stop);
        std::vector<Column> first;
        for (int i = 0; i < m_p.items(); ++i) {
            for (int s = 0; s < m_p.stocks(); ++s) {
                const int fit = m_p.capacity(s) / m_p.weight(i);
                if (fit > 0)
                    first.push_back({s, {{i, int(std::min<long long>(fit, m_p.count[i]))}}});
            }
        }
        for (const Layout &b : m_best.bars)
            first.push_back({b.stock, b.pieces});
        master.addColumns(first);
#ifdef PLAN_TRACE
        if (kExchange)
#endif
        master.addExchanges();

        if (!covered) {
            bool feasible = false;
            if (master.phaseOne(feasible) != Master::Outcome::Converged)
                return finish();
            if (!feasible) {
                GroupPlan plan;
                plan.error = NotEnoughStock;
                return plan;
            }
        }

        const double unit = double(m_step) / m_p.stock.back();
        const auto t0 = Clock::now();
        Master::Outcome outcome = master.generate(true, unit);
        TRACE("cg %.3fs (lp %.3f price %.3f inexact %d iter %lld) rounds %d dp %d columns %zu lp %.4f bound %.4f\n", seconds(t0),
            master.m_lpTime, master.m_priceTime, master.m_inexact, master.m_iterations, master.rounds(), master.dynamicRounds(), master.columns().size(), master.objective(),
            master.bound());
        if (outcome == Master::Outcome::Converged) {
            master.dropExchanges();
            outcome = master.generate(true, unit);
            TRACE("clean %.3fs rounds %d columns %zu lp %.4f bound %.4f\n", seconds(t0),
                master.rounds(), master.columns().size(), master.objective(), master.bound());
        }
        m_bound = master.bound() * m_p.stock.back();
        if (outcome != Master::Outcome::Converged)
            return finish();

        const auto integerStart = Clock::now();
        roundAndRepair(master);
        TRACE("rounded %.3fs used %lld bound %.0f target %lld\n", seconds(t0), m_best.used,
            m_bound, target());
        if (m_best.used > target() && !m_stop()) {
            const double left = m_control.timeBudget - seconds(integerStart);
            if (left > 0.01)
                improveWithCbc(master, left);
            TRACE("cbc %.3fs used %lld\n", seconds(t0), m_best.used);
        }
        return finish();
    }

private:
    // What no integer plan can beat: the bound rounded up to a multiple of the step that
    // all sums of stock lengths are multiples of.
    long long target() const
    {
        const double steps = std::ceil(m_bound / m_step - 1e-6);
        return (long long)steps * m_step;
    }

    GroupPlan finish()
    {
        GroupPlan plan;
        if (m_best.used != LLONG_MAX)
            plan = toPlan(m_p, m_best.bars);
        else if (!m_stop.stopped())
            plan.error = NotEnoughStock;
        double material = 0;
        for (int i = 0; i < m_p.items(); ++i)
            material += double(m_p.count[size_t(i)]) * m_p.length[size_t(i)];
        // The LP value carries the solver's rounding errors; a relative 1e-7 covers them.
        plan.lpBound = std::max(material, m_bound * (1 - 1e-7));
        plan.cancelled = m_stop.stopped();
        return plan;
    }

    // Rounds the LP solution down, solves the LP again for the demand left (with new
    // columns) and repeats while that takes whole bars; first-fit or best-fit decreasing
    // packs the rest.
    void roundAndRepair(Master &master)
    {
        std::vector<Layout> bars;
        std::vector<long long> rhs = m_p.count, left = m_p.limit;
        bool open = true;
        while (open && !m_stop()) {
            bool took = false;
            for (const auto &[pattern, x] : master.solution()) {
                const long long n = (long long)std::floor(x + 1e-6);
                if (n <= 0)
                    continue;
                const Column &c = master.columns()[size_t(pattern)];
                bars.push_back({c.stock, n, c.pieces});
                for (const auto &[item, count] : c.pieces)
                    rhs[size_t(item)] = std::max(0LL, rhs[size_t(item)] - n * count);
                if (left[size_t(c.stock)] != Unlimited)
                    left[size_t(c.stock)] -= n;
                took = true;
            }
            open = std::any_of(rhs.begin(), rhs.end(), [](long long r) { return r > 0; });
            if (!took || !open)
                break;
            master.setDemand(rhs, left);
            if (master.generate(false) != Master::Outcome::Converged)
                break;
        }
        if (m_stop())
            return;
        if (!open) {
            consider(std::move(bars));
            return;
        }
        for (const bool bestFit : {false, true}) {
            std::vector<Layout> rest;
            if (packDecreasing(m_p, rhs, left, bestFit, rest, &m_stop)) {
                std::vector<Layout> all = bars;
                all.insert(all.end(), rest.begin(), rest.end());
                consider(std::move(all));
            }
        }
    }

    // All maximal patterns of every stock length, when there are few: with them the integer
    // program covers every plan.
    bool enumerate(std::vector<Column> &out) const
    {
        long long n = 0;
        std::vector<int> take(size_t(m_p.items()), 0);
        for (int s = 0; s < m_p.stocks(); ++s) {
            const int capacity = m_p.capacity(s);
            std::vector<int> bound(size_t(m_p.items()));
            for (int i = 0; i < m_p.items(); ++i)
                bound[size_t(i)]
                    = int(std::min<long long>(m_p.count[size_t(i)], capacity / m_p.weight(i)));
            bool tooMany = false;
            auto walk = [&](auto &self, int i, int room) -> void {
                if (tooMany)
                    return;
                if (i == m_p.items()) {
                    for (int j = 0; j < m_p.items(); ++j) {
                        if (take[size_t(j)] < bound[size_t(j)] && m_p.weight(j) <= room)
                            return; // another piece fits: not maximal
                    }
                    Pieces pieces;
                    for (int j = 0; j < m_p.items(); ++j) {
                        if (take[size_t(j)] > 0)
                            pieces.push_back({j, take[size_t(j)]});
                    }
                    if (!pieces.empty())
                        out.push_back({s, std::move(pieces)});
                    tooMany = ++n > kEnumerateLimit;
                    return;
                }
                const int most = std::min(bound[size_t(i)], room / m_p.weight(i));
                for (int k = most; k >= 0 && !tooMany; --k) {
                    take[size_t(i)] = k;
                    self(self, i + 1, room - k * m_p.weight(i));
                }
                take[size_t(i)] = 0;
            };
            walk(walk, 0, capacity);
            if (tooMany)
                return false;
        }
        return true;
    }

    void improveWithCbc(const Master &master, double seconds);

    const Problem &m_p;
    const Control &m_control;
    Stopper &m_stop;
    int m_step = 0;
    double m_bound = 0;
    Candidate m_best;
};

// Stops CBC when cancelled, or when it found a plan no plan can beat.
class CbcStop : public CbcEventHandler
{
public:
    CbcStop(Stopper &stop, double target)
        : m_stop(stop)
        , m_target(target)
    {
    }
    CbcAction event(CbcEvent which) override
    {
        if (m_stop())
            return stop;
        if ((which == solution || which == heuristicSolution)
            && model_->getObjValue() <= m_target)
            return stop;
        return noAction;
    }
    CbcEventHandler *clone() const override { return new CbcStop(*this); }

private:
    Stopper &m_stop;
    double m_target;
};

void Planner::improveWithCbc(const Master &master, double seconds)
{
    std::vector<Column> columns = master.columns();
    std::vector<Column> all;
    if (enumerate(all))
        columns.insert(columns.end(), all.begin(), all.end());
    std::map<Column, long long> start;
    for (const Layout &b : m_best.bars)
        start[{b.stock, b.pieces}] += b.times;
    for (const auto &[c, times] : start)
        columns.push_back(c);
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());

    const double longest = m_p.stock.back();
    const int items = m_p.items();
    std::vector<int> limitRow(size_t(m_p.stocks()), -1);
    int rows = items;
    for (int s = 0; s < m_p.stocks(); ++s) {
        if (m_p.limit[size_t(s)] != Unlimited)
            limitRow[size_t(s)] = rows++;
    }
    CoinPackedMatrix matrix(true, 0, 0);
    matrix.setDimensions(rows, 0);
    std::vector<double> lower, upper, objective, first;
    for (const Column &c : columns) {
        std::vector<int> index;
        std::vector<double> value;
        long long most = 0; // more bars of one pattern than this only add surplus
        for (const auto &[item, count] : c.pieces) {
            index.push_back(item);
            value.push_back(count);
            most = std::max(most, (m_p.count[size_t(item)] + count - 1) / count);
        }
        if (limitRow[size_t(c.stock)] >= 0) {
            index.push_back(limitRow[size_t(c.stock)]);
            value.push_back(1);
            most = std::min(most, m_p.limit[size_t(c.stock)]);
        }
        matrix.appendCol(int(index.size()), index.data(), value.data());
        lower.push_back(0);
        upper.push_back(double(most));
        objective.push_back(m_p.stock[size_t(c.stock)] / longest);
        const auto it = start.find(c);
        first.push_back(it == start.end() ? 0.0 : double(it->second));
    }
    std::vector<double> rowLower(size_t(rows), -COIN_DBL_MAX), rowUpper(size_t(rows), COIN_DBL_MAX);
    for (int i = 0; i < items; ++i)
        rowLower[size_t(i)] = double(m_p.count[size_t(i)]);
    for (int s = 0; s < m_p.stocks(); ++s) {
        if (limitRow[size_t(s)] >= 0)
            rowUpper[size_t(limitRow[size_t(s)])] = double(m_p.limit[size_t(s)]);
    }

    OsiClpSolverInterface solver;
    solver.messageHandler()->setLogLevel(0);
    solver.getModelPtr()->setLogLevel(0);
    solver.loadProblem(matrix, lower.data(), upper.data(), objective.data(), rowLower.data(),
        rowUpper.data());
    for (int j = 0; j < int(columns.size()); ++j)
        solver.setInteger(j);

    CbcModel model(solver);
    model.setLogLevel(0);
    model.messageHandler()->setLogLevel(0);
    model.setMaximumSeconds(seconds);
    // Plans cost whole steps: a plan must be a step cheaper to count.
    model.setDblParam(CbcModel::CbcCutoffIncrement, 0.999 * m_step / longest);
    CbcStrategyDefault strategy(1, 5, 5, 0);
    model.setStrategy(strategy);
    CbcStop stop(m_stop, (target() + 0.5) / longest);
    model.passInEventHandler(&stop);
    if (m_best.used != LLONG_MAX)
        model.setBestSolution(first.data(), int(first.size()), double(m_best.used) / longest, true);
    model.branchAndBound();

    const double *x = model.bestSolution();
    if (!x)
        return;
    std::vector<Layout> bars;
    for (size_t j = 0; j < columns.size(); ++j) {
        const long long n = std::llround(x[j]);
        if (n > 0)
            bars.push_back({columns[j].stock, n, columns[j].pieces});
    }
    consider(std::move(bars));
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
    Planner planner(problem, control, stop);
    return planner.run();
}

} // namespace plan
