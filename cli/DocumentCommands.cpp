/*
 * Holds the new, import and dump sub-commands and their helpers. new and import both start from
 * setupNewDocument and end in save(), which writes to -o. import reads a .tsv or .txt file into
 * fixed columns through Command::openText. Spreadsheets and mapped text files take another path:
 * the workbook is read, pickSheet picks a sheet, applyColumnMap lays the columns from
 * parseColumnMap over the caption row, and the rows are converted. dump prints a bar list's sheet,
 * or the single grid of a .SPC or .Gtp file, as tab-separated text.
 */
#include "Command.h"
#include "Commands.h"

#include "document/Document.h"
#include "document/TsvText.h"
#include "fileio/SafeFile.h"
#include "grid/GridClass.h"
#include "importing/ListImport.h"
#include "library/SpecTable.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace cli {

namespace {

const char *const kNewUsage
    = "usage: bartally-cli new -o FILE.BTL\n"
      "  Writes a new, empty bar list, its column widths from Layout.sys in the program\n"
      "  folder (BARTALLY_HOME when set, else the folder of bartally-cli).\n"
      "  Exit status: 0 success, 1 the file could not be written, 64 wrong usage.\n";

const char *const kImportUsage
    = "usage: bartally-cli import IN.(xlsx|xls|csv|tsv|txt) -o FILE.BTL [--sheet NAME]\n"
      "                           [--map FIELD=COLUMN[,FIELD=COLUMN...]] [--unit mm|m]\n"
      "  Writes a new bar list (as bartally-cli new does) from a spreadsheet or a text file.\n"
      "  .xlsx, .xlsm, .xls, .csv: the caption row is looked for in the first 30 rows of the\n"
      "  sheet (at least three known captions, such as 编号 直径 下料长度), each column goes\n"
      "  into the column its caption names, grades, diameters and lengths are read as a bar\n"
      "  list writes them, and every row is calculated with the unit weights of SteelSpec.SPC\n"
      "  in the program folder. What was left out or could not be read goes to standard error.\n"
      "  --sheet NAME  the worksheet of that name (default: the first with a caption row)\n"
      "  --map FIELD=COLUMN  the column (a letter: A, B, ..., AA) of a field, over the caption\n"
      "      row; FIELD is one of mark member grade diameter length members bars total formula\n"
      "      remarks, and none=COLUMN leaves a column out. May be repeated. Without a caption\n"
      "      row, every row of the sheet is read by the --map columns.\n"
      "  --unit mm|m  the unit of the lengths (default: the caption's (mm) or (m); else\n"
      "      millimetres, unless every length has a fraction and is below 50)\n"
      "  .tsv, .txt without --map: rows 1, 2, ... hold the lines of the file, the fields of a\n"
      "  line going into columns 1, 2, ...; the file is UTF-8 text with lines ending in LF or\n"
      "  CR LF; in a field, \\\\ \\t \\r \\n stand for a backslash, tab, carriage return and\n"
      "  line feed, and any other backslash is kept as it is. A line with more fields than\n"
      "  the sheet has columns is an error. With --map they are read as a spreadsheet.\n"
      "  Exit status: 0 a list was written (also when cells were reported), 1 a file could\n"
      "  not be read or written or no caption row was found, 64 wrong usage.\n";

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
    // QFileInfo::suffix is the text after the last dot, so "A.B.spc" counts and a name "SPC"
    // without a dot does not.
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("spc"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("gtp"), Qt::CaseInsensitive) == 0;
}

