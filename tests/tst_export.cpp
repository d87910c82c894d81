/*
 * Tests the cutting-list workbook export by writing one fixture document to an xlsx in
 * initTestCase, reading it back with an embedded Python script that uses openpyxl, and keeping the
 * printed JSON in m_book. Most slots only inspect that shared object: cells, row heights,
 * pictures, title, column looks and print setup. The other slots build their own documents in a
 * fresh temporary folder that init makes before each test. They export a new list, a long list
 * with a recording progress, and failing exports, then run the command-line tool on a saved
 * document to check its workbook, exit statuses and messages.
 */
#include "barlist/Columns.h"
#include "barlist/Progress.h"
#include "document/Document.h"
#include "grid/GridClass.h"
#include "reports/SheetExport.h"
#include "reports/Workbook.h"

#include "FileSizeLimit.h"

#include "ProgramRun.h"
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <QtTest>

using namespace barlist;
using namespace Qt::Literals::StringLiterals;

// The cutting list as a workbook, read back by openpyxl: the rows and what goes into their
// cells, numbers as numbers, the pictures, the title and the columns' looks, how it prints,
// failures, and bartally-cli export-xlsx.
class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void newDocument();
    void cellNumber_data();
    void cellNumber();
    void cells_data();
    void cells();
    void rowHeights();
    void pictures();
    void titleAndColumns();
    void printSetup();
    void progressShown();
    void failedExportKeepsTarget_data();
    void failedExportKeepsTarget();

    // bartally-cli export-xlsx
    void cliWorkbook();
    void cliErrors_data();
    void cliErrors();

private:
    // Recreated by init before every test function, so one test's files never appear in another
    // test's folder listing; path() resolves names inside it and works only after init.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Lives for the whole run and holds only fixture.xlsx, which initTestCase writes and reads
    // once.
    QTemporaryDir m_fixtureDir;
    // Empty when the Python script failed or printed no JSON object; initTestCase fails in that
    // case.
    QJsonObject m_book; // the workbook of the fixture document
    // Hex MD5 of the JPEG's bytes as the sheet stores them; pictures compares it with the media
    // file in the workbook to show the JPEG went in unchanged.
    QByteArray m_jpegMd5;
};

namespace {

// newDocument stores this in the parameters, and the new-document test expects it right after the
// prefix in A2.
const QString kProject = u"城南小学教学楼"_s;

// A library-like drawing of 150 × 66 pixels.
const QByteArray kDrawing = R"(<svg xmlns="http://www.w3.org/2000/svg" width="150" height="66"
    viewBox="0 0 150 66"><path d="M10 50 H140 V15" stroke="black" fill="none"
    stroke-width="3"/><text x="40" y="40" font-size="14">3000</text></svg>)";

// What openpyxl finds, and the drawing part read directly (openpyxl drops pictures without
// Pillow): cells with a value as [type, value, number format], each row's height, column
// widths, the looks of rows 1, 3 and 4, the page setup, the cells of A3:S that lack borders
// or have them, and every picture with its anchor, media file and pixel size.
const char *const kReadWorkbook = R"(
import hashlib, json, struct, sys, zipfile, openpyxl
from openpyxl.utils import get_column_letter
from openpyxl.xml.functions import fromstring
from openpyxl.drawing.spreadsheet_drawing import SpreadsheetDrawing
from openpyxl.packaging.relationship import get_dependents, get_rels_path
path = sys.argv[1]
wb = openpyxl.load_workbook(path)
ws = wb.worksheets[0]
default = ws.sheet_format.defaultRowHeight
def look(c):
    return [c.alignment.horizontal, bool(c.alignment.wrap_text), c.alignment.vertical,
            c.font.name, c.font.sz]
letters = [get_column_letter(i) for i in range(1, 20)]
unbordered, bordered = [], []
for row in ws.iter_rows(min_row=3, max_row=ws.max_row, max_col=19):
    for c in row:
        sides = [s.style for s in (c.border.left, c.border.right, c.border.top, c.border.bottom)]
        if c.column <= 18 and sides != ['thin'] * 4:
            unbordered.append(c.coordinate)
        if c.column == 19 and any(sides):
            bordered.append(c.coordinate)
images = []
zf = zipfile.ZipFile(path)
name = 'xl/drawings/drawing1.xml'
if name in zf.namelist():
    drawing = SpreadsheetDrawing.from_tree(fromstring(zf.read(name)))
    deps = get_dependents(zf, get_rels_path(name))
    for a in drawing.twoCellAnchor + drawing.oneCellAnchor:
        target = deps[a.pic.blipFill.blip.embed].target.lstrip('/')
        data = zf.read(target)
        png = data[:8] == b'\x89PNG\r\n\x1a\n'
        images.append({"from": [a._from.col, a._from.row, a._from.colOff, a._from.rowOff],
                       "to": [a.to.col, a.to.row, a.to.colOff, a.to.rowOff],
                       "media": target, "md5": hashlib.md5(data).hexdigest(),
                       "png": list(struct.unpack('>II', data[16:24])) if png else None})
