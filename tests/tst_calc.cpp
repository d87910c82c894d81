/*
 * Data-driven Qt tests for the formula evaluator TCalcClass. Each *_data slot fills a table of
 * rows, and its paired slot fetches one row, builds a fresh calculator, sets the variable names
 * and the formula, then checks the parse state or what Calculate returns for a table of values.
 * Rows carry values as QList<double>, which table() widens to long double, and expected results
 * ride in Extended. Together the tests pin down precedence, the sign rules of the scanner,
 * degree-based trigonometry, fault kinds, case-insensitive name binding, the order of setVariables
 * and setFormula, and the nesting limit.
 */
#include "calc/CalcClass.h"

#include <QtTest>

#include <cmath>
#include <vector>

using calc::CalcFault;
using calc::TCalcClass;

// long double does not fit in a QVariant; test rows carry it in this wrapper.
struct Extended
{
    long double value = 0;
};
// Registering both types lets QTest::addColumn and QFETCH carry them as row data.
Q_DECLARE_METATYPE(Extended)
Q_DECLARE_METATYPE(calc::CalcFault)

namespace {

// Widens a row's values in order, so index i pairs with the i-th variable name; an empty list
// gives an empty table.
std::vector<long double> table(const QList<double> &values)
{
    return {values.begin(), values.end()};
}

} // namespace

// Every slot builds its own TCalcClass, so no parse or binding state carries over between rows or
// slots.
class TestCalc : public QObject
{
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void syntaxErrors_data();
    void syntaxErrors();
    void evaluationFaults_data();
    void evaluationFaults();
    void variableBinding_data();
    void variableBinding();
    void lifecycle();
    void formulaIsLowerCasedAsciiOnly();
    void largeFormulas();
};

