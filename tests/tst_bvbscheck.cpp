// The BVBS check: sound records from the published example and from our writer, a table of
// damaged records each found with its reasons, reading records back, and bartally-cli
// check-bvbs.
#include "ProgramRun.h"

#include "machine/Bvbs.h"
#include "machine/BvbsCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include "BvbsExample.h"

#include <QtTest>

using namespace machine;

// Registering BvbsRecord as a metatype is what lets writtenRecords_data use it as a QTest column
// and writtenRecords read it back with QFETCH.
Q_DECLARE_METATYPE(machine::BvbsRecord)
using namespace Qt::Literals::StringLiterals;

// QtTest runs each slot that has a matching _data slot once per row of that slot's table, with the
// row's values taken out by QFETCH.
class TestBvbsCheck : public QObject
{
    Q_OBJECT

private slots:
    void publishedExample();
    void writtenRecords_data();
    void writtenRecords();
    void fileChecked_data();
    void fileChecked();
    void unreadableRecords_data();
    void unreadableRecords();
    void command_data();
    void command();
};

namespace {

// The record of the format's guidelines, as published.
const QByteArray kExample = "BF2D@HjTestPDF@r417@ia@p1@l1000@n10@e0.888@d12@gB500A@s48@v@"
                            "Gl400@w90@l600@w0@C72@";
// The same before its checksum block, to build damaged records from.
const QByteArray kExampleBody = kExample.chopped(4);

// A record's text with its checksum block; checksums in the table below are exercised by
// the published example and the written records, whose checksums are spelt out.
QByteArray sealed(const QByteArray &body)
{
    // The checksum is computed over the body with the letter C already appended, so C counts
    // towards the sum. The digits follow, and '@' closes the block. Rows built this way carry a
    // matching checksum, so a check reports only the damage that was put in on purpose.
    const QByteArray throughC = body + 'C';
    return throughC + QByteArray::number(bvbsChecksum(throughC)) + '@';
}

QByteArray crlf(const QByteArray &record)
{
    // Each record of a file ends in CR LF. Rows about line endings build their other endings by
    // hand instead of using this.
    return record + "\r\n";
}

// What check-bvbs prints for the records of a file.
QStringList printed(const std::vector<BvbsRecordCheck> &checks)
{
    QStringList lines;
    for (const BvbsRecordCheck &check : checks) {
        lines << (check.ok() ? u"%1\tok"_s.arg(check.line)
                             : u"%1\tbad\t%2"_s.arg(check.line).arg(check.reasons.join(u"; "_s)));
    }
    return lines;
}

// Geometry as "l400 w90 ...", each value in full.
QByteArray described(const std::vector<GeometryField> &geometry)
{
    QByteArrayList fields;
    // With 'g' and 17 significant digits, a double is printed in full without rounding: -135.5
    // stays "-135.5", 3.25 stays "3.25", and 400 prints as "400".
    for (const GeometryField &field : geometry)
        fields << field.key + QByteArray::number(field.value, 'g', 17);
    return fields.join(' ');
}


} // namespace

void TestBvbsCheck::publishedExample()
{
    // The writer must reproduce the published text byte for byte, checksum block included.
    QCOMPARE(encodeRecord(publishedExampleRecord()), kExample);
    QCOMPARE(printed(checkBvbs(crlf(kExample), BvbsLengths::Legs)), QStringList {u"1\tok"_s});

    // why is filled only when reading fails, and QVERIFY2 then shows it.
    QString why;
    const std::optional<BvbsFields> fields = readBvbsRecord(kExample, &why);
    QVERIFY2(fields, qPrintable(why));
    QCOMPARE(fields->group, QByteArray("BF2D"));
    // The expected keys are in alphabetical order, not the record's order j r i p l n e d g s v,
    // so this relies on header handing back its keys sorted.
    QByteArray keys;
    for (const char key : fields->header.keys())
        keys += key;
    QCOMPARE(keys, QByteArray("degijlnprsv"));
    QCOMPARE(fields->header.value('j'), QByteArray("TestPDF"));
    QCOMPARE(fields->header.value('e'), QByteArray("0.888"));
    // An empty field such as "v@" reads as present with an empty value, not as missing.
    QCOMPARE(fields->header.value('v'), QByteArray(""));
    QCOMPARE(fields->checksum, 72);
    // Only the G block's pairs land in geometry; the checksum block C is held apart in checksum.
    QCOMPARE(described(fields->geometry), QByteArray("l400 w90 l600 w0"));
}

