/*
 * Checks the shape library reader TDataModuleFrm, the ShapeDrawing SVG editor, the parameter
 * helpers, ShapeForm, the insertion of a filled-in shape into a sheet row, the shape generator and
 * the shipped library. Libraries are small SQLite files built by the fixture in one temporary
 * directory, and several slots alter them with raw SQL before reading. Form tests follow one
 * order: load, setDiameter, then setExpression or restore, then apply. The ShapeInsertion that
 * apply returns is what Document's edits write into the sheet. The generator and bartally-cli run
 * as child processes and are judged by exit status and standard error.
 */
#include "ProgramRun.h"
#include "ShapeFixture.h"

#include "calc/CalcClass.h"
#include "barlist/SheetRules.h"
#include "document/Document.h"
#include "document/Layout.h"
#include "library/ShapeLibrary.h"
#include "library/ShapeDrawing.h"
#include "library/ShapeForm.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <cmath>

using namespace barlist;
using namespace grid;

using namespace library;
using namespace Qt::Literals::StringLiterals;

namespace {

// A shape whose drawing has a text object for each of `objects`.
ShapeRecord shapeWith(
    int id, const QString &parameters, const QString &formula, const QStringList &objects)
{
    // Only id, parameters, cutting formula and drawing are set; every other field keeps its
    // default, so tests that need a budget formula set it afterwards.
    ShapeRecord shape;
    shape.id = id;
    shape.parameters = parameters;
    shape.cuttingFormula = formula;
    // The drawing has one text object per name, so each parameter listed in `objects` can be
    // written into the picture by the form.
    shape.drawing = shapefixture::drawingWith(objects);
    return shape;
}

} // namespace

// The shape library: its reads, the drawings, the parameter form, insertion into a sheet
// row, the generator's checks and the shipped library.
class TestShapes : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before any other slot, so the small library it writes is shared by
    // every test that reads "small.Smk".
    void initTestCase();

    void readsOfSmallLibrary();
    void categoryNameWithQuote();
    void unusableFiles_data();
    void unusableFiles();
    void emptyIndex();
    void hostileLibraries_data();
    void hostileLibraries();
    void failedOpenIsRetried();

    void drawingObjectsAndText();
    void drawingSizeAndPainting();
    void drawingRejectsNonSvg_data();
    void drawingRejectsNonSvg();

    void parameterNames_data();
    void parameterNames();
    void parameterValue_data();
    void parameterValue();
    void restoredExpressions();
    void formAppliesValues();
    void formWithoutParameters();

    void insertionIntoSheetRow();
    void editModeRestoresExpressions();

    void generatorRefusesBadShapes_data();
    void generatorRefusesBadShapes();
    void generatorWritesLibrary();

    void shippedCuttingLengths();

private:
    // Every file a test makes lives in the temporary directory, which is removed with the test
    // object.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // A manifest with one category and the given shape line and drawing.
    QString writeManifest(const QString &shapeLine, const QByteArray &drawing);
    // Gives the generator's exit code, or -1 when it does not finish within the wait; standard
    // error goes to `errors` when that is given.
    int runGenerator(const QString &manifest, const QString &output, QString *errors = nullptr);

    QTemporaryDir m_dir;
};

void TestShapes::initTestCase()
{
    // Without a usable directory every later file write would fail, so the run stops here.
    QVERIFY(m_dir.isValid());
    QVERIFY(shapefixture::makeSmallLibrary(path(QStringLiteral("small.Smk"))));
}

void TestShapes::readsOfSmallLibrary()
{
    // The categories come back in the order the fixture wrote them.
    TDataModuleFrm data(path(QStringLiteral("small.Smk")));
    QCOMPARE(data.categoryNames(), QStringList({QStringLiteral("直筋"), QStringLiteral("箍筋")}));
    QCOMPARE(data.categoryId(QStringLiteral("箍筋")), 5);
    // A name that is not present gives 0 rather than a failure, since the library itself was read.
    QCOMPARE(data.categoryId(QStringLiteral("没有")), 0);
    QCOMPARE(data.categoryId(QStringLiteral("直")), 0); // whole names only

    // Category 1 holds the shapes with IDs 1 and 2, so index 1 is shape 2.
    const auto shapes = data.shapesOf(1);
    QVERIFY(shapes);
    QCOMPARE(shapes->size(), 2u);
    QCOMPARE(shapes->at(1).id, 2);
    QCOMPARE(shapes->at(1).nid, QStringLiteral("02"));
    // formula(false) gives the cutting formula and formula(true) the budget formula, as the two
    // values stored for shape 2 show.
    QCOMPARE(shapes->at(1).formula(false), QStringLiteral("A+2*B"));
    QCOMPARE(shapes->at(1).formula(true), QStringLiteral("A+B+B"));
    QVERIFY(shapes->at(1).drawing.isEmpty()); // listed without drawings; read when drawn
    // The drawing is fetched by shape ID through its own read, and its bytes are SVG text.
    QVERIFY(data.drawing(2).value_or(QByteArray()).startsWith("<svg"));
    QCOMPARE(data.shapesOf(7)->size(), 0u); // a category without shapes

    // shape() answers twice over: the outer value says the read worked, the inner one whether the
    // ID exists.
    const auto shape = data.shape(41);
    QVERIFY(shape && *shape);
    QCOMPARE((*shape)->parameters, QStringLiteral("B;H"));
    QCOMPARE((*shape)->categoryId, 5);
    const auto none = data.shape(999);
    // An unknown ID is a successful read with no shape, not an error, so lastError stays empty.
    QVERIFY(none && !*none);
    QVERIFY(data.lastError().isEmpty());
}

