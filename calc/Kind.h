#pragma once

#include <cstdint>

namespace calc {

// Token kinds of the scanner and node kinds of the parsed formula share one numbering.
enum Kind : std::uint8_t {
    KindEnd = 0,
    KindOpen = 1,
    KindClose = 2,
    KindAdd = 3,
    KindSub = 4,
    KindMul = 5,
    KindDiv = 6,
    KindNumber = 7,
    KindVariable = 8,
    KindNegate = 9,
    KindCos = 10,
    KindSin = 11,
    KindTan = 12,
    KindCtg = 13,
    KindAbs = 14,
    KindSgn = 15,
    KindSqrt = 16,
    KindLn = 17,
    KindExp = 18,
    KindArcSin = 19,
    KindArcCos = 20,
    KindArcTg = 21,
    KindArcCtg = 22,
    KindSh = 23,
    KindCh = 24,
    KindTh = 25,
    KindCth = 26,
    KindInt = 27,
    KindSec = 28,
    KindCosec = 29,
    KindSech = 30,
    KindPower = 31,
    KindSqr = 32,
    // Internal codes, never produced by the scanner.
    KindBadNumber = 100, // node of a literal beyond the extended range: fails when evaluated
    KindError = 101, // token after the scanner or parser gave up; accepted by no rule
};

inline bool isFunction(Kind kind)
{
    return (kind >= KindCos && kind <= KindSech) || kind == KindSqr;
}

} // namespace calc
