#include "barlist/Columns.h"
#include "barlist/Progress.h"
#include "document/Document.h"
#include "grid/GridClass.h"
#include "library/ShapeForm.h"
#include "library/ShapeLibrary.h"
#include "machine/Bvbs.h"
#include "machine/BvbsCheck.h"
#include "machine/BvbsSettings.h"
#include "machine/RowRecords.h"
#include "machine/ShapeGeometry.h"
#include "settings/IniFile.h"

#include "../tools/ShapeManifest.h"

#include <QTemporaryDir>
#include "BvbsExample.h"

#include <QtTest>

using namespace barlist;
using namespace machine;
using namespace Qt::Literals::StringLiterals;

// Machine records: the writer byte for byte, the shipped shapes' geometry, the settings'
// tables and a small list exported whole.
class TestBvbs : public QObject
{
    Q_OBJECT

private slots:
    void publishedExample();
    void numbers_data();
    void numbers();
    void shippedGeometry();
    void geometryFaults_data();
    void geometryFaults();
    void mandrelRules_data();
    void mandrelRules();
    void settingsProblems();
    void smallList();
    void headerValues();
    void legsLength();
    void staleShape();
};

namespace {


// A list of rows made as the shape dialog makes them, with the shipped library.
struct ShapeRowSpec
{
    int shapeId;
    QList<std::pair<QString, QString>> parameters;
};

void insertShape(document::Document &doc, library::TDataModuleFrm &library, int row,
    const ShapeRowSpec &spec)
{
    const auto shape = library.shape(spec.shapeId);
    QVERIFY2(shape && *shape, qPrintable(library.lastError()));
    library::ShapeForm form;
    form.load(**shape, false);
    form.setDiameter(library::diameterOf(doc.sheet().text(ColDiameter, row)));
    for (const auto &[name, expression] : spec.parameters) {
        for (int i = 0; i < form.count(); ++i) {
            if (form.name(i) == name)
                form.setExpression(i, expression);
        }
    }
    QCOMPARE(doc.edits().insertShape(row, form.apply()), document::EditResult::Done);
}

// Diameter, one member and one bar in `row`, so that it calculates to a bar row.
void barRow(grid::GridClass &s, int row, const QString &diameter)
{
    s.setText(ColDiameter, row, diameter);
    s.setText(ColMembers, row, u"1"_s);
    s.setText(ColBarsPerMember, row, u"1"_s);
}

BvbsSettings testSettings()
{
    BvbsSettings s;
    s.project = u"P-01"_s;
    s.drawing = u"S-12"_s;
    s.index = u"b"_s;
    return s;
}

} // namespace

void TestBvbs::publishedExample()
{
    QCOMPARE(encodeRecord(publishedExampleRecord()),
        "BF2D@HjTestPDF@r417@ia@p1@l1000@n10@e0.888@d12@gB500A@s48@v@Gl400@w90@l600@w0@C72@");
    // Empty fields stay in their places; a header-only record ends with its checksum.
    BvbsRecord bare;
    bare.count = 3;
    QCOMPARE(encodeRecord(bare), "BF2D@Hj@r@i@p@l0@n3@e0@d0@g@s@v@C76@");
    BvbsRecord helix = publishedExampleRecord();
    helix.group = "BFWE";
    helix.geometry = {{'r', 295}, {'w', 360}, {'n', 1.5}, {'g', 10}, {'n', 30}, {'g', 100}};
    QCOMPARE(encodeRecord(helix),
        "BFWE@HjTestPDF@r417@ia@p1@l1000@n10@e0.888@d12@gB500A@s48@v@Gr295@w360@n1.5@g10@n30@"
        "g100@C86@");
}

void TestBvbs::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("whole") << 1742.4 << 0 << QByteArray("1742");
    QTest::newRow("half up") << 1742.5 << 0 << QByteArray("1743");
    QTest::newRow("trailing zeros") << 14.820 << 3 << QByteArray("14.82");
    QTest::newRow("negative bend") << -45.0 << 1 << QByteArray("-45");
    QTest::newRow("no minus zero") << -0.0001 << 1 << QByteArray("0");
    QTest::newRow("no exponent") << 1e9 << 0 << QByteArray("1000000000");
    QTest::newRow("not finite") << qQNaN() << 3 << QByteArray("0");
}

void TestBvbs::numbers()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QByteArray, text);
    QCOMPARE(bvbsNumber(value, decimals), text);
}