print(json.dumps({
    "sheets": wb.sheetnames,
    "maxRow": ws.max_row,
    "defaultHeight": default,
    "cells": {c.coordinate: [type(c.value).__name__, c.value, c.number_format]
              for row in ws.iter_rows() for c in row if c.value is not None},
    "heights": [ws.row_dimensions[r].height or default for r in range(1, ws.max_row + 1)],
    "widths": {k: [d.width, bool(d.hidden)] for k, d in ws.column_dimensions.items()},
    "row1": [look(ws.cell(1, c)) for c in range(1, 18)],
    "row3": [look(ws.cell(3, c)) for c in range(1, 20)],
    "row4": [look(ws.cell(4, c)) for c in range(1, 20)],
    "print": {"orientation": ws.page_setup.orientation,
              "paper": int(ws.page_setup.paperSize or 0),
              "fitToWidth": int(ws.page_setup.fitToWidth if ws.page_setup.fitToWidth is not None else 1),
              "fitToHeight": int(ws.page_setup.fitToHeight if ws.page_setup.fitToHeight is not None else 1),
              "fitToPage": bool(ws.sheet_properties.pageSetUpPr and ws.sheet_properties.pageSetUpPr.fitToPage),
              "titleRows": ws.print_title_rows or ""},
    "unbordered": unbordered,
    "bordered": bordered,
    "images": images,
    "media": sorted(n for n in zf.namelist() if n.startswith('xl/media/')),
}, ensure_ascii=False))
)";

// Runs the script with python3 on the file and parses what it prints. A non-zero exit logs
// standard error and returns an empty object, and output that is not a JSON object also yields an
// empty object, so callers detect failure with isEmpty or through failing comparisons.
QJsonObject readWorkbook(const QString &file)
{
    const Run run
        = runProgram(u"/usr/bin/python3"_s, {u"-c"_s, QLatin1String(kReadWorkbook), file});
    if (run.status != 0) {
        qWarning(
            "openpyxl on %s: status %d: %s", qPrintable(file), run.status, run.err.constData());
        return {};
    }
    return QJsonDocument::fromJson(run.out).object();
}

