#pragma once

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QtEndian>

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

} // namespace forged
