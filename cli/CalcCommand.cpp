#include "CalcCommand.h"

#include "calc/CalcClass.h"
#include "calc/Decimal.h"
#include "calc/NumberFormat.h"

#include <vector>

namespace cli {

void printLine(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fputc('\n', stream);
}

const char *const kCalcUsage
    = "usage: bartally-cli calc [--var NAME=VALUE]... [--format PATTERN] [--] FORMULA\n"
      "  Evaluates FORMULA and prints its value.\n"
      "  --var NAME=VALUE  a variable of the formula (repeatable; the first of equal names "
      "counts)\n"
      "  --format PATTERN  number pattern such as 0.000 or 0.### for the printed value\n"
      "  Exit status: 0 success, 2 syntax error, 3 evaluation failure, 64 wrong usage.\n";

namespace {

int usageError(std::FILE *err, const QString &problem)
{
    printLine(err, QStringLiteral("bartally-cli calc: ") + problem);
    std::fputs(kCalcUsage, err);
    return ExitUsage;
}

} // namespace

int runCalc(const QStringList &args, std::FILE *out, std::FILE *err)
{
    QStringList names;
    std::vector<long double> values;
    QString pattern;
    bool hasPattern = false;
    QStringList positional;

    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("-") || !arg.startsWith(u'-')) {
            positional << arg;
        } else if (arg == QLatin1String("--")) {
            positional << args.mid(i + 1);
            break;
        } else if (arg == QLatin1String("--var") || arg == QLatin1String("--format")) {
            if (i + 1 >= args.size())
                return usageError(err, arg + QStringLiteral(" needs a value"));
            const QString value = args[++i];
            if (arg == QLatin1String("--format")) {
                pattern = value;
                hasPattern = true;
                continue;
            }
            const qsizetype eq = value.indexOf(u'=');
            const std::optional<long double> number
                = eq > 0 ? calc::parseDecimal(value.mid(eq + 1)) : std::nullopt;
            if (!number)
                return usageError(
                    err, QStringLiteral("--var wants NAME=NUMBER, not \"%1\"").arg(value));
            names << value.left(eq);
            values.push_back(*number);
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::fputs(kCalcUsage, out);
            return ExitOk;
        } else {
            return usageError(err, QStringLiteral("unknown option %1").arg(arg));
        }
    }
    if (positional.size() != 1)
        return usageError(err, QStringLiteral("give exactly one formula"));

    calc::TCalcClass calculator;
    calculator.setVariables(names);
    calculator.setFormula(positional.front());
    if (calculator.HasError()) {
        printLine(err, calculator.ErrorText());
        return ExitSyntaxError;
    }
    const calc::CalcResult result = calculator.Calculate(values);
    if (!result) {
        printLine(err, QStringLiteral("计算失败：") + calc::faultText(result.fault));
        return ExitEvaluationError;
    }
    printLine(out,
        hasPattern ? calc::formatNumber(result.value, pattern) : calc::formatGeneral(result.value));
    return ExitOk;
}

} // namespace cli
