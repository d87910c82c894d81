/*
 * Runs the built bartally-cli binary as a child process for each case and checks its exit status,
 * standard output, standard error and the files it leaves behind. Helpers in the anonymous
 * namespaces build each case's folder (a saved bar list, text inputs, links, pipes), start the
 * program through runCli with BARTALLY_HOME set to that folder, and split dumps into rows and
 * fields. Most slots come in pairs: an X_data slot fills QtTest rows and X fetches one row per
 * run; "@" and "%" in a row are replaced by the case's temporary folder and the fixture folder
 * before the run. Some cases constrain the child: onFullDisk lowers its file size limit,
 * fullOutput sends its standard output to /dev/full, and killedWriterLeavesNothing kills it
 * part-way. Each case makes its own QTemporaryDir, so no files carry over between rows.
 */
#include "barlist/Columns.h"
#include "document/Document.h"
#include "grid/GridClass.h"

#include "ForgedFiles.h"
#include "fileio/TextCodec.h"

#include <QDir>
#include <QImage>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

// Runs the real bartally-cli and checks what a script would see.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    // Each X_data slot fills the rows that QtTest feeds, one at a time, to the slot X declared
    // after it.
    void calc_data();
    void calc();
    void newDocument();
    void newDocumentLayout();
    void importCells_data();
    void importCells();
    void importRowCount_data();
    void importRowCount();
    void importSpreadsheet_data();
    void importSpreadsheet();
    void dumpMissingParameters_data();
    void dumpMissingParameters();
    void dumpGridFile_data();
    void dumpGridFile();
    void recalcText_data();
    void recalcText();
    void recalcDocument();
    void recalcReadErrors_data();
    void recalcReadErrors();
    void shapesListed();
    void shapeFilledIn_data();
    void shapeFilledIn();
    void shapePicture();
    void shapeIntoList();
    void exportBvbs_data();
    void exportBvbs();
    void errors_data();
    void errors();
    void fullDisk_data();
    void fullDisk();
    void fullOutput_data();
    void fullOutput();
    void outputsRefused_data();
    void outputsRefused();
    void outputThroughLink_data();
    void outputThroughLink();
    void longOutputName();
    void dumpReadBack();
    void killedWriterLeavesNothing_data();
    void killedWriterLeavesNothing();
};

namespace {

// Outcome of one run; a default-built Run (status -1, both outputs empty) stands for a run that
// did not end normally, and no expected status in these tests is -1.
struct Run
{
    int status = -1; // -1: crashed or hung
    // Every byte the program wrote to standard output, read in one piece after it exited.
    QByteArray out;
    QByteArray err;
};

// Runs with BARTALLY_HOME set to `home`, so no Layout.sys beside the binary counts.
// `prepare` may change the process before it starts.
Run runCli(const QStringList &args, const QString &home,
    const std::function<void(QProcess &)> &prepare = {})
{
    QProcess process;
    // Starts from the test's own environment, so PATH and any sanitizer options still reach the
    // child, and only BARTALLY_HOME is replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BARTALLY_HOME"), home);
    process.setProcessEnvironment(environment);
    // Called after the environment is set, so a prepare function that reads processEnvironment(),
    // as onFullDisk does, keeps BARTALLY_HOME and adds to it.
    if (prepare)
        prepare(process);
    process.start(QStringLiteral(BARTALLY_CLI), args);
    // A run still going after 60 s, or ended by a signal, returns the default Run, whose status -1
    // then fails the caller's status comparison.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    // Both channels are read whole after exit, from what QProcess buffered while waiting.
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// The program runs as on a full disk: no file of its may grow beyond 64 bytes (a write
// past that fails with EFBIG, SIGXFSZ ignored). Its pipes are not files and stay open.
void onFullDisk(QProcess &process)
{
    // In a sanitizer build the leak checker's own tracer can die under the file size limit
    // and abort a run that did everything right; leaks are checked by every other run.
    QProcessEnvironment environment = process.processEnvironment();
    // Appends to any ASAN_OPTIONS already set, with ':' as the separator; with none set the value
    // becomes just detect_leaks=0.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
        asan + (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(environment);
    // The modifier runs in the child after fork and before exec, so the limit binds the program
    // and not the test process.
    process.setChildProcessModifier([] {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // process, so the program lives to report the error.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit {};
        // Only the soft limit is lowered below; the hard limit read here is written back
        // unchanged.
        getrlimit(RLIMIT_FSIZE, &limit);
        // With 64 bytes, an output longer than that fails part-way through its writes.
        limit.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &limit);
    });
}

// The test's folder with a new bar list in.BTL; "@" in `args` comes to stand for it.
// Returns the folder with a slash after it, or an empty text when the list was not saved.
QString folderWithList(const QTemporaryDir &dir, QStringList &args)
{
    // The trailing slash lets "@name" in an argument become folder/name by plain text replacement.
    const QString folder = dir.path() + u'/';
    document::Document doc;
    doc.setupNew({}, {});
    // Short-circuit order: with an invalid folder no save is tried; either failure gives an empty
    // text, which callers check with QVERIFY.
    if (!dir.isValid() || !doc.saveAs(folder + "in.BTL"))
        return {};
    // Arguments are rewritten only after a successful save, so on failure they still hold "@".
    for (QString &arg : args)
        arg.replace(u'@', folder);
    return folder;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opens and every byte is written; WriteOnly truncates, so an existing
    // file ends up holding exactly `bytes`.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A dump line of the 19-column sheet whose columns 1, 2, ... hold `fields` (TSV).
QByteArray dumpLine(const QByteArray &fields)
{
    // A dumped row has 19 fields: the empty column 0, then `fields`, padded to 18 tabs in all.
    // Example: "A1" has no tab, so 1 + 0 + 17 = 18 tabs; "a\tb" gets 1 + 1 + 16.
    return '\t' + fields + QByteArray(17 - fields.count('\t'), '\t');
}

// A TSV line whose fields go to the given columns (from column 1), the others empty.
QByteArray tsvLine(const QMap<int, QByteArray> &fields)
{
    // Seventeen entries, one per column 1 to 17, so keys must lie in 1 to 17; key k goes to index
    // k - 1, and 17 fields join with 16 tabs before the line break.
    QByteArrayList line(17);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        line[it.key() - 1] = it.value();
    return line.join('\t') + '\n';
}

// Dumped text as cells: lines, then fields.
QList<QByteArrayList> dumpedCells(const QByteArray &text)
{
    // Text that ends with a line break yields a last row holding one empty field; callers count it
    // in their expected sizes.
    QList<QByteArrayList> rows;
    for (const QByteArray &line : text.split('\n'))
        rows << line.split('\t');
    return rows;
}

} // namespace

void TestCli::calc_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // start of standard error

    // An empty err means standard error must be empty; otherwise it need only start with err.
    auto row = [](const char *name, const QStringList &args, int status, const char *out,
                   const char *err) {
        QTest::newRow(name) << args << status << QString::fromUtf8(out) << QString::fromUtf8(err);
    };
    row("value", {"calc", "1+2*3"}, 0, "7\n", "");
    row("fraction", {"calc", "1/2"}, 0, "0.5\n", "");
    // The printed 4.60517018598809 is ln 100, so log is the natural logarithm here, shown with 15
    // significant digits.
    row("fifteen digits", {"calc", "log(100)"}, 0, "4.60517018598809\n", "");
    // Names match without regard to case: L1 is used as l1, giving 1500 * 2 + 1 = 3001.
    row("variables", {"calc", "--var", "L1=1500", "--var", "b=2", "l1*b+1"}, 0, "3001\n", "");
    // With a name given twice the first --var wins: L1=2 before l1=5 gives 2.
    row("first of equal names", {"calc", "--var", "L1=2", "--var", "l1=5", "l1"}, 0, "2\n", "");
    row("format", {"calc", "--format", "0.000", "2.0045"}, 0, "2.005\n", "");
    // -0.0004 rounds to zero under 0.### and prints as 0, with no minus sign.
    row("format of a negative zero", {"calc", "--format", "0.###", "--", "-0.0004"}, 0, "0\n", "");
    // After --, a leading minus is part of the formula; -2^2 gives 4, so the minus applies before
    // ^.
    row("formula with minus after --", {"calc", "--", "-2^2"}, 0, "4\n", "");
    // Options may follow the formula.
    row("options after the formula", {"calc", "x*2", "--var", "x=4"}, 0, "8\n", "");
    row("negative variable value", {"calc", "--var", "x=-2", "x*2"}, 0, "-4\n", "");
    // Status 2 is for a formula that does not parse, 3 for one that parses but cannot be evaluated
    // (1/0, an unknown name), 64 for a wrong command line.
    row("syntax error", {"calc", "2^-1"}, 2, "", "公式错误\n");
    row("number error", {"calc", "2."}, 2, "", "错误的号码？\n");
    row("evaluation failure", {"calc", "1/0"}, 3, "", "计算失败");
    row("unknown variable", {"calc", "x+1"}, 3, "", "计算失败");
    // Without --, a leading "-" is read as an option.
    row("formula with minus without --", {"calc", "-2^2"}, 64, "",
        "bartally-cli calc: unknown option");
    row("no formula", {"calc"}, 64, "", "bartally-cli calc: give exactly one formula");
    row("two formulas", {"calc", "1", "2"}, 64, "", "bartally-cli calc: give exactly one formula");
    row("variable without value", {"calc", "--var", "x", "x"}, 64, "",
        "bartally-cli calc: --var wants");
    // 1,5 is refused as a number: a decimal comma is not accepted.
    row("variable not a number", {"calc", "--var", "x=1,5", "x"}, 64, "",
        "bartally-cli calc: --var wants");
    row("option without value", {"calc", "1", "--format"}, 64, "",
        "bartally-cli calc: --format needs");
    row("format without value", {"calc", "--format"}, 64, "", "bartally-cli calc: --format needs");
    row("no command", {}, 64, "", "usage: bartally-cli");
    row("unknown command", {"frobnicate"}, 64, "", "bartally-cli: unknown command");
}

// Runs the binary directly, without runCli or a temporary home, since calc cases only pass
// arguments.
void TestCli::calc()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcess process;
    process.start(QStringLiteral(BARTALLY_CLI), args);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QString standardError = QString::fromUtf8(process.readAllStandardError());
    // Standard error is matched by its start only, so text after the expected part is free.
    QVERIFY2(err.isEmpty() ? standardError.isEmpty() : standardError.startsWith(err),
        qPrintable(standardError));
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), out);
    QCOMPARE(process.exitCode(), status);
}

