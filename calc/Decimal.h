#pragma once

#include <QStringView>

#include <optional>
#include <string_view>

namespace calc {

// Reads a decimal number with "." as the point, whatever the locale: an optional sign,
// digits with an optional fraction (or a fraction alone), an optional exponent. Nothing
// else may surround it. Empty when the text is not such a number or its value lies beyond
// the extended range; values below the range become 0 or a denormal.
std::optional<long double> parseDecimal(std::u16string_view text);
std::optional<long double> parseDecimal(QStringView text);

// The value of a literal already known to be well formed (digits, an optional fraction, an
// optional exponent, an optional leading "-"); ±infinity when it lies beyond the range.
long double decimalLiteral(std::u16string_view text);

} // namespace calc
