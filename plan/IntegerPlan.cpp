#include "plan/IntegerPlan.h"

#include <CbcEventHandler.hpp>
#include <CbcModel.hpp>
#include <CbcStrategy.hpp>
#include <CoinPackedMatrix.hpp>
#include <OsiClpSolverInterface.hpp>

#include <cmath>
#include <map>
#include <numeric>

namespace plan {

namespace {

constexpr int kResidualRounds = 3; // column rounds after each rounding step
// All patterns go to CBC when there are this few, found within so many nodes.
constexpr int kEnumerateItems = 60;
constexpr long long kEnumerateLimit = 20'000;
constexpr long long kEnumerateNodes = 1'000'000;
// The weight of counted work (see Control) per piece placed by first-fit or best-fit
// decreasing.
constexpr long long kPiecesPerUnit = 4;
// The tree search: column rounds per node, children per node, most departures from the LP.
constexpr int kNodeRounds = Master::MaxRounds;
constexpr int kChildren = 4;
constexpr int kMostDepartures = 8;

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

} // namespace

IntegerPlan::IntegerPlan(const Problem &problem, Stopper &stop)
    : m_p(problem)
    , m_stop(stop)
{
    for (int s = 0; s < problem.stocks(); ++s) {
        if (!problem.yard[size_t(s)])
            m_step = std::gcd(m_step, problem.stock[s]);
    }
    // No plan uses less new stock than the pieces' length together less the yard's.
    m_bound = std::max(0.0, restLength(problem.count, problem.limit));
}

// The pieces' length together less the length of the yard's offcuts on hand, mm.
double IntegerPlan::restLength(
    const std::vector<long long> &rhs, const std::vector<long long> &left) const
{
    double rest = 0;
    for (int i = 0; i < m_p.items(); ++i)
        rest += double(rhs[size_t(i)]) * m_p.length[size_t(i)];
    for (int s = 0; s < m_p.stocks(); ++s) {
        if (m_p.yard[size_t(s)] && left[size_t(s)] > 0)
            rest -= double(left[size_t(s)]) * m_p.stock[size_t(s)];
    }
    return rest;
}

void IntegerPlan::consider(std::vector<Layout> bars)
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
    if (used > m_best.used)
        return;
    const double left = m_p.hasYard() ? leftover(bars) : 0;
    if (used < m_best.used || left > m_best.leftover)
        m_best = {std::move(bars), used, left};
}

// How reusable the offcuts a plan leaves are, the yard's not cut and the plan's kept ones:
// the sum of their squared lengths, so that one long offcut counts more than two short ones
// of the same length together.
double IntegerPlan::leftover(const std::vector<Layout> &bars) const
{
    std::vector<long long> left = m_p.limit;
    double sum = 0;
    for (const Layout &b : bars) {
        if (m_p.yard[size_t(b.stock)])
            left[size_t(b.stock)] -= b.times;
        const long long rest = m_p.capacity(b.stock) - loadOf(m_p, b.pieces);
        // The cut that frees the rest costs a kerf (see Bars.h).
        const long long offcut = rest <= m_p.kerf ? 0 : rest - m_p.kerf;
        if (offcut > 0 && offcut >= m_p.keepOffcut)
            sum += double(b.times) * double(offcut) * double(offcut);
    }
    for (int s = 0; s < m_p.stocks(); ++s) {
        if (m_p.yard[size_t(s)] && left[size_t(s)] > 0)
            sum += double(left[size_t(s)]) * double(m_p.stock[size_t(s)]) * m_p.stock[size_t(s)];
    }
    return sum;
}

// What no integer plan can beat: the bound rounded up to a multiple of the step that
// all sums of stock lengths are multiples of.
long long IntegerPlan::target() const
{
    return inSteps(m_bound);
}

// A length rounded up to whole steps, mm.
long long IntegerPlan::inSteps(double mm) const
{
    return (long long)std::ceil(mm / m_step - 1e-6) * m_step;
}

GroupPlan IntegerPlan::finish(bool undecided) const
{
    GroupPlan plan;
    if (m_best.used != LLONG_MAX)
        plan = toPlan(m_p, m_best.bars);
    else if (!m_stop.stopped())
        plan.error = undecided ? NoPlanWithinWork : NotEnoughStock;
    plan.lpBound = m_bound;
    plan.least = target();
    plan.proven = found() && optimal();
    plan.cancelled = m_stop.stopped();
    return plan;
}

void IntegerPlan::roundAndRepair(Master &master, Work &work)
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

void IntegerPlan::searchTree(Master &master, Work &work)
{
    const Node root {m_p.count, m_p.limit, 0};
    m_path.clear();
    for (int departures = 0; departures <= kMostDepartures && !optimal(); ++departures) {
        if (visit(master, work, root, departures) != Visit::Open)
            break;
    }
}

