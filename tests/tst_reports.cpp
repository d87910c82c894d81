#include "barlist/Columns.h"
#include "barlist/Progress.h"
#include "document/Document.h"
#include "grid/CellPainter.h"
#include "grid/GridClass.h"
#include "grid/SymbolFont.h"
#include "reports/BarListReport.h"
#include "reports/PageSettings.h"
#include "reports/PdfTextMap.h"
#include "reports/ReportLayout.h"
#include "settings/AppOptions.h"
#include "settings/IniFile.h"

#include "ProgramRun.h"
#include <QBuffer>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <QtTest>

#include <optional>

using namespace barlist;
using namespace reports;
using namespace Qt::Literals::StringLiterals;

// Printed reports: the print copy of a sheet, titles and page settings, the report layout
// on a PDF device, the grade symbols' font, and PDFs printed by the real bartally-cli read
// back with poppler-utils.
class TestReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // The print copy and the report's settings
    void signsReplacedOutsideComments_data();
    void signsReplacedOutsideComments();
    void printRange_data();
    void printRange();
    void printReplace_data();
    void printReplace();
    void copyKeepsColumns();
    void titlesLaidOutOnce();
    void pageSettings_data();
    void pageSettings();
    void pageSettingsBounded_data();
    void pageSettingsBounded();
    void wrappedCaptionRaisesHeadRow();

    // The layout and the symbols on paper
    void pageMacros_data();
    void pageMacros();
    void bandsRepeatTitleColumn();
    void gradeSymbolsFromBundledFont_data();
    void gradeSymbolsFromBundledFont();
    void cellPainterUsesBundledSymbols();
    void numbersAreNeverCut_data();
    void numbersAreNeverCut();

    // PDFs from bartally-cli
    void pdfOfLongList();
    void pdfOrientationFromSettings();
    void pdfHostileMargins();
    void pdfPrintReplace_data();
    void pdfPrintReplace();
    void pdfNothingToPrint_data();
    void pdfNothingToPrint();
    void pdfEmbedsSymbolFont();
    void pdfFacesSimplifiedChinese();
    void pdfPictures();

    // The text a PDF gives back
    void textMapsNameIdeographs_data();
    void textMapsNameIdeographs();
};