// Each row holds a formula, its names and values, the expected long double and an allowed absolute
// error. The row lambda defaults to no names, no values and an exact match, so constant formulas
// need only three arguments.
void TestCalc::values_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<double>>("table");
    QTest::addColumn<Extended>("expected");
    QTest::addColumn<double>("tolerance"); // 0: exact

    const QStringList none;
    const QList<double> empty;
    const QStringList x {"x"};
    const QList<double> two {2};
    auto row
        = [&](const char *name, const char *formula, long double expected, double tolerance = 0,
              const QStringList &names = {}, const QList<double> &values = {}) {
              QTest::newRow(name) << QString::fromUtf8(formula) << names << values
                                  << Extended {expected} << tolerance;
          };

    // Precedence and associativity
    row("precedence", "1+2*3", 7);
    row("brackets", "(1+2)*3", 9);
    // Left to right: (2^3)^2 = 8^2 = 64, not 2^9 = 512.
    row("power is left-associative", "2^3^2", 64);
    // (8/2)/2 = 2; right to left would give 8/1 = 8.
    row("division is left-associative", "8/2/2", 2);
    row("subtraction is left-associative", "10-4-3", 3);
    row("spaces are skipped", "  1 +  2 ", 3);
    row("zero", "0", 0);

    // The sign of a term and the literal rule of the scanner
    row("sign negates the power", "-x^2", -4, 0, x, two);
    // A minus directly before a digit is read as part of the literal, so this is (-2)^2 = 4,
    // unlike the name case above.
    row("leading literal is raised", "-2^2", 4);
    // Here the minus is a binary operator, so the power binds first: 0 - 4 = -4.
    row("subtraction before a power", "0-2^2", -4);
    row("sign negates the product", "-x*3", -6, 0, x, two);
    row("minus plus", "-+x", -2, 0, x, two);
    row("lone plus", "+x", 2, 0, x, two);
    row("literal after bracket", "(-3)", -3);
    row("negative bracket raised", "(-2)^2", 4);
    row("negative literal in product", "2*(-3)", -6);
    // With a space the sign no longer joins the literal but still negates the term: -(2)*3 = -6.
    row("sign after bracket with space", "(- 2)*3", -6);
    row("sign in function argument", "abs(-x)", 2, 0, x, two);
    // For an odd power the literal rule and the negation rule agree: (-2)^3 = -8.
    row("literal cubed", "-2^3", -8);

    // Numbers
    row("exponent", "1e3", 1000);
    row("upper-case exponent", "1.5E-1", 0.15L);
    row("exponent with plus", "2.5e+2", 250);
    row("leading zeros", "007.50", 7.5L);
    // A literal below the smallest long double reads as zero without a fault; one above the
    // largest is refused in evaluationFaults.
    row("literal below the range is zero", "1e-5000", 0);
    row("underflow is no fault", "1e-4000*1e-4000", 0);

    // Powers
    row("negative exponent in brackets", "2^(-1)", 0.5L);
    row("variable exponent", "2^x", 4, 0, x, two);
    row("bracketed variable exponent", "3^(x)", 9, 0, x, two);
    // A negative base is taken when the exponent is whole; (-8)^0.5 in evaluationFaults reports
    // NegativeBase.
    row("whole power of a negative base", "(-8)^3", -512);
    row("fractional power", "4^0.5", 2, 1e-15);
    // 0^0 gives 1, while 0 to a negative power is a DivisionByZero fault.
    row("zero to the zero", "0^0", 1);
    row("zero to a fraction", "0^0.5", 0);
    row("huge negative power underflows", "2^(-20000)", 0);

    // Functions, degrees except ctg
    row("sin", "sin(30)", 0.5L, 1e-15);
    row("cos", "cos(60)", 0.5L, 1e-15);
    row("tan", "tan(45)", 1, 1e-15);
    // Only ctg takes radians: 1/tan(45 rad) is about 0.6174.
    row("ctg in radians", "ctg(45)", 0.617369623783555L, 1e-12);
    row("abs", "abs(-3.5)", 3.5L);
    row("sgn", "sgn(-3)", -1);
    row("sign of zero", "sign(0)", 0);
    row("sqrt", "sqrt(16)", 4);
    row("ln", "ln(exp(2))", 2, 1e-15);
    // log is the natural logarithm: ln(100) is about 4.6052, not 2.
    row("log is natural", "log(100)", 4.60517018598809136804L, 1e-15);
    row("arcsin", "arcsin(0.5)", 30, 1e-13);
    row("arccos", "arccos(0)", 90, 1e-13);
    row("arctg", "arctg(1)", 45, 1e-13);
    row("arctan", "arctan(1)", 45, 1e-13);
    // Inverse functions answer in degrees, so arcctg(1) is 45.
    row("arcctg", "arcctg(1)", 45, 1e-13);
    row("sh", "sh(1)", 1.17520119364380145688L, 1e-15);
    row("sinh", "sinh(1)", 1.17520119364380145688L, 1e-15);
    row("ch", "ch(0)", 1);
    row("cosh", "cosh(1)", 1.54308063481524377848L, 1e-15);
    row("th", "th(1)", 0.76159415595576488812L, 1e-15);
    row("tanh", "tanh(1)", 0.76159415595576488812L, 1e-15);
    row("cth", "cth(1)", 1.31303528549933130364L, 1e-15);
    row("coth", "coth(1)", 1.31303528549933130364L, 1e-15);
    // Truncation goes toward zero: -2.7 gives -2, not -3.
    row("int truncates", "int(-2.7)", -2);
    row("sec", "sec(60)", 2, 1e-14);
    // At a right angle sin and cos are exact, not a rounding residue of 1e-20.
    row("cos of a right angle", "cos(90)", 0);
    row("sin of a straight angle", "sin(180)", 0);
    row("sin of a negative right angle", "sin(-90)", -1);
    row("tan of a straight angle", "tan(180)", 0);
    // 540 is one turn plus 180 degrees, so cos is exactly -1 and sec is -1.
    row("sec of a straight angle", "sec(540)", -1);
    // 390 is one turn plus 30 degrees.
    row("sin past one turn", "sin(390)", 0.5L, 1e-15);
    // A typed angle short of the pole by far more than rounding is taken as given.
    row("tan just short of its pole", "tan(89.99999999999999)", 5.73e15L, 2e13);
    row("cosec", "cosec(30)", 2, 1e-14);
    row("sech is 1/sh", "sech(1)", 0.85091812823932154513L, 1e-15);
    row("sqr", "sqr(3)", 9);
    // Function names match without regard to case.
    row("names in upper case", "SIN(30)+Sqrt(4)", 2.5L, 1e-15);
    row("nested functions", "sqrt(abs(-16))", 4);
    row("function of a variable", "sqrt(x*8)", 4, 0, x, two);

    // Shapes answered without running the program
    row("variable alone", "x", 2, 0, x, two);
    row("variable minus constant", "x-3", -1, 0, x, two);
    row("scaled variable", "x*0.5", 1, 0, x, two);
    row("scaled variable plus constant", "x*3+1", 7, 0, x, two);
    row("constant minus variable", "10-x", 8, 0, x, two);

    // Everyday cutting-length formulas
    row("hooked bar", "6000+12.5*25*2-2*25+l1*2", 9575, 0, {"L1"}, {1500});
    // 2*700 - 200 + 190.4 = 1390.4.
    row("stirrup", "2*(450+250)-8*25+2*11.9*8", 1390.4L, 1e-12);
    // sqrt(360000 + 160000) is about 721.110, plus 2*6.25*25 = 312.5, gives about 1033.610.
    row("bent bar", "sqrt(600^2+400^2)+2*6.25*25", 1033.61025509279782L, 1e-12);
}