// The name reaches the database as a bound value, so quotes are ordinary characters.
void TestShapes::categoryNameWithQuote()
{
    // The name mixes quotes with text that would turn a query built by concatenation into an
    // always-true condition.
    const QString name = QStringLiteral("弯\"钩\" or \"1\"=\"1");
    QVERIFY(shapefixture::makeLibrary(path(QStringLiteral("quote.Smk")),
        {{3, QStringLiteral("直筋")}, {4, name}},
        {{11, 4, QStringLiteral("11"), QStringLiteral("L"), QStringLiteral("L+6.25*d"),
            QStringLiteral("L+6.25*d"), {}}}));
    TDataModuleFrm data(path(QStringLiteral("quote.Smk")));
    // The quoted name is the second category, after the one with ID 3.
    QCOMPARE(data.categoryNames()->value(1), name);
    QCOMPARE(data.categoryId(name), 4);
    QCOMPARE(data.shapesOf(4)->size(), 1u);
    // If the name were pasted into the SQL, this would match every row and give a nonzero ID.
    QCOMPARE(data.categoryId(QStringLiteral("x\" or \"1\"=\"1")), 0);
}

void TestShapes::unusableFiles_data()
{
    // Each row is one way a library file can be unusable; the "sqlite:other" value is a marker,
    // not file content.
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::newRow("missing") << QByteArray();
    // Repeating the text makes the file long enough that it cannot pass as an empty file.
    QTest::newRow("not a database")
        << QByteArray("这不是数据库\r\nGjIndex Steel\r\n").repeated(100);
    QTest::newRow("other tables") << QByteArray("sqlite:other");
}

void TestShapes::unusableFiles()
{
    QFETCH(QByteArray, content);
    const QString file = path(QStringLiteral("unusable.Smk"));
    QFile::remove(file);
    // For the marker a real library is built, then both tables the reader needs are dropped,
    // leaving a valid SQLite file without them.
    if (content == "sqlite:other") {
        QVERIFY(shapefixture::makeLibrary(file, {}, {}));
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("drop"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery(db).exec(QStringLiteral("drop table GjIndex"));
        QSqlQuery(db).exec(QStringLiteral("drop table Steel"));
        db.close();
        // The handle is released before removeDatabase, since Qt warns when a connection is
        // removed while a QSqlDatabase still refers to it.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("drop"));
    } else if (!content.isEmpty()) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    // The bytes are taken before the read so the check afterwards can show the reader left them
    // untouched; a failed read gives "?", which never equals the written content.
    const QByteArray before = content.isEmpty() ? QByteArray() : [&] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("?");
    }();

    TDataModuleFrm data(file);
    // Every read fails on such a file and leaves a message in lastError.
    QVERIFY(!data.categoryNames());
    QVERIFY(!data.lastError().isEmpty());
    QVERIFY(!data.categoryId(QStringLiteral("直筋")));
    QVERIFY(!data.shapesOf(1));
    QVERIFY(!data.shape(1));
    // Reading never creates nor changes the file.
    QCOMPARE(QFile::exists(file), !content.isEmpty());
    // The byte comparison covers the rows that wrote their own content.
    if (!content.isEmpty() && content != "sqlite:other") {
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), before);
    }
}

void TestShapes::emptyIndex()
{
    QVERIFY(shapefixture::makeLibrary(path(QStringLiteral("empty.Smk")), {}, {}));
    TDataModuleFrm data(path(QStringLiteral("empty.Smk")));
    QCOMPARE(data.categoryNames(), QStringList());
}

// Libraries that would make a read run for ever or hold gigabytes: GjIndex or Steel made
// views or given computed columns, texts and drawings beyond the limits. Each is refused
// naming the file, by the read that would meet it and before its values are read.
void TestShapes::hostileLibraries_data()
{
    // Each row's statements rework the small library into one shape the reader has to refuse.
    QTest::addColumn<QStringList>("sql"); // run on the small library
    // "open" means every read is refused; the other values name the only read that meets the
    // damage.
    QTest::addColumn<QString>("refusedBy"); // "open", "names", "shapes" or "drawing"
    QTest::addColumn<QString>("message");

    // These columns let a view stand in for Steel with every field the reader expects.
    const QString columns = u"1 as TID, '01' as NID, x'00' as OLE, 'L' as XLFormula, "
                            "'L' as YSFormula, 'L' as Parameters"_s;
    // The recursive view never ends, so reading it would run for ever; the reader must notice it
    // is a view before selecting from it.
    QTest::newRow("Steel a recursive view") << QStringList {u"drop table Steel"_s,
        u"create view Steel as with recursive n(ID) as (select 1 union all "
        "select ID + 1 from n) select ID, "_s
            + columns + u" from n"_s} << u"open"_s
                                            << u"Steel 不是数据表（view）"_s;
    // Selecting from this view would build a blob of about 900 MB.
    QTest::newRow("GjIndex a view of a huge blob") << QStringList {u"drop table GjIndex"_s,
        u"create view GjIndex as select 1 as ID, zeroblob(900000000) as Name"_s}
                                                   << u"open"_s << u"GjIndex 不是数据表（view）"_s;
    // A virtual generated column would compute the huge blob on every row read, so the computed
    // column itself is refused.
    QTest::newRow("Steel with a drawing computed at every read")
        << QStringList {u"drop table Steel"_s,
               u"create table Steel (ID integer, TID integer, NID text, XLFormula text, "
               "YSFormula text, Parameters text, OLE blob as (zeroblob(900000000)) virtual)"_s}
        << u"open"_s << u"Steel 表有计算列 OLE"_s;
    QTest::newRow("Steel without its drawings") << QStringList {u"drop table Steel"_s,
        u"create table Steel (ID integer, TID integer, NID text, XLFormula text, "
        "YSFormula text, Parameters text)"_s} << u"open"_s
                                                << u"Steel 表缺少 OLE 字段"_s;
    // hex() of 40000 zero bytes gives 80000 characters, which is over the 65536 limit, so only the
    // category-name read meets it.
    QTest::newRow("a category name beyond the limit")
        << QStringList {u"update GjIndex set Name = hex(zeroblob(40000)) where ID = 5"_s}
        << u"names"_s << u"GjIndex.Name 超过 65536 个字符（ID 5）"_s;
    QTest::newRow("a formula beyond the limit")
        << QStringList {u"update Steel set YSFormula = hex(zeroblob(40000)) where ID = 2"_s}
        << u"shapes"_s << u"Steel.YSFormula 超过 65536 个字符（ID 2）"_s;
    // 5 * 1024 * 1024 is 5242880 bytes, the size the message reports for shape 2's drawing.
    QTest::newRow("a drawing beyond the limit")
        << QStringList {u"update Steel set OLE = zeroblob(5 * 1024 * 1024) where ID = 2"_s}
        << u"drawing"_s << u"图形 2 的图样有 5242880 字节"_s;
}

