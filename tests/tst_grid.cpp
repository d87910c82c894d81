/*
 * Tests GridClass, a grid of text and value cells with fixed rows and columns, and the undo
 * commands built on it. Most tests change a small grid and compare the result with a plain
 * computation: a QStringList of texts, a brute-force scan over merged ranges, or row numbers
 * worked out by hand. The stream tests save with saveToBytes and load with loadFromBytes, and they
 * build damaged or forged CBOR input with the local helpers and with the forged helpers. A failed
 * load must leave the grid empty and give a reason, which the tests find by searching the error
 * text for a fragment.
 */
#include "grid/GridClass.h"
#include "grid/GridCommands.h"

#include "ForgedFiles.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

using namespace grid;

// No state lives on the object; each slot builds its own grids, so the slots do not depend on
// their order.
class TestGrid : public QObject
{
    Q_OBJECT

private slots:
    void columnVisibility_data();
    void columnVisibility();
    void valueChangedRule();
    void notificationHandlerWritesStartNothing();
    void rowOperationsMoveEverything();
    void copyRowsWithHeights();
    void insertColumns();
    void stylesAreShared();
    void columnStyleIsInherited();
    void storageMatchesReference();
    void roundTripKeepsEverything();
    void writerIsDeterministic();
    void readerRejectsDamage_data();
    void readerRejectsDamage();
    void readerSurvivesEveryTruncation();
    void undoTypingAndLimit();
    void undoRowDeletion();
    void undoPasteFillMove();
    void undoBackgroundAndMerge();
    void mergeLookupFollowsEveryChange();
    void readerBoundsDeclaredMemory_data();
    void readerBoundsDeclaredMemory();
    void overlappingMergesRefused_data();
    void overlappingMergesRefused();
    void crowdedMerges_data();
    void crowdedMerges();
    void svgPicturesCheckedOnRead_data();
    void svgPicturesCheckedOnRead();
};

namespace {

// A grid of `rows` × `columns` with one fixed row and column.
std::unique_ptr<GridClass> makeGrid(int columns, int rows)
{
    // Setting the column count before the row count gives a grid of the requested size; the tests
    // rely on GridClass's default of one fixed row and one fixed column.
    auto grid = std::make_unique<GridClass>();
    grid->setColumnCount(columns);
    grid->setRowCount(rows);
    return grid;
}

// Includes the fixed row 0, so index r of the list is grid row r.
QStringList columnTexts(const GridClass &grid, int column)
{
    QStringList texts;
    for (int r = 0; r < grid.rowCount(); ++r)
        texts << grid.text(column, r);
    return texts;
}

} // namespace

// Steps: "hide", "show" or a width; then the expected width, flag and remembered width.
void TestGrid::columnVisibility_data()
{
    // The expected width is what is displayed, and stored is the width that show brings back.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("stored");

    QTest::newRow("hide remembers") << QStringList {"50", "hide"} << 0 << false << 50;
    QTest::newRow("show restores") << QStringList {"50", "hide", "show"} << 50 << true << 50;
    QTest::newRow("hide twice keeps width")
        << QStringList {"50", "hide", "hide", "show"} << 50 << true << 50;
    // Worked example: after 50 and hide, setting 40 displays the column at 40 while it is still
    // flagged hidden, and the stored 50 is kept; a later show returns to 50.
    QTest::newRow("width on hidden shows it, flag off")
        << QStringList {"50", "hide", "40"} << 40 << false << 50;
    QTest::newRow("show after width on hidden")
        << QStringList {"50", "hide", "40", "show"} << 50 << true << 50;
    // Hiding the column that is displayed at 40 stores 40 and sets the width to 0.
    QTest::newRow("hiding a displayed hidden one")
        << QStringList {"50", "hide", "40", "hide"} << 0 << false << 40;
    // A column already at width 0 is hidden without storing anything, so stored keeps its starting
    // 73 and the visible flag stays on.
    QTest::newRow("width 0 counts as hidden") << QStringList {"50", "0", "hide"} << 0 << true << 73;
    QTest::newRow("show of a visible one does nothing")
        << QStringList {"50", "show"} << 50 << true << 73;
}

void TestGrid::columnVisibility()
{
    QFETCH(QStringList, steps);
    auto grid = makeGrid(3, 3);
    for (const QString &step : steps) {
        if (step == "hide")
            grid->hideColumn(1);
        else if (step == "show")
            grid->showColumn(1);
        else
            grid->setColumnWidth(1, step.toInt());
    }
    QTEST(grid->columnWidth(1), "width");
    QTEST(grid->isColumnVisible(1), "visible");
    QTEST(grid->storedColumnWidth(1), "stored");
}

void TestGrid::valueChangedRule()
{
    auto grid = makeGrid(4, 4);
    // Only the two value-cell edits are counted. Writing the same text again, writing into fixed
    // row 0 or column 0, and changing the background all stay silent.
    QSignalSpy spy(grid.get(), &GridClass::cellValueChanged);
    grid->setText(1, 1, "a");
    grid->setValue(2, 3, 7);
    grid->setText(1, 1, "a"); // no change
    grid->setText(0, 2, "row number column");
    grid->setText(2, 0, "caption");
    grid->setBackground(QRect(1, 1, 2, 2), Qt::yellow); // look, not value
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0), (QVariantList {1, 1}));
    QCOMPARE(spy.at(1), (QVariantList {2, 3}));

    QSignalSpy reset(grid.get(), &GridClass::gridReset);
    // Updates nest, and gridReset fires once, only when the outermost endUpdate closes.
    grid->beginUpdate();
    grid->beginUpdate();
    grid->setText(1, 2, "x");
    grid->endUpdate();
    QCOMPARE(reset.count(), 0);
    grid->endUpdate();
    QCOMPARE(reset.count(), 1);
    // Clearing reports value changes just as typing does; the spy total is checked right after.
    grid->clearContents(QRect(1, 1, 1, 2));
    QCOMPARE(spy.count(), 4);
    QCOMPARE(grid->text(1, 2), QString());
}

