/*
 * Tests for the bar-list document and the files around it: new sheets and their captions, the
 * sixteen-line column layout, the parameter list, the .BTL format (a little-endian length, the
 * grid block, a second length, then CRLF-ended parameter text), the upgrade of older sheets, and
 * how reads fail. Further tests cover writes that go through a staged file, what writers leave
 * behind when the disk is full, forged size fields, and trailing bytes. QtTest runs every private
 * slot as a test and feeds each `_data` slot's rows to the slot of the same name. init() runs
 * before each test, so every test writes into a fresh temporary folder.
 */
#include "document/Document.h"
#include "document/DocumentFile.h"
#include "document/Layout.h"
#include "fileio/SafeFile.h"
#include "fileio/TextCodec.h"
#include "library/SpecTable.h"
#include "settings/IniFile.h"
#include "shell/FileAssociation.h"

#include "FileSizeLimit.h"
#include "ForgedFiles.h"

#include <cerrno>
#include <cstring>
#include <functional>

#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace barlist;
using namespace document;
using namespace grid;

class TestDocument : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test function, so no test sees files that another test left
    // behind.
    void init();
    void newSheet();
    void untitledNumbers();
    void layoutWidths_data();
    void layoutWidths();
    void layoutFile();
    void layoutFromSheet_data();
    void layoutFromSheet();
    void parameterItems_data();
    void parameterItems();
    void fileLayoutByteForByte();
    void roundTrip();
    void textBeyondGbkSurvives();
    void emptyParameterBlock();
    void upgradeRules_data();
    void upgradeRules();
    void readFailures_data();
    void readFailures();
    void failedReadIsNeverSavedOver();
    void failedWriteChangesNothing();
    void stagedFile();
    void fullDiskKeepsEveryFile_data();
    void fullDiskKeepsEveryFile();
    void forgedSizesRefused_data();
    void forgedSizesRefused();
    void trailingBytesWarned();
    void writerKeepsToReaderLimits();

private:
    // Replaced in each init(); with QTemporaryDir's default auto-removal, the previous folder is
    // deleted along with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

namespace {

const QStringList kDefaultLayout {"60", "100", "40", "40", "140", "200", "75", "50", "80", "40",
    "60", "60", "40", "45", "65", "52"};

// Four bytes of a signed little-endian int, the form used before both blocks of a .BTL file. This
// lets tests build broken files by hand, e.g. lengthPrefix(-1) gives ff ff ff ff.
QByteArray lengthPrefix(qint32 n)
{
    char bytes[4];
    qToLittleEndian(n, bytes);
    return QByteArray(bytes, 4);
}

// A file that cannot be opened reads as an empty array, so a missing file compares equal to empty
// content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failing QVERIFY in this void helper returns only from the helper; the calling test goes on and
// fails at its own later checks.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An old sheet: `columns` columns with the given captions from column 1 on.
QByteArray oldFile(const QStringList &captions)
{
    // Column 0 stays empty. Caption c goes into row 0 of column c+1, and row 1 holds c+1, so moved
    // data can be traced: the first caption's column holds "1". Three rows give a header, one data
    // row and one empty row.
    GridClass grid;
    grid.setColumnCount(int(captions.size()) + 1);
    grid.setRowCount(3);
    for (int c = 0; c < captions.size(); ++c) {
        grid.setText(c + 1, 0, captions[c]);
        grid.setText(c + 1, 1, QString::number(c + 1));
    }
    // Every old sheet is written with a new document's parameters, so the only thing that differs
    // between rows is the grid.
    return documentBytes(grid, DocumentParameters::forNewDocument());
}

} // namespace

