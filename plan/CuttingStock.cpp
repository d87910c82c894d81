#include "plan/CuttingStock.h"

#include "plan/Bars.h"
#include "plan/Knapsack.h"

#include <CbcEventHandler.hpp>
#include <CbcModel.hpp>
#include <CbcStrategy.hpp>
#include <ClpSimplex.hpp>
#include <CoinPackedMatrix.hpp>
#include <OsiClpSolverInterface.hpp>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <map>
#include <numeric>
#include <set>

namespace plan {

// Out of line: an inlined list here makes some compilers warn of its copy at every use.
std::vector<StockBar> standardStock()
{
    return {{9000, 0}, {12000, 0}};
}

namespace {

// Costs are stock lengths over the longest one, so that duals are about 0..1 and the
// tolerances below mean the same for any stock.
constexpr double kImproving = 1e-6; // reduced cost below -kImproving prices a column in
constexpr int kKeepPerStock = 3; // best columns taken per stock length and round
constexpr long long kNodeLimit = 40'000;
constexpr long long kDiverseNodeLimit = 10'000;
constexpr int kExactEvery = 5; // rounds between exact pricings while the search is cut short
constexpr int kMaxRounds = 20'000;
constexpr int kKeepColumns = 1'000; // the LP keeps this many columns plus 3 per piece length
constexpr int kIdleRounds = 10; // before a column out of the basis may be deleted
constexpr int kResidualRounds = 3; // column rounds after each rounding step
// CBC tries to improve plans of up to this many lengths: with more, its root node alone
// outlasts any sensible time budget.
constexpr int kCbcItems = 300;
// All patterns go to CBC when there are this few, found within so many nodes.
constexpr int kEnumerateItems = 60;
constexpr long long kEnumerateLimit = 20'000;
constexpr long long kEnumerateNodes = 1'000'000;
// The weights of counted work (see Control): per knapsack node, per cell of the dynamic
// programming, per piece placed by first-fit or best-fit decreasing.
constexpr long long kNodesPerUnit = 16;
constexpr long long kCellsPerUnit = 200;
constexpr long long kPiecesPerUnit = 4;

// A simplex iteration works on every row of the factorised basis and prices every column:
// it costs the rows and an eighth of the matrix's elements.
long long iterationCost(long long rows, long long elements)
{
    return std::max(1LL, rows + elements / 8);
}

// What is left of a share of the counted work.
class Work
{
public:
    explicit Work(long long limit)
        : m_left(limit)
    {
    }
    void charge(long long units) { m_left -= units; }
    bool spent() const { return m_left <= 0; }
    long long left() const { return std::max(0LL, m_left); }

private:
    long long m_left;
};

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
    // Spent: the work given is used up; the LP holds its last solution, the bound is the
    // last one proven.
    enum class Outcome { Done, Stopped, Failed, Spent };

    Master(const Problem &problem, Stopper &stop, Work &work)
        : m_p(problem)
        , m_stop(stop)
        , m_work(&work)
        , m_rhs(problem.count)
        , m_left(problem.limit)
    {
        m_lp.setLogLevel(0);
        const double longest = problem.stock.back();
        for (int s = 0; s < problem.stocks(); ++s)
            m_cost.push_back(problem.stock[s] / longest);
        int rows = problem.items();
        m_limitRow.assign(size_t(problem.stocks()), -1);
        for (int s = 0; s < problem.stocks(); ++s) {
            if (problem.limit[size_t(s)] != Unlimited)
                m_limitRow[size_t(s)] = rows++;
        }
        const std::vector<double> lower(static_cast<size_t>(rows), 0.0), upper = lower;
        const std::vector<CoinBigIndex> starts(static_cast<size_t>(rows) + 1, 0);
        m_lp.addRows(rows, lower.data(), upper.data(), starts.data(), nullptr, nullptr);
        setBounds();
    }

    // What the bound can reach in whole steps (mm; all sums of stock lengths are multiples
    // of the step) is known from the start: at least the pieces' length together. Once the
    // work left falls to `settleBelow`, the generation ends where the bound cannot rise a
    // step any more (before that it goes on: a converged LP rounds into better plans).
    void setFloor(double floor, int step, long long settleBelow)
    {
        m_floor = floor;
        m_step = step;
        m_settleBelow = settleBelow;
    }

