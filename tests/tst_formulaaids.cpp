/*
 * Tests the formula-editor helpers: the function list with its section lines, the text an item
 * inserts and how it joins the editor text, the project variable items taken from a sheet, and
 * reading and splitting a custom formula file. It also tests the per-variable summary of a sheet
 * and the symbol and special-character tables. Each slot builds what it needs and shares no state
 * with the others.
 */
#include "document/FormulaAids.h"
#include "document/Document.h"
#include "fileio/TextCodec.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace document;

class TestFormulaAids : public QObject
{
    Q_OBJECT

private slots:
    void functionList_data();
    void functionList();
    void editorText_data();
    void editorText();
    void projectVariables();
    void customFormulaFile();
    void customFields_data();
    void customFields();
    void variableSummary();
    void symbols();
};

void TestFormulaAids::functionList_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("inserted"); // "-" for a section line

    // A section line has no insertion text, so insertionText returns nullopt, which the test shows
    // as "-".
    QTest::newRow("section") << 0 << "-";
    QTest::newRow("sum") << 1 << "SUM(X)";
    QTest::newRow("range") << 2 << "SUM(X1:8)";
    QTest::newRow("subtotal down") << 4 << "SUMJA(X)";
    QTest::newRow("symbol section") << 5 << "-";
    QTest::newRow("brackets") << 6 << "()";
    QTest::newRow("trigonometry section") << 9 << "-";
    QTest::newRow("blank after the colon") << 10 << "Sin(X)";
    QTest::newRow("pi") << 22 << "pi";
    QTest::newRow("last") << 31 << "coth(B)";
}

void TestFormulaAids::functionList()
{
    QFETCH(int, item);
    QFETCH(QString, inserted);
    const QStringList items = functionListItems();
    // The list holds 32 items, and item 5 is the symbol section line with its full-width spaces.
    QCOMPARE(items.size(), 32);
    QCOMPARE(items[5], QStringLiteral("─────符\u3000\u3000号─────"));
    const auto text = insertionText(items[item]);
    QCOMPARE(text.value_or(QStringLiteral("-")), inserted);
}

void TestFormulaAids::editorText_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("result");

    // The editor text is trimmed and the item is appended with nothing in between, e.g. "  1000+ "
    // → "1000+sqrt(X)"; an empty or blank editor gives the item alone.
    QTest::newRow("after the text") << "1000+"
                                    << "1000+sqrt(X)";
    QTest::newRow("blanks trimmed") << "  1000+ "
                                    << "1000+sqrt(X)";
    QTest::newRow("empty editor") << ""
                                  << "sqrt(X)";
    QTest::newRow("blank editor") << "   "
                                  << "sqrt(X)";
}

void TestFormulaAids::editorText()
{
    QFETCH(QString, editor);
    // The insertion text is the part before the full-width colon without its trailing blanks:
    // "sqrt(X)  ：开方" gives "sqrt(X)".
    const auto item = insertionText(QStringLiteral("sqrt(X)  ：开方"));
    QVERIFY(item);
    QTEST(appendToEditorText(editor, *item), "result");
}

void TestFormulaAids::projectVariables()
{
    document::Document doc;
    doc.setupNew({}, {});
    doc.sheet().setText(barlist::ColMember, 3, QStringLiteral(" 梁 "));
    doc.sheet().setText(barlist::ColWeight, 3, QStringLiteral("12.3"));
    doc.sheet().setText(barlist::ColFormula, 3, QStringLiteral("6000"));
    doc.sheet().setText(barlist::ColWeight, 3, QStringLiteral("12.3"));
    // One section line and one item for row 3. The member is trimmed of its blanks and joined
    // after the formula and the full-width colon, then two backslashes and the weight:
    // "6000：梁\\12.3".
    const QStringList items = projectVariableItems(doc.sheet());
    QCOMPARE(items.size(), 2);
    QVERIFY(items[0].contains(SectionMark));
    QCOMPARE(items[1], QStringLiteral("6000：梁\\\\12.3"));
    QCOMPARE(insertionText(items[1]), std::optional<QString>(QStringLiteral("6000")));
}

