#pragma once

#include <QStringList>

#include <cstdio>

namespace cli {

// bartally-cli shapes [--library FILE]
int runShapes(const QStringList &args, std::FILE *out, std::FILE *err);
// bartally-cli shape ID [--set NAME=EXPR]... [--dia D] [--budget] [-o OUT.jpg] [--library FILE]
int runShape(const QStringList &args, std::FILE *out, std::FILE *err);
extern const char *const kShapesUsage;
extern const char *const kShapeUsage;

} // namespace cli
