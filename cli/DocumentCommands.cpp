#include "Command.h"
#include "Commands.h"

#include "document/Document.h"
#include "document/TsvText.h"
#include "fileio/SafeFile.h"
#include "grid/GridClass.h"

#include <QFileInfo>

namespace cli {

namespace {

const char *const kNewUsage
    = "usage: bartally-cli new -o FILE.BTL\n"
      "  Writes a new, empty bar list, its column widths from Layout.sys in the program\n"
      "  folder (BARTALLY_HOME when set, else the folder of bartally-cli).\n"
      "  Exit status: 0 success, 1 the file could not be written, 64 wrong usage.\n";

const char *const kImportUsage
    = "usage: bartally-cli import IN.tsv -o FILE.BTL\n"
      "  Writes a new bar list (as bartally-cli new does) whose rows 1, 2, ... hold the lines\n"
      "  of IN.tsv, the fields of a line going into columns 1, 2, .... IN.tsv is UTF-8 text\n"
      "  with lines ending in LF or CR LF; in a field, \\\\ \\t \\r \\n stand for a backslash,\n"
      "  tab, carriage return and line feed, and any other backslash is kept as it is.\n"
      "  A line with more fields than the sheet has columns is an error.\n"
      "  Exit status: 0 success, 1 a file could not be read or written, 64 wrong usage.\n";

const char *const kDumpUsage
    = "usage: bartally-cli dump FILE.BTL [--params]\n"
      "       bartally-cli dump FILE.SPC|FILE.Gtp\n"
      "  Prints the sheet as UTF-8 tab-separated text: one line per row from the caption row\n"
      "  on, every column from column 0 on (row numbers are not stored, so column 0 is empty\n"
      "  below its caption). A .SPC or .Gtp file (any letter case) is one grid, printed alike.\n"
      "  A backslash, tab, carriage return or line feed in a cell prints as \\\\ \\t \\r \\n.\n"
      "  --params  then a line \"[params]\" and the parameter items, one a line, escaped alike\n"
      "  Exit status: 0 success (also when the parameters are incomplete or unknown bytes\n"
      "  follow them: a warning then goes to standard error), 1 the file could not be read\n"
      "  (damaged, or larger than 512 MB), 64 wrong usage.\n";

// Grid files hold one grid stream and nothing else: the steel specification table and the
// tag template.
bool isGridFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("spc"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("gtp"), Qt::CaseInsensitive) == 0;
}

bool readGridFile(const QString &path, grid::GridClass &grid, QString &error)
{
    auto fail = [&](const QString &what) {
        error = QStringLiteral("文件 %1 无法读取：%2").arg(path, what);
        return false;
    };
    QByteArray bytes;
    QString why;
    if (fileio::readFile(path, document::MaxDocumentFileSize, bytes, &why)
        != fileio::ReadFault::None)
        return fail(why);
    if (bytes.isEmpty())
        return fail(QStringLiteral("文件中没有表格数据"));
    QString what;
    if (!grid.loadFromBytes(bytes, &what))
        return fail(QStringLiteral("表格数据损坏，%1").arg(what));
    return true;
}

int printSheet(const Command &command, std::FILE *out, const grid::GridClass &sheet,
    const barlist::DocumentParameters *parameters)
{
    useLineFeeds(out);
    QString error;
    if (!document::writeTsv(out, sheet, parameters, error))
        return command.failure(QStringLiteral("writing the output failed: %1").arg(error));
    return ExitOk;
}

// Writes `doc` to the -o of `command`.
int save(const Command &command, document::Document &doc)
{
    QString error;
    if (!doc.saveAs(command.output, &error))
        return command.failure(error);
    return ExitOk;
}

} // namespace

int runNew(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("new", kNewUsage, out, err);
    if (const auto status
        = command.parse(args, {.positional = 0, .output = Command::Syntax::RequiredOutput}))
        return *status;
    if (const auto status = command.checkOutput({QStringLiteral("btl")}))
        return *status;

    document::Document doc;
    setupNewDocument(doc);
    return save(command, doc);
}

int runImport(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("import", kImportUsage, out, err);
    if (const auto status = command.parse(args, {.output = Command::Syntax::RequiredOutput}))
        return *status;
    if (const auto status = command.checkOutput({QStringLiteral("btl")}))
        return *status;

    document::Document doc;
    if (!command.openText(command.positional.front(), doc))
        return ExitFailure;
    return save(command, doc);
}

int runDump(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("dump", kDumpUsage, out, err);
    if (const auto status = command.parse(args, {.flags = {"--params"}}))
        return *status;

    const QString &path = command.positional.front();
    const bool params = command.flag("--params");
    if (isGridFile(path)) {
        if (params)
            return command.usageError(QStringLiteral("--params: a grid file has no parameters"));
        grid::GridClass grid;
        QString error;
        if (!readGridFile(path, grid, error))
            return command.failure(error);
        return printSheet(command, out, grid, nullptr);
    }

    document::Document doc;
    if (!command.open(path, doc))
        return ExitFailure;
    return printSheet(command, out, doc.sheet(), params ? &doc.parameters : nullptr);
}

} // namespace cli
