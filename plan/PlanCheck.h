#pragma once

// An independent check of a cutting plan against its demand and settings, for the tests and
// the benchmarks; it shares no code with the optimiser.

#include "plan/CuttingStock.h"

#include <string>
#include <vector>

namespace plan {

// Empty when the plan is sound, otherwise what is wrong with it: a pattern that does not fit
// its stock with the cutting losses, an offcut or kept flag not as the rule gives them, a
// length cut more or less often than demanded, a stock length not in the settings or used
// beyond its limit, an offcut not in the yard or cut more often than the yard holds it, a wrong stockUsed, a bound above it, a least stock below the bound or
// above stockUsed, a plan called proven that uses more than the least, unmerged patterns. A
// plan with an error must have no patterns.
std::string checkPlan(
    const std::vector<Demand> &demand, const Settings &settings, const GroupPlan &plan);

} // namespace plan
