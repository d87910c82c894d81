/*
 * Checks how a bar list becomes a sheet of processing tags. Helpers fill a bar-list grid and build
 * the tag sheet from the shipped template, which initTestCase loads once. They then find each
 * tag's cells with the band arithmetic that the expected sizes imply. Later groups check the QR
 * code chosen for each tag, the shipped template and the generator that writes it, and PDFs
 * printed by bartally-cli, which poppler-utils turns back into text and images for decoding. Any
 * test that alters a template first copies m_templ through saveToBytes and loadFromBytes, so the
 * shared template stays as read from disk.
 */
#include "barlist/Columns.h"
#include "document/Document.h"
#include "grid/CellPainter.h"
#include "grid/GridClass.h"
#include "grid/QrCode.h"
#include "grid/SymbolFont.h"
#include "reports/ReportLayout.h"
#include "reports/TagSheet.h"

#include "ProgramRun.h"
#include "QrRead.h"
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStringEncoder>

#include <QtTest>

#include <functional>
#include <optional>

using namespace barlist;
using namespace reports;
using namespace Qt::Literals::StringLiterals;

// Processing tags: the tag sheet built from a bar list and a template, the shipped
// template and its generator, and tag PDFs printed by bartally-cli read back with
// poppler-utils.
class TestTags : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every other slot; if the shipped template fails to load, QtTest skips the rest,
    // since every test reads m_templ.
    void initTestCase();

    // The tag sheet
    void placement_data();
    void placement();
    void namedCells();
    void cleanTemplatePerTag();
    void pictures();
    void templatePicture();
    void progressAndCancel();
    void corpName_data();
    void corpName();
    void missingName_data();
    void missingName();

    // The QR code of each tag
    void codeChoice_data();
    void codeChoice();
    void codesReadFromPdf();
    void cliCodesAreMachineRecords();
    void templateCodeCell_data();
    void templateCodeCell();

    // The template
    void shippedTemplate();
    void unreadableTemplate_data();
    void unreadableTemplate();
    void tagSheetCapacity_data();
    void tagSheetCapacity();
    void generator_data();
    void generator();

    // PDFs from bartally-cli
    void pdfPages_data();
    void pdfPages();
    void cliErrors_data();
    void cliErrors();

private:
    // Filled once by initTestCase and never changed afterwards; tests that need a different
    // template work on a copy made from its saved bytes.
    grid::GridClass m_templ; // the shipped template
};

