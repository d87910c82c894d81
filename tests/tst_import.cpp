// Lists brought in from spreadsheets: the readers of .xlsx, .xls and .csv, finding the
// table and its columns, reading grades, diameters and lengths, and the list they make.

#include "barlist/Columns.h"
#include "document/Document.h"
#include "grid/GridClass.h"
#include "importing/CsvReader.h"
#include "importing/ListImport.h"
#include "importing/TableImport.h"
#include "importing/XlsxReader.h"
#include "library/SpecTable.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace importing;
using namespace barlist;

namespace {

// Directory of the fixture workbooks, taken from the BARTALLY_IMPORT_DATA macro. Every fixture
// path in these tests is this directory, a slash, and a file name.
const QString kData = QStringLiteral(BARTALLY_IMPORT_DATA);

// Gives the one-character grade symbol that the importer writes for grade index n. It is the code
// point U+E000 plus n, so n from 0 to 3 gives U+E000 to U+E003. The grade and diameter tests
// compare against it, and -1 in their data means an empty string instead.
QString grade(int n)
{
    return QString(QChar(char16_t(0xE000 + n)));
}

// Encodes text with Qt's GB18030 encoder to make the bytes of the GBK cases in csvText_data.
// GB18030 is a superset of GBK, so the Chinese captions come out as GBK bytes.
QByteArray gbk(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

} // namespace

class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void workbooks_data();
    void workbooks();
    void captions_data();
    void captions();
    void grades_data();
    void grades();
    void diameters_data();
    void diameters();
    void csvText_data();
    void csvText();
    void lengthsInMetres_data();
    void lengthsInMetres();
    void totalsAndCounts();
    void listIsCalculatedWithTableWeights();
    void badFilesRefused_data();
    void badFilesRefused();
    void mergesOverEveryRowRefused();

private:
    // Temporary home for the whole run. initTestCase points BARTALLY_HOME at it and copies the
    // steel table into it, and badFilesRefused writes its cut-down files here. QTemporaryDir
    // removes the directory when the test object is destroyed.
    QTemporaryDir m_home;
};

// Runs once before every other slot. A failed QVERIFY here stops the whole test case, so no slot
// runs without the home and its copy of SteelSpec.SPC.
void TestImport::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("BARTALLY_HOME", QFile::encodeName(m_home.path()));
    QVERIFY(QFile::copy(QStringLiteral(BARTALLY_SPEC), m_home.filePath(u"SteelSpec.SPC"_s)));
}

// One list written by openpyxl, and the same list saved by LibreOffice as .xlsx and .xls:
// a merged title, a project line, the captions on row 3, grades in several spellings, a
// member merged over two rows, a bad diameter, an empty row and a total row.
void TestImport::workbooks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("row4Length"); // a formula cell: its stored result
    QTest::addColumn<int>("unread");
    // The openpyxl file yields the formula text 2800+200 for row 4's length and two unread cells.
    // Both LibreOffice saves yield 3000 and one unread cell.
    QTest::newRow("openpyxl .xlsx") << u"list.xlsx"_s << u"2800+200"_s << 2;
    QTest::newRow("LibreOffice .xlsx") << u"list-lo.xlsx"_s << u"3000"_s << 1;
    QTest::newRow("LibreOffice .xls") << u"list.xls"_s << u"3000"_s << 1;
}

