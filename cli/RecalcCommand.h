#pragma once

#include <QStringList>

#include <cstdio>

namespace cli {

// bartally-cli recalc IN [-o OUT] [--format PATTERN]
int runRecalc(const QStringList &args, std::FILE *out, std::FILE *err);
extern const char *const kRecalcUsage;

} // namespace cli