namespace {

// Comes from the build; both the shipped template and the symbol font that makeHome copies are
// read from this folder.
const QString kBin = QStringLiteral(BARTALLY_BIN);
const QString kShippedTemplate = kBin + u"/SteelCard.Gtp"_s;
// Every build in these tests passes this company name, so counting it on the tag sheet tells how
// many tags were filled.
const QString kCorp = u"CORP"_s;

// One bar-list row, typed as text, in the order the Bar literals below use: mark, diameter, grade,
// length, total bars.
struct Bar
{
    QString mark;
    QString diameter;
    QString grade;
    QString length;
    QString total;
};

// A bar-list sheet with one row per bar, from row 1.
void fillSheet(grid::GridClass &sheet, const QList<Bar> &bars)
{
    sheet.beginUpdate();
    sheet.setColumnCount(SystemColumnCount);
    // Row 0 is the caption row, so n bars fill rows 1..n and the sheet needs n + 1 rows;
    // SystemColumnCount keeps every Col index written below in range.
    sheet.setRowCount(int(bars.size()) + 1);
    for (int r = 1; r <= bars.size(); ++r) {
        const Bar &bar = bars[r - 1];
        sheet.setText(ColMark, r, bar.mark);
        sheet.setText(ColGrade, r, bar.grade);
        sheet.setText(ColDiameter, r, bar.diameter);
        sheet.setText(ColLength, r, bar.length);
        sheet.setText(ColTotalBars, r, bar.total);
    }
    sheet.endUpdate();
}

QString symbol(int n)
{
    // Grade symbols are consecutive code units from grid::FirstGradeSymbol; namedCells shows a tag
    // printing the symbol directly before the diameter, as in symbol(2) + "25".
    return QString(QChar(char16_t(grid::FirstGradeSymbol + n)));
}

// Bars marked K1, K2, ... with these diameters.
QList<Bar> barsWith(const QStringList &diameters)
{
    // Only the mark K<i+1> and the diameter vary; an empty diameter gives a row that, as placement
    // expects, takes no tag slot.
    QList<Bar> bars;
    for (qsizetype i = 0; i < diameters.size(); ++i)
        bars << Bar {u"K%1"_s.arg(i + 1), diameters[i], symbol(2), u"6.325"_s, u"24"_s};
    return bars;
}

bool buildWith(grid::GridClass &tags, const grid::GridClass &templ, const grid::GridClass &sheet,
    QString *error = nullptr, const QString &client = {}, const TagCodeSource &codes = {})
{
    // The argument order differs from buildTags: error comes before client here, and kCorp is
    // always passed as the company name.
    return buildTags(tags, templ, sheet, kCorp, client, error, codes);
}

// A machine record for sheet row `row`, padded in its drawing field to `length` bytes.
QByteArray machineRecord(int row, int length)
{
    const QByteArray head = "BF2D@Hj2026-017@r";
    const QByteArray tail = "@i" + QByteArray::number(row) + "@pKZ" + QByteArray::number(row)
        + "@l6325@n48@e5.621@d25@gB500B@s100@v@Gl1500@w90@l3325@w90@l1500@w0@C77@";
    // The 'S' padding fills the drawing field so the record is exactly `length` bytes; codeChoice
    // relies on this to hit the code cell's capacity. The 17-byte head plus the tail sets the
    // floor: std::max keeps one padding byte, so asking for less returns a longer record.
    return head + QByteArray(std::max<qsizetype>(1, length - head.size() - tail.size()), 'S')
        + tail;
}

// Pixels of an image darker than mid-grey, `margin` pixels in from its edges.
int darkPixels(const QImage &image, int margin)
{
    int dark = 0;
    for (int y = margin; y < image.height() - margin; ++y)
        for (int x = margin; x < image.width() - margin; ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

// Tag n's top-left cell on the tag sheet.
QPoint tagCorner(const grid::GridClass &templ, int n)
{
    // A template has a caption row and a row-number column, so a tag is columnCount-1 wide and
    // rowCount-1 tall. Tags sit TagsAcross to a band, with one spacer column after each tag and
    // one spacer row after each band. With 5 columns and four across (the 24 columns placement
    // expects), tag 5 starts at column 1 + 1·6 = 7 and at row height + 2.
    const int width = templ.columnCount() - 1, height = templ.rowCount() - 1;
    return {1 + n % TagsAcross * (width + 1), n / TagsAcross * (height + 1) + 1};
}

// Where a named cell of the template lies in tag n.
QPoint tagCell(const grid::GridClass &templ, int n, QStringView name)
{
    // Template cells start at (1,1), so a named cell's offset inside the tag is its template
    // position less (1,1).
    return tagCorner(templ, n) + templ.cellByName(name.toString()) - QPoint(1, 1);
}

QString tagText(const grid::GridClass &tags, const grid::GridClass &templ, int n, QStringView name)
{
    const QPoint at = tagCell(templ, n, name);
    return tags.text(at.x(), at.y());
}

int tagPicture(const grid::GridClass &tags, const grid::GridClass &templ, int n)
{
    // TagPictureOffset is measured from the tag's top-left cell; the result is a picture index,
    // and pictures expects -1 where a tag shows none.
    const QPoint at = tagCorner(templ, n) + TagPictureOffset;
    return tags.cellPicture(at.x(), at.y());
}

int countText(const grid::GridClass &g, const QString &text)
{
    // Counts exact matches only, over every cell, the caption row and row-number column included.
    int n = 0;
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < g.columnCount(); ++c)
            n += g.textView(c, r) == text;
    return n;
}

// A range of cells painted as on paper, one pixel per grid pixel.
QImage paintCells(const grid::GridClass &g, const QRect &cells)
{
    // Gives a span's pixel rectangle relative to the top-left of `cells` by summing column widths
    // and row heights, so spanRect(cells) starts at 0,0 and gives the image size.
    const auto spanRect = [&](const QRect &span) {
        int x = 0, y = 0, w = 0, h = 0;
        for (int c = cells.left(); c < span.left(); ++c)
            x += g.columnWidth(c);
        for (int r = cells.top(); r < span.top(); ++r)
            y += g.rowHeight(r);
        for (int c = span.left(); c <= span.right(); ++c)
            w += g.columnWidth(c);
        for (int r = span.top(); r <= span.bottom(); ++r)
            h += g.rowHeight(r);
        return QRect(x, y, w, h);
    };
    const QRect whole = spanRect(cells);
    QImage image(whole.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    grid::CellPainter painter(&g, grid::CellPainter::Medium::Paper);
    // The merged ranges are passed along so a merged area, such as the code cell, paints as one
    // block.
    painter.paintBlock(p, cells, g.mergedRanges(), spanRect, QRectF(whole));
    return image;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // Returns a null array when the file cannot be opened, which makeHome treats as "write no
    // file".
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray gbk(const QString &text)
{
    // The settings text that corpName and pdfPages hand to cardCorpName and bartally-cli is
    // written in GBK.
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

std::optional<QString> pdfText(const QString &pdf, int page)
{
    const QString n = QString::number(page);
    // -layout keeps the page's columns apart; -f and -l limit the text to one page, and "-" sends
    // it to standard output.
    const auto text = poppler(u"pdftotext"_s, {u"-layout"_s, u"-f"_s, n, u"-l"_s, n, pdf, u"-"_s});
    // Text that names radical forms instead of the ideographs cannot be matched against the
    // Chinese labels, so the page counts as unreadable and the caller's QVERIFY fails.
    if (text && hasRadicalForms(*text)) {
        qWarning("%s names radicals for ideographs:\n%s", qPrintable(pdf), qPrintable(*text));
        return std::nullopt;
    }
    return text;
}

// A program folder for bartally-cli with the symbol font, the template's bytes (none when
// null) and SteelConfig.ini (none when null).
bool makeHome(const QString &folder, const QByteArray &templ, const QByteArray &ini = {})
{
    // The font is copied in every case; QFile::copy does not overwrite, so each call needs a fresh
    // folder.
    if (!QFile::copy(kBin + u"/MCEUDC.TTE"_s, folder + u"/MCEUDC.TTE"_s))
        return false;
    // A null array writes no template, so bartally-cli finds none; an empty but non-null array
    // would still write an empty file.
    if (!templ.isNull() && !writeFile(folder + u"/SteelCard.Gtp"_s, templ))
        return false;
    return ini.isNull() || writeFile(folder + u"/SteelConfig.ini"_s, ini);
}

// Saves a list of `bars` as in.BTL in `folder`, with `parameters`.
bool saveList(const QString &folder, const QList<Bar> &bars, const QStringList &parameters)
{
    document::Document doc;
    doc.setupNew({}, {});
    fillSheet(doc.sheet(), bars);
    // The parameter items are given as a plain list; pdfPages shortens it to leave the client item
    // out.
    doc.parameters = barlist::DocumentParameters::fromItems(parameters);
    // cliErrors and pdfPages name this file in.BTL in their bartally-cli arguments.
    return doc.saveAs(folder + u"/in.BTL"_s);
}

} // namespace

void TestTags::initTestCase()
{
    QString error;
    // The loaded template must pass loadTagTemplate's checks, the same ones unreadableTemplate
    // exercises with spoilt copies.
    QVERIFY2(loadTagTemplate(kShippedTemplate, m_templ, &error), qPrintable(error));
}

// ---- the tag sheet --------------------------------------------------------------------------

void TestTags::placement_data()
{
    QTest::addColumn<QStringList>("diameters"); // of rows 1, 2, ...; "n": a negative picture
    QTest::addColumn<QStringList>("marks"); // of the tags in order
    QTest::addColumn<int>("bands"); // of the tag sheet

    // Nine equal rows give tags K1..K9: two full bands of four, then one tag in a third band.
    const QStringList nine(9, u"12"_s);
    QTest::newRow("nine tags: two full bands and one tag")
        << nine << QStringList {"K1", "K2", "K3", "K4", "K5", "K6", "K7", "K8", "K9"} << 3;
    // A full band always opens the next one, so a multiple of four leaves one empty.
    QTest::newRow("eight tags: an empty band at the end")
        << nine.mid(1) << QStringList {"K1", "K2", "K3", "K4", "K5", "K6", "K7", "K8"} << 3;
    // Rows 2, 5 and 6 have no diameter, so six tags fill one band of four and two slots of the
    // next: two bands.
    QTest::newRow("rows without a diameter take no slot")
        << QStringList {"12", "", "14", "16", "", "", "20", "22", "8"}
        << QStringList {"K1", "K3", "K4", "K7", "K8", "K9"} << 2;
    // Row 2's diameter cell holds "n" and its picture index is -5; the expected marks show that
    // row gets no tag, while the build still succeeds for the rows around it.
    QTest::newRow("negative picture index")
        << QStringList {"12", "n", "14"} << QStringList {"K1", "K3"} << 1;
    // With no tag at all the sheet still has one band.
    QTest::newRow("no diameter anywhere") << QStringList {"", ""} << QStringList {} << 1;
}

void TestTags::placement()
{
    QFETCH(QStringList, diameters);
    QFETCH(QStringList, marks);
    QFETCH(int, bands);

    grid::GridClass sheet;
    fillSheet(sheet, barsWith(diameters));
    for (int r = 1; r <= diameters.size(); ++r) {
        if (diameters[r - 1] == u"n") // a picture index below "none", as a forged file may hold
            sheet.setValue(ColShape, r, -5);
    }
    grid::GridClass tags;
    QString error;
    QVERIFY2(buildWith(tags, m_templ, sheet, &error), qPrintable(error));

    const int height = m_templ.rowCount() - 1;
    // Each band takes the tag's height plus one spacer row, after the caption row: nine tags in
    // three bands give 1 + 3·(height+1) rows.
    QCOMPARE(tags.rowCount(), 1 + bands * (height + 1));
    QCOMPARE(tags.columnCount(), 24);
    // Column 0 is 30 wide; each tag then takes the template's five widths, followed by a 12-wide
    // spacer, except after the last tag: 1 + 3·6 + 5 = 24 columns.
    const QList<int> widths {30, 42, 56, 75, 65, 25, 12, 42, 56, 75, 65, 25, 12, 42, 56, 75, 65, 25,
        12, 42, 56, 75, 65, 25};
    for (int c = 0; c < 24; ++c)
        QCOMPARE(tags.columnWidth(c), widths[c]);
    QCOMPARE(tags.defaultRowHeight(), 20);

    // Tags fill the slots in order with no gap for skipped rows, and each tag's rows copy the
    // template's row heights.
    for (int n = 0; n < marks.size(); ++n) {
        QCOMPARE(tagText(tags, m_templ, n, u"GjCode"), marks[n]);
        const QPoint corner = tagCorner(m_templ, n);
        for (int r = 1; r <= height; ++r)
            QCOMPARE(tags.rowHeight(corner.y() + r - 1), m_templ.rowHeight(r));
    }
    // CorpName is filled once per tag and stays blank in empty slots of the last band.
    QCOMPARE(countText(tags, kCorp), marks.size());
}

// Every named cell takes its value, and the tag keeps the template's look: styles, merges,
// row heights, the picture cell an image cell.
void TestTags::namedCells()
{
    grid::GridClass sheet;
    fillSheet(sheet,
        {{u"K9"_s, u"10"_s, symbol(0), u"1.000"_s, u"1"_s},
            {u"KZ1-3"_s, u"25"_s, symbol(2), u"6.325"_s, u"48"_s}});
    grid::GridClass tags;
    // The client name given here is expected in the GJSLDW cell.
    QVERIFY(buildWith(tags, m_templ, sheet, nullptr, u"某某项目部"_s));

    // Tag 1 comes from the second row, so the checks also cover the column and row shift of a
    // later tag.
    const int n = 1;
    QCOMPARE(tagText(tags, m_templ, n, u"CorpName"), kCorp);
    QCOMPARE(tagText(tags, m_templ, n, u"GjCode"), u"KZ1-3"_s);
    QCOMPARE(tagText(tags, m_templ, n, u"GjType"), symbol(2) + u"25"_s);
    QCOMPARE(tagText(tags, m_templ, n, u"GjGs"), u"48"_s);
    QCOMPARE(tagText(tags, m_templ, n, u"GJLength"), u"6.325"_s);
    QCOMPARE(tagText(tags, m_templ, n, u"GJSLDW"), u"某某项目部"_s);

    const QPoint corner = tagCorner(m_templ, n);
    const QPoint shift = corner - QPoint(1, 1);
    for (int r = 1; r < m_templ.rowCount(); ++r) {
        for (int c = 1; c < m_templ.columnCount(); ++c) {
            const QPoint at = QPoint(c, r) + shift;
            const grid::CellStyle &style = tags.style(at.x(), at.y());
            // Only the picture cell is rebuilt, as an image cell with general alignment. Every
            // other cell keeps the template's style, and unnamed cells keep its text.
            if (at - corner == TagPictureOffset) {
                QCOMPARE(style.kind, grid::CellKind::Image);
                QCOMPARE(style.hAlign, grid::HAlign::General);
                continue;
            }
            QVERIFY2(style == m_templ.style(c, r), qPrintable(u"%1,%2"_s.arg(c).arg(r)));
            if (m_templ.cellName(c, r).isEmpty())
                QCOMPARE(tags.text(at.x(), at.y()), m_templ.text(c, r));
        }
    }
    const QList<QRect> merged = tags.mergedRanges();
    QVERIFY(!m_templ.mergedRanges().isEmpty());
    for (const QRect &m : m_templ.mergedRanges())
        QVERIFY(merged.contains(m.translated(shift)));
    // Each of the two tags has its own copy of every template merge, and the sheet has no other
    // merges.
    QCOMPARE(merged.size(), 2 * m_templ.mergedRanges().size());
}

// Each tag starts from the template: a value of one tag does not show in the next.
void TestTags::cleanTemplatePerTag()
{
    grid::GridClass sheet;
    fillSheet(
        sheet, {{u"A1"_s, u"12"_s, symbol(1), u"5.500"_s, u"12"_s}, {{}, u"14"_s, {}, {}, {}}});
    grid::GridClass tags;
    QVERIFY(buildWith(tags, m_templ, sheet));
    QCOMPARE(tagText(tags, m_templ, 0, u"GjGs"), u"12"_s);
    for (QStringView name : {u"GjCode", u"GjGs", u"GJLength"})
        QCOMPARE(tagText(tags, m_templ, 1, name), QString());
    // With no grade symbol, GjType holds just the diameter.
    QCOMPARE(tagText(tags, m_templ, 1, u"GjType"), u"14"_s);
}

// Pictures come along once each; a row without one gets an empty picture cell, also when
// the list has pictures.
void TestTags::pictures()
{
    grid::GridClass sheet;
    fillSheet(sheet, barsWith(QStringList(6, u"12"_s)));
    const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="140" height="60"
        viewBox="0 0 140 60"><path d="M10 45 H130 V15" stroke="black" fill="none"
        stroke-width="6"/></svg>)";
    QImage photo(40, 20, QImage::Format_RGB32);
    photo.fill(Qt::darkBlue);
    const int drawing = sheet.addPicture(svg);
    const int jpeg = sheet.addPicture(photo);
    // The shape column becomes image cells. Rows 1, 3 and 6 share the drawing, row 4 has the
    // raster, row 2 has no picture, and row 5's index 99 points past both.
    sheet.setKind(QRect(ColShape, 1, 1, 6), grid::CellKind::Image);
    sheet.setCellPicture(ColShape, 1, drawing);
    sheet.setCellPicture(ColShape, 3, drawing);
    sheet.setCellPicture(ColShape, 4, jpeg);
    sheet.setValue(ColShape, 5, 99); // beyond the pictures: none
    sheet.setCellPicture(ColShape, 6, drawing);

    grid::GridClass tags;
    QVERIFY(buildWith(tags, m_templ, sheet));
    // The drawing is stored once although three tags show it, so there are two pictures in all.
    QCOMPARE(tags.pictureCount(), 2);
    const int first = tagPicture(tags, m_templ, 0);
    QVERIFY(first >= 0);
    QVERIFY(tags.pictureIsSvg(first));
    // SVG bytes carry over unchanged rather than being rendered to a raster.
    QCOMPARE(tags.pictureBytes(first), svg);
    QCOMPARE(tagPicture(tags, m_templ, 1), -1);
    QCOMPARE(tagPicture(tags, m_templ, 2), first);
    const int second = tagPicture(tags, m_templ, 3);
    QVERIFY(second >= 0 && second != first);
    QCOMPARE(tags.pictureBytes(second), sheet.pictureBytes(jpeg));
    QCOMPARE(tagPicture(tags, m_templ, 4), -1);
    QCOMPARE(tagPicture(tags, m_templ, 5), first);

    // The first tag shows its drawing, the second nothing.
    const QRect area = m_templ.mergedRangeAt(1 + TagPictureOffset.x(), 1 + TagPictureOffset.y());
    QVERIFY(!area.isEmpty());
    const QImage shown = paintCells(tags, area.translated(tagCorner(m_templ, 0) - QPoint(1, 1)));
    const QImage empty = paintCells(tags, area.translated(tagCorner(m_templ, 1) - QPoint(1, 1)));
    QCOMPARE(shown.size(), empty.size());
    QVERIFY(shown != empty);
}

// The build counts its tags for the window's progress bar; a cancelled build leaves no
// tag behind, and the next one builds them all.
void TestTags::progressAndCancel()
{
    grid::GridClass sheet;
    fillSheet(sheet, barsWith({u"12"_s, {}, u"14"_s, u"16"_s, u"18"_s, u"20"_s}));
    // collectTagInput keeps the five rows that have a diameter; both builds below use this same
    // input.
    const TagInput input = collectTagInput(sheet);
    QCOMPARE(int(input.entries.size()), 5);

    grid::GridClass tags;
    QString error = u"stale"_s;
    TagProgress progress;
    // Cancelling before the build makes it return false, clear the error string it was given, and
    // leave only the caption row.
    progress.cancel = true;
    QVERIFY(!buildTags(tags, m_templ, input, kCorp, {}, &progress, &error));
    QCOMPARE(error, QString());
    QCOMPARE(tags.rowCount(), 1); // the caption row alone
    QCOMPARE(tagText(tags, m_templ, 0, u"GjCode"), QString());

    progress.cancel = false;
    // The same grid is reused, and its saved bytes must equal a fresh build's, so the cancelled
    // run left nothing behind.
    QVERIFY(buildTags(tags, m_templ, input, kCorp, {}, &progress, &error));
    // total and done are read with load(); both must reach the five entries once the build
    // completes.
    QCOMPARE(progress.total.load(), 5);
    QCOMPARE(progress.done.load(), 5);
    QCOMPARE(tagText(tags, m_templ, 3, u"GjCode"), u"K5"_s);
    grid::GridClass direct;
    QVERIFY(buildWith(direct, m_templ, sheet));
    QCOMPARE(tags.saveToBytes(), direct.saveToBytes());
}

// A picture of the template's own (a logo) shows on every tag, from one copy.
void TestTags::templatePicture()
{
    grid::GridClass templ;
    QVERIFY(templ.loadFromBytes(m_templ.saveToBytes()));
    QImage logo(30, 12, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // This 5×5 picture takes index 0, so the logo sits at index 1; the count checked below shows
    // that the unused picture is not carried onto the tag sheet.
    templ.addPicture(QImage(5, 5, QImage::Format_RGB32)); // the logo is not the first
    const int index = templ.addPicture(logo);
    // Template cell (1,2) is, in each tag, the cell one row below the tag's corner.
    templ.setKind(QRect(1, 2, 1, 1), grid::CellKind::Image);
    templ.setCellPicture(1, 2, index);
    grid::GridClass sheet;
    fillSheet(sheet, barsWith({u"12"_s, u"14"_s}));
    sheet.addPicture(QImage(8, 8, QImage::Format_RGB32));
    sheet.setCellPicture(ColShape, 1, 0);

    grid::GridClass tags;
    QVERIFY(buildWith(tags, templ, sheet));
    // One copy of the logo, shared by both tags, plus the sheet's one bar picture.
    QCOMPARE(tags.pictureCount(), 2);
    const int shown = tags.cellPicture(tagCorner(templ, 0).x(), tagCorner(templ, 0).y() + 1);
    QCOMPARE(tags.pictureBytes(shown), templ.pictureBytes(index));
    QCOMPARE(tags.cellPicture(tagCorner(templ, 1).x(), tagCorner(templ, 1).y() + 1), shown);
    // The bar picture in the picture cell is a separate entry from the logo.
    QVERIFY(tagPicture(tags, templ, 0) != shown);
}

void TestTags::corpName_data()
{
    QTest::addColumn<QString>("ini"); // null: no settings file
    QTest::addColumn<QString>("name");

    // The fallback name that cardCorpName returns when the file or the key is missing.
    const QString fallback = QString::fromUtf16(DefaultCorpName);
    QTest::newRow("no settings file") << QString() << fallback;
    // A file that has the section but lacks the key still gives the fallback.
    QTest::newRow("no such key") << u"[System]\r\nSaveTime=5\r\n"_s << fallback;
    QTest::newRow("key of another section")
        << u"[PageInfo]\r\nCardCorpName=X\r\n[System]\r\n"_s << fallback;
    // A key that is present but empty is taken as given, with no fallback.
    QTest::newRow("empty value stays empty") << u"[System]\r\nCardCorpName=\r\n"_s << QString();
    // Section and key match in any letter case, and spaces around the value are trimmed.
    QTest::newRow("company name, any letter case")
        << u"[system]\r\ncardcorpname= 某某钢筋加工厂 \r\n"_s << u"某某钢筋加工厂"_s;
}

void TestTags::corpName()
{
    QFETCH(QString, ini);
    QFETCH(QString, name);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"SteelConfig.ini"_s);
    // A null ini leaves no settings file at all, as in the first row of the table.
    if (!ini.isNull())
        QVERIFY(writeFile(path, gbk(ini)));
    QCOMPARE(cardCorpName(path), name);
}

void TestTags::missingName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("toCaptionRow"); // moved out of the tag instead of removed

    // Each name that a tag needs is removed in turn from a copy of the template.
    for (QStringView name : TagCellNames)
        QTest::newRow(name.toUtf8().constData()) << name.toString() << false;
    // A name moved to row 0 lies outside the tag and counts as missing.
    QTest::newRow("GjGs in the caption row") << u"GjGs"_s << true;
}

// The build stops at the first tag and the sheet holds none.
void TestTags::missingName()
{
    QFETCH(QString, name);
    QFETCH(bool, toCaptionRow);

    grid::GridClass spoilt;
    QVERIFY(spoilt.loadFromBytes(m_templ.saveToBytes()));
    // Moving the name to the caption row keeps it in the file but leaves no cell of that name
    // inside the tag.
    if (toCaptionRow)
        spoilt.setCellName(name, 2, 0);
    else
        spoilt.removeCellName(name);
    grid::GridClass sheet;
    fillSheet(sheet, barsWith({u"12"_s, u"14"_s, u"16"_s}));
    // Row 1 gets a picture, so the check below also shows that a failed build copies no pictures.
    sheet.setCellPicture(ColShape, 1, sheet.addPicture(QImage(8, 8, QImage::Format_RGB32)));

    grid::GridClass tags;
    QString error;
    QVERIFY(!buildWith(tags, spoilt, sheet, &error));
    // The error is a fixed message followed by the missing name.
    QCOMPARE(error, u"指定的单元格名称不存在:"_s + name);
    QCOMPARE(tags.pictureCount(), 0);
    QCOMPARE(tags.mergedRanges().size(), 0);
    // Beyond the caption row no cell keeps a style or text, so no partial tag is left.
    for (int r = 1; r < tags.rowCount(); ++r) {
        for (int c = 1; c < tags.columnCount(); ++c)
            QVERIFY(!tags.hasOwnStyle(c, r) && tags.text(c, r).isEmpty());
    }
}

// ---- the QR code of each tag ----------------------------------------------------------------

void TestTags::codeChoice_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QByteArray>("fallback");
    QTest::addColumn<QByteArray>("shown"); // what the code holds; empty: the tag has none

    // The most bytes that the template's code cell takes at the QR version its size allows.
    const int most = grid::qrCapacity(tagCodeVersion(m_templ));
    const QByteArray fits = machineRecord(2, most);
    // `fits` is exactly `most` bytes and `over` is one more, both made exactly that long by
    // machineRecord's padding.
    const QByteArray over = machineRecord(2, most + 1);
    QCOMPARE(fits.size(), most);
    const QByteArray fallback = u"2026-017 图S-12 KZ1-3"_s.toUtf8();
    QTest::newRow("the record, as long as the cell takes") << fits << fallback << fits;
    QTest::newRow("a byte longer: the fallback") << over << fallback << fallback;
    QTest::newRow("both too long: no code") << over << over << QByteArray();
    QTest::newRow("no record: the fallback") << QByteArray() << fallback << fallback;
    // Bytes 0xFF and 0xFE cannot occur in UTF-8, so this record is refused like one that is too
    // long.
    QTest::newRow("a record that is no UTF-8: the fallback")
        << QByteArray("BF2D@Hj\xff\xfe@") << fallback << fallback;
    QTest::newRow("nothing: no code") << QByteArray() << QByteArray() << QByteArray();
}

// The code cell holds the record when it fits the cell, else the fallback, else nothing;
// a cell without a code paints blank, never a part of one.
void TestTags::codeChoice()
{
    QFETCH(QByteArray, record);
    QFETCH(QByteArray, fallback);
    QFETCH(QByteArray, shown);

    grid::GridClass sheet;
    fillSheet(sheet, barsWith({u"12"_s, u"14"_s}));
    QList<int> asked;
    // Row 1 always gets a short record with no fallback; only row 2 follows the table. `asked`
    // collects the rows the build requests.
    const TagCodeSource codes = [&](int row) {
        asked << row;
        return row == 2 ? TagCode {record, fallback} : TagCode {"BF2D@row1@", {}};
    };
    grid::GridClass tags;
    QVERIFY(buildWith(tags, m_templ, sheet, nullptr, {}, codes));
    // The code source is called once for each tagged row, in row order.
    QCOMPARE(asked, QList<int>({1, 2}));

    const QPoint at = tagCell(m_templ, 1, TagCodeCellName);
    QCOMPARE(tags.kind(at.x(), at.y()), grid::CellKind::QrCode);
    // The cell's text holds the chosen bytes, and is empty when neither the record nor the
    // fallback fits.
    QCOMPARE(tags.text(at.x(), at.y()).toUtf8(), shown);
    QCOMPARE(tagText(tags, m_templ, 0, TagCodeCellName), u"BF2D@row1@"_s);
    const QImage painted = paintCells(tags, tags.mergedRangeAt(at.x(), at.y()));
    // Dark pixels inside a 3-pixel margin appear only when a code is painted, so a code that does
    // not fit is not drawn in part.
    QCOMPARE(darkPixels(painted, 3) > 0, !shown.isEmpty());
}

// The tags printed as bartally-cli and the tag window print them: each code read back from
// the page by a scanner's decoder holds its row's record byte for byte, or the fallback,
// with modules no smaller than the tag promises.
void TestTags::codesReadFromPdf()
{
    const int most = grid::qrCapacity(tagCodeVersion(m_templ));
    grid::GridClass sheet;
    fillSheet(sheet,
        barsWith({u"12"_s, u"14"_s, {}, u"16"_s, u"18"_s, u"20"_s, u"22"_s, u"25"_s, u"28"_s}));
    // Rows of every length the cell takes; row 2's record is too long, row 3 makes no tag.
    const QList<int> lengths {most, most + 30, 90, 60, 120, 150, 100, 200, 80};
    const auto code = [&](int row) {
        // Each row's fallback differs, so every decoded code can be matched to one row.
        return TagCode {machineRecord(row, lengths[row - 1]), "S-12 KZ" + QByteArray::number(row)};
    };
    QList<QByteArray> expected;
    // Row 3 has no diameter and so no tag; row 2 is expected as its fallback.
    for (int row = 1; row <= 9; ++row) {
        if (row != 3)
            expected << (row == 2 ? code(row).fallback : code(row).record);
    }

    grid::GridClass tags;
    QVERIFY(buildWith(tags, m_templ, sheet, nullptr, {}, code));
    ReportLayout layout;
    // The layout pages the tag sheet by the tag's height, rowCount-1 of the template.
    setUpTagLayout(layout, tags, m_templ.rowCount() - 1);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(u"tags.pdf"_s);
    QString error;
    QVERIFY2(layout.writePdf(pdf, &error), qPrintable(error));
    const auto info = pdfInfo(pdf);
    QVERIFY(info);
    QCOMPARE(info->pages, 1);
    // Vectors, not pictures: the page holds no image at all.
    const auto images = poppler(u"pdfimages"_s, {u"-list"_s, pdf});
    QVERIFY(images);
    QCOMPARE(images->trimmed().count(u'\n'), 1); // the two heading lines alone
    constexpr int dpi = 300;
    QVERIFY(poppler(u"pdftoppm"_s,
        {u"-png"_s, u"-r"_s, QString::number(dpi), u"-singlefile"_s, pdf,
            dir.filePath(u"page"_s)}));
    const QImage page(dir.filePath(u"page.png"_s));
    QVERIFY(!page.isNull());

    const QList<ReadCode> read = readQrCodes(page);
    QList<QByteArray> found;
    for (const ReadCode &r : read) {
        found << r.bytes;
        // Encoding the decoded bytes again gives the symbol's size in modules, which turns the
        // measured edge into a module size.
        const std::optional<grid::QrSymbol> symbol = grid::encodeQr(r.bytes);
        QVERIFY(symbol);
        const QLineF top(r.corners[0], r.corners[1]);
        // Edge pixels divided by modules gives pixels per module; times 25.4/dpi gives mm. A
        // 300-pixel edge of a 61-module symbol gives 300/61 × 25.4/300 ≈ 0.42 mm.
        const double moduleMm = top.length() / symbol->size * 25.4 / dpi;
        // The 3% tolerance allows for corner positions read from the rendered raster.
        QVERIFY2(moduleMm >= TagCodeModuleMm * 0.97, qPrintable(u"%1 mm"_s.arg(moduleMm)));
    }
    // The decoder returns codes in the order it finds them, so both lists are sorted before they
    // are compared.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(found, expected);
}

// The tags bartally-cli prints carry the records export-bvbs writes, with the header values
// of the settings: a scanner at the machine loads what the machine data says.
void TestTags::cliCodesAreMachineRecords()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The [BVBS] settings supply the project, drawing and index that the check below expects at
    // the head of every record.
    QVERIFY(makeHome(dir.path(), readFile(kShippedTemplate),
        "[BVBS]\r\nProject=P-7\r\nDrawing=S-3\r\nIndex=b\r\n"));
    document::Document doc;
    doc.setupNew({}, {});
    grid::GridClass &sheet = doc.sheet();
    // Rows get diameters 14, 18 and 22, a length formula, a member count, bars per member and a
    // unit weight, which export-bvbs turns into one record per row.
    const QStringList lengths {u"6000"_s, u"4500"_s, u"12000"_s};
    for (int r = 1; r <= 3; ++r) {
        sheet.setText(ColMark, r, u"K%1"_s.arg(r));
        sheet.setText(ColGrade, r, symbol(r));
        sheet.setText(ColDiameter, r, QString::number(10 + 4 * r));
        sheet.setText(ColFormula, r, lengths[r - 1]);
        sheet.setText(ColMembers, r, u"2"_s);
        sheet.setText(ColBarsPerMember, r, QString::number(r));
        sheet.setText(ColUnitWeight, r, u"1.21"_s);
    }
    const QString list = dir.filePath(u"in.BTL"_s);
    QVERIFY(doc.saveAs(list));