namespace {

const QString kSymbolFontFile = QStringLiteral(BARTALLY_BIN "/MCEUDC.TTE");
const QString kSymbolFamily = QString::fromUtf16(grid::SymbolFontFamily);
const QString kDecoyFamily = QStringLiteral("DecoySymbols");

// The text of a PDF, or of one of its pages; nothing when it names a radical for an
// ideograph.
std::optional<QString> pdfText(const QString &pdf, int page = 0)
{
    QStringList args {u"-layout"_s};
    if (page > 0)
        args << u"-f"_s << QString::number(page) << u"-l"_s << QString::number(page);
    const auto text = poppler(u"pdftotext"_s, args << pdf << u"-"_s);
    if (text && hasRadicalForms(*text)) {
        qWarning("%s names radicals for ideographs:\n%s", qPrintable(pdf), qPrintable(*text));
        return std::nullopt;
    }
    return text;
}

// The first page as a grey image at a low resolution.
QImage pdfPage(const QString &pdf)
{
    const Run run = runProgram(
        u"pdftoppm"_s, {u"-r"_s, u"30"_s, u"-gray"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, pdf});
    if (run.status != 0)
        qWarning("pdftoppm %s: status %d: %s", qPrintable(pdf), run.status, run.err.constData());
    return QImage::fromData(run.out, "PGM");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program folder for bartally-cli: the bundled symbol font and, unless null, SteelConfig.ini.
bool makeHome(const QString &folder, const QByteArray &ini = {})
{
    const QString font = folder + u"/MCEUDC.TTE"_s;
    if (!QFile::exists(font) && !QFile::copy(kSymbolFontFile, font))
        return false;
    return ini.isNull() || writeFile(folder + u"/SteelConfig.ini"_s, ini);
}

QString mark(int row)
{
    return u"K%1"_s.arg(row, 3, 10, QChar(u'0'));
}

QString gradeSymbol(int n)
{
    return QString(QChar(char16_t(grid::FirstGradeSymbol + n % 4)));
}

// A new document whose rows 1 to `rows` hold a bar each, marked K001, K002, ...
void fillRows(document::Document &doc, int rows)
{
    doc.setupNew({}, {});
    grid::GridClass &s = doc.sheet();
    s.beginUpdate();
    s.setRowCount(std::max(s.rowCount(), rows + 1));
    for (int r = 1; r <= rows; ++r) {
        s.setText(ColMark, r, mark(r));
        s.setText(ColMember, r, u"框架梁KL%1"_s.arg(r % 7 + 1));
        s.setText(ColGrade, r, gradeSymbol(r));
        s.setText(ColDiameter, r, QString::number(12 + 2 * (r % 5)));
        s.setText(ColFormula, r, u"%1+2*35*d"_s.arg(3000 + r));
        s.setText(ColMembers, r, u"2"_s);
        s.setText(ColBarsPerMember, r, u"4"_s);
    }
    s.endUpdate();
}

// Saves the document as in.BTL in `folder` and prints it into out.pdf there, with the
// folder as the program folder.
Run printPdf(document::Document &doc, const QString &folder)
{
    if (!doc.saveAs(folder + u"/in.BTL"_s))
        return {-1, {}, "in.BTL not saved"};
    return runProgram(QStringLiteral(BARTALLY_CLI),
        {u"print-pdf"_s, folder + u"/in.BTL"_s, u"-o"_s, folder + u"/out.pdf"_s}, folder);
}

QImage blankImage(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The symbols drawn at a fixed baseline, so that only the glyphs count, not the line
// metrics of whichever family comes first.
QImage renderSymbols(QFont font)
{
    QImage image = blankImage(QSize(120, 60));
    font.setPixelSize(28);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setFont(font);
    p.drawText(QPointF(8, 42), gradeSymbol(0) + gradeSymbol(2));
    return image;
}

// One cell of a grid whose default font is `family`, painted as on paper.
QImage paintCell(const QString &family, const QString &text)
{
    grid::GridClass g;
    g.setFixedRows(0);
    g.setFixedColumns(0);
    g.setColumnCount(1);
    g.setRowCount(1);
    g.setColumnWidth(0, 80);
    g.setRowHeight(0, 40);
    g.setDefaultFont(family, 20);
    g.setText(0, 0, text);
    grid::CellPainter cells(&g, grid::CellPainter::Medium::Paper);
    QImage image = blankImage(QSize(80, 40));
    QPainter p(&image);
    cells.paintBlock(
        p, QRect(0, 0, 1, 1), {}, [](const QRect &) { return QRect(0, 0, 80, 40); },
        QRectF(0, 0, 80, 40));
    return image;
}

// Header and footer lines as "row.column alignment caption".
QStringList describe(const QList<PageLine> &lines)
{
    QStringList out;
    for (const PageLine &l : lines) {
        const QChar align = l.alignment & Qt::AlignRight ? u'R'
            : l.alignment & Qt::AlignHCenter             ? u'C'
                                                         : u'L';
        out << u"%1.%2 %3 %4"_s.arg(l.row).arg(l.column).arg(align).arg(l.caption);
    }
    return out;
}

} // namespace

void TestReports::initTestCase()
{
    QVERIFY2(grid::loadSymbolFont(kSymbolFontFile), qPrintable(kSymbolFontFile));
    QVERIFY(
        QFontDatabase::addApplicationFont(QStringLiteral(BARTALLY_TEST_DATA "/DecoySymbols.ttf"))
        >= 0);
    QVERIFY(QFontDatabase::hasFamily(kSymbolFamily));
    QVERIFY(QFontDatabase::hasFamily(kDecoyFamily));
}

// ---- the print copy and the report's settings --------------------------------------------

void TestReports::signsReplacedOutsideComments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed"); // "*" then "/" replaced

    QTest::newRow("formula") << u"2*3/4"_s << u"2×3÷4"_s;
    QTest::newRow("comment kept") << u"2*3[a*b]"_s << u"2×3[a*b]"_s;
    QTest::newRow("comment in the middle") << u"2*[a/b]3/4"_s << u"2×[a/b]3÷4"_s;
    QTest::newRow("nested comments") << u"[a[b*c]]*d"_s << u"[a[b*c]]×d"_s;
    // Brackets that enclose nothing make no comment.
    QTest::newRow("unbalanced brackets") << u"]*["_s << u"]×["_s;
    QTest::newRow("unclosed comment") << u"2*3/4[注"_s << u"2×3÷4[注"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestReports::signsReplacedOutsideComments()
{
    QFETCH(QString, text);
    QFETCH(QString, printed);
    const QString times = reports::replaceOutsideComments(text, u'*', u'×');
    QCOMPARE(reports::replaceOutsideComments(times, u'/', u'÷'), printed);
}

void TestReports::printRange_data()
{
    QTest::addColumn<QList<QPoint>>("filled"); // cells given a text
    QTest::addColumn<int>("pictureRow"); // a picture alone in the shape cell; -1: none
    QTest::addColumn<int>("rows"); // of the print range, the caption row included

    QTest::newRow("empty sheet") << QList<QPoint> {} << -1 << 1;
    QTest::newRow("one character in row 1") << QList<QPoint> {{ColMark, 1}} << -1 << 2;
    QTest::newRow("empty row between filled rows")
        << QList<QPoint> {{ColMark, 1}, {ColRemarks, 3}} << -1 << 4;
    QTest::newRow("last row") << QList<QPoint> {{ColMembers, 50}} << -1 << 51;
    QTest::newRow("picture alone") << QList<QPoint> {{ColMark, 2}} << 7 << 8;
}

// The print range ends at the last filled row; with none the report has nothing to print.
void TestReports::printRange()
{
    QFETCH(QList<QPoint>, filled);
    QFETCH(int, pictureRow);
    QFETCH(int, rows);

    document::Document doc;
    doc.setupNew({}, {});
    grid::GridClass &sheet = doc.sheet();
    for (const QPoint &cell : filled)
        sheet.setText(cell.x(), cell.y(), u"x"_s);
    if (pictureRow > 0) {
        QImage drawing = blankImage(QSize(20, 10));
        sheet.setCellPicture(ColShape, pictureRow, sheet.addPicture(drawing));
    }

    barlist::NullProgress progress;
    grid::GridClass copy;
    QCOMPARE(preparePrintCopy(sheet, copy, false, progress), rows);
    QCOMPARE(copy.rowCount(), sheet.rowCount());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    grid::GridClass reportCopy;
    ReportLayout layout;
    setUpBarListLayout(layout);
    const bool printable = prepareBarListReport(
        doc, reportCopy, layout, settings::AppOptions {}, dir.filePath(u"none.ini"_s), progress);
    QCOMPARE(printable, rows > 1);
    if (printable) {
        QCOMPARE(layout.range.top, 1);
        QCOMPARE(layout.range.rows, rows - 1);
        QCOMPARE(layout.grid(), &reportCopy);
    } else {
        QCOMPARE(reportCopy.rowCount(), 0);
        QCOMPARE(reportCopy.columnCount(), 0);
    }
}

void TestReports::printReplace_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("printed"); // formula and bars per member in the copy

    QTest::newRow("on") << true << u"2×3÷4"_s;
    QTest::newRow("off") << false << u"2*3/4"_s;
}

// Signs are replaced in the formula columns of the copy only; the sheet keeps its texts.
void TestReports::printReplace()
{
    QFETCH(bool, replace);
    QFETCH(QString, printed);

    document::Document doc;
    doc.setupNew({}, {});
    grid::GridClass &sheet = doc.sheet();
    const QString typed = u"2*3/4"_s;
    for (int c : {ColFormula, ColBarsPerMember, ColRemarks})
        sheet.setText(c, 1, typed);

    barlist::NullProgress progress;
    grid::GridClass copy;
    QCOMPARE(preparePrintCopy(sheet, copy, replace, progress), 2);
    QCOMPARE(copy.text(ColFormula, 1), printed);
    QCOMPARE(copy.text(ColBarsPerMember, 1), printed);
    QCOMPARE(copy.text(ColRemarks, 1), typed);
    for (int c : {ColFormula, ColBarsPerMember, ColRemarks})
        QCOMPARE(sheet.text(c, 1), typed);
}

void TestReports::copyKeepsColumns()
{
    document::Document doc;
    fillRows(doc, 3);
    grid::GridClass &sheet = doc.sheet();
    sheet.hideColumn(ColRemarks);
    sheet.setColumnWidth(ColMember, 123);
    QCOMPARE(sheet.kind(ColShape, 1), grid::CellKind::Button);

    barlist::NullProgress progress;
    grid::GridClass copy;
    QCOMPARE(preparePrintCopy(sheet, copy, false, progress), 4);
    QCOMPARE(copy.columnCount(), int(SystemColumnCount));
    for (int c = 0; c < SystemColumnCount; ++c) {
        QCOMPARE(copy.isColumnVisible(c), sheet.isColumnVisible(c));
        QCOMPARE(copy.columnWidth(c), sheet.columnWidth(c));
        QCOMPARE(copy.text(c, 0), sheet.text(c, 0));
    }
    QVERIFY(!copy.isColumnVisible(ColRemarks));
    QVERIFY(!copy.isColumnVisible(ColVariable));
    // The shape column shows pictures in every row, the rows past the print range too.
    for (int r = 1; r < copy.rowCount(); ++r)
        QCOMPARE(copy.kind(ColShape, r), grid::CellKind::Image);
    QCOMPARE(copy.text(ColMark, 3), mark(3));
}

// A second call, as every preview and print makes on the same layout, replaces the lines.
void TestReports::titlesLaidOutOnce()
{
    ReportLayout layout;
    setUpBarListLayout(layout);
    QFont sheetFont(u"DejaVu Sans"_s);
    sheetFont.setPointSize(9);
    DocumentParameters parameters = DocumentParameters::fromItems(
        {u"工程甲"_s, u"单位乙"_s, u"李四"_s, u"明细表丙"_s, u"1"_s, u"0"_s, u"0"_s, u"0.000"_s});
    layOutTitles(layout, parameters, sheetFont);
    parameters.printContractor = false;
    parameters.printPreparer = true;
    parameters.printDate = true;
    layOutTitles(layout, parameters, sheetFont);

    QCOMPARE(layout.titles.size(), 1);
    QCOMPARE(layout.titles.first().caption, u"明细表丙"_s);
    QCOMPARE(layout.documentName, u"明细表丙"_s);
    QVERIFY(layout.fitToPageWidth);
    QCOMPARE(describe(layout.header),
        QStringList({u"2.0 L 工程名称：工程甲"_s, u"2.2 R 第&[Page]页 共&[Pages]页"_s}));
    QCOMPARE(describe(layout.footer),
        QStringList({u"1.0 L 编制人：李四"_s, u"1.2 R 编制日期:&[date]"_s}));
    for (const auto *lines : {&layout.header, &layout.footer})
        for (const PageLine &line : *lines)
            QCOMPARE(line.font, sheetFont);
}

namespace {

// The numbers of the page settings: margins, header, footer, line width, sizes, heights.
QList<int> settingNumbers(const PageSettings &p)
{
    return {p.up, p.down, p.left, p.right, p.header, p.footer, p.lineTwips, p.captionSize,
        p.headSize, p.contentSize, p.headRowHeight, p.contentHeight};
}

} // namespace

// Settings read from the file are held to what the page setup dialog takes; each value
// beyond is named and replaced by the nearest bound.
void TestReports::pageSettingsBounded_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("setting"); // index in settingNumbers()
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("problem"); // empty: none