// Fails with the parser's error text if the formula is refused, with the fault's text if
// evaluation fails, and otherwise compares against the expected value within the row's tolerance.
void TestCalc::values()
{
    QFETCH(QString, formula);
    QFETCH(QStringList, names);
    QFETCH(QList<double>, table);
    QFETCH(Extended, expected);
    QFETCH(double, tolerance);

    TCalcClass calculator;
    calculator.setVariables(names);
    calculator.setFormula(formula);
    QVERIFY2(!calculator.HasError(), qPrintable(calculator.ErrorText()));
    const auto values = ::table(table);
    const calc::CalcResult result = calculator.Calculate(values);
    QVERIFY2(result.ok(), qPrintable(calc::faultText(result.fault)));
    // The difference is taken in long double, so exact rows are checked at full precision rather
    // than after rounding to double.
    const long double diff = std::fabs(result.value - expected.value);
    QVERIFY2(diff <= tolerance,
        qPrintable(QStringLiteral("got %1, expected %2")
                       .arg(double(result.value), 0, 'g', 17)
                       .arg(double(expected.value), 0, 'g', 17)));
    // A second evaluation gives the same value: nothing is kept between calls.
    QCOMPARE(double(calculator.Calculate(values).value), double(result.value));
}

// Every row must be refused at setFormula. Rows from invalid expect formulaError; the later rows
// expect numberError, which a malformed numeric literal produces.
void TestCalc::syntaxErrors_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("errorText");

    const QString formulaError = QStringLiteral("公式错误");
    const QString numberError = QStringLiteral("错误的号码？");
    // A sign may only start a term or follow an opening bracket. So 2^-1, 2*-3 and 2--3 are
    // refused here, while 2^(-1) and 2*(-3) pass in values_data.
    const char *invalid[][2] = {
        {"power with sign", "2^-1"},
        {"product with sign", "2*-3"},
        {"double minus", "2--3"},
        {"plus minus", "+-2"},
        {"plus minus in brackets", "(+-2)"},
        {"implicit product with bracket", "2(3)"},
        {"implicit product with name", "2x"},
        {"implicit product with space", "2 3"},
        {"empty brackets", "()"},
        {"function without bracket", "sin 30"},
        {"function name alone", "sqrt"},
        {"unclosed function", "sin(30"},
        {"unclosed bracket", "(2"},
        {"unopened bracket", "2)"},
        {"extra closing bracket", "(1+2))"},
        {"empty formula", ""},
        {"blank formula", "   "},
        {"expression as exponent", "x^(n+1)"},
        {"function as exponent", "x^sqrt(2)"},
        {"negated variable exponent", "x^(-n)"},
        {"exponent bracket not closed", "x^(2"},
        {"comma", "1,5"},
        {"tab is not skipped", "2\t+3"},
        {"point before digits", ".5"},
        {"operator at the end", "1+"},
        {"operator at the start", "*2"},
        {"non-ASCII character", "2×3"},
        {"full-width digit", "１+2"},
        {"percent", "50%"},
    };
    for (const auto &c : invalid)
        QTest::newRow(c[0]) << QString::fromUtf8(c[1]) << formulaError;

    // A point or an exponent marker must be followed by digits.
    QTest::newRow("point without digits") << "2." << numberError;
    QTest::newRow("exponent without digits") << "1.5e" << numberError;
    QTest::newRow("exponent sign without digits") << "1e+" << numberError;
    QTest::newRow("point then exponent") << "1.e5" << numberError;
    // An earlier good literal does not stop a later malformed one from giving the number error.
    QTest::newRow("bad number after a good one") << "1+2.x" << numberError;
    // This holds both a bad number and a stray bracket; the number text is expected, so the error
    // met first in the scan is the one reported.
    QTest::newRow("first error wins") << "2.+)" << numberError;
}

