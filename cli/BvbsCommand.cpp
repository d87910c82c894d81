/*
 * Runs export-bvbs. The BVBS settings are read from the configuration file, the header options and
 * --length are laid over them, and every header value is checked before the bar list is opened.
 * The list's sheet and the shape library go through machine::RowRecords into
 * machine::exportRecords. Its bytes are written to -o only when at least one record came out, and
 * the export's report then goes to standard error.
 */
#include "Command.h"
#include "Commands.h"

#include "document/Document.h"
#include "fileio/SafeFile.h"
#include "library/ShapeLibrary.h"
#include "machine/BvbsSettings.h"
#include "machine/RowRecords.h"
#include "settings/AppOptions.h"

namespace cli {

namespace {

const char *const kUsage
    = "usage: bartally-cli export-bvbs IN.BTL -o OUT.abs [--project CODE] [--drawing NO]\n"
      "                                [--index REV] [--length cut|legs] [--library FILE]\n"
      "  Writes the bending-machine data of a bar list in the BVBS format: a record per bar\n"
      "  row (a row with a diameter), ended by CR LF, with the row's mark, cut length, total\n"
      "  bars, one bar's weight, diameter, grade and mandrel diameter, and the bar's legs and\n"
      "  bends from the library shape the row was made from (a plain number formula is a\n"
      "  straight bar). A row whose shape the format cannot describe is written with its\n"
      "  header alone; a row with a value no machine can read (a mark that is not ASCII or\n"
      "  holds @) is not written. Both are reported on standard error, a line each.\n"
      "  --project CODE   the project code (j); --drawing NO the drawing number (r);\n"
      "  --index REV      the drawing's revision (i). Printable ASCII without @. Not given,\n"
      "                   they are the values of [BVBS] in SteelConfig.ini.\n"
      "  --length cut     the length l is the row's cut length (the default of the settings)\n"
      "  --length legs    the length l is the sum of the legs written\n"
      "  --library FILE   the shape library instead of SteelData.Smk beside the program\n"
      "  Grades and mandrel diameters come from [BVBS] in SteelConfig.ini (see the help).\n"
      "  Exit status: 0 written, 1 the list could not be read, holds no bar row that can be\n"
      "  written, or OUT could not be written; 64 wrong usage or a header value that is\n"
      "  not ASCII.\n";

} // namespace

int runExportBvbs(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("export-bvbs", kUsage, out, err, "OUT.abs");
    if (const auto status = command.parse(args,
            {.output = Command::Syntax::RequiredOutput,
                .valued = {{"--project", "--project needs a value"},
                    {"--drawing", "--drawing needs a value"},
                    {"--index", "--index needs a value"},
                    {"--length", "--length needs cut or legs"},
                    {"--library", "--library needs a value"}}}))
        return *status;
    // The output must end in .abs, .bvbs or .txt in any letter case, and must not be the input
    // list itself.
    if (const auto status = command.checkOutput({QStringLiteral("abs"), QStringLiteral("bvbs"),
            QStringLiteral("txt")}))
        return *status;

    QList<settings::SettingProblem> problems;
    machine::BvbsSettings settings
        = machine::readBvbsSettings(settings::configPath(), &problems);
    // Problems in the configuration are only warnings; the export carries on with what
    // readBvbsSettings returned.
    for (const settings::SettingProblem &problem : problems)
        command.warn(problem.text);
    // Each entry points at the settings field its option overrides, so the override loop and the
    // check loop below share one table.
    const struct
    {
        const char *option;
        QString *value;
    } header[] = {{"--project", &settings.project}, {"--drawing", &settings.drawing},
        {"--index", &settings.index}};
    for (const auto &h : header) {
        if (command.given(h.option))
            *h.value = command.value(h.option);
    }
    if (command.given("--length")) {
        const auto source = machine::lengthSourceFrom(command.value("--length"));
        if (!source)
            return command.usageError(
                QStringLiteral("--length wants cut or legs, not \"%1\"").arg(command.value("--length")));
        settings.length = *source;
    }
    // This runs after the overrides, so a value from the command line and one left from the
    // configuration are both checked. A faulty one ends with usage status 64 before any file is
    // read.
    for (const auto &h : header) {
        if (const QString fault = machine::headerValueFault(QString::fromLatin1(h.option), *h.value);
            !fault.isEmpty())
            return command.usageError(
                QStringLiteral("%1 \"%2\" is not printable ASCII without @: a machine cannot "
                               "read it")
                    .arg(QLatin1String(h.option), *h.value));
    }

    document::Document doc;
    if (!command.open(command.positional.front(), doc))
        return ExitFailure;
    // --library replaces the default library path. `records` is given this object's address, so
    // the library is declared first and lives until the function returns.
    library::TDataModuleFrm library(command.given("--library") ? command.value("--library")
                                                                : library::shapeLibraryPath());
    machine::RowRecords records(settings, &library);
    const machine::BvbsExport result = machine::exportRecords(doc.sheet(), records);
    // Header-only records count as written. Only when neither kind came out is the output left
    // unwritten; the report is then printed without its first line, followed by the failure
    // message.
    if (result.full + result.headerOnly == 0) {
        for (const QString &line : machine::reportLines(result).mid(1))
            printLine(err, line);
        return command.failure(
            QStringLiteral("%1 has no bar row that can be written (a row with a diameter and "
                           "a length); %2 is not written")
                .arg(command.positional.front(), command.output));
    }
    QString why;
    // The report is printed only after the write succeeded; a failed write ends with the write
    // error alone.
    if (!fileio::writeFile(command.output, result.bytes, &why))
        return command.failure(QStringLiteral("%1 cannot be written: %2").arg(command.output, why));
    for (const QString &line : machine::reportLines(result))
        printLine(err, line);
    return ExitOk;
}

} // namespace cli
