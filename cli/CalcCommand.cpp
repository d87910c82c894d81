/*
 * Runs calc. Each --var NAME=NUMBER adds a name to `names` and its value at the same position in
 * `values`. The formula is compiled against those names and then evaluated with the values. A
 * compile error, an evaluation fault and success give the distinct exit statuses 2, 3 and 0.
 */
#include "Command.h"
#include "Commands.h"

#include "calc/CalcClass.h"
#include "calc/Decimal.h"
#include "calc/NumberFormat.h"

#include <vector>

namespace cli {

namespace {

const char *const kUsage
    = "usage: bartally-cli calc [--var NAME=VALUE]... [--format PATTERN] [--] FORMULA\n"
      "  Evaluates FORMULA and prints its value.\n"
      "  --var NAME=VALUE  a variable of the formula (repeatable; the first of equal names "
      "counts)\n"
      "  --format PATTERN  number pattern such as 0.000 or 0.### for the printed value\n"
      "  Exit status: 0 success, 2 syntax error, 3 evaluation failure, 64 wrong usage.\n";

} // namespace

int runCalc(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("calc", kUsage, out, err);
    if (const auto status = command.parse(args,
            {.valued = {{"--var", "--var needs a value", true},
                 {"--format", "--format needs a value", true}},
                .wrongCount = "give exactly one formula"}))
        return *status;

    QStringList names;
    std::vector<long double> values;
    for (const QString &variable : command.values("--var")) {
        const qsizetype eq = variable.indexOf(u'=');
        // eq > 0 demands a non-empty name. "=5" (eq 0) and "x" (eq -1) are refused, just like a
        // value parseDecimal cannot read, such as "x=abc".
        const std::optional<long double> number
            = eq > 0 ? calc::parseDecimal(variable.mid(eq + 1)) : std::nullopt;
        if (!number) {
            return command.usageError(
                QStringLiteral("--var wants NAME=NUMBER, not \"%1\"").arg(variable));
        }
        names << variable.left(eq);
        values.push_back(*number);
    }

    calc::TCalcClass calculator;
    // The values reach Calculate later, in the same order as these names; among repeated names the
    // first counts, as the usage says.
    calculator.setVariables(names);
    calculator.setFormula(command.positional.front());
    if (calculator.HasError()) {
        printLine(err, calculator.ErrorText());
        return ExitSyntaxError;
    }
    const calc::CalcResult result = calculator.Calculate(values);
    if (!result) {
        printLine(err, QStringLiteral("计算失败：") + calc::faultText(result.fault));
        return ExitEvaluationError;
    }
    // Without --format the value goes through formatGeneral rather than a pattern.
    printLine(out,
        command.given("--format") ? calc::formatNumber(result.value, command.value("--format"))
                                  : calc::formatGeneral(result.value));
    return ExitOk;
}

} // namespace cli
