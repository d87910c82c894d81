#include "yard/OffcutYard.h"

#include "ProgramRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace yard;
using namespace Qt::Literals::StringLiterals;

// The yard of kept offcuts: what it holds after adds and takes, that a change is whole or
// nothing, that two programs changing it at once lose nothing, and that a file that is no
// sound yard is refused and left as it was.
class TestYard : public QObject
{
    Q_OBJECT

private slots:
    void addTakeList();
    void takeMoreThanHeld();
    void failureInTheMiddle();
    void twoWritersAtOnce();
    void refusedFiles_data();
    void refusedFiles();
    void grades_data();
    void grades();
    void command();
};

namespace {

const QString kHrb400 = QString(QChar(0xE002));

Offcut offcut(int length, long long count, const QString &source = {})
{
    Offcut o;
    o.grade = kHrb400;
    o.diameter = 20;
    o.length = length;
    o.count = count;
    o.source = source;
    return o;
}

// "length:count:source" of every row, in the yard's order.
QStringList rows(OffcutYard &yard)
{
    QStringList out;
    const auto list = yard.list();
    if (!list)
        return {u"error: "_s + yard.lastError()};
    for (const Offcut &o : *list)
        out << u"%1:%2:%3"_s.arg(o.length).arg(o.count).arg(o.source);
    return out;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void TestYard::addTakeList()
{
    QTemporaryDir dir;
    OffcutYard yard(dir.filePath(u"Offcuts.db"_s));
    QCOMPARE(rows(yard), QStringList()); // no file yet: an empty yard, and none is made
    QVERIFY(!QFile::exists(yard.path()));
    QVERIFY(yard.apply({{}, {offcut(2500, 3, u"a.BTL"_s), offcut(1200, 1)}}));
    QVERIFY(yard.apply({{}, {offcut(2500, 2, u"b.BTL"_s), offcut(2500, 1, u"a.BTL"_s)}}));
    QCOMPARE(rows(yard), QStringList({u"1200:1:"_s, u"2500:4:a.BTL"_s, u"2500:2:b.BTL"_s}));
    // The oldest go first.
    QVERIFY(yard.apply({{offcut(2500, 5)}, {}}));
    QCOMPARE(rows(yard), QStringList({u"1200:1:"_s, u"2500:1:b.BTL"_s}));
    // Another grade or diameter is another offcut.
    Offcut other = offcut(1200, 1);
    other.diameter = 16;
    QVERIFY(!yard.apply({{other}, {}}));
    QVERIFY(yard.lastError().contains(u"只有 0 根"));
}

void TestYard::takeMoreThanHeld()
{
    QTemporaryDir dir;
    OffcutYard yard(dir.filePath(u"Offcuts.db"_s));
    QVERIFY(yard.apply({{}, {offcut(3000, 2), offcut(1000, 5)}}));
    const QStringList before = rows(yard);
    // The first take could be made, the second not: neither is.
    QVERIFY(!yard.apply({{offcut(1000, 5), offcut(3000, 3)}, {offcut(800, 1)}}));
    QCOMPARE(rows(yard), before);
}

void TestYard::failureInTheMiddle()
{
    QTemporaryDir dir;
    OffcutYard yard(dir.filePath(u"Offcuts.db"_s));
    QVERIFY(yard.apply({{}, {offcut(3000, 2)}}));
    const QStringList before = rows(yard);
    yard.testHookBetween = [] { return false; };
    QVERIFY(!yard.apply({{offcut(3000, 2)}, {offcut(900, 1)}}));
    yard.testHookBetween = {};
    QCOMPARE(rows(yard), before);
    // A second program sees the same.
    OffcutYard other(yard.path());
    QCOMPARE(rows(other), before);
}

// Two connections adding and taking at the same moment, each change read-modify-write:
// with the write lock taken at the start of each transaction none is lost.
void TestYard::twoWritersAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Offcuts.db"_s);
    {
        OffcutYard yard(path);
        QVERIFY(yard.apply({{}, {offcut(5000, 1000)}}));
    }
    constexpr int kChanges = 60;
    std::atomic<int> failures {0};
    const auto writer = [&](int id) {
        OffcutYard yard(path);
        for (int i = 0; i < kChanges; ++i) {
            if (!yard.apply({{offcut(5000, 1)}, {offcut(1000 + id, 1, u"w%1"_s.arg(id))}}))
                ++failures;
        }
    };
    QThread *a = QThread::create(writer, 1);
    QThread *b = QThread::create(writer, 2);
    a->start();
    b->start();
    QVERIFY(a->wait(60000) && b->wait(60000));
    delete a;
    delete b;
    QCOMPARE(failures.load(), 0);
    OffcutYard yard(path);
    QCOMPARE(rows(yard),
        QStringList({u"1001:60:w1"_s, u"1002:60:w2"_s, u"5000:%1:"_s.arg(1000 - 2 * kChanges)}));
}

void TestYard::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not a database") << QByteArray("these are the offcuts: 2500 mm, 3 bars\n");
    QByteArray header("SQLite format 3");
    header.append('\0');
    QTest::newRow("a header and nothing") << header + QByteArray(84, '\x01');
}