void TestCli::newDocument()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("new.BTL"));
    // On success, new writes nothing to either stream.
    const Run made = runCli({"new", "-o", file}, dir.path());
    QCOMPARE(made.err, QByteArray());
    QCOMPARE(made.out, QByteArray());
    QCOMPARE(made.status, 0);

    QStringList captions;
    // The dump starts with the system caption of every column, joined by tabs.
    for (int c = 0; c < barlist::SystemColumnCount; ++c)
        captions << barlist::systemCaption(c);
    QByteArray expected = captions.join(u'\t').toUtf8() + '\n';
    // A new sheet has 50 empty rows, each dumped as 19 empty fields.
    for (int row = 1; row <= 50; ++row)
        expected += dumpLine({}) + '\n';
    // --params adds a [params] section with one parameter per line; these are the values of a new
    // document.
    expected += "[params]\n\n\n\n钢筋断料明细表\n0\n0\n0\n0.000\n";
    const Run dumped = runCli({"dump", file, "--params"}, dir.path());
    QCOMPARE(dumped.err, QByteArray());
    QCOMPARE(dumped.out, expected);
    QCOMPARE(dumped.status, 0);
}

void TestCli::newDocumentLayout()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList layout;
    // Values 31, 32, ... so a width that comes from Layout.sys can be told apart from the built-in
    // 60, checked for column 1 below.
    for (int line = 0; line < document::LayoutLineCount; ++line)
        layout << QString::number(31 + line);
    QVERIFY(document::writeLayoutFile(dir.filePath(QStringLiteral("Layout.sys")), layout));
    QTemporaryDir bare; // no Layout.sys: the built-in widths

    // The same output path is written twice: once with a home holding Layout.sys, once with a bare
    // home; BARTALLY_HOME alone decides which widths the new list gets.
    for (const auto &[home, homeLayout] :
        {std::pair {dir.path(), layout}, std::pair {bare.path(), QStringList()}}) {
        const QString file = dir.filePath(QStringLiteral("new.BTL"));
        QCOMPARE(runCli({"new", "-o", file}, home).status, 0);
        document::Document doc;
        QVERIFY(doc.open(file).ok());
        grid::GridClass expected;
        // The expected widths come from setupNewSheet with the same layout lines, so no width
        // table is repeated here.
        document::setupNewSheet(expected, {}, homeLayout);
        for (int c = 0; c < barlist::SystemColumnCount; ++c)
            QCOMPARE(doc.sheet().columnWidth(c), expected.columnWidth(c));
        // One plain number as well: column 1 is 60 wide by default and 31 with the written layout.
        QCOMPARE(doc.sheet().columnWidth(1), homeLayout.isEmpty() ? 60 : 31);
    }
}

void TestCli::importCells_data()
{
    QTest::addColumn<QByteArray>("tsv");
    QTest::addColumn<QByteArrayList>("rows"); // dumped rows 1, 2, ... from column 1 on
    QTest::addColumn<QStringList>("firstRow"); // texts of row 1 as stored

    const QByteArray escapes = "a\\tb\tline1\\nline2\tcr\\rhere\tback\\\\slash\t钢筋 Φ12 ∑";
    QTest::newRow("escapes and Chinese")
        << escapes + '\n'
        << QByteArrayList {escapes}
        << QStringList {"a\tb", "line1\nline2", "cr\rhere", "back\\slash", "钢筋 Φ12 ∑"};
    // An unknown escape keeps its backslash, and so does a backslash at the end of the file; dump
    // then doubles each backslash.
    QTest::newRow("unknown escapes stay")
        << QByteArray("C:\\path\\x\tend\\") << QByteArrayList {"C:\\\\path\\\\x\tend\\\\"}
        << QStringList {"C:\\path\\x", "end\\"};
    QTest::newRow("characters beyond the BMP")
        << QByteArray("\xf0\x9d\x90\x80\t\xf0\x9f\x98\x80")
        << QByteArrayList {"\xf0\x9d\x90\x80\t\xf0\x9f\x98\x80"}
        << QStringList {
               QString::fromUtf8("\xf0\x9d\x90\x80"), QString::fromUtf8("\xf0\x9f\x98\x80")};
    // A leading UTF-8 BOM is dropped, and CR LF counts as one line end.
    QTest::newRow("BOM and CR LF") << QByteArray("\xef\xbb\xbf"
                                                 "a\tb\r\nc\r\n")
                                   << QByteArrayList {"a\tb", "c"} << QStringList {"a", "b"};
    // Only LF ends a line; a CR anywhere else stays in the text and dumps as \r.
    QTest::newRow("a lone CR is text")
        << QByteArray("a\rb\nc\r") << QByteArrayList {"a\\rb", "c\\r"} << QStringList {"a\rb"};
    // Empty lines become empty rows, so input line n stays sheet row n.
    QTest::newRow("empty lines and fields")
        << QByteArray("\t\tx\n\n\t\nlast") << QByteArrayList {"\t\tx", "", "\t", "last"}
        << QStringList {"", "", "x"};
    // Eighteen fields fill columns 1 to 18, the most a text row takes (recalcReadErrors refuses
    // more).
    QTest::newRow("every column")
        << QByteArray("1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\n")
        << QByteArrayList {"1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18"}
        << QStringList {"1", "2", "3"};
    // An empty file still imports, as a list whose rows are all empty.
    QTest::newRow("empty file") << QByteArray() << QByteArrayList {} << QStringList {""};
}

void TestCli::importCells()
{
    QFETCH(QByteArray, tsv);
    QFETCH(QByteArrayList, rows);
    QFETCH(QStringList, firstRow);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString input = dir.filePath(QStringLiteral("in.tsv"));
    const QString file = dir.filePath(QStringLiteral("out.BTL"));
    QVERIFY(writeFile(input, tsv));
    const Run imported = runCli({"import", input, "-o", file}, dir.path());
    QCOMPARE(imported.err, QByteArray());
    QCOMPARE(imported.status, 0);

    document::Document doc;
    QVERIFY(doc.open(file).ok());
    // Checked in the saved document, so escapes are seen as stored rather than as dumped.
    for (int c = 0; c < firstRow.size(); ++c)
        QCOMPARE(doc.sheet().text(c + 1, 1), firstRow[c]);

    const Run dumped = runCli({"dump", file}, dir.path());
    QCOMPARE(dumped.status, 0);
    const QByteArrayList lines = dumped.out.split('\n');
    QCOMPARE(lines.size(), 52); // 51 rows, then what follows the last line break
    // Rows past the input must dump empty; with up to 50 input lines the new sheet keeps its 50
    // rows.
    for (int row = 1; row <= 50; ++row)
        QCOMPARE(lines[row], dumpLine(row <= rows.size() ? rows[row - 1] : QByteArray()));
}

void TestCli::importRowCount_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("rows");
    // rows counts dump lines before the final break: the caption row plus one per sheet row. 50
    // lines fit the 50 rows (51 lines); 51 lines make 51 rows (52); 120 make 120 (121).
    QTest::newRow("50 lines fit the new sheet") << 50 << 51;
    QTest::newRow("51 lines") << 51 << 52;
    QTest::newRow("120 lines") << 120 << 121;
}

void TestCli::importRowCount()
{
    QFETCH(int, lines);
    QFETCH(int, rows);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray tsv;
    for (int line = 1; line <= lines; ++line)
        tsv += "m" + QByteArray::number(line) + "\tb\n";
    const QString input = dir.filePath(QStringLiteral("in.tsv"));
    const QString file = dir.filePath(QStringLiteral("out.BTL"));
    QVERIFY(writeFile(input, tsv));
    QCOMPARE(runCli({"import", input, "-o", file}, dir.path()).status, 0);

    const Run dumped = runCli({"dump", file}, dir.path());
    QCOMPARE(dumped.status, 0);
    const QByteArrayList dumpedLines = dumped.out.split('\n');
    // split gives one piece more than there are line breaks.
    QCOMPARE(dumpedLines.size(), rows + 1);
    // Index 0 holds the captions, so dumpedLines[lines] is the last sheet row, which must hold the
    // last input line.
    QCOMPARE(dumpedLines[lines], dumpLine("m" + QByteArray::number(lines) + "\tb"));
}

// One expected cell of the saved list, read back with text(column, row).
struct ListCell
{
    int row;
    int column;
    QString text;
};
using ListCells = QList<ListCell>;
// Lets QtTest keep a ListCells value in a data column.
Q_DECLARE_METATYPE(ListCells)