void TestDocument::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestDocument::newSheet()
{
    Document doc;
    // The settings give row height 30, a font name and font size 11. The empty second argument
    // means no layout file, so the built-in widths apply.
    doc.setupNew(SheetSettings {30, "黑体", 11}, {});
    const GridClass &sheet = doc.sheet();
    // 51 rows: the header row plus fifty data rows.
    QCOMPARE(sheet.rowCount(), 51);
    QCOMPARE(sheet.columnCount(), 19);
    const QStringList captions {"序号", "钢筋编号", "构件名称", "等级", "直径", "钢筋图样",
        "断料尺寸计算式(mm)", "断料尺寸(m)", "构件数", "单件根数", "总根数", "重量(kg)", "备注",
        "变量", "比重", "ID", "单根接头数", "总接头数", "参数"};
    const QList<int> widths {30, 60, 100, 40, 40, 140, 200, 75, 50, 80, 40, 60, 60};
    for (int c = 0; c < 19; ++c) {
        QCOMPARE(sheet.text(c, 0), captions[c]);
        // Columns 13-18 start hidden and report width 0, whatever width they have stored.
        QCOMPARE(sheet.isColumnVisible(c), c <= 12);
        if (c <= 12)
            QCOMPARE(sheet.columnWidth(c), widths[c]);
        else
            QCOMPARE(sheet.columnWidth(c), 0);
    }
    // A hidden column keeps a stored width apart from its shown width: ID keeps the grid default,
    // and the total-joints column keeps 52.
    QCOMPARE(sheet.storedColumnWidth(ColShapeId), GridClass::DefaultColumnWidth);
    QCOMPARE(sheet.storedColumnWidth(ColTotalJoints), 52);
    QCOMPARE(sheet.columnStyle(ColFormula).hAlign, HAlign::Left);
    QVERIFY(sheet.columnStyle(ColFormula).wrap);
    QVERIFY(!sheet.columnStyle(ColMark).wrap);
    QCOMPARE(sheet.columnStyle(ColLength).hAlign, HAlign::Right);
    QCOMPARE(sheet.columnStyle(ColGrade).hAlign, HAlign::Center);
    QCOMPARE(sheet.columnStyle(ColShape).kind, CellKind::Button);
    QCOMPARE(sheet.defaultRowHeight(), 30);
    QCOMPARE(sheet.defaultFontName(), QString("黑体"));
    QCOMPARE(sheet.defaultFontSize(), 11);
    // The cursor starts on the first data cell, past both the header row and column 0.
    QCOMPARE(sheet.currentCell(), QPoint(1, 1));
    // Eight items: three empty text items, the title at index 3, three on/off switches written as
    // "0", and the number format, which also fills the numberFormat field.
    QCOMPARE(doc.parameters.items(), (QStringList {"", "", "", "钢筋断料明细表", "0", "0", "0", "0.000"}));
    QCOMPARE(doc.parameters.numberFormat, QString("0.000"));
    QVERIFY(!doc.isModified());
    QVERIFY(!doc.hasFile());
}

void TestDocument::untitledNumbers()
{
    // The counter is shared across the process and earlier tests may already have used numbers, so
    // the expected caption is worked out from its current value.
    const int first = Document::nextUntitledNumber() + 1;
    auto a = std::make_unique<Document>();
    a->setupNew({}, {});
    QCOMPARE(a->caption(), QString("未命名文件%1").arg(first));
    a.reset(); // closing does not give the number back
    Document b;
    b.setupNew({}, {});
    // b gets first + 1 even though a was destroyed before b was set up.
    QCOMPARE(b.caption(), QString("未命名文件%1").arg(first + 1));
}

void TestDocument::layoutWidths_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QList<int>>("widths"); // of columns 1, 13, 14, 15, 16, 17, 18
    QTest::addColumn<QList<bool>>("flags"); // visible flags of the same

    const QList<bool> asNew {true, false, false, false, false, false, false};
    // With no layout, column 1 keeps its built-in 60 and columns 13-18 keep width 0.
    QTest::newRow("none") << QStringList() << QList<int> {60, 0, 0, 0, 0, 0, 0} << asNew;
    // A single line is not used as a layout, so 99 never reaches column 1.
    QTest::newRow("one line is ignored")
        << QStringList {"99"} << QList<int> {60, 0, 0, 0, 0, 0, 0} << asNew;
    // The layout widths come through for hidden columns 13, 14, 16 and 17, while every visible
    // flag stays as on a new sheet.
    QTest::newRow("defaults show the hidden columns")
        << kDefaultLayout << QList<int> {60, 40, 45, 0, 65, 52, 0} << asNew;
    QStringList zeros = kDefaultLayout;
    zeros[12] = "0";
    zeros[15] = "0";
    QTest::newRow("zero keeps hidden") << zeros << QList<int> {60, 0, 45, 0, 65, 0, 0} << asNew;
    // Two lines are enough for the layout to be read; a line that is not a number gives 100, as
    // "abc" does for column 1.
    QTest::newRow("not a number is 100")
        << QStringList {"abc", "7"} << QList<int> {100, 0, 0, 0, 0, 0, 0} << asNew;
    QStringList loose = kDefaultLayout;
    loose[0] = " 70 ";
    loose[13] = "4.5";
    QTest::newRow("blanks allowed, fractions not")
        << loose << QList<int> {70, 40, 100, 0, 65, 52, 0} << asNew;
    QTest::newRow("lines beyond sixteen are ignored")
        << kDefaultLayout + QStringList {"11", "12", "13"} << QList<int> {60, 40, 45, 0, 65, 52, 0}
        << asNew;
    QStringList zeroFirst = kDefaultLayout;
    zeroFirst[0] = "0";
    QTest::newRow("zero hides a visible column")
        << zeroFirst << QList<int> {0, 40, 45, 0, 65, 52, 0} << asNew;
}

void TestDocument::layoutWidths()
{
    QFETCH(QStringList, layout);
    QFETCH(QList<int>, widths);
    QFETCH(QList<bool>, flags);
    GridClass sheet;
    setupNewSheet(sheet, {}, layout);
    // Only the columns that the layout or hiding affects are checked; columns 2-12 are left out.
    const QList<int> columns {1, 13, 14, 15, 16, 17, 18};
    QList<int> got;
    QList<bool> gotFlags;
    for (int c : columns) {
        got << sheet.columnWidth(c);
        gotFlags << sheet.isColumnVisible(c);
    }
    QCOMPARE(got, widths);
    QCOMPARE(gotFlags, flags);
}

