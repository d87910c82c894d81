#pragma once

#include <QStringList>

#include <cstdio>

namespace cli {

// bartally-cli tags IN.BTL -o OUT.pdf
int runTags(const QStringList &args, std::FILE *out, std::FILE *err);
extern const char *const kTagsUsage;

} // namespace cli
