#pragma once

// Bending-machine records in the BVBS exchange format: one record per bar shape, ASCII,
// ended by CR LF, at most MaxRecordLength characters.
//
//   BF2D@Hj<project>@r<drawing>@i<index>@p<mark>@l<length>@n<count>@e<kg>@d<dia>@g<grade>@s<mandrel>@v@
//       Gl<leg>@w<angle>@...@C<checksum>@
//
// A record is its group name (BF2D, BF3D, BFWE, ...) and then blocks; a block starts with
// an upper-case letter and holds fields, each a lower-case letter, its value and '@'.

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace machine {

inline constexpr int MaxRecordLength = 1000; // characters before the CR LF

// The header block's fields in their required order.
inline constexpr char HeaderFields[] = "jriplnedgsv";

// One field of the geometry block: 'l' leg length mm, 'w' angle degrees, 'r' radius mm,
// 'n' turns, 'g' pitch mm.
struct GeometryField
{
    char key = 'l';
    double value = 0;
};

struct BvbsRecord
{
    QByteArray group = "BF2D";
    QByteArray project; // j
    QByteArray drawing; // r
    QByteArray index; // i
    QByteArray mark; // p
    double length = 0; // l, mm
    long long count = 0; // n
    double weight = 0; // e, kg of one bar
    double diameter = 0; // d, mm
    QByteArray grade; // g
    double mandrel = 0; // s, mm; 0 writes an empty field
    std::vector<GeometryField> geometry; // empty: a header-only record
};

// The checksum of a record's text from its start up to and including the 'C' of its
// checksum block: 96 - (sum of the character codes) mod 32.
int bvbsChecksum(QByteArrayView throughC);

// A number as a record writes it: whole numbers without a point, others with at most
// `decimals` places and no trailing zeros; never an exponent.
QByteArray bvbsNumber(double value, int decimals);

// The places a geometry field is written with: a tenth of a degree for angles, a hundredth
// of a turn, whole mm for lengths, radii and pitches.
inline int geometryDecimals(char key)
{
    return key == 'w' ? 1 : key == 'n' ? 2 : 0;
}

// The record's text with its checksum, without the CR LF that ends it in a file.
QByteArray encodeRecord(const BvbsRecord &record);

// Whether a text may stand in a field: printable ASCII without '@'.
bool isFieldText(QByteArrayView text);

} // namespace machine