void TestGrid::notificationHandlerWritesStartNothing()
{
    auto grid = makeGrid(4, 4);
    QList<QPoint> seen;
    // isNotifying must be true inside the handler. The handler's own write is applied but starts
    // no second notification, so seen holds only the first cell.
    connect(grid.get(), &GridClass::cellValueChanged, this, [&](int c, int r) {
        seen << QPoint(c, r);
        QVERIFY(grid->isNotifying());
        grid->setText(c + 1, r, "from the handler");
    });
    grid->setText(1, 1, "typed");
    QCOMPARE(seen, QList<QPoint> {QPoint(1, 1)});
    QCOMPARE(grid->text(2, 1), QString("from the handler"));
    grid->setText(2, 2, "again"); // the flag was dropped after the handler
    QCOMPARE(seen.size(), 2);
}

void TestGrid::rowOperationsMoveEverything()
{
    auto grid = makeGrid(4, 10);
    for (int r = 1; r < 10; ++r)
        grid->setText(1, r, QString::number(r));
    grid->setRowHeight(5, 60);
    // Rows 4 to 6 are merged and the tall row 5 lies inside them, so the move below must carry
    // height, merge and name together.
    QVERIFY(grid->merge(QRect(1, 4, 2, 3))); // rows 4-6
    grid->setCellName("Mark", 2, 8);
    // Worked example: two rows inserted at 3 shift every row from 3 down by 2. Text "3" goes to
    // row 5, height 60 from row 5 to 7, the merge to rows 6–8, and Mark from row 8 to row 10.
    grid->insertRows(3, 2);
    QCOMPARE(grid->rowCount(), 12);
    QCOMPARE(grid->text(1, 3), QString());
    QCOMPARE(grid->text(1, 5), QString("3"));
    QCOMPARE(grid->rowHeight(7), 60);
    QCOMPARE(grid->rowHeight(5), GridClass::DefaultRowHeight);
    QCOMPARE(grid->mergedRanges(), QList<QRect> {QRect(1, 6, 2, 3)});
    QCOMPARE(grid->cellByName("Mark"), QPoint(2, 10));

    // Deleting rows 5 to 7 removes rows 6 and 7 of the merge. Its last row, 8, becomes row 5, so
    // one row is left, and Mark goes from row 10 to 7.
    grid->deleteRows(5, 3); // rows "3", "4", "5": the merge loses two of its rows
    QCOMPARE(grid->text(1, 5), QString("6"));
    QCOMPARE(grid->rowHeight(5), GridClass::DefaultRowHeight);
    QCOMPARE(grid->mergedRanges(), QList<QRect> {QRect(1, 5, 2, 1)});
    QCOMPARE(grid->cellByName("Mark"), QPoint(2, 7));
    // Deleting the named cell's own row drops the name, so the lookup answers (-1, -1).
    grid->deleteRows(7, 1);
    QCOMPARE(grid->cellByName("Mark"), QPoint(-1, -1));
    QCOMPARE(grid->rowCount(), 8);
    // 12 − 3 − 1 = 8 rows remain; from row 5 on come "6" and "7", then "9", because the row
    // holding "8" was deleted.
    QCOMPARE(columnTexts(*grid, 1).mid(5), (QStringList {"6", "7", "9"}));
}

void TestGrid::copyRowsWithHeights()
{
    auto grid = makeGrid(3, 8);
    for (int r = 1; r < 8; ++r)
        grid->setText(1, r, QString::number(r));
    grid->setText(0, 2, "fixed");
    grid->setRowHeight(2, 60);
    grid->setBackground(QRect(2, 3, 1, 1), Qt::yellow);
    // Rows 2 to 4 land on rows 3 to 5 and the source is read before anything is written, so the
    // expected list shows "2", "3", "4" there rather than a repeated "2". Column 0 is left alone.
    grid->copyRows(2, 3, 3, 1); // overlapping, downwards
    QCOMPARE(columnTexts(*grid, 1), (QStringList {"", "1", "2", "2", "3", "4", "6", "7"}));
    QCOMPARE(grid->text(0, 3), QString());
    // Row heights travel with the rows. Row 4 takes row 3's default height, so it ends up with no
    // height of its own.
    QCOMPARE(grid->rowHeight(3), 60);
    QCOMPARE(grid->style(2, 4).backgroundColor(), QColor(Qt::yellow));
    QVERIFY(!grid->hasOwnRowHeight(4));
}

void TestGrid::insertColumns()
{
    auto grid = makeGrid(3, 3);
    grid->setText(1, 1, "a");
    grid->setColumnWidth(1, 60);
    grid->setCellName("A", 2, 2);
    // One column inserted at index 1 moves column 1 to 2, with its text and width 60, and the name
    // from column 2 to 3.
    grid->insertColumns(1, 1);
    QCOMPARE(grid->columnCount(), 4);
    QCOMPARE(grid->text(2, 1), QString("a"));
    QCOMPARE(grid->columnWidth(2), 60);
    QCOMPARE(grid->columnWidth(1), GridClass::DefaultColumnWidth);
    QCOMPARE(grid->cellByName("A"), QPoint(3, 2));
}

void TestGrid::stylesAreShared()
{
    auto grid = makeGrid(5, 2001);
    const int before = grid->styleCount();
    // The 8,000 yellow cells share one style, and the 2,000 cells that also get size 14 share a
    // second, so two styles cover every cell.
    grid->setBackground(QRect(1, 1, 4, 2000), Qt::yellow);
    grid->setFontSize(QRect(3, 1, 1, 2000), 14);
    QCOMPARE(grid->styleCount(), before + 2);
    QCOMPARE(grid->style(3, 1500).fontSize, 14);
    QCOMPARE(grid->style(3, 1500).backgroundColor(), QColor(Qt::yellow));
    // A font size of 0 is what a cell reads when no size was set.
    QCOMPARE(grid->style(2, 1500).fontSize, 0);
}

