// Formula text and variables from the input: the first line is the formula, each further
// line "NAME=VALUE" a variable, and a line "%PATTERN" a number format for the result.
#include "calc/CalcClass.h"
#include "calc/Decimal.h"
#include "calc/NumberFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = input.split(u'\n');
    QStringList names;
    std::vector<long double> values;
    QString pattern = QStringLiteral("0.###");
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.startsWith(u'%')) {
            pattern = line.mid(1);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        names << line.left(eq);
        values.push_back(eq >= 0 ? calc::parseDecimal(line.mid(eq + 1)).value_or(1.5L) : 1.5L);
    }

    calc::TCalcClass calculator;
    calculator.setFormula(lines.front());
    calculator.setVariables(names);
    const calc::CalcResult result = calculator.Calculate(values);
    if (result.ok()) {
        (void)calc::formatNumber(result.value, pattern);
        (void)calc::formatGeneral(result.value);
    }
    // A shorter table than the names must fail cleanly, never read past its end.
    if (!values.empty())
        (void)calculator.Calculate(std::span<const long double>(values.data(), values.size() - 1));
    (void)calc::faultText(result.fault);
    return 0;
}
