#include <QtTest>

// Runs the real bartally-cli and checks what a script would see.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void calc_data();
    void calc();
};

void TestCli::calc_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // start of standard error

    auto row = [](const char *name, const QStringList &args, int status, const char *out,
                   const char *err) {
        QTest::newRow(name) << args << status << QString::fromUtf8(out) << QString::fromUtf8(err);
    };
    row("value", {"calc", "1+2*3"}, 0, "7\n", "");
    row("fraction", {"calc", "1/2"}, 0, "0.5\n", "");
    row("fifteen digits", {"calc", "log(100)"}, 0, "4.60517018598809\n", "");
    row("variables", {"calc", "--var", "L1=1500", "--var", "b=2", "l1*b+1"}, 0, "3001\n", "");
    row("first of equal names", {"calc", "--var", "L1=2", "--var", "l1=5", "l1"}, 0, "2\n", "");
    row("format", {"calc", "--format", "0.000", "2.0045"}, 0, "2.005\n", "");
    row("format of a negative zero", {"calc", "--format", "0.###", "--", "-0.0004"}, 0, "0\n", "");
    row("formula with minus after --", {"calc", "--", "-2^2"}, 0, "4\n", "");
    row("options after the formula", {"calc", "x*2", "--var", "x=4"}, 0, "8\n", "");
    row("negative variable value", {"calc", "--var", "x=-2", "x*2"}, 0, "-4\n", "");
    row("syntax error", {"calc", "2^-1"}, 2, "", "公式错误\n");
    row("number error", {"calc", "2."}, 2, "", "错误的号码？\n");
    row("evaluation failure", {"calc", "1/0"}, 3, "", "计算失败");
    row("unknown variable", {"calc", "x+1"}, 3, "", "计算失败");
    row("formula with minus without --", {"calc", "-2^2"}, 64, "",
        "bartally-cli calc: unknown option");
    row("no formula", {"calc"}, 64, "", "bartally-cli calc: give exactly one formula");
    row("two formulas", {"calc", "1", "2"}, 64, "", "bartally-cli calc: give exactly one formula");
    row("variable without value", {"calc", "--var", "x", "x"}, 64, "",
        "bartally-cli calc: --var wants");
    row("variable not a number", {"calc", "--var", "x=1,5", "x"}, 64, "",
        "bartally-cli calc: --var wants");
    row("option without value", {"calc", "1", "--format"}, 64, "",
        "bartally-cli calc: --format needs");
    row("format without value", {"calc", "--format"}, 64, "", "bartally-cli calc: --format needs");
    row("no command", {}, 64, "", "usage: bartally-cli");
    row("unknown command", {"frobnicate"}, 64, "", "bartally-cli: unknown command");
}

void TestCli::calc()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcess process;
    process.start(QStringLiteral(BARTALLY_CLI), args);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QString standardError = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.isEmpty() ? standardError.isEmpty() : standardError.startsWith(err),
        qPrintable(standardError));
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), out);
    QCOMPARE(process.exitCode(), status);
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