// Every shape of the shipped library has its machine form, and with the shape's example
// values its legs make the budget length (the manifest reader checks that); the library
// built from the manifest carries the forms.
void TestBvbs::shippedGeometry()
{
    QStringList errors;
    const shapes::Manifest manifest = shapes::readManifest(QStringLiteral(BARTALLY_MANIFEST), errors);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QVERIFY(manifest.shapes.size() >= 40);
    library::TDataModuleFrm library(QStringLiteral(BARTALLY_SHAPES));
    for (const shapes::ManifestShape &shape : manifest.shapes) {
        QVERIFY2(!shape.machine.isEmpty(), qPrintable(shape.record.nid));
        QVERIFY(shapes::checkMachineGeometry(shape.record, shape.machine, shape.example).isEmpty());
        const auto stored = library.machineGeometry(shape.record.id);
        QVERIFY2(stored, qPrintable(library.lastError()));
        QCOMPARE(*stored, shape.machine);
    }
    // The check does find a form that is not the shape's.
    library::ShapeRecord stirrup = manifest.shapes.front().record;
    stirrup.parameters = u"B;H"_s;
    stirrup.budgetFormula = u"2*(B+H)"_s;
    QCOMPARE(shapes::checkMachineGeometry(stirrup, u"BF2D l=B w=90 l=H w=90 l=B w=90 l=B w=0"_s,
                 u"B=300;H=500;d=8"_s)
                 .size(),
        1);
}

void TestBvbs::geometryFaults_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown group") << u"BF3D l=A w=0"_s;
    QTest::newRow("leg without angle") << u"BF2D l=A w=90 l=B"_s;
    QTest::newRow("last bend not 0") << u"BF2D l=A w=90 l=B w=90"_s;
    QTest::newRow("two legs in a row") << u"BF2D l=A l=B w=0 w=0"_s;
    QTest::newRow("helix without w=360") << u"BFWE r=W/2 w=180 n=2 g=d"_s;
    QTest::newRow("turns without pitch") << u"BFWE r=W/2 w=360 n=2"_s;
    QTest::newRow("tails on a flat bar") << u"BF2D l=A w=0 t=100"_s;
    QTest::newRow("no field") << u"BF2D l A"_s;
    QTest::newRow("empty") << QString();
}

void TestBvbs::geometryFaults()
{
    QFETCH(QString, text);
    QString why;
    QVERIFY(!parseShapeGeometry(text, &why));
    QVERIFY(!why.isEmpty());
}

void TestBvbs::mandrelRules_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<double>("diameter");
    QTest::addColumn<double>("factor"); // -1: the rule cannot be read
    QTest::newRow("one factor") << u"2.5"_s << 12.0 << 2.5;
    QTest::newRow("up to 25") << u"6<=25;7"_s << 25.0 << 6.0;
    QTest::newRow("above 25") << u"6<=25;7"_s << 28.0 << 7.0;
    QTest::newRow("three steps") << u"4<=16; 5<=25; 6"_s << 20.0 << 5.0;
    QTest::newRow("no last factor") << u"6<=25"_s << 12.0 << -1.0;
    QTest::newRow("broken after the match") << u"6<=25;x"_s << 12.0 << -1.0;
    QTest::newRow("no bound") << u"6<=;7"_s << 12.0 << -1.0;
    QTest::newRow("text") << u"four"_s << 12.0 << -1.0;
    QTest::newRow("empty") << QString() << 12.0 << -1.0;
}

void TestBvbs::mandrelRules()
{
    QFETCH(QString, rule);
    QFETCH(double, diameter);
    QFETCH(double, factor);
    const auto got = mandrelFactor(rule, diameter);
    QCOMPARE(got.value_or(-1), factor);
    QCOMPARE(isMandrelRule(rule), factor >= 0);
}

void TestBvbs::settingsProblems()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"SteelConfig.ini"_s);
    BvbsSettings s = testSettings();
    s.length = LengthSource::Legs;
    s.grades[2] = u"B500B"_s;
    QVERIFY(writeBvbsSettings(ini, s, nullptr));
    QList<settings::SettingProblem> problems;
    const BvbsSettings back = readBvbsSettings(ini, &problems);
    QVERIFY(problems.isEmpty());
    QCOMPARE(back.project, s.project);
    QCOMPARE(back.length, LengthSource::Legs);
    QCOMPARE(back.grades[2], u"B500B"_s);
    QCOMPARE(back.mandrels[3], u"6<=25;7"_s);

    // Values that cannot be used give the defaults, each said.
    QVERIFY(settings::IniFile::writeValue(ini, u"BVBS", u"Length", u"both"_s));
    QVERIFY(settings::IniFile::writeValue(ini, u"BVBS", u"MandrelE001", u"x"_s));
    QVERIFY(settings::IniFile::writeValue(ini, u"BVBS", u"GradeE000", u"一级"_s));
    const BvbsSettings bad = readBvbsSettings(ini, &problems);
    QCOMPARE(problems.size(), 3);
    QCOMPARE(bad.length, LengthSource::Cut);
    QCOMPARE(bad.mandrels[1], u"4"_s);
    QCOMPARE(bad.grades[0], u"HPB300"_s);
}