// A spreadsheet or a text file read the spreadsheet way: what the list holds, what standard
// error reports, and the status. "%" in `input` stands for the fixture folder, "@" for the
// test's folder (where `bytes`, when given, are written to `input` first).
void TestCli::importSpreadsheet_data()
{
    using namespace barlist;
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("err"); // each is in standard error
    QTest::addColumn<ListCells>("cells"); // of the written list; none written when status != 0

    // Grades are stored as single private-use characters, one per grade, not as their names.
    const QString hrb400 = QString(QChar(0xE002));
    const QString hpb300 = QString(QChar(0xE000));
    // A null QByteArray: importSpreadsheet writes no input for such rows, which use a fixture or
    // need the file to be missing.
    const QByteArray none;
    // The openpyxl and LibreOffice workbooks: captions on row 3 under a title, the unit in
    // the length caption, an empty row and a total row left out, a bad diameter reported.
    const ListCells fixtureList {{1, ColMark, u"1"_s}, {1, ColMember, u"KL1"_s},
        {1, ColGrade, hrb400}, {1, ColDiameter, u"25"_s}, {1, ColFormula, u"6000"_s},
        {1, ColUnitWeight, u"3.85"_s}, {1, ColLength, u"6.000"_s}, {1, ColTotalBars, u"8"_s},
        {1, ColWeight, u"184.8"_s}, {3, ColGrade, hpb300}, {3, ColTotalBars, u"90"_s},
        {3, ColRemarks, u"箍筋"_s}, {5, ColDiameter, u"abc"_s}, {6, ColMark, QString()}};
    // Each string only has to appear somewhere in standard error.
    const QStringList fixtureReport {u"导入钢筋 5 行。"_s, u"空行 1 行，合计、小计行 1 行"_s,
        u"第 8 行 直径“abc”不是直径"_s};
    // Both workbook formats must give the same list and the same report.
    QTest::newRow("xlsx") << u"%/list.xlsx"_s << none << QStringList {} << 0 << fixtureReport
                          << fixtureList;
    QTest::newRow("xls") << u"%/list.xls"_s << none << QStringList {} << 0 << fixtureReport
                         << fixtureList;
    // The first sheet has no captions; the list on the second has lengths in metres.
    QTest::newRow("first sheet with captions, metres guessed")
        << u"%/notes-first.xlsx"_s << none << QStringList {} << 0
        << QStringList {u"导入钢筋 2 行。"_s, u"已按米读入"_s}
        << ListCells {{1, ColFormula, u"6500"_s}, {1, ColMembers, u"1"_s},
               {1, ColBarsPerMember, u"10"_s}, {1, ColWeight, u"57.72"_s},
               {2, ColFormula, u"1250"_s}, {2, ColUnitWeight, u"0.395"_s}};
    // --unit mm overrides the metre guess, so 6.5 is stored as 6.5.
    QTest::newRow("--unit mm over the guess")
        << u"%/notes-first.xlsx"_s << none << QStringList {"--unit", "mm"} << 0
        << QStringList {u"导入钢筋 2 行。"_s} << ListCells {{1, ColFormula, u"6.5"_s}};
    // --sheet picks the sheet by name; that sheet has no caption row, so --map supplies the
    // column.
    QTest::newRow("--sheet with --map on a sheet without captions")
        << u"%/notes-first.xlsx"_s << none << QStringList {"--sheet", "说明", "--map", "remarks=A"}
        << 0 << QStringList {u"导入钢筋 1 行。"_s}
        << ListCells {{1, ColRemarks, u"本表由施工单位提供"_s}, {2, ColRemarks, QString()}};
    // Without --map the same sheet is refused with status 1, and the message suggests --map.
    QTest::newRow("--sheet without captions")
        << u"%/notes-first.xlsx"_s << none << QStringList {"--sheet", "说明"} << 1
        << QStringList {u"bartally-cli import: 文件 %/notes-first.xlsx 的工作表“说明”的前 30 "
                        u"行中没有找到标题行"_s,
               u"请用 --map 指定各列"_s}
        << ListCells {};
    // The message lists the sheet names the workbook does have.
    QTest::newRow("--sheet that is not there")
        << u"%/list.xlsx"_s << none << QStringList {"--sheet", "Sheet1"} << 1
        << QStringList {u"中没有名为“Sheet1”的工作表（有：“下料单”、“说明”）"_s} << ListCells {};

    // GBK text, semicolons, the unit in the caption; a grade written with the diameter.
    const QByteArray gbk = fileio::encodeText(
        u"编号;直径;长度(m);根数;备注\n1;C12;6.5;10;梁\n2;Φ8;1.2;4;\n合计;;;14;\n"_s);
    // The lengths are in metres by the "(m)" caption: 6.5 becomes 6500. "C12" gives the grade and
    // diameter 12, "Φ8" the other grade, and the total row leaves row 3 empty.
    QTest::newRow("csv in GBK") << u"@/in.csv"_s << gbk << QStringList {} << 0
                                << QStringList {u"文字编码：GBK"_s, u"导入钢筋 2 行。"_s}
                                << ListCells {{1, ColGrade, hrb400}, {1, ColDiameter, u"12"_s},
                                       {1, ColFormula, u"6500"_s}, {1, ColRemarks, u"梁"_s},
                                       {2, ColGrade, hpb300}, {2, ColFormula, u"1200"_s},
                                       {3, ColMark, QString()}};
    // --map moves the length to column D and leaves C, the caption's choice, out.
    const QByteArray twoLengths = "编号,直径,长度,净长,根数\n1,12,9000,6000,3\n";
    // Only the mapped field moves; the other columns are still placed by their captions.
    QTest::newRow("--map over the captions")
        << u"@/in.csv"_s << twoLengths << QStringList {"--map", "length=D"} << 0
        << QStringList {u"导入钢筋 1 行。"_s} << ListCells {{1, ColFormula, u"6000"_s}};
    // none=B drops the diameter column, and bars=e (column E, lower case) is read as bars per
    // member, which leaves members empty.
    QTest::newRow("--map none leaves a column out, --map repeated")
        << u"@/in.csv"_s << twoLengths << QStringList {"--map", "none=B", "--map", "bars=e"} << 0
        << QStringList {u"导入钢筋 1 行。"_s}
        << ListCells {{1, ColMark, u"1"_s}, {1, ColDiameter, QString()},
               {1, ColFormula, u"9000"_s}, {1, ColMembers, QString()},
               {1, ColBarsPerMember, u"3"_s}};
    // Lengths from the caption column read as metres: 9000 becomes 9000000 mm; no report lines are
    // required.
    QTest::newRow("--unit m") << u"@/in.csv"_s << twoLengths << QStringList {"--unit", "m"} << 0
                              << QStringList {} << ListCells {{1, ColFormula, u"9000000"_s}};
    const QByteArray noCaptions = "1,12,6000,3\n2,14,5000,2\n";
    // Without a caption row and without --map the import stops with status 1.
    QTest::newRow("no captions") << u"@/in.csv"_s << noCaptions << QStringList {} << 1
                                 << QStringList {u"没有找到标题行"_s, u"请用 --map 指定各列"_s}
                                 << ListCells {};
    // Column letters are case-blind (mark=a), and total= fills the total bars column.
    QTest::newRow("no captions, --map")
        << u"@/in.csv"_s << noCaptions
        << QStringList {"--map", "mark=a,diameter=B,length=C,total=D"} << 0
        << QStringList {u"导入钢筋 2 行。"_s}
        << ListCells {{1, ColMark, u"1"_s}, {1, ColTotalBars, u"3"_s}, {2, ColFormula, u"5000"_s}};
    // A text file goes the spreadsheet way only with --map.
    QTest::newRow("tsv with --map") << u"@/in.tsv"_s << QByteArray("编号\t直径\t长度\n7\t16\t2500\n")
                                    << QStringList {"--map", "remarks=C"} << 0
                                    << QStringList {u"导入钢筋 1 行。"_s}
                                    << ListCells {{1, ColMark, u"7"_s}, {1, ColRemarks, u"2500"_s},
                                           {1, ColFormula, QString()}};

    // Files that cannot be read: refused quickly, the file and the reason named.
    QTest::newRow("zip bomb") << u"%/bomb.xlsx"_s << none << QStringList {} << 1
                              << QStringList {u"bartally-cli import: 文件 bomb.xlsx 无法导入："_s,
                                     u"超过 256 MB"_s}
                              << ListCells {};
    // The content decides, not the suffix: text under a .xlsx name is refused.
    QTest::newRow("text named .xlsx") << u"@/in.xlsx"_s << QByteArray("编号,直径,长度\n") << QStringList {}
                                      << 1 << QStringList {u"文件 in.xlsx 无法导入：不是有效的 .xlsx"_s}
                                      << ListCells {};
    QTest::newRow("missing file") << u"@/none.xls"_s << none << QStringList {} << 1
                                  << QStringList {u"文件 none.xls 无法导入：文件不存在"_s} << ListCells {};
    // A suffix that is neither text nor a known workbook is refused even with --map.
    QTest::newRow("unknown type with --map") << u"@/in.ods"_s << QByteArray("x")
                                             << QStringList {"--map", "mark=A"} << 1
                                             << QStringList {u"不是可以导入的文件类型"_s}
                                             << ListCells {};
}

void TestCli::importSpreadsheet()
{
    QFETCH(QString, input);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QStringList, err);
    QFETCH(ListCells, cells);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Each run gets SteelSpec.SPC, copied from BARTALLY_SPEC, in the folder BARTALLY_HOME points
    // at.
    QVERIFY(QFile::copy(QStringLiteral(BARTALLY_SPEC), dir.filePath(u"SteelSpec.SPC"_s)));
    const QString fixtures = QStringLiteral(BARTALLY_IMPORT_DATA);
    input.replace(u'%', fixtures).replace(u'@', dir.path());
    // Only rows with bytes write the input; a null value leaves a fixture in use or the named file
    // missing.
    if (!bytes.isNull())
        QVERIFY(writeFile(input, bytes));
    const QString file = dir.filePath(u"out.BTL"_s);

    // The timer spans the whole run, so an import that takes too long, even one that fails, breaks
    // the 10 s check below.
    QElapsedTimer clock;
    clock.start();
    const Run run = runCli(QStringList {"import", input, "-o", file} + options, dir.path());
    const QString standardError = QString::fromUtf8(run.err);
    // part is a copy, so replacing "%" in it leaves the fetched list as it was.
    for (QString part : err)
        QVERIFY2(standardError.contains(part.replace(u'%', fixtures)), qPrintable(standardError));
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.status, status);
    QVERIFY(clock.elapsed() < 10'000);
    // A failed import must not leave out.BTL behind.
    if (status != 0) {
        QVERIFY(!QFile::exists(file));
        return;
    }
    document::Document doc;
    QVERIFY(doc.open(file).ok());
    for (const ListCell &cell : cells)
        QCOMPARE(doc.sheet().text(cell.column, cell.row), cell.text);
}

void TestCli::dumpMissingParameters_data()
{
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QByteArray>("after"); // bytes after the parameter list
    QTest::addColumn<QString>("warning");
    // All parameters of a new document, so the second row differs from a whole file only by its
    // trailing bytes.
    const QStringList all = barlist::DocumentParameters::forNewDocument().items();
    // Only the first parameter is written; the warning says the parameters are incomplete.
    QTest::newRow("parameters missing")
        << QStringList {"工程"} << QByteArray() << u" 的工程参数不完整"_s;
    // "JUNK" is 4 bytes, matching the count in the warning.
    QTest::newRow("bytes after the parameters")
        << all << QByteArray("JUNK") << u" 在工程参数之后还有 4 字节不明数据"_s;
}

