#include "NumberFormat.h"

#include "CalcMath.h"
#include "Decimal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace calc {

namespace {

// A value as at most 15 significant decimal digits: 0.d₀d₁d₂… × 10^(exponent + 1), that is
// digits[0] stands at the place 10^exponent. Zero has no digits.
struct Decimal
{
    std::string digits;
    int exponent = 0;
    bool negative = false;
};

Decimal toDecimalSlow(long double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.14Le", value);
    Decimal d;
    const char *p = text;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    // The point between the digits follows the C locale, so take digits and skip the rest.
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            d.digits.push_back(*p);
    }
    if (*p == 'e')
        d.exponent = std::atoi(p + 1);
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Powers of ten up to 10^27 are exact in extended precision.
constexpr int kMaxPower = 27;
long double powerOfTen(int n)
{
    static const auto table = [] {
        std::array<long double, kMaxPower + 1> t {};
        t[0] = 1;
        for (int i = 1; i <= kMaxPower; ++i)
            t[size_t(i)] = t[size_t(i - 1)] * 10;
        return t;
    }();
    return table[size_t(n)];
}

// The 15 significant digits that printf would give, found with one scaling for the
// values lengths, counts and weights take; values near a rounding tie, and very large or
// small ones, go the slow way. The scaled value is off by a few units in its last place at
// most (about 1e-5 at 1e14), far from the 1e-4 margin around a tie.
Decimal toDecimal(long double value)
{
    const long double magnitude = std::fabs(value);
    if (magnitude == 0)
        return {};
    if (!(magnitude >= 1e-12L && magnitude < 1e15L))
        return toDecimalSlow(value);
    // 10^exponent <= magnitude < 10^(exponent + 1): a few comparisons for the usual sizes
    // (a logarithm costs more than the rest), checked on the scaled value itself below.
    int exponent = 0;
    if (magnitude >= 1) {
        while (exponent < 14 && magnitude >= powerOfTen(exponent + 1))
            ++exponent;
    } else {
        exponent = -1;
        while (exponent > -12 && magnitude * powerOfTen(-exponent) < 1)
            --exponent;
    }
    long double scaled = magnitude * powerOfTen(14 - exponent);
    while (scaled >= 1e15L && exponent < 14)
        scaled = magnitude * powerOfTen(14 - ++exponent);
    while (scaled < 1e14L && exponent > -12)
        scaled = magnitude * powerOfTen(14 - --exponent);
    if (scaled < 1e14L || scaled >= 1e15L)
        return toDecimalSlow(value);
    const long double whole = std::floor(scaled);
    const long double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5L) < 1e-4L)
        return toDecimalSlow(value);
    auto n = static_cast<unsigned long long>(whole) + (fraction > 0.5L ? 1 : 0);
    if (n >= 1'000'000'000'000'000ULL) { // rounded up to the next power of ten
        n /= 10;
        ++exponent;
    }
    Decimal d;
    d.negative = value < 0;
    d.exponent = exponent;
    d.digits = std::to_string(n);
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps the digits down to the place 10^-decimals, rounding halves away from zero.
void roundTo(Decimal &d, int decimals)
{
    const long keep = long(d.exponent) + decimals + 1;
    if (keep >= long(d.digits.size()))
        return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[std::size_t(keep)] >= '5';
    d.digits.resize(std::size_t(keep));
    if (up) {
        long i = keep - 1;
        for (; i >= 0 && d.digits[std::size_t(i)] == '9'; --i)
            d.digits[std::size_t(i)] = '0';
        if (i >= 0) {
            ++d.digits[std::size_t(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

char digitAt(const Decimal &d, long place)
{
    const long index = long(d.exponent) - place;
    return (index >= 0 && index < long(d.digits.size())) ? d.digits[std::size_t(index)] : '0';
}

struct Pattern
{
    int minInteger = 0;
    int minFraction = 0;
    int maxFraction = 0;
};

bool parsePattern(QStringView text, Pattern &pattern)
{
    if (text.isEmpty())
        return false;
    bool afterPoint = false;
    for (const QChar c : text) {
        if (c == u'.' && !afterPoint) {
            afterPoint = true;
        } else if (c == u'0' || c == u'#') {
            if (!afterPoint) {
                pattern.minInteger += c == u'0';
            } else {
                ++pattern.maxFraction;
                if (c == u'0')
                    pattern.minFraction = pattern.maxFraction;
            }
        } else {
            return false;
        }
    }
    return true;
}

QString notFinite(long double value)
{
    if (value != value)
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

} // namespace

QString formatNumber(long double value, QStringView patternText)
{
    Pattern pattern;
    if (!parsePattern(patternText, pattern))
        return formatGeneral(value);
    if (!isFiniteValue(value))
        return notFinite(value);

    Decimal d = toDecimal(value);
    roundTo(d, pattern.maxFraction);

    std::string integer;
    for (long place = d.exponent; place >= 0; --place)
        integer.push_back(digitAt(d, place));
    while (integer.size() > 1 && integer.front() == '0')
        integer.erase(integer.begin());
    if (integer == "0" && pattern.minInteger == 0)
        integer.clear();
    if (integer.size() < std::size_t(pattern.minInteger))
        integer.insert(0, std::size_t(pattern.minInteger) - integer.size(), '0');

    std::string fraction;
    for (int k = 1; k <= pattern.maxFraction; ++k)
        fraction.push_back(digitAt(d, -k));
    while (fraction.size() > std::size_t(pattern.minFraction) && fraction.back() == '0')
        fraction.pop_back();

    if (integer.empty() && fraction.empty())
        return QStringLiteral("0");
    std::string text;
    if (d.negative && !d.digits.empty())
        text.push_back('-');
    text += integer;
    if (!fraction.empty()) {
        text += '.';
        text += fraction;
    }
    return QString::fromLatin1(text);
}

long double roundDecimal(long double value, int decimals)
{
    if (!isFiniteValue(value))
        return value;
    Decimal d = toDecimal(value);
    roundTo(d, decimals);
    if (d.digits.empty())
        return 0;
    // The digits with a power of ten, converted as a text of them is read.
    std::u16string literal(d.digits.begin(), d.digits.end());
    literal += u'e';
    const std::string exponent = std::to_string(long(d.exponent) + 1 - long(d.digits.size()));
    literal.append(exponent.begin(), exponent.end());
    const long double magnitude = decimalLiteral(literal);
    return d.negative ? -magnitude : magnitude;
}

QString formatGeneral(long double value)
{
    if (!isFiniteValue(value))
        return notFinite(value);
    const Decimal d = toDecimal(value);
    if (d.digits.empty())
        return QStringLiteral("0");

    std::string text = d.negative ? "-" : "";
    const long count = long(d.digits.size());
    if (d.exponent < -5 || d.exponent >= 15) {
        text += d.digits[0];
        if (count > 1) {
            text += '.';
            text.append(d.digits, 1);
        }
        char exponent[16];
        std::snprintf(exponent, sizeof exponent, "e%+03d", d.exponent);
        text += exponent;
    } else if (d.exponent < 0) {
        text += "0.";
        text.append(std::size_t(-d.exponent - 1), '0');
        text += d.digits;
    } else {
        for (long place = d.exponent; place >= 0; --place)
            text.push_back(digitAt(d, place));
        if (count > d.exponent + 1) {
            text += '.';
            text.append(d.digits, std::size_t(d.exponent + 1));
        }
    }
    return QString::fromLatin1(text);
}

} // namespace calc