    const QString abs = dir.filePath(u"in.abs"_s);
    Run run = runProgram(QStringLiteral(BARTALLY_CLI), {u"export-bvbs"_s, list, u"-o"_s, abs}, dir.path());
    QVERIFY2(run.status == 0, run.err.constData());
    // The export ends with '\n', so splitting leaves an empty last item; each record ends in '@'
    // then '\r', and the '\r' is chopped so records compare with the decoded bytes.
    QList<QByteArray> expected = readFile(abs).split('\n');
    QCOMPARE(expected.takeLast(), QByteArray());
    for (QByteArray &record : expected) {
        QVERIFY(record.startsWith("BF2D@HjP-7@rS-3@ib@") && record.endsWith("@\r"));
        record.chop(1);
    }
    QCOMPARE(expected.size(), 3);

    const QString pdf = dir.filePath(u"tags.pdf"_s);
    // The tags command runs in the same folder, with the same settings file and the same list.
    run = runProgram(QStringLiteral(BARTALLY_CLI), {u"tags"_s, list, u"-o"_s, pdf}, dir.path());
    QVERIFY2(run.status == 0, run.err.constData());
    QVERIFY(poppler(u"pdftoppm"_s,
        {u"-png"_s, u"-r"_s, u"300"_s, u"-singlefile"_s, pdf, dir.filePath(u"page"_s)}));
    QList<QByteArray> found;
    for (const ReadCode &code : readQrCodes(QImage(dir.filePath(u"page.png"_s))))
        found << code.bytes;
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(found, expected);
}

