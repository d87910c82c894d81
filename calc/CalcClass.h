#pragma once

#include <QString>
#include <QStringList>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace calc {

// Why an evaluation failed. The texts live in faultText().
enum class CalcFault : std::uint8_t {
    None,
    InvalidFormula,
    DivisionByZero,
    LogOfNonPositive,
    SqrtOfNegative,
    ArcOutOfRange,
    NegativeBase,
    Overflow,
    NumberOutOfRange,
    UnknownVariable,
    Undefined, // a function at its pole: tan(90), cosec(180), ...
};

struct CalcResult
{
    long double value = 0;
    CalcFault fault = CalcFault::None;

    bool ok() const { return fault == CalcFault::None; }
    explicit operator bool() const { return ok(); }
};

QString faultText(CalcFault fault);

// Binds names for an evaluator whose value table is kept elsewhere (a sheet's rows).
class NameLookup
{
public:
    virtual ~NameLookup() = default;
    // The index of a name given in lower case (ASCII letters), or -1 when unknown.
    virtual std::int32_t indexOf(std::u16string_view lowerName) const = 0;
};

class NameBinding;
class Parser;
class Program;

// The formula engine: a formula is parsed once when it is set (names are bound to their
// index in Variables at that moment) and can then be evaluated any number of times with a
// table of values, one per variable name. The scanner, the parser and the compiled program
// are pieces of their own (calc/Scanner.h, calc/Parser.h, calc/Program.h).
class TCalcClass
{
public:
    TCalcClass();
    ~TCalcClass();
    // The name index refers into the object's own name list.
    TCalcClass(const TCalcClass &) = delete;
    TCalcClass &operator=(const TCalcClass &) = delete;

    void setFormula(const QString &text);
    QString Formula() const { return m_formula; }

    // Re-parses the current formula, because names are bound while parsing.
    void setVariables(const QStringList &names);
    // Binds the names of formulas set from now on through `lookup` instead of a name list
    // (nullptr: no names at all); the current formula is not parsed again.
    void setNameLookup(const NameLookup *lookup);
    QStringList Variables() const { return m_variables; }

    // Entry i of values is the value of Variables()[i]. Fails on an invalid formula, an
    // arithmetic fault, or a name that is unknown or has no entry in the table.
    CalcResult Calculate(std::span<const long double> values = {}) const
    {
        // The commonest shapes, a constant and v × a ± b, are answered here.
        if (m_constant)
            return {m_constantValue, CalcFault::None};
        if (m_linear.index >= 0 && std::size_t(m_linear.index) < values.size()) {
            long double v = values[std::size_t(m_linear.index)] * m_linear.factor;
            if (m_linear.hasOffset)
                v += m_linear.offset;
            if (std::fabs(v) <= LDBL_MAX)
                return {v, CalcFault::None};
        }
        CalcResult result;
        result.value = evaluate(values, result.fault);
        return result;
    }
    // The same without the result record; the value is 0 on a failure.
    long double evaluate(std::span<const long double> values, CalcFault &fault) const;

    bool HasError() const { return m_invalid; }
    QString ErrorText() const { return m_errorText; }

private:
    void parse();
    void findShortcuts();

    QString m_formula; // in lower case
    QStringList m_variables;
    QString m_errorText;
    bool m_invalid = false;

    bool m_constant = false; // the program only loads a constant
    long double m_constantValue = 0;
    struct Linear
    {
        long double factor = 1;
        long double offset = 0;
        std::int32_t index = -1; // -1: the program is not v × a ± b
        bool hasOffset = false;
    } m_linear;

    std::unique_ptr<NameBinding> m_names;
    std::unique_ptr<Parser> m_parser; // keeps its buffers from one formula to the next
    std::unique_ptr<Program> m_program;
};

} // namespace calc
