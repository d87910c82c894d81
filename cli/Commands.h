#pragma once

// The sub-commands of bartally-cli. Each takes the arguments after its name, writes its
// output to `out` and its messages to `err`, and returns its exit status (ExitStatus.h).

#include <QStringList>

#include <cstdio>

namespace cli {

// calc [--var NAME=VALUE]... [--format PATTERN] [--] FORMULA
int runCalc(const QStringList &args, std::FILE *out, std::FILE *err);
// new -o FILE.BTL
int runNew(const QStringList &args, std::FILE *out, std::FILE *err);
// import IN.tsv -o FILE.BTL
int runImport(const QStringList &args, std::FILE *out, std::FILE *err);
// dump FILE.BTL [--params], dump FILE.SPC|FILE.Gtp
int runDump(const QStringList &args, std::FILE *out, std::FILE *err);
// recalc IN [-o OUT] [--format PATTERN]
int runRecalc(const QStringList &args, std::FILE *out, std::FILE *err);
// print-pdf IN.BTL -o OUT.pdf
int runPrintPdf(const QStringList &args, std::FILE *out, std::FILE *err);
// export-xlsx IN.BTL -o OUT.xlsx
int runExportXlsx(const QStringList &args, std::FILE *out, std::FILE *err);
// export-bvbs IN.BTL -o OUT.abs [--project CODE] [--drawing NO] [--index REV] [--length cut|legs]
int runExportBvbs(const QStringList &args, std::FILE *out, std::FILE *err);
// summary IN.BTL [--by diameter|grade|member] [-o OUT.xlsx]
int runSummary(const QStringList &args, std::FILE *out, std::FILE *err);
// tags IN.BTL -o OUT.pdf
int runTags(const QStringList &args, std::FILE *out, std::FILE *err);
// plan IN.BTL [--stock LIST] [--kerf MM] [--keep MM] [--verbose] [-o OUT]
int runPlan(const QStringList &args, std::FILE *out, std::FILE *err);
// yard [--yard FILE] list|add GRADE DIA LENGTH COUNT|remove GRADE DIA LENGTH COUNT
int runYard(const QStringList &args, std::FILE *out, std::FILE *err);
// The yard file of the settings: YardFile of [CutPlan], else Offcuts.db in the program folder.
QString configuredYardPath();
// shapes [--library FILE]
int runShapes(const QStringList &args, std::FILE *out, std::FILE *err);
// shape ID [--set NAME=EXPR]... [--dia D] [--budget] [-o OUT.jpg] [--library FILE]
int runShape(const QStringList &args, std::FILE *out, std::FILE *err);
// check-bvbs FILE.abs [--length legs]
int runCheckBvbs(const QStringList &args, std::FILE *out, std::FILE *err);

} // namespace cli
