#include "RecalcCommand.h"

#include "CalcCommand.h"
#include "Command.h"
#include "DocumentCommands.h"

#include "calc/RowCalc.h"
#include "document/Document.h"
#include "document/TsvText.h"
#include "fileio/SafeFile.h"

#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace cli {

const char *const kRecalcUsage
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

namespace {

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

} // namespace

int runRecalc(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("recalc", kRecalcUsage, out, err, "OUT");
    if (const auto status = command.parse(
            args, 1, Command::OptionalOutput, {{"--format", "--format needs a pattern"}}))
        return *status;
    const QString pattern = command.values.value(QStringLiteral("--format"));
    if (command.values.contains(QStringLiteral("--format")) && !isNumberPattern(pattern)) {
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
    QString error;
    if (isTextFile(input)) {
        setupNewDocument(doc);
        QStringList parameters;
        if (!document::readTsvFile(input, doc.sheet(), error, &parameters))
            return command.failure(error);
        if (!parameters.isEmpty()) {
            doc.parameters = parameters;
            doc.numberFormat = barlist::parameterItem(parameters, barlist::ParamNumberFormat);
        }
    } else {
        const document::ReadResult read = doc.open(input);
        if (read.status == document::ReadStatus::Failed)
            return command.failure(read.error);
        if (read.warning())
            command.warn(read.error);
    }
    if (!pattern.isEmpty()) {
        doc.numberFormat = pattern;
        while (doc.parameters.size() <= barlist::ParamNumberFormat)
            doc.parameters << QString();
        doc.parameters[barlist::ParamNumberFormat] = pattern;
    }

    calc::NullProgress progress;
    doc.calculator().RecalcAll(progress);

    if (output.isNull()) {
#ifdef Q_OS_WIN
        _setmode(_fileno(out), _O_BINARY); // lines end in LF alone
#endif
        if (!document::writeTsv(out, doc.sheet(), nullptr, error))
            return command.failure(QStringLiteral("writing the output failed: %1").arg(error));
    } else if (isTextFile(output)) {
        QSaveFile file(output);
        if (!fileio::open(file, &error))
            return command.failure(QStringLiteral("cannot write %1: %2").arg(output, error));
        if (!document::writeTsv(file, doc.sheet(), nullptr, error)) {
            fileio::discard(file);
            return command.failure(QStringLiteral("cannot write %1: %2").arg(output, error));
        }
        if (!fileio::commit(file, &error))
            return command.failure(QStringLiteral("cannot write %1: %2").arg(output, error));
    } else if (!doc.saveAs(output, &error)) {
        return command.failure(error);
    }
    return ExitOk;
}

} // namespace cli
