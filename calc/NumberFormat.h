#pragma once

#include <QString>
#include <QStringView>

namespace calc {

// Formats a value with a decimal pattern: "0" a mandatory and "#" an optional digit, an
// optional point, no grouping ("0.000", "0.###", "0"). The value is first taken to 15
// significant digits, so that what is rounded is the decimal the user typed, not binary
// noise; then it is rounded to the last shown decimal with halves away from zero. Optional
// trailing zeros and a bare trailing point are dropped, and a result that reads as zero has
// no sign. A pattern that is empty or not of that form gives formatGeneral().
QString formatNumber(long double value, QStringView pattern);

// The value that formatNumber shows with at most `decimals` decimals, as a number: rounded
// the same way, and exactly what its text reads back as (parseDecimal).
long double roundDecimal(long double value, int decimals);

// The shortest text with at most 15 significant digits: "0.5", "-4", "4.60517018598809".
QString formatGeneral(long double value);

} // namespace calc