void TestFormulaAids::customFormulaFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Formula.dat"));
    // With no file present, the seven default items come back, the header second.
    const auto defaults = customFormulaItems(path);
    QVERIFY(defaults);
    QCOMPARE(defaults->size(), 7);
    QCOMPARE(defaults->at(1), QString::fromUtf16(CustomHeader));
    QCOMPARE(splitCustomFields(defaults->at(5)),
        (QStringList {"YM", "圆面积公式", "0.7854*D^2", "D:直径"}));

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Encoded with the program's text codec and CRLF line ends. Blank and whitespace-only lines
    // are dropped, and kept lines keep their inner blanks, with the header put in front.
    file.write(
        fileio::encodeText(QStringLiteral("SM \\ 扇形 \\ 1+2 \\x\r\n  \r\n\r\nAB\\c\\3\r\n")));
    file.close();
    QCOMPARE(*customFormulaItems(path),
        (QStringList {QString::fromUtf16(CustomHeader), "SM \\ 扇形 \\ 1+2 \\x", "AB\\c\\3"}));

    // A folder cannot be read as a file, so this yields nullopt rather than the defaults.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("unreadable")));
    QVERIFY(!customFormulaItems(dir.filePath(QStringLiteral("unreadable"))));

    // Far larger than any list of formulas: refused from its size, unread.
    QVERIFY(file.resize(64 << 20)); // sparse
    QVERIFY(!customFormulaItems(path));
}

void TestFormulaAids::customFields_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("fields");

    // Fields split at backslashes and at blanks outside quotes. A quoted field keeps its blanks,
    // with "" read as a single quote, and an unclosed quote swallows the rest of the entry.
    QTest::newRow("blank inside a field splits it")
        << "AB \\ 两个 词 \\ 1+2 \\x" << QStringList {"AB", "两个", "词", "1+2", "x"};
    QTest::newRow("quoted field keeps blanks")
        << "\"a b\" \\ \"say \"\"hi\"\"\"\\c" << QStringList {"a b", "say \"hi\"", "c"};
    QTest::newRow("empty field between separators") << "a\\\\b" << QStringList {"a", "", "b"};
    QTest::newRow("separator at the end") << "a \\" << QStringList {"a", ""};
    QTest::newRow("unclosed quote runs to the end") << "\"a \\ b" << QStringList {"a \\ b"};
    QTest::newRow("blank") << "   " << QStringList {};
}

void TestFormulaAids::customFields()
{
    QFETCH(QString, entry);
    QTEST(splitCustomFields(entry), "fields");
}

void TestFormulaAids::variableSummary()
{
    document::Document doc;
    doc.setupNew({}, {});
    // A counts 2 with weight 1.5, because "x" adds nothing. B's 2 + 0.005 shows as "2.01". The
    // lines come out in the order A, C, B.
    const char *names[] = {"A", "B", "A", "C", "B"};
    const char *weights[] = {"1.5", "2", "x", "4", "0.005"};
    for (int r = 1; r <= 5; ++r) {
        doc.sheet().setText(barlist::ColVariable, r, QString::fromLatin1(names[r - 1]));
        doc.sheet().setText(barlist::ColWeight, r, QString::fromLatin1(weights[r - 1]));
    }
    const auto lines = document::variableSummary(doc.sheet());
    QCOMPARE(lines.size(), size_t(3));
    QCOMPARE(lines[0].name, QString("A"));
    QCOMPARE(lines[0].count, 2);
    QCOMPARE(lines[0].weight, QString("1.5"));
    QCOMPARE(lines[1].name, QString("C"));
    QCOMPARE(lines[2].name, QString("B"));
    QCOMPARE(lines[2].count, 2);
    QCOMPARE(lines[2].weight, QString("2.01"));
}

void TestFormulaAids::symbols()
{
    // 13 rows with 218 cells in all, and 15 special characters, each with a caption and the text
    // it inserts.
    const auto &rows = symbolRows();
    QCOMPARE(rows.size(), size_t(13));
    qsizetype cells = 0;
    for (const QStringList &row : rows)
        cells += row.size();
    QCOMPARE(cells, 218);
    QCOMPARE(rows[5][12], QString("KL"));
    QCOMPARE(rows[11][0], QString("∩ "));
    QCOMPARE(rows[12].last(), QString("轴"));
    const auto &special = specialCharacters();
    QCOMPARE(special.size(), size_t(15));
    QCOMPARE(special[0].caption, QStringLiteral("\u3000\u3000—\u3000  长划线"));
    QCOMPARE(special[4].text, QStringLiteral("\u3000\u3000\u3000"));
    QCOMPARE(special[9].text, QStringLiteral("\""));
}

QTEST_GUILESS_MAIN(TestFormulaAids)
#include "tst_formulaaids.moc"