void TestTags::templateCodeCell_data()
{
    QTest::addColumn<QString>("change");

    QTest::newRow("no code cell") << u"unnamed"_s;
    QTest::newRow("a code cell too small for any code") << u"small"_s;
}

// A template without a usable code cell still makes every tag, none with a code.
void TestTags::templateCodeCell()
{
    QFETCH(QString, change);

    grid::GridClass templ;
    QVERIFY(templ.loadFromBytes(m_templ.saveToBytes()));
    const QPoint cell = templ.cellByName(TagCodeCellName.toString());
    QVERIFY(cell.x() > 0);
    // "unnamed" removes the code cell's name; otherwise the name moves to a single cell inside the
    // former merge, which is too small for any code.
    if (change == u"unnamed") {
        templ.removeCellName(TagCodeCellName.toString());
    } else {
        // One cell of the code's merged range, 56 × 32 px: 7.7 mm less the lines.
        templ.unmerge(templ.mergedRangeAt(cell.x(), cell.y()));
        templ.setCellName(TagCodeCellName.toString(), cell.x() + 1, cell.y() + 1);
    }
    // Version 0 means no QR version fits the code cell.
    QCOMPARE(tagCodeVersion(templ), 0);
    grid::GridClass sheet;
    fillSheet(sheet, barsWith({u"12"_s, u"14"_s}));
    grid::GridClass tags;
    QString error;
    // The source offers a record and a fallback; neither may appear anywhere on the tag sheet.
    QVERIFY2(buildWith(tags, templ, sheet, &error, {},
                 [](int) {
                     return TagCode {"BF2D@Hj1@", "FALLBACK"};
                 }),
        qPrintable(error));
    // Tags are still made; the second one shows the second row's mark.
    QCOMPARE(tagText(tags, templ, 1, u"GjCode"), u"K2"_s);
    QCOMPARE(countText(tags, u"BF2D@Hj1@"_s) + countText(tags, u"FALLBACK"_s), 0);
}

