#pragma once

// What the cutting plan takes from a bar list: the rows that have a grade, a diameter, a
// cutting length and a total count, as pieces grouped by grade and diameter.

#include "plan/CuttingStock.h"

#include <QString>

#include <utility>
#include <vector>

namespace grid {
class GridClass;
}

namespace reports {

// One row's pieces: all of the same length.
struct PlanPiece
{
    int row = 0;
    QString mark;
    QString member;
    int length = 0; // mm, the cutting length rounded up
    long long count = 0;
};

struct PlanGroupInput
{
    QString grade;
    QString diameter;
    double unitWeight = 0; // kg/m, of the group's first row that gives one
    std::vector<PlanPiece> pieces;
};

struct PlanInput
{
    std::vector<PlanGroupInput> groups; // by grade symbol, then diameter
    // Pieces longer than the longest stock bar: they need a joint and are not planned.
    std::vector<std::pair<int, PlanPiece>> tooLong; // group index, piece
    int markedRows = 0; // "*" and "∑" rows left out
    int faultyRows = 0; // rows with a formula error or a length that is no number
};

// Collects the rows 1.. of a bar-list sheet that have a grade, a diameter, a cutting length
// and a total count greater than 0.
PlanInput collectPlanInput(const grid::GridClass &sheet, const plan::Settings &settings);

// The group's pieces as the optimiser takes them: each length once, with its count.
std::vector<plan::Demand> groupDemand(const PlanGroupInput &group);

// "Φ22" style name of a group: the grade symbol followed by the diameter.
QString groupName(const QString &grade, const QString &diameter);

} // namespace reports
