#include "grid/QrCode.h"

#include "QrRead.h"

#include <QtTest>

using namespace grid;
using namespace Qt::Literals::StringLiterals;

// The QR codes of cells: what they hold read back by ZXing, the version chosen and the
// version a printed size allows.
class TestQrCode : public QObject
{
    Q_OBJECT

private slots:
    void readBack_data();
    void readBack();
    void smallestVersion();
    void refused();
    void versionFor_data();
    void versionFor();
};

namespace {

// The code drawn as a scanner would see it printed: `scale` pixels a module, the quiet zone
// around it.
QImage render(const QrSymbol &code, int scale = 4)
{
    const int side = (code.size + 2 * QrQuietZone) * scale;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < code.size; ++y) {
        for (int x = 0; x < code.size; ++x) {
            if (!code.dark(x, y))
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                uchar *line = image.scanLine((y + QrQuietZone) * scale + dy);
                std::fill_n(line + (x + QrQuietZone) * scale, scale, uchar(0));
            }
        }
    }
    return image;
}

// The smallest version whose byte mode holds `bytes` bytes.
int byteModeVersion(qsizetype bytes)
{
    for (int v = 1; v <= QrMaxVersion; ++v) {
        if (bytes <= qrCapacity(v))
            return v;
    }
    return 0;
}

} // namespace

void TestQrCode::readBack_data()
{
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("machine record")
        << QByteArray("BF2D@Hj2026-017@rS-12@i1@pKZ1-3@l6325@n48@e5.621@d25@gB500B@s100@v@"
                      "Gl1500@w90@l3325@w90@l1500@w0@C77@");
    QByteArray every(256, 0);
    for (int i = 0; i < 256; ++i)
        every[i] = char(i);
    QTest::newRow("every byte value, NUL and high bytes too") << every;
    QTest::newRow("UTF-8 text") << u"工程2026 图S-12 KZ1-3 Φ25"_s.toUtf8();
    QTest::newRow("one byte") << QByteArray("7");
    QTest::newRow("digits only") << QByteArray(300, '5');
}

// A scanner reads the very bytes, at level M, from a version no larger than byte mode
// needs.
void TestQrCode::readBack()
{
    QFETCH(QByteArray, data);

    const std::optional<QrSymbol> code = encodeQr(data);
    QVERIFY(code);
    QCOMPARE(code->size, qrModules(code->version()));
    QCOMPARE(code->modules.size(), size_t(code->size * code->size));
    QVERIFY(code->version() <= byteModeVersion(data.size()));
    const QList<ReadCode> read = readQrCodes(render(*code));
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.front().bytes, data);
    QCOMPARE(read.front().level, u"M"_s);
}

// Each version's capacity in byte mode exactly: as many bytes as it holds take that
// version, one more the next, or none when that is beyond the largest allowed.
void TestQrCode::smallestVersion()
{
    for (int v = 1; v <= QrMaxVersion; ++v) {
        // Lower-case letters have no shorter mode than bytes.
        const QByteArray full(qrCapacity(v), 'a');
        const std::optional<QrSymbol> code = encodeQr(full);
        QVERIFY2(code && code->version() == v, qPrintable(u"version %1"_s.arg(v)));
        const QByteArray over = full + 'a';
        QVERIFY(!encodeQr(over, v));
        const std::optional<QrSymbol> next = encodeQr(over);
        QCOMPARE(next.has_value(), v < QrMaxVersion);
        if (next)
            QCOMPARE(next->version(), v + 1);
    }
    const std::optional<QrSymbol> largest = encodeQr(QByteArray(qrCapacity(QrMaxVersion), 'a'));
    QVERIFY(largest);
    QCOMPARE(readQrCodes(render(*largest)).value(0).bytes.size(), qrCapacity(QrMaxVersion));
}

void TestQrCode::refused()
{
    QVERIFY(!encodeQr({}));
    QVERIFY(!encodeQr("A", 0));
    QVERIFY(!encodeQr("A", -3));
    QVERIFY(encodeQr("A", 99)); // any version up to 40
}

void TestQrCode::versionFor_data()
{
    QTest::addColumn<double>("sideMm");
    QTest::addColumn<double>("moduleMm");
    QTest::addColumn<int>("version");

    // Version 1 is 21 modules, 29 with the quiet zone: 10.15 mm at 0.35 mm.
    QTest::newRow("just too small for version 1") << 10.14 << 0.35 << 0;
    QTest::newRow("version 1 exactly") << 10.15 << 0.35 << 1;
    QTest::newRow("a module short of version 2") << 11.5 << 0.35 << 1;
    QTest::newRow("the shipped tag's code cell, 93 px") << 93 * 25.4 / 96 << 0.35 << 11;
    QTest::newRow("beyond version 40") << 1000.0 << 0.35 << 40;
    QTest::newRow("no side") << 0.0 << 0.35 << 0;
    QTest::newRow("no module") << 50.0 << 0.0 << 0;
}

void TestQrCode::versionFor()
{
    QFETCH(double, sideMm);
    QFETCH(double, moduleMm);
    QFETCH(int, version);

    QCOMPARE(qrVersionFor(sideMm, moduleMm), version);
}

QTEST_GUILESS_MAIN(TestQrCode)
#include "tst_qrcode.moc"
