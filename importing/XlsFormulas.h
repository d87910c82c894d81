#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

namespace importing {

// The last results of the formula cells of an Excel 97–2003 workbook, which FreeXL leaves
// empty: read from the workbook stream of the compound file, one table per worksheet in
// the workbook's order, by (row, column) zero-based. A damaged or unknown file gives what
// could be read, maybe nothing; it never reads outside the bytes.
using CellResults = QHash<quint32, QString>; // key: row << 16 | column
std::vector<CellResults> xlsFormulaResults(const QByteArray &file);

inline quint32 cellKey(unsigned row, unsigned column)
{
    return quint32(row) << 16 | (column & 0xFFFF);
}

} // namespace importing