void TestDocument::layoutFile()
{
    const QString file = path("Layout.sys");
    // A missing layout file reads as an empty list, which setupNewSheet treats like the "none" row
    // above.
    QCOMPARE(readLayoutFile(file), QStringList()); // missing: no layout
    QVERIFY(writeLayoutFile(file, kDefaultLayout));
    // The writer puts each width on a Latin-1 line ending in CRLF, the last line included.
    QCOMPARE(readAll(file), kDefaultLayout.join("\r\n").toLatin1() + "\r\n");
    QCOMPARE(readLayoutFile(file), kDefaultLayout);
    writeAll(file, "60\n\n70\r80"); // other line ends, an empty line
    // The reader splits on LF, CRLF and a lone CR and keeps empty lines, so "60\n\n70\r80" gives
    // four entries.
    QCOMPARE(readLayoutFile(file), (QStringList {"60", "", "70", "80"}));
    QString error;
    // With no such folder the write fails, and the error names the file.
    QVERIFY(!writeLayoutFile(path("missing/Layout.sys"), kDefaultLayout, &error));
    QVERIFY(error.contains("Layout.sys"));
}

void TestDocument::layoutFromSheet_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("widths");

    // A 19-column sheet gives sixteen lines. Columns 13, 14, 16 and 17 are hidden on a new sheet,
    // so they are written as "0" instead of their stored widths.
    QTest::newRow("new sheet") << 19
                               << QStringList {"60", "100", "40", "40", "140", "200", "75", "50",
                                      "80", "40", "60", "60", "0", "0", "0", "0"};
    // With only 16 columns, columns 16 and 17 do not exist, so only fourteen lines come back.
    QTest::newRow("old sheet of 16 columns") << 16
                                             << QStringList {"60", "100", "40", "40", "140", "200",
                                                    "75", "50", "80", "40", "60", "60", "0", "0"};
    // Columns past 18 add nothing, so 23 columns give the same sixteen lines as 19.
    QTest::newRow("user columns are dropped")
        << 23
        << QStringList {"60", "100", "40", "40", "140", "200", "75", "50", "80", "40", "60", "60",
               "0", "0", "0", "0"};
}

void TestDocument::layoutFromSheet()
{
    QFETCH(int, columns);
    GridClass sheet;
    setupNewSheet(sheet, {}, {});
    sheet.setColumnCount(columns);
    QTEST(document::layoutFromSheet(sheet), "widths");
    sheet.showColumn(ColUnitWeight);
    if (columns == 19)
        QCOMPARE(document::layoutFromSheet(sheet).at(13), QString("45")); // 比重 row
}

void TestDocument::parameterItems_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QString>("project");
    QTest::addColumn<bool>("printPreparer");

    // An empty list stays empty and does not grow to the eight items of a new document.
    QTest::newRow("empty") << QStringList() << QStringList() << "" << false;
    QTest::newRow("one") << QStringList {"a"} << QStringList {"a"} << "a" << false;
    // Items are kept exactly as they are: no trimming and no removal of quotes or bars.
    QTest::newRow("spaces, quotes and bars stay")
        << QStringList {" 工程|一 ", "\"b\"", "'c'"} << QStringList {" 工程|一 ", "\"b\"", "'c'"}
        << " 工程|一 " << false;
    const QStringList fresh {"", "", "", "钢筋断料明细表", "0", "0", "0", "0.000"};
    QTest::newRow("new document") << fresh << fresh << "" << false;
    // Only "1" turns a switch on. "yes" and "" at indexes 4 and 6 are written back as "0", and "1"
    // at index 5 sets printPreparer. A seven-item list is written as seven items, with no number
    // format added.
    QTest::newRow("a switch is on only as 1")
        << QStringList {"p", "", "", "t", "yes", "1", ""} << QStringList {"p", "", "", "t", "0", "1", "0"}
        << "p" << true;
    // Items past index 7 are kept as given, so a list of eleven items is written back whole.
    const QStringList later {"p", "", "", "t", "0", "0", "0", "0.0", "c", "", "x"};
    QTest::newRow("items past the client") << later << later << "p" << false;
}

void TestDocument::parameterItems()
{
    QFETCH(QStringList, stored);
    // Each row runs stored items through fromItems and back through items(), and also checks the
    // fields read from indexes 0 and 5.
    const DocumentParameters parameters = DocumentParameters::fromItems(stored);
    QTEST(parameters.items(), "written");
    QTEST(parameters.project, "project");
    QTEST(parameters.printPreparer, "printPreparer");
    QCOMPARE(DocumentParameters::forNewDocument().items(),
        (QStringList {"", "", "", "钢筋断料明细表", "0", "0", "0", "0.000"}));
}