void TestGrid::columnStyleIsInherited()
{
    auto grid = makeGrid(3, 5);
    CellStyle wrap;
    wrap.wrap = true;
    grid->setColumnStyle(2, wrap);
    QVERIFY(grid->style(2, 4).wrap);
    // A cell with no style of its own reads its column's style.
    QVERIFY(!grid->hasOwnStyle(2, 4));
    grid->setBackground(QRect(2, 1, 1, 1), Qt::green);
    QVERIFY(grid->style(2, 1).wrap); // an own style starts from the column's
    QCOMPARE(grid->style(2, 1).backgroundColor(), QColor(Qt::green));
    // Rows appended at the end also pick up the column's style.
    grid->insertRows(5, 100);
    QVERIFY(grid->style(2, 104).wrap);
}

// Random edits and row operations against a plain list of texts, enough to make the
// column storage reuse, waste and compact its text pool many times.
void TestGrid::storageMatchesReference()
{
    auto grid = makeGrid(2, 200);
    QStringList reference(200);
    // A fixed seed makes every run take the same steps. About 85% of steps set a text, one in ten
    // of them empty; 7% insert rows; the rest delete rows, but only while more than 20 rows
    // remain.
    QRandomGenerator random(42);
    for (int step = 0; step < 20000; ++step) {
        const int op = random.bounded(100);
        const int row = random.bounded(grid->rowCount());
        if (op < 85) {
            const QString text
                = op < 10 ? QString() : QString(random.bounded(1, 40), QChar(u'a' + op % 26));
            grid->setText(1, row, text);
            reference[row] = text;
        } else if (op < 92) {
            const int count = random.bounded(1, 4);
            grid->insertRows(row, count);
            for (int i = 0; i < count; ++i)
                reference.insert(row, QString());
        } else if (grid->rowCount() > 20) {
            // The count is clipped so a deletion never reaches past the last row.
            const int count = std::min(random.bounded(1, 4), grid->rowCount() - row);
            grid->deleteRows(row, count);
            reference.remove(row, count);
        }
    }
    QCOMPARE(columnTexts(*grid, 1), reference);
}

namespace {

// A grid with something of every kind the stream must carry.
std::unique_ptr<GridClass> richGrid()
{
    // Two fixed rows and columns, a hidden column with a width, a zero-height row, a fully set
    // style, a column style, merges, names and both kinds of picture: every field the stream
    // carries.
    auto grid = makeGrid(6, 300);
    grid->setFixedRows(2);
    grid->setFixedColumns(2);
    grid->setDefaultRowHeight(22);
    grid->setDefaultFont("黑体", 11);
    grid->setText(1, 0, "钢筋编号");
    grid->setText(3, 5, "L=3000\nH=500 \t\\ \U0001F600 \uE001");
    grid->setText(4, 299, "last");
    grid->setValue(2, 7, -5);
    grid->setValue(2, 8, 123456789);
    grid->setColumnWidth(1, 60);
    grid->setColumnWidth(3, 140);
    grid->hideColumn(3);
    grid->setColumnWidth(3, 45); // hidden flag with a width
    grid->hideColumn(4);
    grid->setRowHeight(5, 60);
    grid->setRowHeight(6, 0);
    CellStyle full;
    full.kind = CellKind::Button;
    full.hAlign = HAlign::Right;
    full.vAlign = VAlign::Bottom;
    full.wrap = full.locked = full.bold = full.italic = full.underline = full.strikeOut = true;
    full.fontName = "楷体";
    full.fontSize = 14;
    full.fontColor = qRgb(200, 0, 0);
    full.background = qRgba(0, 255, 255, 255);
    full.borders[TopSide] = {LineStyle::Thick, qRgb(0, 0, 255)};
    full.borders[LeftSide] = {LineStyle::Dashed, qRgb(1, 2, 3)};
    grid->setStyle(3, 5, full);
    CellStyle wrap;
    wrap.wrap = true;
    grid->setColumnStyle(5, wrap);
    grid->setKind(QRect(2, 1, 1, 10), CellKind::Image);
    grid->setKind(QRect(4, 2, 1, 1), CellKind::QrCode);
    grid->merge(QRect(1, 10, 3, 2));
    grid->setCellName("GjImages", 2, 9);
    grid->setCellName("CorpName", 1, 10);
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    grid->addPicture(image);
    grid->addPicture(QByteArray("not a picture, kept as it is"));
    return grid;
}

void compareGrids(const GridClass &a, const GridClass &b)
{
    // The QCOMPARE and QVERIFY checks return only from this helper on failure, but the calling
    // test is still recorded as failed.
    QCOMPARE(b.rowCount(), a.rowCount());
    QCOMPARE(b.columnCount(), a.columnCount());
    QCOMPARE(b.fixedRows(), a.fixedRows());
    QCOMPARE(b.fixedColumns(), a.fixedColumns());
    QCOMPARE(b.defaultRowHeight(), a.defaultRowHeight());
    QCOMPARE(b.defaultFontName(), a.defaultFontName());
    QCOMPARE(b.defaultFontSize(), a.defaultFontSize());
    for (int c = 0; c < a.columnCount(); ++c) {
        QCOMPARE(b.columnWidth(c), a.columnWidth(c));
        QCOMPARE(b.storedColumnWidth(c), a.storedColumnWidth(c));
        QCOMPARE(b.isColumnVisible(c), a.isColumnVisible(c));
        QVERIFY(b.columnStyle(c) == a.columnStyle(c));
        for (int r = 0; r < a.rowCount(); ++r) {
            QCOMPARE(b.text(c, r), a.text(c, r));
            QCOMPARE(b.value(c, r), a.value(c, r));
            QVERIFY(b.style(c, r) == a.style(c, r));
            QCOMPARE(b.hasOwnStyle(c, r), a.hasOwnStyle(c, r));
        }
    }
    for (int r = 0; r < a.rowCount(); ++r) {
        QCOMPARE(b.rowHeight(r), a.rowHeight(r));
        QCOMPARE(b.hasOwnRowHeight(r), a.hasOwnRowHeight(r));
    }
    QCOMPARE(b.mergedRanges(), a.mergedRanges());
    QCOMPARE(b.cellNames(), a.cellNames());
    // Names must resolve to the same cell, not just appear in the same list.
    for (const QString &name : a.cellNames())
        QCOMPARE(b.cellByName(name), a.cellByName(name));
    QCOMPARE(b.pictureCount(), a.pictureCount());
    for (int i = 0; i < a.pictureCount(); ++i)
        QCOMPARE(b.pictureBytes(i), a.pictureBytes(i));
}

} // namespace

