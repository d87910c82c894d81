#include "CalcCommand.h"
#include "DocumentCommands.h"
#include "ExportCommand.h"
#include "Interrupt.h"
#include "PlanCommand.h"
#include "PrintCommand.h"
#include "RecalcCommand.h"
#include "ShapeCommands.h"
#include "SummaryCommand.h"
#include "TagsCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The offscreen platform warns about a missing runtime folder it does not need.
void quietMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
}

const char *const kUsage
    = "usage: bartally-cli COMMAND [ARGUMENTS]\n"
      "commands:\n"
      "  calc    evaluate a cutting-length formula (bartally-cli calc --help)\n"
      "  new     write a new, empty bar list (bartally-cli new --help)\n"
      "  import  write a bar list made from tab-separated text (bartally-cli import --help)\n"
      "  dump    print a bar list or grid file as tab-separated text (bartally-cli dump --help)\n"
      "  recalc  recalculate every row of a bar list (bartally-cli recalc --help)\n"
      "  print-pdf  print a bar list into a PDF file (bartally-cli print-pdf --help)\n"
      "  export-xlsx  export a bar list to an Excel workbook (bartally-cli export-xlsx --help)\n"
      "  summary  the weight summary of a bar list (bartally-cli summary --help)\n"
      "  tags    print the processing tags of a bar list (bartally-cli tags --help)\n"
      "  plan    how to cut the bars out of stock bars with the least waste\n"
      "          (bartally-cli plan --help)\n"
      "  shapes  list the shapes of the shape library (bartally-cli shapes --help)\n"
      "  shape   fill in a library shape's parameters (bartally-cli shape --help)\n";

// Standard output is a file or pipe the caller reads: a full disk or a closed standard
// output that swallowed what was printed is a failure, whatever the command thought.
int checkedOutput(int status)
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    if (status == cli::ExitOk) {
        std::fprintf(stderr, "bartally-cli: writing the output failed: %s\n",
            errno ? std::strerror(errno) : "write error");
        return cli::ExitFailure;
    }
    return status;
}

int runCommand(const QString &command, const QStringList &args)
{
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
    if (command == QLatin1String("print-pdf"))
        return cli::runPrintPdf(args, stdout, stderr);
    if (command == QLatin1String("export-xlsx"))
        return cli::runExportXlsx(args, stdout, stderr);
    if (command == QLatin1String("summary"))
        return cli::runSummary(args, stdout, stderr);
    if (command == QLatin1String("tags"))
        return cli::runTags(args, stdout, stderr);
    if (command == QLatin1String("plan"))
        return cli::runPlan(args, stdout, stderr);
    if (command == QLatin1String("shapes"))
        return cli::runShapes(args, stdout, stderr);
    if (command == QLatin1String("shape"))
        return cli::runShape(args, stdout, stderr);
    if (command == QLatin1String("--help") || command == QLatin1String("help")) {
        std::fputs(kUsage, stdout);
        return cli::ExitOk;
    }
    std::fprintf(stderr, "bartally-cli: unknown command \"%s\"\n", qPrintable(command));
    std::fputs(kUsage, stderr);
    return cli::ExitUsage;
}

} // namespace

int main(int argc, char **argv)
{
    // The commands that poll cli::interrupted(); the others end on Ctrl+C as usual. Caught
    // from the start, so that Ctrl+C during the start-up stops cleanly too.
    if (argc > 1 && std::strcmp(argv[1], "plan") == 0)
        cli::catchInterrupt();
    // The shape commands, printing, the workbook export and the cutting plan paint drawings and
    // text, which needs a GUI application; it runs on the offscreen platform, so no display
    // is needed.
    const bool drawings = argc > 1
        && (std::strcmp(argv[1], "shapes") == 0 || std::strcmp(argv[1], "shape") == 0
            || std::strcmp(argv[1], "print-pdf") == 0 || std::strcmp(argv[1], "tags") == 0
            || std::strcmp(argv[1], "export-xlsx") == 0 || std::strcmp(argv[1], "plan") == 0);
    if (drawings && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (drawings)
        qInstallMessageHandler(quietMessages);
    const std::unique_ptr<QCoreApplication> app = drawings
        ? std::make_unique<QGuiApplication>(argc, argv)
        : std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        std::fputs(kUsage, stderr);
        return cli::ExitUsage;
    }
    const QString command = args.takeFirst();
    return checkedOutput(runCommand(command, args));
}
