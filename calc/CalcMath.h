#pragma once

#include "CalcClass.h"

#include <cfloat>
#include <cmath>

namespace calc {

inline bool isFiniteValue(long double x) { return std::fabs(x) <= LDBL_MAX; }

// Operators and functions of the formula language in extended precision. Each returns the
// fault that stops the evaluation, or None with the value in out.
CalcFault applyBinary(Kind kind, long double a, long double b, long double &out);
CalcFault applyUnary(Kind kind, long double x, long double &out);

} // namespace calc
