#pragma once

// First-fit and best-fit decreasing: quick plans to compare the optimiser with, and the
// optimiser's repair step.
//
// Pieces are placed longest first. First fit puts a piece into the earliest opened bar that
// still holds it, best fit into the bar it leaves the least room in. A piece no open bar
// holds opens a bar of the longest stock length still on hand. At the end every bar moves to
// the shortest stock length that holds its pieces, within the limits, heaviest bars first.
// The plans have no lower bound (lpBound 0).

#include "plan/CuttingStock.h"

namespace plan {

GroupPlan firstFitDecreasing(const std::vector<Demand> &demand, const Settings &settings);
GroupPlan bestFitDecreasing(const std::vector<Demand> &demand, const Settings &settings);

} // namespace plan