void TestDocument::fileLayoutByteForByte()
{
    Document doc;
    doc.setupNew({}, {});
    QVERIFY(doc.saveAs(path("a.BTL")));
    const QByteArray bytes = readAll(path("a.BTL"));
    // The first four bytes give n1, the length of the grid block that follows.
    const qint32 n1 = qFromLittleEndian<qint32>(bytes.constData());
    QVERIFY(n1 > 0);
    const QByteArray grid = bytes.mid(4, n1);
    // The grid block holds exactly what saveToBytes produces for the sheet.
    QCOMPARE(grid, doc.sheet().saveToBytes());
    const QByteArray params
        = "\r\n\r\n\r\n" + fileio::encodeText("钢筋断料明细表") + "\r\n0\r\n0\r\n0\r\n0.000\r\n";
    QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 4 + n1), qint32(params.size()));
    QCOMPARE(bytes.mid(8 + n1), params);
    // The file ends right after the parameter block, so its size is 4 + n1 + 4 + params.size().
    QCOMPARE(bytes.size(), 8 + n1 + params.size());
    // Pins encodeText to exact bytes, for the title and for one private-use character.
    QCOMPARE(
        fileio::encodeText("钢筋断料明细表").toHex(), QByteArray("b8d6bdeeb6cfc1cfc3f7cfb8b1ed"));
    QCOMPARE(fileio::encodeText(QString(QChar(0xE000))).toHex(), QByteArray("aaa1"));
    // After saveAs, the caption is the full path of the file.
    QCOMPARE(doc.caption(), path("a.BTL"));
    QVERIFY(doc.hasFile());
}

void TestDocument::roundTrip()
{
    Document doc;
    doc.setupNew({}, kDefaultLayout);
    doc.sheet().setText(ColFormula, 1, "3000+2*6.25*d");
    // A private-use character stored in a cell has to come back unchanged.
    doc.sheet().setText(ColGrade, 1, QString(QChar(0xE002)));
    doc.sheet().hideColumn(ColWeight);
    // Items past those the program knows come back as they were.
    const QStringList items {"工程 A|B", "", "", "标题", "1", "0", "1", "0.##", "建设单位", "", "x"};
    doc.parameters = DocumentParameters::fromItems(items);
    // Index 4 is "1" and index 5 is "0", so printContractor is on and printPreparer is off.
    QVERIFY(doc.parameters.printContractor && !doc.parameters.printPreparer);
    doc.setModified(true);
    QVERIFY(doc.saveAs(path("b.BTL")));
    // A successful save clears the modified flag.
    QVERIFY(!doc.isModified());

    Document back;
    QVERIFY(back.open(path("b.BTL")).ok());
    QCOMPARE(back.parameters, doc.parameters);
    QCOMPARE(back.parameters.items(), items);
    QCOMPARE(back.parameters.numberFormat, QString("0.##"));
    QCOMPARE(back.sheet().text(ColFormula, 1), QString("3000+2*6.25*d"));
    QCOMPARE(back.sheet().text(ColGrade, 1), QString(QChar(0xE002)));
    QVERIFY(!back.sheet().isColumnVisible(ColWeight));
    // The hidden weight column keeps its stored width of 60 through the file.
    QCOMPARE(back.sheet().storedColumnWidth(ColWeight), 60);
    QCOMPARE(back.sheet().columnWidth(ColVariable), 40);
    QCOMPARE(back.sheet().kind(ColShape, 7), CellKind::Image); // shape cells hold pictures
    QCOMPARE(back.caption(), path("b.BTL"));
    // Once read (shape cells now hold pictures), saving and reading change nothing more.
    QVERIFY(back.saveAs(path("c.BTL")));
    Document again;
    QVERIFY(again.open(path("c.BTL")).ok());
    QVERIFY(again.saveAs(path("d.BTL")));
    // Reading turns shape cells into pictures, so the first save after a read can differ from the
    // file that was read. c and d, written after that change, must match byte for byte.
    QCOMPARE(readAll(path("d.BTL")), readAll(path("c.BTL")));
}

void TestDocument::textBeyondGbkSurvives()
{
    const QString name = QStringLiteral("工程😀€");
    // Characters outside GBK, such as the emoji, still survive encodeText followed by decodeText.
    QCOMPARE(fileio::decodeText(fileio::encodeText(name)), name);
    QCOMPARE(fileio::encodeText("€"), QByteArray("\x80")); // plain GBK text stays GBK
    Document doc;
    doc.setupNew({}, {});
    doc.parameters.project = name;
    QVERIFY(doc.saveAs(path("d.BTL")));
    Document back;
    QVERIFY(back.open(path("d.BTL")).ok());
    // The same holds through a full save and open of a document.
    QCOMPARE(back.parameters.project, name);
}

