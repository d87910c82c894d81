#pragma once

#include <QStringList>

#include <cstdio>

namespace cli {

// bartally-cli print-pdf IN.BTL -o OUT.pdf
int runPrintPdf(const QStringList &args, std::FILE *out, std::FILE *err);
extern const char *const kPrintPdfUsage;

} // namespace cli
