#pragma once

#include "Command.h"

#include <QStringList>

#include <cstdio>

namespace document {
class Document;
}

namespace cli {

// bartally-cli new -o FILE.BTL
int runNew(const QStringList &args, std::FILE *out, std::FILE *err);
// bartally-cli import IN.tsv -o FILE.BTL
int runImport(const QStringList &args, std::FILE *out, std::FILE *err);
// bartally-cli dump FILE.BTL [--params]
int runDump(const QStringList &args, std::FILE *out, std::FILE *err);

// The same document the program's New makes, its column widths from Layout.sys.
void setupNewDocument(document::Document &doc);

extern const char *const kNewUsage;
extern const char *const kImportUsage;
extern const char *const kDumpUsage;

} // namespace cli