// ---- the template ---------------------------------------------------------------------------

void TestTags::shippedTemplate()
{
    // Five tag columns after the row-number column, and at least seven tag rows.
    QCOMPARE(m_templ.columnCount() - 1, 5);
    QVERIFY(m_templ.rowCount() - 1 >= 7);
    for (int c = 1; c <= 5; ++c)
        QCOMPARE(m_templ.columnWidth(c), TagColumnWidths[size_t(c - 1)]);
    for (QStringView name : TagCellNames) {
        const QPoint at = m_templ.cellByName(name.toString());
        // Every named cell lies within the tag area, neither in the caption row nor in the
        // row-number column.
        QVERIFY2(at.x() >= 1 && at.y() >= 1 && at.x() <= 5 && at.y() < m_templ.rowCount(),
            qPrintable(name.toString()));
    }
    const QPoint picture = QPoint(1, 1) + TagPictureOffset;
    QCOMPARE(m_templ.cellByName(u"GjImages"_s), picture);
    // The picture cell is the top-left cell of its merged range, as the picture offset requires.
    QCOMPARE(m_templ.mergedRangeAt(picture.x(), picture.y()).topLeft(), picture);
    QCOMPARE(m_templ.kind(picture.x(), picture.y()), grid::CellKind::Image);
    // Each label text occurs exactly once in the template.
    for (const QString &label : {u"编号"_s, u"规格"_s, u"根数"_s, u"长度(m)"_s, u"使用单位"_s})
        QCOMPARE(countText(m_templ, label), 1);
    // The code cell beside the drawing, large enough for a bar with a dozen bends.
    const QPoint code = m_templ.cellByName(TagCodeCellName.toString());
    QCOMPARE(m_templ.kind(code.x(), code.y()), grid::CellKind::QrCode);
    // Version 11 follows from the size of the code cell's merged range.
    QCOMPARE(tagCodeVersion(m_templ), 11);
}

