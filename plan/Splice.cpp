/*
 * Turns a joint setting text into JointSettings, and derives a lap length from a bar's grade and
 * diameter. It splits a piece longer than the longest stock into segments joined by laps, either
 * evenly or as whole bars plus one remainder. checkSplice verifies a split on its own: the bounds
 * of each segment, their order, and that the segments minus their laps give back the length.
 */
#include "plan/Splice.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <functional>

namespace plan {

// Accepts "none", "coupler" or a number followed by 'd', such as "40d", which sets a lap of 40
// diameters for every grade. Anything else yields nullopt.
std::optional<JointSettings> parseJoints(std::string_view text, const JointSettings &base)
{
    JointSettings out = base;
    if (text == "none") {
        out.kind = JointKind::None;
        return out;
    }
    if (text == "coupler") {
        out.kind = JointKind::Coupler;
        return out;
    }
    if (text.size() < 2 || text.back() != 'd')
        return std::nullopt;
    const std::string_view number = text.substr(0, text.size() - 1);
    double n = 0;
    const auto [end, fault] = std::from_chars(number.data(), number.data() + number.size(), n);
    // The number must use every character and lie in (0, 200]; the negated test also rejects NaN.
    if (fault != std::errc() || end != number.data() + number.size() || !(n > 0 && n <= 200))
        return std::nullopt;
    out.kind = JointKind::Lap;
    out.lapDiameters.fill(n);
    out.otherGrade = n;
    return out;
}

int lapLength(const JointSettings &joints, int grade, double diameter)
{
    if (joints.kind != JointKind::Lap || !(diameter > 0))
        return 0;
    // A grade outside the table falls back to otherGrade.
    const double n = grade >= 0 && grade < int(joints.lapDiameters.size())
        ? joints.lapDiameters[size_t(grade)]
        : joints.otherGrade;
    // A lap a hair too long costs nothing; one too short fails the joint.
    return int(std::ceil(n * diameter - 1e-9));
}

std::optional<Splice> spliceEvenly(int length, int longest, int lap, int shortest)
{
    if (length <= 0 || longest <= 0 || lap < 0)
        return std::nullopt;
    // A piece that fits one bar needs no joint.
    if (length <= longest)
        return Splice {{length}, 0};
    // A lap at least as long as a bar leaves a segment no reach, so no split exists.
    if (lap >= longest)
        return std::nullopt;
    // n segments carry the piece and n - 1 laps: length + (n - 1) lap <= n longest.
    const long long reach = longest - lap;
    // This is the fewest segments that fit. For example, 15000 mm with 12000 mm bars and a 500 mm
    // lap gives a reach of 11500 and n = 25999 / 11500 = 2, total 15500, so two segments of 7750.
    const long long n = (length - lap + reach - 1) / reach;
    const long long total = length + (n - 1) * lap;
    const long long even = total / n;
    const long long longer = total % n; // segments one mm longer
    // The shortest segment is even mm long, so the split fails only when that is too short.
    if (even < shortest)
        return std::nullopt;
    Splice s;
    s.lap = lap;
    for (long long i = 0; i < n; ++i)
        s.segments.push_back(int(even + (i < longer ? 1 : 0)));
    return s;
}

std::optional<Splice> spliceFromWholeBars(int length, int longest, int lap, int shortest)
{
    std::optional<Splice> even = spliceEvenly(length, longest, lap, shortest);
    if (!even || even->segments.size() < 2)
        return even;
    const long long n = (long long)even->segments.size();
    const long long total = length + (n - 1) * lap;
    Splice s;
    s.lap = lap;
    // All but one segment are full bars and the last takes the rest. In the example that is 12000
    // + 3500. With shortest 4000, one bar gives up 500 mm so the rest becomes 4000 and the total
    // is kept.
    s.segments.assign(size_t(n - 1), longest);
    long long rest = total - (n - 1) * longest;
    if (rest < shortest) {
        s.segments.back() -= int(shortest - rest);
        rest = shortest;
    }
    s.segments.push_back(int(rest));
    std::sort(s.segments.begin(), s.segments.end(), std::greater<>());
    // After the descending sort the last segment is the shortest.
    if (s.segments.back() < shortest)
        return even; // too short for whole bars: the even split holds
    return s;
}

std::string checkSplice(const Splice &splice, int length, int longest, int shortest)
{
    if (splice.segments.empty())
        return "no segments";
    long long sum = 0;
    for (size_t k = 0; k < splice.segments.size(); ++k) {
        const int seg = splice.segments[k];
        if (seg > longest || seg < shortest || seg <= 0)
            return "segment " + std::to_string(seg) + " mm outside " + std::to_string(shortest)
                + ".." + std::to_string(longest);
        // Segments must not grow along the list, which matches the longest-first order the
        // splitters produce.
        if (k > 0 && seg > splice.segments[k - 1])
            return "segments not longest first";
        sum += seg;
    }
    const long long joined = sum - (long long)splice.lap * splice.joints();
    if (joined != length)
        return "segments less laps make " + std::to_string(joined) + " mm, not "
            + std::to_string(length);
    return {};
}

} // namespace plan
