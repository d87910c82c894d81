#include "plan/Splice.h"

#include <QtTest>

#include <numeric>

using namespace plan;

// Long bars made of segments: the fewest joints, segments within the stock, laps by grade.
class TestSplice : public QObject
{
    Q_OBJECT

private slots:
    void evenly_data();
    void evenly();
    void joints_data();
    void joints();
    void checkerCatches();
};

void TestSplice::evenly_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("longest");
    QTest::addColumn<int>("lap");
    QTest::addColumn<int>("shortest");
    QTest::addColumn<QList<int>>("segments"); // empty: cannot be spliced
    QTest::addColumn<QList<int>>("wholeBars"); // whole stock bars and the rest

    QTest::newRow("fits a stock bar") << 12000 << 12000 << 800 << 500 << QList<int> {12000}
        << QList<int> {12000};
    QTest::newRow("one lap") << 20000 << 12000 << 800 << 500 << QList<int> {10400, 10400}
        << QList<int> {12000, 8800};
    // 23,200 mm with one lap would need 24,000 of two bars: a third segment.
    QTest::newRow("just beyond two bars") << 23201 << 12000 << 800 << 500
                                          << QList<int> {8267, 8267, 8267}
        << QList<int> {12000, 12000, 801};
    QTest::newRow("just within two bars") << 23200 << 12000 << 800 << 500
                                          << QList<int> {12000, 12000}
        << QList<int> {12000, 12000};
    QTest::newRow("couplers") << 30001 << 12000 << 0 << 500 << QList<int> {10001, 10000, 10000}
        << QList<int> {12000, 12000, 6001};
    QTest::newRow("uneven by a millimetre") << 20001 << 12000 << 800 << 500
                                            << QList<int> {10401, 10400}
        << QList<int> {12000, 8801};
    QTest::newRow("a long pile bar on 100 m stock") << 250000 << 100000 << 1000 << 500
                                                    << QList<int> {84000, 84000, 84000}
        << QList<int> {100000, 100000, 52000};
    QTest::newRow("lap as long as the stock") << 20000 << 1000 << 1000 << 0 << QList<int> {}
        << QList<int> {};
    // The rest after two whole bars would be 801 mm, shorter than kept: the last whole bar
    // gives it what it needs.
    QTest::newRow("rest shorter than kept") << 23201 << 12000 << 800 << 1000
                                            << QList<int> {8267, 8267, 8267}
                                            << QList<int> {12000, 11801, 1000};
    QTest::newRow("segments shorter than kept") << 12500 << 12000 << 800 << 7000 << QList<int> {}
        << QList<int> {};
}

void TestSplice::evenly()
{
    QFETCH(int, length);
    QFETCH(int, longest);
    QFETCH(int, lap);
    QFETCH(int, shortest);
    QFETCH(QList<int>, segments);
    QFETCH(QList<int>, wholeBars);
    const std::optional<Splice> s = spliceEvenly(length, longest, lap, shortest);
    const std::optional<Splice> w = spliceFromWholeBars(length, longest, lap, shortest);
    QCOMPARE(s.has_value(), !segments.isEmpty());
    QCOMPARE(w.has_value(), !wholeBars.isEmpty());
    if (!s)
        return;
    QCOMPARE(QList<int>(s->segments.begin(), s->segments.end()), segments);
    QCOMPARE(QList<int>(w->segments.begin(), w->segments.end()), wholeBars);
    // The segments less the laps between them make the piece, none beyond the stock.
    for (const Splice &splice : {*s, *w}) {
        const long long sum
            = std::accumulate(splice.segments.begin(), splice.segments.end(), 0LL);
        QCOMPARE(sum - (long long)splice.joints() * splice.lap, (long long)length);
        QCOMPARE(QString::fromStdString(checkSplice(splice, length, longest, shortest)), QString());
    }
}

// The check the plan's tests lean on sees every fault of a splice.
void TestSplice::checkerCatches()
{
    const struct
    {
        Splice splice;
        const char *fault;
    } cases[] = {{{{12000, 8800}, 800}, ""}, {{{12000, 8799}, 800}, "not 20000"},
        {{{12001, 8799}, 800}, "outside"}, {{{8800, 12000}, 800}, "longest first"},
        {{{12000, 8400, 400}, 0}, "outside"}, {{{}, 800}, "no segments"}};
    for (const auto &c : cases) {
        const QString found = QString::fromStdString(checkSplice(c.splice, 20000, 12000, 500));
        if (*c.fault == 0)
            QCOMPARE(found, QString());
        else
            QVERIFY2(found.contains(QLatin1String(c.fault)), qPrintable(found));
    }
}

void TestSplice::joints_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("grade");
    QTest::addColumn<double>("diameter");
    QTest::addColumn<int>("lap"); // -1: the text is refused

    QTest::newRow("table: HRB400 40d") << "35d" << 2 << 20.0 << 700;
    QTest::newRow("none") << "none" << 2 << 20.0 << 0;
    QTest::newRow("couplers") << "coupler" << 0 << 25.0 << 0;
    QTest::newRow("fraction, rounded up") << "37.5d" << 1 << 13.0 << 488;
    QTest::newRow("another grade") << "30d" << -1 << 12.0 << 360;
    QTest::newRow("no number") << "d" << 0 << 12.0 << -1;
    QTest::newRow("a word") << "abc" << 0 << 12.0 << -1;
    QTest::newRow("zero") << "0d" << 0 << 12.0 << -1;
    QTest::newRow("negative") << "-5d" << 0 << 12.0 << -1;
    QTest::newRow("unit missing") << "35" << 0 << 12.0 << -1;
    QTest::newRow("beyond sense") << "500d" << 0 << 12.0 << -1;
}

void TestSplice::joints()
{
    QFETCH(QString, text);
    QFETCH(int, grade);
    QFETCH(double, diameter);
    QFETCH(int, lap);
    const std::string utf8 = text.toStdString();
    const std::optional<JointSettings> j = parseJoints(utf8);
    QCOMPARE(j.has_value(), lap >= 0);
    if (j)
        QCOMPARE(lapLength(*j, grade, diameter), lap);
    // The default table by grade: 35d for HPB300 and HRB335, 40d for HRB400 and HRB500.
    JointSettings table;
    table.kind = JointKind::Lap;
    QCOMPARE(lapLength(table, 0, 10), 350);
    QCOMPARE(lapLength(table, 3, 25), 1000);
}

QTEST_GUILESS_MAIN(TestSplice)
#include "tst_splice.moc"