void TestBvbsCheck::writtenRecords_data()
{
    QTest::addColumn<BvbsRecord>("record");
    QTest::addColumn<QByteArray>("text");

    BvbsRecord straight;
    straight.project = "P1";
    straight.drawing = "D-7";
    straight.mark = "12";
    straight.length = 6000;
    straight.count = 4;
    straight.weight = 5.328;
    straight.diameter = 12;
    straight.grade = "B500B";
    // Even when left empty, the index and the mandrel are still written as "i@" and "s@". With no
    // geometry, no G block is written at all.
    QTest::newRow("header only, empty index and mandrel")
        << straight << QByteArray("BF2D@HjP1@rD-7@i@p12@l6000@n4@e5.328@d12@gB500B@s@v@C77@");

    BvbsRecord stirrup;
    stirrup.project = "Haus 3";
    stirrup.drawing = "417";
    stirrup.index = "b";
    stirrup.mark = "7";
    stirrup.length = 1100.2;
    stirrup.count = 20;
    stirrup.weight = 0.48749;
    stirrup.diameter = 8;
    stirrup.grade = "B500A";
    stirrup.mandrel = 32;
    stirrup.geometry = {{'l', 300}, {'w', 90}, {'l', 200}, {'w', 90}, {'l', 300}, {'w', 90},
        {'l', 200}, {'w', -135.5}, {'l', 100}, {'w', 0}};
    // From the expected text, the header's length 1100.2 is written as l1100 and its weight
    // 0.48749 as e0.487. Geometry values keep their fraction, as in w-135.5.
    QTest::newRow("stirrup, a negative angle with a fraction")
        << stirrup
        << QByteArray("BF2D@HjHaus 3@r417@ib@p7@l1100@n20@e0.487@d8@gB500A@s32@v@"
                      "Gl300@w90@l200@w90@l300@w90@l200@w-135.5@l100@w0@C87@");

    BvbsRecord hoop;
    hoop.project = "Br";
    hoop.drawing = "9";
    hoop.mark = "3";
    hoop.length = 1271; // 400 + 150 pi + 400
    hoop.count = 6;
    hoop.weight = 2.01;
    hoop.diameter = 16;
    hoop.grade = "B500B";
    hoop.mandrel = 64;
    hoop.geometry = {{'l', 400}, {'w', 0}, {'r', 150}, {'w', 180}, {'l', 400}, {'w', 0}};
    // Checked with lengths below, the sum of this row is 400 + 150·π (about 471.2) + 400 = 1271.2,
    // within 1 mm of l1271.
    QTest::newRow("an arc between two legs")
        << hoop
        << QByteArray("BF2D@HjBr@r9@i@p3@l1271@n6@e2.01@d16@gB500B@s64@v@"
                      "Gl400@w0@r150@w180@l400@w0@C86@");

    BvbsRecord spiral;
    spiral.group = "BFWE";
    spiral.project = "Spirale";
    spiral.drawing = "S1";
    spiral.mark = "20";
    spiral.length = 9500; // the helix is 8258.6 mm, the rest are straight ends
    spiral.count = 2;
    spiral.weight = 5.862;
    spiral.diameter = 10;
    spiral.grade = "B500A";
    spiral.geometry = {{'r', 250}, {'w', 360}, {'n', 3.25}, {'g', 100}, {'n', 2}, {'g', 50}};
    // A BFWE record describes a helix as radius r, angle w, then zones of n turns each followed by
    // their pitch g. Its length check only requires the helix to be no longer than l.
    QTest::newRow("helix of two zones")
        << spiral
        << QByteArray("BFWE@HjSpirale@rS1@i@p20@l9500@n2@e5.862@d10@gB500A@s@v@"
                      "Gr250@w360@n3.25@g100@n2@g50@C93@");
}