void TestGrid::roundTripKeepsEverything()
{
    auto grid = richGrid();
    GridClass loaded;
    QSignalSpy changed(&loaded, &GridClass::cellValueChanged);
    QString error;
    QVERIFY2(loaded.loadFromBytes(grid->saveToBytes(), &error), qPrintable(error));
    compareGrids(*grid, loaded);
    // Loading must not emit cellValueChanged for the cells it fills.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(loaded.picture(0).size(), QSize(16, 8));
    // After a load, the current cell is the first one past the two fixed rows and two fixed
    // columns.
    QCOMPARE(loaded.currentCell(), QPoint(2, 2));
}

void TestGrid::writerIsDeterministic()
{
    auto grid = richGrid();
    const QByteArray bytes = grid->saveToBytes();
    // Saving twice, and saving again after a load, must give identical bytes.
    QCOMPARE(grid->saveToBytes(), bytes);
    GridClass loaded;
    QVERIFY(loaded.loadFromBytes(bytes));
    QCOMPARE(loaded.saveToBytes(), bytes);
    // Styles no cell uses any more are not written.
    grid->setStyle(3, 5, CellStyle {});
    grid->setStyle(3, 5, grid->columnStyle(3));
    GridClass other;
    QVERIFY(other.loadFromBytes(grid->saveToBytes()));
    QVERIFY(other.styleCount() < grid->styleCount());
}

namespace {

QCborArray validGeometry(qint64 rows = 3, qint64 columns = 2)
{
    // Builds geometry records for a 3-row, 2-column sheet by default; the damage rows change only
    // the counts.
    return {rows, columns, 1, 1, 19, "宋体", 9};
}

// Builds count identical column records; a count below the geometry's column count is one of the
// damage cases.
QCborArray columns(int count)
{
    QCborArray list;
    for (int i = 0; i < count; ++i)
        list.append(QCborArray {73, 73, true, 0});
    return list;
}

// Wraps a body as the outer array of magic text, version and body, and encodes it to CBOR; the
// defaults make a stream the reader accepts.
QByteArray stream(const QCborMap &body, const QString &magic = "BarTallyGrid", int version = 1)
{
    return QCborValue(QCborArray {magic, version, body}).toCbor();
}

// The cell section: a list of row records.
QCborMap body(
    const QCborArray &geometry, const QCborArray &cols, std::initializer_list<QCborArray> rows = {})
{
    QCborArray cells;
    for (const QCborArray &row : rows)
        cells.append(row);
    // Key 1 holds the geometry, 3 the column records and 5 the row records.
    return QCborMap {{1, geometry}, {3, cols}, {5, cells}};
}

} // namespace

void TestGrid::readerRejectsDamage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // part of the error text

    // Each row pairs a stream with a fragment the error text must contain.
    auto row = [](const char *name, const QByteArray &bytes, const char *reason) {
        QTest::newRow(name) << bytes << QString::fromUtf8(reason);
    };
    const QByteArray plain = stream(body(validGeometry(), columns(2)));
    row("empty", QByteArray(), "数据不完整");
    row("not cbor", QByteArray("\xff\xfe garbage", 10), "编码错误");
    row("wrong magic", stream(body(validGeometry(), columns(2)), "Spreadsheet"), "不是表格数据");
    row("newer version", stream(body(validGeometry(), columns(2)), "BarTallyGrid", 2),
        "版本 2 不受支持");
    row("no geometry", stream(QCborMap {{3, columns(2)}}), "表格尺寸");
    row("negative rows", stream(body(validGeometry(-1), columns(2))), "超出范围");
    row("too many rows", stream(body(validGeometry(1LL << 40), columns(2))), "超出范围");
    row("column list shorter", stream(body(validGeometry(), columns(1))), "列信息个数");
    // A row record is the row number followed by groups of four: column, text, value and style
    // index. Row 3 lies past the last of the three rows.
    row("cell row out of range", stream(body(validGeometry(), columns(2), {{3, 1, "x", 0, 0}})),
        "行号无效");
    row("cell column out of range", stream(body(validGeometry(), columns(2), {{1, 2, "x", 0, 0}})),
        "列号无效");
    // Row numbers must rise from one record to the next; 2 followed by 1 is refused.
    row("rows not ascending",
        stream(body(validGeometry(), columns(2), {{2, 1, "x", 0, 0}, {1, 1, "y", 0, 0}})),
        "行号无效");
    row("unknown style", stream(body(validGeometry(), columns(2), {{1, 1, "x", 0, 1}})),
        "超出范围");
    row("value beyond 32 bits",
        stream(body(validGeometry(), columns(2), {{1, 1, "x", 1LL << 33, 0}})), "超出范围");
    // The merge and name records reach outside the 3×2 sheet.
    row("merge outside",
        stream(QCborMap {{1, validGeometry()}, {3, columns(2)}, {6, QCborArray {1, 1, 2, 2}}}),
        "合并单元格");
    row("name outside",
        stream(QCborMap {{1, validGeometry()}, {3, columns(2)}, {7, QCborArray {"A", 5, 1}}}),
        "单元格名称");
    // A tiny stream that claims millions of rows and fills the last one of many columns.
    QCborArray far {GridClass::MaxRows - 1};
    for (int c = 0; c < 100; ++c)
        far << c << "x" << 0 << 0;
    row("forged size", stream(body(validGeometry(GridClass::MaxRows, 100), columns(100), {far})),
        "与数据长度");
    // A single zero byte after a complete stream must be refused.
    row("trailing bytes", plain + '\0', "多余的字节");
    // An array header that claims 2^32 elements in place of the empty cell list.
    QByteArray forged = plain;
    // Relies on the empty cell list being the last 0x80 byte in the plain stream.
    forged.replace(forged.lastIndexOf(char(0x80)), 1, QByteArray("\x9a\xff\xff\xff\xff", 5));
    row("forged element count", forged, "超过数据长度");
    // Cell texts are taken from the bytes as they stand: broken UTF-8, a length past the
    // end and a text in chunks (never written) are refused.
    const QByteArray cell = stream(body(validGeometry(), columns(2), {{1, 1, "x", 0, 0}}));
    // Swaps the encoded one-letter text of the single cell for the given bytes, leaving the rest
    // of the stream unchanged.
    auto withText = [&cell](const QByteArray &text) {
        QByteArray bytes = cell;
        return bytes.replace(QByteArray("\x61x", 2), text);
    };
    row("broken utf-8", withText(QByteArray("\x62\xc0\x80", 3)), "文本编码错误");
    row("text past the end", withText(QByteArray("\x7a\x00\xff\xff\xff", 5)), "超出数据末尾");
    row("text in chunks", withText(QByteArray("\x7f\x61x\xff", 4)), "类型不符");
}