void TestTags::unreadableTemplate_data()
{
    QTest::addColumn<QByteArray>("bytes"); // null: no file

    // A grid of one row and one column holds only the caption row and the row-number column,
    // leaving no tag cells.
    grid::GridClass lone;
    lone.setColumnCount(1);
    lone.setRowCount(1);
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("not a grid stream") << QByteArray("SteelCard\r\n");
    QTest::newRow("no cells besides the caption row") << lone.saveToBytes();
    // Templates larger than a tag, made from the shipped one.
    const auto spoilt = [this](const std::function<void(grid::GridClass &)> &change) {
        grid::GridClass t;
        t.loadFromBytes(m_templ.saveToBytes());
        change(t);
        return t.saveToBytes();
    };
    QTest::newRow("as tall as a sheet")
        << spoilt([](grid::GridClass &t) { t.setRowCount(grid::GridClass::MaxRows); });
    QTest::newRow("a row taller than a tag")
        << spoilt([](grid::GridClass &t) { t.setRowCount(MaxTagRows + 2); });
    // 33 columns leave 32 tag columns after the row-number column.
    QTest::newRow("32 columns wide") << spoilt([](grid::GridClass &t) { t.setColumnCount(33); });
    QTest::newRow("a text longer than a tag shows")
        << spoilt([](grid::GridClass &t) { t.setText(4, 9, QString(MaxTagCellText + 1, u'字')); });
    QTest::newRow("a named cell in the caption row")
        << spoilt([](grid::GridClass &t) { t.setCellName(u"GjCode"_s, 2, 0); });
    QTest::newRow("a named cell in the row-number column")
        << spoilt([](grid::GridClass &t) { t.setCellName(u"GJLength"_s, 0, 3); });
}

