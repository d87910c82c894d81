#include "Command.h"
#include "Commands.h"
#include "Interrupt.h"
#include "grid/ChineseFonts.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct SubCommand
{
    const char *name;
    const char *summary; // a line of the usage
    // Paints drawings or text, which needs a GUI application; it runs on the offscreen
    // platform, so no display is needed.
    bool paints;
    // Polls cli::interrupted(): Ctrl+C is caught from the start, so that it stops the
    // start-up cleanly too. The other commands end on Ctrl+C as usual.
    bool interruptible;
    int (*run)(const QStringList &args, std::FILE *out, std::FILE *err);
};

constexpr SubCommand kCommands[] = {
    {"calc", "evaluate a cutting-length formula", false, false, cli::runCalc},
    {"new", "write a new, empty bar list", false, false, cli::runNew},
    {"import", "write a bar list made from tab-separated text", false, false, cli::runImport},
    {"dump", "print a bar list or grid file as tab-separated text", false, false, cli::runDump},
    {"recalc", "recalculate every row of a bar list", false, false, cli::runRecalc},
    {"print-pdf", "print a bar list into a PDF file", true, false, cli::runPrintPdf},
    {"export-xlsx", "export a bar list to an Excel workbook", true, false, cli::runExportXlsx},
    {"export-bvbs", "write the bending-machine data (BVBS) of a bar list", false, false,
        cli::runExportBvbs},
    {"summary", "the weight summary of a bar list", false, false, cli::runSummary},
    {"tags", "print the processing tags of a bar list", true, false, cli::runTags},
    {"plan", "how to cut the bars out of stock bars with the least waste", true, true,
        cli::runPlan},
    {"yard", "list, add or remove the offcuts kept for later plans", false, false, cli::runYard},
    {"shapes", "list the shapes of the shape library", true, false, cli::runShapes},
    {"shape", "fill in a library shape's parameters", true, false, cli::runShape},
    {"check-bvbs", "check a file of BVBS bending-machine records", false, false,
        cli::runCheckBvbs},
};

const SubCommand *commandNamed(const QString &name)
{
    for (const SubCommand &command : kCommands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

// A line per command: its name, what it does and where its help is; the help goes on a
// line of its own where the line would grow too long.
std::string usage()
{
    constexpr std::size_t kNameWidth = 6;
    constexpr std::size_t kLineWidth = 90;
    std::string text = "usage: bartally-cli COMMAND [ARGUMENTS]\ncommands:\n";
    for (const SubCommand &command : kCommands) {
        std::string line = std::string("  ") + command.name;
        line.resize(std::max(line.size(), 2 + kNameWidth), ' ');
        line += std::string("  ") + command.summary;
        const std::string help = std::string("(bartally-cli ") + command.name + " --help)";
        if (line.size() + 1 + help.size() > kLineWidth)
            line += '\n' + std::string(2 + kNameWidth + 2, ' ');
        else
            line += ' ';
        text += line + help + '\n';
    }
    return text;
}

// The offscreen platform warns about a missing runtime folder it does not need.
void quietMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
}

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

int runCommand(const QString &name, const QStringList &args)
{
    if (const SubCommand *command = commandNamed(name))
        return command->run(args, stdout, stderr);
    if (name == QLatin1String("--help") || name == QLatin1String("help")) {
        std::fputs(usage().c_str(), stdout);
        return cli::ExitOk;
    }
    std::fprintf(stderr, "bartally-cli: unknown command \"%s\"\n", qPrintable(name));
    std::fputs(usage().c_str(), stderr);
    return cli::ExitUsage;
}

} // namespace

int main(int argc, char **argv)
{
    const SubCommand *command = argc > 1 ? commandNamed(QString::fromLocal8Bit(argv[1])) : nullptr;
    if (command && command->interruptible)
        cli::catchInterrupt();
    const bool paints = command && command->paints;
    if (paints && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (paints) {
        qInstallMessageHandler(quietMessages);
        grid::useChineseFonts();
    }
    const std::unique_ptr<QCoreApplication> app = paints
        ? std::make_unique<QGuiApplication>(argc, argv)
        : std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        std::fputs(usage().c_str(), stderr);
        return cli::ExitUsage;
    }
    const QString name = args.takeFirst();
    return checkedOutput(runCommand(name, args));
}