void TestGrid::readerRejectsDamage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    auto grid = richGrid();
    QString error;
    // The grid starts full, so the checks below show that a failed load empties it rather than
    // leaving part of it behind.
    QVERIFY(!grid->loadFromBytes(bytes, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(grid->rowCount(), 0); // emptied, nothing half-read
    QCOMPARE(grid->pictureCount(), 0);
}

void TestGrid::readerSurvivesEveryTruncation()
{
    const QByteArray bytes = richGrid()->saveToBytes();
    GridClass grid;
    // Every proper prefix must fail with a reason; the final full load into the same object shows
    // that failed loads leave it usable.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        QString error;
        QVERIFY2(!grid.loadFromBytes(bytes.left(n), &error), qPrintable(QString::number(n)));
        QVERIFY(!error.isEmpty());
    }
    QVERIFY(grid.loadFromBytes(bytes));
}

void TestGrid::undoTypingAndLimit()
{
    auto grid = makeGrid(3, 20);
    QUndoStack *undo = grid->undoStack();
    QSignalSpy changed(grid.get(), &GridClass::cellValueChanged);
    // Twelve typing commands push past the limit. Because undo stops at row 3 and leaves row 2,
    // the assertions require UndoLimit to be 10.
    for (int i = 1; i <= 12; ++i)
        undo->push(CellsCommand::typing(grid.get(), 1, i, QString::number(i)));
    QCOMPARE(grid->text(1, 12), QString("12"));
    int steps = 0;
    while (undo->canUndo()) {
        undo->undo();
        ++steps;
    }
    QCOMPARE(steps, GridClass::UndoLimit);
    QCOMPARE(grid->text(1, 3), QString());
    QCOMPARE(grid->text(1, 2), QString("2")); // beyond the limit: kept
    // Worked example: 12 notifications from typing plus 10 from undoing give 22.
    QCOMPARE(changed.count(), 12 + GridClass::UndoLimit); // undoing notifies too
    undo->redo();
    QCOMPARE(grid->text(1, 3), QString("3"));
}

void TestGrid::undoRowDeletion()
{
    auto grid = makeGrid(3, 10);
    for (int r = 1; r < 10; ++r)
        grid->setText(1, r, QString::number(r));
    grid->setRowHeight(4, 60);
    grid->setBackground(QRect(2, 4, 1, 1), Qt::yellow);
    const QStringList before = columnTexts(*grid, 1);
    // Deletes rows 3 to 5, so the row that held "6" moves up to row 3; undo must bring back the
    // texts, row 4's height and the yellow cell.
    grid->undoStack()->push(new DeleteRowsCommand(grid.get(), 3, 3));
    QCOMPARE(grid->rowCount(), 7);
    QCOMPARE(grid->text(1, 3), QString("6"));
    grid->undoStack()->undo();
    QCOMPARE(columnTexts(*grid, 1), before);
    QCOMPARE(grid->rowHeight(4), 60);
    QCOMPARE(grid->style(2, 4).backgroundColor(), QColor(Qt::yellow));
    // Inserting two rows at 2 pushes text "2" down to row 4.
    grid->undoStack()->push(new InsertRowsCommand(grid.get(), 2, 2));
    QCOMPARE(grid->text(1, 4), QString("2"));
    grid->undoStack()->undo();
    QCOMPARE(columnTexts(*grid, 1), before);
}

