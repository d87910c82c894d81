#pragma once

#include "importing/SourceTable.h"

#include <QString>
#include <optional>

namespace importing {

// Excel 97–2003 workbooks (.xls, the binary format) through the FreeXL library: every
// worksheet with the values its cells hold (a formula's last result).
std::optional<SourceBook> readXls(const QString &path, QString *error = nullptr);

} // namespace importing
