#include "DocumentCommands.h"

#include "Command.h"

#include "CalcCommand.h"

#include "document/Document.h"
#include "document/TsvText.h"
#include "fileio/SafeFile.h"
#include "grid/GridClass.h"
#include "settings/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>
#include <optional>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace cli {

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

namespace {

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
    const QStringList *parameters)
{
#ifdef Q_OS_WIN
    _setmode(_fileno(out), _O_BINARY); // lines end in LF alone
#endif
    QString error;
    if (!document::writeTsv(out, sheet, parameters, error))
        return command.failure(QStringLiteral("writing the output failed: %1").arg(error));
    return ExitOk;
}

} // namespace

void setupNewDocument(document::Document &doc)
{
    doc.setupNew(document::SheetSettings {},
        document::readLayoutFile(settings::programFile(QStringLiteral("Layout.sys"))));
}

int runNew(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("new", kNewUsage, out, err);
    if (const auto status = command.parse(args, 0, Command::OutputOption))
        return *status;
    if (const auto status = command.checkOutput({QStringLiteral("btl")}))
        return *status;

    document::Document doc;
    setupNewDocument(doc);
    QString error;
    if (!doc.saveAs(command.output, &error))
        return command.failure(error);
    return ExitOk;
}

int runImport(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("import", kImportUsage, out, err);
    if (const auto status = command.parse(args, 1, Command::OutputOption))
        return *status;
    if (const auto status = command.checkOutput({QStringLiteral("btl")}))
        return *status;
    const QString &input = command.positional.front();

    document::Document doc;
    setupNewDocument(doc);
    QString error;
    QStringList parameters;
    if (!document::readTsvFile(input, doc.sheet(), error, &parameters))
        return command.failure(error);
    if (!parameters.isEmpty()) {
        doc.parameters = parameters;
        doc.numberFormat = barlist::parameterItem(parameters, barlist::ParamNumberFormat);
    }
    if (!doc.saveAs(command.output, &error))
        return command.failure(error);
    return ExitOk;
}

int runDump(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("dump", kDumpUsage, out, err);
    if (const auto status = command.parse(args, 1, Command::ParamsOption))
        return *status;

    const QString &path = command.positional.front();
    if (isGridFile(path)) {
        if (command.params)
            return command.usageError(QStringLiteral("--params: a grid file has no parameters"));
        grid::GridClass grid;
        QString error;
        if (!readGridFile(path, grid, error))
            return command.failure(error);
        return printSheet(command, out, grid, nullptr);
    }

    document::Document doc;
    const document::ReadResult read = doc.open(path);
    if (read.status == document::ReadStatus::Failed)
        return command.failure(read.error);
    if (read.warning())
        command.warn(read.error);
    return printSheet(command, out, doc.sheet(), command.params ? &doc.parameters : nullptr);
}

} // namespace cli