void TestDocument::emptyParameterBlock()
{
    GridClass grid;
    grid.setColumnCount(19);
    grid.setRowCount(2);
    // An empty item list writes a zero-length parameter block, so the file ends in four zero
    // bytes.
    writeAll(path("e.BTL"), documentBytes(grid, DocumentParameters::fromItems({})));
    QCOMPARE(readAll(path("e.BTL")).right(4), lengthPrefix(0));
    Document doc;
    const ReadResult result = doc.open(path("e.BTL"));
    // The grid is loaded, but the result reports that the parameters are missing, starting at item
    // 1.
    QCOMPARE(result.status, ReadStatus::MissingParameters);
    QVERIFY(result.error.contains(path("e.BTL")));
    QVERIFY(result.error.contains("第 1 项"));
    // No defaults are filled in: the items and the number format stay empty.
    QCOMPARE(doc.parameters.items(), QStringList());
    QCOMPARE(doc.parameters.numberFormat, QString());
    QVERIFY(doc.hasFile()); // the sheet itself was read whole

    // A short list is written back as short, and grows only as far as an item given a value.
    writeAll(path("f.BTL"), documentBytes(grid, DocumentParameters::fromItems({"a", "b", "c"})));
    // Three items are present, so the first missing one reported is item 4.
    QVERIFY(doc.open(path("f.BTL")).error.contains("第 4 项"));
    QCOMPARE(doc.parameters.items(), (QStringList {"a", "b", "c"}));
    // A missing item reads as empty text or a switch that is off.
    QCOMPARE(doc.parameters.title, QString());
    QVERIFY(!doc.parameters.printDate);
    doc.parameters.printPreparer = true;
    // Setting printPreparer (index 5) fills indexes 3 and 4 with "" and "0" so it has a place.
    // Indexes 6 and 7 stay absent.
    QCOMPARE(doc.parameters.items(), (QStringList {"a", "b", "c", "", "0", "1"}));
}

void TestDocument::upgradeRules_data()
{
    QTest::addColumn<QStringList>("captions"); // columns 1, 2, ... of the old sheet
    QTest::addColumn<QStringList>("after"); // captions of columns 1-18 after reading
    QTest::addColumn<QList<int>>("hidden"); // columns added hidden

    // The thirteen captions that follow the bar mark in a current sheet, from 构件名称 (column 2) to
    // 比重 (column 14).
    const QStringList noMark {"构件名称", "等级", "直径", "钢筋图样", "断料尺寸计算式(mm)",
        "断料尺寸(m)", "构件数", "单件根数", "总根数", "重量(kg)", "备注", "变量", "比重"};
    const QStringList tail {"单根接头数", "总接头数", "参数"};
    // Fifteen columns with no leading bar mark: the mark is inserted at column 1, and the three
    // tail columns are added at 16-18, hidden.
    QTest::newRow("15 columns with ID: bar mark added, then completed")
        << noMark + QStringList {"ID"}
        << QStringList {"钢筋编号"} + noMark + QStringList {"ID"} + tail << QList<int> {16, 17, 18};
    // The captions already in the file are kept, so "根接头数" stays as written; only 参数 at column 18
    // is added hidden.
    QTest::newRow("17 columns with ID: bar mark added, then completed")
        << noMark + QStringList {"ID", "根接头数", "总接头数"}
        << QStringList {"钢筋编号"} + noMark + QStringList {"ID", "根接头数", "总接头数", "参数"}
        << QList<int> {18};
    // With no ID column, the upgrade adds joint and parameter columns, and completing to 19 adds a
    // second 参数. Columns 15-18 all end up hidden.
    QTest::newRow("15 columns: joints then parameters, then completed")
        << QStringList {"钢筋编号"} + noMark
        << QStringList {"钢筋编号"} + noMark + QStringList {"根接头数", "总接头数", "参数", "参数"}
        << QList<int> {15, 16, 17, 18};
    // This sheet already has the mark, ID and joint columns, so only 参数 is added.
    QTest::newRow("17 columns: parameters added")
        << QStringList {"钢筋编号"} + noMark + QStringList {"ID", "单根接头数", "总接头数"}
        << QStringList {"钢筋编号"} + noMark + QStringList {"ID"} + tail << QList<int> {18};
}

void TestDocument::upgradeRules()
{
    QFETCH(QStringList, captions);
    QFETCH(QStringList, after);
    QFETCH(QList<int>, hidden);
    // The old file is built from captions only, so the expected result depends on the column count
    // and on whether the bar-mark caption comes first.
    writeAll(path("old.BTL"), oldFile(captions));
    Document doc;
    const ReadResult result = doc.open(path("old.BTL"));
    QVERIFY2(result.ok(), qPrintable(result.error));
    const GridClass &sheet = doc.sheet();
    QCOMPARE(sheet.columnCount(), 19);
    QStringList got;
    for (int c = 1; c < 19; ++c)
        got << sheet.text(c, 0);
    QCOMPARE(got, after);
    for (int c = 1; c < 19; ++c)
        QCOMPARE(sheet.isColumnVisible(c), !hidden.contains(c));
    // An old sheet that does not start with the bar-mark caption has that column inserted.
    const bool markAdded = !captions.startsWith("钢筋编号");
    if (markAdded) {
        // The inserted mark column gets width 60 and an empty data cell.
        QCOMPARE(sheet.columnWidth(ColMark), 60);
        QCOMPARE(sheet.text(ColMark, 1), QString());
        // Row 1's value 1, written under the first caption at column 1, is now found one column to
        // the right.
        QCOMPARE(sheet.text(ColMember, 1), QString("1")); // moved one place right
    }
    // Every row of the shape column, the header included, becomes a picture cell.
    for (int r = 0; r < sheet.rowCount(); ++r)
        QCOMPARE(sheet.kind(ColShape, r), CellKind::Image);
}

