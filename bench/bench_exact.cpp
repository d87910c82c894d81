// The cutting-plan optimiser on the hard classes of the cutting-stock literature, whose
// optimum is known: triplet groups (three pieces fill every bar exactly, the optimum is a
// third of the pieces), the same on 100 m stock, perfectly packed groups on two stock lengths,
// and groups of the kind known for long stock (200 pieces of 20–35 m on 100 m bars), whose
// optimum is the LP bound rounded up where a plan meets it. First a table (the bound, the
// optimum where known, ours, ours without the tree search, first-fit decreasing, the time),
// each plan checked; then a benchmark per group.
#include "plan/CuttingStock.h"
#include "plan/Heuristics.h"
#include "plan/PlanCheck.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

struct Instance
{
    std::string name;
    std::vector<plan::Demand> demand;
    plan::Settings settings;
    long long optimum = 0; // mm; 0 when only a plan meeting the bound proves it
};

std::vector<plan::Demand> toDemand(const std::vector<int> &pieces)
{
    std::map<int, long long> count;
    for (int p : pieces)
        ++count[p];
    std::vector<plan::Demand> demand;
    for (const auto &[length, n] : count)
        demand.push_back({length, n});
    return demand;
}

// The name from its parts, appended one at a time: g++ 12 warns falsely about chains of
// string + std::to_string(...).
std::string named(std::initializer_list<std::string> parts)
{
    std::string name;
    for (const std::string &part : parts)
        name += part;
    return name;
}

plan::Settings oneStock(int length)
{
    plan::Settings s;
    s.stock = {{length, 0}};
    s.keepOffcut = 0;
    return s;
}

// Falkenauer's construction, in thousandths of the bar: a first piece of 0.380–0.490, a
// second between 0.250 and half of what is left, the third the rest; every bar exactly full.
Instance triplets(int bars, int stock, unsigned seed)
{
    std::mt19937 rng(seed);
    const auto unit = [&](double share) { return int(std::lround(share * stock)); };
    std::vector<int> pieces;
    for (int b = 0; b < bars; ++b) {
        const int first = std::uniform_int_distribution<int>(unit(0.380), unit(0.490))(rng);
        const int left = stock - first;
        const int second = std::uniform_int_distribution<int>(unit(0.250), left / 2)(rng);
        pieces.insert(pieces.end(), {first, second, left - second});
    }
    const std::string name = named({"t", std::to_string(3 * bars), "-", std::to_string(seed),
        stock == 1000 ? "" : "@", stock == 1000 ? "" : std::to_string(stock / 1000),
        stock == 1000 ? "" : "m"});
    return {name, toDemand(pieces), oneStock(stock), (long long)bars * stock};
}

// Bars of 9 and 12 m cut exactly into `least` to `most` pieces of at least 1,000 mm.
Instance perfect(int bars, int least, int most, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<int> pieces;
    long long used = 0;
    for (int b = 0; b < bars; ++b) {
        const int stock = std::bernoulli_distribution(0.5)(rng) ? 12'000 : 9'000;
        const int n = std::uniform_int_distribution<int>(least, most)(rng);
        std::vector<int> cut;
        for (;;) {
            cut = {0, stock};
            for (int k = 1; k < n; ++k)
                cut.push_back(std::uniform_int_distribution<int>(1, stock - 1)(rng));
            std::sort(cut.begin(), cut.end());
            bool fine = true;
            for (size_t k = 1; k < cut.size(); ++k)
                fine = fine && cut[k] - cut[k - 1] >= 1'000;
            if (fine)
                break;
        }
        for (size_t k = 1; k < cut.size(); ++k)
            pieces.push_back(cut[k] - cut[k - 1]);
        used += stock;
    }
    plan::Settings s;
    s.keepOffcut = 0;
    return {named({"perfect", std::to_string(least), std::to_string(most), "-",
                std::to_string(bars), "-", std::to_string(seed)}),
        toDemand(pieces), s, used};
}

