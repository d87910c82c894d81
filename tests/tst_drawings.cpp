// Drawings from outside: the gate's limits at their edges, and lists holding hostile
// drawings going through every output.
#include "barlist/Columns.h"
#include "document/Document.h"
#include "grid/GridClass.h"
#include "grid/SvgCheck.h"

#include "ProgramRun.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

using namespace Qt::StringLiterals;

// Each slot with a _data twin runs once per row that the twin adds, and QFETCH reads that row's
// columns.
class TestDrawings : public QObject
{
    Q_OBJECT

private slots:
    void gate_data();
    void gate();
    void rasterDeclaredSize_data();
    void rasterDeclaredSize();
    void inflateCapped();
    void hostileListOpens_data();
    void hostileListOpens();
};

namespace {

// Every drawing built here opens with this tag. It declares the xlink namespace so that xlink:href
// attributes parse; gzipBomb and hostileListOpens subtract its size to reach an exact length.
const QByteArray kOpen = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 100 50">)";
const QByteArray kClose = "</svg>";

QByteArray svg(const QByteArray &body)
{
    // The body goes in as it is, so it must already be well-formed markup.
    return kOpen + body + kClose;
}

QByteArray repeated(const QByteArray &piece, int times)
{
    QByteArray all;
    // The array is reserved once for all the copies; with times 0 the result is empty.
    all.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        all += piece;
    return all;
}

// A chain of <use> links `depth` long: each element uses the one before.
QByteArray useChain(int depth)
{
    // u0 is the only drawn shape. Each u<i> uses u<i-1>, so for depth 2, expanding u2 follows two
    // links, through u1 to u0.
    QByteArray body = R"(<line id="u0" x1="0" y1="0" x2="10" y2="10" stroke="black"/>)";
    for (int i = 1; i <= depth; ++i)
        body += "<use id=\"u" + QByteArray::number(i) + "\" xlink:href=\"#u" + QByteArray::number(i - 1) + "\"/>";
    return svg(body);
}

// A group of `width` uses of the group below, `levels` deep: few elements, many once
// expanded.
QByteArray useFan(int width, int levels)
{
    // Each level's group uses the group below width times, so the top group alone expands to
    // width^levels copies of the line. useFan(10, 4) gives 10^4 copies from about fifty written
    // elements.
    QByteArray body = R"(<g id="g0"><line x1="0" y1="0" x2="1" y2="1" stroke="black"/></g>)";
    for (int level = 1; level <= levels; ++level) {
        body += "<g id=\"g" + QByteArray::number(level) + "\">";
        for (int i = 0; i < width; ++i)
            body += "<use xlink:href=\"#g" + QByteArray::number(level - 1) + "\"/>";
        body += "</g>";
    }
    return svg(body);
}

QByteArray png(QSize size)
{
    // A one-bit image filled with index 1 keeps the encoded PNG small even at 2048 × 2048.
    QImage image(size, QImage::Format_Mono);
    image.fill(1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is encoded in memory through the QBuffer, so no file is written.
    image.save(&buffer, "PNG");
    return bytes;
}

// A small PNG whose header declares `size`: nothing to decode, much to allocate.
QByteArray pngDeclaring(QSize size)
{
    // The pixel data stays that of a 1 × 1 image; only the header claims the new size.
    QByteArray bytes = png(QSize(1, 1));
    // The IHDR chunk follows the 8-byte signature: length, "IHDR", width, height, ..., CRC.
    qToBigEndian(quint32(size.width()), bytes.data() + 16);
    qToBigEndian(quint32(size.height()), bytes.data() + 20);
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12. Rewriting it
    // keeps the chunk valid, so a reader sees the declared size rather than a damaged chunk.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData() + 12), 17));
    // The CRC follows the data directly, at 12 + 17 = 29.
    qToBigEndian(crc, bytes.data() + 29);
    return bytes;
}

QByteArray imageElement(const QByteArray &image)
{
    // The PNG is embedded as base64 in a data URL, so no outside file is named, and the element is
    // placed 10 × 10 whatever the PNG declares.
    return R"(<image x="0" y="0" width="10" height="10" xlink:href="data:image/png;base64,)"
        + image.toBase64() + "\"/>";
}

QByteArray gzip(const QByteArray &bytes)
{
    z_stream stream {};
    // A windowBits value of 16 + 15 asks zlib for a gzip header and trailer rather than a zlib
    // one; 9 is the highest level and memLevel.
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + 15, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives room for the whole output, so a single deflate call with Z_FINISH can
    // finish the stream.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // total_out trims the buffer to the bytes actually written.
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A drawing that inflates to `size` bytes: an SVG with a long comment.
QByteArray gzipBomb(qsizetype size)
{
    QByteArray text = kOpen + "<!--";
    // The padding is what is left of size after the opening text, "-->" (3 bytes) and kClose. For
    // size 1000 the padding is 1000 - (kOpen.size() + 4) - 3 - 6 bytes, so the text is exactly
    // 1000 bytes.
    text += QByteArray(size - text.size() - 3 - kClose.size(), 'a');
    text += "-->" + kClose;
    return gzip(text);
}

} // namespace

void TestDrawings::gate_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refusal"); // empty: passes

