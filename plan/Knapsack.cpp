#include "plan/Knapsack.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace plan {

namespace {

struct Candidate
{
    int id;
    int weight;
    double value;
    int bound;
};

class Search
{
public:
    Search(std::vector<Candidate> items, int capacity, double threshold, int keep, long long limit)
        : m_items(std::move(items))
        , m_threshold(threshold)
        , m_keep(std::max(1, keep))
        , m_limit(limit)
        , m_take(m_items.size(), 0)
    {
        // Smallest weight from each position on: where nothing fits any more, a packing ends.
        m_minWeight.assign(m_items.size() + 1, capacity + 1);
        for (size_t i = m_items.size(); i-- > 0;)
            m_minWeight[i] = std::min(m_minWeight[i + 1], m_items[i].weight);
        run(capacity);
    }

    PackingSearch result()
    {
        std::sort_heap(m_heap.begin(), m_heap.end(), worse);
        return {std::move(m_heap), !m_aborted, m_nodes};
    }

private:
    static bool worse(const Packing &a, const Packing &b) { return a.value > b.value; }

    double floorValue() const
    {
        return int(m_heap.size()) >= m_keep ? std::max(m_threshold, m_heap.front().value)
                                            : m_threshold;
    }

    void record(double value)
    {
        if (value <= floorValue())
            return;
        Packing p;
        p.value = value;
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (m_take[i] > 0)
                p.take.push_back({m_items[i].id, m_take[i]});
        }
        std::sort(p.take.begin(), p.take.end());
        if (int(m_heap.size()) >= m_keep) {
            std::pop_heap(m_heap.begin(), m_heap.end(), worse);
            m_heap.pop_back();
        }
        m_heap.push_back(std::move(p));
        std::push_heap(m_heap.begin(), m_heap.end(), worse);
    }

    // Depth first, without recursion (there may be thousands of items): level i tries the
    // counts of item i from the most that fit down to none. Levels above the current one
    // always hold zero counts.
    void run(int capacity)
    {
        const size_t n = m_items.size();
        size_t i = 0;
        int room = capacity;
        double value = 0;
        std::vector<size_t> counted; // the levels with a count above zero, deepest last
        for (;;) {
            bool leaf = false;
            if (++m_nodes > m_limit) {
                m_aborted = true;
                return;
            }
            if (i == n || room < m_minWeight[i]) {
                record(value);
                leaf = true;
            } else {
                // Items come by value per weight: the rest is worth at most room * ratio(i).
                const Candidate &item = m_items[i];
                if (value + room * (item.value / item.weight) <= floorValue()) {
                    leaf = true;
                } else {
                    const int k = std::min(item.bound, room / item.weight);
                    m_take[i] = k;
                    if (k > 0)
                        counted.push_back(i);
                    room -= k * item.weight;
                    value += k * item.value;
                    ++i;
                }
            }
            if (!leaf)
                continue;
            // Back to the deepest level with a count left to lower, and one less there.
            if (counted.empty())
                return;
            const size_t j = counted.back();
            if (--m_take[j] == 0)
                counted.pop_back();
            room += m_items[j].weight;
            value -= m_items[j].value;
            i = j + 1;
        }
    }

    std::vector<Candidate> m_items;
    double m_threshold;
    int m_keep;
    long long m_limit;
    long long m_nodes = 0;
    bool m_aborted = false;
    std::vector<int> m_take;
    std::vector<int> m_minWeight;
    std::vector<Packing> m_heap; // min-heap by value
};

} // namespace

PackingSearch searchPackings(const std::vector<KnapsackItem> &items, int capacity, double threshold,
    int keep, long long nodeLimit)
{
    std::vector<Candidate> useful;
    for (const KnapsackItem &it : items) {
        if (it.value <= 0 || it.weight <= 0 || it.weight > capacity || it.bound <= 0)
            continue;
        const int bound = int(std::min<long long>(it.bound, capacity / it.weight));
        useful.push_back({it.id, it.weight, it.value, bound});
    }
    std::sort(useful.begin(), useful.end(), [](const Candidate &a, const Candidate &b) {
        const double ra = a.value / a.weight, rb = b.value / b.weight;
        return ra != rb ? ra > rb : a.weight > b.weight;
    });
    Search search(std::move(useful), capacity, threshold, keep, nodeLimit);
    return search.result();
}

std::vector<Packing> bestPackings(
    const std::vector<KnapsackItem> &items, const std::vector<int> &capacities)
{
    int top = 0;
    for (int c : capacities)
        top = std::max(top, c);
    struct Part
    {
        int id, count, weight;
        double value;
    };
    std::vector<Part> parts;
    for (const KnapsackItem &it : items) {
        if (it.value <= 0 || it.weight <= 0 || it.weight > top || it.bound <= 0)
            continue;
        long long left = std::min<long long>(it.bound, top / it.weight);
        for (long long k = 1; left > 0; k *= 2) {
            const int n = int(std::min(k, left));
            parts.push_back({it.id, n, n * it.weight, n * it.value});
            left -= n;
        }
    }

    // best[c]: the most value within capacity c using the parts so far. Two buffers keep
    // the inner loop free of aliasing, so that it vectorises; a bit per part and capacity
    // records whether taking the part improved on leaving it.
    const size_t size = size_t(top) + 1;
    const size_t rowBytes = (size + 7) / 8;
    std::vector<double> before(size, 0.0), after(size, 0.0);
    std::vector<std::uint8_t> took(parts.size() * rowBytes, 0);
    std::vector<std::uint8_t> flags(rowBytes * 8, 0);
    for (size_t p = 0; p < parts.size(); ++p) {
        const size_t w = size_t(parts[p].weight);
        const double v = parts[p].value;
        const double *__restrict in = before.data();
        double *__restrict out = after.data();
        std::uint8_t *__restrict flag = flags.data();
        for (size_t c = 0; c < w; ++c) {
            out[c] = in[c];
            flag[c] = 0;
        }
        for (size_t c = w; c < size; ++c) {
            const double with = in[c - w] + v;
            const bool better = with > in[c];
            out[c] = better ? with : in[c];
            flag[c] = better;
        }
        std::uint8_t *row = took.data() + p * rowBytes;
        for (size_t b = 0; b < rowBytes; ++b) {
            std::uint64_t eight;
            std::memcpy(&eight, flag + 8 * b, 8);
            // Gathers the low bit of each of the eight bytes into one byte, byte k to bit k.
            row[b] = std::uint8_t((eight * 0x0102040810204080ULL) >> 56);
        }
        before.swap(after);
    }

    std::vector<Packing> result;
    for (int capacity : capacities) {
        Packing packing;
        packing.value = capacity >= 0 ? before[size_t(capacity)] : 0;
        size_t c = size_t(std::max(0, capacity));
        std::vector<std::pair<int, int>> take;
        for (size_t p = parts.size(); p-- > 0;) {
            if ((took[p * rowBytes + c / 8] >> (c % 8)) & 1) {
                take.push_back({parts[p].id, parts[p].count});
                c -= size_t(parts[p].weight);
            }
        }
        std::sort(take.begin(), take.end());
        for (const auto &[id, n] : take) {
            if (!packing.take.empty() && packing.take.back().first == id)
                packing.take.back().second += n;
            else
                packing.take.push_back({id, n});
        }
        result.push_back(std::move(packing));
    }
    return result;
}

} // namespace plan