IntegerPlan::Visit IntegerPlan::visit(
    Master &master, Work &work, const Node &node, int departures)
{
    if (m_stop() || work.spent())
        return Visit::Stop;
    bool open = false;
    for (int i = 0; i < m_p.items(); ++i)
        open = open || node.rhs[size_t(i)] > 0;
    if (!open) {
        consider(m_path);
        return optimal() ? Visit::Done : Visit::Open;
    }
    // No less new stock than the pieces' length together less the yard's.
    const double floor = std::max(0.0, restLength(node.rhs, node.left));
    master.setDemand(node.rhs, node.left);
    master.setFloor(floor, m_step, -1);
    Master::Outcome outcome = master.generate(true, kNodeRounds);
    if (outcome == Master::Outcome::Failed) {
        // The LP may have dropped the patterns that cover some lengths: the best plan's
        // patterns cover any rest within the stock on hand.
        std::vector<Column> cover;
        for (const Layout &b : m_best.bars)
            cover.push_back({b.stock, b.pieces});
        master.addColumns(cover);
        outcome = master.generate(true, kNodeRounds);
    }
    if (outcome == Master::Outcome::Stopped || outcome == Master::Outcome::Spent)
        return Visit::Stop;
    if (outcome == Master::Outcome::Failed)
        return Visit::Open; // no LP for this rest: the stock left cannot cover it
    const double bound = std::max(floor, master.bound() * m_p.longestNew * (1 - 1e-7));
    if (m_path.empty())
        raiseBound(bound); // the whole group, priced out in full
    if (node.used + inSteps(bound) >= m_best.used)
        return Visit::Open; // this branch cannot beat the best plan
    complete(m_path, node.rhs, node.left, &work);
    if (optimal())
        return Visit::Done;

    std::vector<std::pair<int, double>> solution = master.solution();
    std::stable_sort(solution.begin(), solution.end(),
        [](const auto &a, const auto &b) { return a.second > b.second; });
    const auto child = [&](const std::vector<Layout> &take) {
        Node next = node;
        for (const Layout &b : take) {
            for (const auto &[item, count] : b.pieces)
                next.rhs[size_t(item)] = std::max(0LL, next.rhs[size_t(item)] - b.times * count);
            if (next.left[size_t(b.stock)] != Unlimited)
                next.left[size_t(b.stock)] -= b.times;
            next.used += b.times * m_p.cost(b.stock);
        }
        return next;
    };
    // Into a child with its bars on the path, and back.
    const auto descend = [&](const std::vector<Layout> &take, int allowed) {
        const size_t depth = m_path.size();
        m_path.insert(m_path.end(), take.begin(), take.end());
        const Visit v = visit(master, work, child(take), allowed);
        m_path.resize(depth);
        return v;
    };
    // Bars that waste more than the best plan leaves to spare cannot lead to a better plan.
    const auto promising = [&](const Node &n) {
        return n.used + inSteps(std::max(0.0, restLength(n.rhs, n.left))) < m_best.used;
    };
    // First the LP's choice: every pattern it uses at least once, rounded down; without
    // one, a bar of the pattern it uses most.
    std::vector<Layout> take;
    for (const auto &[pattern, x] : solution) {
        const long long n = (long long)std::floor(x + 1e-6);
        const Column &c = master.columns()[size_t(pattern)];
        if (n > 0 && promising(child({{c.stock, n, c.pieces}})))
            take.push_back({c.stock, n, c.pieces});
    }
    size_t next = 0;
    if (take.empty()) {
        for (; next < solution.size() && take.empty(); ++next) {
            const Column &c = master.columns()[size_t(solution[next].first)];
            const Layout bar {c.stock, 1, refill(c, node.rhs)};
            if (promising(child({bar})))
                take.push_back(bar);
        }
    }
    if (take.empty())
        return Visit::Open;
    if (const Visit v = descend(take, departures); v != Visit::Open)
        return v;
    // Then a bar of each of the next patterns the LP uses.
    for (int k = 1; k < kChildren && departures > 0 && next < solution.size(); ++next) {
        const Column &c = master.columns()[size_t(solution[next].first)];
        const std::vector<Layout> bar {{c.stock, 1, refill(c, node.rhs)}};
        if (!promising(child(bar)))
            continue;
        ++k;
        if (const Visit v = descend(bar, departures - 1); v != Visit::Open)
            return v;
    }
    return Visit::Open;
}

// The pattern cut down to the pieces still wanted, then filled up, longest first, with
// more of them where room is left.
Pieces IntegerPlan::refill(const Column &c, const std::vector<long long> &rhs) const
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
void IntegerPlan::complete(const std::vector<Layout> &bars, const std::vector<long long> &rhs,
    const std::vector<long long> &left, Work *work)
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
bool IntegerPlan::enumerate(std::vector<Column> &out) const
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

void IntegerPlan::improveWithCbc(const Master &master, Work &work)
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

    const double longest = m_p.longestNew;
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
        objective.push_back(double(m_p.cost(c.stock)) / longest);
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

} // namespace plan
