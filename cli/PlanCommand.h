#pragma once

#include <QStringList>

#include <cstdio>

namespace cli {

// bartally-cli plan IN.BTL [--stock LIST] [--kerf MM] [--keep MM] [--verbose] [-o OUT]
int runPlan(const QStringList &args, std::FILE *out, std::FILE *err);
extern const char *const kPlanUsage;

} // namespace cli