// Returns an empty array when the file cannot be opened, so a missing target never compares equal
// to "old".
QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened and every byte was written.
bool writeAll(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The test slots call this as ::newDocument because the slot TestExport::newDocument hides this
// name inside the class.
void newDocument(document::Document &doc)
{
    doc.setupNew({}, {});
    doc.parameters.project = kProject;
}

// Makes the shape-column cell of that row an image cell showing picture index, and sets the row's
// sheet height to 60; the export writes its own 46.5 pt height regardless, as rowHeights shows.
void putPicture(grid::GridClass &sheet, int row, int index)
{
    sheet.setKind(QRect(ColShape, row, 1, 1), grid::CellKind::Image);
    sheet.setCellPicture(ColShape, row, index);
    sheet.setRowHeight(row, 60);
}

// Sheet rows of the fixture: 1 every kind of text, numbers where numbers belong, 2 and 5 one
// drawing, 3 a text of its own in the number column and texts in number columns, 7 a JPEG
// picture, then only a unit weight in 9 and empty rows. Nothing calculated. The user hid
// 备注 and showed 变量 and 比重.
int fillFixture(document::Document &doc)
{
    newDocument(doc);
    doc.parameters.title = u"另一个标题"_s;
    grid::GridClass &s = doc.sheet();
    s.beginUpdate();
    // Row 1 puts a typical text in each column, so cells can check which columns turn text into
    // numbers and with which format, e.g. "1,234" in bars per member becomes the integer 1234 with
    // format #,##0.
    const std::pair<int, QString> texts[] = {{ColMark, u"1"_s}, {ColMember, u"KL1"_s},
        {ColDiameter, u"12"_s}, {ColFormula, u"2*3/4"_s}, {ColLength, u"3.450"_s},
        {ColMembers, u"2"_s}, {ColBarsPerMember, u"1,234"_s}, {ColTotalBars, u"2468"_s},
        {ColWeight, u"1.25"_s}, {ColRemarks, u"12"_s}, {ColVariable, u"L1"_s},
        {ColUnitWeight, u"0.888"_s}, {ColShapeId, u"7"_s}, {ColJointsPerBar, u"1"_s},
        {ColTotalJoints, u"2"_s}, {ColParameters, u"a=300\nb=200"_s}};
    for (const auto &[column, text] : texts)
        s.setText(column, 1, text);
    // The same picture index goes into two rows, so pictures can check that both anchors share one
    // media file.
    const int drawing = s.addPicture(kDrawing);
    putPicture(s, 2, drawing);
    putPicture(s, 5, drawing);
    // Row 3 holds texts that are not plain numbers or would lose a leading zero, such as "007" in
    // members and "n/0.2+1" in bars per member, so they must stay strings.
    const std::pair<int, QString> others[]
        = {{ColNumber, u"甲"_s}, {ColMark, u"01"_s}, {ColDiameter, u"Φ12"_s},
            {ColMembers, u"007"_s}, {ColBarsPerMember, u"n/0.2+1"_s}, {ColWeight, u"-0.5"_s}};
    for (const auto &[column, text] : others)
        s.setText(column, 3, text);
    // These visibility changes are what titleAndColumns checks in the workbook's hidden flags.
    s.hideColumn(ColRemarks);
    s.showColumn(ColVariable);
    s.showColumn(ColUnitWeight);
    // A 60 × 30 solid image, so the anchor's width to height ratio must come out as 2 in pictures.
    QImage photo(60, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    const int jpeg = s.addPicture(photo);
    putPicture(s, 7, jpeg);
    // The export never writes the unit weight column, so row 9 counts as empty. The table
    // therefore ends at row 7, which is workbook row 10, and O12 stays empty.
    s.setText(ColUnitWeight, 9, u"0.617"_s);
    s.endUpdate();
    // Returns the JPEG's picture index, so initTestCase can hash the bytes the sheet stored for
    // it.
    return jpeg;
}

// Maps a column index to a single letter, 0 → A, 5 → F; this only holds below 26.
QString letter(int column)
{
    return QString(QChar(u'A' + column));
}

} // namespace

// Exports the fixture once. cells, rowHeights, pictures, titleAndColumns and printSetup then read
// only m_book, and cliWorkbook compares its own workbook's cells with it.
void TestExport::initTestCase()
{
    QVERIFY(m_fixtureDir.isValid());
    // Set before the document is created, so the document and the export see the fixture folder as
    // BARTALLY_HOME.
    qputenv("BARTALLY_HOME", m_fixtureDir.path().toLocal8Bit());
    document::Document doc;
    const int jpeg = fillFixture(doc);
    m_jpegMd5
        = QCryptographicHash::hash(doc.sheet().pictureBytes(jpeg), QCryptographicHash::Md5).toHex();
    const QString file = m_fixtureDir.filePath(u"fixture.xlsx"_s);
    barlist::NullProgress progress;
    QString error;
    QVERIFY2(reports::exportSheet(doc, file, progress, &error), qPrintable(error));
    m_book = readWorkbook(file);
    QVERIFY(!m_book.isEmpty());
}

// Gives each test a new empty folder and moves BARTALLY_HOME into it before the test builds any
// document.
void TestExport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("BARTALLY_HOME", m_dir->path().toLocal8Bit());
}

// A new list: its 50 empty rows are left out, the table is the captions in row 3, every
// cell of A3:R3 bordered, nothing written beside the table.
void TestExport::newDocument()
{
    document::Document doc;
    ::newDocument(doc);
    // A new sheet has 51 rows, and none of them holds text, so no body row is written.
    QCOMPARE(doc.sheet().rowCount(), 51);
    const QString file = path(u"new.xlsx"_s);
    barlist::NullProgress progress;
    QString error;
    QVERIFY2(reports::exportSheet(doc, file, progress, &error), qPrintable(error));
    const QJsonObject book = readWorkbook(file);
    // Only the title, the project line and the captions remain, so the last row is 3.
    QCOMPARE(book["maxRow"].toInt(), 3);

    QJsonObject expected;
    expected[u"A1"_s]
        = QJsonArray {u"str"_s, QString::fromUtf16(reports::SheetExportTitle), u"General"_s};
    expected[u"A2"_s] = QJsonArray {u"str"_s, u"工程名称："_s + kProject, u"General"_s};
    // Every column except unit weight has its caption in row 3. Shape (F), members and weight
    // carry the text format "@" there, and all the others carry General.
    for (int c = 0; c < SystemColumnCount; ++c) {
        if (c == ColUnitWeight)
            continue;
        const bool textFormat = c == ColShape || c == ColMembers || c == ColWeight;
        expected[letter(c) + u'3']
            = QJsonArray {u"str"_s, systemCaption(c), textFormat ? u"@"_s : u"General"_s};
    }
    QCOMPARE(book["cells"].toObject(), expected);

    // heights is indexed from row 1, so index 2 is the caption row.
    QCOMPARE(book["heights"].toArray()[2].toDouble(), 46.5);
    // Empty unbordered means each cell of A3:R3 has thin borders on all four sides; empty bordered
    // means column S has none.
    QCOMPARE(book["unbordered"].toArray(), QJsonArray());
    QCOMPARE(book["bordered"].toArray(), QJsonArray());
    QCOMPARE(book["images"].toArray(), QJsonArray());
}

