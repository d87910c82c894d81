#pragma once

// Bars longer than the longest stock bar, joined from segments: by mechanical couplers (no
// lap) or by laps of N bar diameters, N set by grade.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plan {

enum class JointKind {
    None, // such pieces are listed apart, as needing a joint
    Coupler, // joined end to end: no lap
    Lap, // overlapping by N bar diameters
};

struct JointSettings
{
    JointKind kind = JointKind::None;
    // N of the lap for the grade symbols U+E000..U+E003 (HPB300, HRB335, HRB400, HRB500).
    std::array<double, 4> lapDiameters {35, 35, 40, 40};
    double otherGrade = 40; // for a grade written as other text
};

// "none", "coupler" or "Nd" (N a positive number up to 200: "35d", "37.5d"), the last the
// same lap for every grade; the rest of `base` stays. Nothing for another text.
std::optional<JointSettings> parseJoints(std::string_view text, const JointSettings &base = {});

// The lap of one joint in whole mm, rounded up; 0 without laps. `grade` indexes the grade
// symbols, -1 for another grade.
int lapLength(const JointSettings &joints, int grade, double diameter);

struct Splice
{
    std::vector<int> segments; // mm, longest first
    int lap = 0; // mm at each joint
    int joints() const { return int(segments.size()) - 1; }
};

// A piece of `length` mm made of segments no longer than `longest`, each at least `shortest`,
// with `lap` added at every joint, in as few segments as possible, as even as whole mm allow.
// Nothing when that cannot be: the lap is not shorter than the longest stock, or even
// segments would be shorter than `shortest` (more joints only make them shorter).
std::optional<Splice> spliceEvenly(int length, int longest, int lap, int shortest);

// The same number of segments, but all of them whole stock bars of `longest` but the last,
// which takes the rest (a segment that would be shorter than `shortest` takes what it needs
// from the one before): the whole bars waste nothing, the rest is planned with the other
// pieces. Nothing when the even split is nothing.
std::optional<Splice> spliceFromWholeBars(int length, int longest, int lap, int shortest);

// Empty when `splice` joins `length` mm with its laps out of segments each between
// `shortest` and `longest`, longest first; otherwise what is wrong with it.
std::string checkSplice(const Splice &splice, int length, int longest, int shortest);

} // namespace plan