void TestTags::unreadableTemplate()
{
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"SteelCard.Gtp"_s);
    if (!bytes.isNull())
        QVERIFY(writeFile(path, bytes));
    grid::GridClass templ;
    // templ starts out loaded, so the check below shows that a failed load empties it instead of
    // keeping the old template.
    QVERIFY(templ.loadFromBytes(m_templ.saveToBytes()));
    QString error;
    QVERIFY(!loadTagTemplate(path, templ, &error));
    // The message names the template's path in every case.
    QVERIFY2(error.contains(path), qPrintable(error));
    QCOMPARE(templ.rowCount(), 0);
}

// Every row with a diameter gets its tag, or none is made: a list with more tagged rows than
// the tag sheet's rows hold is refused, with as many as they hold it is printed whole.
void TestTags::tagSheetCapacity_data()
{
    QTest::addColumn<int>("extra"); // rows beyond the most the tag sheet holds

    QTest::newRow("as many as the sheet holds") << 0;
    QTest::newRow("one more") << 1;
}

void TestTags::tagSheetCapacity()
{
    QFETCH(int, extra);

    grid::GridClass templ; // the tallest tag there may be
    QVERIFY(templ.loadFromBytes(m_templ.saveToBytes()));
    // MaxTagRows + 1 rows: the caption row plus the tallest tag allowed.
    templ.setRowCount(MaxTagRows + 1);
    // maxTagCount gives how many tags of that height the tag sheet holds; `extra` goes past it.
    const int count = maxTagCount(MaxTagRows) + extra;
    grid::GridClass sheet;
    sheet.setColumnCount(SystemColumnCount);
    sheet.setRowCount(count + 1);
    for (int r = 1; r <= count; ++r) {
        sheet.setText(ColMark, r, u"K%1"_s.arg(r));
        sheet.setText(ColDiameter, r, u"12"_s);
    }

    grid::GridClass tags;
    QString error;
    // The build succeeds exactly when the count is within capacity.
    QCOMPARE(buildWith(tags, templ, sheet, &error), extra == 0);
    if (extra > 0) {
        // A refused list is reported with its tag count, and only the caption row is left.
        QVERIFY2(error.contains(QString::number(count)), qPrintable(error));
        QCOMPARE(tags.rowCount(), 1);
        return;
    }
    const QPoint last = tagCorner(templ, count - 1);
    // The last tag fits within the sheet's rows, and its mark shows that no row was dropped.
    QVERIFY(last.y() + MaxTagRows <= tags.rowCount());
    const QPoint code = templ.cellByName(u"GjCode"_s) - QPoint(1, 1);
    QCOMPARE(tags.text(last.x() + code.x(), last.y() + code.y()), u"K%1"_s.arg(count));
}

void TestTags::generator_data()
{
    QTest::addColumn<QString>("from"); // replaced in the shipped source; empty: unchanged
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message"); // empty: success

    QTest::newRow("shipped source") << QString() << QString() << QString();
    QTest::newRow("no code cell: a template still") << u"\tGjQRCode\n"_s << u"\t-\n"_s << QString();
    QTest::newRow("a name missing") << u"\tGjGs\n"_s << u"\t-\n"_s << u"no cell named GjGs"_s;
    QTest::newRow("picture elsewhere") << u"cell\t2\t6\t3\t3"_s << u"cell\t2\t7\t3\t2"_s
                                       << u"GjImages must lie at column 2, row 6"_s;
    QTest::newRow("cells overlap")
        << u"cell\t0\t6\t2\t3"_s << u"cell\t0\t6\t3\t3"_s << u"overlaps"_s;
}

void TestTags::generator()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);

    // BARTALLY_CARD_SOURCE is the tab-separated source the generator reads; the check below
    // confirms the file was found.
    QString source = QString::fromUtf8(readFile(QStringLiteral(BARTALLY_CARD_SOURCE)));
    QVERIFY(source.contains(u"GjImages"_s));
    if (!from.isEmpty()) {
        // Each replacement must match exactly once, so a case changes one line only.
        QCOMPARE(source.count(from), 1);
        source.replace(from, to);
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString input = dir.filePath(u"card.tsv"_s);
    const QString output = dir.filePath(u"SteelCard.Gtp"_s);
    QVERIFY(writeFile(input, source.toUtf8()));
    // The generator takes the source path and the output path.
    const Run run = runProgram(QStringLiteral(BARTALLY_MAKE_CARD), {input, output});
    if (message.isEmpty()) {
        QVERIFY2(run.status == 0, run.err.constData());
        // The generator writes the same bytes for the same source.
        if (from.isEmpty())
            QCOMPARE(readFile(output), readFile(kShippedTemplate));
        else
            QVERIFY(readFile(output) != readFile(kShippedTemplate));
    } else {
        // A refused source exits with status 1, gives the reason on standard error, and leaves no
        // output file.
        QCOMPARE(run.status, 1);
        QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
        QVERIFY(!QFile::exists(output));
    }
}

