#include "Command.h"
#include "Commands.h"

#include "calc/Decimal.h"
#include "settings/AppOptions.h"
#include "yard/OffcutYard.h"
#include "yard/PlanYard.h"

#include <QDir>

namespace cli {

namespace {

const char *const kUsage
    = "usage: bartally-cli yard [--yard FILE] list\n"
      "       bartally-cli yard [--yard FILE] add GRADE DIA LENGTH COUNT\n"
      "       bartally-cli yard [--yard FILE] remove GRADE DIA LENGTH COUNT\n"
      "  The yard of kept offcuts that cutting plans may use: an SQLite file, Offcuts.db in\n"
      "  the program folder unless YardFile of [CutPlan] in SteelConfig.ini or --yard names\n"
      "  another.\n"
      "  list    prints one line per offcut length and source, tab-separated: grade,\n"
      "          diameter, length mm, count, source (the list and the date it was added from,\n"
      "          empty for offcuts added by hand)\n"
      "  add     puts COUNT offcuts of LENGTH mm into the yard; the file is made when missing\n"
      "  remove  takes COUNT offcuts of LENGTH mm out, the oldest first; refused, with nothing\n"
      "          changed, when the yard holds fewer\n"
      "  GRADE is HPB300, HRB335, HRB400, HRB500 (or 一级 ... 四级, or the grade symbol);\n"
      "  DIA the diameter in mm; LENGTH whole mm from 1 to 100000; COUNT a positive whole\n"
      "  number. Every change is one transaction: another program changing the yard at the\n"
      "  same moment waits, and nothing is lost.\n"
      "  Exit status: 0 success, 1 the yard could not be read or written (a damaged file, a\n"
      "  missing folder) or holds fewer offcuts than removed, 64 wrong usage or values.\n";

} // namespace

QString configuredYardPath()
{
    return yard::configuredYardPath(settings::configPath());
}

int runYard(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("yard", kUsage, out, err);
    if (const auto status = command.parse(args,
            {.positional = -1, .valued = {{"--yard", "--yard needs a file name"}}}))
        return *status;
    const QString verb = command.positional.value(0);
    const qsizetype count = command.positional.size();
    if (verb == QLatin1String("list")) {
        if (count != 1)
            return command.usageError(QStringLiteral("list takes no more arguments"));
    } else if (verb == QLatin1String("add") || verb == QLatin1String("remove")) {
        if (count != 5)
            return command.usageError(
                QStringLiteral("%1 wants GRADE DIA LENGTH COUNT").arg(verb));
    } else {
        return command.usageError(verb.isEmpty()
                ? QStringLiteral("say list, add or remove")
                : QStringLiteral("unknown action \"%1\": list, add or remove").arg(verb));
    }
    yard::OffcutYard yard(command.given("--yard") ? command.value("--yard") : configuredYardPath());

    if (verb == QLatin1String("list")) {
        const auto offcuts = yard.list();
        if (!offcuts)
            return command.failure(yard.lastError());
        for (const yard::Offcut &o : *offcuts) {
            const QString source = o.sourceDate.isEmpty() ? o.source : o.source + u' ' + o.sourceDate;
            printLine(out,
                QStringList {yard::gradeName(o.grade), QString::number(o.diameter),
                    QString::number(o.length), QString::number(o.count), source}
                    .join(u'\t'));
        }
        return ExitOk;
    }

    yard::Offcut o;
    o.grade = yard::gradeFromText(command.positional[1]);
    if (o.grade.isEmpty())
        return command.usageError(
            QStringLiteral("\"%1\" is no grade").arg(command.positional[1]));
    const auto diameter = calc::parseDecimal(command.positional[2].trimmed());
    if (!diameter || *diameter <= 0 || *diameter > 100)
        return command.usageError(QStringLiteral("the diameter \"%1\" is not a number of mm from 0 to 100")
                                      .arg(command.positional[2]));
    o.diameter = double(*diameter);
    bool ok = false;
    o.length = command.positional[3].trimmed().toInt(&ok);
    if (!ok || o.length <= 0 || o.length > 100'000)
        return command.usageError(
            QStringLiteral("the length \"%1\" is not a whole number of mm from 1 to 100000")
                .arg(command.positional[3]));
    o.count = command.positional[4].trimmed().toLongLong(&ok);
    if (!ok || o.count <= 0 || o.count > 1'000'000'000)
        return command.usageError(
            QStringLiteral("the count \"%1\" is not a positive whole number").arg(command.positional[4]));
    yard::YardChange change;
    (verb == QLatin1String("add") ? change.put : change.take).append(o);
    if (!yard.apply(change))
        return command.failure(yard.lastError());
    return ExitOk;
}

} // namespace cli