// The file is read and printed; what is wrong with it goes to standard error.
void TestCli::dumpMissingParameters()
{
    QFETCH(QStringList, parameters);
    QFETCH(QByteArray, after);
    QFETCH(QString, warning);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    grid::GridClass sheet;
    document::setupNewSheet(sheet, {}, {});
    sheet.setText(1, 1, QStringLiteral("A1"));
    const QString file = dir.filePath(QStringLiteral("short.BTL"));
    // documentBytes builds a list file from the sheet and the given parameters; `after` is
    // appended raw.
    QVERIFY(writeFile(file, document::documentBytes(sheet, barlist::DocumentParameters::fromItems(parameters)) + after));

    const Run dumped = runCli({"dump", "--params", file}, dir.path());
    // The warning starts right after the command prefix and the file name.
    QVERIFY2(dumped.err.startsWith(
                 (QStringLiteral("bartally-cli dump: 文件 %1").arg(file) + warning).toUtf8()),
        dumped.err.constData());
    // Despite the warning, row 1 is printed with A1 in column 1.
    QVERIFY(dumped.out.contains('\n' + dumpLine("A1") + '\n'));
    // Only the parameters present are printed after [params].
    QVERIFY(dumped.out.endsWith("\n[params]\n" + parameters.join(u'\n').toUtf8() + '\n'));
    // A warning alone does not fail the command.
    QCOMPARE(dumped.status, 0);
}

void TestCli::dumpGridFile_data()
{
    QTest::addColumn<QString>("name"); // the generated table is dumped under this name

    // An empty name dumps BARTALLY_SPEC where it is; the other rows copy it under a lower-case
    // .spc and a .gTP name, and it must be read as a grid file either way.
    QTest::newRow("the shipped table") << QString();
    QTest::newRow("extension in lower case") << "steel.spc";
    QTest::newRow("tag template extension") << "SteelCard.gTP";
}

void TestCli::dumpGridFile()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString file = QStringLiteral(BARTALLY_SPEC);
    if (!name.isEmpty()) {
        QVERIFY(QFile::copy(file, dir.filePath(name)));
        file = dir.filePath(name);
    }

    const Run dumped = runCli({"dump", file}, dir.path());
    QCOMPARE(dumped.err, QByteArray());
    QCOMPARE(dumped.status, 0);
    const QList<QByteArrayList> rows = dumpedCells(dumped.out);
    // A grid file dumps its own captions, not those of a bar list.
    QCOMPARE(rows.first(), QByteArrayList({"序号", "编号", "名称", "比重", "备注", "类型"}));
    const QByteArray symbol25 = QStringLiteral("\uE00225").toUtf8(); // HRB400, 25 mm
    QVERIFY(rows.contains(QByteArrayList({"", "C25", symbol25, "3.85", "HRB400", "3"})));
    QCOMPARE(rows.last(), QByteArrayList {""}); // the output ends with a line break
}

// Expected text at a row and field index of recalc output; row 0 is the caption row and field 0
// the first column.
struct RecalcCell
{
    int row;
    int column;
    QByteArray text;
};
using RecalcCells = QList<RecalcCell>;
Q_DECLARE_METATYPE(RecalcCells)

void TestCli::recalcText_data()
{
    QTest::addColumn<QByteArray>("tsv");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("rows"); // printed after the caption row
    QTest::addColumn<RecalcCells>("expected");

    // Columns: 1 mark, 4 diameter, 6 formula, 7 length, 8 members, 9 bars per member,
    // 10 total bars, 11 weight, 12 remarks, 13 name, 14 unit weight, 16 joints per bar,
    // 17 total joints.
    const QByteArray sheet = tsvLine({{1, "A1"}, {4, "25"}, {6, "6000+12.5*d"}, {8, "2"}, {9, "3"},
                                 {13, "L1"}, {14, "3.85"}, {16, "1"}})
        + tsvLine({{1, "A2"}, {6, "L1+500"}, {9, "2"}, {14, "2"}})
        + tsvLine({{1, "A3"}, {6, "sum(L)"}}) + tsvLine({{1, "*"}, {6, "1000"}, {7, "5.000"}})
        + tsvLine({{1, "A5"}, {6, "1/0"}, {7, "9.000"}});
    // Row 1: d = 25 gives 6000 + 312.5 = 6312.5 mm, length 6.313; bars 2 * 3 = 6; weight 6.313 * 6
    // * 3.85 = 145.83; joints 1 * 6. Row 2 reads L1: 6812.5 gives 6.813, and empty members still
    // give 2 bars, 6.813 * 2 * 2 = 27.252. sum is stored as SUM; a "*" row and a failing row get
    // their length cleared, the latter with a message in remarks.
    QTest::newRow("lengths, names and totals")
        << sheet << QStringList() << 50
        << RecalcCells {{1, 7, "6.313"}, {1, 10, "6"}, {1, 11, "145.83"}, {1, 17, "6"},
               {2, 7, "6.813"}, {2, 10, "2"}, {2, 11, "27.252"}, {3, 6, "SUM(L)"}, {3, 7, "6.313"},
               {4, 7, ""}, {5, 7, ""}, {5, 12, "公式错误"}};
    // The weight uses the length as printed: 6.31 * 6 * 3.85 = 145.761.
    QTest::newRow("number format")
        << sheet << QStringList {"--format", "0.##"} << 50
        << RecalcCells {{1, 7, "6.31"}, {1, 11, "145.761"}, {2, 7, "6.81"}, {3, 7, "6.31"}};
    // A formula on row 45 of the 50-row sheet leads to 60 printed rows.
    QTest::newRow("rows appended near the end")
        << QByteArray(44, '\n') + tsvLine({{6, "1000"}}) << QStringList() << 60
        << RecalcCells {{45, 7, "1.000"}};
}

void TestCli::recalcText()
{
    QFETCH(QByteArray, tsv);
    QFETCH(QStringList, options);
    QFETCH(int, rows);
    QFETCH(RecalcCells, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString input = dir.filePath(QStringLiteral("in.tsv"));
    QVERIFY(writeFile(input, tsv));
    const Run run = runCli(QStringList {"recalc", input} + options, dir.path());
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.status, 0);

    const QList<QByteArrayList> cells = dumpedCells(run.out);
    QCOMPARE(cells.size(), rows + 2); // the caption row, then what follows the last break
    QVERIFY(run.out.endsWith('\n'));
    for (const RecalcCell &cell : expected) {
        // Every checked row must hold all 19 fields before a column is indexed.
        QCOMPARE(cells[cell.row].size(), 19);
        QVERIFY2(cells[cell.row][cell.column] == cell.text,
            qPrintable(QStringLiteral("row %1 column %2: \"%3\"")
                           .arg(cell.row)
                           .arg(cell.column)
                           .arg(QString::fromUtf8(cells[cell.row][cell.column]))));
    }
}

void TestCli::recalcDocument()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    document::Document doc;
    doc.setupNew({}, {});
    doc.parameters.project = QStringLiteral("工程");
    doc.parameters.numberFormat = QStringLiteral("0.###");
    grid::GridClass &sheet = doc.sheet();
    sheet.beginUpdate();
    // Row 1, 2000+500 named L1 with unit weight 2, gives length 2.5 and weight 2.5 * 2 = 5; row 2,
    // L1*2, gives 5000 mm, printed 5 under 0.###.
    sheet.setText(barlist::ColFormula, 1, QStringLiteral("2000+500"));
    sheet.setText(barlist::ColVariable, 1, QStringLiteral("L1"));
    sheet.setText(barlist::ColUnitWeight, 1, QStringLiteral("2"));
    sheet.setText(barlist::ColFormula, 2, QStringLiteral("L1*2"));
    sheet.endUpdate();
    const QString input = dir.filePath(QStringLiteral("in.BTL"));
    QVERIFY(doc.saveAs(input));

    // A bar list out: the document's own number format, computed cells painted.
    const QString output = dir.filePath(QStringLiteral("out.btl"));
    const Run written = runCli({"recalc", input, "-o", output}, dir.path());
    QCOMPARE(written.err, QByteArray());
    QCOMPARE(written.out, QByteArray());
    QCOMPARE(written.status, 0);
    document::Document result;
    QVERIFY(result.open(output).ok());
    QCOMPARE(result.sheet().text(barlist::ColLength, 1), QStringLiteral("2.5"));
    QCOMPARE(result.sheet().text(barlist::ColWeight, 1), QStringLiteral("5"));
    QCOMPARE(result.sheet().text(barlist::ColLength, 2), QStringLiteral("5"));
    QCOMPARE(result.sheet().style(barlist::ColLength, 2).backgroundColor(), QColor(255, 255, 0));
    // Without --format every parameter, the number format included, comes through unchanged.
    QCOMPARE(result.parameters, doc.parameters);

    // Text out, to a file or to standard output alike; a format given replaces the
    // document's, also in the bar list written.
    const QString text = dir.filePath(QStringLiteral("out.TXT"));
    const QStringList format {"--format", "0.000"};
    QCOMPARE(runCli(QStringList {"recalc", input, "-o", text} + format, dir.path()).status, 0);
    const Run printed = runCli(QStringList {"recalc", input} + format, dir.path());
    QCOMPARE(printed.status, 0);
    QFile file(text);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Text written to a file holds the same bytes that are printed.
    QCOMPARE(file.readAll(), printed.out);
    QVERIFY(printed.out.contains("\t2000+500\t2.500\t"));
    QVERIFY(printed.out.contains("\tL1*2\t5.000\t"));

    // A list can be read and written in place; --format replaces the stored number format while
    // the project stays.
    QCOMPARE(runCli(QStringList {"recalc", output, "-o", output} + format, dir.path()).status, 0);
    QVERIFY(result.open(output).ok());
    QCOMPARE(result.sheet().text(barlist::ColLength, 2), QStringLiteral("5.000"));
    QCOMPARE(result.parameters.numberFormat, QStringLiteral("0.000"));
    QCOMPARE(result.parameters.project, QStringLiteral("工程"));
}