// Which texts become numbers, and the format that shows each as the same text.
void TestExport::cellNumber_data()
{
    // Each row gives a text and the number and format expected for it. For a number, the format
    // repeats the text's decimal places and grouping: "12.50" → 0.00, "-1,234,567.5" → #,##0.0.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("format"); // empty: stays text

    QTest::newRow("integer") << u"12"_s << 12.0 << "0"_ba;
    QTest::newRow("zero") << u"0"_s << 0.0 << "0"_ba;
    QTest::newRow("trailing zero kept") << u"12.50"_s << 12.5 << "0.00"_ba;
    QTest::newRow("below one") << u"0.050"_s << 0.05 << "0.000"_ba;
    QTest::newRow("negative") << u"-3.5"_s << -3.5 << "0.0"_ba;
    QTest::newRow("thousands") << u"1,234"_s << 1234.0 << "#,##0"_ba;
    QTest::newRow("thousands, decimals") << u"-1,234,567.5"_s << -1234567.5 << "#,##0.0"_ba;
    QTest::newRow("15 digits") << u"12345678901.2345"_s << 12345678901.2345 << "0.0000"_ba;
    // Each of these must stay text: a leading zero, a negative zero, a lone point at either end,
    // wrong comma groups, an exponent, a plus sign, blanks, an empty text, full-width digits, or
    // 16 significant digits, one more than the 15-digit row above.
    for (const QString &text : {u"01"_s, u"00.5"_s, u"0,123"_s, u"-0"_s, u"-0.00"_s, u".5"_s,
             u"5."_s, u"1,23"_s, u"1,2345"_s, u",123"_s, u"12,345,67"_s, u"1234,567"_s, u"1e3"_s,
             u"+5"_s, u" 5"_s, u"5 "_s, u"2*3"_s, u"1.2.3"_s, u"-"_s, u""_s, u"１２"_s,
             u"1234567890123456"_s, u"0.000000000000001"_s, u"2a"_s}) {
        // The value 0.0 is never read for these rows, because an empty format makes the test
        // expect no number.
        QTest::newRow(qPrintable(u"text: \""_s + text + u'"')) << text << 0.0 << QByteArray();
    }
}

void TestExport::cellNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(QByteArray, format);
    const std::optional<reports::CellNumber> number = reports::cellNumber(text);
    if (format.isEmpty()) {
        // On failure, the message shows the format that the unexpected number was given.
        QVERIFY2(!number, number ? number->format.constData() : "");
        return;
    }
    QVERIFY(number);
    QCOMPARE(number->value, value);
    QCOMPARE(number->format, format);
}

