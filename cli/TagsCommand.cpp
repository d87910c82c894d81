#include "TagsCommand.h"

#include "CalcCommand.h"
#include "DocumentCommands.h"

#include "barlist/Columns.h"
#include "calc/RowCalc.h"
#include "document/Document.h"
#include "grid/GridClass.h"
#include "grid/SymbolFont.h"
#include "reports/ReportLayout.h"
#include "reports/TagSheet.h"
#include "settings/AppOptions.h"
#include "settings/ProgramFolder.h"

#include <QFileInfo>

namespace cli {

const char *const kTagsUsage
    = "usage: bartally-cli tags IN.BTL -o OUT.pdf\n"
      "  Prints the processing tags of a bar list into a PDF file: one tag for every bar\n"
      "  entry with a diameter, four across, made from the tag template SteelCard.Gtp with\n"
      "  the company name CardCorpName of SteelConfig.ini, both in the program's folder.\n"
      "  Exit status: 0 success, 1 a file could not be read or written, the template lacks\n"
      "  a named cell or no entry has a diameter, 64 wrong usage.\n";

namespace {

bool anyTag(const grid::GridClass &sheet)
{
    for (int r = 1; r < sheet.rowCount(); ++r) {
        if (reports::makesTag(sheet, r))
            return true;
    }
    return false;
}

} // namespace

int runTags(const QStringList &args, std::FILE *out, std::FILE *err)
{
    auto message = [err](const QString &text) {
        printLine(err, QStringLiteral("bartally-cli tags: ") + text);
    };
    auto usageError = [&](const QString &problem) {
        message(problem);
        std::fputs(kTagsUsage, err);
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
            std::fputs(kTagsUsage, out);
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
    if (!anyTag(doc.sheet()))
        return failure(
            QStringLiteral("%1: no bar entry with a diameter, no tags to print").arg(input));

    const QString symbols = settings::programFile(QStringLiteral("MCEUDC.TTE"));
    if (QFileInfo::exists(symbols))
        grid::loadSymbolFont(symbols);
    const QString templatePath = reports::tagTemplatePath();
    grid::GridClass templ;
    QString error;
    if (!reports::loadTagTemplate(templatePath, templ, &error))
        return failure(error);
    grid::GridClass tags;
    calc::NullProgress progress;
    if (!reports::buildTags(tags, templ, doc.sheet(), reports::cardCorpName(settings::configPath()),
            barlist::parameterItem(doc.parameters, barlist::ParamClient), progress, &error))
        return failure(templatePath + QStringLiteral(": ") + error);

    reports::ReportLayout layout;
    reports::setUpTagLayout(layout, tags, templ.rowCount() - 1);
    if (!layout.writePdf(output, &error))
        return failure(QStringLiteral("cannot write %1: %2").arg(output, error));
    return ExitOk;
}

} // namespace cli
