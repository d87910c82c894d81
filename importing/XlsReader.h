#pragma once

#include "importing/SourceTable.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace importing {

// Excel 97–2003 workbooks (.xls, the binary format): every worksheet with the values its
// cells hold (a formula's stored result), dates as dates, merged ranges counted once.
std::optional<SourceBook> readXls(const QString &path, QString *error = nullptr);
std::optional<SourceBook> readXlsBytes(const QByteArray &bytes, QString *error = nullptr);

} // namespace importing
