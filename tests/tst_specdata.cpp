/*
 * Checks the specification table that initTestCase loads once from the file named by BARTALLY_SPEC
 * into m_table, which the other slots only read. The data-driven layout test checks caption,
 * width, visibility and alignment for each of the six columns, and the row heights.
 * rowsMatchTheStandard builds the expected set of (type, diameter) pairs from kGrades and
 * unitMasses. It parses the same pairs out of every data row and checks each row's mass, steel,
 * font size and code along the way.
 */
#include "grid/GridClass.h"

#include <QtTest>

// The steel specification table the build writes beside the program.
class TestSpecData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layout_data();
    void layout();
    void rowsMatchTheStandard();

private:
    // Shared by all slots. QtTest runs no test function once initTestCase fails, so a failed load
    // stops the file here.
    grid::GridClass m_table;
};

namespace {

// Nominal unit masses of GB/T 1499.1/1499.2 in kg/m, as the standards print them.
const QMap<int, QString> &unitMasses()
{
    // Masses are strings so the cell text must match digit for digit: "2.00" passes, but "2" would
    // fail. Because this is a QMap, keys() comes back ascending.
    static const QMap<int, QString> masses {{6, "0.222"}, {8, "0.395"}, {10, "0.617"},
        {12, "0.888"}, {14, "1.21"}, {16, "1.58"}, {18, "2.00"}, {20, "2.47"}, {22, "2.98"},
        {25, "3.85"}, {28, "4.83"}, {32, "6.31"}, {36, "7.99"}, {40, "9.87"}, {50, "15.42"}};
    return masses;
}

struct Grade
{
    // Expected in column 5, and used as index type - 1 into kGrades, so the array must list types
    // 1 to 4 in order.
    int type;
    const char *steel;
    // Only diameters up to this are expected. With 22, HPB300 gets nine diameters (6 to 22); the
    // other three grades get all fifteen.
    int largest; // mm
};

const Grade kGrades[]
    = {{1, "HPB300", 22}, {2, "HRB335", 50}, {3, "HRB400", 50}, {4, "HRB500", 50}};

} // namespace

void TestSpecData::initTestCase()
{
    QFile file(QStringLiteral(BARTALLY_SPEC));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    QString error;
    QVERIFY2(m_table.loadFromBytes(file.readAll(), &error), qPrintable(error));
}

void TestSpecData::layout_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("align");

    using enum grid::HAlign;
    QTest::newRow("row number") << 0 << "序号" << 30 << int(General);
    QTest::newRow("code") << 1 << "编号" << 50 << int(Center);
    QTest::newRow("name") << 2 << "名称" << 120 << int(Center);
    QTest::newRow("unit weight") << 3 << "比重" << 60 << int(Right);
    QTest::newRow("remark") << 4 << "备注" << 60 << int(Left);
    QTest::newRow("grade type") << 5 << "类型" << 40 << int(Center);
}

void TestSpecData::layout()
{
    QFETCH(int, column);
    QFETCH(QString, caption);
    QFETCH(int, width);
    QFETCH(int, align);

    // These table-wide checks repeat in each of the six data rows; they are cheap and fail the
    // same way in every row.
    QCOMPARE(m_table.columnCount(), 6);
    QCOMPARE(m_table.fixedRows(), 1);
    QCOMPARE(m_table.fixedColumns(), 1);
    QCOMPARE(m_table.text(column, 0), caption);
    QCOMPARE(m_table.columnWidth(column), width);
    QVERIFY(m_table.isColumnVisible(column));
    // Row 0 holds the captions (one fixed row), so styles and heights are checked from row 1.
    for (int row = 1; row < m_table.rowCount(); ++row) {
        QCOMPARE(int(m_table.style(column, row).hAlign), align);
        QCOMPARE(m_table.rowHeight(row), grid::GridClass::DefaultRowHeight);
    }
}

void TestSpecData::rowsMatchTheStandard()
{
    // From the masses and kGrades this gives 9 + 3 × 15 = 54 pairs.
    QSet<QPair<int, int>> expected;
    for (const Grade &grade : kGrades) {
        for (int diameter : unitMasses().keys()) {
            if (diameter <= grade.largest)
                expected.insert({grade.type, diameter});
        }
    }

    QSet<QPair<int, int>> found;
    QSet<QString> codes;
    for (int row = 1; row < m_table.rowCount(); ++row) {
        const QString where = QStringLiteral("row %1").arg(row);
        bool typeOk = false;
        const int type = m_table.text(5, row).toInt(&typeOk);
        // The type is range-checked first because it indexes kGrades below and fixes the first
        // character of the name.
        QVERIFY2(typeOk && type >= 1 && type <= 4, qPrintable(where));
        const QString name = m_table.text(2, row);
        QVERIFY2(name.size() > 1, qPrintable(where));
        // For example, type 3 requires the name to start with U+E002.
        QCOMPARE(name.front().unicode(), char16_t(0xE000 + type - 1));
        bool diameterOk = false;
        // Everything after the first character is the diameter, so a name made of that character
        // and "25" yields 25.
        const int diameter = name.mid(1).toInt(&diameterOk);
        QVERIFY2(diameterOk, qPrintable(where));
        // A repeated pair would vanish in the set, so it is caught here rather than by the final
        // comparison.
        QVERIFY2(!found.contains({type, diameter}), qPrintable(where + " repeats its grade"));
        found.insert({type, diameter});

        // A diameter missing from the table makes value() return an empty string, so the row fails
        // here.
        QCOMPARE(m_table.text(3, row), unitMasses().value(diameter));
        QCOMPARE(m_table.text(4, row), QLatin1String(kGrades[type - 1].steel));
        QCOMPARE(m_table.style(2, row).fontSize, 13);
        const QString code = m_table.text(1, row);
        QVERIFY2(!code.isEmpty() && !codes.contains(code), qPrintable(where));
        codes.insert(code);
    }
    // Set equality means no expected pair is missing and no row adds an extra pair.
    QCOMPARE(found, expected);
}

QTEST_GUILESS_MAIN(TestSpecData)
#include "tst_specdata.moc"
