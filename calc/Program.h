#pragma once

// The compiled form of a formula, a program for one accumulator made from the parsed tree,
// and its evaluation.

#include "calc/CalcClass.h"
#include "calc/CalcMath.h"
#include "calc/Kind.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace calc {

struct Tree;

class Program
{
public:
    // One step of the evaluation program, which works on one accumulator: an operation
    // combines the accumulator with an operand taken from the step itself (a constant), from
    // the value table (a variable) or from the values saved before (the left operand of an
    // operation whose right operand is itself a computation). Most formulas save nothing.
    enum class Source : std::uint8_t { Constant, Variable, Saved };
    enum class Op : std::uint8_t {
        // operation + source
        Load = 0,
        Add = 3,
        Sub = 6,
        SubFrom = 9, // operand - accumulator
        Mul = 12,
        Div = 15,
        DivInto = 18, // operand / accumulator
        Power = 21,
        // no operand
        Save = 24,
        Negate,
        Function,
        BadNumber,
        ZeroDivisor,
    };
    struct Instr
    {
        long double value;
        std::int32_t index;
        std::uint8_t code; // an Op, plus its Source where it takes an operand
        Kind function;
    };

    static constexpr std::uint8_t code(Op op, Source source)
    {
        return std::uint8_t(std::uint8_t(op) + std::uint8_t(source));
    }
    static constexpr std::uint8_t code(Op op) { return std::uint8_t(op); }

    // The program of a formula that did not parse: every evaluation fails as invalid.
    void setInvalid();
    // The program of a parsed formula.
    void compile(const Tree &tree);

    const std::vector<Instr> &instructions() const { return m_code; }

    // The value of the formula for a table of values, or 0 and the fault. Inline, with the
    // loop it runs, so that the evaluator's one call reaches the loop.
    long double evaluate(std::span<const long double> values, CalcFault &fault) const;

private:
    void generate(const Tree &tree, std::int32_t node);
    void generateOperand(const Tree &tree, Op op, std::int32_t node);
    // Programs that save values are rare; their stack stays out of the common path.
    [[gnu::noinline]] long double evaluateWithStack(
        const long double *values, CalcFault &fault) const;
    // Sums, differences and products keep a value beyond the range beyond it (infinity or NaN),
    // so the range is checked only where such a value could turn finite again: divisors, the
    // arguments of powers and functions, saved values, and the result.
    [[gnu::always_inline]] static long double run(const Instr *in, const Instr *end,
        const long double *values, long double *stack, CalcFault &faultOut);
    static void keepFirst(CalcFault &fault, CalcFault f)
    {
        if (fault == CalcFault::None)
            fault = f;
    }

    std::vector<Instr> m_code;
    std::int32_t m_saved = 0; // values saved while generating
    std::int32_t m_stackNeeded = 0;
    std::int32_t m_lowestIndex = 0; // of the variables used
    std::int32_t m_highestIndex = -1;
    // Entries the value table must have; all when invalid.
    std::size_t m_tableNeeded = std::numeric_limits<std::size_t>::max();
    bool m_invalid = true;
};

// Evaluation. A fault is recorded and the run goes on (floating point cannot trap); the
// value is dropped at the end.

inline long double Program::run(const Instr *in, const Instr *end, const long double *values,
    long double *stack, CalcFault &faultOut)
{
    constexpr Source C = Source::Constant;
    constexpr Source V = Source::Variable;
    constexpr Source S = Source::Saved;
    CalcFault fault = CalcFault::None;
    long double acc = 0;
    long double x;
    for (; in != end; ++in) {
        switch (in->code) {
        case code(Op::Load, C):
            acc = in->value;
            break;
        case code(Op::Load, V):
            acc = values[in->index];
            break;
        case code(Op::Add, C):
            acc += in->value;
            break;
        case code(Op::Add, V):
            acc += values[in->index];
            break;
        case code(Op::Add, S):
            acc = *--stack + acc;
            break;
        case code(Op::Sub, C):
            acc -= in->value;
            break;
        case code(Op::Sub, V):
            acc -= values[in->index];
            break;
        case code(Op::SubFrom, C):
            acc = in->value - acc;
            break;
        case code(Op::SubFrom, V):
            acc = values[in->index] - acc;
            break;
        case code(Op::SubFrom, S):
            acc = *--stack - acc;
            break;
        case code(Op::Mul, C):
            acc *= in->value;
            break;
        case code(Op::Mul, V):
            acc *= values[in->index];
            break;
        case code(Op::Mul, S):
            acc = *--stack * acc;
            break;
        case code(Op::Div, C):
            acc /= in->value;
            break; // never 0: see ZeroDivisor
        case code(Op::Div, V):
            x = values[in->index];
            if (x == 0)
                keepFirst(fault, CalcFault::DivisionByZero);
            else if (!isFiniteValue(x))
                keepFirst(fault, CalcFault::Overflow);
            else
                acc /= x;
            break;
        case code(Op::DivInto, C):
        case code(Op::DivInto, V):
        case code(Op::DivInto, S):
            x = in->code == code(Op::DivInto, C)   ? in->value
                : in->code == code(Op::DivInto, V) ? values[in->index]
                                                   : *--stack;
            if (acc == 0)
                keepFirst(fault, CalcFault::DivisionByZero);
            else if (!isFiniteValue(acc))
                keepFirst(fault, CalcFault::Overflow);
            else
                acc = x / acc;
            break;
        case code(Op::Power, C):
        case code(Op::Power, V): {
            x = in->code == code(Op::Power, C) ? in->value : values[in->index];
            CalcFault f
                = isFiniteValue(acc) && isFiniteValue(x) ? CalcFault::None : CalcFault::Overflow;
            acc = applyBinary(KindPower, acc, x, f);
            if (f != CalcFault::None)
                keepFirst(fault, f);
            break;
        }
        case code(Op::Save):
            if (!isFiniteValue(acc))
                keepFirst(fault, CalcFault::Overflow);
            *stack++ = acc;
            break;
        case code(Op::Negate):
            acc = -acc;
            break;
        case code(Op::Function): {
            CalcFault f = isFiniteValue(acc) ? CalcFault::None : CalcFault::Overflow;
            acc = applyUnary(in->function, acc, f);
            if (f != CalcFault::None)
                keepFirst(fault, f);
            break;
        }
        case code(Op::BadNumber):
            keepFirst(fault, CalcFault::NumberOutOfRange);
            break;
        case code(Op::ZeroDivisor):
            keepFirst(fault, CalcFault::DivisionByZero);
            break;
        default:
            keepFirst(fault, CalcFault::InvalidFormula);
            break;
        }
    }
    if (!isFiniteValue(acc))
        keepFirst(fault, CalcFault::Overflow);
    faultOut = fault;
    return acc;
}

inline long double Program::evaluate(std::span<const long double> values, CalcFault &fault) const
{
    // One comparison covers an invalid formula and every variable lacking its entry.
    if (values.size() < m_tableNeeded) {
        fault = m_invalid ? CalcFault::InvalidFormula : CalcFault::UnknownVariable;
        return 0;
    }
    CalcFault runFault = CalcFault::None;
    const long double value = m_stackNeeded == 0
        ? run(m_code.data(), m_code.data() + m_code.size(), values.data(), nullptr, runFault)
        : evaluateWithStack(values.data(), runFault);
    fault = runFault;
    return runFault == CalcFault::None ? value : 0;
}

} // namespace calc