void TestDocument::readFailures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    GridClass grid;
    grid.setColumnCount(19);
    grid.setRowCount(2);
    const QByteArray block = grid.saveToBytes();
    const QByteArray params = "a\r\n";
    QTest::newRow("empty file") << QByteArray() << "意外结束";
    // A length of -1 is refused before any grid bytes are read.
    QTest::newRow("negative grid length") << lengthPrefix(-1) + block << "负数";
    // The length claims one byte more than the file holds after the prefix.
    QTest::newRow("grid length past the end")
        << lengthPrefix(qint32(block.size() + 1)) + block << "超出文件末尾";
    // Three bytes of "abc" fit their length but are not a grid the parser accepts.
    QTest::newRow("grid block unreadable")
        << lengthPrefix(3) + "abc" + lengthPrefix(0) << "表格数据损坏";
    // A zero grid length counts as having no grid, even though a parameter length follows.
    QTest::newRow("no grid") << lengthPrefix(0) + lengthPrefix(0) << "没有表格数据";
    // The grid is whole, but the file ends before the parameter length.
    QTest::newRow("no parameter length")
        << lengthPrefix(qint32(block.size())) + block << "意外结束";
    QTest::newRow("negative parameter length")
        << lengthPrefix(qint32(block.size())) + block + lengthPrefix(-5) << "负数";
    // The parameter length is 9, but only the three bytes of "a\r\n" follow.
    QTest::newRow("parameters past the end")
        << lengthPrefix(qint32(block.size())) + block + lengthPrefix(9) + params << "超出文件末尾";
}

void TestDocument::readFailures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    writeAll(path("bad.BTL"), bytes);
    Document doc;
    const ReadResult result = doc.open(path("bad.BTL"));
    // Each row must fail outright, and the message must hold the row's fragment and the path.
    QCOMPARE(result.status, ReadStatus::Failed);
    QVERIFY2(result.error.contains(reason), qPrintable(result.error));
    QVERIFY(result.error.contains(path("bad.BTL")));
    QVERIFY(doc.readFailed());
    // After a failed read no file is bound, yet the caption still shows the path.
    QVERIFY(!doc.hasFile());
    QCOMPARE(doc.caption(), path("bad.BTL"));
}

void TestDocument::failedReadIsNeverSavedOver()
{
    Document missing;
    // A file that does not exist also fails, and the message names it.
    const ReadResult result = missing.open(path("nothing.BTL"));
    QCOMPARE(result.status, ReadStatus::Failed);
    QVERIFY(result.error.contains(path("nothing.BTL")));

    writeAll(path("bad.BTL"), lengthPrefix(-1));
    Document doc;
    doc.open(path("bad.BTL"));
    QVERIFY(!doc.hasFile()); // so saving asks for a name
    // Saving under a new name binds that file and clears the failed-read state.
    QVERIFY(doc.saveAs(path("good.BTL")));
    QVERIFY(doc.hasFile());
    QVERIFY(!doc.readFailed());
    // The unreadable file keeps its bytes.
    QCOMPARE(readAll(path("bad.BTL")), lengthPrefix(-1));
}

void TestDocument::failedWriteChangesNothing()
{
    Document doc;
    doc.setupNew({}, {});
    QVERIFY(doc.saveAs(path("g.BTL")));
    const QByteArray before = readAll(path("g.BTL"));
    doc.sheet().setText(1, 1, "changed");
    doc.setModified(true);
    // A folder with the target's name makes the save fail.
    QVERIFY(QDir(m_dir->path()).mkdir("dir.BTL"));
    QString error;
    QVERIFY(!doc.saveAs(path("dir.BTL"), &error)); // a folder cannot be replaced by a file
    QVERIFY(error.contains(path("dir.BTL")));
    // A missing parent folder fails as well.
    QVERIFY(!doc.saveAs(path("no/such/folder.BTL"), &error));
    // After both failures the caption, the modified flag and the bytes of g.BTL are all as they
    // were.
    QCOMPARE(doc.caption(), path("g.BTL"));
    QVERIFY(doc.isModified());
    QCOMPARE(readAll(path("g.BTL")), before);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList {"g.BTL"}); // no leftovers
}

