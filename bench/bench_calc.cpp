// Setting a formula and evaluating it once (the row calculation parses one formula per row),
// and evaluating a parsed formula again with a changed variable; muparser as the peer.
#include "calc/CalcClass.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <array>

namespace {

constexpr std::array<const char *, 4> kFormulas = {
    "6000+12.5*25*2-2*25+l1*2",
    "(1000+200)*2",
    "2*(450+250)-8*25+2*11.9*8",
    "sqrt(600^2+400^2)+2*6.25*25",
};

// Takes the value and the fault as a caller does; copying the whole record through memory
// would add a store-forwarding stall that no caller pays.
void use(const calc::CalcResult &result)
{
    benchmark::DoNotOptimize(result.value);
    benchmark::DoNotOptimize(result.fault);
}

void parseAndEvaluate(benchmark::State &state)
{
    const QString formula = QString::fromLatin1(kFormulas[std::size_t(state.range(0))]);
    calc::TCalcClass calculator;
    calculator.setVariables({QStringLiteral("l1")});
    const long double values[] = {1500};
    for (auto _ : state) {
        calculator.setFormula(formula);
        use(calculator.Calculate(values));
    }
    state.SetLabel(kFormulas[std::size_t(state.range(0))]);
}

void parseAndEvaluateMuparser(benchmark::State &state)
{
    const std::string formula = kFormulas[std::size_t(state.range(0))];
    mu::Parser parser;
    double l1 = 1500;
    parser.DefineVar("l1", &l1);
    for (auto _ : state) {
        parser.SetExpr(formula);
        benchmark::DoNotOptimize(parser.Eval());
    }
    state.SetLabel(formula);
}

// The variable takes a different value at every evaluation, from value tables prepared
// beforehand, as the row calculation prepares its table once for all rows. (Writing a fresh
// extended value just before each call would measure the processor's store forwarding of
// 80-bit values, which fails, rather than the evaluator.)
constexpr std::size_t kTables = 64;

void evaluate(benchmark::State &state)
{
    calc::TCalcClass calculator;
    calculator.setVariables({QStringLiteral("l1")});
    calculator.setFormula(QString::fromLatin1(kFormulas[std::size_t(state.range(0))]));
    long double tables[kTables];
    for (std::size_t i = 0; i < kTables; ++i)
        tables[i] = 1500.0L + static_cast<long double>(i);
    std::size_t i = 0;
    for (auto _ : state)
        use(calculator.Calculate(std::span<const long double>(&tables[i++ % kTables], 1)));
    state.SetLabel(kFormulas[std::size_t(state.range(0))]);
}

void evaluateMuparser(benchmark::State &state)
{
    mu::Parser parser;
    double l1 = 1500;
    parser.DefineVar("l1", &l1);
    parser.SetExpr(kFormulas[std::size_t(state.range(0))]);
    parser.Eval();
    double tables[kTables];
    for (std::size_t i = 0; i < kTables; ++i)
        tables[i] = 1500 + double(i);
    std::size_t i = 0;
    for (auto _ : state) {
        l1 = tables[i++ % kTables];
        benchmark::DoNotOptimize(parser.Eval());
    }
    state.SetLabel(kFormulas[std::size_t(state.range(0))]);
}

} // namespace

BENCHMARK(parseAndEvaluate)->DenseRange(0, 3);
BENCHMARK(parseAndEvaluateMuparser)->DenseRange(0, 3);
BENCHMARK(evaluate)->DenseRange(0, 3);
BENCHMARK(evaluateMuparser)->DenseRange(0, 3);

BENCHMARK_MAIN();