void TestShapes::hostileLibraries()
{
    QFETCH(QStringList, sql);
    QFETCH(QString, refusedBy);
    QFETCH(QString, message);

    const QString file = path(u"hostile.Smk"_s);
    QVERIFY(shapefixture::makeSmallLibrary(file));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"hostile"_s);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        for (const QString &statement : sql) {
            QSqlQuery query(db);
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(u"hostile"_s);

    // A read counts as refused only if it failed and its message names the file, with native
    // separators, and the row's expected text.
    const auto refused = [&](bool ok, const TDataModuleFrm &data) {
        if (ok)
            return false;
        const QString error = data.lastError();
        return error.contains(QDir::toNativeSeparators(file)) && error.contains(message);
    };
    TDataModuleFrm data(file);
    const bool open = refusedBy == u"open";
    // The reader object is kept across these reads, so each one shows that a refusal by one read
    // does not spread to the others.
    QCOMPARE(refused(bool(data.categoryNames()), data), open || refusedBy == u"names");
    QCOMPARE(refused(bool(data.shapesOf(1)), data), open || refusedBy == u"shapes");
    QCOMPARE(refused(bool(data.drawing(2)), data), open || refusedBy == u"drawing");
    // Reading one shape with its drawing meets both Steel and the drawing, so it is refused unless
    // the damage is only in the category names.
    QCOMPARE(refused(bool(data.shape(2)), data), refusedBy != u"names");
    // With false the drawing is not read, so only a broken open or a bad shape field refuses it.
    QCOMPARE(refused(bool(data.shape(2, false)), data), open || refusedBy == u"shapes");
    // The shapes a drawing beyond the limit does not belong to are read as ever.
    if (!open)
        QVERIFY(data.shape(41) && *data.shape(41));

    // bartally-cli lists no drawing: only a library it cannot list is refused.
    const Run run = runProgram(QStringLiteral(BARTALLY_CLI), {u"shapes"_s, u"--library"_s, file});
    // Only the drawing row leaves a library the program can list, so only that row exits with
    // status 0.
    const bool listed = refusedBy == u"drawing";
    QCOMPARE(run.status, listed ? 0 : 1);
    if (!listed)
        QVERIFY2(QString::fromUtf8(run.err).startsWith(u"bartally-cli shapes: 钢筋图库 "_s + file)
                && QString::fromUtf8(run.err).contains(message),
            run.err.constData());
}

// A library put in place, or mended, after a failed read is found without a restart.
void TestShapes::failedOpenIsRetried()
{
    const QString file = path(QStringLiteral("later.Smk"));
    QFile::remove(file);
    // The reader is made while the file is absent, so its first read fails.
    TDataModuleFrm data(file);
    QVERIFY(!data.categoryNames());
    QVERIFY(shapefixture::makeSmallLibrary(file));
    // The same object reads the library once it exists, so a failed open is not remembered.
    QCOMPARE(data.categoryNames()->size(), 2);

    const QString damaged = path(QStringLiteral("damaged.Smk"));
    QFile out(damaged);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // Repeating the text gives a file of plain text that SQLite will not accept as a database.
    out.write(QByteArray("half a library").repeated(200));
    out.close();
    TDataModuleFrm other(damaged);
    QVERIFY(!other.shape(1));
    QVERIFY(QFile::remove(damaged));
    // The damaged file is replaced by a good one under the same name, and the reader that failed
    // on it must now find shape 1.
    QVERIFY(shapefixture::makeSmallLibrary(damaged));
    const auto shape = other.shape(1);
    QVERIFY2(shape && *shape, qPrintable(other.lastError()));
}

