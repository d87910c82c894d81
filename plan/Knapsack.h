#pragma once

// The pricing problem of the column generation: a bounded knapsack on whole millimetres.
// Pick counts a_i <= bound_i with sum(a_i * weight_i) <= capacity and the most value.

#include <utility>
#include <vector>

namespace plan {

struct KnapsackItem
{
    int id = 0; // the caller's item index
    int weight = 0;
    double value = 0;
    long long bound = 0;
};

struct Packing
{
    double value = 0;
    std::vector<std::pair<int, int>> take; // (id, count), ids ascending
};

struct PackingSearch
{
    std::vector<Packing> found; // best first
    bool complete = true; // false when the node limit cut the search short
    long long nodes = 0; // visited
};

// Branch and bound, depth first with the items by value per weight: up to `keep` of the best
// packings worth more than `threshold`. Fast when few pieces fill a bar or the values are far
// from proportional to the weights; near-proportional values with many small pieces can take
// very many nodes, hence the limit. When complete, no packing outside `found` beats the
// worst of them (or the threshold when fewer than `keep` were found).
PackingSearch searchPackings(const std::vector<KnapsackItem> &items, int capacity, double threshold,
    int keep, long long nodeLimit);

// Dynamic programming over the capacity, bounds split into binary parts: exact, at a cost of
// about capacity * sum(log2(bound_i + 1)). Returns the best packing for each capacity.
std::vector<Packing> bestPackings(
    const std::vector<KnapsackItem> &items, const std::vector<int> &capacities);

} // namespace plan
