#include "Command.h"
#include "Commands.h"
#include "Interrupt.h"

#include "barlist/Columns.h"
#include "document/Document.h"
#include "fileio/SafeFile.h"
#include "grid/GridClass.h"
#include "reports/CutPlan.h"
#include "reports/PlanReport.h"
#include "reports/ReportLayout.h"
#include "settings/AppOptions.h"
#include "settings/PlanSettings.h"
#include "yard/PlanYard.h"

#include <QDateTime>
#include <QFileInfo>

#include <map>

using namespace Qt::Literals::StringLiterals;

namespace cli {

namespace {

const char *const kUsage
    = "usage: bartally-cli plan IN.BTL [--stock LIST] [--kerf MM] [--keep MM] [--verbose]\n"
      "                              [--use-yard] [--yard FILE] [--commit]\n"
      "                              [--lap none|coupler|Nd]\n"
      "                              [-o OUT.tsv|OUT.pdf|OUT.xlsx]\n"
      "  Plans how to cut the list's bars out of stock bars with the least waste, each grade\n"
      "  and diameter on its own. Rows need a grade, a diameter, a cutting length and a total\n"
      "  count; summary rows and rows with errors are left out. Lengths count in whole mm,\n"
      "  rounded up.\n"
      "  --stock LIST  stock lengths in mm, each with an optional count of bars on hand:\n"
      "                9000,12000:40 (default: the CutPlan section of SteelConfig.ini, else\n"
      "                9000,12000)\n"
      "  --kerf MM     lost per cut (default 0, shearing)\n"
      "  --keep MM     offcuts at least this long are kept, shorter ones are waste (default 500)\n"
      "  --verbose     each group's proven lower bound on standard error\n"
      "  --use-yard    cut from the offcuts in the yard first: they cost nothing, new stock\n"
      "                is bought only for the rest\n"
      "  --yard FILE   the yard (default: YardFile of [CutPlan], else Offcuts.db in the\n"
      "                program folder)\n"
      "  --lap J       joins of pieces longer than the longest stock: none (listed apart,\n"
      "                the default), coupler (no lap) or Nd (laps of N bar diameters, 35d);\n"
      "                joined pieces are cut into segments planned with the rest\n"
      "  --commit      take the yard's offcuts the plan cuts out of the yard and put the\n"
      "                offcuts it keeps in, in one transaction (the yard changed meanwhile:\n"
      "                planned again once)\n"
      "  -o FILE       .pdf: the printed plan; .xlsx: the plan table; .tsv or .txt: the lines\n"
      "                below\n"
      "  Output, one line per cutting pattern, tab-separated:\n"
      "    grade  diameter  stock mm  bars cut this way  pieces of one bar  offcut mm  kept|waste\n"
      "    new|yard\n"
      "  pieces as lengths in mm with counts, longest first: 5950x2+1200. Then lines starting\n"
      "  with \"#\": pieces longer than every stock bar (they need a joint), each group's\n"
      "  totals, what to buy (# buy grade diameter stock-mm bars kg), joined pieces (# splice\n"
      "  mark length-mm segments lap-mm), the whole total and\n"
      "  with --commit the yard's change (# yard used N added M).\n"
      "  Settings of SteelConfig.ini that cannot be used are named on standard error and\n"
      "  replaced by their defaults.\n"
      "  Exit status: 0 success, 1 a file could not be read or written or a group could not\n"
      "  be planned, 64 wrong usage or bad settings, 130 interrupted (Ctrl+C; nothing is\n"
      "  written).\n";

} // namespace

int runPlan(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("plan", kUsage, out, err, "OUT");
    if (const auto status = command.parse(args,
            {.output = Command::Syntax::OptionalOutput,
                .valued = {{"--stock", "--stock needs a list of lengths in mm"},
                    {"--kerf", "--kerf needs a length in mm"},
                    {"--keep", "--keep needs a length in mm"},
                    {"--yard", "--yard needs a file name"},
                    {"--lap", "--lap needs none, coupler or Nd"}},
                .flags = {"--verbose", "--use-yard", "--commit"}}))
        return *status;
    if (const auto status = command.checkOutput({QStringLiteral("tsv"), QStringLiteral("txt"),
            QStringLiteral("pdf"), QStringLiteral("xlsx")}))
        return *status;

    QList<settings::SettingProblem> problems;
    plan::Settings settings = settings::readPlanSettings(settings::configPath(), &problems);
    // What the options replace does not matter.
    const std::map<QString, const char *> optionFor {
        {u"StockLengths"_s, "--stock"}, {u"Kerf"_s, "--kerf"}, {u"KeepOffcut"_s, "--keep"}};
    for (const settings::SettingProblem &problem : problems) {
        const auto option = optionFor.find(problem.key);
        if (option == optionFor.end() || !command.given(option->second))
            command.warn(problem.text);
    }
    QString why;
    if (command.given("--stock")) {
        const auto stock = settings::parseStockList(command.value("--stock"), &why);
        if (!stock)
            return command.usageError(why);
        settings.stock = *stock;
    }
    auto millimetres = [&](const char *option, const QString &what, int &value) {
        if (!command.given(option))
            return true;
        const auto mm = settings::parseMillimetres(command.value(option), what, &why);
        if (mm)
            value = *mm;
        return mm.has_value();
    };
    if (!millimetres("--kerf", QStringLiteral("--kerf"), settings.kerf)
        || !millimetres("--keep", QStringLiteral("--keep"), settings.keepOffcut))
        return command.usageError(why);
    if (const QString fault = settings::checkPlanSettings(settings); !fault.isEmpty())
        return command.usageError(fault);

    const QString &input = command.positional.front();
    document::Document doc;
    if (!command.open(input, doc))
        return ExitFailure;

    const bool useYard = command.flag("--use-yard");
    const bool commit = command.flag("--commit");
    yard::OffcutYard offcuts(
        command.given("--yard") ? command.value("--yard") : configuredYardPath());
    reports::PlanOptions options;
    if (command.given("--lap")) {
        const auto joints = plan::parseJoints(command.value("--lap").toStdString());
        if (!joints)
            return command.usageError(
                QStringLiteral("--lap must be none, coupler or Nd (N bar diameters, 35d): %1")
                    .arg(command.value("--lap")));
        options.joints = *joints;
    }
    const auto readYard = [&] {
        const auto list = offcuts.list();
        if (list)
            options.yard = yard::stockOf(*list);
        return list.has_value();
    };
    if (useYard && !readYard())
        return command.failure(offcuts.lastError());

    const reports::PlanInput pieces = reports::collectPlanInput(doc.sheet(), settings);
    reports::PlanProgress progress;
    progress.alsoCancelled = interrupted;
    reports::CutPlanResult result = reports::planCuts(pieces, settings, &progress, options);
    // Half a plan is no plan: nothing is written.
    const auto stopped = [&] { return result.cancelled || interrupted(); };
    if (stopped()) {
        command.warn(QStringLiteral("interrupted; nothing written"));
        return ExitInterrupted;
    }

    QString yardLine;
    if (commit) {
        if (!result.error.isEmpty())
            return command.failure(result.error + QStringLiteral("\nthe yard is left as it was"));
        const QString source = QFileInfo(input).absoluteFilePath();
        const auto changeNow = [&] {
            return yard::changeOf(
                result, source, QDateTime::currentDateTime().toString(Qt::ISODate));
        };
        yard::YardChange change = changeNow();
        if (!offcuts.apply(change)) {
            // Another program took offcuts this plan cuts: plan again with what the yard
            // holds now, once; a plan is applied whole or not at all.
            if (!useYard || change.take.isEmpty() || !readYard())
                return command.failure(offcuts.lastError());
            command.warn(QStringLiteral("the yard changed while planning; planned again"));
            result = reports::planCuts(pieces, settings, &progress, options);
            if (stopped()) {
                command.warn(QStringLiteral("interrupted; nothing written"));
                return ExitInterrupted;
            }
            change = changeNow();
            if (!result.error.isEmpty() || !offcuts.apply(change))
                return command.failure(
                    result.error.isEmpty() ? offcuts.lastError() : result.error);
        }
        const yard::ChangeCount n = yard::countOf(change);
        yardLine = QStringLiteral("# yard\tused %1\tadded %2\n").arg(n.used).arg(n.added);
    }
    if (command.flag("--verbose")) {
        for (const reports::PlanGroupResult &group : result.groups) {
            std::fprintf(err, "%s\n",
                QStringLiteral("%1\t%2\tlower bound %3 mm\tplanned %4 mm\t%5")
                    .arg(group.grade, group.diameter)
                    .arg(group.plan.lpBound, 0, 'f', 1)
                    .arg(group.plan.stockUsed)
                    .arg(group.plan.proven
                            ? QStringLiteral("optimal")
                            : QStringLiteral("at most %1 mm above the optimum")
                                  .arg(group.plan.stockUsed - group.plan.least))
                    .toUtf8()
                    .constData());
        }
    }

    const QString &output = command.output;
    const QString suffix = QFileInfo(output).suffix().toLower();
    if (output.isNull()) {
        const QByteArray text = (reports::planTsv(result) + yardLine).toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), out);
        std::fflush(out);
    } else if (suffix == QLatin1String("pdf")) {
        grid::GridClass table;
        reports::fillPlanTable(table, result);
        loadProgramSymbolFont();
        reports::ReportLayout layout;
        reports::setUpPlanLayout(
            layout, table, doc.parameters.project);
        QString error;
        if (!layout.writePdf(output, &error))
            return command.failure(QStringLiteral("cannot write %1: %2").arg(output, error));
    } else if (suffix == QLatin1String("xlsx")) {
        QString error;
        if (!reports::exportPlan(result, output, &error))
            return command.failure(error);
    } else {
        QString error;
        if (!fileio::writeFile(output, (reports::planTsv(result) + yardLine).toUtf8(), &error))
            return command.failure(QStringLiteral("cannot write %1: %2").arg(output, error));
    }
    if (!result.error.isEmpty())
        return command.failure(result.error);
    return ExitOk;
}

} // namespace cli
