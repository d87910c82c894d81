#pragma once

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QRect>
#include <QtEndian>

#include <vector>

// Files that declare more than they hold, as a careless or hostile writer makes them.
namespace forged {

inline QByteArray lengthPrefix(qint32 n)
{
    char bytes[4];
    qToLittleEndian(n, bytes);
    return QByteArray(bytes, 4);
}

// A grid stream of `rows` × `columns` that holds no cell: one column entry per column and
// nothing else, so a few bytes per column.
inline QByteArray gridStream(int rows, int columns)
{
    QCborArray columnList;
    for (int c = 0; c < columns; ++c)
        columnList << QCborArray {73, 73, true, 0};
    const QCborMap body {{1, QCborArray {rows, columns, 1, 1, 19, "宋体", 9}}, {3, columnList}};
    return QCborArray {"BarTallyGrid", 1, body}.toCborValue().toCbor();
}

// A bar list of that grid and a short parameter list.
inline QByteArray barList(int rows, int columns)
{
    const QByteArray grid = gridStream(rows, columns);
    return lengthPrefix(qint32(grid.size())) + grid + lengthPrefix(3) + "a\r\n";
}

// A CBOR head: major type and argument in their shortest form.
inline void cborHead(QByteArray &out, unsigned major, quint64 value)
{
    const auto m = char(major << 5);
    if (value < 24) {
        out += char(m | char(value));
        return;
    }
    const int size = value <= 0xff ? 1 : value <= 0xffff ? 2 : value <= 0xffffffffu ? 4 : 8;
    out += char(m | (size == 1 ? 24 : size == 2 ? 25 : size == 4 ? 26 : 27));
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        out += char(value >> shift);
}

// A grid stream of `rows` × `columns` whose section `key` (6 merges, 7 names, 8 pictures,
// ...) is an array of `count` items, item i written by `item(out, i)` as raw CBOR: hostile
// streams of millions of items, made without a CBOR tree in memory.
template<typename Item>
QByteArray gridStreamWith(int rows, int columns, quint64 key, quint64 count, Item item)
{
    QCborArray columnList;
    for (int c = 0; c < columns; ++c)
        columnList << QCborArray {73, 73, true, 0};
    QByteArray out;
    cborHead(out, 4, 3);
    out += QCborValue("BarTallyGrid").toCbor() + QCborValue(1).toCbor();
    cborHead(out, 5, 3);
    out += QCborValue(1).toCbor()
        + QCborValue(QCborArray {rows, columns, 1, 1, 19, "宋体", 9}).toCbor();
    out += QCborValue(3).toCbor() + QCborValue(columnList).toCbor();
    cborHead(out, 0, key);
    cborHead(out, 4, count);
    for (quint64 i = 0; i < count; ++i)
        item(out, i);
    return out;
}

// Merged ranges as a merge section lists them.
inline QByteArray gridStreamWithMerges(int rows, int columns, const std::vector<QRect> &merges)
{
    return gridStreamWith(
        rows, columns, 6, merges.size() * 4, [&merges](QByteArray &out, quint64 i) {
            const QRect &r = merges[i / 4];
            const int v[4] = {r.left(), r.top(), r.width(), r.height()};
            cborHead(out, 0, quint64(v[i % 4]));
        });
}

} // namespace forged