void TestCli::recalcReadErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("err"); // after "bartally-cli recalc: " and the file's path

    QTest::newRow("not UTF-8") << "in.tsv" << QByteArray("ok\n\xe9t\xe9\n")
                               << " line 2 is not valid UTF-8";
    // A plain text row takes at most 18 fields, columns 1 to 18.
    QTest::newRow("too many fields")
        << "in.txt"
        << QByteArray("1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20")
        << " line 1 has 20 fields, but a row takes at most 18";
    QTest::newRow("too many fields after a dumped caption row")
        << "in.tsv" << QByteArray(18, '\t') + "\n" + QByteArray(19, '\t') + "\n"
        << " line 2 has 20 fields, but a row takes at most 19";
}

void TestCli::recalcReadErrors()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(QString, err);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString input = dir.filePath(name);
    QVERIFY(writeFile(input, file));
    const QString output = dir.filePath(QStringLiteral("out.BTL"));
    const Run run = runCli({"recalc", input, "-o", output}, dir.path());
    // The whole message is compared, including the trailing line break.
    QCOMPARE(
        QString::fromUtf8(run.err), QStringLiteral("bartally-cli recalc: ") + input + err + u'\n');
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.status, 1);
    // A read error must leave no output file.
    QVERIFY(!QFile::exists(output));
}

void TestCli::shapesListed()
{
    QTemporaryDir dir;
    QVERIFY(QFile::copy(
        QStringLiteral(BARTALLY_SHAPES), dir.filePath(QStringLiteral("SteelData.Smk"))));
    // With no --library, shapes reads SteelData.Smk from the home folder; the last check passes
    // --library with the system temp folder as home and must print the same.
    const Run run = runCli({"shapes"}, dir.path());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QByteArray());
    const QByteArrayList lines = run.out.split('\n');
    QCOMPARE(lines.size(), 42); // 41 shapes and the empty rest after the last line end
    // Each shape is one tab-separated line, the first being shape 1.
    QCOMPARE(lines.front(), QByteArray("直筋\t1\t01\tL\tL\tL"));
    QVERIFY(lines.contains(QByteArray("弯折筋\t21\t21\tA;B\tA+B-2*d\tA+B")));
    // The same library named on the command line.
    QCOMPARE(runCli({"shapes", "--library", BARTALLY_SHAPES}, QDir::tempPath()).out, run.out);
}

void TestCli::shapeFilledIn_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("out");
    // Shape 21 cuts at A+B-2*d: 1500 + 300 - 2 * 20 = 1760.
    QTest::newRow("cutting") << QStringList {"21", "--set", "A=1500", "--set", "B=300", "--dia",
        "20"} << QByteArray("1500+300-2*d\n1760\n");
    // --budget uses the budget formula A+B: 1800, with no diameter needed.
    QTest::newRow("budget") << QStringList {"21", "--set", "A=1500", "--set", "B=300", "--budget"}
                            << QByteArray("1500+300\n1800\n");
    // Parameter expressions may use d and are evaluated first: 100 * 12 = 1200 and 2 * 12 + 1/3 =
    // 24.333; then 1200 + 24.333 - 24 = 1200.333.
    QTest::newRow("expressions use d") << QStringList {"21", "--set", "A=100*d", "--set",
        "B=2*d+1/3", "--dia", "12"} << QByteArray("1200+24.333-2*d\n1200.333\n");
    // Without --dia the value, 3000, leaves out the 6.25*d term, as if d were 0.
    QTest::newRow("without a diameter")
        << QStringList {"11", "--set", "L=3000"} << QByteArray("3000+6.25*d\n3000\n");
    // tan takes degrees here: 6 * tan(15) = 1.6077 and 0.043633 * 30 = 1.309, so 800 - 10 * 0.2987
    // = 797.013.
    QTest::newRow("free angle") << QStringList {"27", "--set", "A=300", "--set", "B=500", "--set",
        "T=30", "--dia", "10"} << QByteArray("300+500-d*(6*tan(30/2)-0.043633*30)\n797.013\n");
}

void TestCli::shapeFilledIn()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, out);
    const Run run
        = runCli(QStringList {"shape"} + args + QStringList {"--library", BARTALLY_SHAPES},
            QDir::tempPath());
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.out, out);
    QCOMPARE(run.status, 0);
}

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // An unreadable file gives empty bytes, which then differ from any saved list.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A list of two bar rows without shapes: row 1 HPB300 8 mm, 2 members × 5; row 2 HRB400
// 20 mm, a plain 6000 mm bar, 1 × 2. Saved in `dir` as list.BTL.
QString machineList(const QTemporaryDir &dir)
{
    document::Document doc;
    doc.setupNew({}, {});
    grid::GridClass &s = doc.sheet();
    // Each row follows `columns` below: mark, grade, diameter, formula, members, bars per member,
    // unit weight; row 1 has no formula.
    const QStringList rows[] = {{"A1", QString(QChar(0xE000)), "8", "", "2", "5", "0.395"},
        {"A2", QString(QChar(0xE002)), "20", "6000", "1", "2", "2.47"}};
    const int columns[] = {barlist::ColMark, barlist::ColGrade, barlist::ColDiameter,
        barlist::ColFormula, barlist::ColMembers, barlist::ColBarsPerMember,
        barlist::ColUnitWeight};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 7; ++c)
            s.setText(columns[c], r + 1, rows[r][c]);
    }
    const QString path = dir.filePath(QStringLiteral("list.BTL"));
    // An empty path when the save fails; callers check for it.
    return doc.saveAs(path) ? path : QString();
}

} // namespace

// shape --into fills a list's row as the dialog's 调用 does, with the row's diameter as d.
void TestCli::shapeIntoList()
{
    QTemporaryDir dir;
    const QString list = machineList(dir);
    QVERIFY(!list.isEmpty());
    const QStringList shape {"shape", "41", "--set", "B=300", "--set", "H=500", "--library",
        BARTALLY_SHAPES};
    // Shape 41 goes into row 1, whose diameter 8 is used as d; the value 1742.4 mm is stored as
    // the length 1.742.
    Run run = runCli(shape + QStringList {"--into", list, "--row", "1"}, dir.path());
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out.split('\n').value(1), QByteArray("1742.4"));
    document::Document doc;
    grid::GridClass &sheet = doc.sheet();
    QVERIFY(doc.open(list).ok());
    QCOMPARE(sheet.text(barlist::ColShapeId, 1), u"41"_s);
    // Each parameter is stored as NAME=value ended by CR LF.
    QCOMPARE(sheet.text(barlist::ColParameters, 1), u"B=300\r\nH=500\r\n"_s);
    QCOMPARE(sheet.text(barlist::ColLength, 1), u"1.742"_s);
    // The shape cell must refer to a picture (an index not below zero).
    QVERIFY(sheet.cellPicture(barlist::ColShape, 1) >= 0);

    const QByteArray saved = fileBytes(list);
    // Refused calls: status 1 for a row past the list or a missing list, 64 for a bad or missing
    // --row and for --dia given with --into.
    const struct
    {
        QStringList args;
        int status;
    } refused[] = {{{"--into", list, "--row", "9999"}, 1}, {{"--into", list, "--row", "x"}, 64},
        {{"--into", list}, 64}, {{"--into", list, "--row", "1", "--dia", "8"}, 64},
        {{"--into", dir.filePath("none.BTL"), "--row", "1"}, 1}};
    for (const auto &r : refused) {
        run = runCli(shape + r.args, dir.path());
        QCOMPARE(run.status, r.status);
        QVERIFY(!run.err.isEmpty());
        QCOMPARE(fileBytes(list), saved); // a refused command leaves the list as it was
    }
}

void TestCli::exportBvbs_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("first"); // the first record, or what standard error holds
    // n10 is row 1's 2 members times 5 bars, and l1742 the cut length 1742.4 rounded; fields in
    // the record are separated by "@".
    QTest::newRow("written") << QStringList {"--project", "P1", "--drawing", "S-1", "--index", "a"}
                             << 0
                             << QByteArray("BF2D@HjP1@rS-1@ia@pA1@l1742@n10@e0.688@d8@gHPB300@s20@"
                                           "v@Gl95@w135@l500@w90@l300@w90@l500@w90@l300@w135@l95@"
                                           "w0@C78@");
    // With legs the length is the sum of the legs: 95 + 500 + 300 + 500 + 300 + 95 = 1790.
    QTest::newRow("legs") << QStringList {"--project", "P1", "--drawing", "S-1", "--index", "a",
        "--length", "legs"} << 0 << QByteArray("@l1790@");
    // Header texts must be printable ASCII; "@", the field separator, is refused as well.
    QTest::newRow("not ascii") << QStringList {"--project", "工程"} << 64
                               << QByteArray("not printable ASCII");
    QTest::newRow("at sign") << QStringList {"--drawing", "S@1"} << 64
                             << QByteArray("not printable ASCII");
    QTest::newRow("bad length") << QStringList {"--length", "both"} << 64
                                << QByteArray("--length wants cut or legs");
}

void TestCli::exportBvbs()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QByteArray, first);
    QTemporaryDir dir;
    const QString list = machineList(dir);
    // Row 1 gets shape 41 first, so the first record carries bending geometry.
    QCOMPARE(runCli({"shape", "41", "--set", "B=300", "--set", "H=500", "--library",
                        BARTALLY_SHAPES, "--into", list, "--row", "1"},
                 dir.path())
                 .status,
        0);
    const QString out = dir.filePath(QStringLiteral("out.abs"));
    const Run run = runCli(
        QStringList {"export-bvbs", list, "-o", out, "--library", BARTALLY_SHAPES} + args, dir.path());
    QCOMPARE(run.status, status);
    if (status != 0) {
        QVERIFY2(run.err.contains(first), run.err.constData());
        QVERIFY(!QFile::exists(out));
        return;
    }
    // Both rows are written, and the report goes to standard error.
    QCOMPARE(run.err, QByteArray("写出 2 条记录：2 条含形状，0 条只有表头；0 行未写出。\n"));
    const QByteArrayList lines = fileBytes(out).split('\n');
    // Two records, each ended by CR LF, then the empty rest after the last LF: 3 pieces.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].contains(first), lines[0].constData());
    QVERIFY(lines[0].endsWith("@\r"));
    // Row 2, a plain 6000 mm bar, is written as one leg of 6000 with angle 0.
    QVERIFY(lines[1].contains("@Gl6000@w0@"));
}

