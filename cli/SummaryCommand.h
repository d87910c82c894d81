#pragma once

#include <QStringList>

#include <cstdio>

namespace cli {

// bartally-cli summary IN.BTL [--by diameter|grade|member] [-o OUT.xlsx]
int runSummary(const QStringList &args, std::FILE *out, std::FILE *err);
extern const char *const kSummaryUsage;

} // namespace cli
