#include "Command.h"
#include "Commands.h"

#include "barlist/Progress.h"
#include "document/Document.h"
#include "grid/GridClass.h"
#include "reports/BarListReport.h"
#include "settings/AppOptions.h"

#include <QFileInfo>

namespace cli {

namespace {

const char *const kUsage
    = "usage: bartally-cli print-pdf IN.BTL -o OUT.pdf\n"
      "  Prints a bar list into a PDF file as the program prints it: the same report, with\n"
      "  the page settings (PageInfo, ReportFormat) and the options Recalc and PrintRep of\n"
      "  SteelConfig.ini in the program's folder, or their defaults without one.\n"
      "  Exit status: 0 success, 1 a file could not be read or written or there is\n"
      "  nothing to print, 64 wrong usage.\n";

} // namespace

int runPrintPdf(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("print-pdf", kUsage, out, err, "OUT.pdf");
    if (const auto status = command.parse(args, {.output = Command::Syntax::RequiredOutput}))
        return *status;
    if (const auto status = command.checkOutput({QStringLiteral("pdf")}))
        return *status;
    const QString &input = command.positional.front();
    const QString &output = command.output;

    document::Document doc;
    if (!command.open(input, doc))
        return ExitFailure;

    loadProgramSymbolFont();
    const QString ini = settings::configPath();
    const settings::AppOptions options = settings::LoadConfig(ini);
    barlist::NullProgress progress;
    grid::GridClass copy;
    reports::ReportLayout layout;
    reports::setUpBarListLayout(layout);
    QStringList problems;
    if (!reports::prepareBarListReport(doc, copy, layout, options, ini, progress, &problems))
        return command.failure(QString::fromUtf16(reports::NothingToPrintMessage));
    for (const QString &problem : std::as_const(problems))
        command.warn(problem);

    QString error;
    const bool written = layout.writePdf(output, &error);
    copy.clear();
    if (!written)
        return command.failure(QStringLiteral("cannot write %1: %2").arg(output, error));
    return ExitOk;
}

} // namespace cli
