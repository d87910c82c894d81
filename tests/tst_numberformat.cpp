/*
 * Checks calc's number formatting and decimal parsing with data-driven Qt tests and with
 * randomized comparisons against the C library. Each pattern row formats a long double with
 * formatNumber, formats it again after narrowing to double, and then requires roundDecimal of the
 * value to equal parseDecimal of the expected text, which ties the shown text to the rounded
 * number. The general rows cover formatGeneral's fifteen-significant-digit output, and the
 * decimalText rows cover which strings parseDecimal accepts. The three random tests use fixed
 * seeds so that a failure repeats; they compare decimalLiteral and formatGeneral with strtold_l in
 * the "C" locale, and roundDecimal with the text formatNumber shows.
 */
#include "calc/Decimal.h"
#include "calc/NumberFormat.h"

#include <QtTest>

#include <locale.h>
#include <stdlib.h>

// Wraps a long double so that test columns keep its full precision through the metatype declared
// below.
struct Extended
{
    long double value = 0;
};
Q_DECLARE_METATYPE(Extended)

class TestNumberFormat : public QObject
{
    Q_OBJECT

private slots:
    void pattern_data();
    void pattern();
    void general_data();
    void general();
    void decimalText_data();
    void decimalText();
    void literalsAgreeWithTheCLibrary();
    void fifteenDigitsAgreeWithTheCLibrary();
    void roundedValuesAgreeWithTheirText();
};

void TestNumberFormat::pattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<Extended>("value");
    QTest::addColumn<QString>("expected");

    auto row = [](const char *name, const char *pattern, long double value, const char *expected) {
        QTest::newRow(name) << QString::fromLatin1(pattern) << Extended {value}
                            << QString::fromLatin1(expected);
    };
    // These rows expect rounding of the decimal as written: 2.0045 must show 2.005 even though the
    // binary value nearest 2.0045 may lie just under the tie.
    row("half up on the decimal the user sees", "0.000", 2.0045, "2.005");
    row("half up, exact binary half", "0.000", 6.3125, "6.313");
    row("optional digits dropped", "0.###", 2.5, "2.5");
    row("whole number without point", "0.###", 3, "3");
    row("rounded optional digits", "0.###", 1.23456, "1.235");
    row("negative zero has no sign", "0.000", -0.0004, "0.000");
    row("negative zero, optional digits", "0.###", -0.0004, "0");
    row("mandatory zeros kept", "0.000", 1.2, "1.200");
    row("two decimals", "0.##", 1.5, "1.5");
    row("four decimals", "0.####", 1.23456, "1.2346");
    row("five decimals", "0.#####", 1.234565, "1.23457");
    row("six decimals of a third", "0.######", 1.0L / 3, "0.333333");
    row("integer pattern, half away from zero", "0", 2.5, "3");
    row("integer pattern, negative half", "0", -2.5, "-3");
    row("carry into a new digit", "0.000", 999.9996, "1000.000");
    row("carry drops optional digits", "0.###", 0.9996, "1");
    row("smallest shown half", "0.000", 0.0005, "0.001");
    row("negative value", "0.000", -1.23456, "-1.235");
    row("negative rounding up", "0.###", -0.0005, "-0.001");
    row("zero", "0.000", 0, "0.000");
    row("zero with optional digits", "0.###", 0, "0");
    // Rows with the integer pattern and values of 1e15 or more, such as this one, are only checked
    // as long double and not through double.
    row("large whole number", "0", 1e20L, "100000000000000000000");
    row("noise of a product", "0", 25 * 1.2L, "30");
    row("metres from millimetres", "0.000", 1390.4L / 1000, "1.390");
    row("optional integer digit", "#.##", 0.5, ".5");
    row("optional integer digit, zero", "#.##", 0, "0");
    // 0.1L + 0.2L carries binary noise past fifteen significant digits, so the general form shows
    // only 0.3.
    row("empty pattern is general", "", 0.1L + 0.2L, "0.3");
    row("foreign pattern is general", "0,00", 1.5, "1.5");
}

void TestNumberFormat::pattern()
{
    QFETCH(QString, pattern);
    QFETCH(Extended, value);
    QFETCH(QString, expected);
    // The long double is checked first. For the integer pattern "0", the double path runs only
    // when the value is below 1e15.
    QCOMPARE(calc::formatNumber(value.value, pattern), expected);
    // The same through double, as values read back from cells arrive.
    if (pattern != QLatin1String("0") || value.value < 1e15L)
        QCOMPARE(calc::formatNumber(double(value.value), pattern), expected);
    // The value as shown, as a number, is what the text reads back as.
    const qsizetype point = pattern.indexOf(u'.');
    // Counts every character after the point, so "0.###" and "0.000" give 3, "#.##" gives 2, and a
    // pattern with no point gives 0.
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    // Skips the empty pattern and the comma pattern, which both format as general. For the row
    // with "0.###" and 2.5, roundDecimal(2.5, 3) must equal parseDecimal("2.5") exactly.
    if (!pattern.isEmpty() && !pattern.contains(u','))
        QCOMPARE(calc::roundDecimal(value.value, decimals), *calc::parseDecimal(expected));
}

