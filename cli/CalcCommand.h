#pragma once

#include <QStringList>

#include <cstdio>

namespace cli {

// Exit statuses shared by the sub-commands.
enum ExitStatus {
    ExitOk = 0,
    ExitSyntaxError = 2,
    ExitEvaluationError = 3,
    ExitUsage = 64,
};

// Writes text as UTF-8 followed by a line break.
void printLine(std::FILE *stream, const QString &text);

// bartally-cli calc [--var NAME=VALUE]... [--format PATTERN] [--] FORMULA
int runCalc(const QStringList &args, std::FILE *out, std::FILE *err);
extern const char *const kCalcUsage;

} // namespace cli