void TestShapes::drawingObjectsAndText()
{
    ShapeDrawing drawing;
    // The SVG has a non-text rect, two text objects whose IDs differ only in letter case, and a
    // text nested inside a group.
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='150' height='66'>"
                           "<rect id='frame' width='150' height='66' fill='#fff'/>"
                           "<text id='A' x='10' y='20'>A</text><text id='a' x='40' y='20'>a</text>"
                           "<g><text id='B' x='70' y='20'>B</text></g></svg>";
    QVERIFY(drawing.load(svg));
    QVERIFY(drawing.hasObject(QStringLiteral("B"))); // nested objects count
    // Object IDs are matched with their letter case, so "b" does not find "B".
    QVERIFY(!drawing.hasObject(QStringLiteral("b")));

    // With nothing selected there is no target for the text, so the call reports failure.
    QVERIFY(!drawing.setTextLines({QStringLiteral("1")})); // nothing selected
    QVERIFY(!drawing.selectObject(QStringLiteral("C")));
    QVERIFY(drawing.selectObject(QStringLiteral("frame")));
    // The rect can be selected but holds no text, so setting lines still fails.
    QVERIFY(!drawing.setTextLines({QStringLiteral("1")})); // no text to replace

    drawing.clearSelection();
    QVERIFY(drawing.selectObject(QStringLiteral("A")));
    QVERIFY(drawing.selectObject(QStringLiteral("a")));
    // Of the two selected objects, only the first selected receives the lines.
    QVERIFY(drawing.setTextLines({QStringLiteral("1500")})); // the first selected one
    QCOMPARE(drawing.textLines(QStringLiteral("A")), QStringList {QStringLiteral("1500")});
    QCOMPARE(drawing.textLines(QStringLiteral("a")), QStringList {QStringLiteral("a")});

    drawing.clearSelection();
    drawing.selectObject(QStringLiteral("B"));
    // Markup characters are stored as text and come back unchanged, and two lines give two lines
    // back.
    QVERIFY(drawing.setTextLines({QStringLiteral("<300>"), QStringLiteral("& 2")}));
    QCOMPARE(drawing.textLines(QStringLiteral("B")),
        QStringList({QStringLiteral("<300>"), QStringLiteral("& 2")}));

    // Objects inside a rewritten text are gone with it.
    QVERIFY(drawing.load("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
                         "<text id='A' x='1' y='9'><tspan id='B'>A</tspan></text>"
                         "<text id='C' x='1' y='19'>C</text></svg>"));
    drawing.selectObject(QStringLiteral("A"));
    QVERIFY(drawing.setTextLines({QStringLiteral("12")}));
    QVERIFY(!drawing.hasObject(QStringLiteral("B")));
    QVERIFY(drawing.hasObject(QStringLiteral("C")));
    // The earlier document is loaded again and the same edits repeated, because the load above
    // replaced it.
    QVERIFY(drawing.load(svg));
    drawing.selectObject(QStringLiteral("A"));
    drawing.setTextLines({QStringLiteral("1500")});
    drawing.clearSelection();
    drawing.selectObject(QStringLiteral("B"));
    drawing.setTextLines({QStringLiteral("<300>"), QStringLiteral("& 2")});

    // The changed document saves and loads again with its values.
    ShapeDrawing copy;
    // toBytes writes the edited document, which loads into a fresh drawing with the new text.
    QVERIFY(copy.load(drawing.toBytes()));
    QCOMPARE(copy.textLines(QStringLiteral("A")), QStringList {QStringLiteral("1500")});
    QCOMPARE(copy.textLines(QStringLiteral("B")).size(), 2);

    // Copies are independent.
    ShapeDrawing other = drawing;
    other.selectObject(QStringLiteral("a"));
    other.clearSelection();
    other.selectObject(QStringLiteral("a"));
    other.setTextLines({QStringLiteral("9")});
    QCOMPARE(drawing.textLines(QStringLiteral("a")), QStringList {QStringLiteral("a")});
}

void TestShapes::drawingSizeAndPainting()
{
    ShapeDrawing sized;
    QVERIFY(sized.load(shapefixture::drawingWith({QStringLiteral("L")})));
    // Sizes are kept in thousandths of the SVG unit: width 150 gives 150000.
    QCOMPARE(sized.documentWidth(), 150000);
    QCOMPARE(sized.documentHeight(), 66000);
    // render takes a percentage: 100 gives the document size in pixels.
    QCOMPARE(sized.render(100).size(), QSize(150, 66));
    QCOMPARE(sized.render(200).size(), QSize(300, 132));
    // At 120 percent the size is 180 by 79.2, rounded to 79.
    QCOMPARE(sized.render(120).size(), QSize(180, 79));

    // The bar is painted: the image is not all white.
    const QImage image = sized.render(100);
    bool inked = false;
    for (int x = 0; x < image.width() && !inked; ++x)
        inked = qGray(image.pixel(x, 40)) < 128;
    QVERIFY(inked);

    // The JPEG bytes decode to an image of the same size as a 100 percent render.
    const QImage jpeg = QImage::fromData(sized.renderJpeg(), "JPG");
    QCOMPARE(jpeg.size(), QSize(150, 66));

    ShapeDrawing boxed; // size from the viewBox alone
    QVERIFY(boxed.load("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 120.4 40'>"
                       "<line x1='0' y1='0' x2='120' y2='40' stroke='black'/></svg>"));
    // With no width or height, the viewBox width 120.4 gives 120400 thousandths, and at 100
    // percent it renders 120 pixels wide.
    QCOMPARE(boxed.documentWidth(), 120400);
    QCOMPARE(boxed.render(100).size(), QSize(120, 40));
}

void TestShapes::drawingRejectsNonSvg_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each row is bytes the loader must refuse: not SVG, not well formed, without a size, nested
    // too deeply or too large.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not xml") << QByteArray("\x01\x02 drawing");
    QTest::newRow("other root") << QByteArray("<html><body/></html>");
    QTest::newRow("unclosed") << QByteArray(
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>");
    QTest::newRow("no size") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg'/>");
    // Five thousand nested groups around one text object test the loader's depth limit.
    QByteArray nested = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>";
    for (int i = 0; i < 5000; ++i)
        nested += "<g>";
    nested += "<text id='A'>A</text>";
    for (int i = 0; i < 5000; ++i)
        nested += "</g>";
    QTest::newRow("deeply nested") << nested + "</svg>";
    // A 90000 by 90000 document is refused by its size.
    QTest::newRow("huge") << QByteArray(
        "<svg xmlns='http://www.w3.org/2000/svg' width='90000' height='90000'/>");
}

void TestShapes::drawingRejectsNonSvg()
{
    QFETCH(QByteArray, bytes);
    ShapeDrawing drawing;
    // A valid drawing is loaded first so the test can show a failed load also drops what was
    // there.
    QVERIFY(drawing.load(shapefixture::drawingWith({QStringLiteral("A")})));
    QString error;
    // Each failure must come with a message in `error`.
    QVERIFY(!drawing.load(bytes, &error));
    QVERIFY(!error.isEmpty());
    // After a failed load the drawing is empty: no objects, no image and no JPEG bytes.
    QVERIFY(drawing.isEmpty());
    QVERIFY(!drawing.hasObject(QStringLiteral("A")));
    QVERIFY(drawing.render(100).isNull());
    QVERIFY(drawing.renderJpeg().isEmpty());
}