    auto row = [](const char *key, int setting, int value, const char *problem) {
        const QByteArray line = key;
        const bool format = line.startsWith("Caption") || line.startsWith("Content")
            || (line.startsWith("Head") && !line.startsWith("Header"));
        QTest::newRow(key) << (format ? "[ReportFormat]\r\n" : "[PageInfo]\r\n") + line + "\r\n"
                           << setting << value << QString::fromUtf8(problem);
    };
    row("Up=-1000000000", 0, 0, "[PageInfo] Up=-1000000000 不在 0 至 100 之间，按 0 处理");
    row("Down=-2147483648", 1, 0, "[PageInfo] Down=-2147483648 不在 0 至 100 之间");
    row("Left=101", 2, 100, "[PageInfo] Left=101 不在 0 至 100 之间，按 100 处理");
    row("Right=99999999999999999999", 3, 100, "[PageInfo] Right=99999999999999999999");
    row("Header=100", 4, 100, "");
    row("Footer=0", 5, 0, "");
    row("LineTwips=100000", 6, 100, "[PageInfo] LineTwips=100000 不在 1 至 100 之间");
    row("LineTwips=-5", 6, 4, ""); // the printer's own width
    row("CaptionSize=0", 7, 1, "[ReportFormat] CaptionSize=0 不在 1 至 1000 之间");
    row("HeadSize=+1001", 8, 1000, "[ReportFormat] HeadSize=+1001");
    row("ContentSize=10.5", 9, 10, ""); // as the dialog keeps it typed
    row("HeadRowHeight=-1", 10, 1, "[ReportFormat] HeadRowHeight=-1");
    row("ContentHeight=2000000000", 11, 1000, "[ReportFormat] ContentHeight=2000000000");
}

