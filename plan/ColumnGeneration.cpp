#include "plan/ColumnGeneration.h"

#include <bit>
#include <climits>
#include <cmath>

namespace plan {

namespace {

// Costs are stock lengths over the longest one, so that duals are about 0..1 and the
// tolerances below mean the same for any stock.
constexpr double kImproving = 1e-6; // reduced cost below -kImproving prices a column in
constexpr int kKeepPerStock = 3; // best columns taken per stock length and round
constexpr long long kNodeLimit = 40'000;
constexpr long long kDiverseNodeLimit = 10'000;
constexpr int kExactEvery = 5; // rounds between exact pricings while the search is cut short
constexpr int kKeepColumns = 1'000; // the LP keeps this many columns plus 3 per piece length
constexpr int kIdleRounds = 10; // before a column out of the basis may be deleted
// The weights of counted work (see Control): per knapsack node and per cell of the dynamic
// programming.
constexpr long long kNodesPerUnit = 16;
constexpr long long kCellsPerUnit = 200;

} // namespace

Master::Master(const Problem &problem, Stopper &stop, Work &work)
    : m_p(problem)
    , m_stop(stop)
    , m_work(&work)
    , m_rhs(problem.count)
    , m_left(problem.limit)
{
    m_lp.setLogLevel(0);
    const double longest = problem.longestNew;
    for (int s = 0; s < problem.stocks(); ++s)
        m_cost.push_back(double(problem.cost(s)) / longest);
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

void Master::setFloor(double floor, int step, long long settleBelow)
{
    m_floor = floor;
    m_step = step;
    m_settleBelow = settleBelow;
}

void Master::addColumns(const std::vector<Column> &columns)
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

Master::Outcome Master::phaseOne(bool &feasible)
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

void Master::setDemand(const std::vector<long long> &rhs, const std::vector<long long> &left)
{
    m_rhs = rhs;
    m_left = left;
    setBounds();
    m_changedRows = true;
    m_bound = 0; // a bound of the old demand says nothing of the new one
}

Master::Outcome Master::generate(bool trackBound, int maxRounds)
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

std::vector<std::pair<int, double>> Master::solution() const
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

void Master::add(const Batch &b)
{
    if (b.lower.empty())
        return;
    m_lp.addColumns(int(b.lower.size()), b.lower.data(), b.upper.data(), b.objective.data(),
        b.starts.data(), b.rows.data(), b.elements.data());
    m_age.resize(size_t(m_lp.numberColumns()), 0);
}

template<typename Drop>
void Master::deleteWhere(Drop drop)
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
void Master::age()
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

void Master::setBounds()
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
Master::Outcome Master::solve()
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

void Master::duals(std::vector<double> &pi, std::vector<double> &mu) const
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
double Master::threshold(int s, const std::vector<double> &mu) const
{
    return (m_phaseOne ? 0.0 : m_cost[size_t(s)]) - mu[size_t(s)] + kImproving;
}

std::vector<KnapsackItem> Master::pricedItems(const std::vector<double> &pi, int capacity) const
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
bool Master::search(const std::vector<double> &pi, const std::vector<double> &mu,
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
void Master::exactPricing(const std::vector<double> &pi, const std::vector<double> &mu,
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
bool Master::settled() const
{
    const double longest = m_p.longestNew;
    const auto steps = [&](double mm) { return std::ceil(mm / m_step - 1e-6); };
    const double bound = std::max(m_floor, m_bound * longest * (1 - 1e-7));
    return steps(bound) >= steps(m_lp.objectiveValue() * longest * (1 - 1e-7));
}

// Farley: duals scaled down until no pattern has a negative reduced cost are feasible for
// the dual of the full master, so their objective bounds the LP optimum from below.
void Master::farley(
    const std::vector<double> &pi, const std::vector<double> &mu, const std::vector<double> &best)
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
    if (m_p.hasYard())
        m_bound = std::max(m_bound, lagrangian(pi, best));
}

// With offcuts that cost nothing, Farley's scale falls to nothing. The Lagrangian bound of
// the demand rows instead: the duals scaled so that no pattern on stock without a limit
// prices in, each limited stock adding its bars times the most a pattern on it gains.
double Master::lagrangian(const std::vector<double> &pi, const std::vector<double> &best) const
{
    double scale = 1;
    for (int s = 0; s < m_p.stocks(); ++s) {
        if (m_left[size_t(s)] == Unlimited && best[size_t(s)] > m_cost[size_t(s)])
            scale = std::min(scale, m_cost[size_t(s)] / best[size_t(s)]);
    }
    double value = 0;
    for (int i = 0; i < m_p.items(); ++i)
        value += scale * double(m_rhs[size_t(i)]) * pi[size_t(i)];
    for (int s = 0; s < m_p.stocks(); ++s) {
        if (m_left[size_t(s)] != Unlimited && m_left[size_t(s)] > 0)
            value += double(m_left[size_t(s)])
                * std::min(0.0, m_cost[size_t(s)] - scale * best[size_t(s)]);
    }
    return value;
}

} // namespace plan