// A straight bar, a stirrup and a hooked bar as a machine reads them, byte for byte; a
// three-dimensional shape and a formula without a shape go with their header alone, a mark
// no machine can read is not written; each is named in the report.
void TestBvbs::smallList()
{
    document::Document doc;
    doc.setupNew({}, {});
    grid::GridClass &s = doc.sheet();
    const auto row = [&](int r, const char *mark, char16_t grade, const char *dia,
                         const char *formula, const char *members, const char *bars,
                         const char *unitWeight) {
        s.setText(ColMark, r, QString::fromUtf8(mark));
        s.setText(ColGrade, r, QString(QChar(grade)));
        s.setText(ColDiameter, r, QString::fromUtf8(dia));
        s.setText(ColFormula, r, QString::fromUtf8(formula));
        s.setText(ColMembers, r, QString::fromUtf8(members));
        s.setText(ColBarsPerMember, r, QString::fromUtf8(bars));
        s.setText(ColUnitWeight, r, QString::fromUtf8(unitWeight));
    };
    row(1, "1", 0xE002, "20", "6000", "1", "2", "2.47");
    row(2, "2", 0xE000, "8", "", "2", "5", "0.395");
    row(3, "3", 0xE001, "12", "", "1", "4", "0.888");
    row(4, "4", 0xE003, "12", "", "1", "1", "0.888");
    row(5, "①", 0xE002, "12", "900", "1", "1", "0.888");
    row(6, "6", 0xE002, "12", "1000+2*d", "1", "1", "0.888");
    row(7, "", 0xE002, "", "1000", "1", "1", ""); // no diameter: no bar row
    library::TDataModuleFrm library(QStringLiteral(BARTALLY_SHAPES));
    insertShape(doc, library, 2, {41, {{u"B"_s, u"300"_s}, {u"H"_s, u"500"_s}}});
    insertShape(doc, library, 3, {12, {{u"L"_s, u"3000"_s}}});
    insertShape(doc, library, 4, {75, {{u"A"_s, u"300"_s}, {u"H"_s, u"200"_s}, {u"F"_s, u"150"_s}}});
    barlist::NullProgress progress;
    doc.calculator().RecalcAll(progress);
    QCOMPARE(s.text(ColLength, 2), u"1.742"_s);

    RowRecords records(testSettings(), &library);
    QVERIFY(records.headerFault().isEmpty());
    const BvbsExport result = exportRecords(s, records);
    QCOMPARE(result.bytes,
        "BF2D@HjP-01@rS-12@ib@p1@l6000@n2@e14.82@d20@gHRB400@s80@v@Gl6000@w0@C76@\r\n"
        "BF2D@HjP-01@rS-12@ib@p2@l1742@n10@e0.688@d8@gHPB300@s20@v@Gl95@w135@l500@w90@l300@w90@"
        "l500@w90@l300@w135@l95@w0@C94@\r\n"
        "BF2D@HjP-01@rS-12@ib@p3@l3150@n4@e2.797@d12@gHRB335@s48@v@Gl75@w180@l3000@w180@l75@w0@"
        "C66@\r\n"
        "BF2D@HjP-01@rS-12@ib@p4@l"
            + QByteArray::number(qRound(s.text(ColLength, 4).toDouble() * 1000))
            + "@n1@e" + bvbsNumber(0.888 * s.text(ColLength, 4).toDouble(), 3)
            + "@d12@gHRB500@s72@v@C"
            + QByteArray::number(bvbsChecksum("BF2D@HjP-01@rS-12@ib@p4@l"
                + QByteArray::number(qRound(s.text(ColLength, 4).toDouble() * 1000)) + "@n1@e"
                + bvbsNumber(0.888 * s.text(ColLength, 4).toDouble(), 3)
                + "@d12@gHRB500@s72@v@C"))
            + "@\r\n"
              "BF2D@HjP-01@rS-12@ib@p6@l1024@n1@e0.909@d12@gHRB400@s48@v@C"
            + QByteArray::number(bvbsChecksum(
                "BF2D@HjP-01@rS-12@ib@p6@l1024@n1@e0.909@d12@gHRB400@s48@v@C"))
            + "@\r\n");
    // What the checker reads back is sound, record for record.
    const auto checks = checkBvbs(result.bytes, BvbsLengths::Unchecked);
    QCOMPARE(checks.size(), size_t(5));
    for (const BvbsRecordCheck &c : checks)
        QVERIFY2(c.ok(), qPrintable(c.reasons.join(u"; ")));
    QCOMPARE(result.full, 3);
    QCOMPARE(result.headerOnly, 2);
    QCOMPARE(result.refused(), 1);
    const QStringList report = reportLines(result);
    QCOMPARE(report.size(), 4);
    QVERIFY(report[1].startsWith(u"第 4 行（编号 4）只写表头"));
    QVERIFY(report[2].startsWith(u"第 5 行（编号 ①）未写出"));
    QVERIFY(report[3].startsWith(u"第 6 行（编号 6）只写表头"));

    // The tag's code: the record, and project, drawing and mark when it does not fit.
    const reports::TagCode code = records.code(s, 1);
    QCOMPARE(code.record, result.bytes.left(result.bytes.indexOf("\r\n")));
    QCOMPARE(code.fallback, "P-01/S-12/1");
}