void TestCli::shapePicture()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("s.jpg"));
    const Run run = runCli({"shape", "41", "--set", "B=300", "--set", "H=500", "--dia", "10", "-o",
                               picture, "--library", BARTALLY_SHAPES},
        dir.path());
    QCOMPARE(run.status, 0);
    // With d = 10 the value is 1778, against 1742.4 with d = 8 in shapeIntoList.
    QCOMPARE(run.out.split('\n').value(1), QByteArray("1778"));
    QImage image;
    // The "JPG" reader is forced, so the file must really be JPEG data.
    QVERIFY(image.load(picture, "JPG"));
    QCOMPARE(image.size(), QSize(150, 66));
}

void TestCli::errors_data()
{
    // "@" stands for the test's folder; `file`, when given, is written to "@in" first.
    QTest::addColumn<QStringList>("args");
    // A null value writes no file; any other value, even an empty one, is written to "@in".
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err"); // start of standard error

    auto row = [](const char *name, const QStringList &args, const QByteArray &file, int status,
                   const char *err) {
        QTest::newRow(name) << args << file << status << QString::fromUtf8(err);
    };
    const QByteArray none;
    // Status 1 is for files that cannot be read or written, 64 for wrong command lines, which also
    // print usage.
    row("dump of a missing file", {"dump", "@none.BTL"}, none, 1,
        "bartally-cli dump: 文件 @none.BTL 无法读取：");
    row("dump of a folder", {"dump", "@"}, none, 1, "bartally-cli dump: 文件 @ 无法读取：");
    row("dump of three bytes", {"dump", "@in"}, "\x01\x02\x03", 1,
        "bartally-cli dump: 文件 @in 无法读取：文件在第 0 字节处意外结束");
    row("dump of a negative length", {"dump", "@in"}, QByteArray("\xff\xff\xff\xff\0\0\0\0", 8), 1,
        "bartally-cli dump: 文件 @in 无法读取：数据块长度为负数");
    row("dump of a damaged sheet", {"dump", "@in"}, QByteArray("\x03\0\0\0abc\0\0\0\0", 11), 1,
        "bartally-cli dump: 文件 @in 无法读取：表格数据损坏");
    // Declared sizes are checked against the bytes present before anything is printed.
    row("dump of ten million rows", {"dump", "@in"}, forged::barList(10'000'000, 19), 1,
        "bartally-cli dump: 文件 @in 无法读取：表格数据损坏，表格行数无效（上限 1048576）");
    // 1048576 is the row limit named in the previous row's message, so this file passes the row
    // check and is refused because rows times columns do not fit the data length.
    row("dump of a spreadsheet's rows and columns", {"dump", "@in"},
        forged::barList(1'048'576, 16'384), 1,
        "bartally-cli dump: 文件 @in 无法读取：表格数据损坏，表格尺寸 1048576 行 × 16384 "
        "列与数据长度");
    // recalc reads lists the same way and refuses the same file.
    row("recalc of ten million rows", {"recalc", "@in", "-o", "@out.BTL"},
        forged::barList(10'000'000, 19), 1, "bartally-cli recalc: 文件 @in 无法读取：表格数据损坏");
    row("import of a missing file", {"import", "@none.tsv", "-o", "@out.BTL"}, none, 1,
        "bartally-cli import: cannot read @none.tsv: ");
    row("import of too many fields", {"import", "@in", "-o", "@out.BTL"},
        "a\n1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\n", 1,
        "bartally-cli import: @in line 2 has 19 fields, but a row takes at most 18");
    row("import of bad UTF-8", {"import", "@in", "-o", "@out.BTL"}, "ok\n\xe9t\xe9\n", 1,
        "bartally-cli import: @in line 2 is not valid UTF-8");
    row("import into a missing folder", {"import", "@in", "-o", "@no/out.BTL"}, "a\n", 1,
        "bartally-cli import: 文件 @no/out.BTL 保存失败：");
    row("new into a missing folder", {"new", "-o", "@no/out.BTL"}, none, 1,
        "bartally-cli new: 文件 @no/out.BTL 保存失败：");
    // A usage error prints the reason, then the usage text.
    row("new without -o", {"new"}, none, 64, "bartally-cli new: -o FILE.BTL is missing\nusage:");
    row("new with a file name", {"new", "@out.BTL"}, none, 64, "bartally-cli new: takes no file");
    row("-o without a name", {"new", "-o"}, none, 64, "bartally-cli new: -o needs a file name");
    row("-o twice", {"new", "-o", "@a.BTL", "-o", "@out.BTL"}, none, 64,
        "bartally-cli new: -o given twice");
    row("import without input", {"import", "-o", "@out.BTL"}, none, 64,
        "bartally-cli import: give exactly one file");
    row("import of two files", {"import", "@in", "@in", "-o", "@out.BTL"}, "a", 64,
        "bartally-cli import: give exactly one file");
    row("import without -o", {"import", "@in"}, "a", 64,
        "bartally-cli import: -o FILE.BTL is missing");
    row("import with --params", {"import", "@in", "--params", "-o", "@out.BTL"}, "a", 64,
        "bartally-cli import: unknown option --params");
    row("import with an unknown field", {"import", "@in", "--map", "mark=A,colour=B", "-o", "@out.BTL"},
        "a", 64, "bartally-cli import: --map: unknown field \"colour\"; the fields are mark,");
    // Columns are given as letters, A to AMJ; a number is refused.
    row("import with a column number", {"import", "@in", "--map", "mark=1", "-o", "@out.BTL"}, "a",
        64, "bartally-cli import: --map mark=1: \"1\" is no column letter (A to AMJ)\nusage:");
    // AMK is one past AMJ.
    row("import with a column past the last", {"import", "@in", "--map", "mark=AMK", "-o", "@out.BTL"},
        "a", 64, "bartally-cli import: --map mark=AMK: \"AMK\" is no column letter");
    row("import with a field twice", {"import", "@in", "--map", "mark=A", "--map", "mark=B", "-o",
        "@out.BTL"}, "a", 64, "bartally-cli import: --map: mark given twice");
    // a and A are the same column, since letters are case-blind.
    row("import with a column twice", {"import", "@in", "--map", "mark=A,member=a", "-o",
        "@out.BTL"}, "a", 64, "bartally-cli import: --map: column A given twice");
    row("import with --map without =", {"import", "@in", "--map", "mark", "-o", "@out.BTL"}, "a", 64,
        "bartally-cli import: --map wants FIELD=COLUMN, such as mark=A, not \"mark\"");
    row("import with --map last", {"import", "@in", "-o", "@out.BTL", "--map"}, "a", 64,
        "bartally-cli import: --map needs FIELD=COLUMN");
    row("import with --unit cm", {"import", "@in", "--unit", "cm", "-o", "@out.BTL"}, "a", 64,
        "bartally-cli import: --unit wants mm or m, not \"cm\"\nusage:");
    row("import of text with --sheet", {"import", "@in", "--sheet", "S", "-o", "@out.BTL"}, "a", 64,
        "bartally-cli import: --sheet and --unit apply to a spreadsheet");
    // The missing -o is found before the absent in.xlsx is read: status 64, not 1.
    row("import of a spreadsheet without -o", {"import", "@in.xlsx", "--unit", "m"}, none, 64,
        "bartally-cli import: -o FILE.BTL is missing\nusage:");
    row("dump without a file", {"dump", "--params"}, none, 64,
        "bartally-cli dump: give exactly one file");
    row("dump with -o", {"dump", "@in", "-o", "@out.BTL"}, none, 64,
        "bartally-cli dump: unknown option -o\nusage: bartally-cli dump");
    row("dump of a missing grid file", {"dump", "@none.SPC"}, none, 1,
        "bartally-cli dump: 文件 @none.SPC 无法读取：");
    // in.Gtp is never written, so the grid file is known by its name and --params is refused
    // before any read.
    row("dump of a grid file with --params", {"dump", "@in.Gtp", "--params"}, none, 64,
        "bartally-cli dump: --params: a grid file has no parameters\nusage: bartally-cli dump");
    // A valid new list, the input of recalc rows that must fail on their output or options
    // instead.
    grid::GridClass blank;
    document::setupNewSheet(blank, {}, {});
    const QByteArray list
        = document::documentBytes(blank, barlist::DocumentParameters::forNewDocument());
    row("recalc of a missing file", {"recalc", "@none.BTL", "-o", "@out.BTL"}, none, 1,
        "bartally-cli recalc: 文件 @none.BTL 无法读取：");
    row("recalc of a missing text file", {"recalc", "@none.tsv"}, none, 1,
        "bartally-cli recalc: cannot read @none.tsv: ");
    row("recalc of a damaged file", {"recalc", "@in"}, "\x01\x02\x03", 1,
        "bartally-cli recalc: 文件 @in 无法读取：文件在第 0 字节处意外结束");
    row("recalc into a missing folder", {"recalc", "@in", "-o", "@no/out.BTL"}, list, 1,
        "bartally-cli recalc: 文件 @no/out.BTL 保存失败：");
    // A text output fails with "cannot write", a list output with the save message above.
    row("recalc into a missing folder as text", {"recalc", "@in", "-o", "@no/out.tsv"}, list, 1,
        "bartally-cli recalc: cannot write @no/out.tsv: ");
    row("recalc without a file", {"recalc", "-o", "@out.BTL"}, none, 64,
        "bartally-cli recalc: give exactly one file\nusage: bartally-cli recalc");
    row("recalc of two files", {"recalc", "@in", "@in"}, list, 64,
        "bartally-cli recalc: give exactly one file");
    row("recalc with -o twice", {"recalc", "@in", "-o", "@a.BTL", "-o", "@out.BTL"}, list, 64,
        "bartally-cli recalc: -o given twice");
    // An empty -o counts as no name.
    row("recalc with an empty -o", {"recalc", "@in", "-o", ""}, list, 64,
        "bartally-cli recalc: -o needs a file name");
    row("recalc with a format without pattern", {"recalc", "@in", "--format"}, list, 64,
        "bartally-cli recalc: --format needs a pattern");
    // 0,000 is refused; the pattern must use a decimal point.
    row("recalc with a format that is no pattern", {"recalc", "@in", "--format", "0,000"}, list, 64,
        "bartally-cli recalc: --format wants a pattern such as 0.000 or 0.###, not \"0,000\"");
    row("recalc with --params", {"recalc", "@in", "--params"}, list, 64,
        "bartally-cli recalc: unknown option --params");

    const QString shapes = QStringLiteral(BARTALLY_SHAPES);
    row("shapes of a missing library", {"shapes", "--library", "@none.Smk"}, none, 1,
        "bartally-cli shapes: 钢筋图库文件 @none.Smk 不存在");
    // Any file that is not a library fails with status 1; the rest of the message is not fixed.
    row("shapes of a file that is no library", {"shapes", "--library", "@in"}, "not a database", 1,
        "bartally-cli shapes: ");
    row("shapes with an argument", {"shapes", "21"}, none, 64,
        "bartally-cli shapes: unexpected argument 21\nusage: bartally-cli shapes");
    row("shape of an unknown id", {"shape", "999", "--library", shapes}, none, 1,
        "bartally-cli shape: the library has no shape 999");
    row("shape of a missing library", {"shape", "21", "--library", "@none.Smk"}, none, 1,
        "bartally-cli shape: 钢筋图库文件 @none.Smk 不存在");
    row("shape with a parameter missing", {"shape", "21", "--set", "A=1", "--library", shapes},
        none, 1, "bartally-cli shape: parameter B has no value (--set B=...)");
    row("shape with an unknown parameter",
        {"shape", "21", "--set", "A=1", "--set", "B=1", "--set", "X=1", "--library", shapes}, none,
        1, "bartally-cli shape: shape 21 has no parameter X (its parameters: A;B)");
    row("shape with a failing expression",
        {"shape", "21", "--set", "A=1/0", "--set", "B=1", "--library", shapes}, none, 1,
        "bartally-cli shape: the expression of parameter A, \"1/0\", cannot be evaluated");
    // P=0 puts a division by zero into the formula; the message starts with the formula as filled
    // in.
    row("shape with a failing formula",
        {"shape", "63", "--set", "W=600", "--set", "P=0", "--set", "H=2000", "--set", "N=1",
            "--library", shapes},
        none, 1, "bartally-cli shape: the formula \"2000/0*sqrt(");
    row("shape picture into a missing folder",
        {"shape", "11", "--set", "L=1", "-o", "@no/s.jpg", "--library", shapes}, none, 1,
        "bartally-cli shape: @no/s.jpg cannot be written");
    row("shape without an id", {"shape", "--set", "L=1"}, none, 64,
        "bartally-cli shape: give the shape ID as a positive number");
    // -5 is taken as an ID and refused as not positive.
    row("shape with a negative id", {"shape", "-5"}, none, 64,
        "bartally-cli shape: give the shape ID as a positive number");
    row("shapes with --library at the end", {"shapes", "--library"}, none, 64,
        "bartally-cli shapes: --library needs a value");
    row("shape with two ids", {"shape", "1", "2"}, none, 64,
        "bartally-cli shape: give exactly one shape ID");
    row("shape with a bad --set", {"shape", "1", "--set", "L"}, none, 64,
        "bartally-cli shape: --set wants NAME=EXPR, not \"L\"");
    row("shape with a bad diameter", {"shape", "1", "--dia", "Φ12"}, none, 64,
        "bartally-cli shape: --dia wants a number, not \"Φ12\"");
    row("shape with --dia at the end", {"shape", "1", "--dia"}, none, 64,
        "bartally-cli shape: --dia needs a value");
}

void TestCli::errors()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, file);
    QFETCH(int, status);
    QFETCH(QString, err);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + u'/';
    if (!file.isNull())
        QVERIFY(writeFile(folder + QStringLiteral("in"), file));
    for (QString &arg : args)
        arg.replace(u'@', folder);
    // Expected messages name paths through "@" as well.
    err.replace(u'@', folder);

    const Run run = runCli(args, dir.path());
    const QString standardError = QString::fromUtf8(run.err);
    QVERIFY2(standardError.startsWith(err), qPrintable(standardError));
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.status, status);
    // No row may leave out.BTL behind, whether its command names it or not.
    QVERIFY(!QFile::exists(folder + QStringLiteral("out.BTL")));
}

