#pragma once

// The LP relaxation of a group's plan, solved by column generation: the restricted master LP
// held by CLP, its duals pricing new patterns through the bounded knapsack, and the Farley
// bound that proves how little stock any plan can use.

#include "plan/Bars.h"
#include "plan/Knapsack.h"

#include <ClpSimplex.hpp>

#include <algorithm>
#include <compare>
#include <map>
#include <vector>

namespace plan {

// A simplex iteration works on every row of the factorised basis and prices every column:
// it costs the rows and an eighth of the matrix's elements.
inline long long iterationCost(long long rows, long long elements)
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

    static constexpr int MaxRounds = 20'000;

    Master(const Problem &problem, Stopper &stop, Work &work);

    // What the bound can reach in whole steps (mm; all sums of stock lengths are multiples
    // of the step) is known from the start: at least the pieces' length together. Once the
    // work left falls to `settleBelow`, the generation ends where the bound cannot rise a
    // step any more (before that it goes on: a converged LP rounds into better plans).
    void setFloor(double floor, int step, long long settleBelow);

    // The share of the work charged from now on.
    void chargeTo(Work &work) { m_work = &work; }

    // Every pattern priced so far, also those no longer in the LP.
    const std::vector<Column> &columns() const { return m_columns; }
    // The proven lower bound on the LP optimum so far, in longest-bar units.
    double bound() const { return m_bound; }
    double objective() const { return m_lp.objectiveValue(); }

    void addColumns(const std::vector<Column> &columns);

    // Phase one: whether the limited stock can cover the demand at all, by minimising the
    // demand left uncovered. On success the patterns take their costs again.
    Outcome phaseOne(bool &feasible);

    // Demand still to cover and bars still on hand, for rounding in steps. The bound starts
    // again from nothing.
    void setDemand(const std::vector<long long> &rhs, const std::vector<long long> &left);

    // Column generation until no pattern prices in, or for at most maxRounds rounds. With
    // trackBound, a Farley bound is kept after every exactly priced round.
    Outcome generate(bool trackBound, int maxRounds = MaxRounds);

    // (pattern, value) of the patterns in the LP solution.
    std::vector<std::pair<int, double>> solution() const;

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

    void add(const Batch &b);
    template<typename Drop>
    void deleteWhere(Drop drop);
    void age();
    void setBounds();
    Outcome solve();
    void duals(std::vector<double> &pi, std::vector<double> &mu) const;
    double threshold(int s, const std::vector<double> &mu) const;
    std::vector<KnapsackItem> pricedItems(const std::vector<double> &pi, int capacity) const;
    bool search(const std::vector<double> &pi, const std::vector<double> &mu,
        std::vector<Column> &found, std::vector<double> &best) const;
    void exactPricing(const std::vector<double> &pi, const std::vector<double> &mu,
        std::vector<Column> &found, std::vector<double> &best) const;
    bool settled() const;
    void farley(const std::vector<double> &pi, const std::vector<double> &mu,
        const std::vector<double> &best);
    double lagrangian(const std::vector<double> &pi, const std::vector<double> &best) const;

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

} // namespace plan