bool readGridFile(const QString &path, grid::GridClass &grid, QString &error)
{
    // Every failure returns through this lambda, which puts the path and the reason into `error`
    // and yields false.
    auto fail = [&](const QString &what) {
        error = QStringLiteral("文件 %1 无法读取：%2").arg(path, what);
        return false;
    };
    QByteArray bytes;
    QString why;
    // Grid files get the same size limit as bar lists.
    if (fileio::readFile(path, document::MaxDocumentFileSize, bytes, &why)
        != fileio::ReadFault::None)
        return fail(why);
    // An empty file is refused here, before loadFromBytes sees it.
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
    // This is set before writeTsv, so every line ends in LF alone on Windows too.
    useLineFeeds(out);
    QString error;
    // `parameters` is null for a grid file and for dump without --params.
    if (!document::writeTsv(out, sheet, parameters, error))
        return command.failure(QStringLiteral("writing the output failed: %1").arg(error));
    return ExitOk;
}

// Writes `doc` to the -o of `command`.
int save(const Command &command, document::Document &doc)
{
    QString error;
    // saveAs supplies its own error text, which is printed behind the command's prefix.
    if (!doc.saveAs(command.output, &error))
        return command.failure(error);
    return ExitOk;
}

// The columns --map gives, in the order given: a field's column, or a column left out
// (Field::None).
using ColumnMap = std::vector<std::pair<int, importing::Field>>;

// Reads the values of --map, each a comma-separated list of FIELD=COLUMN. False with the
// fault in `problem`: an unknown field, no column letter, a field or a column given twice.
bool parseColumnMap(const QStringList &values, ColumnMap &map, QString &problem)
{
    using importing::Field;
    // fieldGiven records the fields already mapped. None is never checked against it, so several
    // columns may be left out.
    std::array<bool, importing::FieldCount> fieldGiven {};
    std::vector<int> columnsGiven;
    for (const QString &value : values) {
        // Each --map value is split on commas, so "--map mark=A --map length=E" and "--map
        // mark=A,length=E" give the same map, and spaces around items, keys and letters are
        // trimmed. A trailing comma gives an empty entry with no '=' and is refused.
        for (const QString &item : value.split(u',')) {
            const QString entry = item.trimmed();
            const qsizetype equals = entry.indexOf(u'=');
            if (equals < 0) {
                problem = QStringLiteral("--map wants FIELD=COLUMN, such as mark=A, not \"%1\"")
                              .arg(entry);
                return false;
            }
            const QString key = entry.left(equals).trimmed();
            const QString letters = entry.mid(equals + 1).trimmed();
            const std::optional<Field> field = importing::fieldFromKey(key);
            if (!field) {
                problem = QStringLiteral("--map: unknown field \"%1\"; the fields are mark, "
                                         "member, grade, diameter, length, members, bars, total, "
                                         "formula, remarks, and none to leave a column out")
                              .arg(key);
                return false;
            }
            // A negative index refuses the letters; the message names the last column,
            // importing::MaxColumns - 1, as the upper bound.
            const int column = importing::columnIndex(letters);
            if (column < 0) {
                problem
                    = QStringLiteral("--map %1: \"%2\" is no column letter (A to %3)")
                          .arg(entry, letters, importing::columnName(importing::MaxColumns - 1));
                return false;
            }
            // A column is checked against every earlier entry, None included, so "none=B,mark=B"
            // is refused.
            if (std::find(columnsGiven.begin(), columnsGiven.end(), column) != columnsGiven.end()) {
                problem = QStringLiteral("--map: column %1 given twice")
                              .arg(importing::columnName(column));
                return false;
            }
            if (*field != Field::None && fieldGiven[size_t(*field)]) {
                problem = QStringLiteral("--map: %1 given twice").arg(importing::fieldKey(*field));
                return false;
            }
            fieldGiven[size_t(*field)] = true;
            columnsGiven.push_back(column);
            map.emplace_back(column, *field);
        }
    }
    return true;
}