void TestGrid::undoPasteFillMove()
{
    auto grid = makeGrid(4, 10);
    grid->setText(1, 1, "a");
    grid->setText(1, 2, "b");
    grid->setText(3, 9, "keep");
    QUndoStack *undo = grid->undoStack();

    // The block is taken from a fresh 3×3 grid, so apart from the two texts set below, its cells
    // are empty.
    CellBlock block = makeGrid(3, 3)->copyBlock(QRect(0, 0, 3, 3));
    block.at(0, 0).text = "p";
    block.at(2, 2).text = "outside";
    // Pasted at column 2, row 8 of a 4×10 grid, the block's corner cell would land on column 4,
    // row 10, outside the grid, and is dropped. Its empty middle cell overwrites "keep".
    undo->push(CellsCommand::pasting(grid.get(), QPoint(2, 8), block));
    QCOMPARE(grid->text(2, 8), QString("p"));
    QCOMPARE(grid->text(3, 9), QString());
    undo->undo();
    QCOMPARE(grid->text(3, 9), QString("keep"));
    QCOMPARE(grid->text(2, 8), QString());

    // The two-row source repeats down rows 3 to 5, giving a, b, a.
    undo->push(CellsCommand::filling(grid.get(), QRect(1, 1, 1, 2), QRect(1, 3, 1, 3)));
    QCOMPARE(columnTexts(*grid, 1).mid(1, 5), (QStringList {"a", "b", "a", "b", "a"}));
    undo->undo();
    QCOMPARE(grid->text(1, 3), QString());

    grid->setBackground(QRect(1, 2, 1, 1), Qt::yellow);
    // Moving rows 1 to 2 so that their top lands on row 2 shifts the texts down one row; the
    // yellow background travels with its cell to row 3.
    undo->push(new MoveCommand(grid.get(), QRect(1, 1, 1, 2), QPoint(1, 2)));
    QCOMPARE(columnTexts(*grid, 1).mid(1, 3), (QStringList {"", "a", "b"}));
    QCOMPARE(grid->style(1, 3).backgroundColor(), QColor(Qt::yellow));
    undo->undo();
    QCOMPARE(columnTexts(*grid, 1).mid(1, 3), (QStringList {"a", "b", ""}));
    QCOMPARE(grid->style(1, 2).backgroundColor(), QColor(Qt::yellow));
}

void TestGrid::undoBackgroundAndMerge()
{
    auto grid = makeGrid(4, 6);
    CellStyle right;
    right.hAlign = HAlign::Right;
    grid->setColumnStyle(2, right);
    QUndoStack *undo = grid->undoStack();
    // The background is added on top of the column's right alignment; undo must remove the cell's
    // own style entirely, not just the colour.
    undo->push(CellsCommand::background(grid.get(), QRect(1, 1, 2, 2), Qt::yellow));
    QCOMPARE(grid->style(2, 2).backgroundColor(), QColor(Qt::yellow));
    QCOMPARE(grid->style(2, 2).hAlign, HAlign::Right);
    undo->undo();
    QVERIFY(!grid->style(2, 2).backgroundColor().isValid());
    QVERIFY(!grid->hasOwnStyle(2, 2));

    undo->push(new MergeCommand(grid.get(), QRect(1, 1, 2, 2), true));
    QCOMPARE(grid->mergedRangeAt(2, 2), QRect(1, 1, 2, 2));
    // Overlaps the range already merged, so the grid refuses it.
    QVERIFY(!grid->merge(QRect(2, 2, 2, 2))); // overlaps
    // Passing false unmerges, here over the whole sheet; two undos restore the merge and then
    // remove it.
    undo->push(new MergeCommand(grid.get(), QRect(0, 0, 4, 6), false));
    QVERIFY(grid->mergedRanges().isEmpty());
    undo->undo();
    QCOMPARE(grid->mergedRanges(), QList<QRect> {QRect(1, 1, 2, 2)});
    undo->undo();
    QVERIFY(grid->mergedRanges().isEmpty());
}

// Merged ranges are found through an index by bands of rows: after every kind of change it
// must answer as a look at every range would, for one cell and for a block.
void TestGrid::mergeLookupFollowsEveryChange()
{
    GridClass grid;
    grid.setColumnCount(6);
    grid.setRowCount(400);
    // Every fifth row starts a three-row range two columns wide, at column 1, 2 or 3 in turn.
    for (int r = 1; r + 2 < 400; r += 5)
        QVERIFY(grid.merge(QRect(1 + r % 3, r, 2, 3)));
    QVERIFY(grid.merge(QRect(5, 1, 1, 380))); // taller than many bands
    // Each lookup is compared with a scan over all ranges. Blocks must give every range they meet,
    // once, in mergedRanges' order, since whole lists are compared.
    auto check = [&grid](const char *after) {
        const QList<QRect> all = grid.mergedRanges();
        for (int r = 0; r < grid.rowCount(); ++r) {
            for (int c = 0; c < grid.columnCount(); ++c) {
                QRect expected;
                for (const QRect &m : all)
                    if (m.contains(c, r))
                        expected = m;
                if (grid.mergedRangeAt(c, r) != expected)
                    return QStringLiteral("%1: cell %2,%3").arg(QLatin1String(after)).arg(c).arg(r);
            }
        }
        // Blocks of rows as a page or the view asks for them: every range they meet, once.
        for (int r = 0; r < grid.rowCount(); r += 7) {
            for (const QRect &block : {QRect(0, r, 6, 9), QRect(2, r, 1, 40), QRect(3, r, 2, 1)}) {
                QList<QRect> expected;
                for (const QRect &m : all)
                    if (m.intersects(block))
                        expected << m;
                if (grid.mergedRangesIn(block) != expected)
                    return QStringLiteral("%1: block at row %2").arg(QLatin1String(after)).arg(r);
            }
        }
        return QString();
    };
    QCOMPARE(check("merging"), QString());
    QVERIFY(!grid.merge(QRect(1, 2, 2, 1))); // meets the range at columns 2-3, rows 1-3
    // The only range this one meets is the tall one in column 5.
    QVERIFY(!grid.merge(QRect(4, 300, 2, 1))); // meets the tall one only
    QVERIFY(grid.merge(QRect(0, 4, 1, 2)));
    grid.insertRows(50, 7);
    QCOMPARE(check("inserting rows"), QString());
    grid.deleteRows(100, 13);
    QCOMPARE(check("deleting rows"), QString());
    // Removes the ranges that meet the top 60 rows, so the index must drop entries after shifts as
    // well.
    grid.unmerge(QRect(0, 0, 6, 60));
    QCOMPARE(check("unmerging"), QString());
    QVERIFY(grid.merge(QRect(1, 10, 3, 3)));
    QCOMPARE(check("merging again"), QString());
    GridClass back;
    // The merges after all these changes must survive a save and load unchanged.
    QVERIFY(back.loadFromBytes(grid.saveToBytes()));
    QCOMPARE(back.mergedRanges(), grid.mergedRanges());
}