void TestImport::workbooks()
{
    QFETCH(QString, file);
    QFETCH(QString, row4Length);
    QFETCH(int, unread);
    QString error;
    // On failure readSourceFile returns no book and fills error, which QVERIFY2 prints as the
    // failure message.
    const std::optional<SourceBook> book = readSourceFile(kData + u'/' + file, &error);
    QVERIFY2(book, qPrintable(error));
    // Both sheets are read in order, including the second one, which holds no list. cell(row,
    // column) is zero-based: (0, 0) is the merged title and (1, 5) is the project line's date,
    // kept as text.
    QCOMPARE(book->sheets.size(), size_t(2));
    QCOMPARE(book->sheets[0].name, u"下料单"_s);
    QCOMPARE(book->sheets[1].name, u"说明"_s);
    const SourceSheet &sheet = book->sheets[0];
    QCOMPARE(sheet.cell(0, 0), u"某住宅楼钢筋下料单"_s);
    QCOMPARE(sheet.cell(1, 5), u"2026-12-01"_s);

    // findHeader's headerRow is zero-based, so 2 is spreadsheet row 3. fields has one entry per
    // source column, and the ninth column is kept as Field::None rather than dropped.
    const std::optional<Mapping> mapping = findHeader(sheet);
    QVERIFY(mapping);
    QCOMPARE(mapping->headerRow, 2);
    const std::vector<Field> expected {Field::Mark, Field::Member, Field::Grade, Field::Diameter,
        Field::Length, Field::Members, Field::BarsPerMember, Field::Remarks, Field::None};
    QCOMPARE(mapping->fields, expected);
    QCOMPARE(mapping->unit, LengthUnit::Millimetre);

    // Of the rows below the header, five become bars, one is counted as empty and one as a total,
    // and neither of the last two appears in rows. unreadCells holds one message per cell that
    // could not be read. The last message names row 8's diameter abc.
    const ImportResult result = convertRows(sheet, *mapping);
    QCOMPARE(result.report.bars, 5);
    QCOMPARE(result.report.emptyRows, 1);
    QCOMPARE(result.report.totalRows, 1);
    QCOMPARE(result.report.unreadCells.size(), unread);
    QVERIFY(result.report.unreadCells.last().contains(u"第 8 行 直径“abc”"_s));
    const auto &rows = result.rows;
    QCOMPARE(rows[0].mark, u"1"_s);
    // rows[1] comes from the second row of a member merged over two rows. Only the first row of
    // the merge carries the member text, so the merged value is not copied down.
    QCOMPARE(rows[1].member, QString()); // the merged member counts once
    // These are the expected values per bar. Grade is the symbol from grade(), the diameter is
    // kept as written (even the unreadable abc), and the length arrives as formula text. sourceRow
    // is one-based spreadsheet numbering, so the five bars are rows 4 to 8.
    const QStringList grades {grade(2), grade(2), grade(0), grade(2), grade(1)};
    const QStringList diameters {u"25"_s, u"20"_s, u"8"_s, u"12"_s, u"abc"_s};
    const QStringList formulas {u"6000"_s, u"5450.5"_s, u"1500"_s, row4Length, u"2800"_s};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(rows[size_t(i)].sourceRow, 4 + i);
        QCOMPARE(rows[size_t(i)].grade, grades[i]);
        QCOMPARE(rows[size_t(i)].diameter, diameters[i]);
        QCOMPARE(rows[size_t(i)].formula, formulas[i]);
    }
    // The bars-per-member cell keeps its expression as text; it is evaluated only when the
    // document is filled.
    QCOMPARE(rows[2].barsPerMember, u"2*4+1"_s);
    QCOMPARE(rows[4].remarks, u"直径待定"_s);
}

void TestImport::captions_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("unit");
    // Auto stands for no unit stated. It is passed in and read back, so only captions that carry a
    // unit may change it.
    const int none = int(LengthUnit::Auto);
    QTest::newRow("mark") << u"钢筋编号"_s << int(Field::Mark) << none;
    // Spaces around and inside a caption are ignored when matching.
    QTest::newRow("short mark") << u" 筋 号 "_s << int(Field::Mark) << none;
    QTest::newRow("part") << u"部位"_s << int(Field::Member) << none;
    QTest::newRow("grade") << u"牌号"_s << int(Field::Grade) << none;
    QTest::newRow("diameter on two lines") << u"直径\n(mm)"_s << int(Field::Diameter) << none;
    QTest::newRow("size") << u"规格"_s << int(Field::Diameter) << none;
    // Full-width letters and parentheses count the same as their ASCII forms.
    QTest::newRow("length, full-width mm")
        << u"下料长度（ｍｍ）"_s << int(Field::Length) << int(LengthUnit::Millimetre);
    QTest::newRow("length in metres") << u"单长(m)"_s << int(Field::Length) << int(LengthUnit::Metre);
    QTest::newRow("length in 米") << u"长度(米)"_s << int(Field::Length) << int(LengthUnit::Metre);
    QTest::newRow("length, no unit") << u"断料长度"_s << int(Field::Length) << none;
    QTest::newRow("members") << u"件数"_s << int(Field::Members) << none;
    QTest::newRow("bars per member") << u"每件根数"_s << int(Field::BarsPerMember) << none;
    QTest::newRow("total bars") << u"总根数"_s << int(Field::TotalBars) << none;
    QTest::newRow("formula") << u"断料尺寸计算式(mm)"_s << int(Field::Formula) << none;
    QTest::newRow("remarks") << u"备注"_s << int(Field::Remarks) << none;
    QTest::newRow("weight is not imported") << u"重量(kg)"_s << int(Field::None) << none;
    // A caption that starts with a known name but is longer is not matched to that name's field.
    QTest::newRow("a longer name is another column") << u"构件名称说明"_s << int(Field::None) << none;
}

