#include "SummaryCommand.h"

#include "CalcCommand.h"
#include "DocumentCommands.h"
#include "Tsv.h"

#include "calc/RowCalc.h"
#include "document/Document.h"
#include "grid/GridClass.h"
#include "reports/Summary.h"

#include <optional>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace cli {

const char *const kSummaryUsage
    = "usage: bartally-cli summary IN.BTL [--by diameter|grade|member] [-o OUT.xlsx]\n"
      "  Sums the weights (column 重量) of a bar list as the program's summary does and\n"
      "  prints one line per group, name and weight in kg tab-separated, then the total as\n"
      "  \"合  计\" and its weight.\n"
      "  --by diameter  by grade and diameter, in the order of each one's last row (default)\n"
      "  --by grade     by the four grade symbols, a row counting for each symbol it holds\n"
      "  --by member    by member name, in the order of each one's last row\n"
      "  -o OUT.xlsx    writes the summary table as a workbook instead\n"
      "  Exit status: 0 success, 1 a file could not be read or written, 64 wrong usage.\n";

namespace {

std::optional<reports::SummaryKind> kindNamed(const QString &name)
{
    if (name == QLatin1String("diameter"))
        return reports::SummaryKind::Diameter;
    if (name == QLatin1String("grade"))
        return reports::SummaryKind::Grade;
    if (name == QLatin1String("member"))
        return reports::SummaryKind::Member;
    return std::nullopt;
}

void printSummary(std::FILE *out, const reports::Summary &summary)
{
#ifdef Q_OS_WIN
    _setmode(_fileno(out), _O_BINARY); // lines end in LF alone
#endif
    for (const reports::SummaryGroup &group : summary.groups)
        printLine(out, escapeField(group.name) + u'\t' + escapeField(group.weight));
    printLine(out, QString::fromUtf16(reports::SummaryTotalName) + u'\t' + summary.total);
}

} // namespace

int runSummary(const QStringList &args, std::FILE *out, std::FILE *err)
{
    auto message = [err](const QString &text) {
        printLine(err, QStringLiteral("bartally-cli summary: ") + text);
    };
    auto usageError = [&](const QString &problem) {
        message(problem);
        std::fputs(kSummaryUsage, err);
        return int(ExitUsage);
    };
    auto failure = [&](const QString &problem) {
        message(problem);
        return ExitFailure;
    };

    QStringList positional;
    QString output;
    std::optional<reports::SummaryKind> kind;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("-") || !arg.startsWith(u'-')) {
            positional << arg;
        } else if (arg == QLatin1String("--")) {
            positional << args.mid(i + 1);
            break;
        } else if (arg == QLatin1String("-o")) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return usageError(QStringLiteral("-o needs a file name"));
            if (!output.isNull())
                return usageError(QStringLiteral("-o given twice"));
            output = args[++i];
        } else if (arg == QLatin1String("--by")) {
            if (i + 1 >= args.size())
                return usageError(QStringLiteral("--by needs diameter, grade or member"));
            if (kind)
                return usageError(QStringLiteral("--by given twice"));
            kind = kindNamed(args[++i]);
            if (!kind) {
                return usageError(QStringLiteral("--by wants diameter, grade or member, not \"%1\"")
                                      .arg(args[i]));
            }
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::fputs(kSummaryUsage, out);
            return ExitOk;
        } else {
            return usageError(QStringLiteral("unknown option %1").arg(arg));
        }
    }
    if (positional.size() != 1)
        return usageError(QStringLiteral("give exactly one file"));
    const QString &input = positional.front();

    document::Document doc;
    const document::ReadResult read = doc.open(input);
    if (read.status == document::ReadStatus::Failed || !read.sheetRead)
        return failure(read.error);
    if (read.warning())
        message(read.error);

    calc::NullProgress progress;
    const reports::Summary summary = reports::buildSummary(
        doc.sheet(), kind.value_or(reports::SummaryKind::Diameter), progress);
    if (output.isNull()) {
        printSummary(out, summary);
        return ExitOk;
    }
    grid::GridClass table;
    reports::fillSummaryTable(table, summary);
    QString error;
    if (!reports::exportSummary(table, output, &error))
        return failure(error);
    return ExitOk;
}

} // namespace cli