// Every item a stream declares costs memory; a stream may not declare more than a fixed
// multiple of its own size, however few bytes each item takes.
void TestGrid::readerBoundsDeclaredMemory_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");

    // Each item is one byte, so the declared count, not the stream's size, is what drives memory.
    // A thousand items pass and four million are refused.
    const auto emptyPictures = [](quint64 n) {
        return forged::gridStreamWith(3, 2, 8, n, [](QByteArray &out, quint64) { out += '\x40'; });
    };
    QTest::newRow("a thousand empty pictures") << emptyPictures(1000) << true;
    QTest::newRow("four million empty pictures") << emptyPictures(4'000'000) << false;
    const auto names = [](quint64 n) {
        // Every third item is a short name text and the other two are single zero bytes.
        return forged::gridStreamWith(3, 2, 7, n * 3, [](QByteArray &out, quint64 i) {
            if (i % 3 == 0)
                out += QCborValue(QString::number(i / 3, 36)).toCbor();
            else
                out += '\0';
        });
    };
    QTest::newRow("a thousand names") << names(1000) << true;
    QTest::newRow("three million names") << names(3'000'000) << false;
    // The last row of every column: each column's slots all the way down.
    const QByteArray lastRow
        = forged::gridStreamWith(GridClass::MaxRows, 32, 5, 1, [](QByteArray &out, quint64) {
              forged::cborHead(out, 4, 1 + 32 * 4);
              out += QCborValue(GridClass::MaxRows - 1).toCbor();
              for (int c = 0; c < 32; ++c)
                  out += QCborValue(c).toCbor() + QByteArray("\x60\0\0", 3);
          });
    QTest::newRow("a cell in the last row of every column") << lastRow << false;
}

void TestGrid::readerBoundsDeclaredMemory()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    GridClass grid;
    QString error;
    QCOMPARE(grid.loadFromBytes(bytes, &error), accepted);
    if (!accepted) {
        // Refusals must give the data-length reason and leave the grid empty.
        QVERIFY2(error.contains(u"数据长度"), qPrintable(error));
        QCOMPARE(grid.rowCount(), 0);
    }
}

// The reader's sweep against every pair, on small sets of ranges.
void TestGrid::overlappingMergesRefused_data()
{
    QTest::addColumn<std::vector<QRect>>("merges");

    QTest::newRow("side by side") << std::vector<QRect> {{1, 1, 2, 2}, {3, 1, 2, 2}};
    QTest::newRow("one below the other") << std::vector<QRect> {{1, 1, 2, 2}, {1, 3, 2, 2}};
    // QRect treats rectangles that only touch edges as apart; these two share cell (2, 2), so they
    // overlap.
    QTest::newRow("corners meet") << std::vector<QRect> {{1, 1, 2, 2}, {2, 2, 2, 2}};
    QTest::newRow("one inside another") << std::vector<QRect> {{0, 0, 6, 6}, {2, 2, 2, 1}};
    QTest::newRow("a cell inside a range") << std::vector<QRect> {{1, 1, 3, 3}, {2, 3, 1, 1}};
    QTest::newRow("a tall one crossing a wide one")
        << std::vector<QRect> {{3, 0, 1, 9}, {0, 4, 7, 1}};
    // The last range crosses the one before it after the earlier ones have ended.
    QTest::newRow("crossing after others ended") << std::vector<QRect> {
        {0, 0, 2, 2}, {4, 0, 2, 2}, {0, 2, 2, 2}, {5, 3, 3, 1}, {5, 1, 1, 3}};
    QTest::newRow("same top, apart")
        << std::vector<QRect> {{0, 1, 2, 3}, {2, 1, 2, 1}, {5, 1, 1, 4}};
}

void TestGrid::overlappingMergesRefused()
{
    QFETCH(std::vector<QRect>, merges);
    bool overlap = false;
    // Brute force over every pair gives the expected answer for each data row.
    for (size_t i = 0; i < merges.size(); ++i) {
        for (size_t j = i + 1; j < merges.size(); ++j)
            overlap = overlap || merges[i].intersects(merges[j]);
    }
    // Either order of the list gives the same answer.
    for (int pass = 0; pass < 2; ++pass) {
        GridClass grid;
        QString error;
        const bool loaded
            = grid.loadFromBytes(forged::gridStreamWithMerges(10, 10, merges), &error);
        QCOMPARE(loaded, !overlap);
        if (overlap)
            QVERIFY2(error.contains(u"重叠"), qPrintable(error));
        // The second pass loads the list in reverse order.
        std::reverse(merges.begin(), merges.end());
    }
}