// Beyond HasError and its text, Calculate on a refused formula reports InvalidFormula instead of a
// value, even when values for x and n are supplied.
void TestCalc::syntaxErrors()
{
    QFETCH(QString, formula);
    QFETCH(QString, errorText);

    TCalcClass calculator;
    calculator.setVariables({"x", "n"});
    calculator.setFormula(formula);
    QVERIFY(calculator.HasError());
    QCOMPARE(calculator.ErrorText(), errorText);
    const long double values[] = {2, 3};
    QCOMPARE(calculator.Calculate(values).fault, CalcFault::InvalidFormula);
}

// Every row here parses cleanly and fails only at Calculate. xy binds x = 5 and y = 0, so y
// supplies a zero from the table rather than from a literal.
void TestCalc::evaluationFaults_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QList<double>>("table");
    QTest::addColumn<CalcFault>("fault");

    const QList<double> xy {5, 0};
    QTest::newRow("division by zero") << "1/0" << xy << CalcFault::DivisionByZero;
    QTest::newRow("division by a zero variable") << "x/y" << xy << CalcFault::DivisionByZero;
    QTest::newRow("ctg of zero") << "ctg(0)" << xy << CalcFault::DivisionByZero;
    // cosec of a zero angle is a pole and reports Undefined, whereas ctg(0), sech(0) and cth(y)
    // report DivisionByZero.
    QTest::newRow("cosec of zero") << "cosec(y)" << xy << CalcFault::Undefined;
    QTest::newRow("sech of zero") << "sech(0)" << xy << CalcFault::DivisionByZero;
    QTest::newRow("cth of zero") << "cth(y)" << xy << CalcFault::DivisionByZero;
    QTest::newRow("zero to a negative power") << "0^(-1)" << xy << CalcFault::DivisionByZero;
    QTest::newRow("zero variable to a negative power")
        << "y^(-2)" << xy << CalcFault::DivisionByZero;
    QTest::newRow("ln of zero") << "ln(0)" << xy << CalcFault::LogOfNonPositive;
    QTest::newRow("log of a negative") << "log(-1)" << xy << CalcFault::LogOfNonPositive;
    QTest::newRow("sqrt of a negative") << "sqrt(-1)" << xy << CalcFault::SqrtOfNegative;
    QTest::newRow("negative base, fractional power") << "(-8)^0.5" << xy << CalcFault::NegativeBase;
    QTest::newRow("arcsin beyond 1") << "arcsin(2)" << xy << CalcFault::ArcOutOfRange;
    QTest::newRow("arccos below -1") << "arccos(-1.5)" << xy << CalcFault::ArcOutOfRange;
    QTest::newRow("literal beyond the range") << "1e5000" << xy << CalcFault::NumberOutOfRange;
    // The out-of-range literal still fails although multiplying by zero would hide it;
    // evaluationFaults requires setFormula to succeed, so the fault comes at Calculate.
    QTest::newRow("literal beyond the range, unused")
        << "0*1e5000" << xy << CalcFault::NumberOutOfRange;
    QTest::newRow("product overflows") << "1e4000*1e4000" << xy << CalcFault::Overflow;
    // With x = 5, x^2000 is about 1e1398, so 1e4000*x^2000 overflows before the division could
    // bring the result back into range.
    QTest::newRow("overflow in between") << "1/(1e4000*x^2000)" << xy << CalcFault::Overflow;
    QTest::newRow("whole power overflows") << "10^5000" << xy << CalcFault::Overflow;
    QTest::newRow("exp overflows") << "exp(20000)" << xy << CalcFault::Overflow;
    QTest::newRow("sh overflows") << "sh(20000)" << xy << CalcFault::Overflow;
    // An angle too large to reduce to a whole degree reports Overflow instead of a meaningless
    // sine. At 1e30 the spacing between long doubles is already far more than one degree.
    QTest::newRow("degrees overflow") << "sin(1e4932)" << xy << CalcFault::Overflow;
    QTest::newRow("angle not known to a degree") << "sin(1e30)" << xy << CalcFault::Overflow;
    // At 1e19 the spacing between long doubles is one radian, more than 57 degrees.
    QTest::newRow("radians not known to a degree") << "ctg(1e19)" << xy << CalcFault::Overflow;
    // The product overflows, so the difference never becomes an angle and tan reports the
    // Overflow.
    QTest::newRow("no angle at all after an overflow")
        << "tan(1e4000*1e4000-1e4000*1e4000)" << xy << CalcFault::Overflow;
    // Poles: undefined in exact arithmetic, so no huge number born of rounding.
    QTest::newRow("tan at 90") << "tan(90)" << xy << CalcFault::Undefined;
    QTest::newRow("tan at 270") << "tan(270)" << xy << CalcFault::Undefined;
    QTest::newRow("tan at -90") << "tan(-90)" << xy << CalcFault::Undefined;
    QTest::newRow("sec at 90") << "sec(90)" << xy << CalcFault::Undefined;
    QTest::newRow("cosec at 180") << "cosec(180)" << xy << CalcFault::Undefined;
    // arctg(1)*2 reaches 90 degrees by arithmetic, and the pole is still recognised.
    QTest::newRow("tan at a pole reached by arithmetic")
        << "tan(arctg(1)*2)" << xy << CalcFault::Undefined;
    // arccos(-1) is 180 degrees; dividing by 180 and multiplying by pi gives pi radians, where ctg
    // has a pole.
    QTest::newRow("ctg at pi reached by arithmetic")
        << "ctg(arccos(-1)/180*3.14159265358979323846)" << xy << CalcFault::Undefined;
    QTest::newRow("scaled variable overflows") << "x*1e4932" << xy << CalcFault::Overflow;
    QTest::newRow("overflow then division") << "1/(x*1e4932)" << xy << CalcFault::Overflow;
    QTest::newRow("overflow inside a function") << "arctg(x*1e4932)" << xy << CalcFault::Overflow;
    // The overflow of the first bracket reaches the result instead of turning into a difference of
    // two huge values.
    QTest::newRow("overflow then a saved value")
        << "(x*1e4932)-(x*1e4932)" << xy << CalcFault::Overflow;
    // z is not a declared name; the formula still parses and fails only at Calculate.
    QTest::newRow("unknown name") << "x+z" << xy << CalcFault::UnknownVariable;
    QTest::newRow("unknown name, scaled") << "z*2+1" << xy << CalcFault::UnknownVariable;
    // y is declared at index 1, but the table has one entry, so y has no value and reports
    // UnknownVariable.
    QTest::newRow("name beyond the table")
        << "x+y" << QList<double> {5} << CalcFault::UnknownVariable;
    QTest::newRow("no table at all") << "x" << QList<double> {} << CalcFault::UnknownVariable;
}