// A file that is no sound yard is named in the error and never written over.
void TestYard::refusedFiles()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Offcuts.db"_s);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    f.close();
    OffcutYard yard(path);
    QVERIFY(!yard.list());
    QVERIFY(yard.lastError().contains(u"Offcuts.db"));
    QVERIFY(!yard.apply({{}, {offcut(3000, 1)}}));
    QCOMPARE(bytesOf(path), bytes);
}

void TestYard::grades_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("grade");
    QTest::newRow("name") << u"hrb400"_s << kHrb400;
    QTest::newRow("level") << u"一级"_s << QString(QChar(0xE000));
    QTest::newRow("symbol") << QString(QChar(0xE003)) << QString(QChar(0xE003));
    QTest::newRow("another grade") << u"HRBF400"_s << u"HRBF400"_s;
    QTest::newRow("empty") << u" "_s << QString();
    QTest::newRow("control") << u"A\tB"_s << QString();
}

void TestYard::grades()
{
    QFETCH(QString, given);
    QFETCH(QString, grade);
    QCOMPARE(gradeFromText(given), grade);
}

void TestYard::command()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"y.db"_s);
    const auto cli = [&](const QStringList &args) {
        return runProgram(QStringLiteral(BARTALLY_CLI), QStringList {u"yard"_s, u"--yard"_s, path} + args,
            dir.path());
    };
    QCOMPARE(cli({u"add"_s, u"HRB400"_s, u"20"_s, u"2500"_s, u"3"_s}).status, 0);
    QCOMPARE(cli({u"add"_s, u"一级"_s, u"8"_s, u"900"_s, u"10"_s}).status, 0);
    QCOMPARE(cli({u"remove"_s, u"hrb400"_s, u"20"_s, u"2500"_s, u"1"_s}).status, 0);
    const Run list = cli({u"list"_s});
    QCOMPARE(list.status, 0);
    QCOMPARE(list.out, QByteArray("HPB300\t8\t900\t10\t\nHRB400\t20\t2500\t2\t\n"));

    const struct
    {
        QStringList args;
        int status;
    } refused[] = {{{u"add"_s, u"HRB400"_s, u"20"_s, u"-5"_s, u"1"_s}, 64},
        {{u"add"_s, u"HRB400"_s, u"x"_s, u"2500"_s, u"1"_s}, 64},
        {{u"add"_s, u"HRB400"_s, u"20"_s, u"2500"_s, u"0"_s}, 64},
        {{u"add"_s, u"HRB400"_s, u"20"_s}, 64}, {{u"sell"_s}, 64},
        {{u"remove"_s, u"HRB400"_s, u"20"_s, u"2500"_s, u"3"_s}, 1}};
    for (const auto &r : refused) {
        const Run run = cli(r.args);
        QVERIFY2(run.status == r.status, qPrintable(r.args.join(u' ')));
        QVERIFY(!run.err.isEmpty());
    }
    QCOMPARE(cli({u"list"_s}).out, list.out);
    // A folder that is not there: the file cannot be made.
    const Run missing = runProgram(QStringLiteral(BARTALLY_CLI),
        {u"yard"_s, u"--yard"_s, dir.filePath(u"no/such/y.db"_s), u"add"_s, u"HRB400"_s, u"20"_s,
            u"2500"_s, u"1"_s},
        dir.path());
    QCOMPARE(missing.status, 1);
}

QTEST_GUILESS_MAIN(TestYard)
#include "tst_yard.moc"