void TestShapes::parameterNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    // The rows give the split rules: ';' separates items, blanks and control characters before an
    // item are skipped, and a blank ends an item so the rest becomes the next one.
    QTest::newRow("plain") << "A;B;C" << QStringList {"A", "B", "C"};
    QTest::newRow("empty") << "" << QStringList {};
    QTest::newRow("blanks before items") << "  A;\t B" << QStringList {"A", "B"};
    QTest::newRow("blank ends an item") << "A B;C" << QStringList {"A", "B", "C"};
    // A separator at the end gives a final empty item, yet one followed only by a blank gives
    // none.
    QTest::newRow("trailing separator") << "A;B;" << QStringList {"A", "B", ""};
    QTest::newRow("separator then blank") << "A; " << QStringList {"A"};
    QTest::newRow("empty middle item") << "A;;B" << QStringList {"A", "", "B"};
    QTest::newRow("quoted") << "\"A B\";C" << QStringList {"A B", "C"};
    // Inside quotes a doubled quote stands for one quote character.
    QTest::newRow("doubled quote") << "\"x\"\"y\";Z" << QStringList {"x\"y", "Z"};
    QTest::newRow("text after a quoted item") << "\"A\"B;C" << QStringList {"A", "B", "C"};
    QTest::newRow("blank after a quoted item") << "\"A\" ;B" << QStringList {"A", "B"};
    QTest::newRow("leading separator") << ";A" << QStringList {"", "A"};
    QTest::newRow("control characters are blanks") << "\x01"
                                                      "A;\x1f\tB"
                                                   << QStringList {"A", "B"};
    // An unclosed quote takes the rest of the text, separators included, as one item.
    QTest::newRow("unclosed quote") << "A;\"B;C" << QStringList {"A", "B;C"};
}

void TestShapes::parameterNames()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QCOMPARE(splitParameterNames(text), names);
}

void TestShapes::parameterValue_data()
{
    QTest::addColumn<QString>("expression");
    // The diameter is given as the sheet's cell text and turned into a number by diameterOf.
    QTest::addColumn<QString>("diameter"); // column 4 of the row
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    const int value = ParameterValue::Value;
    const int failed = ParameterValue::Failed;
    const int blank = ParameterValue::Blank;
    QTest::newRow("uses d") << "2*d"
                            << "12" << value << "24";
    // The cell text " 12 " is read as 12, and D stands for d, so 2*12+1 is 25.
    QTest::newRow("D is d") << "2*D+1"
                            << " 12 " << value << "25";
    QTest::newRow("empty diameter") << "2*d"
                                    << "" << value << "0";
    // Text that is not a number gives a diameter of 0, so 2*d gives 0.
    QTest::newRow("text diameter") << "2*d"
                                   << "Φ12" << value << "0";
    QTest::newRow("whole") << "1500"
                           << "" << value << "1500";
    QTest::newRow("fraction") << "5/2"
                              << "" << value << "2.5";
    // Values are written with at most three decimals: 1/3 gives 0.333 and 5/2 gives 2.5.
    QTest::newRow("three decimals") << "1/3"
                                    << "" << value << "0.333";
    // 0.0005 rounds up to 0.001 at three decimals.
    QTest::newRow("rounded up") << "0.0005"
                                << "" << value << "0.001";
    // -0.0001 rounds to zero and is written as 0, with no sign.
    QTest::newRow("tiny negative") << "0-0.0001"
                                   << "" << value << "0";
    QTest::newRow("negative") << "0-5"
                              << "" << value << "-5";
    // A blank expression is its own state with empty text, not a failure.
    QTest::newRow("blank") << "  "
                           << "12" << blank << "";
    // With d = 12 the divisor d-12 is zero, so the value fails and its text is 公式错误.
    QTest::newRow("division by zero") << "1/(d-12)"
                                      << "12" << failed << "公式错误";
    // L is not a name the evaluator knows here, so the expression fails.
    QTest::newRow("unknown name") << "L+1"
                                  << "12" << failed << "公式错误";
    QTest::newRow("syntax") << "3*(2"
                            << "12" << failed << "公式错误";
}

void TestShapes::parameterValue()
{
    QFETCH(QString, expression);
    QFETCH(QString, diameter);
    QFETCH(int, state);
    QFETCH(QString, text);
    const ParameterValue result = evaluateParameter(expression, diameterOf(diameter));
    QCOMPARE(int(result.state), state);
    QCOMPARE(result.text, text);
    // The expected background is picked by the state's integer value: an invalid colour for 0,
    // yellow for 1 and red for 2.
    const QColor colours[] = {QColor(), QColor(Qt::yellow), QColor(Qt::red)};
    QCOMPARE(result.background(), colours[state]);
}

void TestShapes::restoredExpressions()
{
    const QStringList names {"A", "B", "C", "AB"};
    // The text mixes letter cases, a line whose value holds another "=", a repeated name, an empty
    // value and a line with no "=".
    const QStringList found = restoreExpressions(
        names, QStringLiteral("a=300\r\nB=d*2=x\r\nA=999\nab=\r\nnoequals\r\n"));
    QCOMPARE(found[0], QStringLiteral("300")); // letter case ignored, the first line counts
    QCOMPARE(found[1], QStringLiteral("d*2=x")); // split at the first "="
    QVERIFY(found[2].isNull()); // no line
    // "ab=" restores AB to an empty, non-null string, unlike C, which has no line and stays null.
    QVERIFY(!found[3].isNull() && found[3].isEmpty());
    // Text of blanks gives four null strings, one per name.
    QCOMPARE(restoreExpressions(names, QStringLiteral(" \r\n ")), QStringList(4));
}

