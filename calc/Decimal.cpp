#include "Decimal.h"

#include "CalcMath.h"

#include <locale.h>
#include <stdlib.h>

#include <string>

namespace calc {

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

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

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

} // namespace

std::optional<long double> parseDecimal(std::u16string_view text)
{
    if (!isDecimalText(text))
        return std::nullopt;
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
    const long double value = strtold_l(buffer, nullptr, cLocale());
    if (!isFiniteValue(value))
        return std::nullopt;
    return value;
}

std::optional<long double> parseDecimal(const QString &text)
{
    return parseDecimal(
        std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size())));
}

} // namespace calc