void TestExport::cells_data()
{
    // Workbook rows are sheet rows plus three (title, project, captions), so sheet row 1 is A4 and
    // fixture row 3 is row 6.
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("type"); // "NoneType": nothing written
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("format");

    // Column A holds the sheet row number as an int, not the mark's text. Row 3's own text 甲 takes
    // its place, and counting goes on with 4 in A7.
    QTest::newRow("row number") << u"A4"_s << u"int"_s << u"1"_s << u"General"_s;
    QTest::newRow("own text in the number column")
        << u"A6"_s << u"str"_s << u"甲"_s << u"General"_s;
    QTest::newRow("numbers continue after it") << u"A7"_s << u"int"_s << u"4"_s << u"General"_s;
    // The mark column keeps text even when the text reads as a number.
    QTest::newRow("mark as text") << u"B4"_s << u"str"_s << u"1"_s << u"General"_s;
    QTest::newRow("mark keeps its zero") << u"B6"_s << u"str"_s << u"01"_s << u"General"_s;
    QTest::newRow("diameter") << u"E4"_s << u"int"_s << u"12"_s << u"0"_s;
    QTest::newRow("diameter with a sign") << u"E6"_s << u"str"_s << u"Φ12"_s << u"General"_s;
    QTest::newRow("formula keeps * and /") << u"G4"_s << u"str"_s << u"2*3/4"_s << u"General"_s;
    QTest::newRow("length keeps its decimals") << u"H4"_s << u"float"_s << u"3.45"_s << u"0.000"_s;
    QTest::newRow("members") << u"I4"_s << u"int"_s << u"2"_s << u"0"_s;
    // "007" is not accepted as a number and stays a string, in the text format the members column
    // carries.
    QTest::newRow("members not a number") << u"I6"_s << u"str"_s << u"007"_s << u"@"_s;
    QTest::newRow("bars with thousands") << u"J4"_s << u"int"_s << u"1234"_s << u"#,##0"_s;
    QTest::newRow("bars as an expression") << u"J6"_s << u"str"_s << u"n/0.2+1"_s << u"General"_s;
    QTest::newRow("total bars") << u"K4"_s << u"int"_s << u"2468"_s << u"0"_s;
    QTest::newRow("weight") << u"L4"_s << u"float"_s << u"1.25"_s << u"0.00"_s;
    QTest::newRow("negative weight") << u"L6"_s << u"float"_s << u"-0.5"_s << u"0.0"_s;
    QTest::newRow("remark stays text") << u"M4"_s << u"str"_s << u"12"_s << u"General"_s;
    QTest::newRow("variable") << u"N4"_s << u"str"_s << u"L1"_s << u"General"_s;
    // Unit weight is never written, even though row 1 holds 0.888 and row 9 holds 0.617.
    QTest::newRow("hidden: unit weight never") << u"O4"_s << u"NoneType"_s << u""_s << u""_s;
    QTest::newRow("unit weight alone never") << u"O12"_s << u"NoneType"_s << u""_s << u""_s;
    // Columns hidden in the sheet are still exported; only their widths are hidden.
    QTest::newRow("hidden: ID stays text") << u"P4"_s << u"str"_s << u"7"_s << u"General"_s;
    QTest::newRow("hidden: joints per bar") << u"Q4"_s << u"int"_s << u"1"_s << u"0"_s;
    QTest::newRow("hidden: total joints") << u"R4"_s << u"int"_s << u"2"_s << u"0"_s;
    // Parameters land in S, beside the bordered A..R table, and keep their line break.
    QTest::newRow("hidden: parameters, beside the table")
        << u"S4"_s << u"str"_s << u"a=300\nb=200"_s << u"General"_s;
    // The picture is an anchored drawing, so its cell has no value.
    QTest::newRow("picture cell holds no value") << u"F5"_s << u"NoneType"_s << u""_s << u""_s;
    QTest::newRow("empty row between keeps its number")
        << u"A9"_s << u"int"_s << u"6"_s << u"General"_s;
    // A10 is sheet row 7, the JPEG row, and is the last written row because row 9's only text is a
    // unit weight.
    QTest::newRow("last row with a picture") << u"A10"_s << u"int"_s << u"7"_s << u"General"_s;
    QTest::newRow("no number after the last filled row")
        << u"A11"_s << u"NoneType"_s << u""_s << u""_s;
}

void TestExport::cells()
{
    QFETCH(QString, cell);
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, format);
    // A cell that was not written yields an empty array here.
    const QJsonArray found = m_book["cells"].toObject()[cell].toArray();
    if (type == u"NoneType") {
        QVERIFY2(found.isEmpty(), qPrintable(QJsonDocument(found).toJson()));
        return;
    }
    QCOMPARE(found[0].toString(), type);
    // Compared as text through QVariant, so ints and floats can both be given as strings in the
    // data.
    QCOMPARE(found[1].toVariant().toString(), value);
    QCOMPARE(found[2].toString(), format);
}

// Rows with a written text or a picture are 46.5 pt high, the others keep the default; the
// table ends with the last of them, empty rows before it bordered as the others.
void TestExport::rowHeights()
{
    // The export sets a 16 pt default row height, and every row without its own height reports it.
    QCOMPARE(m_book["defaultHeight"].toDouble(), 16.0);
    QCOMPARE(m_book["maxRow"].toInt(), 10);
    QCOMPARE(m_book["unbordered"].toArray(), QJsonArray());
    const QJsonArray heights = m_book["heights"].toArray();
    // Row 3 holds the captions, 4 the texts of sheet row 1, 5 and 8 the drawing rows, 6 the own
    // number text and 10 the JPEG. Rows 7 and 9 are empty apart from their numbers and keep the
    // default height.
    const QList<int> tall {3, 4, 5, 6, 8, 10}; // captions, texts, pictures, own number text
    for (int row = 3; row <= 10; ++row) {
        QVERIFY2(heights[row - 1].toDouble() == (tall.contains(row) ? 46.5 : 16),
            qPrintable(u"row %1: %2"_s.arg(row).arg(heights[row - 1].toDouble())));
    }
}