// What the writer makes is byte for byte the record expected, the check finds it sound with
// its lengths summed, and it reads back as written.
void TestBvbsCheck::writtenRecords()
{
    QFETCH(BvbsRecord, record);
    QFETCH(QByteArray, text);
    QCOMPARE(encodeRecord(record), text);
    // An empty list means the record has no reasons. Lengths are checked here, so every row's l
    // has to agree with its own geometry.
    QCOMPARE(checkBvbsRecord(text, BvbsLengths::Legs), QStringList());

    const std::optional<BvbsFields> fields = readBvbsRecord(text);
    QVERIFY(fields);
    // Length and weight are rounded on writing, so only the fields that read back unchanged are
    // compared.
    QCOMPARE(fields->group, record.group);
    QCOMPARE(fields->header.value('p'), record.mark);
    QCOMPARE(fields->header.value('g'), record.grade);
    QCOMPARE(described(fields->geometry), described(record.geometry));
}

void TestBvbsCheck::fileChecked_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("legs");
    QTest::addColumn<QStringList>("lines"); // what check-bvbs prints

    const QByteArray good = crlf(kExample);
    // bad builds the single printed line expected for a damaged record.
    const auto bad = [](int line, const QString &reasons) {
        return QStringList {u"%1\tbad\t%2"_s.arg(line).arg(reasons)};
    };
    // withHeader replaces the example's whole H block, letter H included, keeping the group and
    // the geometry, then reseals the record so its checksum fits.
    const auto withHeader = [](const char *header) {
        QByteArray body = kExampleBody;
        body.replace("HjTestPDF@r417@ia@p1@l1000@n10@e0.888@d12@gB500A@s48@v@", header);
        return sealed(body);
    };
    // withGeometry does the same for the G block alone.
    const auto withGeometry = [](const char *geometry) {
        QByteArray body = kExampleBody;
        body.replace("Gl400@w90@l600@w0@", geometry);
        return sealed(body);
    };
    // helixHeader is a BFWE header with j, r, i, s and v empty and l6000, used by every helix row.
    const QByteArray helixHeader = "BFWE@Hj@r@i@p5@l6000@n1@e3.9@d10@gB500A@s@v@";

    // The form of a record.
    QTest::newRow("one checksum digit")
        << crlf(kExampleBody + "C71@") << false << bad(1, u"checksum 71, expected 72"_s);
    // Without a C block there is no checksum to compare, so that is the only reason given.
    QTest::newRow("checksum block missing")
        << crlf(kExampleBody) << false << bad(1, u"checksum block C missing"_s);
    QTest::newRow("checksum not a number")
        << crlf(kExampleBody + "C7x@") << false
        << bad(1, u"checksum \"7x\" is not a number, expected 72"_s);
    QTest::newRow("header field missing")
        << crlf(withHeader("HjTestPDF@r417@ia@p1@l1000@n10@d12@gB500A@s48@v@")) << false
        << bad(1, u"header field e missing"_s);
    // Here i comes before r, and the field reported is r, the one that turns up after a field
    // meant to follow it.
    QTest::newRow("header fields out of order")
        << crlf(withHeader("HjTestPDF@ia@r417@p1@l1000@n10@e0.888@d12@gB500A@s48@v@")) << false
        << bad(1, u"header field r out of order"_s);
    QTest::newRow("header length not a number")
        << crlf(withHeader("HjTestPDF@r417@ia@p1@l1O00@n10@e0.888@d12@gB500A@s48@v@")) << false
        << bad(1, u"header l \"1O00\" is not a number"_s);
    QTest::newRow("header count with a fraction")
        << crlf(withHeader("HjTestPDF@r417@ia@p1@l1000@n2.5@e0.888@d12@gB500A@s48@v@")) << false
        << bad(1, u"header n \"2.5\" is not a whole number"_s);
    QTest::newRow("header field twice")
        << crlf(withHeader("HjTestPDF@r417@ia@p1@p2@l1000@n10@e0.888@d12@gB500A@s48@v@")) << false
        << bad(1, u"header field p twice"_s);
    // The separator of reasons never comes out of a quoted value.
    QTest::newRow("separator in a value")
        << crlf(withHeader("HjTestPDF@r417@ia@p1@l1;5@n10@e0.888@d12@gB500A@s48@v@")) << false
        << bad(1, u"header l \"1\\x3B5\" is not a number"_s);
    QTest::newRow("blocks out of order") << crlf(
        sealed("BF2D@Gl400@w90@l600@w0@HjTestPDF@r417@ia@p1@l1000@n10@e0.888@d12@gB500A@"
               "s48@v@")) << false << bad(1, u"block H out of order"_s);
    // The example is 60 characters up to "G", so the unlettered value begins at column 62, counted
    // from 1. Dropping it also leaves w90 with nothing before it, so one fault gives two reasons.
    QTest::newRow("field without its letter")
        << crlf(withGeometry("G400@w90@l600@w0@")) << false
        << bad(1,
               u"field without its letter at column 62; angle w90 without a leg or arc before it"_s);
    // The example is 82 characters long, so the trailing space is at column 83.
    QTest::newRow("text after the checksum")
        << crlf(kExample + " ") << false << bad(1, u"text after the checksum at column 83"_s);
    // This record has an X block the BF2D rules would reject, yet it passes, because a mesh group
    // is held only to its header and checksum.
    QTest::newRow("mesh group, held only to its header and checksum")
        << crlf(sealed("BFMA@Hj1@p2@l3000@Xl3000@d8@")) << false << QStringList {u"1\tok"_s};
    // "bf2" fails both ways: it is lower case and has only three characters.
    QTest::newRow("group name not of the format")
        << crlf(sealed("bf2@Hj1@")) << false
        << bad(1, u"group \"bf2\" is not BF and two letters or digits"_s);

    // Legs take their angles, helix zones their pitch.
    QTest::newRow("leg without an angle") << crlf(withGeometry("Gl400@l600@w0@")) << false
                                          << bad(1, u"leg l400 without an angle w after it"_s);
    QTest::newRow("last leg without an angle") << crlf(withGeometry("Gl400@w90@l600@")) << false
                                               << bad(1, u"leg l600 without an angle w after it"_s);
    QTest::newRow("arc without an angle") << crlf(withGeometry("Gl400@w90@r50@l600@w0@")) << false
                                          << bad(1, u"arc r50 without an angle w after it"_s);
    QTest::newRow("turns without a pitch") << crlf(sealed(helixHeader + "Gr100@w360@n5@")) << false
                                           << bad(1, u"turns n5 without a pitch g after it"_s);
    // An angle after a leg is a bend and is limited to ±180 degrees; an angle after an arc may go
    // up to 360.
    QTest::newRow("bend beyond 180 degrees")
        << crlf(withGeometry("Gl400@w180@l100@w-181@l600@w0@")) << false
        << bad(1, u"bend angle w-181 beyond 180 degrees"_s);
    QTest::newRow("arc beyond 360 degrees")
        << crlf(withGeometry("Gl400@w0@r50@w361@l600@w0@")) << false
        << bad(1, u"arc angle w361 beyond 360 degrees"_s);
    // Unpaired legs pass under BF3D even with lengths checked, and l400 + l600 adds up to l1000
    // anyway.
    QTest::newRow("BF3D geometry is not paired")
        << crlf(sealed("BF3D@Hj@r@i@p1@l1000@n1@e1@d12@gB500A@s@v@Gl400@l600@")) << true
        << QStringList {u"1\tok"_s};
    // ... but its values are numbers, as the reader takes them.
    QTest::newRow("BF3D geometry not a number")
        << crlf(sealed("BF3D@Hj@r@i@p1@l1000@n1@e1@d12@gB500A@s@v@Gl400@w0BFW@")) << false
        << bad(1, u"geometry w \"0BFW\" is not a number"_s);

    // The characters and the line ending.
    QTest::newRow("non-ASCII bytes")
        << crlf(withHeader("HjT\xc3\xa9st@r417@ia@p1@l1000@n10@e0.888@d12@gB500A@s48@v@")) << false
        << bad(1, u"non-ASCII byte 0xC3 at column 9 and 1 more"_s);
    // "BF2D@HjTest" is 11 characters, so the tab sits at column 12.
    QTest::newRow("a tab in a field")
        << crlf(withHeader("HjTest\tPDF@r417@ia@p1@l1000@n10@e0.888@d12@gB500A@s48@v@")) << false
        << bad(1, u"control character 0x09 at column 12"_s);
    // The example with a project name that makes it `size` characters long.
    const auto ofSize = [&withHeader](qsizetype size) {
        // The example's project name "TestPDF" has 7 characters. For size 1000 the name is 1000 -
        // 82 + 7 = 925 x's, which makes the record 82 - 7 + 925 = 1000 characters; the CR LF does
        // not count towards the limit.
        const QByteArray name(size - kExample.size() + 7, 'x');
        return withHeader(
            ("Hj" + name + "@r417@ia@p1@l1000@n10@e0.888@d12@gB500A@s48@v@").constData());
    };
    QTest::newRow("1001 characters")
        << crlf(ofSize(1001)) << false << bad(1, u"1001 characters, at most 1000"_s);
    QTest::newRow("1000 characters") << crlf(ofSize(1000)) << false << QStringList {u"1\tok"_s};
    QTest::newRow("LF without CR")
        << kExample + "\n" + good << false << (bad(1, u"ended by LF without CR"_s) << u"2\tok"_s);
    QTest::newRow("CR without LF")
        << good + kExample + "\r" + good << false
        << (QStringList {u"1\tok"_s} + bad(2, u"ended by CR without LF"_s) << u"3\tok"_s);
    QTest::newRow("last record without CR LF")
        << good + kExample << false
        << (QStringList {u"1\tok"_s} + bad(2, u"not ended by CR LF at the end of the file"_s));
    QTest::newRow("empty lines are no records") << "\r\n" + good + "\r\n  \r\n" + good + "\r\n"
                                                << false << QStringList {u"2\tok"_s, u"5\tok"_s};

    // Lengths, only when asked for: BF2D within max(1 mm, 0.1 %), a BFWE helix no longer.
    const QByteArray short2d = crlf(withGeometry("Gl400@w90@l500@w0@"));
    QTest::newRow("legs short, unchecked") << short2d << false << QStringList {u"1\tok"_s};
    QTest::newRow("legs short") << short2d << true
                                << bad(1, u"legs add up to 900 mm, l is 1000 mm"_s);
    // For 1000 mm, 0.1 % is 1 mm, so the tolerance is 1 mm: 1001 passes and 1002 fails.
    QTest::newRow("legs long by 1 mm")
        << crlf(withGeometry("Gl401@w90@l600@w0@")) << true << QStringList {u"1\tok"_s};
    QTest::newRow("legs long by 2 mm") << crlf(withGeometry("Gl402@w90@l600@w0@")) << true
                                       << bad(1, u"legs add up to 1002 mm, l is 1000 mm"_s);
    // The quarter arc is counted: 400 + 50·π/2 (78.5) + 521 = 999.5, within 1 mm of 1000.
    QTest::newRow("arc counted") << crlf(withGeometry("Gl400@w0@r50@w-90@l521@w0@")) << true
                                 << QStringList {u"1\tok"_s};
    const auto ofLength = [](const char *length, const char *geometry) {
        return crlf(sealed(u"BF2D@Hj@r@i@p1@l%1@n1@e1@d12@gB500A@s@v@%2"_s
                               .arg(QLatin1String(length), QLatin1String(geometry))
                               .toLatin1()));
    };
    // For 20000 mm the tolerance is 0.1 %, that is 20 mm: 20019 passes and 20021 fails.
    QTest::newRow("0.1 % of 20 m")
        << ofLength("20000", "Gl10000@w90@l10019@w0@") << true << QStringList {u"1\tok"_s};
    QTest::newRow("beyond 0.1 % of 20 m") << ofLength("20000", "Gl10000@w90@l10021@w0@") << true
                                          << bad(1, u"legs add up to 20021 mm, l is 20000 mm"_s);
    // 10 turns of radius 100 and pitch 50: 6303.05 mm.
    QTest::newRow("helix longer than l")
        << crlf(sealed(helixHeader + "Gr100@w360@n10@g50@")) << true
        << bad(1, u"helix 6303 mm longer than l 6000 mm"_s);
    // At 630.3 mm a turn (a tenth of 6303.05), 9 turns come to about 5672.7, under l 6000.
    QTest::newRow("helix shorter than l, straight ends")
        << crlf(sealed(helixHeader + "Gr100@w360@n9@g50@")) << true << QStringList {u"1\tok"_s};
    // The straight leg adds 400 to the 9 turns: 400 + 5672.7 = 6072.7, over 6000.
    QTest::newRow("helix and a straight leg longer than l")
        << crlf(sealed(helixHeader + "Gl400@w0@r100@w360@n9@g50@")) << true
        << bad(1, u"helix and legs 6072.7 mm longer than l 6000 mm"_s);

    // A line of damage is reported in bounded length.
    // 500 empty fields and 10 header fields missing.
    QStringList many;
    // "BF2D@Hj1@" is 9 characters, so the empty fields start at column 10. Only the first
    // MaxBvbsReasons are listed, and the rest are counted in one closing reason.
    for (int column = 10; column < 10 + MaxBvbsReasons; ++column)
        many << u"empty field at column %1"_s.arg(column);
    many << u"and 490 more reasons"_s;
    QTest::newRow("500 empty fields")
        << crlf(sealed("BF2D@Hj1@" + QByteArray(500, '@'))) << false << bad(1, many.join(u"; "_s));
}

