/*
 * Writes BVBS records. encodeRecord lays out the group, the header fields in the order of
 * HeaderFields and any geometry block, formatting every number with bvbsNumber, then appends the
 * checksum of all the text so far, ending in its 'C'.
 */
#include "machine/Bvbs.h"

#include <cmath>
#include <cstdio>

namespace machine {

int bvbsChecksum(QByteArrayView throughC)
{
    unsigned long long sum = 0;
    for (const char c : throughC)
        sum += static_cast<unsigned char>(c);
    // sum % 32 lies in 0..31, so the result is always 65..96; for example, a sum of 100 gives 96 -
    // 4 = 92.
    return 96 - int(sum % 32);
}

QByteArray bvbsNumber(double value, int decimals)
{
    if (!std::isfinite(value))
        return QByteArray("0");
    const double scale = std::pow(10.0, decimals);
    // For example, 12.3456 with 1 decimal gives round(123.456) = 123, then 12.3.
    double rounded = std::round(value * scale) / scale;
    // Catches -0.0 and also small negatives that round to zero, such as -0.04 at one decimal.
    if (rounded == 0)
        rounded = 0; // no "-0"
    char text[512]; // the largest double has 309 digits before the point
    std::snprintf(text, sizeof text, "%.*f", decimals, rounded);
    QByteArray out(text);
    // Trimmed only when there is a point, so a whole number like 100 keeps its zeros; with 0
    // decimals no point is written at all.
    if (out.contains('.')) {
        while (out.endsWith('0'))
            out.chop(1);
        if (out.endsWith('.'))
            out.chop(1);
    }
    return out;
}

bool isFieldText(QByteArrayView text)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7e || c == '@')
            return false;
    }
    return true;
}

QByteArray encodeRecord(const BvbsRecord &r)
{
    QByteArray out = r.group;
    out += "@H";
    const auto field = [&out](char key, const QByteArray &value) {
        out += key;
        out += value;
        out += '@';
    };
    field('j', r.project);
    field('r', r.drawing);
    field('i', r.index);
    field('p', r.mark);
    field('l', bvbsNumber(r.length, 0));
    field('n', QByteArray::number(r.count));
    field('e', bvbsNumber(r.weight, 3));
    field('d', bvbsNumber(r.diameter, 1));
    field('g', r.grade);
    // A mandrel of 0 or below writes an empty s field.
    field('s', r.mandrel > 0 ? bvbsNumber(r.mandrel, 0) : QByteArray());
    field('v', {});
    if (!r.geometry.empty()) {
        out += 'G';
        for (const GeometryField &g : r.geometry)
            field(g.key, bvbsNumber(g.value, geometryDecimals(g.key)));
    }
    out += 'C';
    // At this point out ends with the 'C', which is exactly the span that bvbsChecksum and the
    // checker both sum.
    out += QByteArray::number(bvbsChecksum(out));
    out += '@';
    return out;
}

} // namespace machine