void TestNumberFormat::general_data()
{
    QTest::addColumn<Extended>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("half") << Extended {0.5} << "0.5";
    QTest::newRow("negative whole") << Extended {-4} << "-4";
    // Has more significant digits than are kept: the cut falls before a 1, so the result is
    // 4.60517018598809.
    QTest::newRow("fifteen digits") << Extended {4.60517018598809136804L} << "4.60517018598809";
    QTest::newRow("binary noise") << Extended {0.1L + 0.2L} << "0.3";
    QTest::newRow("negative zero") << Extended {-0.0L} << "0";
    // A large value switches to exponent form with a sign and two exponent digits. The small and
    // small positional rows show that 1.5e-7 does the same while 0.00012 stays positional.
    QTest::newRow("large") << Extended {1e20L} << "1e+20";
    QTest::newRow("small") << Extended {1.5e-7L} << "1.5e-07";
    QTest::newRow("small positional") << Extended {0.00012L} << "0.00012";
    // Rounded to fifteen digits, 1.23456789012345|678 becomes ...346, and the result is shown with
    // exponent e+17.
    QTest::newRow("round to fifteen") << Extended {123456789012345678.0L} << "1.23456789012346e+17";
    QTest::newRow("whole with fraction") << Extended {1033.5L} << "1033.5";
    QTest::newRow("infinity") << Extended {std::numeric_limits<long double>::infinity()} << "INF";
}

void TestNumberFormat::general()
{
    QFETCH(Extended, value);
    QFETCH(QString, expected);
    QCOMPARE(calc::formatGeneral(value.value), expected);
}

void TestNumberFormat::decimalText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");

    QTest::newRow("whole") << "1500" << true << 1500.0;
    QTest::newRow("negative fraction") << "-2.5" << true << -2.5;
    QTest::newRow("plus sign") << "+3" << true << 3.0;
    QTest::newRow("fraction only") << ".5" << true << 0.5;
    QTest::newRow("bare point at the end") << "5." << true << 5.0;
    QTest::newRow("exponent") << "1.5E-1" << true << 0.15;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("point only") << "." << false << 0.0;
    QTest::newRow("comma") << "1,5" << false << 0.0;
    QTest::newRow("space around") << " 1" << false << 0.0;
    QTest::newRow("word") << "abc" << false << 0.0;
    QTest::newRow("exponent without digits") << "1e" << false << 0.0;
    // Out of range even for long double, so it is refused rather than read as infinity. The word
    // "inf" is refused as well.
    QTest::newRow("beyond the range") << "1e5000" << false << 0.0;
    QTest::newRow("infinity word") << "inf" << false << 0.0;
}

void TestNumberFormat::decimalText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const std::optional<long double> parsed = calc::parseDecimal(text);
    QCOMPARE(parsed.has_value(), valid);
    // The column holds a double, so the parsed long double is narrowed before comparing. For
    // example, "1.5E-1" must give the double 0.15.
    if (valid)
        QCOMPARE(double(*parsed), value);
}

// Short literals take a quicker road than the C library's conversion; both must give the
// same, correctly rounded value.
void TestNumberFormat::literalsAgreeWithTheCLibrary()
{
    // The "C" locale makes strtold_l read '.' as the decimal point whatever the process locale is.
    // It is freed after the loop.
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    QRandomGenerator random(20261212);
    for (int n = 0; n < 20000; ++n) {
        // Builds a random literal: a nonzero leading digit, then 0 to 20 more digits.
        QString text = QString::number(random.bounded(1, 10));
        for (int d = random.bounded(0, 21); d > 0; --d)
            text += QChar(u'0' + random.bounded(10));
        // Half the time a point goes after any digit but the first. A trailing point gets a 5 so
        // that the literal always has a fractional digit after it.
        if (random.bounded(2))
            text.insert(random.bounded(1, int(text.size()) + 1), u'.');
        if (text.endsWith(u'.'))
            text += u'5';
        // One literal in three gets an exponent from -40 to 39, since bounded's upper limit is
        // exclusive.
        if (random.bounded(3) == 0)
            text += QStringLiteral("e%1").arg(random.bounded(-40, 40));
        const long double expected = strtold_l(text.toLatin1().constData(), nullptr, c);
        // Views the QString's UTF-16 storage as char16_t without copying. The view is valid only
        // while text is unchanged and alive.
        const std::u16string_view view(
            reinterpret_cast<const char16_t *>(text.constData()), std::size_t(text.size()));
        const long double actual = calc::decimalLiteral(view);
        // The comparison is exact, to the last bit; the failing literal is printed.
        QVERIFY2(actual == expected, qPrintable(text));
    }
    freelocale(c);
}

