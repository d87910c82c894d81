#pragma once

#include "importing/SourceTable.h"

#include <QByteArray>
#include <optional>

namespace importing {

// Comma-, semicolon- or tab-separated text as one sheet. The encoding is found from the
// bytes: a byte order mark (UTF-8 or UTF-16), else UTF-8 where the bytes are valid UTF-8,
// else the Chinese Windows code page (GBK, read as GB18030). The separator is the one of
// the three that splits the first lines into the same number of fields most often. Fields
// in double quotes may hold separators, line breaks and doubled quotes. Empty with the
// reason when the text passes the limits.
std::optional<SourceBook> readCsv(const QByteArray &bytes, QString *error = nullptr);

} // namespace importing
