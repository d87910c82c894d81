#include "CalcMath.h"

#include <cstdint>

namespace calc {

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kWholeLimit = 2147483647.0L;

CalcFault finite(long double value, long double &out)
{
    if (!isFiniteValue(value))
        return CalcFault::Overflow;
    out = value;
    return CalcFault::None;
}

// Degrees to radians as x × π / 180, the product first.
CalcFault radians(long double degrees, long double &out)
{
    return finite(degrees * kPi / 180.0L, out);
}

CalcFault reciprocal(long double x, long double &out)
{
    if (x == 0)
        return CalcFault::DivisionByZero;
    return finite(1.0L / x, out);
}

CalcFault exponentials(long double x, long double &ex, long double &emx)
{
    if (const CalcFault f = finite(std::exp(x), ex); f != CalcFault::None)
        return f;
    return finite(std::exp(-x), emx);
}

CalcFault power(long double a, long double b, long double &out)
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
            return finite(r, out);
        if (a == 0)
            return CalcFault::DivisionByZero;
        if (r == 0) // |a|^|n| fell below the range: its reciprocal is beyond it
            return CalcFault::Overflow;
        if (!isFiniteValue(r)) { // the reciprocal falls below the range
            out = 0;
            return CalcFault::None;
        }
        return finite(1.0L / r, out);
    }
    if (a == 0) {
        out = 0;
        return CalcFault::None;
    }
    if (a < 0)
        return CalcFault::NegativeBase;
    return finite(std::exp(b * std::log(a)), out);
}

} // namespace

CalcFault applyBinary(Kind kind, long double a, long double b, long double &out)
{
    switch (kind) {
    case KindAdd: return finite(a + b, out);
    case KindSub: return finite(a - b, out);
    case KindMul: return finite(a * b, out);
    case KindDiv:
        if (b == 0)
            return CalcFault::DivisionByZero;
        return finite(a / b, out);
    case KindPower: return power(a, b, out);
    default: return CalcFault::InvalidFormula;
    }
}

CalcFault applyUnary(Kind kind, long double x, long double &out)
{
    long double t, ex, emx;
    CalcFault f = CalcFault::None;
    switch (kind) {
    case KindNegate: out = -x; return f;
    case KindCos:
        if ((f = radians(x, t)) != CalcFault::None)
            return f;
        return finite(std::cos(t), out);
    case KindSin:
        if ((f = radians(x, t)) != CalcFault::None)
            return f;
        return finite(std::sin(t), out);
    case KindTan:
        if ((f = radians(x, t)) != CalcFault::None)
            return f;
        return finite(std::tan(t), out);
    case KindCtg: return reciprocal(std::tan(x), out);
    case KindAbs: out = std::fabs(x); return f;
    case KindSgn: out = x < 0 ? -1 : (x > 0 ? 1 : 0); return f;
    case KindSqrt:
        if (x < 0)
            return CalcFault::SqrtOfNegative;
        out = std::sqrt(x);
        return f;
    case KindLn:
        if (x <= 0)
            return CalcFault::LogOfNonPositive;
        return finite(std::log(x), out);
    case KindExp: return finite(std::exp(x), out);
    case KindArcSin:
        if (x < -1 || x > 1)
            return CalcFault::ArcOutOfRange;
        return finite(std::asin(x) * 180.0L / kPi, out);
    case KindArcCos:
        if (x < -1 || x > 1)
            return CalcFault::ArcOutOfRange;
        return finite(std::acos(x) * 180.0L / kPi, out);
    case KindArcTg: return finite(std::atan(x) * 180.0L / kPi, out);
    case KindArcCtg: return finite(90.0L - std::atan(x) * 180.0L / kPi, out);
    case KindSh:
    case KindCh:
    case KindTh:
    case KindCth:
    case KindSech:
        if ((f = exponentials(x, ex, emx)) != CalcFault::None)
            return f;
        switch (kind) {
        case KindSh: return finite((ex - emx) / 2, out);
        case KindCh: return finite((ex + emx) / 2, out);
        case KindTh: return finite((ex - emx) / (ex + emx), out);
        case KindCth:
            if (ex - emx == 0)
                return CalcFault::DivisionByZero;
            return finite((ex + emx) / (ex - emx), out);
        default:
            if (ex - emx == 0)
                return CalcFault::DivisionByZero;
            return finite(2 / (ex - emx), out);
        }
    case KindInt: out = std::trunc(x); return f;
    case KindSec:
        if ((f = radians(x, t)) != CalcFault::None)
            return f;
        return reciprocal(std::cos(t), out);
    case KindCosec:
        if ((f = radians(x, t)) != CalcFault::None)
            return f;
        return reciprocal(std::sin(t), out);
    case KindSqr: return power(x, 2, out);
    default: return CalcFault::InvalidFormula;
    }
}

} // namespace calc