void TestReports::pageSettingsBounded()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, setting);
    QFETCH(int, value);
    QFETCH(QString, problem);

    settings::IniFile file;
    file.loadFromBytes(ini);
    QStringList problems;
    QList<int> expected = settingNumbers(PageSettings {});
    expected[setting] = value;
    QCOMPARE(settingNumbers(PageSettings::read(file, &problems)), expected);
    QCOMPARE(problems.size(), problem.isEmpty() ? 0 : 1);
    if (!problem.isEmpty())
        QVERIFY2(problems.first().startsWith(problem), qPrintable(problems.first()));
    // The dialog starts from the same bounded margins.
    const PageSetupValues shown = PageSetupValues::read(file);
    QCOMPARE(settingNumbers(shown.page).mid(0, 7), expected.mid(0, 7));
}

void TestReports::pageSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<int>("lineTwips");
    QTest::addColumn<int>("contentSize");
    QTest::addColumn<int>("contentHeight");
    QTest::addColumn<QString>("headFont");
    QTest::addColumn<int>("headSize");

    QTest::newRow("no keys") << QByteArray() << false << 4 << 10 << 20 << u"宋体"_s << 10;
    QTest::newRow("portrait, printer's line width, half point size")
        << QByteArray("[PageInfo]\r\nOrientation=1\r\nLineTwips=0\r\n"
                      "[ReportFormat]\r\nContentSize=10.5\r\nContentHeight=33\r\n"
                      "HeadFont=DejaVu Serif\r\nHeadSize=12\r\n")
        << true << 4 << 10 << 33 << u"DejaVu Serif"_s << 12;
    QTest::newRow("landscape, own line width")
        << QByteArray("[PageInfo]\r\nOrientation=0\r\nLineTwips=9\r\n"
                      "[ReportFormat]\r\nContentFont=DejaVu Sans\r\nContentSize=12\r\n"
                      "ContentHeight=25\r\nHeadSize=11\r\n")
        << false << 9 << 12 << 25 << u"宋体"_s << 11;
}

void TestReports::pageSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, portrait);
    QFETCH(int, lineTwips);
    QFETCH(int, contentSize);
    QFETCH(int, contentHeight);
    QFETCH(QString, headFont);
    QFETCH(int, headSize);

    settings::IniFile file;
    file.loadFromBytes(ini);
    const PageSettings page = PageSettings::read(file);
    QCOMPARE(page.lineTwips, lineTwips);
    QCOMPARE(page.contentSize, contentSize);

    document::Document doc;
    fillRows(doc, 2);
    barlist::NullProgress progress;
    grid::GridClass copy;
    preparePrintCopy(doc.sheet(), copy, false, progress);
    ReportLayout layout;
    setUpBarListLayout(layout);
    layOutTitles(
        layout, DocumentParameters::fromItems(u"p|c|z|t|1|1|1|0.000"_s.split(u'|')), QFont());
    applyPageSettings(layout, copy, page);

    QCOMPARE(layout.orientation, portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    QCOMPARE(layout.lineTwips, lineTwips);
    QCOMPARE(copy.defaultFontName(), page.contentFont);
    QCOMPARE(copy.defaultFontSize(), contentSize);
    QCOMPARE(copy.defaultRowHeight(), contentHeight);
    QCOMPARE(copy.rowHeight(2), contentHeight);
    for (const auto *lines : {&layout.header, &layout.footer}) {
        for (const PageLine &line : *lines) {
            QCOMPARE(line.font.family(), page.contentFont);
            QCOMPARE(line.font.pointSize(), contentSize);
        }
    }
    for (int c = 0; c < copy.columnCount(); ++c) {
        QCOMPARE(copy.style(c, 0).fontName, headFont);
        QCOMPARE(copy.style(c, 0).fontSize, headSize);
    }
    // The body keeps the default font.
    QCOMPARE(copy.style(ColMark, 1).fontName, QString());
    QCOMPARE(copy.style(ColMark, 1).fontSize, 0);
}

// The caption row keeps its height from the settings, unless a wrapped caption needs more.
void TestReports::wrappedCaptionRaisesHeadRow()
{
    document::Document doc;
    fillRows(doc, 1);
    barlist::NullProgress progress;
    grid::GridClass copy;
    preparePrintCopy(doc.sheet(), copy, false, progress);
    PageSettings page;
    page.headRowHeight = 45;
    ReportLayout layout;
    applyPageSettings(layout, copy, page);
    QCOMPARE(copy.rowHeight(0), 45);

    copy.setColumnWidth(ColFormula, 50); // "断料尺寸计算式(mm)" on four lines or more
    applyPageSettings(layout, copy, page);
    QFont head(page.headFont);
    head.setPointSize(page.headSize);
    QVERIFY2(copy.rowHeight(0) >= 3 * QFontMetrics(head).lineSpacing(),
        qPrintable(QString::number(copy.rowHeight(0))));
}