// Evaluates twice to show that a fault leaves nothing behind: each time the same fault and a value
// of 0. HasError stays clear, because evaluation faults are not parse errors.
void TestCalc::evaluationFaults()
{
    QFETCH(QString, formula);
    QFETCH(QList<double>, table);
    QFETCH(CalcFault, fault);

    TCalcClass calculator;
    calculator.setVariables({"x", "y"});
    calculator.setFormula(formula);
    QVERIFY2(!calculator.HasError(), qPrintable(calculator.ErrorText()));
    const auto values = ::table(table);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const calc::CalcResult result = calculator.Calculate(values);
        QCOMPARE(result.fault, fault);
        QCOMPARE(double(result.value), 0.0);
    }
    QVERIFY(!calculator.HasError());
}

void TestCalc::variableBinding_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QList<double>>("table");
    QTest::addColumn<double>("expected");

    QTest::newRow("upper-case entry, lower-case use")
        << QStringList {"L1"} << "l1*2" << QList<double> {1500} << 3000.0;
    QTest::newRow("lower-case entry, upper-case use")
        << QStringList {"l1"} << "L1*2" << QList<double> {1500} << 3000.0;
    // Names compare without case and the first matching entry wins: L1 at index 0 binds, so l1
    // reads 1, not 2.
    QTest::newRow("first of equal names binds")
        << QStringList {"L1", "l1"} << "l1" << QList<double> {1, 2} << 1.0;
    QTest::newRow("case pair binds to index 0")
        << QStringList {"a", "A"} << "A" << QList<double> {7, 8} << 7.0;
    // _B2 binds to _b2 at index 1 and b to index 2: 10 - 4 = 6. The entry "0" is never used.
    QTest::newRow("names with underscore and digits")
        << QStringList {"0", "_b2", "b"} << "_B2-b" << QList<double> {0, 10, 4} << 6.0;
    // Extra values beyond the names are ignored.
    QTest::newRow("longer table is fine")
        << QStringList {"a"} << "a" << QList<double> {3, 99} << 3.0;
    // A call keeps its function meaning even when a variable has the same name: sin(30)*2 = 0.5*2
    // = 1.
    QTest::newRow("function names win over variables")
        << QStringList {"sin"} << "sin(30)*2" << QList<double> {9} << 1.0;
}