// Each picture lies in F of its row, 1 pixel in from the corner and inside the cell; a
// drawing goes in at three times the size shown, once for all its rows; a JPEG as it is.
void TestExport::pictures()
{
    const QJsonArray images = m_book["images"].toArray();
    // Two anchors for the drawing and one for the JPEG.
    QCOMPARE(images.size(), 3);
    const QList<int> rows {5, 8, 10};
    // 914400 EMU per inch divided by 96 pixels per inch gives 9525.
    constexpr int kEmuPerPixel = 9525;
    for (int i = 0; i < 3; ++i) {
        const QJsonObject image = images[i].toObject();
        const QJsonArray from = image["from"].toArray();
        const QJsonArray to = image["to"].toArray();
        const QString where = u"picture %1"_s.arg(i);
        // Anchors are zero-based, so workbook row 5 is row 4 here; each picture starts one pixel
        // right of and below column F's top-left corner.
        QCOMPARE(from, (QJsonArray {ColShape, rows[i] - 1, kEmuPerPixel, kEmuPerPixel}));
        QVERIFY2(to[0].toInt() == ColShape && to[1].toInt() == rows[i] - 1, qPrintable(where));
        // Width and height in pixels from the offset difference; this holds only because from and
        // to lie in the same cell, which the line above checks.
        const double width = (to[2].toDouble() - from[2].toDouble()) / kEmuPerPixel;
        const double height = (to[3].toDouble() - from[3].toDouble()) / kEmuPerPixel;
        QVERIFY2(width > 40 && height > 20, qPrintable(where));
        const QJsonArray png = image["png"].toArray();
        if (i < 2) {
            // The drawing is rendered to a PNG three times the size shown, so the PNG's pixels
            // divided by 3 must match the anchor within one pixel, and the SVG's 150:66 ratio
            // (about 2.27) must be kept.
            QVERIFY2(qAbs(png[0].toDouble() / 3 - width) <= 1, qPrintable(where));
            QVERIFY2(qAbs(png[1].toDouble() / 3 - height) <= 1, qPrintable(where));
            QVERIFY2(qAbs(width / height - 150.0 / 66) < 0.05, qPrintable(where));
        } else {
            // The script reads PNG sizes only from the PNG signature, so the JPEG gives null,
            // which becomes an empty array. Its MD5 must equal the stored bytes.
            QVERIFY(png.isEmpty());
            QCOMPARE(image["md5"].toString().toLatin1(), m_jpegMd5);
            QVERIFY2(qAbs(width / height - 2) < 0.05, qPrintable(where));
        }
    }
    // Both drawing anchors point to one media file, so the workbook holds two media files, not
    // three.
    QCOMPARE(images[0].toObject()["media"], images[1].toObject()["media"]);
    QCOMPARE(m_book["media"].toArray().size(), 2);
}

