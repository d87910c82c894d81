#include "Command.h"
#include "Commands.h"

#include "barlist/Progress.h"
#include "document/Document.h"
#include "reports/SheetExport.h"

namespace cli {

namespace {

const char *const kUsage
    = "usage: bartally-cli export-xlsx IN.BTL -o OUT.xlsx\n"
      "  Writes a bar list into an Excel workbook as the program exports it: one worksheet\n"
      "  钢筋下料明细表 with the title, the project name, the captions and the rows down to\n"
      "  the last filled one, counts, lengths and weights as numbers, the shape drawings as\n"
      "  pictures in column F, set to print on landscape A4, one page wide. An existing\n"
      "  OUT.xlsx is replaced only when the new workbook is complete.\n"
      "  Exit status: 0 success, 1 a file could not be read or written, 64 wrong usage.\n";

} // namespace

int runExportXlsx(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("export-xlsx", kUsage, out, err, "OUT.xlsx");
    if (const auto status = command.parse(args, {.output = Command::Syntax::RequiredOutput}))
        return *status;
    if (const auto status = command.checkOutput({QStringLiteral("xlsx")}))
        return *status;
    document::Document doc;
    if (!command.open(command.positional.front(), doc))
        return ExitFailure;

    loadProgramSymbolFont(); // drawings may show grade symbols
    barlist::NullProgress progress;
    QString error;
    if (!reports::exportSheet(doc, command.output, progress, &error))
        return command.failure(error);
    return ExitOk;
}

} // namespace cli