    // refusal defaults to empty, which marks a drawing that must pass.
    auto row = [](const char *name, const QByteArray &bytes, const QString &refusal = {}) {
        QTest::newRow(name) << bytes << refusal;
    };
    const QByteArray line = R"(<line x1="0" y1="0" x2="10" y2="10" stroke="black"/>)";
    row("a plain drawing", svg(line + R"(<text x="5" y="20" font-size="12">L=300</text>)"));
    // The svg root counts as one element, so MaxSvgElements - 1 lines reach the limit and
    // MaxSvgElements lines pass it.
    row("elements at the limit", svg(repeated(line, grid::MaxSvgElements - 1)));
    row("one element more", svg(repeated(line, grid::MaxSvgElements)), u"元素过多"_s);
    row("use chain at the limit", useChain(grid::MaxSvgUseDepth));
    row("use chain one deeper", useChain(grid::MaxSvgUseDepth + 1), u"层次过深"_s);
    // A chain this long is refused for its element count before its depth matters.
    row("use chain 80,000 deep", useChain(80000), u"元素过多"_s);
    // a uses b and b uses a, so expanding either never ends unless the loop is caught.
    row("use loop", svg(R"(<g id="a"><use xlink:href="#b"/></g><g id="b"><use xlink:href="#a"/></g>)"),
        u"循环"_s);
    row("use fan within the limit", useFan(10, 4)); // 10^4 lines
    // With 10^4 expanded lines allowed and 10^5 refused, the cap on expanded elements lies between
    // the two.
    row("use fan past the limit", useFan(10, 5), u"展开后的元素过多"_s);
    // Unlike elements, texts are counted alone, so exactly MaxSvgTexts pass.
    row("texts at the limit", svg(repeated("<text>a</text>", grid::MaxSvgTexts)));
    row("one text more", svg(repeated("<text>a</text>", grid::MaxSvgTexts + 1)), u"文字元素过多"_s);
    row("text too long", svg("<text>" + QByteArray(grid::MaxSvgTextLength + 1, 'a') + "</text>"),
        u"文字过长"_s);
    row("font size at the limit", svg(R"(<text font-size="1000">a</text>)"));
    row("font size past it", svg(R"(<text font-size="1001">a</text>)"), u"字号"_s);
    // The size is also read from a style attribute, with an exponent and a px unit.
    row("font size in a style", svg(R"(<text style="fill:red; font-size: 5e6px">a</text>)"), u"字号"_s);
    row("stroke width past the limit", svg(R"(<line x2="1" stroke-width="1e9"/>)"), u"线宽"_s);
    // ±1,000,000 is allowed; 1e7 is past the coordinate limit.
    row("coordinates at the limit", svg(R"(<path d="M0 0L1000000 -1000000"/>)"));
    row("coordinates past it", svg(R"(<path d="M0 0L1e7 0"/>)"), u"坐标"_s);
    // A plain path, a file URL and an http address are all refused as outside files.
    row("a local file", svg(R"(<image width="9" height="9" xlink:href="/etc/hostname"/>)"),
        u"外部文件"_s);
    row("a file URL", svg(R"(<image width="9" height="9" href="file:///etc/hostname"/>)"),
        u"外部文件"_s);
    row("an address", svg(R"(<image width="9" height="9" xlink:href="http://127.0.0.1/a.png"/>)"),
        u"外部文件"_s);
    row("a style with an outside URL", svg(R"x(<rect width="9" height="9" style="fill:url(/tmp/x)"/>)x"),
        u"外部内容"_s);
    // The two refused styles name content outside the drawing; the url(#g) below points into the
    // drawing itself and passes.
    row("a style sheet import", svg(R"(<style>@import "x.css";</style>)"), u"外部内容"_s);
    row("a gradient by id", svg(R"x(<defs><linearGradient id="g"/></defs><rect width="9" height="9" fill="url(#g)"/>)x"));
    // The embedded limit, 2048 wide, is tighter than the 4096 accepted for a picture on its own in
    // rasterDeclaredSize.
    row("an embedded image at the limit", svg(imageElement(png(QSize(2048, 2048)))));
    row("an embedded image past it", svg(imageElement(png(QSize(2049, 2048)))), u"图片过大"_s);
    row("an image declaring 5600 × 5600", svg(imageElement(pngDeclaring(QSize(5600, 5600)))),
        u"图片过大"_s);
    row("too many images", svg(repeated(imageElement(png(QSize(2, 2))), grid::MaxSvgImages + 1)),
        u"图片过多"_s);
    // The svg root adds one level to MaxSvgDepth nested groups.
    row("deeper than the limit", svg(repeated("<g>", grid::MaxSvgDepth) + repeated("</g>", grid::MaxSvgDepth)),
        u"层次过深"_s);
    // Bytes without an svg root are refused before any limit is checked.
    row("not SVG", "<html/>", u"不是 SVG"_s);
}

// Just under each limit passes, just over is refused, with a reason the user can read.
void TestDrawings::gate()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);
    QString why;
    const bool passed = grid::checkSvg(bytes, &why);
    // A drawing passes exactly when its row names no refusal; why is printed when the check fails.
    QVERIFY2(passed == refusal.isEmpty(), qPrintable(why));
    if (!passed)
        QVERIFY2(why.contains(refusal), qPrintable(why));
    // What the gate admits, the renderer draws without trouble; what it refuses, it never sees.
    const QByteArray admitted = grid::admitPicture(gzip(bytes));
    QCOMPARE(admitted.isNull(), !passed);
    if (passed)
        QVERIFY(!grid::renderPicture(admitted, QSize(200, 100)).isNull());
    else
        QVERIFY(grid::renderPicture(bytes, QSize(200, 100)).isNull());
}

void TestDrawings::rasterDeclaredSize_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("admitted");
    QTest::newRow("a small PNG") << png(QSize(40, 30)) << true;
    QTest::newRow("a PNG at the limit") << pngDeclaring(QSize(4096, 4096)) << true;
    // A single pixel more in width is enough for refusal.
    QTest::newRow("a PNG past it") << pngDeclaring(QSize(4097, 4096)) << false;
    QTest::newRow("a PNG declaring 100000 squared") << pngDeclaring(QSize(100000, 100000)) << false;
}

// A picture is judged by the size its header declares, before anything is decoded.
void TestDrawings::rasterDeclaredSize()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, admitted);
    // A null result means refused, so non-null must match admitted.
    QCOMPARE(!grid::admitPicture(bytes).isNull(), admitted);
    grid::GridClass grid;
    // The sheet's addPicture gives a non-negative index when it accepts a picture and a negative
    // one when it refuses; here it must refuse exactly what admitPicture refuses.
    QCOMPARE(grid.addPicture(bytes) >= 0, admitted);
}

// Inflating stops at the cap, whatever the data claims; what fits comes out whole.
void TestDrawings::inflateCapped()
{
    bool tooLarge = false;
    const QByteArray fits = gzipBomb(grid::MaxSvgBytes);
    // A stream that inflates to exactly the cap comes out whole and is not marked too large.
    QCOMPARE(grid::inflateCapped(fits, grid::MaxSvgBytes, &tooLarge).size(), grid::MaxSvgBytes);
    QVERIFY(!tooLarge);
    QVERIFY(!grid::admitPicture(fits).isNull());
    // 64 << 20 is 67,108,864 bytes once inflated.
    const QByteArray bomb = gzipBomb(64 << 20);
    // Inflating stops at the cap: the result is null and tooLarge is set.
    QVERIFY(grid::inflateCapped(bomb, grid::MaxSvgBytes, &tooLarge).isNull());
    QVERIFY(tooLarge);
    QString why;
    QVERIFY(grid::admitPicture(bomb, &why).isNull());
    // The reason given names the inflated size.
    QVERIFY2(why.contains(u"解压后过大"_s), qPrintable(why));
    // Half of the compressed stream must also give null; the flag is left out here.
    QVERIFY(grid::inflateCapped(bomb.first(bomb.size() / 2), grid::MaxSvgBytes).isNull());
}

void TestDrawings::hostileListOpens_data()
{
    QTest::addColumn<QByteArray>("drawing");
    QTest::newRow("use chain 80,000 deep") << useChain(80000);
    QTest::newRow("60,000 texts") << svg(repeated("<text>a</text>", 60000));
    // 256 << 20 is 268,435,456 bytes once inflated.
    QTest::newRow("gzip bomb") << gzipBomb(256 << 20);
    QTest::newRow("5600 x 5600 images")
        << svg(repeated(imageElement(pngDeclaring(QSize(5600, 5600))), 4));
    QTest::newRow("huge font") << svg(R"(<text font-size="100000000">W</text>)");
    QTest::newRow("local file") << svg(R"(<image width="90" height="90" xlink:href="/etc/hostname"/>)");
}

// A list holding a hostile drawing opens with the rest of its rows, names the picture and
// its row, and goes through every output without it.
void TestDrawings::hostileListOpens()
{
    QFETCH(QByteArray, drawing);
    // The directory and everything in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString list = dir.filePath(u"in.BTL"_s);
    {
        // A harmless drawing of the same length goes in through the program; its bytes are
        // then replaced in the file, as a hostile writer would make it.
        QByteArray placeholder = kOpen + "<!--";
        // The placeholder is padded to the drawing's length, so swapping one for the other leaves
        // the file's size and any lengths it records unchanged.
        placeholder += QByteArray(drawing.size() - placeholder.size() - 3 - kClose.size(), 'x');
        placeholder += "-->" + kClose;
        QCOMPARE(placeholder.size(), drawing.size());
        document::Document doc;
        doc.setupNew({}, {});
        grid::GridClass &sheet = doc.sheet();
        // The placeholder is a harmless comment, so the program must admit it.
        const int index = sheet.addPicture(placeholder);
        QVERIFY(index >= 0);
        // The picture goes in the shape cell of row 3, the row the error message must name.
        sheet.setCellPicture(barlist::ColShape, 3, index);
        sheet.setText(barlist::ColDiameter, 3, u"12"_s);
        sheet.setText(barlist::ColFormula, 3, u"3000"_s);
        // Row 5 is unrelated to the picture, so its text shows that the rest of the list survives.
        sheet.setText(barlist::ColRemarks, 5, u"kept"_s);
        QVERIFY(doc.saveAs(list));
        QFile file(list);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The search relies on the placeholder being stored as its raw bytes in the saved file.
        const qsizetype at = bytes.indexOf(placeholder);
        QVERIFY(at > 0);
        bytes.replace(at, placeholder.size(), drawing);
        // The new bytes are the same length, so overwriting from the start needs no truncation.
        QVERIFY(file.seek(0) && file.write(bytes) == bytes.size());
    }

    // The lists for measuring the outputs by hand (docs/PERFORMANCE.md).
    if (const QString keep = qEnvironmentVariable("BARTALLY_HOSTILE_DIR"); !keep.isEmpty())
        QFile::copy(list, keep + u'/' + QString::fromLatin1(QTest::currentDataTag()) + u".BTL"_s);

    document::Document doc;
    const document::ReadResult read = doc.open(list);
    // The list still opens, with a status saying that pictures were left out.
    QCOMPARE(read.status, document::ReadStatus::PicturesLeftOut);
    // The message counts pictures from 1, so index 0 appears as picture 1, along with its row, 3.
    QVERIFY2(read.error.contains(u"第 1 张图片（第 3 行）已略去"_s), qPrintable(read.error));
    QCOMPARE(doc.sheet().text(barlist::ColRemarks, 5), u"kept"_s);
    // The dropped picture keeps no bytes, and its cell shows no picture.
    QVERIFY(doc.sheet().pictureBytes(0).isEmpty());
    QVERIFY(doc.sheet().picture(doc.sheet().cellPicture(barlist::ColShape, 3)).isNull());

    // SteelCard.Gtp is copied from beside the program into the directory that the outputs run in.
    const QString card = QFileInfo(QStringLiteral(BARTALLY_CLI)).absolutePath() + u"/SteelCard.Gtp"_s;
    QVERIFY(QFile::copy(card, dir.filePath(u"SteelCard.Gtp"_s)));
    const QList<QStringList> outputs {{u"print-pdf"_s, list, u"-o"_s, dir.filePath(u"out.pdf"_s)},
        {u"tags"_s, list, u"-o"_s, dir.filePath(u"tags.pdf"_s)},
        {u"export-xlsx"_s, list, u"-o"_s, dir.filePath(u"out.xlsx"_s)}};
    for (const QStringList &args : outputs) {
        // Each output runs as a separate process in the temporary directory.
        const Run run = runProgram(QStringLiteral(BARTALLY_CLI), args, dir.path());
        // Each output must finish with status 0; its standard error is printed if it does not.
        QVERIFY2(run.status == 0, qPrintable(args.front() + u": "_s + QString::fromUtf8(run.err)));
        // Each output also reports on standard error that the picture was left out.
        QVERIFY2(run.err.contains("已略去"), qPrintable(args.front()));
    }
    // Nothing of the machine's files went into the PDF.
    QProcess images;
    // pdfimages -list prints a table of the PDF's images.
    images.start(u"pdfimages"_s, {u"-list"_s, dir.filePath(u"out.pdf"_s)});
    QVERIFY(images.waitForFinished(30000));
    // The table has only its heading, so the PDF holds no image at all.
    QCOMPARE(images.readAllStandardOutput().count('\n'), 2); // the two heading lines alone
}

QTEST_MAIN(TestDrawings)
#include "tst_drawings.moc"
