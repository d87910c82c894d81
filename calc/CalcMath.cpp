#include "CalcMath.h"

#include <cstdint>

namespace calc {

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kWholeLimit = 2147483647.0L;

// Degrees to radians as x × π / 180, the product first.
long double radians(long double degrees, CalcFault &fault)
{
    return checkFinite(degrees * kPi / 180.0L, fault);
}

long double reciprocal(long double x, CalcFault &fault)
{
    if (x == 0)
        return failWith(CalcFault::DivisionByZero, fault);
    return checkFinite(1.0L / x, fault);
}

// e^x and e^-x, each by the exponential, as the hyperbolic functions are defined.
bool exponentials(long double x, long double &ex, long double &emx, CalcFault &fault)
{
    ex = std::exp(x);
    emx = std::exp(-x);
    if (isFiniteValue(ex) && isFiniteValue(emx))
        return true;
    failWith(CalcFault::Overflow, fault);
    return false;
}

long double hyperbolic(Kind kind, long double x, CalcFault &fault)
{
    long double ex, emx;
    if (!exponentials(x, ex, emx, fault))
        return 0;
    switch (kind) {
    case KindSh:
        return checkFinite((ex - emx) / 2, fault);
    case KindCh:
        return checkFinite((ex + emx) / 2, fault);
    case KindTh:
        return checkFinite((ex - emx) / (ex + emx), fault);
    case KindCth:
        if (ex - emx == 0)
            return failWith(CalcFault::DivisionByZero, fault);
        return checkFinite((ex + emx) / (ex - emx), fault);
    default: // sech
        if (ex - emx == 0)
            return failWith(CalcFault::DivisionByZero, fault);
        return checkFinite(2 / (ex - emx), fault);
    }
}

} // namespace

long double power(long double a, long double b, CalcFault &fault)
{
    if (std::trunc(b) == b && std::fabs(b) <= kWholeLimit) {
        const auto n = static_cast<std::int64_t>(b);
        std::uint64_t e = static_cast<std::uint64_t>(n < 0 ? -n : n);
        long double base = a;
        long double r = 1;
        while (e) {
            if (e & 1)
                r *= base;
            e >>= 1;
            if (e)
                base *= base;
        }
        if (n >= 0)
            return checkFinite(r, fault);
        if (a == 0)
            return failWith(CalcFault::DivisionByZero, fault);
        if (r == 0) // |a|^|n| fell below the range: its reciprocal lies beyond it
            return failWith(CalcFault::Overflow, fault);
        if (!isFiniteValue(r)) // the reciprocal falls below the range
            return 0;
        return checkFinite(1.0L / r, fault);
    }
    if (a == 0)
        return 0;
    if (a < 0)
        return failWith(CalcFault::NegativeBase, fault);
    return checkFinite(std::exp(b * std::log(a)), fault);
}

long double applyUnary(Kind kind, long double x, CalcFault &fault)
{
    switch (kind) {
    case KindNegate:
        return -x;
    case KindCos:
        return checkFinite(std::cos(radians(x, fault)), fault);
    case KindSin:
        return checkFinite(std::sin(radians(x, fault)), fault);
    case KindTan:
        return checkFinite(std::tan(radians(x, fault)), fault);
    case KindCtg:
        return reciprocal(std::tan(x), fault);
    case KindAbs:
        return std::fabs(x);
    case KindSgn:
        return x < 0 ? -1 : (x > 0 ? 1 : 0);
    case KindSqrt:
        if (x < 0)
            return failWith(CalcFault::SqrtOfNegative, fault);
        return std::sqrt(x);
    case KindLn:
        if (x <= 0)
            return failWith(CalcFault::LogOfNonPositive, fault);
        return checkFinite(std::log(x), fault);
    case KindExp:
        return checkFinite(std::exp(x), fault);
    case KindArcSin:
    case KindArcCos:
        if (x < -1 || x > 1)
            return failWith(CalcFault::ArcOutOfRange, fault);
        return (kind == KindArcSin ? std::asin(x) : std::acos(x)) * 180.0L / kPi;
    case KindArcTg:
        return std::atan(x) * 180.0L / kPi;
    case KindArcCtg:
        return 90.0L - std::atan(x) * 180.0L / kPi;
    case KindSh:
    case KindCh:
    case KindTh:
    case KindCth:
    case KindSech:
        return hyperbolic(kind, x, fault);
    case KindInt:
        return std::trunc(x);
    case KindSec:
        return reciprocal(std::cos(radians(x, fault)), fault);
    case KindCosec:
        return reciprocal(std::sin(radians(x, fault)), fault);
    case KindSqr:
        return power(x, 2, fault);
    default:
        return failWith(CalcFault::InvalidFormula, fault);
    }
}

} // namespace calc