void TestShapes::formAppliesValues()
{
    // Q has no object in the drawing.
    ShapeRecord shape = shapeWith(7, QStringLiteral("A;B;C;Q"), QStringLiteral(" A+2*B+C+a \r\n"),
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // The budget formula differs from the cutting one, so loading with true later can be told
    // apart.
    shape.budgetFormula = QStringLiteral("A+B");

    ShapeForm form;
    form.load(shape, false);
    QCOMPARE(form.count(), 4);
    // The diameter is set before the expressions, so 15*d gives 150 at once.
    form.setDiameter(10);
    form.setExpression(0, QStringLiteral("300"));
    form.setExpression(1, QStringLiteral("15*d"));
    form.setExpression(2, QStringLiteral("1/0"));
    QCOMPARE(form.value(1).text, QStringLiteral("150"));
    // C fails (1/0) and Q stays blank, so rows 2 and 3 are incomplete.
    QCOMPARE(form.incompleteRows(), std::vector<int>({2, 3}));
    form.setDiameter(12); // evaluated again with the new diameter
    // Changing the diameter evaluates every row again: 15*12 is 180.
    QCOMPARE(form.value(1).text, QStringLiteral("180"));

    // Each parameter gets one "name=expression" line ending in CRLF, blank ones included.
    QCOMPARE(form.parameterLines(), QStringLiteral("A=300\r\nB=15*d\r\nC=1/0\r\nQ=\r\n"));
    // Plain, case-sensitive replacement in parameter order; then trimmed.
    QCOMPARE(form.substitutedFormula(), QStringLiteral("300+2*180+公式错误+a"));

    // apply gathers the shape ID, the substituted formula, the parameter lines and the filled-in
    // drawing into one insertion.
    const ShapeInsertion insertion = form.apply();
    QCOMPARE(insertion.shapeId, 7);
    QCOMPARE(insertion.formula, form.substitutedFormula());
    QCOMPARE(insertion.parameterLines, form.parameterLines());
    // The sheet keeps the filled-in drawing, which paints at the drawing's size.
    QVERIFY(grid::GridClass::isSvg(insertion.picture));
    ShapeDrawing kept;
    QVERIFY(kept.load(insertion.picture));
    QCOMPARE(kept.textLines(QStringLiteral("A")), QStringList {QStringLiteral("300")});
    QCOMPARE(kept.render(100).size(), QSize(150, 66));
    // The form's own drawing also carries the values, the failure text included.
    QCOMPARE(form.drawing().textLines(QStringLiteral("A")), QStringList {QStringLiteral("300")});
    QCOMPARE(
        form.drawing().textLines(QStringLiteral("C")), QStringList {QStringLiteral("公式错误")});

    // Loading again with true uses the budget formula, clears the expressions and puts back the
    // drawing's original text.
    form.load(shape, true); // the budget set, expressions empty again
    QCOMPARE(form.formula(), QStringLiteral("A+B"));
    QCOMPARE(form.expression(0), QString());
    QCOMPARE(form.drawing().textLines(QStringLiteral("A")), QStringList {QStringLiteral("A")});
}

void TestShapes::formWithoutParameters()
{
    // A shape with no parameters and a drawing with no text objects.
    const ShapeRecord shape = shapeWith(3, QString(), QStringLiteral("1000+6.25*d"), {});
    ShapeForm form;
    form.load(shape, false);
    QCOMPARE(form.count(), 0);
    const ShapeInsertion insertion = form.apply();
    // With nothing to substitute, the formula is the cutting formula unchanged.
    QCOMPARE(insertion.formula, shape.cuttingFormula);
    QCOMPARE(insertion.parameterLines, QString());
    // A picture is still produced from the drawing.
    QVERIFY(!insertion.picture.isEmpty());
}

void TestShapes::insertionIntoSheetRow()
{
    using namespace document;
    Document doc;
    doc.setupNew({}, {});
    GridClass &sheet = doc.sheet();
    // Row 3 gets diameter 12 and the current cell sits in its shape column, as when a user picks a
    // shape for it.
    sheet.setText(ColDiameter, 3, QStringLiteral("12"));
    sheet.setCurrentCell(ColShape, 3);
    // The document is marked unmodified so the check after insertion shows the insertion marks it.
    doc.setModified(false);

    const ShapeRecord shape = shapeWith(2, QStringLiteral("A;B"), QStringLiteral("A+2*B"),
        {QStringLiteral("A"), QStringLiteral("B")});
    ShapeForm form;
    form.load(shape, false);
    // The form reads the diameter from the row, as the dialog does.
    form.setDiameter(diameterOf(sheet.text(ColDiameter, 3)));
    form.setExpression(0, QStringLiteral("300"));
    form.setExpression(1, QStringLiteral("150"));
    // The picture count before insertion is the index the new picture must get.
    const int picturesBefore = sheet.pictureCount();
    doc.edits().insertShape(3, form.apply());

    // The shape cell becomes an image cell with general alignment.
    QCOMPARE(sheet.kind(ColShape, 3), CellKind::Image);
    QCOMPARE(sheet.style(ColShape, 3).hAlign, HAlign::General);
    QCOMPARE(sheet.pictureCount(), picturesBefore + 1);
    QCOMPARE(sheet.cellPicture(ColShape, 3), picturesBefore);
    QCOMPARE(sheet.picture(picturesBefore).size(), QSize(150, 66));
    QCOMPARE(sheet.text(ColParameters, 3), QStringLiteral("A=300\r\nB=150\r\n"));
    QCOMPARE(sheet.text(ColFormula, 3), QStringLiteral("300+2*150"));
    QCOMPARE(sheet.text(ColShapeId, 3), QStringLiteral("2"));
    // The row is set to the bar row height so the picture fits.
    QCOMPARE(sheet.rowHeight(3), barlist::BarRowHeight);
    // After insertion the current cell moves down one row in the shape column.
    QCOMPARE(sheet.currentCell(), QPoint(ColShape, 4));
    // The sheet computed the row: 600 mm in metres.
    QCOMPARE(sheet.text(ColLength, 3), QStringLiteral("0.600"));
    QVERIFY(doc.isModified());

    // One step of the history takes the whole insertion back.
    sheet.undoStack()->undo();
    QCOMPARE(sheet.text(ColFormula, 3), QString());
    QCOMPARE(sheet.text(ColShapeId, 3), QString());
    QCOMPARE(sheet.text(ColParameters, 3), QString());
    QCOMPARE(sheet.cellPicture(ColShape, 3), -1);
    // Row 5 was never touched, so it shows what row 3 looked like before.
    QCOMPARE(sheet.kind(ColShape, 3), sheet.kind(ColShape, 5));
    QCOMPARE(sheet.rowHeight(3), sheet.rowHeight(5));
    sheet.undoStack()->redo();
    QCOMPARE(sheet.text(ColFormula, 3), QStringLiteral("300+2*150"));
    QCOMPARE(sheet.cellPicture(ColShape, 3), picturesBefore);

    // Caption rows are never written.
    doc.edits().insertShape(0, form.apply());
    QCOMPARE(sheet.text(ColFormula, 0), systemCaption(ColFormula));
}

void TestShapes::editModeRestoresExpressions()
{
    using namespace document;
    Document doc;
    doc.setupNew({}, {});
    GridClass &sheet = doc.sheet();
    sheet.setText(ColDiameter, 1, QStringLiteral("20"));
    // The stored lines use lowercase "b" and put A second, as a row saved earlier might.
    sheet.setText(ColParameters, 1, QStringLiteral("b=2*d\r\nA=1000\r\n"));

    const ShapeRecord shape = shapeWith(2, QStringLiteral("A;B;C"), QStringLiteral("A+B+C"),
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    ShapeForm form;
    form.load(shape, false);
    form.setDiameter(diameterOf(sheet.text(ColDiameter, 1)));
    // restore sets expressions from the row's parameter lines by name, ignoring letter case.
    form.restore(sheet.text(ColParameters, 1));
    QCOMPARE(form.expression(0), QStringLiteral("1000"));
    QCOMPARE(form.expression(1), QStringLiteral("2*d"));
    // The restored 2*d is evaluated with the row's diameter 20, giving 40.
    QCOMPARE(form.value(1).text, QStringLiteral("40")); // with the row's present diameter
    // C has no stored line, so it stays empty and its value is blank.
    QCOMPARE(form.expression(2), QString());
    QCOMPARE(form.value(2).state, ParameterValue::Blank);
}

QString TestShapes::writeManifest(const QString &shapeLine, const QByteArray &drawing)
{
    // The manifest and its drawing share the gen folder, so the shape lines can name the drawing
    // "s.svg".
    const QString manifest = path(QStringLiteral("gen/shapes.tsv"));
    QDir().mkpath(path(QStringLiteral("gen")));
    QFile out(manifest);
    // An empty path tells the caller a file could not be written.
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write("# test\ncategory\t1\t弯折筋\n");
    out.write(shapeLine.toUtf8() + '\n');
    // Every manifest gets its drawing as s.svg; a shape line naming any other file points at one
    // that does not exist.
    QFile svg(path(QStringLiteral("gen/s.svg")));
    if (!svg.open(QIODevice::WriteOnly))
        return {};
    svg.write(drawing);
    return manifest;
}

int TestShapes::runGenerator(const QString &manifest, const QString &output, QString *errors)
{
    QProcess process;
    process.start(QStringLiteral(BARTALLY_MAKE_SHAPES), {manifest, output});
    // A generator that hangs yields -1 after 60 seconds instead of blocking the run.
    if (!process.waitForFinished(60000))
        return -1;
    if (errors)
        *errors = QString::fromUtf8(process.readAllStandardError());
    return process.exitCode();
}

void TestShapes::generatorRefusesBadShapes_data()
{
    // Each row is a shape line, the text objects of its drawing, and a phrase the generator's
    // error must contain.
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<QString>("complaint");
    // In a shape line the second field is the shape ID, the third its category, the fourth its
    // NID, the sixth its drawing file, then the parameters, the cutting formula and the budget
    // formula: nine fields.
    const QStringList ab {"A", "B"};
    // X in the cutting formula is not among the parameters A and B.
    QTest::newRow("name not a parameter")
        << "shape\t21\t1\t21\tL\ts.svg\tA;B\tA+B+X-2*d\tA+B" << ab << "not a parameter";
    QTest::newRow("budget name not a parameter")
        << "shape\t21\t1\t21\tL\ts.svg\tA;B\tA+B-2*d\tA+B+L" << ab << "budget formula";
    // C is a parameter but the drawing has text objects only for A and B.
    QTest::newRow("parameter without object")
        << "shape\t21\t1\t21\tL\ts.svg\tA;B;C\tA+B+C\tA+B+C" << ab << "no object";
    QTest::newRow("does not evaluate")
        << "shape\t21\t1\t21\tL\ts.svg\tA;B\tA/(B-1000)\tA+B" << ab << "does not evaluate";
    QTest::newRow("syntax") << "shape\t21\t1\t21\tL\ts.svg\tA;B\tA+*B\tA+B" << ab
                            << "does not evaluate";
    // The formula names "a" where the parameter is "A", and the generator wants names exactly as
    // listed.
    QTest::newRow("letter case") << "shape\t21\t1\t21\tL\ts.svg\tA;B\ta+B\tA+B" << ab << "exactly";
    // A is part of AB, which plain replacement would break, so the generator refuses it.
    QTest::newRow("name inside a name")
        << "shape\t21\t1\t21\tL\ts.svg\tA;AB\tA+AB\tA+AB" << QStringList {"A", "AB"} << "part of";
    QTest::newRow("no shape number") << "shape\t21\t1\t \tL\ts.svg\tA;B\tA+B\tA+B" << ab << "NID";
    QTest::newRow("unknown category")
        << "shape\t21\t2\t21\tL\ts.svg\tA;B\tA+B\tA+B" << ab << "category 2";
    QTest::newRow("missing drawing")
        << "shape\t21\t1\t21\tL\tnone.svg\tA;B\tA+B\tA+B" << ab << "none.svg";
    // D cannot be a parameter name, since the evaluator reads it as the diameter.
    QTest::newRow("parameter named d") << "shape\t21\t1\t21\tL\ts.svg\tA;D\tA+D\tA+D"
                                       << QStringList {"A", "D"} << "cannot be used";
    QTest::newRow("parameter twice")
        << "shape\t21\t1\t21\tL\ts.svg\tA;A\tA\tA" << ab << "listed twice";
    // "frame" is asked for as an object, but the drawing has only the text object A.
    QTest::newRow("object is no text") << "shape\t21\t1\t21\tL\ts.svg\tA;frame\tA+frame\tA"
                                       << QStringList {"A"} << "frame has no object";
    QTest::newRow("second shape with the same ID")
        << "shape\t21\t1\t21\tL\ts.svg\tA;B\tA+B\tA+B\nshape\t21\t1\t22\tL\ts.svg\tA;B\tA+B\tA+B"
        << ab << "shape ID 21 is given twice";
    // The line given as the shape is a second category line with ID 1.
    QTest::newRow("category twice") << "category\t1\t其他" << ab << "given twice";
    // Only eight fields are given.
    QTest::newRow("short record") << "shape\t21\t1\t21\tL\ts.svg\tA;B\tA+B" << ab << "9 fields";
}

void TestShapes::generatorRefusesBadShapes()
{
    QFETCH(QString, shape);
    QFETCH(QStringList, objects);
    QFETCH(QString, complaint);
    const QString manifest = writeManifest(shape, shapefixture::drawingWith(objects));
    QVERIFY(!manifest.isEmpty());
    const QString output = path(QStringLiteral("gen/out.Smk"));
    QFile::remove(output);
    QString errors;
    // Exit code 1 marks a refused manifest.
    QCOMPARE(runGenerator(manifest, output, &errors), 1);
    QVERIFY2(errors.contains(complaint), qPrintable(errors));
    // The message names the manifest and the line at fault.
    QVERIFY2(errors.contains(QStringLiteral("shapes.tsv:3: "))
            || errors.contains(QStringLiteral("shapes.tsv:4: ")),
        qPrintable(errors));
    // A refused manifest must leave no output library, so the earlier output is removed first.
    QVERIFY(!QFile::exists(output)); // nothing written
}

void TestShapes::generatorWritesLibrary()
{
    const QString manifest
        = writeManifest(QStringLiteral("shape\t21\t1\t21\tL形\ts.svg\tA;B\tA+B-2*d\tA+B"),
            shapefixture::drawingWith({QStringLiteral("A"), QStringLiteral("B")}));
    const QString output = path(QStringLiteral("gen/out.Smk"));
    QString errors;
    // A clean manifest gives exit code 0 and a library the reader accepts.
    QCOMPARE(runGenerator(manifest, output, &errors), 0);
    TDataModuleFrm data(output);
    QCOMPARE(data.categoryNames(), QStringList {QStringLiteral("弯折筋")});
    const auto shape = data.shape(21);
    QVERIFY(shape && *shape);
    QCOMPARE((*shape)->nid, QStringLiteral("21"));
    QCOMPARE((*shape)->cuttingFormula, QStringLiteral("A+B-2*d"));
    QCOMPARE((*shape)->budgetFormula, QStringLiteral("A+B"));
    QCOMPARE(
        (*shape)->drawing, shapefixture::drawingWith({QStringLiteral("A"), QStringLiteral("B")}));
}

// Every shipped shape, filled in with one set of dimensions, against its cutting length
// worked out by hand from the bar's geometry.
void TestShapes::shippedCuttingLengths()
{
    // The table is read by the test below: each line gives an NID, "name=value" assignments joined
    // by ';', a diameter and the length worked out by hand.
    QFile table(QStringLiteral(BARTALLY_SHAPE_LENGTHS));
    QVERIFY(table.open(QIODevice::ReadOnly));
    TDataModuleFrm data(QStringLiteral(BARTALLY_SHAPES));
    const auto names = data.categoryNames();
    QVERIFY2(names, qPrintable(data.lastError()));
    // The shipped library has nine categories, each with at least one shape.
    QCOMPARE(names->size(), 9);

    QSet<QString> shipped;
    for (const QString &category : *names) {
        // categoryId is dereferenced because every name just listed exists.
        const auto shapes = data.shapesOf(*data.categoryId(category));
        QVERIFY(shapes && !shapes->empty());
        for (const ShapeRecord &shape : *shapes)
            shipped.insert(shape.nid);
    }

    QSet<QString> checked;
    // Blank lines and lines starting with '#' are skipped.
    for (const QString &line : QString::fromUtf8(table.readAll()).split(u'\n')) {
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        QVERIFY2(fields.size() >= 4, qPrintable(line));
        const QString nid = fields[0];
        // The NID read as a number is used as the shape ID, and the check that the shape's NID
        // equals it holds the two in step.
        const auto shape = data.shape(nid.toInt());
        QVERIFY2(shape && *shape && (*shape)->nid == nid, qPrintable(nid));

        ShapeForm form;
        form.load(**shape, false);
        form.setDiameter(fields[2].toDouble());
        for (const QString &assignment : fields[1].split(u';')) {
            // The name ends at the first '=' and the value is all that follows, so a value may
            // contain '='.
            const QString name = assignment.section(u'=', 0, 0);
            int row = 0;
            while (row < form.count() && form.name(row) != name)
                ++row;
            // Every name in the table must be one of the shape's parameters.
            QVERIFY2(row < form.count(), qPrintable(nid + u' ' + name));
            form.setExpression(row, assignment.section(u'=', 1));
        }
        // No row may stay blank or fail, or the substituted formula would hold the failure text.
        QVERIFY2(form.incompleteRows().empty(), qPrintable(nid));

        const calc::CalcResult length
            = evaluateWithDiameter(form.substitutedFormula(), form.diameter());
        QVERIFY2(length, qPrintable(nid));
        const double expected = fields[3].toDouble();
        // A result within 0.0015 of the worked-out length passes, which allows for rounding at
        // three decimals.
        QVERIFY2(std::fabs(double(length.value) - expected) < 0.0015,
            qPrintable(QStringLiteral("%1: %2 computed, %3 by hand")
                           .arg(nid)
                           .arg(double(length.value), 0, 'f', 4)
                           .arg(expected, 0, 'f', 3)));
        checked.insert(nid);
    }
    // Comparing the sets shows every shipped shape has a line and every line names a shipped
    // shape.
    QCOMPARE(checked, shipped);
}

QTEST_MAIN(TestShapes)
#include "tst_shapes.moc"