// Runs each row on a fresh calculator twice, with the names set before and after the formula.
// Variables must return the list as given.
void TestCalc::variableBinding()
{
    QFETCH(QStringList, names);
    QFETCH(QString, formula);
    QFETCH(QList<double>, table);
    QFETCH(double, expected);

    // Both orders of setting work, because setting the names parses again.
    for (const bool namesFirst : {true, false}) {
        TCalcClass calculator;
        if (namesFirst)
            calculator.setVariables(names);
        calculator.setFormula(formula);
        if (!namesFirst)
            calculator.setVariables(names);
        QCOMPARE(calculator.Variables(), names);
        const auto values = ::table(table);
        const calc::CalcResult result = calculator.Calculate(values);
        QVERIFY2(result.ok(), qPrintable(calc::faultText(result.fault)));
        // Rounding to 12 decimal places absorbs tiny residues, for example 0.9999999999999999
        // becomes 1.0.
        QCOMPARE(double(std::round(result.value * 1e12) / 1e12), expected);
    }
}

void TestCalc::lifecycle()
{
    TCalcClass calculator;
    // A new calculator holds the formula 0 with no error, and Calculate without a table gives 0.
    QCOMPARE(calculator.Formula(), QStringLiteral("0"));
    QVERIFY(!calculator.HasError());
    QVERIFY(calculator.ErrorText().isEmpty());
    QVERIFY(calculator.Calculate().ok());
    QCOMPARE(double(calculator.Calculate().value), 0.0);

    // A trailing operator sets HasError with the general formula error text.
    calculator.setFormula("2*");
    QVERIFY(calculator.HasError());
    QCOMPARE(calculator.ErrorText(), QStringLiteral("公式错误"));

    // A successful parse makes the evaluator valid again and clears the error.
    calculator.setFormula("2*4");
    QVERIFY(!calculator.HasError());
    QVERIFY(calculator.ErrorText().isEmpty());
    QCOMPARE(double(calculator.Calculate().value), 8.0);

    // Dropping a name leaves the formula valid but unable to evaluate.
    calculator.setVariables({"w"});
    calculator.setFormula("w+1");
    const long double w[] = {4};
    QCOMPARE(double(calculator.Calculate(w).value), 5.0);
    // Replacing the names re-parses w+1 without error, yet w no longer has an index, so Calculate
    // reports UnknownVariable although a value is given.
    calculator.setVariables({"v"});
    QVERIFY(!calculator.HasError());
    QCOMPARE(calculator.Calculate(w).fault, CalcFault::UnknownVariable);
    // Adding w back at index 1 rebinds it: v = 1, w = 9, so w+1 = 10.
    calculator.setVariables({"v", "w"});
    const long double vw[] = {1, 9};
    QCOMPARE(double(calculator.Calculate(vw).value), 10.0);
}