void TestCli::fullDisk_data()
{
    // "@" stands for the test's folder; @in.BTL holds a new bar list, @in.tsv a line of
    // text, and the output named last, out.*, holds "old" before the run.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("output");
    const QString shapes = QStringLiteral(BARTALLY_SHAPES);
    QTest::newRow("new") << QStringList {"new", "-o", "@out.BTL"} << "out.BTL";
    QTest::newRow("import") << QStringList {"import", "@in.tsv", "-o", "@out.BTL"} << "out.BTL";
    QTest::newRow("recalc") << QStringList {"recalc", "@in.BTL", "-o", "@out.BTL"} << "out.BTL";
    QTest::newRow("recalc as text")
        << QStringList {"recalc", "@in.BTL", "-o", "@out.tsv"} << "out.tsv";
    QTest::newRow("shape picture")
        << QStringList {"shape", "11", "--set", "L=1000", "-o", "@out.jpg", "--library", shapes}
        << "out.jpg";
}

// A full disk fails the command with the file and the system's reason, and the file it
// would have replaced keeps every byte.
void TestCli::fullDisk()
{
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    QTemporaryDir dir;
    // Saves in.BTL and rewrites "@" before the run; only the child is limited, so this save is
    // not.
    const QString folder = folderWithList(dir, args);
    QVERIFY(!folder.isEmpty());
    QVERIFY(writeFile(folder + "in.tsv", "柱\t1\n"));
    // The output holds "old" (3 bytes) before the run, so any change to it would show.
    QVERIFY(writeFile(folder + output, "old"));
    // Listed before the run; the same list afterwards shows no temporary file was left.
    const QStringList before = QDir(folder).entryList(QDir::Files);

    const Run run = runCli(args, dir.path(), onFullDisk);
    QCOMPARE(run.status, 1);
    const QString error = QString::fromUtf8(run.err);
    // The message must name the output and the system's text for EFBIG, the error a write past the
    // file size limit gets.
    QVERIFY2(error.contains(folder + output)
            && error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
        qPrintable(error));
    QFile kept(folder + output);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), before);
}

void TestCli::fullOutput_data()
{
    QTest::addColumn<QStringList>("args");
    const QString shapes = QStringLiteral(BARTALLY_SHAPES);
    QTest::newRow("calc") << QStringList {"calc", "1+2"};
    QTest::newRow("shapes") << QStringList {"shapes", "--library", shapes};
    QTest::newRow("shape") << QStringList {"shape", "11", "--set", "L=1", "--library", shapes};
    QTest::newRow("dump") << QStringList {"dump", "@in.BTL"};
    QTest::newRow("recalc") << QStringList {"recalc", "@in.BTL"};
}

// What could not be printed is a failure, not a success with nothing to show.
void TestCli::fullOutput()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    // Only the "@" rewrite and in.BTL are needed; these commands write to standard output only.
    QVERIFY(!folderWithList(dir, args).isEmpty());

    const Run run = runCli(args, dir.path(),
        [](QProcess &process) { process.setStandardOutputFile(QStringLiteral("/dev/full")); });
    QCOMPARE(run.status, 1);
    QVERIFY2(QString::fromUtf8(run.err).contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
        run.err.constData());
}

// Expands to main() with a QCoreApplication, running every private slot of TestCli in turn.
QTEST_GUILESS_MAIN(TestCli)
namespace {

// The test's folder with a bar list in.BTL of one filled row (so that every output has
// something to write), a link list.pdf and a second name hard.xlsx of it, a pipe pipe.*
// and a folder dir.*; "@" in `args` comes to stand for it.
QString folderWithOutputs(const QTemporaryDir &dir, QStringList &args)
{
    const QString folder = dir.path() + u'/';
    document::Document doc;
    doc.setupNew({}, {});
    doc.sheet().setText(barlist::ColMark, 1, QStringLiteral("1"));
    doc.sheet().setText(barlist::ColGrade, 1, QString(QChar(0xE001)));
    doc.sheet().setText(barlist::ColDiameter, 1, QStringLiteral("20"));
    doc.sheet().setText(barlist::ColFormula, 1, QStringLiteral("6000"));
    doc.sheet().setText(barlist::ColMembers, 1, QStringLiteral("2"));
    doc.sheet().setText(barlist::ColBarsPerMember, 1, QStringLiteral("3"));
    doc.sheet().setText(barlist::ColUnitWeight, 1, QStringLiteral("2.47"));
    // SteelCard.Gtp is copied from the folder that holds the binary.
    const QString card = QFileInfo(QStringLiteral(BARTALLY_CLI)).absolutePath() + "/SteelCard.Gtp";
    // Steps run in order and stop at the first failure: list saved, card copied, symlink list.pdf,
    // hard link hard.xlsx (::link gives 0 on success); any failure gives an empty text.
    if (!dir.isValid() || !doc.saveAs(folder + "in.BTL") || !QFile::copy(card, folder + "SteelCard.Gtp")
        || !QFile::link(folder + "in.BTL", folder + "list.pdf")
        || ::link(QFile::encodeName(folder + "in.BTL").constData(),
               QFile::encodeName(folder + "hard.xlsx").constData())
            != 0)
        return {};
    // For each suffix a FIFO pipe.<suffix> and a folder dir.<suffix>, so every output type has a
    // pipe and a folder under a name its suffix check accepts.
    for (const char *suffix : {"pdf", "xlsx", "tsv", "BTL"}) {
        const QByteArray pipe = QFile::encodeName(folder + "pipe." + suffix);
        if (::mkfifo(pipe.constData(), 0600) != 0
            || !QDir(folder).mkdir(QStringLiteral("dir.") + suffix))
            return {};
    }
    for (QString &arg : args)
        arg.replace(u'@', folder);
    return folder;
}

} // namespace