    // The share of the work charged from now on.
    void chargeTo(Work &work) { m_work = &work; }

    // Every pattern priced so far, also those no longer in the LP.
    const std::vector<Column> &columns() const { return m_columns; }
    // The proven lower bound on the LP optimum so far, in longest-bar units.
    double bound() const { return m_bound; }
    double objective() const { return m_lp.objectiveValue(); }

    void addColumns(const std::vector<Column> &columns)
    {
        Batch batch;
        for (const Column &c : columns) {
            if (c.pieces.empty())
                continue;
            const auto [it, added] = m_index.insert({c, int(m_columns.size())});
            if (added) {
                m_columns.push_back(c);
                m_inLp.push_back(false);
            }
            const int pattern = it->second;
            if (m_inLp[size_t(pattern)])
                continue;
            m_inLp[size_t(pattern)] = true;
            for (const auto &[item, count] : c.pieces)
                batch.entry(item, count);
            if (m_limitRow[size_t(c.stock)] >= 0)
                batch.entry(m_limitRow[size_t(c.stock)], 1);
            batch.close(m_phaseOne ? 0 : m_cost[size_t(c.stock)]);
            m_kind.push_back(pattern);
        }
        add(batch);
    }

    // Phase one: whether the limited stock can cover the demand at all, by minimising the
    // demand left uncovered. On success the patterns take their costs again.
    Outcome phaseOne(bool &feasible)
    {
        feasible = false;
        m_phaseOne = true;
        for (int col = 0; col < m_lp.numberColumns(); ++col)
            m_lp.setObjectiveCoefficient(col, 0);
        Batch batch;
        for (int i = 0; i < m_p.items(); ++i) {
            batch.entry(i, 1);
            batch.close(1);
            m_kind.push_back(Artificial);
        }
        add(batch);
        const Outcome outcome = generate(false);
        if (outcome != Outcome::Done)
            return outcome;
        // Uncovered pieces count in whole units; a small rest is rounding noise.
        feasible = m_lp.objectiveValue() < 1e-6;
        m_phaseOne = false;
        for (int col = 0; col < m_lp.numberColumns(); ++col) {
            const int kind = m_kind[size_t(col)];
            if (kind == Artificial)
                m_lp.setColumnUpper(col, 0);
            else
                m_lp.setObjectiveCoefficient(col, m_cost[size_t(m_columns[size_t(kind)].stock)]);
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

    // Column generation until no pattern prices in, or for at most maxRounds rounds. With
    // trackBound, a Farley bound is kept after every exactly priced round.
    Outcome generate(bool trackBound, int maxRounds = kMaxRounds)
    {
        std::vector<double> pi, mu, best;
        std::vector<Column> found;
        int lastExact = 0;
        for (int round = 1; round <= maxRounds; ++round) {
            if (m_stop())
                return Outcome::Stopped;
            if (m_work->spent())
                return Outcome::Spent;
            if (const Outcome solved = solve(); solved != Outcome::Done)
                return solved;
            age();
            duals(pi, mu);
            found.clear();
            bool exact = search(pi, mu, found, best);
            // The search may be cut short on lists of many short pieces; every few rounds,
            // and when it found nothing, the exact pricing gives a bound. It also gives the
            // last bound, as the search only bounds the values by the threshold.
            if ((!exact && (found.empty() || (trackBound && round - lastExact >= kExactEvery)))
                || (trackBound && found.empty())) {
                exactPricing(pi, mu, found, best);
                exact = true;
            }
            if (exact) {
                lastExact = round;
                if (trackBound)
                    farley(pi, mu, best);
                if (trackBound && m_work->left() <= m_settleBelow && settled())
                    return Outcome::Done;
            }
            if (found.empty())
                return Outcome::Done;
            const int before = m_lp.numberColumns();
            addColumns(found);
            if (m_lp.numberColumns() == before)
                return Outcome::Done; // only columns in the LP: noise in the duals
        }
        return Outcome::Done;
    }

    // (pattern, value) of the patterns in the LP solution.
    std::vector<std::pair<int, double>> solution() const
    {
        std::vector<std::pair<int, double>> x;
        if (!m_solved)
            return x; // the work ran out before the first solve
        const double *value = m_lp.primalColumnSolution();
        for (int col = 0; col < m_lp.numberColumns(); ++col) {
            const int kind = m_kind[size_t(col)];
            if (kind >= 0 && value[col] > 1e-9)
                x.push_back({kind, value[col]});
        }
        return x;
    }

private:
    static constexpr int Artificial = -1;
    static constexpr int IterationLimit = 3; // CLP's status when it stopped on the limit

    struct Batch
    {
        std::vector<double> lower, upper, objective, elements;
        std::vector<CoinBigIndex> starts {0};
        std::vector<int> rows;
        void entry(int row, double value)
        {
            rows.push_back(row);
            elements.push_back(value);
        }
        void close(double cost)
        {
            starts.push_back(CoinBigIndex(rows.size()));
            lower.push_back(0);
            upper.push_back(COIN_DBL_MAX);
            objective.push_back(cost);
        }
    };

    void add(const Batch &b)
    {
        if (b.lower.empty())
            return;
        m_lp.addColumns(int(b.lower.size()), b.lower.data(), b.upper.data(), b.objective.data(),
            b.starts.data(), b.rows.data(), b.elements.data());
        m_age.resize(size_t(m_lp.numberColumns()), 0);
    }

    template<typename Drop>
    void deleteWhere(Drop drop)
    {
        std::vector<int> which;
        size_t kept = 0;
        for (int col = 0; col < m_lp.numberColumns(); ++col) {
            const int kind = m_kind[size_t(col)];
            if (drop(kind, col)) {
                which.push_back(col);
                if (kind >= 0)
                    m_inLp[size_t(kind)] = false;
            } else {
                m_kind[kept] = kind;
                m_age[kept] = m_age[size_t(col)];
                ++kept;
            }
        }
        if (which.empty())
            return;
        m_lp.deleteColumns(int(which.size()), which.data());
        m_kind.resize(kept);
        m_age.resize(kept);
    }

    // Counts the rounds each column spent out of the basis and, when the LP has grown large,
    // deletes the patterns long out of it: the simplex works on every column each pivot.
    // They stay known, for the integer program, and come back if they price in again.
    void age()
    {
        const int columns = m_lp.numberColumns();
        for (int col = 0; col < columns; ++col) {
            if (m_lp.getColumnStatus(col) == ClpSimplex::basic)
                m_age[size_t(col)] = 0;
            else
                ++m_age[size_t(col)];
        }
        if (columns <= kKeepColumns + 3 * m_p.items())
            return;
        const double *reduced = m_lp.dualColumnSolution();
        deleteWhere([&](int kind, int col) {
            return kind >= 0 && m_age[size_t(col)] > kIdleRounds
                && m_lp.getColumnStatus(col) != ClpSimplex::basic && reduced[col] > 1e-4;
        });
    }

    void setBounds()
    {
        for (int i = 0; i < m_p.items(); ++i) {
            m_lp.setRowLower(i, double(m_rhs[size_t(i)]));
            m_lp.setRowUpper(i, COIN_DBL_MAX);
        }
        for (int s = 0; s < m_p.stocks(); ++s) {
            if (m_limitRow[size_t(s)] >= 0) {
                m_lp.setRowLower(m_limitRow[size_t(s)], -COIN_DBL_MAX);
                m_lp.setRowUpper(m_limitRow[size_t(s)], double(m_left[size_t(s)]));
            }
        }
    }

    // The simplex stops where the work runs out.
    Outcome solve()
    {
        const long long each = iterationCost(m_lp.numberRows(), m_lp.getNumElements());
        const auto run = [&](bool dual) {
            m_lp.setMaximumIterations(int(std::min<long long>(INT_MAX, m_work->left() / each + 1)));
            if (dual)
                m_lp.dual();
            else
                m_lp.primal();
            m_work->charge((m_lp.numberIterations() + 1) * each);
            return m_lp.status();
        };
        // New columns keep the basis primal feasible, new demands keep it dual feasible.
        int status = run(m_changedRows);
        m_changedRows = false;
        if (status != 0 && status != IterationLimit) {
            // A warm start gone astray: once more from scratch.
            m_lp.allSlackBasis(true);
            status = run(false);
        }
        m_solved = m_solved || status == 0 || status == IterationLimit;
        return status == 0 ? Outcome::Done
            : status == IterationLimit ? Outcome::Spent
                                       : Outcome::Failed;
    }

    void duals(std::vector<double> &pi, std::vector<double> &mu) const
    {
        const double *y = m_lp.dualRowSolution();
        pi.assign(size_t(m_p.items()), 0);
        for (int i = 0; i < m_p.items(); ++i)
            pi[size_t(i)] = m_rhs[size_t(i)] > 0 ? std::max(0.0, y[i]) : 0.0;
        mu.assign(size_t(m_p.stocks()), 0);
        for (int s = 0; s < m_p.stocks(); ++s) {
            if (m_limitRow[size_t(s)] >= 0)
                mu[size_t(s)] = std::min(0.0, y[m_limitRow[size_t(s)]]);
        }
    }

    // A pattern on stock s prices in when its pieces' duals exceed this.
    double threshold(int s, const std::vector<double> &mu) const
    {
        return (m_phaseOne ? 0.0 : m_cost[size_t(s)]) - mu[size_t(s)] + kImproving;
    }

    std::vector<KnapsackItem> pricedItems(const std::vector<double> &pi, int capacity) const
    {
        std::vector<KnapsackItem> items;
        for (int i = 0; i < m_p.items(); ++i) {
            if (pi[size_t(i)] > 1e-12 && m_p.weight(i) <= capacity)
                items.push_back({i, m_p.weight(i), pi[size_t(i)],
                    std::min<long long>(m_rhs[size_t(i)], capacity / m_p.weight(i))});
        }
        return items;
    }

    // Branch and bound per stock length with bars left: the best few patterns, then more
    // from the pieces the best one left out, as diverse columns save far more rounds than
    // near copies of the best. Returns whether the search was complete; then best[s]
    // bounds the value of every pattern on stock s.
    bool search(const std::vector<double> &pi, const std::vector<double> &mu,
        std::vector<Column> &found, std::vector<double> &best) const
    {
        best.assign(size_t(m_p.stocks()), 0);
        bool complete = true;
        for (int s = 0; s < m_p.stocks(); ++s) {
            if (m_left[size_t(s)] == 0)
                continue;
            const int capacity = m_p.capacity(s);
            std::vector<KnapsackItem> items = pricedItems(pi, capacity);
            const double t = threshold(s, mu);
            PackingSearch first = searchPackings(items, capacity, t, kKeepPerStock, kNodeLimit);
            m_work->charge(first.nodes / kNodesPerUnit + 1);
            complete = complete && first.complete;
            best[size_t(s)] = first.found.empty() ? t : first.found.front().value;
            if (first.found.empty())
                continue;
            std::vector<std::pair<int, int>> used = first.found.front().take;
            for (Packing &p : first.found)
                found.push_back({s, std::move(p.take)});
            while (!m_work->spent()) {
                for (KnapsackItem &it : items) {
                    const auto u = std::lower_bound(used.begin(), used.end(), std::pair(it.id, 0));
                    if (u != used.end() && u->first == it.id)
                        it.bound = 0;
                }
                PackingSearch next = searchPackings(items, capacity, t, 1, kDiverseNodeLimit);
                m_work->charge(next.nodes / kNodesPerUnit + 1);
                if (next.found.empty())
                    break;
                used = next.found.front().take;
                found.push_back({s, std::move(next.found.front().take)});
            }
        }
        return complete;
    }

    // Dynamic programming over the longest capacity prices all stock lengths exactly.
    void exactPricing(const std::vector<double> &pi, const std::vector<double> &mu,
        std::vector<Column> &found, std::vector<double> &best) const
    {
        best.assign(size_t(m_p.stocks()), 0);
        std::vector<int> capacities;
        for (int s = 0; s < m_p.stocks(); ++s)
            capacities.push_back(m_p.capacity(s));
        const std::vector<KnapsackItem> items = pricedItems(pi, capacities.back());
        long long parts = 0;
        for (const KnapsackItem &it : items)
            parts += std::bit_width((unsigned long long)it.bound);
        m_work->charge(parts * capacities.back() / kCellsPerUnit + 1);
        std::vector<Packing> packings = bestPackings(items, capacities);
        for (int s = 0; s < m_p.stocks(); ++s) {
            best[size_t(s)] = packings[size_t(s)].value;
            if (m_left[size_t(s)] != 0 && packings[size_t(s)].value > threshold(s, mu))
                found.push_back({s, std::move(packings[size_t(s)].take)});
        }
    }

    // The bound and the LP value rounded up to whole steps meet: more columns may lower
    // the LP value, but no bound can pass it, so the proven target would stay as it is.
    bool settled() const
    {
        const double longest = m_p.stock.back();
        const auto steps = [&](double mm) { return std::ceil(mm / m_step - 1e-6); };
        const double bound = std::max(m_floor, m_bound * longest * (1 - 1e-7));
        return steps(bound) >= steps(m_lp.objectiveValue() * longest * (1 - 1e-7));
    }

    // Farley: duals scaled down until no pattern has a negative reduced cost are feasible for
    // the dual of the full master, so their objective bounds the LP optimum from below.
    void farley(const std::vector<double> &pi, const std::vector<double> &mu,
        const std::vector<double> &best)
    {
        double value = 0;
        for (int i = 0; i < m_p.items(); ++i)
            value += double(m_rhs[size_t(i)]) * pi[size_t(i)];
        double scale = 1;
        for (int s = 0; s < m_p.stocks(); ++s) {
            if (m_left[size_t(s)] == 0)
                continue; // no bar on hand: the row's dual may go to minus infinity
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
    Work *m_work;
    ClpSimplex m_lp;
    std::vector<double> m_cost; // per stock
    std::vector<int> m_limitRow; // per stock, -1 when not limited
    std::vector<long long> m_rhs;
    std::vector<long long> m_left;
    std::vector<Column> m_columns;
    std::map<Column, int> m_index; // into m_columns
    std::vector<char> m_inLp; // per pattern
    std::vector<int> m_kind; // per LP column: the pattern, or Artificial
    std::vector<int> m_age; // per LP column: rounds out of the basis
    bool m_phaseOne = false;
    bool m_changedRows = false;
    bool m_solved = false;
    double m_bound = 0;
    double m_floor = 0;
    int m_step = 1;
    long long m_settleBelow = 0;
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
        // No plan uses less stock than the pieces' length together.
        for (int i = 0; i < problem.items(); ++i)
            m_bound += double(problem.count[size_t(i)]) * problem.length[size_t(i)];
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
        if (m_stop() || m_best.used <= target())
            return finish();
        const bool covered = m_best.used != LLONG_MAX;

        Work lpWork(m_control.lpWork);
        Master master(m_p, m_stop, lpWork);
        master.setFloor(m_bound, m_step, m_control.lpWork * 3 / 4);
        std::vector<Column> first;
        for (const Layout &b : m_best.bars)
            first.push_back({b.stock, b.pieces});
        if (!covered) {
            // Single-length patterns give phase one something to start from.
            for (int i = 0; i < m_p.items(); ++i) {
                for (int s = 0; s < m_p.stocks(); ++s) {
                    const int fit = m_p.capacity(s) / m_p.weight(i);
                    if (fit > 0)
                        first.push_back(
                            {s, {{i, int(std::min<long long>(fit, m_p.count[size_t(i)]))}}});
                }
            }
        }
        master.addColumns(first);

        if (!covered) {
            bool feasible = false;
            const Master::Outcome outcome = master.phaseOne(feasible);
            m_undecided = outcome == Master::Outcome::Spent;
            if (outcome != Master::Outcome::Done)
                return finish();
            if (!feasible) {
                GroupPlan plan;
                plan.error = NotEnoughStock;
                return plan;
            }
        }

        const Master::Outcome outcome = master.generate(true);
        // The LP value carries the solver's rounding errors; a relative 1e-7 covers them.
        m_bound = std::max(m_bound, master.bound() * m_p.stock.back() * (1 - 1e-7));
        if (outcome != Master::Outcome::Done && outcome != Master::Outcome::Spent)
            return finish();

        Work dive(m_control.diveWork);
        master.chargeTo(dive);
        roundAndRepair(master, dive);
        if (m_p.items() <= kCbcItems && m_best.used > target() && !m_stop()) {
            Work cbc(m_control.cbcWork);
            if (!cbc.spent())
                improveWithCbc(master, cbc);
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
            plan.error = m_undecided ? NoPlanWithinWork : NotEnoughStock;
        plan.lpBound = m_bound;
        plan.cancelled = m_stop.stopped();
        return plan;
    }

    // Rounds the LP solution down and solves the LP again for the demand left, with a few
    // rounds of new columns; when nothing rounds down, takes one bar of the pattern the LP
    // uses most, cut down to the pieces still wanted and filled up again (a dive). After
    // each step first-fit and best-fit decreasing complete the plan, as stopping there may
    // be best: the last few bars of a dive can waste much.
    void roundAndRepair(Master &master, Work &work)
    {
        std::vector<Layout> bars;
        std::vector<long long> rhs = m_p.count, left = m_p.limit;
        const auto open = [&] {
            return std::any_of(rhs.begin(), rhs.end(), [](long long r) { return r > 0; });
        };
        while (open() && !m_stop()) {
            std::vector<Layout> take;
            int most = -1;
            double mostX = 0;
            for (const auto &[pattern, x] : master.solution()) {
                const Column &c = master.columns()[size_t(pattern)];
                const long long n = (long long)std::floor(x + 1e-6);
                if (n > 0)
                    take.push_back({c.stock, n, c.pieces});
                if (x > mostX) {
                    most = pattern;
                    mostX = x;
                }
            }
            if (take.empty()) {
                if (most < 0)
                    break;
                const Column &c = master.columns()[size_t(most)];
                take.push_back({c.stock, 1, refill(c, rhs)});
            }
            for (const Layout &b : take) {
                for (const auto &[item, count] : b.pieces)
                    rhs[size_t(item)] = std::max(0LL, rhs[size_t(item)] - b.times * count);
                if (left[size_t(b.stock)] != Unlimited)
                    left[size_t(b.stock)] -= b.times;
                bars.push_back(b);
            }
            if (!open())
                break;
            complete(bars, rhs, left, &work);
            if (work.spent())
                break;
            master.setDemand(rhs, left);
            if (master.generate(false, kResidualRounds) != Master::Outcome::Done)
                break;
        }
        if (!open())
            consider(std::move(bars));
        else
            complete(bars, rhs, left);
    }

    // The pattern cut down to the pieces still wanted, then filled up, longest first, with
    // more of them where room is left.
    Pieces refill(const Column &c, const std::vector<long long> &rhs) const
    {
        std::vector<long long> want = rhs;
        std::map<int, int> pieces;
        long long room = m_p.capacity(c.stock);
        for (const auto &[item, count] : c.pieces) {
            const int n = int(std::min<long long>(count, want[size_t(item)]));
            if (n > 0) {
                pieces[item] += n;
                want[size_t(item)] -= n;
                room -= (long long)n * m_p.weight(item);
            }
        }
        for (int i = 0; i < m_p.items(); ++i) {
            const long long n = std::min(want[size_t(i)], room / m_p.weight(i));
            if (n > 0) {
                pieces[i] += int(n);
                room -= n * m_p.weight(i);
            }
        }
        return Pieces(pieces.begin(), pieces.end());
    }

    // The bars so far plus first-fit or best-fit decreasing for the rest, if that is best.
    void complete(const std::vector<Layout> &bars, const std::vector<long long> &rhs,
        const std::vector<long long> &left, Work *work = nullptr)
    {
        if (work)
            work->charge(2 * std::accumulate(rhs.begin(), rhs.end(), 0LL) / kPiecesPerUnit + 1);
        for (const bool bestFit : {false, true}) {
            std::vector<Layout> rest;
            if (packDecreasing(m_p, rhs, left, bestFit, rest, &m_stop)) {
                rest.insert(rest.end(), bars.begin(), bars.end());
                consider(std::move(rest));
            }
        }
    }

    // All maximal patterns of every stock length, when there are few: with them the integer
    // program covers every plan.
    bool enumerate(std::vector<Column> &out) const
    {
        if (m_p.items() > kEnumerateItems)
            return false;
        long long n = 0, nodes = 0;
        std::vector<int> take(size_t(m_p.items()), 0);
        for (int s = 0; s < m_p.stocks(); ++s) {
            const int capacity = m_p.capacity(s);
            std::vector<int> bound(size_t(m_p.items()));
            for (int i = 0; i < m_p.items(); ++i)
                bound[size_t(i)]
                    = int(std::min<long long>(m_p.count[size_t(i)], capacity / m_p.weight(i)));
            bool tooMany = false;
            auto walk = [&](auto &self, int i, int room) -> void {
                tooMany = tooMany || ++nodes > kEnumerateNodes;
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

    void improveWithCbc(const Master &master, Work &work);

    const Problem &m_p;
    const Control &m_control;
    Stopper &m_stop;
    int m_step = 0;
    double m_bound = 0; // proven: no plan uses less stock, mm
    bool m_undecided = false; // the work ran out before limited stock was found enough or not
    Candidate m_best;
};

// Stops CBC when cancelled, when its work is spent (its LP iterations and nodes, each
// costing a simplex iteration), or when it found a plan no plan can beat.
class CbcStop : public CbcEventHandler
{
public:
    CbcStop(Stopper &stopper, long long work, long long each, double target)
        : m_stop(stopper)
        , m_work(work)
        , m_each(each)
        , m_target(target)
    {
    }
    CbcAction event(CbcEvent which) override
    {
        if (m_stop() || used() >= m_work)
            return stop;
        if ((which == solution || which == heuristicSolution) && model_->getObjValue() <= m_target)
            return stop;
        return noAction;
    }
    CbcEventHandler *clone() const override { return new CbcStop(*this); }

private:
    long long used() const
    {
        return (model_->getIterationCount() + (long long)model_->getNodeCount()) * m_each;
    }

    Stopper &m_stop;
    long long m_work;
    long long m_each;
    double m_target;
};

void Planner::improveWithCbc(const Master &master, Work &work)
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
    std::vector<double> lower, upper, objective, first, elements;
    std::vector<int> indexes, lengths;
    std::vector<CoinBigIndex> starts;
    for (const Column &c : columns) {
        starts.push_back(CoinBigIndex(indexes.size()));
        long long most = 0; // more bars of one pattern than this only add surplus
        for (const auto &[item, count] : c.pieces) {
            indexes.push_back(item);
            elements.push_back(count);
            most = std::max(most, (m_p.count[size_t(item)] + count - 1) / count);
        }
        if (limitRow[size_t(c.stock)] >= 0) {
            indexes.push_back(limitRow[size_t(c.stock)]);
            elements.push_back(1);
            most = std::min(most, m_p.limit[size_t(c.stock)]);
        }
        lengths.push_back(int(CoinBigIndex(indexes.size()) - starts.back()));
        lower.push_back(0);
        upper.push_back(double(most));
        objective.push_back(m_p.stock[size_t(c.stock)] / longest);
        const auto it = start.find(c);
        first.push_back(it == start.end() ? 0.0 : double(it->second));
    }
    const CoinPackedMatrix matrix(true, rows, int(columns.size()), CoinBigIndex(elements.size()),
        elements.data(), indexes.data(), starts.data(), lengths.data());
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
    solver.loadProblem(
        matrix, lower.data(), upper.data(), objective.data(), rowLower.data(), rowUpper.data());
    for (int j = 0; j < int(columns.size()); ++j)
        solver.setInteger(j);

    CbcModel model(solver);
    model.setLogLevel(0);
    model.messageHandler()->setLogLevel(0);
    // Plans cost whole steps: a plan must be a step cheaper to count.
    model.setDblParam(CbcModel::CbcCutoffIncrement, 0.999 * m_step / longest);
    CbcStrategyDefault strategy(1, 5, 5, 0);
    model.setStrategy(strategy);
    const long long each = iterationCost(rows, (long long)elements.size());
    CbcStop stop(m_stop, work.left(), each, (target() + 0.5) / longest);
    model.passInEventHandler(&stop);
    if (m_best.used != LLONG_MAX)
        model.setBestSolution(first.data(), int(first.size()), double(m_best.used) / longest, true);
    model.branchAndBound();
    work.charge((model.getIterationCount() + (long long)model.getNodeCount()) * each);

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
