#include "PrintCommand.h"

#include "CalcCommand.h"
#include "DocumentCommands.h"

#include "calc/RowCalc.h"
#include "document/Document.h"
#include "grid/GridClass.h"
#include "grid/SymbolFont.h"
#include "reports/BarListReport.h"
#include "settings/AppOptions.h"
#include "settings/ProgramFolder.h"

#include <QFileInfo>

namespace cli {

const char *const kPrintPdfUsage
    = "usage: bartally-cli print-pdf IN.BTL -o OUT.pdf\n"
      "  Prints a bar list into a PDF file as the program prints it: the same report, with\n"
      "  the page settings (PageInfo, ReportFormat) and the options Recalc and PrintRep of\n"
      "  SteelConfig.ini in the program's folder, or their defaults without one.\n"
      "  Exit status: 0 success, 1 a file could not be read or written or there is\n"
      "  nothing to print, 64 wrong usage.\n";

int runPrintPdf(const QStringList &args, std::FILE *out, std::FILE *err)
{
    auto message = [err](const QString &text) {
        printLine(err, QStringLiteral("bartally-cli print-pdf: ") + text);
    };
    auto usageError = [&](const QString &problem) {
        message(problem);
        std::fputs(kPrintPdfUsage, err);
        return int(ExitUsage);
    };
    auto failure = [&](const QString &problem) {
        message(problem);
        return ExitFailure;
    };

    QStringList positional;
    QString output;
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
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::fputs(kPrintPdfUsage, out);
            return ExitOk;
        } else {
            return usageError(QStringLiteral("unknown option %1").arg(arg));
        }
    }
    if (positional.size() != 1)
        return usageError(QStringLiteral("give exactly one file"));
    if (output.isEmpty())
        return usageError(QStringLiteral("-o OUT.pdf is required"));
    const QString &input = positional.front();

    document::Document doc;
    const document::ReadResult read = doc.open(input);
    if (read.status == document::ReadStatus::Failed || !read.sheetRead)
        return failure(read.error);
    if (read.warning())
        message(read.error);

    const QString symbols = settings::programFile(QStringLiteral("MCEUDC.TTE"));
    if (QFileInfo::exists(symbols))
        grid::loadSymbolFont(symbols);
    const QString ini = settings::configPath();
    const settings::AppOptions options = settings::LoadConfig(ini);
    calc::NullProgress progress;
    grid::GridClass copy;
    reports::ReportLayout layout;
    reports::setUpBarListLayout(layout);
    if (!reports::prepareBarListReport(doc, copy, layout, options, ini, progress))
        return failure(QString::fromUtf16(reports::NothingToPrintMessage));

    QString error;
    const bool written = layout.writePdf(output, &error);
    copy.clear();
    if (!written)
        return failure(QStringLiteral("cannot write %1: %2").arg(output, error));
    return ExitOk;
}

} // namespace cli