void TestBvbsCheck::fileChecked()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, legs);
    QFETCH(QStringList, lines);
    // The legs column picks whether lengths are checked at all.
    QCOMPARE(printed(checkBvbs(file, legs ? BvbsLengths::Legs : BvbsLengths::Unchecked)), lines);
}

void TestBvbsCheck::unreadableRecords_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("why");

    // Reading stops at the first fault and gives a single reason, unlike checking. A comma, as in
    // 4,5, is not a number to the reader.
    QTest::newRow("no @ after the group") << QByteArray("BF2D") << u"no @ after the group name"_s;
    QTest::newRow("geometry not a number")
        << sealed("BF2D@Hj@Gl4,5@w0@") << u"geometry l \"4,5\" is not a number"_s;
    QTest::newRow("no checksum") << kExampleBody << u"checksum block C missing"_s;
    // The p field starts at column 10 and runs to the end of the text without an '@'.
    QTest::newRow("field cut short")
        << QByteArray("BF2D@Hj1@p2") << u"field p at column 10 not ended by @"_s;
}

void TestBvbsCheck::unreadableRecords()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, why);
    QString reason;
    QVERIFY(!readBvbsRecord(record, &reason));
    QCOMPARE(reason, why);
}

void TestBvbsCheck::command_data()
{
    QTest::addColumn<QByteArray>("file"); // written to in.abs
    QTest::addColumn<QStringList>("args"); // after check-bvbs; IN stands for the file
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QString>("err"); // contained in standard error

    const QByteArray good = crlf(kExample);
    QByteArray shortLegs = kExampleBody;
    // Only the second leg drops from 600 to 500, so the legs add up to 900. The record is
    // resealed, so its length is its only fault.
    shortLegs.replace("l600@w0@", "l500@w0@");
    const QByteArray twoRecords = good + crlf(sealed(shortLegs));
    const QStringList in {u"IN"_s};

    // Status 0 means every record is sound.
    QTest::newRow("sound") << good + good << in << 0 << QByteArray("1\tok\n2\tok\n") << QString();
    QTest::newRow("lengths unchecked")
        << twoRecords << in << 0 << QByteArray("1\tok\n2\tok\n") << QString();
    // Status 1 means at least one record is bad, and the sound ones are still printed.
    QTest::newRow("lengths checked")
        << twoRecords << QStringList {u"IN"_s, u"--length"_s, u"legs"_s} << 1
        << QByteArray("1\tok\n2\tbad\tlegs add up to 900 mm, l is 1000 mm\n") << QString();
    // All of a record's reasons go on its one line: the byte at column 8 (after the 7 characters
    // "BF2D@Hj"), the checksum, each missing header field in order, and the line ending last.
    QTest::newRow("every reason of a record")
        << QByteArray("BF2D@Hj\xff@C1@\n") << in << 1
        << QByteArray("1\tbad\tnon-ASCII byte 0xFF at column 8; checksum 1, expected 78; "
                      "header field r missing; header field i missing; header field p missing; "
                      "header field l missing; header field n missing; header field e missing; "
                      "header field d missing; header field g missing; header field s missing; "
                      "header field v missing; ended by LF without CR\n")
        << QString();
    // A file with only empty lines prints nothing on standard output and fails, with its message
    // on standard error.
    QTest::newRow("no record") << QByteArray("\r\n\r\n") << in << 1 << QByteArray()
                               << u"bartally-cli check-bvbs: IN: no record"_s;
    QTest::newRow("no file") << QByteArray() << QStringList {u"missing.abs"_s} << 1 << QByteArray()
                             << u"cannot read missing.abs"_s;
    QTest::newRow("larger than the limit")
        << QByteArray(1, 'x') << in << 1 << QByteArray() << u"IN: larger than 256 MB, not read"_s;
    // Status 64 marks a wrong command line, with nothing read.
    QTest::newRow("no file named")
        << good << QStringList() << 64 << QByteArray() << u"give exactly one BVBS file"_s;
    QTest::newRow("unknown length check")
        << good << QStringList {u"IN"_s, u"--length"_s, u"total"_s} << 64 << QByteArray()
        << u"--length total: the only check of lengths is legs"_s;
}