void TestImport::captions()
{
    QFETCH(QString, caption);
    QFETCH(int, field);
    QFETCH(int, unit);
    LengthUnit stated = LengthUnit::Auto;
    // fieldOfCaption returns the field and writes any unit named in the caption through the
    // pointer. If the caption names none, the pointer is left as it was.
    QCOMPARE(int(fieldOfCaption(caption, &stated)), field);
    QCOMPARE(int(stated), unit);
}

void TestImport::grades_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("grade"); // -1: none
    // Each pair is a spelling and its expected grade index, or -1 for no grade. Case, full-width
    // forms and surrounding spaces don't matter. Roman numerals, single letters and Chinese
    // ordinals are accepted, and the symbol U+E003 itself reads as grade 3.
    const std::initializer_list<std::pair<const char16_t *, int>> cases {
        {u"HPB300", 0}, {u"hpb235", 0}, {u"Q235", 0}, {u"一级", 0}, {u"Ⅰ", 0}, {u"I", 0},
        {u"A", 0}, {u"Φ", 0}, {u"φ", 0}, {u"HRB335", 1}, {u"二级", 1}, {u"Ⅱ", 1}, {u"II", 1},
        {u"B", 1}, {u"HRB400", 2}, {u"HRBF400", 2}, {u"RRB400", 2}, {u"HRB400E", 2},
        {u"三级", 2}, {u"Ⅲ", 2}, {u"III", 2}, {u"c", 2}, {u" ＨＲＢ４００ ", 2}, {u"HRB500", 3},
        {u"HRB500E", 3}, {u"四级", 3}, {u"Ⅳ", 3}, {u"IV", 3}, {u"D", 3}, {u"\uE003", 3},
        {u"Q345", -1}, {u"五级", -1}, {u"", -1}};
    // The row name is the spelling itself, so the empty case gets an empty row name.
    for (const auto &[text, grade] : cases)
        QTest::newRow(QString::fromUtf16(text).toUtf8()) << QString::fromUtf16(text) << grade;
}

void TestImport::grades()
{
    QFETCH(QString, text);
    QFETCH(int, grade);
    // ::grade names the helper function, which the local int grade from QFETCH otherwise hides.
    QCOMPARE(gradeSymbolOf(text), grade < 0 ? QString() : ::grade(grade));
}

void TestImport::diameters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("diameter");
    QTest::addColumn<int>("grade"); // -1: none given
    // Each row gives the input, whether splitDiameter accepts it, the diameter it writes, and the
    // grade it finds in front of the number. 16.0 drops its zero fraction to give 16. III20 is
    // read as the whole numeral III and then 20. A lone grade letter and zero are both refused.
    QTest::newRow("plain") << u"25"_s << true << u"25"_s << -1;
    QTest::newRow("with mm") << u"12mm"_s << true << u"12"_s << -1;
    QTest::newRow("a fraction of zeros") << u"16.0"_s << true << u"16"_s << -1;
    QTest::newRow("C25") << u"C25"_s << true << u"25"_s << 2;
    QTest::newRow("Φ12") << u"Φ12"_s << true << u"12"_s << 0;
    QTest::newRow("Ⅲ20") << u"Ⅲ20"_s << true << u"20"_s << 2;
    QTest::newRow("III20, not I + II20") << u"III20"_s << true << u"20"_s << 2;
    QTest::newRow("grade name and a space") << u"HRB400 28"_s << true << u"28"_s << 2;
    QTest::newRow("symbol and diameter") << QString::fromUtf16(u"\uE00110") << true << u"10"_s << 1;
    QTest::newRow("text") << u"abc"_s << false << QString() << -1;
    QTest::newRow("no number after the grade") << u"C"_s << false << QString() << -1;
    QTest::newRow("zero") << u"0"_s << false << QString() << -1;
}

