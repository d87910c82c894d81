#include "CalcCommand.h"
#include "DocumentCommands.h"
#include "RecalcCommand.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

const char *const kUsage
    = "usage: bartally-cli COMMAND [ARGUMENTS]\n"
      "commands:\n"
      "  calc    evaluate a cutting-length formula (bartally-cli calc --help)\n"
      "  new     write a new, empty bar list (bartally-cli new --help)\n"
      "  import  write a bar list made from tab-separated text (bartally-cli import --help)\n"
      "  dump    print a bar list or grid file as tab-separated text (bartally-cli dump --help)\n"
      "  recalc  recalculate every row of a bar list (bartally-cli recalc --help)\n";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        std::fputs(kUsage, stderr);
        return cli::ExitUsage;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("calc"))
        return cli::runCalc(args, stdout, stderr);
    if (command == QLatin1String("new"))
        return cli::runNew(args, stdout, stderr);
    if (command == QLatin1String("import"))
        return cli::runImport(args, stdout, stderr);
    if (command == QLatin1String("dump"))
        return cli::runDump(args, stdout, stderr);
    if (command == QLatin1String("recalc"))
        return cli::runRecalc(args, stdout, stderr);
    if (command == QLatin1String("--help") || command == QLatin1String("help")) {
        std::fputs(kUsage, stdout);
        return cli::ExitOk;
    }
    std::fprintf(stderr, "bartally-cli: unknown command \"%s\"\n", qPrintable(command));
    std::fputs(kUsage, stderr);
    return cli::ExitUsage;
}