// Puts the columns of --map over what the caption row named: a field given a column leaves
// the column it had. A length column given so takes the unit its own caption states.
void applyColumnMap(
    const ColumnMap &map, const importing::SourceSheet &sheet, importing::Mapping &mapping)
{
    using importing::Field;
    for (const auto &[column, field] : map) {
        // The field leaves whichever column the caption row gave it. For example, with length
        // found over column E and --map length=B, E becomes None and B becomes Length. A None
        // entry only clears its own column.
        if (field != Field::None)
            std::replace(mapping.fields.begin(), mapping.fields.end(), field, Field::None);
        // A column to the right of every captioned one widens `fields`, and the columns added
        // between are left out.
        if (size_t(column) >= mapping.fields.size())
            mapping.fields.resize(size_t(column) + 1, Field::None);
        mapping.fields[size_t(column)] = field;
        // For a mapped length column, the unit comes from that column's own caption only when the
        // caption names a length. Otherwise it is Auto, including when there is no caption row
        // (headerRow below 0).
        if (field == Field::Length) {
            importing::LengthUnit unit = importing::LengthUnit::Auto;
            if (mapping.headerRow < 0
                || importing::fieldOfCaption(sheet.cell(mapping.headerRow, column), &unit)
                    != Field::Length)
                unit = importing::LengthUnit::Auto;
            mapping.unit = unit;
        }
    }
}

// The sheet --sheet names (its exact name, else one that differs only in letter case), or
// without it the first sheet with a caption row, else the first sheet; null when there is
// none such. `mapping` gets the caption row found on it.
const importing::SourceSheet *pickSheet(const importing::SourceBook &book, const QString &name,
    bool named, std::optional<importing::Mapping> &mapping)
{
    const importing::SourceSheet *picked = nullptr;
    if (named) {
        // Two passes: an exact name anywhere wins over a match in another letter case. Within a
        // pass the first match is kept, because `picked` is set only once.
        for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            for (const importing::SourceSheet &sheet : book.sheets) {
                if (!picked && sheet.name.compare(name, cs) == 0)
                    picked = &sheet;
            }
        }
        // A named sheet is returned even without a caption row; `mapping` then stays empty, and
        // runImport decides from --map.
        if (picked)
            mapping = importing::findHeader(*picked);
        return picked;
    }
    for (const importing::SourceSheet &sheet : book.sheets) {
        // Each sheet's findHeader result is assigned in turn, so when no sheet has a caption row
        // `mapping` ends empty and the first sheet is returned.
        if ((mapping = importing::findHeader(sheet)))
            return &sheet;
    }
    // The result is null only for a workbook without sheets.
    return book.sheets.empty() ? nullptr : &book.sheets.front();
}

} // namespace

