#include "Command.h"
#include "Commands.h"

#include "barlist/Columns.h"
#include "barlist/Progress.h"
#include "document/Document.h"
#include "grid/GridClass.h"
#include "reports/ReportLayout.h"
#include "library/ShapeLibrary.h"
#include "machine/RowRecords.h"
#include "reports/TagSheet.h"
#include "settings/AppOptions.h"

#include <QFileInfo>

namespace cli {

namespace {

const char *const kUsage
    = "usage: bartally-cli tags IN.BTL -o OUT.pdf\n"
      "  Prints the processing tags of a bar list into a PDF file: one tag for every bar\n"
      "  entry with a diameter, four across, made from the tag template SteelCard.Gtp with\n"
      "  the company name CardCorpName of SteelConfig.ini, both in the program's folder.\n"
      "  Exit status: 0 success, 1 a file could not be read or written, the template lacks\n"
      "  a named cell or is no usable tag, no entry has a diameter or more entries have one\n"
      "  than a tag sheet holds, 64 wrong usage.\n";

} // namespace

int runTags(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("tags", kUsage, out, err, "OUT.pdf");
    if (const auto status = command.parse(args, {.output = Command::Syntax::RequiredOutput}))
        return *status;
    if (const auto status = command.checkOutput({QStringLiteral("pdf")}))
        return *status;
    const QString &input = command.positional.front();
    const QString &output = command.output;

    document::Document doc;
    if (!command.open(input, doc))
        return ExitFailure;
    if (!reports::anyTag(doc.sheet()))
        return command.failure(
            QStringLiteral("%1: no bar entry with a diameter, no tags to print").arg(input));

    loadProgramSymbolFont();
    const QString templatePath = reports::tagTemplatePath();
    grid::GridClass templ;
    QString error;
    if (!reports::loadTagTemplate(templatePath, templ, &error))
        return command.failure(error);
    // Each tag's QR code holds its row's machine record, made as export-bvbs makes it.
    QList<settings::SettingProblem> problems;
    const machine::BvbsSettings machineSettings
        = machine::readBvbsSettings(settings::configPath(), &problems);
    for (const settings::SettingProblem &problem : problems)
        command.warn(problem.text);
    const reports::TagCodeSource codes
        = machine::tagCodeSource(doc.sheet(), machineSettings, library::shapeLibraryPath());
    grid::GridClass tags;
    if (!reports::buildTags(tags, templ, doc.sheet(), reports::cardCorpName(settings::configPath()),
            doc.parameters.client, &error, codes))
        return command.failure(templatePath + QStringLiteral(": ") + error);

    reports::ReportLayout layout;
    reports::setUpTagLayout(layout, tags, templ.rowCount() - 1);
    if (!layout.writePdf(output, &error))
        return command.failure(QStringLiteral("cannot write %1: %2").arg(output, error));
    return ExitOk;
}

} // namespace cli