// The title whatever the report's title says, 黑体 18 centred across A..Q in a 50 pt row;
// the columns' widths, hidden as in the sheet and O always; the body in 宋体 10 with the
// columns' own alignments.
void TestExport::titleAndColumns()
{
    // The sheet is named after SheetExportTitle, and A1 shows it even though the fixture set
    // another report title.
    QCOMPARE(
        m_book["sheets"].toArray(), QJsonArray {QString::fromUtf16(reports::SheetExportTitle)});
    QCOMPARE(m_book["cells"].toObject()[u"A1"_s].toArray()[1].toString(),
        QString::fromUtf16(reports::SheetExportTitle));
    QCOMPARE(m_book["heights"].toArray()[0].toDouble(), 50.0);
    // Row 1's A..Q cells all use centerContinuous, which centres the title across them without
    // merged cells.
    for (const QJsonValue &look : m_book["row1"].toArray()) {
        QCOMPARE(look.toArray(),
            (QJsonArray {u"centerContinuous"_s, false, u"center"_s, u"黑体"_s, 18}));
    }

    // Widths in character units for A..Q, where 0 for O means hidden. Expected pixels are
    // int(width × 7 + 0.5) + 5, e.g. 4.5 → 32 + 5 = 37, and the workbook width × 7 must round to
    // that. R and S, past the list, use the sheet's column width or the grid default, plus 5.
    const QList<double> widths {4.5, 6.88, 11.65, 4.7, 4.7, 17.2, 24.38, 8.75, 5.8, 9.3, 4.65, 6.97,
        6.97, 4.65, 0, 7.55, 7.55};
    // 备注 hidden by the user, 变量 shown; the others as a new sheet has them. R and S are
    // as wide as in the sheet before they were hidden.
    const QList<int> hidden {
        ColRemarks, ColUnitWeight, ColShapeId, ColJointsPerBar, ColTotalJoints, ColParameters};
    const QJsonObject found = m_book["widths"].toObject();
    for (int c = 0; c < SystemColumnCount; ++c) {
        const QJsonArray w = found[letter(c)].toArray();
        const int sheetWidth = systemColumns()[size_t(c)].width;
        int pixels = (sheetWidth > 0 ? sheetWidth : grid::GridClass::DefaultColumnWidth) + 5;
        if (c < widths.size())
            pixels = widths[c] > 0 ? int(widths[c] * 7 + 0.5) + 5 : 0;
        QVERIFY2(qRound(w[0].toDouble() * 7) == pixels && w[1].toBool() == hidden.contains(c),
            qPrintable(u"%1: %2"_s.arg(letter(c), QJsonDocument(w).toJson())));
    }

    // All 18 captions A..R are centred both ways in 宋体 10 without wrapping.
    const QJsonArray captions = m_book["row3"].toArray();
    for (int c = 0; c < 18; ++c) {
        QCOMPARE(
            captions[c].toArray(), (QJsonArray {u"center"_s, false, u"center"_s, u"宋体"_s, 10}));
    }
    using Look = std::tuple<QString, bool, int>; // alignment, wrap, points
    // Looks for A..M in row 4; an empty alignment means no horizontal alignment is set. Every one
    // of these cells must also be vertically centred.
    const QList<Look> body {{u"center"_s, false, 10}, {QString(), true, 10},
        {u"center"_s, false, 10}, {u"center"_s, false, 10}, {u"center"_s, false, 10},
        {QString(), true, 10}, {u"left"_s, false, 10}, {u"right"_s, false, 10},
        {u"center"_s, false, 10}, {QString(), false, 10}, {QString(), false, 10},
        {QString(), true, 10}, {QString(), false, 10}};
    const QJsonArray row4 = m_book["row4"].toArray();
    for (int c = 0; c < body.size(); ++c) {
        const auto &[align, wrap, points] = body[c];
        const QJsonArray look = row4[c].toArray();
        QVERIFY2(look[0].toString() == align && look[1].toBool() == wrap
                && look[2].toString() == u"center" && look[3].toString() == u"宋体"
                && look[4].toInt() == points,
            qPrintable(letter(c) + u": "_s + QJsonDocument(look).toJson()));
    }
}

// Landscape A4, one page wide and as many tall as it takes, title and captions on each page.
void TestExport::printSetup()
{
    // Paper size 9 is A4 in the spreadsheet page-setup codes. The script reports a missing
    // fitToHeight as 1, so 0 here means the export wrote 0, as many pages tall as needed. Rows 1
    // to 3 repeat on each page.
    const QJsonObject expected {{u"orientation"_s, u"landscape"_s}, {u"paper"_s, 9},
        {u"fitToWidth"_s, 1}, {u"fitToHeight"_s, 0}, {u"fitToPage"_s, true},
        {u"titleRows"_s, u"$1:$3"_s}};
    QCOMPARE(m_book["print"].toObject(), expected);
}

void TestExport::progressShown()
{
    document::Document doc;
    ::newDocument(doc);
    // Only the last of 3000 rows holds text, so the export must walk every row up to 2999.
    doc.sheet().setRowCount(3000);
    doc.sheet().setText(ColMark, 2999, u"1"_s);
    RecordingProgress progress;
    QString error;
    QVERIFY2(reports::exportSheet(doc, path(u"p.xlsx"_s), progress, &error), qPrintable(error));
    // Between 4 and 99 events: progress is reported in steps, not once per row.
    QVERIFY(progress.events.size() >= 4 && progress.events.size() < 100);
    // The range runs from 0 to the last filled row, and the last step before hiding reports that
    // row.
    QCOMPARE(progress.events.first(), u"show 0 2999"_s);
    QCOMPARE(progress.events.last(), u"hide"_s);
    QCOMPARE(progress.events[progress.events.size() - 2], u"at 2999"_s);
    int previous = 0;
    // Each middle event has the form "at N", read after its first three characters, and N must
    // never go down or pass 2999.
    for (qsizetype i = 1; i < progress.events.size() - 1; ++i) {
        const int at = progress.events[i].mid(3).toInt();
        QVERIFY2(at >= previous && at <= 2999, qPrintable(progress.events[i]));
        previous = at;
    }
}

void TestExport::failedExportKeepsTarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("fullDisk");
    // A target in a missing folder cannot be created. In the second row an existing file holding
    // "old" must survive a write failure.
    QTest::newRow("folder missing") << u"none/list.xlsx"_s << false << false;
    QTest::newRow("disk full") << u"list.xlsx"_s << true << true;
}