// The 15 significant digits of formatGeneral (the basis of every pattern) against printf's
// correctly rounded ones, over the magnitudes lengths and weights take, products with
// binary noise, and values at or next to a rounding tie.
void TestNumberFormat::fifteenDigitsAgreeWithTheCLibrary()
{
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    QRandomGenerator random(1215);
    // printf's "%.14Le" gives fifteen correctly rounded significant digits, for example
    // 4.60517018598809e+00. formatGeneral's text, read back, must equal that value when parsed by
    // strtold_l.
    auto check = [&](long double value) {
        char text[64];
        snprintf(text, sizeof text, "%.14Le", value);
        const long double expected = strtold_l(text, nullptr, c);
        const auto got = calc::parseDecimal(calc::formatGeneral(value));
        QVERIFY2(got && *got == expected,
            qPrintable(QStringLiteral("%1 gave %2").arg(text, calc::formatGeneral(value))));
    };
    for (int n = 0; n < 50000; ++n) {
        // Exponents from -14 to 16 with a mantissa in [1, 10) cover values from about 1e-14 to
        // just under 1e17.
        const int exponent = random.bounded(-14, 17);
        const long double mantissa = 1 + random.generateDouble() * 9;
        long double value = mantissa * powl(10, exponent);
        check(value);
        check(-value);
        // The product of two everyday values, as total bars and weights are.
        check(static_cast<long double>(random.bounded(1, 200)) * (random.bounded(1, 2000) / 10.0L));
        // Exactly at and one step beside a tie of the 15th digit.
        const long double tie = (std::floor(mantissa * 1e13L) + 0.5L) / 1e13L;
        // The tie keeps thirteen decimals of the mantissa and adds half of the last one. For
        // mantissa 1.234 that is (12340000000000 + 0.5) / 1e13, about 1.23400000000005. The two
        // nextafterl calls check the long doubles one step below and above it.
        check(tie);
        check(nextafterl(tie, 0));
        check(nextafterl(tie, 10));
    }
    freelocale(c);
}

// A value rounded as shown is, to the last bit, what its shown text reads back as: a total of
// shown weights or a number written to a workbook agrees with the text beside it.
void TestNumberFormat::roundedValuesAgreeWithTheirText()
{
    QRandomGenerator random(1216);
    // The pattern is "0." followed by decimals '#' signs. With 0 decimals this is "0.", whose
    // decimal count is 0. The second comparison requires that formatting the rounded value again
    // gives the same text.
    auto check = [](long double value, int decimals) {
        const QString pattern = QStringLiteral("0.") + QString(decimals, u'#');
        const QString text = calc::formatNumber(value, pattern);
        const long double rounded = calc::roundDecimal(value, decimals);
        QVERIFY2(rounded == *calc::parseDecimal(text),
            qPrintable(QStringLiteral("%1 to %2 decimals: %3")
                           .arg(double(value))
                           .arg(decimals)
                           .arg(text)));
        QCOMPARE(calc::formatNumber(rounded, pattern), text);
    };
    for (int n = 0; n < 20000; ++n) {
        // Decimals run from 0 to 6, and magnitudes from about 1e-8 up to just under 1e17.
        const int decimals = random.bounded(0, 7);
        const long double value
            = (1 + random.generateDouble() * 9) * powl(10, random.bounded(-8, 16));
        check(value, decimals);
        check(-value, decimals);
        // Sums of weights as the summary adds them, and values at a tie of the last decimal.
        const long double sum
            = random.bounded(1, 100000) / 1000.0L + random.bounded(1, 1000) / 8.0L;
        check(sum, 3);
        // Flooring to thousandths and adding 0.0005 puts the value at a tie of the third decimal,
        // for example 1.2345678 gives 1.2345.
        check(std::floor(value * 1000) / 1000 + 0.0005L, 3);
    }
    // A value near the top of the long double range, and one far below the last shown decimal.
    check(std::numeric_limits<long double>::max() / 3, 3);
    check(1e-30L, 3);
}

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
