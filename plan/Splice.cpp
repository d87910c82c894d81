#include "plan/Splice.h"

#include <charconv>
#include <cmath>

namespace plan {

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
    if (length <= longest)
        return Splice {{length}, 0};
    if (lap >= longest)
        return std::nullopt;
    // n segments carry the piece and n - 1 laps: length + (n - 1) lap <= n longest.
    const long long reach = longest - lap;
    const long long n = (length - lap + reach - 1) / reach;
    const long long total = length + (n - 1) * lap;
    const long long even = total / n;
    const long long longer = total % n; // segments one mm longer
    if (even < shortest)
        return std::nullopt;
    Splice s;
    s.lap = lap;
    for (long long i = 0; i < n; ++i)
        s.segments.push_back(int(even + (i < longer ? 1 : 0)));
    return s;
}

} // namespace plan