int runNew(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("new", kNewUsage, out, err);
    // positional 0: new takes nothing but -o.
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
    const Command::Syntax syntax {.output = Command::Syntax::RequiredOutput,
        .valued = {{"--sheet", "--sheet needs a sheet name"},
            {"--map", "--map needs FIELD=COLUMN, such as mark=A", true},
            {"--unit", "--unit needs mm or m"}}};
    if (const auto status = command.parse(args, syntax))
        return *status;
    ColumnMap map;
    QString problem;
    // This is checked before the input file is touched, so a bad --map is a usage error (64) even
    // when the file is missing.
    if (!parseColumnMap(command.values("--map"), map, problem))
        return command.usageError(problem);
    std::optional<importing::LengthUnit> unit;
    if (command.given("--unit")) {
        const QString text = command.value("--unit");
        if (text == QLatin1String("mm"))
            unit = importing::LengthUnit::Millimetre;
        else if (text == QLatin1String("m"))
            unit = importing::LengthUnit::Metre;
        else
            return command.usageError(QStringLiteral("--unit wants mm or m, not \"%1\"").arg(text));
    }
    const QString &path = command.positional.front();
    const importing::FileType type = importing::fileTypeOf(path);
    // Text files keep their fixed columns unless --map says which column holds what.
    const bool fixedColumns
        = map.empty() && (type == importing::FileType::Tsv || type == importing::FileType::Unknown);
    // For fixed-column text, --sheet and --unit are refused rather than ignored.
    if (fixedColumns && (command.given("--sheet") || unit)) {
        return command.usageError(QStringLiteral(
            "--sheet and --unit apply to a spreadsheet; a .tsv or .txt file is read as one "
            "only with --map"));
    }
    // The output is vetted only after every option check; it must end in .btl and must not be the
    // input.
    if (const auto status = command.checkOutput({QStringLiteral("btl")}))
        return *status;

    document::Document doc;
    // The fixed-column path ends here, with no caption search and no import report.
    if (fixedColumns) {
        if (!command.openText(path, doc))
            return ExitFailure;
        return save(command, doc);
    }

    QString error;
    const std::optional<importing::SourceBook> book = importing::readSourceFile(path, &error);
    if (!book)
        return command.failure(error);
    std::optional<importing::Mapping> mapping;
    const importing::SourceSheet *sheet
        = pickSheet(*book, command.value("--sheet"), command.given("--sheet"), mapping);
    // Without --sheet, a null sheet means the workbook has none. With --sheet, the message lists
    // every sheet's name in quotes.
    if (!sheet) {
        if (!command.given("--sheet"))
            return command.failure(QStringLiteral("文件 %1 中没有工作表").arg(path));
        QStringList names;
        for (const importing::SourceSheet &s : book->sheets)
            names << u"“"_s + s.name + u"”"_s;
        return command.failure(QStringLiteral("文件 %1 中没有名为“%2”的工作表（有：%3）")
                                   .arg(path, command.value("--sheet"), names.join(u"、"_s)));
    }
    // With neither a caption row nor --map the columns are unknown, so the import fails with
    // status 1 and the message suggests --map.
    if (!mapping && map.empty()) {
        const QString where = command.given("--sheet")
            ? QStringLiteral("文件 %1 的工作表“%2”").arg(path, sheet->name)
            : QStringLiteral("文件 %1").arg(path);
        return command.failure(where
            + QStringLiteral("的前 30 行中没有找到标题行（含三个以上已知列名的一行），"
                             "请用 --map 指定各列，例如 --map mark=A,diameter=C,length=E"));
    }
    if (!mapping)
        mapping.emplace(); // no caption row: every row of the sheet is a bar
    // applyColumnMap runs after the caption search, so the --map columns override it. --unit is
    // applied last, so it overrides even a unit taken from a mapped column's caption.
    applyColumnMap(map, *sheet, *mapping);
    if (unit)
        mapping->unit = *unit;

    const importing::ImportResult result = importing::convertRows(*sheet, *mapping);
    // This is a copy that fillDocument receives as a non-const argument, while `result` stays
    // const.
    importing::ImportReport report = result.report;
    // Without a steel table the rows get no unit weights; the report names them.
    grid::GridClass specTable;
    QString tableError;
    // A table that fails to load only warns, and only when it leaves an error text; the list is
    // still written, with whatever fillDocument makes of the empty table.
    if (!library::loadSpecTable(specTable, &tableError) && !tableError.isEmpty())
        command.warn(tableError);
    setupNewDocument(doc);
    importing::fillDocument(doc, result, specTable, report);
    // The note and the report are printed only once the file was written; a failed save returns
    // its status without them.
    if (const int status = save(command, doc); status != ExitOk)
        return status;
    // The book's note, when readSourceFile left one, comes before the report.
    if (!book->note.isEmpty())
        printLine(err, book->note);
    printLine(err, report.text());
    return ExitOk;
}

int runDump(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("dump", kDumpUsage, out, err);
    if (const auto status = command.parse(args, {.flags = {"--params"}}))
        return *status;

    const QString &path = command.positional.front();
    const bool params = command.flag("--params");
    // Grid files are told apart by their suffix alone, before any bytes are read.
    if (isGridFile(path)) {
        // A grid file has no parameters, so --params with it is a usage error rather than ignored.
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
    // Parameters are passed to printSheet only with --params.
    return printSheet(command, out, doc.sheet(), params ? &doc.parameters : nullptr);
}

} // namespace cli