void TestCli::outputsRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err"); // a part of standard error

    const char *const sameFile = "is the input file";
    auto row = [](const QString &name, const QStringList &args, int status, const char *err) {
        QTest::newRow(qPrintable(name)) << args << status << QString::fromUtf8(err);
    };
    // Every command that reads a list and writes something else.
    const QList<std::pair<QStringList, QString>> commands {
        {{"print-pdf", "@in.BTL"}, "pdf"},
        {{"tags", "@in.BTL"}, "pdf"},
        {{"export-xlsx", "@in.BTL"}, "xlsx"},
        {{"summary", "@in.BTL"}, "xlsx"},
        {{"plan", "@in.BTL"}, "tsv"},
        {{"plan", "@in.BTL"}, "pdf"},
    };
    // Per command: onto in.BTL is refused by its name (64), onto a link or second name of the list
    // as the same file (64), into a pipe or folder with status 1.
    for (const auto &[command, suffix] : commands) {
        const QString name = command.front() + u' ' + suffix;
        row(name + " onto the list itself", command + QStringList {"-o", "@in.BTL"}, 64,
            "the name must end in");
        // list.pdf passes only a pdf name check and hard.xlsx only an xlsx one, so the same-file
        // check must be what refuses them.
        if (suffix == QLatin1String("pdf"))
            row(name + " onto a link to the list", command + QStringList {"-o", "@list.pdf"}, 64,
                sameFile);
        if (suffix == QLatin1String("xlsx"))
            row(name + " onto a second name of the list", command + QStringList {"-o", "@hard.xlsx"},
                64, sameFile);
        row(name + " into a pipe", command + QStringList {"-o", "@pipe." + suffix}, 1,
            "不是普通文件");
        row(name + " onto a folder", command + QStringList {"-o", "@dir." + suffix}, 1, "文件夹");
    }
    // A .BTL output passes import's name check, so here too only the same-file check can refuse
    // it.
    row("import onto its own input", {"import", "@in.BTL", "-o", "@in.BTL"}, 64, sameFile);
    row("recalc into a workbook's name", {"recalc", "@in.BTL", "-o", "@x.xlsx"}, 64,
        "the name must end in .btl or .tsv or .txt");
    row("recalc into a pipe", {"recalc", "@in.BTL", "-o", "@pipe.tsv"}, 1, "不是普通文件");
    row("recalc as a list into a pipe", {"recalc", "@in.BTL", "-o", "@pipe.BTL"}, 1,
        "不是普通文件");
    row("new under a PDF's name", {"new", "-o", "@x.pdf"}, 64, "the name must end in .btl");
    row("shape picture over a list", {"shape", "11", "--set", "L=1", "-o", "@in.BTL"}, 64,
        "the name must end in .jpg, .jpeg or .svg");
}

// No output takes the place of the list read, of a pipe, a device or a folder: the command
// stops with the reason, and every file is as it was.
void TestCli::outputsRefused()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, err);
    QTemporaryDir dir;
    const QString folder = folderWithOutputs(dir, args);
    QVERIFY(!folder.isEmpty());
    QFile list(folder + "in.BTL");
    QVERIFY(list.open(QIODevice::ReadOnly));
    const QByteArray before = list.readAll();
    list.close();
    // Hidden and system entries are listed too, so a leftover temporary file or a replaced pipe
    // would show.
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

    const Run run = runCli(args, dir.path());
    QVERIFY2(QString::fromUtf8(run.err).contains(err), run.err.constData());
    QCOMPARE(run.status, status);
    QVERIFY(list.open(QIODevice::ReadOnly));
    QCOMPARE(list.readAll(), before);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), entries);
    // The pipes must still be FIFOs; lstat looks at the names and does not follow links.
    for (const char *suffix : {"pdf", "xlsx", "tsv", "BTL"}) {
        struct stat status {};
        QVERIFY(::lstat(QFile::encodeName(folder + "pipe." + suffix).constData(), &status) == 0);
        QVERIFY(S_ISFIFO(status.st_mode));
    }
    QVERIFY(QFileInfo(folder + "list.pdf").isSymLink());
}

void TestCli::outputThroughLink_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("start"); // of the file written
    // The last argument is replaced in the test; the command decides the format and the link's
    // suffix.
    QTest::newRow("pdf") << QStringList {"print-pdf", "@in.BTL", "-o", "@link.pdf"}
                         << QByteArray("%PDF");
    QTest::newRow("workbook") << QStringList {"export-xlsx", "@in.BTL", "-o", "@link.pdf"}
                              << QByteArray("PK");
    QTest::newRow("plan") << QStringList {"plan", "@in.BTL", "-o", "@link.pdf"}
                          << QByteArray("%PDF");
    // A list has no fixed start, and empty bytes match any start.
    QTest::newRow("list") << QStringList {"recalc", "@in.BTL", "-o", "@link.pdf"}
                          << QByteArray();
}

// A name as long as the folder allows still takes a workbook: the file being written has
// a short name of its own.
void TestCli::longOutputName()
{
    QTemporaryDir dir;
    // 250 x's plus ".xlsx" make 255 characters.
    QStringList args {"export-xlsx", "@in.BTL", "-o", "@" + QString(250, u'x') + ".xlsx"};
    const QString folder = folderWithOutputs(dir, args);
    QVERIFY(!folder.isEmpty());
    const Run run = runCli(args, dir.path());
    QVERIFY2(run.status == 0, run.err.constData());
    // folderWithOutputs has already rewritten "@" in args.last().
    QVERIFY(QFileInfo(args.last()).size() > 0);
}

// A link given as the output stays a link; the file it names gets the new bytes, whatever
// is written. The names are set below, the link's suffix following the format.
void TestCli::outputThroughLink()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, start);
    QTemporaryDir dir;
    const QString folder = folderWithOutputs(dir, args);
    QVERIFY(!folder.isEmpty());
    // The link's suffix fits the command, so its name check passes: xlsx for export-xlsx, BTL for
    // recalc, pdf for print-pdf and plan.
    const QString suffix = args.front() == QLatin1String("export-xlsx") ? "xlsx"
        : args.front() == QLatin1String("recalc")                      ? "BTL"
                                                                       : "pdf";
    // The target lies in sub/, so any file the writer left next to it shows in the listing at the
    // end.
    const QString link = folder + "out." + suffix, target = folder + "sub/target." + suffix;
    QVERIFY(QDir(folder).mkdir("sub"));
    QVERIFY(writeFile(target, "old"));
    QVERIFY(QFile::link(target, link));
    // Replaces the row's "@link.pdf" with the link made here.
    args.last() = link;

    const Run run = runCli(args, dir.path());
    QVERIFY2(run.status == 0, run.err.constData());
    // The link itself must survive and not be replaced by a plain file.
    QVERIFY(QFileInfo(link).isSymLink());
    QFile written(target);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // "old" is gone and the file starts with the format's signature.
    QVERIFY(bytes != "old" && bytes.startsWith(start));
    // Only the target remains in sub/, hidden files included.
    QCOMPARE(QDir(folder + "sub").entryList(QDir::Files | QDir::Hidden), QStringList {"target." + suffix});
}

// What dump prints, recalc and import read back as it was, parameters too.
void TestCli::dumpReadBack()
{
    QTemporaryDir dir;
    // Empty args: folderWithOutputs serves here only to make in.BTL.
    QStringList args;
    const QString folder = folderWithOutputs(dir, args);
    QVERIFY(!folder.isEmpty());
    const Run first = runCli({"recalc", folder + "in.BTL"}, dir.path());
    QCOMPARE(first.status, 0);
    // Formula 6000, length 6.000, members 2, bars per member 3, total 6, as recalc prints them.
    QVERIFY(first.out.contains("\t6000\t6.000\t2\t3\t6\t"));
    const Run dumped = runCli({"dump", folder + "in.BTL", "--params"}, dir.path());
    // The dump with --params is the input of the import.
    QVERIFY(writeFile(folder + "dumped.tsv", dumped.out));
    QCOMPARE(runCli({"import", folder + "dumped.tsv", "-o", folder + "back.BTL"}, dir.path()).status, 0);
    const Run back = runCli({"dump", folder + "back.BTL", "--params"}, dir.path());
    // Dumping the imported list gives the same bytes, so cells and parameters survive the round
    // trip.
    QCOMPARE(back.out, dumped.out);
    // recalc also reads the dump text, [params] included, and must print the same as from the
    // list.
    const Run again = runCli({"recalc", folder + "dumped.tsv"}, dir.path());
    QCOMPARE(again.err, QByteArray());
    QCOMPARE(again.out, first.out);
}

void TestCli::killedWriterLeavesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("output");
    QTest::newRow("pdf") << "print-pdf" << "out.pdf";
    QTest::newRow("workbook") << "export-xlsx" << "out.xlsx";
}

// A writer killed half-way leaves the folder as it was: the new file has no name there
// until it is complete.
void TestCli::killedWriterLeavesNothing()
{
    QFETCH(QString, command);
    QFETCH(QString, output);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + u'/';
    document::Document doc;
    doc.setupNew({}, {});
    grid::GridClass &sheet = doc.sheet();
    // A large list makes it likely the writer is still working at the kill; the check at the end
    // covers either outcome.
    constexpr int kRows = 40000;
    // Data rows are 1 to kRows, so the sheet needs kRows + 1 rows.
    sheet.setRowCount(kRows + 1);
    for (int r = 1; r <= kRows; ++r) {
        sheet.setText(barlist::ColDiameter, r, QStringLiteral("20"));
        sheet.setText(barlist::ColFormula, r, QString::number(1000 + r));
        sheet.setText(barlist::ColRemarks, r, QStringLiteral("梁") + QString::number(r));
    }
    QVERIFY(doc.saveAs(folder + "in.BTL"));
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden);

    QProcess process;
    // runCli waits for the end; here the process must be killed while it runs.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BARTALLY_HOME"), dir.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(BARTALLY_CLI), {command, folder + "in.BTL", "-o", folder + output});
    QVERIFY(process.waitForStarted());
    QThread::msleep(700);
    // On Unix kill() sends SIGKILL, so the program gets no chance to clean up.
    process.kill();
    QVERIFY(process.waitForFinished(60000));
    const QStringList after = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden);
    if (process.exitStatus() == QProcess::NormalExit) // done before the kill: complete
        QCOMPARE(after, (QStringList(before) << output));
    else
        QCOMPARE(after, before);
}

#include "tst_cli.moc"