void TestBvbs::headerValues()
{
    for (const QString &project : {u"工程一"_s, u"P@1"_s, u"P\t1"_s}) {
        BvbsSettings s = testSettings();
        s.project = project;
        RowRecords records(s, nullptr);
        QVERIFY2(!records.headerFault().isEmpty(), qPrintable(project));
    }
}

// With the length taken from the legs, a reader adding up the legs as written finds it.
void TestBvbs::legsLength()
{
    document::Document doc;
    doc.setupNew({}, {});
    grid::GridClass &s = doc.sheet();
    barRow(s, 1, u"8"_s);
    library::TDataModuleFrm library(QStringLiteral(BARTALLY_SHAPES));
    insertShape(doc, library, 1, {41, {{u"B"_s, u"300"_s}, {u"H"_s, u"500"_s}}});
    BvbsSettings settings = testSettings();
    settings.length = LengthSource::Legs;
    RowRecords records(settings, &library);
    const RowRecord r = records.record(s, 1);
    QCOMPARE(r.kind, RowRecord::Full);
    // 2 × 95 + 2 × 500 + 2 × 300
    QVERIFY2(r.text.contains("@l1790@"), r.text.constData());
    QVERIFY(checkBvbsRecord(r.text, BvbsLengths::Legs).isEmpty());
    // A helix's straight ends are part of its length but not of its turns.
    barRow(s, 2, u"10"_s);
    insertShape(doc, library, 2,
        {63, {{u"W"_s, u"600"_s}, {u"P"_s, u"100"_s}, {u"H"_s, u"3000"_s}, {u"N"_s, u"3"_s}}});
    const RowRecord helix = records.record(s, 2);
    QVERIFY2(helix.text.startsWith("BFWE@") && helix.text.contains("@Gr295@w360@n1.5@g10@n30@g100@n1.5@g10@C"),
        helix.text.constData());
    QVERIFY(checkBvbsRecord(helix.text, BvbsLengths::Legs).isEmpty());
}

// A list from elsewhere, or edited before rows forgot their shapes, may remember a shape
// its formula no longer is: the bends are not sent then.
void TestBvbs::staleShape()
{
    document::Document doc;
    doc.setupNew({}, {});
    grid::GridClass &s = doc.sheet();
    barRow(s, 1, u"12"_s);
    library::TDataModuleFrm library(QStringLiteral(BARTALLY_SHAPES));
    insertShape(doc, library, 1, {12, {{u"L"_s, u"3000"_s}}});
    RowRecords records(testSettings(), &library);
    QCOMPARE(records.record(s, 1).kind, RowRecord::Full);
    // An angle no machine can bend goes without bends too.
    barRow(s, 2, u"12"_s);
    insertShape(doc, library, 2, {27, {{u"A"_s, u"300"_s}, {u"B"_s, u"500"_s}, {u"T"_s, u"200"_s}}});
    const RowRecord bent = records.record(s, 2);
    QCOMPARE(bent.kind, RowRecord::HeaderOnly);
    QVERIFY2(bent.reason.contains(u"200°"), qPrintable(bent.reason));
    s.setText(ColFormula, 1, u"2000"_s); // not through the edits, as an old file has it
    const RowRecord r = records.record(s, 1);
    QCOMPARE(r.kind, RowRecord::HeaderOnly);
    QVERIFY(r.reason.contains(u"不符"));
    QVERIFY(r.text.contains("@l2000@"));
}

QTEST_GUILESS_MAIN(TestBvbs)
#include "tst_bvbs.moc"