// A staged file takes the target's place when committed; until then the folder shows
// nothing new, and a failure leaves the target as it was.
void TestDocument::stagedFile()
{
    // Writes to the staged path, which is not the target, and closes the file before commit so all
    // bytes are on disk. A short write counts as a failure.
    auto stage = [](const QString &target, const QByteArray &bytes, QString *reason) {
        fileio::StagedFile staged(target);
        if (!staged.open(reason))
            return false;
        QFile file(staged.path());
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        return staged.commit(reason);
    };
    writeAll(path("target"), "old");
    // The target starts readable and writable only by its owner.
    QFile::setPermissions(path("target"), QFile::ReadOwner | QFile::WriteOwner);
    QString reason;
    QVERIFY2(stage(path("target"), "new", &reason), qPrintable(reason));
    QCOMPARE(readAll(path("target")), QByteArray("new"));
    // The replaced file does not gain read access for group or others.
    QVERIFY(!(QFile::permissions(path("target")) & (QFile::ReadGroup | QFile::ReadOther)));

    {
        // An opened stage that is destroyed without commit must leave no file behind.
        fileio::StagedFile staged(path("target"));
        QVERIFY(staged.open(&reason));
        writeAll(staged.path(), "never");
        // Dropped without commit: nothing of it stays.
    }
    QCOMPARE(readAll(path("target")), QByteArray("new"));
    // Hidden files are listed too, so a dot-named staged file left behind would show up here.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"target"});

    // A link keeps its place; the file it names gets the bytes.
    QVERIFY(QFile::link(path("target"), path("link")));
    QVERIFY2(stage(path("link"), "through", &reason), qPrintable(reason));
    QVERIFY(QFileInfo(path("link")).isSymLink());
    QCOMPARE(readAll(path("target")), QByteArray("through"));

    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    writeAll(path("folder/inside"), "kept");
    // A folder is refused as a target: the reason mentions 文件夹 and the folder's contents stay.
    QVERIFY(!stage(path("folder"), "newer", &reason));
    QVERIFY(reason.contains("文件夹"));
    QCOMPARE(readAll(path("folder/inside")), QByteArray("kept"));
    // Only the link and the target remain; the folder is not listed as a file, and no staged file
    // is left.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
        (QStringList {"link", "target"}));
}

using Writer = std::function<bool(const QString &folder, QString *error)>;
// Registers the std::function type so that QTest can carry writers as a data column.
Q_DECLARE_METATYPE(Writer)

void TestDocument::fullDiskKeepsEveryFile_data()
{
    // Each writer replaces `target` below the folder; the file there holds "old" first.
    QTest::addColumn<QString>("target");
    QTest::addColumn<Writer>("write");

    // Saves a new document over plan.BTL.
    QTest::newRow("bar list") << "plan.BTL" << Writer([](const QString &folder, QString *error) {
        Document doc;
        doc.setupNew({}, {});
        return doc.saveAs(folder + "/plan.BTL", error);
    });
    QTest::newRow("layout") << "Layout.sys" << Writer([](const QString &folder, QString *error) {
        return writeLayoutFile(folder + "/Layout.sys", kDefaultLayout, error);
    });
    // Builds a spec table and saves it over SteelSpec.SPC.
    QTest::newRow("spec table") << "SteelSpec.SPC"
                                << Writer([](const QString &folder, QString *error) {
                                       GridClass table;
                                       library::setupSpecTable(table, 30);
                                       return library::saveSpecTable(
                                           table, folder + "/SteelSpec.SPC", error);
                                   });
    // A 200-character value makes the file larger than the 16-byte limit below.
    QTest::newRow("settings") << "SteelConfig.ini"
                              << Writer([](const QString &folder, QString *error) {
                                     return settings::IniFile::writeValue(
                                         folder + "/SteelConfig.ini", u"System", u"FontName",
                                         QString(200, u'宋'), error);
                                 });
    // The association file lands at applications/bartally.desktop under the folder; this writer
    // ignores the error pointer.
    QTest::newRow("file association")
        << "applications/bartally.desktop" << Writer([](const QString &folder, QString *) {
               return shell::FileAssociation("/opt/bartally/BarTally", folder).write();
           });
    // Saves a 200x100 white picture held by the grid; this writer also ignores the error pointer.
    QTest::newRow("picture") << "shape.jpg" << Writer([](const QString &folder, QString *) {
        GridClass grid;
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        return grid.savePicture(grid.addPicture(image), folder + "/shape.jpg");
    });
}

// With the disk full, every writer reports failure and leaves the file it would have
// replaced as it was: no empty file, no file beside it.
void TestDocument::fullDiskKeepsEveryFile()
{
    QFETCH(QString, target);
    QFETCH(Writer, write);
    const QString file = path(target);
    // Nested targets such as applications/… need their folder first.
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    writeAll(file, "old");
    const QStringList before = QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files);

    QString error;
    bool written = false;
    {
        // While `full` is in scope, the writer is expected to fail, with the EFBIG message passed
        // through to `error`. The retry below relies on the limit ending with that scope.
        const FileSizeLimit full(16);
        QVERIFY(full.ok());
        written = write(m_dir->path(), &error);
    }
    QVERIFY(!written);
    QCOMPARE(readAll(file), QByteArray("old"));
    QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files), before);
    // These two writers give no message, so only the other four are checked for the EFBIG text.
    if (target != "applications/bartally.desktop" && target != "shape.jpg")
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(error));

    // The same writer, run again after the limit is gone, must succeed and replace "old".
    QVERIFY(write(m_dir->path(), &error)); // with room again, the same write succeeds
    QVERIFY(readAll(file) != "old");
}

