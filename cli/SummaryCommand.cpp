#include "Command.h"
#include "Commands.h"

#include "barlist/Progress.h"
#include "document/Document.h"
#include "document/TsvText.h"
#include "reports/Summary.h"

#include <optional>

namespace cli {

namespace {

const char *const kUsage
    = "usage: bartally-cli summary IN.BTL [--by diameter|grade|member] [-o OUT.xlsx]\n"
      "  Sums the weights (column 重量) of a bar list as the program's summary does and\n"
      "  prints one line per group, name and weight in kg tab-separated, then the total as\n"
      "  \"合  计\" and its weight.\n"
      "  --by diameter  by grade and diameter, in the order of each one's last row (default)\n"
      "  --by grade     by the four grade symbols, a row counting for each symbol it holds\n"
      "  --by member    by member name, in the order of each one's last row\n"
      "  -o OUT.xlsx    writes the summary table as a workbook instead\n"
      "  Exit status: 0 success, 1 a file could not be read or written, 64 wrong usage.\n";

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
    useLineFeeds(out);
    for (const reports::SummaryGroup &group : summary.groups) {
        printLine(out,
            document::escapeField(group.name) + u'\t' + reports::summaryWeightText(group.weight));
    }
    printLine(out,
        QString::fromUtf16(reports::SummaryTotalName) + u'\t'
            + reports::summaryWeightText(summary.total));
}

} // namespace

int runSummary(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("summary", kUsage, out, err, "OUT.xlsx");
    if (const auto status = command.parse(args,
            {.output = Command::Syntax::OptionalOutput,
                .valued = {{"--by", "--by needs diameter, grade or member"}}}))
        return *status;
    if (const auto status = command.checkOutput({QStringLiteral("xlsx")}))
        return *status;
    const QString &input = command.positional.front();
    const QString &output = command.output;
    std::optional<reports::SummaryKind> kind = reports::SummaryKind::Diameter;
    if (command.given("--by")) {
        const QString by = command.value("--by");
        kind = kindNamed(by);
        if (!kind) {
            return command.usageError(
                QStringLiteral("--by wants diameter, grade or member, not \"%1\"").arg(by));
        }
    }

    document::Document doc;
    if (!command.open(input, doc))
        return ExitFailure;

    barlist::NullProgress progress;
    const reports::Summary summary = reports::buildSummary(
        doc.sheet(), kind.value_or(reports::SummaryKind::Diameter), progress);
    if (output.isNull()) {
        printSummary(out, summary);
        return ExitOk;
    }
    QString error;
    if (!reports::exportSummary(summary, output, &error))
        return command.failure(error);
    return ExitOk;
}

} // namespace cli
