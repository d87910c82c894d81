// The cutting-plan optimiser on seeded groups: random lengths, real-looking lists with a
// few long bars and many stirrups and links, and hostile ones of many short pieces with 1 to
// 3 of each length. First a table of the plans (the LP bound, ours,
// first-fit and best-fit decreasing), each checked; then a benchmark per group.
#include "plan/CuttingStock.h"
#include "plan/Heuristics.h"
#include "plan/PlanCheck.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

struct Instance
{
    std::string name;
    std::vector<plan::Demand> demand;
    plan::Settings settings {}; // 9000 and 12000 mm, kerf 0
};

// `distinct` lengths drawn from the given ranges (weights pick the range), `pieces` pieces
// shared out by the weights `share(length)` times a random factor, at least one each.
template<typename Share>
std::vector<plan::Demand> makeDemand(std::mt19937 &rng, int distinct, long long pieces,
    const std::vector<std::pair<int, int>> &ranges, const std::vector<double> &rangeWeights,
    Share share)
{
    std::discrete_distribution<int> pickRange(rangeWeights.begin(), rangeWeights.end());
    std::set<int> lengths;
    while (int(lengths.size()) < distinct) {
        const auto [lo, hi] = ranges[size_t(pickRange(rng))];
        lengths.insert(std::uniform_int_distribution<int>(lo, hi)(rng));
    }
    std::vector<plan::Demand> demand;
    std::vector<double> weight;
    for (int length : lengths) {
        demand.push_back({length, 1});
        weight.push_back(share(length, rng));
    }
    std::discrete_distribution<size_t> pick(weight.begin(), weight.end());
    for (long long k = distinct; k < pieces; ++k)
        ++demand[pick(rng)].count;
    return demand;
}

