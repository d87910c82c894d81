#pragma once

#include <QStringList>

#include <cstdio>

namespace cli {

// bartally-cli export-xlsx IN.BTL -o OUT.xlsx
int runExportXlsx(const QStringList &args, std::FILE *out, std::FILE *err);
extern const char *const kExportXlsxUsage;

} // namespace cli