// ---- the layout and the symbols on paper ---------------------------------------------------

void TestReports::pageMacros_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expanded");

    QTest::newRow("page, upper case") << u"&[PAGE]"_s << u"3"_s;
    QTest::newRow("pages, lower case") << u"&[pages]"_s << u"12"_s;
    // Chinese whatever the desktop's language: no month names, no order of its own.
    QTest::newRow("date, mixed case") << u"编制日期:&[Date]"_s << u"编制日期:2024年2月29日"_s;
    QTest::newRow("page line") << u"第&[Page]页 共&[Pages]页"_s << u"第3页 共12页"_s;
    QTest::newRow("side by side") << u"&[pages]&[page]"_s << u"123"_s;
    QTest::newRow("not a macro") << u"&[Paged] &[page"_s << u"&[Paged] &[page"_s;
    QTest::newRow("ampersand before") << u"&&[page]"_s << u"&3"_s;
}

void TestReports::pageMacros()
{
    QFETCH(QString, text);
    QFETCH(QString, expanded);
    QCOMPARE(ReportLayout::expandMacros(text, 3, 12, QDate(2024, 2, 29)), expanded);
}

// Without fitting to the page's width the columns run across pages in bands, each with
// the title column in front.
void TestReports::bandsRepeatTitleColumn()
{
    grid::GridClass g;
    g.setColumnCount(6);
    g.setRowCount(4);
    g.setColumnWidth(0, 80);
    g.setText(0, 0, u"TITLECOL"_s);
    for (int c = 1; c < 6; ++c) {
        g.setColumnWidth(c, 300); // three to a landscape page
        g.setText(c, 0, u"CAP%1"_s.arg(c));
    }
    for (int r = 1; r < 4; ++r) {
        g.setText(0, r, u"ROW%1"_s.arg(r));
        for (int c = 1; c < 6; ++c)
            g.setText(c, r, u"V%1.%2"_s.arg(c).arg(r));
    }

    ReportLayout layout;
    layout.setGrid(&g);
    QVERIFY(!layout.fitToPageWidth);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(u"bands.pdf"_s);
    {
        QPdfWriter writer(pdf);
        QString error;
        QVERIFY2(layout.print(writer, 0, 0, &error), qPrintable(error));
    }
    const auto info = pdfInfo(pdf);
    QVERIFY(info);
    QCOMPARE(info->pages, 2);
    QCOMPARE(layout.pageCount(), 2);

    QString all;
    for (int page = 1; page <= info->pages; ++page) {
        const auto text = pdfText(pdf, page);
        QVERIFY(text);
        for (const QString &title : {u"TITLECOL"_s, u"ROW1"_s, u"ROW3"_s})
            QVERIFY2(text->contains(title), qPrintable(u"page %1: %2"_s.arg(page).arg(*text)));
        all += *text;
    }
    for (int c = 1; c < 6; ++c) {
        QCOMPARE(all.count(u"CAP%1"_s.arg(c)), 1);
        QCOMPARE(all.count(u"V%1.3"_s.arg(c)), 1);
    }
}

void TestReports::gradeSymbolsFromBundledFont_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<bool>("bundledGlyphs");

    const QString symbols = kSymbolFamily;
    // A font with glyphs of its own at the symbols' code points comes second.
    QTest::newRow("decoy with the bundled family") << grid::withGradeSymbols(QFont(kDecoyFamily))
                                                   << QStringList {symbols, kDecoyFamily} << true;
    // One without them keeps its metrics for the line and lends the symbols.
    QTest::newRow("font without symbols") << grid::withGradeSymbols(QFont(u"DejaVu Sans"_s))
                                          << QStringList {u"DejaVu Sans"_s, symbols} << true;
    QTest::newRow("applied twice")
        << grid::withGradeSymbols(grid::withGradeSymbols(QFont(kDecoyFamily)))
        << QStringList {symbols, kDecoyFamily} << true;
    QTest::newRow("decoy alone") << QFont(kDecoyFamily) << QStringList {kDecoyFamily} << false;
}

// The symbols look like the bundled font's whatever font a text is set in, pixel for
// pixel: the glyphs are drawn at a fixed baseline, so the line's metrics do not count.
void TestReports::gradeSymbolsFromBundledFont()
{
    QFETCH(QFont, font);
    QFETCH(QStringList, families);
    QFETCH(bool, bundledGlyphs);

    QCOMPARE(font.families(), families);
    const QImage bundled = renderSymbols(QFont(kSymbolFamily));
    QVERIFY(bundled != blankImage(bundled.size()));
    QCOMPARE(renderSymbols(font) == bundled, bundledGlyphs);
}

void TestReports::cellPainterUsesBundledSymbols()
{
    const QString symbol = gradeSymbol(0);
    const QImage bundled = paintCell(kSymbolFamily, symbol);
    QVERIFY(bundled != paintCell(kSymbolFamily, QString()));
    QCOMPARE(paintCell(kDecoyFamily, symbol), bundled);
}

// ---- PDFs from bartally-cli ----------------------------------------------------------------

void TestReports::numbersAreNeverCut_data()
{
    QTest::addColumn<bool>("paper");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hashes");

    for (const bool paper : {false, true}) {
        const char *medium = paper ? "paper" : "screen";
        QTest::addRow("%s: fits", medium) << paper << 75 << u"12.5"_s << false;
        QTest::addRow("%s: 2082.003", medium) << paper << 45 << u"2082.003"_s << false;
        QTest::addRow("%s: 24372.18", medium) << paper << 40 << u"24372.18"_s << false;
        QTest::addRow("%s: too long for any size", medium)
            << paper << 20 << u"123456789012.345"_s << true;
    }
}