void TestDocument::forgedSizesRefused_data()
{
    // `bytes` goes to the file; `size`, when larger, makes it that long (sparse).
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("reason");

    GridClass grid;
    setupNewSheet(grid, {}, {});
    const QByteArray block = grid.saveToBytes();
    // Only the size is forged: the file is made sparse, one byte over MaxDocumentFileSize, and
    // refused before parsing.
    QTest::newRow("file far larger than any list")
        << lengthPrefix(qint32(block.size())) + block << MaxDocumentFileSize + 1 << "文件过大";
    // A parameter length of 1 << 20 (1,048,576) with all bytes present is refused for exceeding
    // the block limit.
    QTest::newRow("parameter block of a megabyte") << lengthPrefix(qint32(block.size())) + block
            + lengthPrefix(1 << 20)
            + QByteArray(1 << 20, 'a') << qint64(0) << "超过上限";
    // The maximum qint32 length points far past the end of the file.
    QTest::newRow("grid length of two gigabytes")
        << lengthPrefix(std::numeric_limits<qint32>::max()) + block << qint64(0) << "超出文件末尾";

    // The grid's own header: ten million rows; then a spreadsheet's height and all the
    // columns a spreadsheet has, in a stream of some 100 KB that holds no cell.
    QTest::newRow("ten million rows") << forged::barList(10'000'000, 19) << qint64(0) << "超出范围";
    // The claimed counts do not fit the length of the data that follows.
    QTest::newRow("a spreadsheet's rows and columns")
        << forged::barList(GridClass::MaxRows, GridClass::MaxColumns) << qint64(0) << "与数据长度";
}

void TestDocument::forgedSizesRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, size);
    QFETCH(QString, reason);
    QFile file(path("forged.BTL"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    // resize pads the file with zeros up to `size`; it is skipped when size is 0.
    if (size > bytes.size())
        QVERIFY(file.resize(size));
    file.close();

    Document doc;
    const ReadResult result = doc.open(path("forged.BTL"));
    QCOMPARE(result.status, ReadStatus::Failed);
    QVERIFY2(result.error.contains(reason), qPrintable(result.error));
    QVERIFY(result.error.contains(path("forged.BTL")));
}

// Bytes after the parameter list: the list opens whole, with a word about the rest.
void TestDocument::trailingBytesWarned()
{
    Document doc;
    doc.setupNew({}, {});
    doc.sheet().setText(ColMember, 1, "柱");
    QVERIFY(doc.saveAs(path("plan.BTL")));
    // Adds four extra bytes after a valid file.
    writeAll(path("junk.BTL"), readAll(path("plan.BTL")) + "JUNK");

    Document read;
    ReadResult result = read.open(path("junk.BTL"));
    // Trailing bytes are only a warning. The sheet and the parameters load whole, and the file
    // stays bound.
    QCOMPARE(result.status, ReadStatus::TrailingBytes);
    QVERIFY(result.warning());
    // The message gives the count of extra bytes, here 4.
    QVERIFY2(result.error.contains("4 字节"), qPrintable(result.error));
    QVERIFY(result.error.contains(path("junk.BTL")));
    QCOMPARE(read.sheet().text(ColMember, 1), QStringLiteral("柱"));
    QCOMPARE(read.parameters, doc.parameters);
    QVERIFY(read.hasFile());

    // Short of parameters as well: both are said, and the gap in the list counts first.
    GridClass sheet;
    setupNewSheet(sheet, {}, {});
    // One item followed by junk: the missing-parameter status wins, and each of the two messages
    // names the file, so the path appears twice.
    writeAll(path("both.BTL"), documentBytes(sheet, DocumentParameters::fromItems({"工程"})) + "JUNK");
    result = read.open(path("both.BTL"));
    QCOMPARE(result.status, ReadStatus::MissingParameters);
    QCOMPARE(result.error.count(path("both.BTL")), 2);
}

// Nothing is written that the reader would refuse.
void TestDocument::writerKeepsToReaderLimits()
{
    Document doc;
    doc.setupNew({}, {});
    // A project text of MaxParameterBlockSize characters already makes the block too large once
    // encoded and joined with the other items.
    doc.parameters.project = QString(MaxParameterBlockSize, u'x');
    QString error;
    QVERIFY(!doc.saveAs(path("long.BTL"), &error));
    QVERIFY2(error.contains("过大"), qPrintable(error));
    // A refused save creates no file.
    QVERIFY(!QFileInfo::exists(path("long.BTL")));

    doc.parameters.project = "工程";
    doc.sheet().setColumnCount(40);
    doc.sheet().setRowCount(GridClass::MaxRows);
    // 40 columns by MaxRows is refused; 30 columns by MaxRows is accepted and reads back with all
    // its rows.
    QVERIFY(!doc.saveAs(path("wide.BTL"), &error));
    doc.sheet().setColumnCount(30);
    QVERIFY(doc.saveAs(path("tall.BTL"), &error));
    Document read;
    QCOMPARE(read.open(path("tall.BTL")).status, ReadStatus::Ok);
    QCOMPARE(read.sheet().rowCount(), GridClass::MaxRows);
}

// Builds main around a QCoreApplication, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
