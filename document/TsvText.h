#pragma once

#include "barlist/Parameters.h"

#include <QByteArrayView>
#include <QString>

#include <cstdio>
#include <optional>

class QIODevice;

namespace grid {
class GridClass;
} // namespace grid

namespace document {

// The tab-separated text of a sheet and its parameters (what bartally-cli import and recalc
// read and dump prints): UTF-8, one line per row, the fields of a line in columns 1, 2, ...
// (what writeTsv writes starts at column 0). In a field, \\ \t \r \n stand for a
// backslash, tab, carriage return and line feed.

// Puts line n of the file into row n of `sheet`, adding rows as needed, without starting
// any calculation. A UTF-8 byte order mark is skipped; lines end in LF or CR LF. What
// writeTsv wrote reads back as it was: its first line, the caption row with column 0
// first, puts line n into row n - 1 from column 0 on, and the items after "[params]" go to
// `parameters` when given (left empty when the text has none). False with a message naming the file when it cannot be read, is
// not UTF-8 or does not fit the sheet.
bool readTsvFile(
    const QString &path, grid::GridClass &sheet, QString &error,
    std::optional<barlist::DocumentParameters> *parameters = nullptr);
// The same for bytes already read; `path` names them in messages.
bool readTsv(QByteArrayView data, const QString &path, grid::GridClass &sheet, QString &error,
    std::optional<barlist::DocumentParameters> *parameters = nullptr);

// Prints every row from the caption row on, every column from column 0 on; then, when
// `parameters` is given, a line "[params]" and the items, one a line. False with the
// reason when writing failed.
bool writeTsv(std::FILE *out, const grid::GridClass &sheet,
    const barlist::DocumentParameters *parameters, QString &error);
bool writeTsv(QIODevice &out, const grid::GridClass &sheet,
    const barlist::DocumentParameters *parameters, QString &error);

// One field with its backslash, tab, CR and LF written as the escapes above.
QString escapeField(QStringView text);

} // namespace document
