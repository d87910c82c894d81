/*
 * Tests the grid clipboard in two forms. The first is tab-separated text, which blockToText writes
 * and blockFromText reads back with quoting and padding of short rows. The second is the full copy
 * form, which copyCells writes and readCopiedCells reads into a CellBlock for a target grid. The
 * full form carries styles, row heights, merges and pictures. Pictures go into the target while
 * reading, so the tests check the target's picture count as well as the block.
 */
#include "grid/CellClipboard.h"

#include "ForgedFiles.h"

#include <QtTest>

using namespace grid;

class TestClipboard : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void textFromSpreadsheets_data();
    void textFromSpreadsheets();
    void fullFormKeepsEverything();
    void fullFormRejectsOtherBytes();
    void hostileDrawingLeftOut();
    void raggedTextIsNoBlock_data();
    void raggedTextIsNoBlock();
};

namespace {

// Builds a dense block whose width comes from the first row; rows[r][c] is indexed unchecked, so
// every row must be at least that wide.
CellBlock blockOf(const QList<QStringList> &rows)
{
    CellBlock block;
    block.rows = int(rows.size());
    block.columns = rows.isEmpty() ? 0 : int(rows.first().size());
    block.cells.resize(size_t(block.rows * block.columns));
    for (int r = 0; r < block.rows; ++r) {
        for (int c = 0; c < block.columns; ++c)
            block.at(c, r).text = rows[r][c];
    }
    return block;
}

// Reverses blockOf; a block with zero rows gives an empty list, which is what the "empty" text
// case compares against.
QList<QStringList> rowsOf(const CellBlock &block)
{
    QList<QStringList> rows;
    for (int r = 0; r < block.rows; ++r) {
        QStringList row;
        for (int c = 0; c < block.columns; ++c)
            row << block.at(c, r).text;
        rows << row;
    }
    return rows;
}

} // namespace

void TestClipboard::text_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("text");

    // text() checks each case both ways: the block must write exactly this string, and the string
    // must read back to the same rows.
    QTest::newRow("plain") << QList<QStringList> {{"KZ1", "框架柱"}, {"3000+2*d", ""}}
                           << "KZ1\t框架柱\n3000+2*d\t\n";
    QTest::newRow("line break and tab quoted")
        << QList<QStringList> {{"L=3000\nH=500", "a\tb"}} << "\"L=3000\nH=500\"\t\"a\tb\"\n";
    // A field holding a quote is wrapped in quotes and each quote is doubled, so 2" is written as
    // "2""".
    QTest::newRow("quotes doubled")
        << QList<QStringList> {{"2\"", "x\"y\""}} << "\"2\"\"\"\t\"x\"\"y\"\"\"\n";
    // A single empty cell still writes its line break, so it reads back as one row, unlike the
    // empty string, which gives no rows.
    QTest::newRow("one empty cell") << QList<QStringList> {{""}} << "\n";
}

void TestClipboard::text()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, text);
    QCOMPARE(blockToText(blockOf(rows)), text);
    QCOMPARE(rowsOf(blockFromText(text)), rows);
}

void TestClipboard::textFromSpreadsheets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("rows");

    QTest::newRow("CR LF, no break at the end")
        << "1\t2\r\n3\t4" << QList<QStringList> {{"1", "2"}, {"3", "4"}};
    // Short rows are padded to the widest one: one field, then three, gives a block of 2 rows by 3
    // columns.
    QTest::newRow("ragged rows filled with empty cells")
        << "a\nb\tc\td\n"
        << QList<QStringList> {{"a", "", ""}, {"b", "c", "d"}};
    // A quote that does not open the field is read as plain text.
    QTest::newRow("quote inside a field stays") << "5\"\t6\n" << QList<QStringList> {{"5\"", "6"}};
    QTest::newRow("empty") << "" << QList<QStringList> {};
}

void TestClipboard::textFromSpreadsheets()
{
    QFETCH(QString, text);
    QTEST(rowsOf(blockFromText(text)), "rows");
}