void TestExport::failedExportKeepsTarget()
{
    QFETCH(QString, target);
    QFETCH(bool, existing);
    QFETCH(bool, fullDisk);
    const QString file = path(target);
    if (existing)
        QVERIFY(writeAll(file, "old"));
    // The folder listing taken before the export must match the one taken after, so a failed
    // export leaves no extra file behind.
    const QStringList before
        = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    document::Document doc;
    fillFixture(doc);

    RecordingProgress progress;
    QString error;
    bool exported = false;
    {
        // The inner scope holds the size limit only around the export call, so the checks after it
        // read files without the limit.
        std::unique_ptr<FileSizeLimit> full;
        if (fullDisk) {
            full = std::make_unique<FileSizeLimit>(4096);
            QVERIFY(full->ok());
        }
        exported = reports::exportSheet(doc, file, progress, &error);
    }
    QVERIFY(!exported);
    // The message must name the target in the platform's native separators.
    QVERIFY2(error.contains(QDir::toNativeSeparators(file)), qPrintable(error));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    if (existing)
        QCOMPARE(readAll(file), QByteArray("old"));
    // The progress is hidden even when the export fails.
    QCOMPARE(progress.events.last(), u"hide"_s);
}

void TestExport::cliWorkbook()
{
    document::Document doc;
    fillFixture(doc);
    // The CLI reads the document from disk, so this also covers saving and loading the fixture.
    QVERIFY(doc.saveAs(path(u"in.BTL"_s)));
    const QString out = path(u"out.xlsx"_s);
    // An existing output file must be replaced by the export.
    QVERIFY(writeAll(out, "old"));
    const Run run = runProgram(QStringLiteral(BARTALLY_CLI),
        {u"export-xlsx"_s, path(u"in.BTL"_s), u"-o"_s, out}, m_dir->path());
    QVERIFY2(run.status == 0, run.err.constData());
    // A successful run prints nothing on either stream.
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, QByteArray());
    const QJsonObject book = readWorkbook(out);
    // The CLI's workbook must hold the same cells as the library's export of the same fixture in
    // initTestCase.
    QCOMPARE(book["cells"], m_book["cells"]);
    QCOMPARE(book["images"].toArray().size(), 3);
}

void TestExport::cliErrors_data()
{
    QTest::addColumn<QStringList>("args"); // after "export-xlsx"; @ stands for the folder
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // on standard error, or standard output for status 0

    // Exit status 1 for file failures, with the path in the message; 64 for usage errors; 0 for
    // help, which goes to standard output.
    QTest::newRow("missing file") << QStringList {u"@/none.BTL"_s, u"-o"_s, u"@/out.xlsx"_s} << 1
                                  << u"@/none.BTL"_s;
    QTest::newRow("unwritable workbook")
        << QStringList {u"@/in.BTL"_s, u"-o"_s, u"@/no/out.xlsx"_s} << 1 << u"@/no/out.xlsx"_s;
    QTest::newRow("no -o") << QStringList {u"@/in.BTL"_s} << 64 << u"usage:"_s;
    QTest::newRow("no file") << QStringList {u"-o"_s, u"@/out.xlsx"_s} << 64 << u"usage:"_s;
    QTest::newRow("unknown option")
        << QStringList {u"@/in.BTL"_s, u"-o"_s, u"@/out.xlsx"_s, u"-x"_s} << 64 << u"usage:"_s;
    QTest::newRow("help") << QStringList {u"--help"_s} << 0 << u"usage:"_s;
}

void TestExport::cliErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    document::Document doc;
    ::newDocument(doc);
    QVERIFY(doc.saveAs(path(u"in.BTL"_s)));
    // The marker @ becomes the test folder in both the arguments and the expected message.
    args.replaceInStrings(u"@"_s, m_dir->path());
    message.replace(u"@"_s, m_dir->path());

    const Run run = runProgram(
        QStringLiteral(BARTALLY_CLI), QStringList {u"export-xlsx"_s} + args, m_dir->path());
    QCOMPARE(run.status, status);
    const QString shown = QString::fromUtf8(status == 0 ? run.out : run.err);
    QVERIFY2(shown.contains(message), qPrintable(shown));
    if (status != 0)
        QCOMPARE(run.out, QByteArray());
    // No case writes out.xlsx or creates the missing folder "no", not even in part.
    QVERIFY(!QFileInfo::exists(path(u"out.xlsx"_s)));
    QVERIFY(!QFileInfo::exists(path(u"no"_s)));
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
