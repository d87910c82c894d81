#include "CalcMath.h"

#include <algorithm>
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

// An angle within this many units of extended precision (relative to the angle) of a
// right angle counts as that right angle: 90 reached by arithmetic (arctg(1)*2) is 90.
// Further away, the value is taken as given, however large its tangent.
constexpr long double kAngleTolerance = 4 * LDBL_EPSILON;

// How a degree angle stands to the right angles: the quarter turn it lies on (0 to 3),
// or -1 when it lies on none.
int quarterTurn(long double degrees)
{
    const long double turn = std::fmod(degrees, 360.0L); // exact
    const long double quarters = std::nearbyint(turn / 90.0L);
    const long double tolerance = kAngleTolerance * std::max(std::fabs(degrees), 90.0L);
    if (std::fabs(turn - quarters * 90.0L) > tolerance)
        return -1;
    return int((std::int64_t(quarters) % 4 + 4) % 4);
}

// sin and cos at a right angle are exact; tan, sec and cosec have their poles there.
long double trigonometric(Kind kind, long double degrees, CalcFault &fault)
{
    // Beyond some 10^18 degrees an angle is not known to a degree: where it lies within the
    // turn is anyone's guess. (A NaN from an earlier fault ends here too.)
    if (!(kAngleTolerance * std::fabs(degrees) <= 1))
        return failWith(CalcFault::Overflow, fault);
    constexpr long double kSin[4] = {0, 1, 0, -1};
    constexpr long double kCos[4] = {1, 0, -1, 0};
    const int q = quarterTurn(degrees);
    if (q >= 0) {
        const long double sin = kSin[q], cos = kCos[q];
        switch (kind) {
        case KindSin:
            return sin;
        case KindCos:
            return cos;
        case KindTan:
            return cos == 0 ? failWith(CalcFault::Undefined, fault) : sin / cos;
        case KindSec:
            return cos == 0 ? failWith(CalcFault::Undefined, fault) : 1 / cos;
        default: // cosec
            return sin == 0 ? failWith(CalcFault::Undefined, fault) : 1 / sin;
        }
    }
    // Reduced to one turn, the exact remainder, so large angles lose nothing more.
    const long double x = radians(std::fmod(degrees, 360.0L), fault);
    switch (kind) {
    case KindSin:
        return std::sin(x);
    case KindCos:
        return std::cos(x);
    case KindTan:
        return checkFinite(std::tan(x), fault);
    case KindSec:
        return reciprocal(std::cos(x), fault);
    default: // cosec
        return reciprocal(std::sin(x), fault);
    }
}

// ctg takes radians: its poles are the multiples of π, which no number hits exactly, so
// the same tolerance decides.
long double cotangent(long double x, CalcFault &fault)
{
    if (!(kAngleTolerance * std::fabs(x) <= kPi / 180))
        return failWith(CalcFault::Overflow, fault);
    const long double k = std::nearbyint(x / kPi);
    const long double tolerance = kAngleTolerance * std::max(std::fabs(x), kPi);
    if (std::fabs(x - k * kPi) <= tolerance)
        return failWith(k == 0 && x == 0 ? CalcFault::DivisionByZero : CalcFault::Undefined, fault);
    return reciprocal(std::tan(x), fault);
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
    case KindSin:
    case KindTan:
    case KindSec:
    case KindCosec:
        return trigonometric(kind, x, fault);
    case KindCtg:
        return cotangent(x, fault);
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
    case KindSqr:
        return power(x, 2, fault);
    default:
        return failWith(CalcFault::InvalidFormula, fault);
    }
}

} // namespace calc
