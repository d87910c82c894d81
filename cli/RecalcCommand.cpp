#include "RecalcCommand.h"

#include "CalcCommand.h"
#include "DocumentCommands.h"
#include "Tsv.h"

#include "calc/RowCalc.h"
#include "document/Document.h"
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
    auto message = [err](const QString &text) {
        printLine(err, QStringLiteral("bartally-cli recalc: ") + text);
    };
    auto usageError = [&](const QString &problem) {
        message(problem);
        std::fputs(kRecalcUsage, err);
        return int(ExitUsage);
    };
    auto failure = [&](const QString &problem) {
        message(problem);
        return ExitFailure;
    };

    QStringList positional;
    QString output;
    QString pattern;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("-") || !arg.startsWith(u'-')) {
            positional << arg;
        } else if (arg == QLatin1String("--")) {
            positional << args.mid(i + 1);
            break;
        } else if (arg == QLatin1String("-o")) {
            if (i + 1 >= args.size())
                return usageError(QStringLiteral("-o needs a file name"));
            if (!output.isNull())
                return usageError(QStringLiteral("-o given twice"));
            output = args[++i];
        } else if (arg == QLatin1String("--format")) {
            if (i + 1 >= args.size())
                return usageError(QStringLiteral("--format needs a pattern"));
            pattern = args[++i];
            if (!isNumberPattern(pattern)) {
                return usageError(
                    QStringLiteral("--format wants a pattern such as 0.000 or 0.###, not \"%1\"")
                        .arg(pattern));
            }
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::fputs(kRecalcUsage, out);
            return ExitOk;
        } else {
            return usageError(QStringLiteral("unknown option %1").arg(arg));
        }
    }
    if (positional.size() != 1)
        return usageError(QStringLiteral("give exactly one file"));
    if (output.isEmpty() && !output.isNull())
        return usageError(QStringLiteral("-o needs a file name"));
    const QString &input = positional.front();

    document::Document doc;
    QString error;
    if (isTextFile(input)) {
        setupNewDocument(doc);
        if (!readTsvFile(input, doc.sheet(), error))
            return failure(error);
    } else {
        const document::ReadResult read = doc.open(input);
        if (read.status == document::ReadStatus::Failed)
            return failure(read.error);
        if (read.warning())
            message(read.error);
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
        if (!writeTsv(out, doc.sheet(), nullptr, error))
            return failure(QStringLiteral("writing the output failed: %1").arg(error));
    } else if (isTextFile(output)) {
        QSaveFile file(output);
        if (!fileio::open(file, &error))
            return failure(QStringLiteral("cannot write %1: %2").arg(output, error));
        if (!writeTsv(file, doc.sheet(), nullptr, error)) {
            fileio::discard(file);
            return failure(QStringLiteral("cannot write %1: %2").arg(output, error));
        }
        if (!fileio::commit(file, &error))
            return failure(QStringLiteral("cannot write %1: %2").arg(output, error));
    } else if (!doc.saveAs(output, &error)) {
        return failure(error);
    }
    return ExitOk;
}

} // namespace cli