// A number wider than its cell takes a smaller size, or shows "###": its ink never leaves
// the cell, where a clip would cut its leading digits and show another number.
void TestReports::numbersAreNeverCut()
{
    QFETCH(bool, paper);
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(bool, hashes);

    grid::GridClass g;
    g.setFixedRows(0);
    g.setFixedColumns(0);
    g.setColumnCount(1);
    g.setRowCount(1);
    g.setDefaultFont(u"DejaVu Sans"_s, 11);
    g.setText(0, 0, text);
    grid::CellPainter cells(
        &g, paper ? grid::CellPainter::Medium::Paper : grid::CellPainter::Medium::Screen);
    // The cell stands in the middle of a wider picture that is not clipped to it.
    const QRect cell(100, 10, width, 24);
    QImage image = blankImage(QSize(width + 200, 44));
    {
        QPainter p(&image);
        cells.paintBlock(
            p, QRect(0, 0, 1, 1), {}, [cell](const QRect &) { return cell; }, QRectF(image.rect()));
    }
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool frameColumn = (x >= cell.left() - 1 && x <= cell.left())
                || (x >= cell.right() && x <= cell.right() + 1);
            const bool frameRow = (y >= cell.top() - 1 && y <= cell.top())
                || (y >= cell.bottom() && y <= cell.bottom() + 1);
            if ((frameColumn && y >= cell.top() - 1 && y <= cell.bottom() + 1)
                || (frameRow && x >= cell.left() - 1 && x <= cell.right() + 1))
                continue; // the cell's grid lines
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    QVERIFY2(right >= 0, "nothing drawn");
    // Text is clipped to the cell less its padding: a number cut there has ink on that edge.
    QVERIFY2(left > cell.left() + 2 && right < cell.right(),
        qPrintable(u"ink from %1 to %2, cell from %3 to %4"_s.arg(left)
                .arg(right)
                .arg(cell.left())
                .arg(cell.right())));
    QFont font = cells.font(g.style(0, 0));
    const qreal points = font.pointSizeF();
    const qreal room = width - 5; // less the grid line and the padding
    const QString shown = cells.fitNumber(&image, font, text, room);
    QCOMPARE(shown == QString(shown.size(), u'#'), hashes);
    if (!hashes) {
        QCOMPARE(shown, text);
        QVERIFY(QFontMetricsF(font, &image).horizontalAdvance(text) <= room);
        QCOMPARE(font.pointSizeF() < points, width < 75); // a number that fits keeps its size
    }
}

void TestReports::pdfOfLongList()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeHome(dir.path()));
    const int rows = 200;
    document::Document doc;
    fillRows(doc, rows);
    doc.parameters = barlist::DocumentParameters::fromItems({u"测试工程"_s, u"某施工单位"_s,
        u"张三"_s, u"钢筋断料明细表"_s, u"1"_s, u"1"_s, u"1"_s, u"0.000"_s});

    const QDate before = QDate::currentDate();
    const Run run = printPdf(doc, dir.path());
    const QDate after = QDate::currentDate();
    QVERIFY2(run.status == 0, run.err.constData());
    const QString pdf = dir.filePath(u"out.pdf"_s);
    const auto info = pdfInfo(pdf);
    QVERIFY(info);
    QCOMPARE(info->points, QSize(842, 595));
    QVERIFY2(info->pages > 1, qPrintable(QString::number(info->pages)));

    auto dated = [](const QDate &date) {
        return u"编制日期:%1年%2月%3日"_s.arg(date.year()).arg(date.month()).arg(date.day());
    };
    QString all;
    for (int page = 1; page <= info->pages; ++page) {
        const auto text = pdfText(pdf, page);
        QVERIFY(text);
        for (const QString &expected : {u"钢筋断料明细表"_s, u"工程名称：测试工程"_s,
                 u"施工单位：某施工单位"_s, u"第%1页 共%2页"_s.arg(page).arg(info->pages),
                 systemCaption(ColFormula), u"编制人：张三"_s}) {
            QVERIFY2(text->contains(expected),
                qPrintable(u"page %1 lacks %2:\n%3"_s.arg(page).arg(expected, *text)));
        }
        QVERIFY2(text->contains(dated(before)) || text->contains(dated(after)),
            qPrintable(u"page %1 lacks the date:\n%2"_s.arg(page).arg(*text)));
        all += *text;
    }
    // Every row once: none lost or repeated at a page break.
    for (int r = 1; r <= rows; ++r)
        QVERIFY2(all.count(mark(r)) == 1, qPrintable(mark(r)));
    for (int c = ColVariable; c <= ColParameters; ++c) {
        if (c != ColShapeId) // "ID" is too short to look for
            QVERIFY2(!all.contains(systemCaption(c)), qPrintable(systemCaption(c)));
    }
}

void TestReports::pdfOrientationFromSettings()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    document::Document doc;
    fillRows(doc, 3);
    const QString pdf = dir.filePath(u"out.pdf"_s);

    QVERIFY(makeHome(dir.path(), "[PageInfo]\r\nOrientation=1\r\n"));
    Run run = printPdf(doc, dir.path());
    QVERIFY2(run.status == 0, run.err.constData());
    auto info = pdfInfo(pdf);
    QVERIFY(info);
    QCOMPARE(info->points, QSize(595, 842));

    // Every print reads the file again.
    QVERIFY(makeHome(dir.path(), "[PageInfo]\r\nOrientation=0\r\n"));
    run = printPdf(doc, dir.path());
    QVERIFY2(run.status == 0, run.err.constData());
    info = pdfInfo(pdf);
    QVERIFY(info);
    QCOMPARE(info->points, QSize(842, 595));
}