// Sheets crowded with ranges load, and every cell finds its range, without any lookup
// visiting the ranges one by one: a quarter of a million two-cell ranges in one band of
// rows, and ranges up to 600,000 rows tall.
void TestGrid::crowdedMerges_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<std::vector<QRect>>("merges");

    std::vector<QRect> storm;
    // Two-cell ranges side by side across every column pair of all 32 rows.
    for (int r = 0; r < 32; ++r) {
        for (int c = 0; c + 1 < GridClass::MaxColumns; c += 2)
            storm.emplace_back(c, r, 2, 1);
    }
    QTest::newRow("one band full of ranges") << 32 << GridClass::MaxColumns << storm;
    // Heights from a few bands to half the sheet, in columns of ranges one below the other.
    std::vector<QRect> tall;
    for (int c = 0; c < 32; ++c) {
        // Column c holds ranges 129 + 997·c rows tall, stacked down the sheet; column 31 uses
        // 600,000-row ranges.
        const int height = c == 31 ? 600'000 : 129 + c * 997;
        for (int r = 0; r + height <= GridClass::MaxRows; r += height)
            tall.emplace_back(c, r, 1, height);
    }
    QTest::newRow("ranges taller than many bands") << GridClass::MaxRows << 32 << tall;
    // Every width class, and ranges that straddle band edges.
    std::vector<QRect> mixed;
    QRandomGenerator random(7);
    // Random heights and widths, with gaps of zero to two cells between ranges. Single cells are
    // skipped because they are not merged ranges.
    for (int top = 0; top + 3000 < 8192;) {
        int left = 0;
        const int height = 1 + random.bounded(top % 3 ? 70 : 3000);
        while (left < 2000) {
            const int width = 1 + random.bounded(left % 5 ? 40 : 900);
            if (width * height > 1)
                mixed.emplace_back(left, top, width, height);
            left += width + random.bounded(3);
        }
        top += height + random.bounded(2);
    }
    QTest::newRow("mixed sizes") << 8192 << 3000 << mixed;
}

void TestGrid::crowdedMerges()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(std::vector<QRect>, merges);

    GridClass grid;
    QString error;
    QVERIFY2(grid.loadFromBytes(forged::gridStreamWithMerges(rows, columns, merges), &error),
        qPrintable(error));
    QCOMPARE(grid.mergedRanges().size(), qsizetype(merges.size()));
    // Cells inside, at the corners and between ranges find what the list says.
    QRandomGenerator random(11);
    // Each pass checks one random range at four points: its corners, a random inside cell, and the
    // cell right of its bottom-right corner. Because scanning all ranges is slow, cells outside
    // the chosen range are checked only on every thousandth pass.
    for (int k = 0; k < 20'000; ++k) {
        const QRect &m = merges[random.bounded(quint32(merges.size()))];
        const QPoint cells[] = {m.topLeft(), m.bottomRight(),
            {m.left() + random.bounded(m.width()), m.top() + random.bounded(m.height())},
            m.bottomRight() + QPoint(1, 0)};
        for (const QPoint &p : cells) {
            QRect expected;
            if (m.contains(p))
                expected = m;
            else
                for (const QRect &other : merges)
                    if (k % 1000 == 0 && other.contains(p))
                        expected = other;
            if (m.contains(p) || k % 1000 == 0)
                QCOMPARE(grid.mergedRangeAt(p.x(), p.y()), expected);
        }
    }
    // A new range over any of them is refused, in the sheet and in a stream.
    const QRect &last = merges.back();
    // A two-wide range starting on the last range's bottom-right cell overlaps it, so both the
    // grid and the reader refuse it.
    QVERIFY(!grid.merge(QRect(last.right(), last.bottom(), 2, 1)));
    merges.push_back(QRect(last.right(), last.bottom(), 1, 1));
    QVERIFY(!grid.loadFromBytes(forged::gridStreamWithMerges(rows, columns, merges), &error));
    QVERIFY2(error.contains(u"重叠"), qPrintable(error));
}

void TestGrid::svgPicturesCheckedOnRead_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QString>("error"); // empty: the picture reads back
    const QByteArray rect = R"(<rect x="2" y="2" width="16" height="6" fill="black"/>)";
    QTest::newRow("drawing") << (R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" )"
                                 R"(height="10">)"
        + rect + "</svg>") << QString();
    QByteArray deep = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">)";
    deep += QByteArray("<g>").repeated(100) + rect + QByteArray("</g>").repeated(100) + "</svg>";
    QTest::newRow("nested too deep") << deep << QStringLiteral("层次过深");
    QTest::newRow("not well formed") << QByteArray("<svg><g></svg>") << QStringLiteral("SVG");
    QTest::newRow("other root") << QByteArray("<html/>") << QStringLiteral("不是 SVG 文档");
}

// A drawing is parsed whenever it is painted: the reader leaves out one that a shape drawing
// would not pass, reads the rest and says which picture it left out.
void TestGrid::svgPicturesCheckedOnRead()
{
    QFETCH(QByteArray, svg);
    QFETCH(QString, error);
    GridClass grid;
    grid.setColumnCount(3);
    grid.setRowCount(3);
    grid.setKind(QRect(1, 1, 1, 1), CellKind::Image);
    // The picture goes in as a hostile writer would put it: in place of one that passes.
    const QByteArray placeholder = "<svg/>" + QByteArray(svg.size() - 6, ' ');
    QCOMPARE(placeholder.size(), svg.size());
    grid.setCellPicture(1, 1, grid.addPicture(placeholder));
    QByteArray bytes = grid.saveToBytes();
    bytes.replace(placeholder, svg);
    GridClass back;
    QString why;
    QVERIFY2(back.loadFromBytes(bytes, &why), qPrintable(why));
    // A refused drawing does not fail the load: picture 0 is emptied and a single warning gives
    // the reason and which picture was left out.
    if (!error.isEmpty()) {
        QVERIFY(back.pictureBytes(0).isEmpty());
        QCOMPARE(back.loadWarnings().size(), 1);
        QVERIFY2(back.loadWarnings().front().contains(error), qPrintable(back.loadWarnings().front()));
        QVERIFY(back.loadWarnings().front().contains(QStringLiteral("第 1 张图片（第 1 行）已略去")));
        return;
    }
    QVERIFY(back.loadWarnings().isEmpty());
    // The accepted drawing is kept as SVG and renders at its declared 20×10 size, black inside the
    // rectangle and white at (1, 1) outside it.
    QVERIFY(back.pictureIsSvg(back.cellPicture(1, 1)));
    const QImage image = back.picture(0);
    QCOMPARE(image.size(), QSize(20, 10));
    QCOMPARE(QColor(image.pixel(10, 5)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(1, 1)), QColor(Qt::white));
}

QTEST_GUILESS_MAIN(TestGrid)
#include "tst_grid.moc"
