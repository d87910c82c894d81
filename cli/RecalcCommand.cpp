#include "Command.h"
#include "Commands.h"

#include "barlist/Columns.h"
#include "barlist/Progress.h"
#include "document/Document.h"
#include "document/TsvText.h"
#include "fileio/SafeFile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace cli {

namespace {

const char *const kUsage
    = "usage: bartally-cli recalc IN [-o OUT] [--format PATTERN]\n"
      "  Recalculates every row of a bar list as the program's full recalculation (F9)\n"
      "  does: cutting lengths, total bars, weights and joints. IN is a bar list, or\n"
      "  tab-separated text when its name ends in .tsv or .txt, read as bartally-cli import\n"
      "  reads it into a new bar list.\n"
      "  -o OUT            where the result goes: tab-separated text as bartally-cli dump\n"
      "                    prints it when the name ends in .tsv or .txt, else a bar list;\n"
      "                    without -o the text goes to standard output\n"
      "  --format PATTERN  number pattern of the cutting lengths (0.000, 0.##, 0.######, ...)\n"
      "                    instead of the document's own; a bar list written records it\n"
      "  Exit status: 0 success, 1 a file could not be read or written, 64 wrong usage.\n";

bool isTextFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("tsv"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
}

// What formatNumber takes as a pattern: "0" and "#" digits with at most one point.
bool isNumberPattern(const QString &pattern)
{
    if (pattern.isEmpty() || pattern.count(u'.') > 1)
        return false;
    for (const QChar c : pattern) {
        if (c != u'0' && c != u'#' && c != u'.')
            return false;
    }
    return true;
}

int writeText(const Command &command, const grid::GridClass &sheet)
{
    const QString &output = command.output;
    QSaveFile file(output);
    QString error;
    if (!fileio::open(file, &error))
        return command.failure(QStringLiteral("cannot write %1: %2").arg(output, error));
    if (!document::writeTsv(file, sheet, nullptr, error)) {
        fileio::discard(file);
        return command.failure(QStringLiteral("cannot write %1: %2").arg(output, error));
    }
    if (!fileio::commit(file, &error))
        return command.failure(QStringLiteral("cannot write %1: %2").arg(output, error));
    return ExitOk;
}

} // namespace

int runRecalc(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("recalc", kUsage, out, err, "OUT");
    if (const auto status = command.parse(args,
            {.output = Command::Syntax::OptionalOutput,
                .valued = {{"--format", "--format needs a pattern"}}}))
        return *status;
    const QString pattern = command.value("--format");
    if (command.given("--format") && !isNumberPattern(pattern)) {
        return command.usageError(
            QStringLiteral("--format wants a pattern such as 0.000 or 0.###, not \"%1\"")
                .arg(pattern));
    }
    // Recalculating a list in place is what recalc is for.
    if (const auto status = command.checkOutput(
            {QStringLiteral("btl"), QStringLiteral("tsv"), QStringLiteral("txt")}, true))
        return *status;
    const QString &input = command.positional.front();
    const QString &output = command.output;

    document::Document doc;
    if (!(isTextFile(input) ? command.openText(input, doc) : command.open(input, doc)))
        return ExitFailure;
    if (!pattern.isEmpty())
        doc.parameters.numberFormat = pattern;

    barlist::NullProgress progress;
    doc.calculator().RecalcAll(progress);

    QString error;
    if (output.isNull()) {
        useLineFeeds(out);
        if (!document::writeTsv(out, doc.sheet(), nullptr, error))
            return command.failure(QStringLiteral("writing the output failed: %1").arg(error));
        return ExitOk;
    }
    if (isTextFile(output))
        return writeText(command, doc.sheet());
    if (!doc.saveAs(output, &error))
        return command.failure(error);
    return ExitOk;
}

} // namespace cli