void TestImport::diameters()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(QString, diameter);
    QFETCH(int, grade);
    QString gotDiameter;
    QString gotGrade;
    // splitDiameter returns whether a diameter was read. The outputs are compared only on success.
    QCOMPARE(splitDiameter(text, &gotDiameter, &gotGrade), read);
    if (read) {
        QCOMPARE(gotDiameter, diameter);
        QCOMPARE(gotGrade, grade < 0 ? QString() : ::grade(grade));
    }
}

// Encodings, separators and quoting, each with the same small list.
void TestImport::csvText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    // A header and two bar rows. Row 1 has a comma inside quotes, and row 2's member has a quoted
    // line break and doubled quotes. That gives three records over four physical lines, and each
    // must still split into five fields.
    const QString comma = u"编号,构件名称,级别,直径,长度\r\n1,\"梁,KL1\",C,25,6000\r\n2,\"板\n\"\"LB\"\"\",A,8,1500\r\n"_s;
    QTest::newRow("UTF-8 with BOM, commas") << QByteArray("\xEF\xBB\xBF") + comma.toUtf8() << u"UTF-8"_s;
    QTest::newRow("UTF-8, commas") << comma.toUtf8() << u"UTF-8"_s;
    // Every comma becomes a semicolon, then the quoted one is restored so the quoted field still
    // holds a comma. The tab case below is built the same way.
    QString semicolons = comma;
    semicolons.replace(u","_s, u";"_s);
    semicolons.replace(u"梁;KL1"_s, u"梁,KL1"_s);
    QTest::newRow("GBK, semicolons") << gbk(semicolons) << u"GBK"_s;
    QString tabs = comma;
    tabs.replace(u","_s, u"\t"_s);
    tabs.replace(u"梁\tKL1"_s, u"梁,KL1"_s);
    QTest::newRow("GBK, tabs") << gbk(tabs) << u"GBK"_s;
    // WriteBom puts a byte order mark before the UTF-16LE bytes.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("UTF-16, tabs") << QByteArray(utf16.encode(tabs)) << u"UTF-16"_s;
}

void TestImport::csvText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    // readCsv gets only bytes, no file name. It chooses the encoding and separator itself and
    // names the encoding in book->note.
    const std::optional<SourceBook> book = readCsv(bytes);
    QVERIFY(book);
    QVERIFY(book->note.contains(encoding));
    const SourceSheet &sheet = book->sheets.at(0);
    // The quoted line break does not start a new row, so there are three rows. The doubled quotes
    // decode to single quotes around LB.
    QCOMPARE(sheet.rows.size(), size_t(3));
    QCOMPARE(sheet.rows[1], (QStringList {u"1"_s, u"梁,KL1"_s, u"C"_s, u"25"_s, u"6000"_s}));
    QCOMPARE(sheet.cell(2, 1), u"板\n\"LB\""_s);
    const std::optional<Mapping> mapping = findHeader(sheet);
    QVERIFY(mapping);
    QCOMPARE(convertRows(sheet, *mapping).rows.at(1).formula, u"1500"_s);
}

// Lengths go into the formula column in millimetres.
void TestImport::lengthsInMetres_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("lengths");
    QTest::addColumn<QStringList>("formulas");
    QTest::addColumn<bool>("guessed");
    // Each row gives a length caption, two values, the expected millimetre formulas, and whether
    // metres were guessed. Guessing needs a caption with no unit and every value a fraction below
    // 50. A whole number such as 12, or a value of 50 or more, leaves the values as millimetres. A
    // caption stating m converts without guessing.
    QTest::newRow("stated in the caption")
        << u"长度(m)"_s << QStringList {u"6"_s, u"0.35"_s} << QStringList {u"6000"_s, u"350"_s}
        << false;
    QTest::newRow("no unit, all fractions below 50")
        << u"长度"_s << QStringList {u"6.25"_s, u"1.005"_s} << QStringList {u"6250"_s, u"1005"_s}
        << true;
    QTest::newRow("no unit, one whole number: millimetres")
        << u"长度"_s << QStringList {u"6.5"_s, u"12"_s} << QStringList {u"6.5"_s, u"12"_s} << false;
    QTest::newRow("no unit, large: millimetres")
        << u"长度"_s << QStringList {u"6000.5"_s, u"120.5"_s}
        << QStringList {u"6000.5"_s, u"120.5"_s} << false;
}