// Margins that no page has, with the table extended to the page height as by default: the
// PDF is printed with the bounds (one page), and the settings are named on standard error.
void TestReports::pdfHostileMargins()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    document::Document doc;
    fillRows(doc, 3);
    QVERIFY(makeHome(dir.path(),
        "[PageInfo]\r\nUp=-1000000000\r\nDown=-2147483648\r\n"
        "Left=-7\r\nExtendPrint=1\r\n"));
    const Run run = printPdf(doc, dir.path());
    QVERIFY2(run.status == 0, run.err.constData());
    const QString err = QString::fromUtf8(run.err);
    for (const char *setting : {"Up=-1000000000", "Down=-2147483648", "Left=-7"}) {
        QVERIFY2(err.contains(u"bartally-cli print-pdf: "_s + dir.path()) && err.contains(setting),
            qPrintable(err));
    }
    const auto info = pdfInfo(dir.filePath(u"out.pdf"_s));
    QVERIFY(info);
    QCOMPARE(info->pages, 1);
}

void TestReports::pdfPrintReplace_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("PrintRep=1") << QByteArray("[System]\r\nPrintRep=1\r\n")
                                << QStringList {u"2×3÷4"_s, u"8÷2"_s, u"7*8/9"_s}
                                << QStringList {u"2*3/4"_s, u"8/2"_s};
    QTest::newRow("PrintRep=0") << QByteArray("[System]\r\nPrintRep=0\r\n")
                                << QStringList {u"2*3/4"_s, u"8/2"_s, u"7*8/9"_s}
                                << QStringList {u"×"_s, u"÷"_s};
}

void TestReports::pdfPrintReplace()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, absent);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeHome(dir.path(), ini));
    document::Document doc;
    doc.setupNew({}, {});
    grid::GridClass &sheet = doc.sheet();
    sheet.setText(ColMark, 1, mark(1));
    sheet.setText(ColFormula, 1, u"2*3/4"_s);
    sheet.setText(ColBarsPerMember, 1, u"8/2"_s);
    sheet.setText(ColRemarks, 1, u"7*8/9"_s);
    QVERIFY(doc.saveAs(dir.filePath(u"in.BTL"_s)));
    const QByteArray saved = readFile(dir.filePath(u"in.BTL"_s));

    const Run run = printPdf(doc, dir.path());
    QVERIFY2(run.status == 0, run.err.constData());
    const auto text = pdfText(dir.filePath(u"out.pdf"_s));
    QVERIFY(text);
    for (const QString &s : printed)
        QVERIFY2(text->contains(s), qPrintable(s + u'\n' + *text));
    for (const QString &s : absent)
        QVERIFY2(!text->contains(s), qPrintable(s + u'\n' + *text));

    QCOMPARE(readFile(dir.filePath(u"in.BTL"_s)), saved);
    const Run dumped = runProgram(
        QStringLiteral(BARTALLY_CLI), {u"dump"_s, dir.filePath(u"in.BTL"_s)}, dir.path());
    QCOMPARE(dumped.status, 0);
    QVERIFY(dumped.out.contains("\t2*3/4\t"));
}

void TestReports::pdfNothingToPrint_data()
{
    QTest::addColumn<QByteArray>("earlier"); // out.pdf before; null: none

    QTest::newRow("no output file") << QByteArray();
    QTest::newRow("earlier output file") << QByteArray("%PDF-1.4\n% an earlier report\n");
}

void TestReports::pdfNothingToPrint()
{
    QFETCH(QByteArray, earlier);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeHome(dir.path()));
    const QString pdf = dir.filePath(u"out.pdf"_s);
    if (!earlier.isNull())
        QVERIFY(writeFile(pdf, earlier));
    document::Document doc;
    doc.setupNew({}, {});

    const Run run = printPdf(doc, dir.path());
    QCOMPARE(run.status, 1);
    QCOMPARE(QString::fromUtf8(run.err),
        u"bartally-cli print-pdf: "_s + QString::fromUtf16(NothingToPrintMessage) + u'\n');
    QCOMPARE(run.out, QByteArray());
    if (earlier.isNull())
        QVERIFY(!QFile::exists(pdf));
    else
        QCOMPARE(readFile(pdf), earlier);
    // No temporary file left behind either.
    QStringList expected {u"MCEUDC.TTE"_s, u"in.BTL"_s};
    if (!earlier.isNull())
        expected << u"out.pdf"_s;
    expected.sort();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

void TestReports::pdfEmbedsSymbolFont()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeHome(dir.path()));
    document::Document doc;
    fillRows(doc, 4); // a grade symbol in every row
    const Run run = printPdf(doc, dir.path());
    QVERIFY2(run.status == 0, run.err.constData());

    const auto fonts = poppler(u"pdffonts"_s, {dir.filePath(u"out.pdf"_s)});
    QVERIFY(fonts);
    bool embedded = false;
    // name, type (maybe two words), encoding, then emb sub uni object ID
    for (const QString &line : fonts->split(u'\n')) {
        const QStringList fields = line.simplified().split(u' ');
        if (fields.size() >= 7 && fields.front().contains(kSymbolFamily))
            embedded = embedded || fields[fields.size() - 5] == u"yes";
    }
    QVERIFY2(embedded, qPrintable(*fonts));
}

