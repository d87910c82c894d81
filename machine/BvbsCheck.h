#pragma once

// Checking BVBS files, ours or another program's: the form of every record, its checksum
// and, when asked, whether its legs add up to its length. And reading a record back into
// its header and geometry fields.

#include "machine/Bvbs.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace machine {

// A file larger than this is refused from its size before it is read; a real one holds a
// few thousand records of a few hundred bytes.
inline constexpr qint64 MaxBvbsFileSize = 256LL << 20;

// Past this many reasons a record's list ends in "and N more reasons".
inline constexpr int MaxBvbsReasons = 20;

enum class BvbsLengths {
    Unchecked,
    // BF2D: the legs and arcs add up to the header's l within the tolerance; BFWE: the
    // helix (with any straight legs) is not longer than l beyond it. BF3D is not summed.
    Legs,
};

// The tolerance of the leg sum: max(1 mm, 0.1 % of the length).
double bvbsLengthTolerance(double length);

struct BvbsRecordCheck
{
    qsizetype line = 0; // 1-based, as an editor counts lines (CR LF, LF and CR each end one)
    QStringList reasons; // short English phrases; empty when the record is sound
    bool ok() const { return reasons.isEmpty(); }
};

// Checks every record of a file's bytes in one pass, handing each to `each` as soon as it
// is checked. A line that is empty or holds only spaces and tabs is no record and is
// passed over. Returns the count of records.
qsizetype checkBvbs(QByteArrayView file, BvbsLengths lengths,
    const std::function<void(const BvbsRecordCheck &)> &each);
std::vector<BvbsRecordCheck> checkBvbs(QByteArrayView file, BvbsLengths lengths);

// The reasons found in one record's text, given without its line ending (which is checked
// by the file check only).
QStringList checkBvbsRecord(QByteArrayView record, BvbsLengths lengths);

// A record read back: its group, its header fields by key (the text as written) and its
// geometry in order.
struct BvbsFields
{
    QByteArray group;
    QMap<char, QByteArray> header;
    std::vector<GeometryField> geometry;
    int checksum = 0; // as written; checkBvbsRecord says whether it is right
};

// Reads a record's text without its line ending; nothing, with the reason in `why`, when
// its blocks and fields cannot be told apart, it has no checksum or a geometry value is no
// number.
std::optional<BvbsFields> readBvbsRecord(QByteArrayView record, QString *why = nullptr);

} // namespace machine