void TestBvbsCheck::command()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QString, err);

    // The directory and in.abs are removed when dir goes out of scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"in.abs"_s);
    QFile written(path);
    QVERIFY(written.open(QIODevice::WriteOnly));
    QCOMPARE(written.write(file), file.size());
    // Only this row enlarges the file, to one byte past MaxBvbsFileSize, so the program has to
    // refuse it by its size.
    if (QByteArrayView(QTest::currentDataTag()) == "larger than the limit")
        QVERIFY(written.resize(MaxBvbsFileSize + 1)); // sparse: nothing of it is read
    written.close();

    // IN is replaced only where it is a whole argument, so "missing.abs" and "--length" stay as
    // given.
    args.replaceInStrings(QRegularExpression(u"^IN$"_s), path);
    args.prepend(u"check-bvbs"_s);
    const Run run = runProgram(QStringLiteral(BARTALLY_CLI), args, dir.path());
    QCOMPARE(run.status, status);
    QCOMPARE(run.out, out);
    // err only has to be contained in standard error, with IN replaced by the path, so any prefix
    // such as the program's name is allowed. An empty err matches any output.
    QVERIFY2(QString::fromUtf8(run.err).contains(QString(err).replace(u"IN"_s, path)),
        run.err.constData());
    // A successful run must write nothing at all to standard error.
    if (status == 0)
        QCOMPARE(run.err, QByteArray());
}

// The tests run without a GUI. The moc include supplies the meta code for the Q_OBJECT class
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestBvbsCheck)
#include "tst_bvbscheck.moc"