// ---- PDFs from bartally-cli -----------------------------------------------------------------

void TestTags::pdfPages_data()
{
    QTest::addColumn<int>("bars");
    QTest::addColumn<int>("items"); // of the parameter list; item 8 is the client
    QTest::addColumn<QList<int>>("tagsPerPage");

    // A page holds two bands of four, so nine tags print eight on page 1 and one on page 2.
    QTest::newRow("nine tags") << 9 << 9 << QList<int> {8, 1};
    // Eight tags leave a third, empty band, and only one page is printed.
    QTest::newRow("eight tags: the empty band prints no page") << 8 << 9 << QList<int> {8};
    // Eight items leave out the client, item 8.
    QTest::newRow("one tag, no client") << 1 << 8 << QList<int> {1};
}

// Two bands to a landscape page, four tags across, no tag cut by a page break.
void TestTags::pdfPages()
{
    QFETCH(int, bars);
    QFETCH(int, items);
    QFETCH(QList<int>, tagsPerPage);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString corp = u"测试钢筋加工厂"_s;
    QVERIFY(makeHome(dir.path(), readFile(kShippedTemplate),
        gbk(u"[System]\r\nCardCorpName="_s + corp + u"\r\n"_s)));
    QList<Bar> list;
    for (int i = 1; i <= bars; ++i)
        list << Bar {u"K%1"_s.arg(i, 3, 10, QChar(u'0')), u"12"_s, symbol(2), u"6.325"_s, u"24"_s};
    const QString client = u"某某项目部"_s;
    QStringList parameters {u"工程"_s, u"施工单位"_s, u"编制人"_s, u"钢筋断料明细表"_s, u"0"_s,
        u"0"_s, u"0"_s, u"0.000"_s, client};
    // mid(0, items) drops the client item when items is 8.
    QVERIFY(saveList(dir.path(), list, parameters.mid(0, items)));

    const QString pdf = dir.filePath(u"out.pdf"_s);
    const Run run = runProgram(QStringLiteral(BARTALLY_CLI),
        {u"tags"_s, dir.filePath(u"in.BTL"_s), u"-o"_s, pdf}, dir.path());
    QVERIFY2(run.status == 0, run.err.constData());
    QCOMPARE(run.err, QByteArray());
    const auto info = pdfInfo(pdf);
    QVERIFY(info);
    // A landscape page of 842 by 595 points.
    QCOMPARE(info->points, QSize(842, 595));
    QCOMPARE(info->pages, tagsPerPage.size());

    QString all;
    for (int page = 1; page <= info->pages; ++page) {
        const auto text = pdfText(pdf, page);
        QVERIFY(text);
        const int tags = tagsPerPage[page - 1];
        const QString where = u"page %1:\n"_s.arg(page) + *text;
        // A tag cut by the page's edge would leave its lower labels to the next page.
        for (const QString &part : {corp, u"编号"_s, u"使用单位"_s, u"长度(m)"_s})
            QVERIFY2(text->count(part) == tags, qPrintable(part + u" in "_s + where));
        // The client shows once per tag only when the list holds the client item, index
        // ParamClient.
        QCOMPARE(text->count(client), items > ParamClient ? tags : 0);
        // Each page carries its number and the total page count.
        QVERIFY2(text->contains(u"第%1页 共%2页"_s.arg(page).arg(info->pages)), qPrintable(where));
        all += *text;
    }
    // Every bar's mark is printed exactly once across all pages.
    for (const Bar &bar : list)
        QCOMPARE(all.count(bar.mark), 1);
}

void TestTags::cliErrors_data()
{
    QTest::addColumn<QString>("templ"); // "shipped", "none" or a name removed from it
    QTest::addColumn<bool>("diameters");
    QTest::addColumn<QStringList>("args"); // "@" stands for the test's folder
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    const QStringList args {u"tags"_s, u"@/in.BTL"_s, u"-o"_s, u"@/out.pdf"_s};
    // The message checks only need a fragment: here the template path.
    QTest::newRow("no template") << u"none"_s << true << args << 1 << u"/SteelCard.Gtp"_s;
    QTest::newRow("template as tall as a sheet")
        << u"tall"_s << true << args << 1 << u"/SteelCard.Gtp 无法读取：不是可用的料牌模板"_s;
    QTest::newRow("template without GjCode")
        << u"GjCode"_s << true << args << 1 << u"/SteelCard.Gtp: 指定的单元格名称不存在:GjCode"_s;
    QTest::newRow("no diameter") << u"shipped"_s << false << args << 1
                                 << u"/in.BTL: no bar entry with a diameter"_s;
    QTest::newRow("no list") << u"shipped"_s << true
                             << QStringList {u"tags"_s, u"@/gone.BTL"_s, u"-o"_s, u"@/out.pdf"_s}
                             << 1 << u"gone.BTL"_s;
    // A missing -o gives exit status 64 instead of 1.
    QTest::newRow("no output named")
        << u"shipped"_s << true << QStringList {u"tags"_s, u"@/in.BTL"_s} << 64
        << u"-o OUT.pdf is missing"_s;
}

void TestTags::cliErrors()
{
    QFETCH(QString, templ);
    QFETCH(bool, diameters);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray bytes;
    // "shipped" copies the template file, "none" leaves bytes null so makeHome writes no template,
    // and any other value names a change to a copy.
    if (templ == u"shipped") {
        bytes = readFile(kShippedTemplate);
    } else if (templ != u"none") {
        grid::GridClass spoilt;
        QVERIFY(spoilt.loadFromBytes(m_templ.saveToBytes()));
        if (templ == u"tall")
            spoilt.setRowCount(grid::GridClass::MaxRows);
        else
            spoilt.removeCellName(templ);
        bytes = spoilt.saveToBytes();
    }
    QVERIFY(makeHome(dir.path(), bytes));
    // Two rows; the second never has a diameter, and the first has one unless the case says
    // otherwise.
    QVERIFY(saveList(dir.path(), barsWith({diameters ? u"12"_s : QString(), {}}), {}));
    // Every "@" becomes the temporary folder, giving absolute paths for the list and the output.
    for (QString &arg : args)
        arg.replace(u'@', dir.path());

    const Run run = runProgram(QStringLiteral(BARTALLY_CLI), args, dir.path());
    QCOMPARE(run.status, status);
    const QString err = QString::fromUtf8(run.err);
    // Each message starts with the program and command name, followed by the case's fragment.
    QVERIFY2(err.startsWith(u"bartally-cli tags: "_s) && err.contains(message), qPrintable(err));
    // No failure leaves an output PDF behind.
    QVERIFY(!QFile::exists(dir.filePath(u"out.pdf"_s)));
}

// QTEST_MAIN supplies main(); the moc include after it is needed because TestTags declares
// Q_OBJECT in this source file.
QTEST_MAIN(TestTags)
#include "tst_tags.moc"