void TestImport::lengthsInMetres()
{
    QFETCH(QString, caption);
    QFETCH(QStringList, lengths);
    QFETCH(QStringList, formulas);
    QFETCH(bool, guessed);
    SourceSheet sheet;
    // Captions on the first row with mark, diameter and length are enough for findHeader to find a
    // header.
    sheet.rows = {{u"编号"_s, u"直径"_s, caption}, {u"1"_s, u"12"_s, lengths[0]},
        {u"2"_s, u"12"_s, lengths[1]}};
    const ImportResult result = convertRows(sheet, *findHeader(sheet));
    QCOMPARE(result.rows.at(0).formula, formulas[0]);
    QCOMPARE(result.rows.at(1).formula, formulas[1]);
    // A guess shows both in the metresGuessed flag and in the report text. A unit stated in the
    // caption is not reported as a guess.
    QCOMPARE(result.report.metresGuessed, guessed);
    QCOMPARE(result.report.text().contains(u"已按米读入"_s), guessed);
}

// Rows of only numbers with no mark or diameter are sums; a list with only the total of
// each row gets one member of that many bars.
void TestImport::totalsAndCounts()
{
    SourceSheet sheet;
    // The third row has only numbers, with no mark or diameter, so it is a total, and so is the 小
    // 计 row. That gives totalRows 2. The row with mark 2 stays a bar even though its count 很多 is
    // reported unread as spreadsheet row 4. The 根数 caption is total bars, so 8 becomes one member
    // of 8 bars.
    sheet.rows = {{u"编号"_s, u"直径"_s, u"长度"_s, u"根数"_s, u"备注"_s},
        {u"1"_s, u"12"_s, u"3000"_s, u"8"_s}, {QString(), QString(), u"3000"_s, u"8"_s},
        {u"2"_s, u"14"_s, u"2000"_s, u"很多"_s}, {u"小 计"_s}};
    const ImportResult result = convertRows(sheet, *findHeader(sheet));
    QCOMPARE(result.rows.size(), size_t(2));
    QCOMPARE(result.report.totalRows, 2);
    QCOMPARE(result.rows[0].members, u"1"_s);
    QCOMPARE(result.rows[0].barsPerMember, u"8"_s);
    QCOMPARE(result.report.unreadCells, QStringList {u"第 4 行 总根数“很多”不是根数"_s});
}

// The list is one edit, every row calculated, with unit weights from the steel table.
void TestImport::listIsCalculatedWithTableWeights()
{
    grid::GridClass table;
    // loadSpecTable fills table, and it must succeed for the unit weights below to exist.
    QVERIFY(library::loadSpecTable(table));
    SourceSheet sheet;
    sheet.rows = {{u"编号"_s, u"级别"_s, u"直径"_s, u"长度(mm)"_s, u"构件数"_s, u"单件根数"_s},
        {u"1"_s, u"HRB400"_s, u"25"_s, u"6000"_s, u"2"_s, u"4"_s},
        {u"2"_s, u"HPB300"_s, u"8"_s, u"1500"_s, u"10"_s, u"2*4+1"_s},
        {u"3"_s, u"HRB400"_s, u"7"_s, u"1000"_s, u"1"_s, u"1"_s}};
    const ImportResult result = convertRows(sheet, *findHeader(sheet));
    document::Document doc;
    // setupNew with empty arguments makes a new empty document. fillDocument writes the rows into
    // its sheet and appends notes to this copy of the report, leaving result.report unchanged.
    doc.setupNew({}, {});
    ImportReport report = result.report;
    fillDocument(doc, result, table, report);
    const grid::GridClass &s = doc.sheet();
    // Sheet row 1 is the first bar. HRB400 becomes grade(2), and 6000 mm shows as 6.000 m. Bars
    // are 2 members × 4 = 8, and the weight is 8 × 6.000 × 3.85 = 184.8. Row 2 evaluates 10 ×
    // (2*4+1) = 90. Diameter 7 is not in the table, so row 3 has no unit weight and a note names
    // it.
    QCOMPARE(s.text(ColGrade, 1), grade(2));
    QCOMPARE(s.style(ColGrade, 1).fontSize, 14);
    QCOMPARE(s.text(ColUnitWeight, 1), u"3.85"_s);
    QCOMPARE(s.text(ColLength, 1), u"6.000"_s);
    QCOMPARE(s.text(ColTotalBars, 1), u"8"_s);
    QCOMPARE(s.text(ColWeight, 1), u"184.8"_s);
    QCOMPARE(s.text(ColTotalBars, 2), u"90"_s);
    QCOMPARE(s.text(ColUnitWeight, 2), u"0.395"_s);
    QCOMPARE(s.text(ColUnitWeight, 3), QString());
    QCOMPARE(report.notes, QStringList {u"钢筋规格表中没有 HRB400 直径 7（第 4 行），这些行没有重量。"_s});
    QVERIFY(doc.isModified());
    // The whole fill is a single undo command, so one undo clears row 1's mark and length again.
    QCOMPARE(s.undoStack()->count(), 1);
    doc.sheet().undoStack()->undo();
    QCOMPARE(s.text(ColMark, 1), QString());
    QCOMPARE(s.text(ColLength, 1), QString());
}

