#include "Decimal.h"

#include "CalcMath.h"

#include <locale.h>
#include <stdlib.h>

#include <cstdint>
#include <string>

namespace calc {

namespace {

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isDecimalText(std::u16string_view t)
{
    std::size_t p = 0;
    if (p < t.size() && (t[p] == u'+' || t[p] == u'-'))
        ++p;
    std::size_t digits = 0;
    while (p < t.size() && isDigit(t[p]))
        ++p, ++digits;
    if (p < t.size() && t[p] == u'.') {
        ++p;
        while (p < t.size() && isDigit(t[p]))
            ++p, ++digits;
    }
    if (digits == 0)
        return false;
    if (p < t.size() && (t[p] == u'e' || t[p] == u'E')) {
        ++p;
        if (p < t.size() && (t[p] == u'+' || t[p] == u'-'))
            ++p;
        if (p >= t.size() || !isDigit(t[p]))
            return false;
        while (p < t.size() && isDigit(t[p]))
            ++p;
    }
    return p == t.size();
}

// Most literals have few digits: then the value is an exact integer times or divided by an
// exact power of ten, one correctly rounded operation, the same value strtold gives.
std::optional<long double> quickDecimal(std::u16string_view t)
{
    static constexpr long double kPowers[] = {
        1e0L,
        1e1L,
        1e2L,
        1e3L,
        1e4L,
        1e5L,
        1e6L,
        1e7L,
        1e8L,
        1e9L,
        1e10L,
        1e11L,
        1e12L,
        1e13L,
        1e14L,
        1e15L,
        1e16L,
        1e17L,
        1e18L,
        1e19L,
        1e20L,
        1e21L,
        1e22L,
        1e23L,
        1e24L,
        1e25L,
        1e26L,
        1e27L,
    };
    std::size_t p = 0;
    const bool negative = t[0] == u'-';
    if (t[0] == u'-' || t[0] == u'+')
        ++p;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int scale = 0;
    bool point = false;
    for (; p < t.size() && t[p] != u'e' && t[p] != u'E'; ++p) {
        if (t[p] == u'.') {
            point = true;
            continue;
        }
        if (mantissa == 0 && t[p] == u'0') {
            scale -= point;
            continue;
        }
        if (++digits > 19)
            return std::nullopt;
        mantissa = mantissa * 10 + std::uint64_t(t[p] - u'0');
        scale -= point;
    }
    if (p < t.size()) {
        ++p;
        const bool negativeExponent = t[p] == u'-';
        if (t[p] == u'-' || t[p] == u'+')
            ++p;
        int exponent = 0;
        for (; p < t.size(); ++p) {
            if (exponent > 1000)
                return std::nullopt;
            exponent = exponent * 10 + int(t[p] - u'0');
        }
        scale += negativeExponent ? -exponent : exponent;
    }
    long double value = static_cast<long double>(mantissa);
    if (mantissa != 0) {
        if (scale < -27 || scale > 27)
            return std::nullopt;
        value = scale < 0 ? value / kPowers[-scale] : value * kPowers[scale];
    }
    return negative ? -value : value;
}

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

} // namespace

long double decimalLiteral(std::u16string_view text)
{
    if (const std::optional<long double> quick = quickDecimal(text))
        return *quick;
    char small[64];
    std::string large;
    char *buffer = small;
    if (text.size() >= sizeof small) {
        large.resize(text.size() + 1);
        buffer = large.data();
    }
    for (std::size_t i = 0; i < text.size(); ++i)
        buffer[i] = char(text[i]);
    buffer[text.size()] = '\0';
    return strtold_l(buffer, nullptr, cLocale());
}

std::optional<long double> parseDecimal(std::u16string_view text)
{
    if (!isDecimalText(text))
        return std::nullopt;
    const long double value = decimalLiteral(text);
    if (!isFiniteValue(value))
        return std::nullopt;
    return value;
}

std::optional<long double> parseDecimal(QStringView text)
{
    return parseDecimal(std::u16string_view(text.utf16(), std::size_t(text.size())));
}

} // namespace calc