// Lengths uniform in 300..11,000 mm, counts about even.
Instance randomGroup(int distinct, long long pieces, unsigned seed)
{
    std::mt19937 rng(seed);
    return {"random-" + std::to_string(distinct) + "/" + std::to_string(pieces),
        makeDemand(rng, distinct, pieces, {{300, 11'000}}, {1},
            [](int, std::mt19937 &r) { return std::uniform_real_distribution<>(0.5, 1.5)(r); })};
}

// A few long bars (6,000..11,000 mm), some middle ones, many stirrups and links
// (300..2,500 mm); counts skewed, the short ones most numerous.
Instance realGroup(int distinct, long long pieces, unsigned seed)
{
    std::mt19937 rng(seed);
    return {"real-" + std::to_string(distinct) + "/" + std::to_string(pieces),
        makeDemand(rng, distinct, pieces, {{6'000, 11'000}, {2'500, 6'000}, {300, 2'500}},
            {0.12, 0.18, 0.70}, [](int length, std::mt19937 &r) {
                const double skew = std::exponential_distribution<>(1.0)(r);
                return (length < 2'500 ? 4.0 : 1.0) * skew * skew;
            })};
}

// `rows` rows of 100..1,099 mm with 1 to 3 pieces each: many short pieces, few of each
// length, which leaves the LP highly degenerate.
Instance shortGroup(int rows, unsigned seed, int stock = 0)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> length(100, 1'099), count(1, 3);
    Instance in {"short-" + std::to_string(rows), {}};
    for (int r = 0; r < rows; ++r)
        in.demand.push_back({length(rng), count(rng)});
    if (stock > 0) {
        // Appended piece by piece: g++ 12 warns falsely about "@" + std::to_string(...).
        in.name += '@';
        in.name += std::to_string(stock / 1000);
        in.name += 'm';
        in.settings.stock = {{stock, 0}};
    }
    return in;
}

const std::vector<Instance> &instances()
{
    static const std::vector<Instance> all {
        randomGroup(20, 150, 1),
        randomGroup(20, 2'000, 2),
        randomGroup(200, 10'000, 3),
        randomGroup(1'000, 20'000, 4),
        realGroup(20, 300, 5),
        realGroup(20, 3'000, 6),
        realGroup(200, 10'000, 7),
        realGroup(1'000, 20'000, 8),
        shortGroup(1'000, 9),
        shortGroup(2'000, 10),
        shortGroup(10'000, 11),
        shortGroup(1'000, 12, 100'000),
    };
    return all;
}

long long piecesOf(const std::vector<plan::Demand> &demand)
{
    long long n = 0;
    for (const plan::Demand &d : demand)
        n += d.count;
    return n;
}

bool report(const char *what, const Instance &in, const plan::GroupPlan &p)
{
    const std::string fault = plan::checkPlan(in.demand, in.settings, p);
    if (fault.empty() && p.error.empty())
        return true;
    std::fprintf(stderr, "FAILED: %s plan of %s: %s%s\n", what, in.name.c_str(), p.error.c_str(),
        fault.c_str());
    return false;
}

// Prints the plans' quality; returns false when a plan failed its check or missed the goal
// (at most the bound plus the longest stock bar or 0.5 %).
bool printTable()
{
    bool sound = true;
    std::printf("%-18s %6s %7s %11s %11s %11s %11s %9s %7s %8s\n", "group", "sizes", "pieces",
        "bound (m)", "ours (m)", "FFD (m)", "BFD (m)", "gap (m)", "gap %", "time (s)");
    for (const Instance &in : instances()) {
        const auto start = std::chrono::steady_clock::now();
        const plan::GroupPlan ours = plan::planGroup(in.demand, in.settings);
        const double time
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const plan::GroupPlan ffd = plan::firstFitDecreasing(in.demand, in.settings);
        const plan::GroupPlan bfd = plan::bestFitDecreasing(in.demand, in.settings);
        sound = report("our", in, ours) && sound;
        sound = report("FFD", in, ffd) && sound;
        sound = report("BFD", in, bfd) && sound;
        const double gap = double(ours.stockUsed) - ours.lpBound;
        std::printf("%-18s %6zu %7lld %11.3f %11.3f %11.3f %11.3f %9.3f %7.3f %8.3f\n",
            in.name.c_str(), in.demand.size(), piecesOf(in.demand), ours.lpBound / 1000,
            double(ours.stockUsed) / 1000, double(ffd.stockUsed) / 1000,
            double(bfd.stockUsed) / 1000, gap / 1000, 100 * gap / ours.lpBound, time);
        const double longest = in.settings.stock.back().length;
        if (gap > std::max(longest, 0.005 * ours.lpBound)) {
            std::fprintf(stderr, "FAILED: %s misses the quality goal\n", in.name.c_str());
            sound = false;
        }
    }
    std::fflush(stdout);
    return sound;
}

void planGroup(benchmark::State &state, size_t index)
{
    const Instance &in = instances()[index];
    long long used = 0;
    for (auto _ : state) {
        const plan::GroupPlan p = plan::planGroup(in.demand, in.settings);
        used = p.stockUsed;
        benchmark::DoNotOptimize(used);
    }
    state.counters["stock_m"] = double(used) / 1000;
    state.SetItemsProcessed(state.iterations() * piecesOf(in.demand));
}

void firstFit(benchmark::State &state, size_t index)
{
    const Instance &in = instances()[index];
    for (auto _ : state)
        benchmark::DoNotOptimize(plan::firstFitDecreasing(in.demand, in.settings).stockUsed);
    state.SetItemsProcessed(state.iterations() * piecesOf(in.demand));
}

void registerBenchmarks()
{
    for (size_t i = 0; i < instances().size(); ++i) {
        benchmark::RegisterBenchmark(("planGroup/" + instances()[i].name).c_str(), planGroup, i)
            ->Unit(benchmark::kMillisecond);
    }
    for (size_t i = 0; i < instances().size(); ++i) {
        benchmark::RegisterBenchmark(("ffd/" + instances()[i].name).c_str(), firstFit, i)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const bool sound = printTable();
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return sound ? 0 : 1;
}