void TestImport::badFilesRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes"); // empty: the fixture as it is
    QTest::addColumn<QString>("reason");
    QFile xls(kData + u"/list.xls"_s);
    QVERIFY(xls.open(QIODevice::ReadOnly));
    QFile xlsx(kData + u"/list-lo.xlsx"_s);
    QVERIFY(xlsx.open(QIODevice::ReadOnly));
    // The zip bomb and damaged fixtures are read in place. The other rows write their bytes to the
    // home first: the first 3000 bytes of the real .xls and .xlsx, plain text named .xlsx, and an
    // .ods name refused for its type. reason is a fragment the error must contain.
    QTest::newRow("zip bomb") << kData + u"/bomb.xlsx"_s << QByteArray() << u"超过 256 MB"_s;
    QTest::newRow("truncated .xls") << u"cut.xls"_s << xls.read(3000) << u".xls"_s;
    // A mangled copy of list.xls: sectors shifted and cut short.
    QTest::newRow("damaged .xls") << kData + u"/damaged.xls"_s << QByteArray() << u"已损坏"_s;
    QTest::newRow("truncated .xlsx") << u"cut.xlsx"_s << xlsx.read(3000) << u"zip"_s;
    QTest::newRow("not a workbook") << u"text.xlsx"_s << QByteArray("编号,直径") << u"zip"_s;
    QTest::newRow("unknown type") << u"list.ods"_s << QByteArray("x") << u"文件类型"_s;
}

void TestImport::badFilesRefused()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QString path = file;
    if (!bytes.isEmpty()) {
        path = m_home.filePath(file);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // out is closed when it leaves scope at the brace below, so the bytes are on disk before
        // readSourceFile opens the path.
        out.write(bytes);
    }
    QElapsedTimer clock;
    clock.start();
    QString error;
    QVERIFY(!readSourceFile(path, &error));
    // The error must name the file by its bare name, without the directory, as well as give the
    // reason.
    QVERIFY2(error.contains(QFileInfo(path).fileName()) && error.contains(reason), qPrintable(error));
}

// A sheet of a million rows from one cell, and thousands of merged ranges over all of them:
// a few hundred KB that would take a minute or more to go through range by range.
void TestImport::mergesOverEveryRowRefused()
{
    // A single inline-string cell on row 1048576 sets the sheet's height. Then 20000 identical
    // A1:B1048576 merges each cover every row. The reader must refuse with the too-many-merges
    // message and return within 5 seconds.
    QByteArray xml = "<worksheet><sheetData><row r=\"1048576\"><c t=\"inlineStr\"><is><t>x</t>"
                     "</is></c></row></sheetData><mergeCells>";
    for (int i = 0; i < 20000; ++i)
        xml += "<mergeCell ref=\"A1:B1048576\"/>";
    xml += "</mergeCells></worksheet>";
    SourceSheet sheet;
    sheet.name = u"S"_s;
    qint64 cells = 0;
    QString error;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!readWorksheetXml(xml, {}, {}, sheet, cells, &error));
    QCOMPARE(error, u"工作表 S 的合并单元格过多"_s);
    QVERIFY(clock.elapsed() < 5000);
}

// QTEST_GUILESS_MAIN runs the case under a QCoreApplication, since no widgets are made here.
QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