// setFormula lower-cases ASCII letters only, so É stays as typed and the formula is then refused
// as non-ASCII.
void TestCalc::formulaIsLowerCasedAsciiOnly()
{
    TCalcClass calculator;
    calculator.setFormula(QStringLiteral("SQRT(X)+Éa"));
    QCOMPARE(calculator.Formula(), QStringLiteral("sqrt(x)+Éa"));
    QVERIFY(calculator.HasError());
}

void TestCalc::largeFormulas()
{
    // A long sum, as the sum functions of the sheet produce, evaluates without deep recursion.
    QStringList names;
    std::vector<long double> values;
    QString sum;
    // Names l1 to l5000 take the values 1 to 5000, so the sum is 5000*5001/2 = 12502500.
    for (int i = 1; i <= 5000; ++i) {
        names << QStringLiteral("l%1").arg(i);
        values.push_back(i);
        sum += (i > 1 ? QStringLiteral("+l%1") : QStringLiteral("l%1")).arg(i);
    }
    TCalcClass calculator;
    calculator.setVariables(names);
    calculator.setFormula(sum);
    QCOMPARE(double(calculator.Calculate(values).value), 5000.0 * 5001 / 2);

    // Nesting within the limit works; a forged formula nested beyond it is refused, not a crash.
    const QString nested = QString(200, u'(') + "1" + QString(200, u')');
    calculator.setFormula(nested);
    QCOMPARE(double(calculator.Calculate().value), 1.0);
    // 100000 levels are refused at setFormula.
    calculator.setFormula(QString(100000, u'(') + "1" + QString(100000, u')'));
    QVERIFY(calculator.HasError());
    // x is not declared here, but unknown names fail only at Calculate, so this refusal comes from
    // the depth: the limit lies above 200 and at most 300.
    calculator.setFormula(QString(300, u'(') + "x" + QString(300, u')'));
    QVERIFY(calculator.HasError());
}

// No widgets are involved, so the test runs under a QCoreApplication.
QTEST_GUILESS_MAIN(TestCalc)
#include "tst_calc.moc"