void TestClipboard::fullFormKeepsEverything()
{
    GridClass source;
    source.setColumnCount(5);
    source.setRowCount(6);
    CellStyle wrap;
    wrap.wrap = true;
    source.setColumnStyle(2, wrap); // inherited looks travel too
    source.setText(1, 2, "框架柱");
    source.setText(2, 2, "L=3000\nH=500");
    source.setBackground(QRect(1, 3, 1, 1), Qt::yellow);
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    // This filler takes source picture 0, so the copied picture has a different index in the
    // source than in the target.
    source.addPicture(QByteArray("first picture, not copied"));
    const int picture = source.addPicture(red);
    source.setKind(QRect(3, 2, 1, 2), CellKind::Image);
    source.setCellPicture(3, 2, picture);
    source.setCellPicture(3, 3, picture);
    source.setRowHeight(2, 60);
    // The merge at (1, 3), two columns wide, is expected as QRect(0, 1, 2, 1), offset by the
    // copied rectangle's origin (1, 2).
    source.merge(QRect(1, 3, 2, 1));

    GridClass target;
    target.setColumnCount(3);
    target.setRowCount(3);
    // With one picture already in the target, the pasted one is added after it, and both image
    // cells point at that single new entry.
    target.addPicture(QByteArray("already there"));
    CellBlock block;
    QString error;
    QVERIFY2(readCopiedCells(copyCells(source, QRect(1, 2, 3, 2)), target, block, &error),
        qPrintable(error));
    QCOMPARE(block.columns, 3);
    QCOMPARE(block.rows, 2);
    QCOMPARE(block.at(0, 0).text, QString("框架柱"));
    QVERIFY(block.styles[block.at(1, 0).style].wrap);
    QCOMPARE(block.styles[block.at(0, 1).style].backgroundColor(), QColor(Qt::yellow));
    // Source row 2 was set to 60; row 3 has no height of its own and comes back as -1.
    QCOMPARE(block.rowHeights, (std::vector<int> {60, -1}));
    QCOMPARE(block.merges, QList<QRect> {QRect(0, 1, 2, 1)});
    // One picture, added once to the target and shown by both cells.
    QCOMPARE(target.pictureCount(), 2);
    QCOMPARE(block.at(2, 0).value, 2); // picture 1 of the target
    QCOMPARE(block.at(2, 1).value, 2);
    QCOMPARE(target.pictureBytes(1), source.pictureBytes(picture));
}

void TestClipboard::fullFormRejectsOtherBytes()
{
    GridClass target;
    CellBlock block;
    QString error;
    // Plain text is not the full form: it is refused with a message, and no picture is added to
    // the target.
    QVERIFY(!readCopiedCells("KZ1\t2\n", target, block, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(target.pictureCount(), 0);

    // A copy that claims a spreadsheet's height of empty cells in a few hundred bytes would
    // be held cell by cell.
    QVERIFY(!readCopiedCells(forged::gridStream(GridClass::MaxRows, 19), target, block, &error));
    QVERIFY2(error.contains("与数据长度不符"), qPrintable(error));
}

void TestClipboard::raggedTextIsNoBlock_data()
{
    QTest::addColumn<int>("lines"); // short lines, then one line of `tabs` tabs
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("rows"); // of the block; 0: no block
    QTest::newRow("a few cells") << 3 << 3 << 4;
    // 20,000 tabs would make 20,001 columns on every one of the 11 rows, so no block is made.
    QTest::newRow("more columns than a spreadsheet") << 10 << 20'000 << 0;
    QTest::newRow("a billion cells in a megabyte") << 1'000'000 << 1'000 << 0;
}

// Text of many short lines and one long one is no block: held dense, it would take
// rows × the longest line.
void TestClipboard::raggedTextIsNoBlock()
{
    QFETCH(int, lines);
    QFETCH(int, tabs);
    QFETCH(int, rows);
    const CellBlock block = blockFromText(QString(lines, u'\n') + QString(tabs, u'\t'));
    QCOMPARE(block.rows, rows);
    // A block gives each row tabs + 1 cells, e.g. 4 rows × 4 = 16 cells; without a block, cells
    // stays empty.
    QCOMPARE(block.cells.size(), size_t(rows) * size_t(rows ? tabs + 1 : 0));
}

QTEST_GUILESS_MAIN(TestClipboard)
// A pasted drawing passes the gate like one read from a file: one that does not is left out,
// the other cells paste, and the caller learns the row.
void TestClipboard::hostileDrawingLeftOut()
{
    QByteArray hostile = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)";
    hostile += R"(<image width="9" height="9" xlink:href="/etc/hostname"/></svg>)";
    // The placeholder is padded to the hostile drawing's size, so swapping one for the other keeps
    // the copied bytes the same length.
    const QByteArray placeholder = "<svg/>" + QByteArray(hostile.size() - 6, ' ');
    GridClass source;
    source.setColumnCount(3);
    source.setRowCount(4);
    // Of the three image cells, only (1, 3) gets a picture; in the copied block it is row 2.
    source.setKind(QRect(1, 1, 1, 3), CellKind::Image);
    source.setCellPicture(1, 3, source.addPicture(placeholder));
    source.setText(2, 3, "kept");
    QByteArray copied = copyCells(source, QRect(1, 1, 2, 3));
    QVERIFY(copied.contains(placeholder));
    copied.replace(placeholder, hostile);

    GridClass target;
    target.setColumnCount(3);
    target.setRowCount(3);
    CellBlock block;
    QList<int> leftOut;
    // No error text is asked for here; the read still succeeds, because one refused drawing does
    // not fail the paste.
    QVERIFY(readCopiedCells(copied, target, block, nullptr, &leftOut));
    // Row 2 is reported, its image cell is cleared to 0, and the text beside it still pastes.
    QCOMPARE(leftOut, QList<int> {2});
    QCOMPARE(block.at(0, 2).value, 0);
    QCOMPARE(block.at(1, 2).text, QString("kept"));
    QCOMPARE(target.pictureCount(), 0);
}

#include "tst_clipboard.moc"
