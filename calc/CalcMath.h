#pragma once

#include "calc/CalcClass.h"
#include "calc/Kind.h"

#include <cfloat>
#include <cmath>

namespace calc {

inline bool isFiniteValue(long double x)
{
    return std::fabs(x) <= LDBL_MAX;
}

inline long double failWith(CalcFault what, CalcFault &fault)
{
    if (fault == CalcFault::None)
        fault = what;
    return 0;
}

inline long double checkFinite(long double value, CalcFault &fault)
{
    return isFiniteValue(value) ? value : failWith(CalcFault::Overflow, fault);
}

// Operators and functions of the formula language in extended precision. On an arithmetic
// fault they set fault (when it is still None) and return 0.
long double power(long double a, long double b, CalcFault &fault);
long double applyUnary(Kind kind, long double x, CalcFault &fault);

inline long double applyBinary(Kind kind, long double a, long double b, CalcFault &fault)
{
    switch (kind) {
    case KindAdd:
        return checkFinite(a + b, fault);
    case KindSub:
        return checkFinite(a - b, fault);
    case KindMul:
        return checkFinite(a * b, fault);
    case KindDiv:
        return b == 0 ? failWith(CalcFault::DivisionByZero, fault) : checkFinite(a / b, fault);
    case KindPower:
        return power(a, b, fault);
    default:
        return failWith(CalcFault::InvalidFormula, fault);
    }
}

} // namespace calc