// 宋体 cells in the serif and the 黑体 title in the sans Simplified Chinese face, whatever
// the desktop's language: no Japanese, Korean or traditional forms.
void TestReports::pdfFacesSimplifiedChinese()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeHome(dir.path()));
    document::Document doc;
    fillRows(doc, 4);
    QCOMPARE(doc.sheet().defaultFontName(), u"宋体"_s);
    QVERIFY(doc.saveAs(dir.filePath(u"in.BTL"_s)));
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"BARTALLY_HOME"_s, dir.path());
    environment.insert(u"LC_ALL"_s, u"ja_JP.UTF-8"_s); // a Japanese desktop
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(BARTALLY_CLI),
        {u"print-pdf"_s, dir.filePath(u"in.BTL"_s), u"-o"_s, dir.filePath(u"out.pdf"_s)});
    QVERIFY(cli.waitForFinished(120000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());

    const auto fonts = poppler(u"pdffonts"_s, {dir.filePath(u"out.pdf"_s)});
    QVERIFY(fonts);
    QStringList cjk;
    for (const QString &line : fonts->split(u'\n')) {
        const QString name = line.section(u' ', 0, 0).section(u'+', -1);
        if (name.contains(u"CJK"_s))
            cjk << name.section(u'-', 0, 0);
    }
    cjk.removeDuplicates();
    cjk.sort();
    QCOMPARE(cjk, QStringList({u"NotoSansCJKsc"_s, u"NotoSerifCJKsc"_s}));
}

// On paper a drawing goes in as lines (its text as outlines too), a photo as an image.
void TestReports::pdfPictures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeHome(dir.path()));
    document::Document doc;
    doc.setupNew({}, {});
    grid::GridClass &sheet = doc.sheet();
    const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="140" height="60"
        viewBox="0 0 140 60"><path d="M10 45 H130 V15" stroke="black" fill="none"
        stroke-width="4"/><text x="20" y="30" font-family="DejaVu Sans" font-size="14"
        >SVGLABEL</text></svg>)";
    QImage photo(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 4, y * 8, 128));
    const int drawing = sheet.addPicture(svg);
    const std::pair<int, int> pictures[] = {{1, drawing}, {2, sheet.addPicture(photo)}};
    for (const auto &[row, picture] : pictures) {
        sheet.setText(ColMark, row, mark(row));
        sheet.setKind(QRect(ColShape, row, 1, 1), grid::CellKind::Image);
        sheet.setCellPicture(ColShape, row, picture);
        sheet.setRowHeight(row, 60);
    }
    QVERIFY(sheet.pictureIsSvg(drawing));

    const Run run = printPdf(doc, dir.path());
    QVERIFY2(run.status == 0, run.err.constData());
    const QString pdf = dir.filePath(u"out.pdf"_s);
    const auto list = poppler(u"pdfimages"_s, {u"-list"_s, pdf});
    QVERIFY(list);
    // Two heading lines, then one line per image: page num type width height ...
    const QStringList images = list->split(u'\n', Qt::SkipEmptyParts).mid(2);
    QCOMPARE(images.size(), 1);
    const QStringList fields = images.front().simplified().split(u' ');
    QVERIFY2(fields.size() > 4, qPrintable(*list));
    QCOMPARE(fields[3] + u'x' + fields[4], u"64x32"_s);

    // The drawing is on the page: without it the page looks different.
    const QImage withDrawing = pdfPage(pdf);
    QVERIFY(!withDrawing.isNull());
    sheet.setCellPicture(ColShape, 1, -1);
    const Run without = printPdf(doc, dir.path());
    QVERIFY2(without.status == 0, without.err.constData());
    const QImage withoutDrawing = pdfPage(pdf);
    QCOMPARE(withoutDrawing.size(), withDrawing.size());
    QVERIFY(withoutDrawing != withDrawing);
}

// ---- the text a PDF gives back ---------------------------------------------------------------

// Text printed with the fonts at hand reads back as printed: no ideograph comes back as a
// radical or stroke that the font draws with the same glyph. Ten radicals in code point
// order print as one run of the text map, which has to be split up.
void TestReports::textMapsNameIdeographs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("misnamed"); // without mending
    QTest::newRow("captions") << u"工程名称：测试 第1页 断料尺寸 长度 示意 用量 钢筋图样 门"_s
                              << true;
    QTest::newRow("ideographs of the first ten radicals") << u"一丨丶丿乙亅二亠人儿"_s << true;
    QTest::newRow("no CJK") << u"Length 12.5 m"_s << false;
}

void TestReports::textMapsNameIdeographs()
{
    QFETCH(QString, text);
    QFETCH(bool, misnamed);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.setFont(QFont(u"DejaVu Sans"_s, 12)); // the ideographs from a CJK fallback
        painter.drawText(QPointF(200, 400), text);
    }
    const QByteArray mended = withIdeographTextMaps(buffer.data());
    QCOMPARE(withIdeographTextMaps(mended), mended); // nothing left to mend
    if (!misnamed)
        QCOMPARE(mended, buffer.data());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(u"out.pdf"_s);
    QVERIFY(writeFile(pdf, mended));
    // The moved cross-reference table still holds: poppler reads it without repairing it.
    const Run run = runProgram(u"pdftotext"_s, {pdf, u"-"_s});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(QString::fromUtf8(run.out).simplified(), text);
    if (!misnamed)
        return;
    // Unmended, the same text reads back with radicals (else this would show nothing).
    QVERIFY(writeFile(pdf, buffer.data()));
    const Run raw = runProgram(u"pdftotext"_s, {pdf, u"-"_s});
    QVERIFY(hasRadicalForms(QString::fromUtf8(raw.out)));
}

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