// The hard class of long stock: 200 pieces uniform in 20,000–35,000 mm on 100,000 mm bars,
// three to five a bar.
Instance longStock(unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<int> pieces;
    for (int k = 0; k < 200; ++k)
        pieces.push_back(std::uniform_int_distribution<int>(20'000, 35'000)(rng));
    return {named({"hard200@100m-", std::to_string(seed)}), toDemand(pieces), oneStock(100'000), 0};
}

const std::vector<Instance> &instances()
{
    static const std::vector<Instance> all = [] {
        std::vector<Instance> v;
        for (const int bars : {20, 40, 83, 167}) {
            for (unsigned seed = 1; seed <= 3; ++seed)
                v.push_back(triplets(bars, 1000, seed));
        }
        for (unsigned seed = 1; seed <= 3; ++seed)
            v.push_back(triplets(83, 100'000, seed));
        v.push_back(triplets(167, 100'000, 1));
        for (unsigned seed = 1; seed <= 3; ++seed)
            v.push_back(perfect(40, 3, 3, seed));
        for (unsigned seed = 1; seed <= 3; ++seed)
            v.push_back(perfect(40, 2, 4, seed));
        for (unsigned seed = 1; seed <= 3; ++seed)
            v.push_back(perfect(40, 3, 5, seed));
        for (unsigned seed = 1; seed <= 5; ++seed)
            v.push_back(longStock(seed));
        return v;
    }();
    return all;
}

long long piecesOf(const std::vector<plan::Demand> &demand)
{
    long long n = 0;
    for (const plan::Demand &d : demand)
        n += d.count;
    return n;
}

// Prints the plans; returns false when a plan failed its check.
bool printTable()
{
    bool sound = true;
    int proven = 0, atOptimum = 0;
    int before = 0;
    std::printf("%-20s %6s %7s %12s %12s %12s %12s %12s %8s %8s\n", "group", "sizes", "pieces",
        "bound (m)", "optimum (m)", "ours (m)", "no tree (m)", "FFD (m)", "bars off", "time (s)");
    for (const Instance &in : instances()) {
        const auto start = std::chrono::steady_clock::now();
        const plan::GroupPlan ours = plan::planGroup(in.demand, in.settings);
        const double time
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const plan::GroupPlan ffd = plan::firstFitDecreasing(in.demand, in.settings);
        plan::Control noTree; // as before the tree search: rounding, dives and CBC only
        noTree.treeWork = 0;
        const plan::GroupPlan dives = plan::planGroup(in.demand, in.settings, noTree);
        const std::string fault = plan::checkPlan(in.demand, in.settings, ours);
        if (!fault.empty() || !ours.error.empty()) {
            std::fprintf(stderr, "FAILED: %s: %s%s\n", in.name.c_str(), ours.error.c_str(),
                fault.c_str());
            sound = false;
        }
        const int step = in.settings.stock.size() == 1 ? in.settings.stock[0].length : 3'000;
        const long long met
            = (long long)std::ceil(ours.lpBound / step - 1e-6) * step; // the bound in whole steps
        const long long optimum = in.optimum > 0 ? in.optimum : met;
        if (ours.stockUsed == met)
            ++proven;
        if (ours.stockUsed == optimum)
            ++atOptimum;
        if (dives.stockUsed == optimum)
            ++before;
        std::printf("%-20s %6zu %7lld %12.3f %12.3f %12.3f %12.3f %12.3f %8.2f %8.3f\n",
            in.name.c_str(), in.demand.size(), piecesOf(in.demand), ours.lpBound / 1000,
            in.optimum > 0 ? double(in.optimum) / 1000 : NAN, double(ours.stockUsed) / 1000,
            double(dives.stockUsed) / 1000, double(ffd.stockUsed) / 1000,
            double(ours.stockUsed - optimum) / in.settings.stock.back().length, time);
    }
    std::printf("%d of %zu plans at the optimum (%d without the tree search), %d proven so by "
                "the bound\n",
        atOptimum, instances().size(), before, proven);
    std::fflush(stdout);
    return sound;
}

void planGroup(benchmark::State &state, size_t index)
{
    const Instance &in = instances()[index];
    long long used = 0;
    for (auto _ : state) {
        used = plan::planGroup(in.demand, in.settings).stockUsed;
        benchmark::DoNotOptimize(used);
    }
    state.counters["stock_m"] = double(used) / 1000;
}

} // namespace

int main(int argc, char **argv)
{
    const bool sound = printTable();
    for (size_t i = 0; i < instances().size(); ++i) {
        benchmark::RegisterBenchmark(named({"planGroup/", instances()[i].name}).c_str(), planGroup, i)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return sound ? 0 : 1;
}
