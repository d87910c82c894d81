#pragma once

#include <QString>
#include <QStringList>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace calc {

// Token kinds of the scanner and node kinds of the parsed formula share one numbering.
enum Kind : std::uint8_t {
    KindEnd = 0,
    KindOpen = 1,
    KindClose = 2,
    KindAdd = 3,
    KindSub = 4,
    KindMul = 5,
    KindDiv = 6,
    KindNumber = 7,
    KindVariable = 8,
    KindNegate = 9,
    KindCos = 10,
    KindSin = 11,
    KindTan = 12,
    KindCtg = 13,
    KindAbs = 14,
    KindSgn = 15,
    KindSqrt = 16,
    KindLn = 17,
    KindExp = 18,
    KindArcSin = 19,
    KindArcCos = 20,
    KindArcTg = 21,
    KindArcCtg = 22,
    KindSh = 23,
    KindCh = 24,
    KindTh = 25,
    KindCth = 26,
    KindInt = 27,
    KindSec = 28,
    KindCosec = 29,
    KindSech = 30,
    KindPower = 31,
    KindSqr = 32,
    // Internal codes, never produced by the scanner.
    KindBadNumber = 100, // node of a literal beyond the extended range: fails when evaluated
    KindError = 101, // token after the scanner or parser gave up; accepted by no rule
};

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

// The formula engine: a formula is parsed once when it is set (names are bound to their
// index in Variables at that moment) and can then be evaluated any number of times with a
// table of values, one per variable name.
class TCalcClass
{
public:
    TCalcClass();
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
            return {m_program.front().value, CalcFault::None};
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

    // A node of the parsed formula. Runs of "+"/"-", of "*"/"/" and of "^" are one node each
    // with their operands as children, so that long sums need no deep recursion.
    struct Node
    {
        long double value; // KindNumber
        std::int32_t index; // KindVariable: the bound index; otherwise the first child
        std::uint32_t count; // children of a run
        Kind kind; // KindAdd, KindMul and KindPower stand for runs
    };
    struct Child
    {
        std::int32_t node;
        Kind op; // the operator that joins it to the value before it
    };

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

private:
    struct Token
    {
        Kind kind = KindEnd;
        std::int32_t index = -1; // of a variable
        qsizetype start = 0; // of a number's text
        qsizetype length = 0;
    };

    void parse();
    void next();
    void scanNumber(qsizetype start);
    void scanName(qsizetype start);
    void syntaxError(const char *text = nullptr);

    std::int32_t parseExpression();
    std::int32_t parseTerm();
    std::int32_t parseFactor();
    std::int32_t parseExponent();
    std::int32_t parseOperand();

    std::int32_t addLeaf();
    std::int32_t addUnary(Kind kind, std::int32_t child);
    std::int32_t addRun(Kind kind, std::size_t mark);
    void generate(std::int32_t node);
    void generateOperand(Op op, std::int32_t node);
    long double evaluateWithStack(const long double *values, CalcFault &fault) const;

    // Evaluator state
    bool m_parseError = false;
    std::int32_t m_depth = 0;
    std::int32_t m_nesting = 0;
    Kind m_previousKind = KindEnd;
    Kind m_lastKind = KindEnd;
    qsizetype m_position = 0;
    Token m_token;

    QString m_formula;
    QStringList m_variables;
    QString m_errorText;
    bool m_invalid = false;

    // The parsed formula; the buffers keep their capacity from one parse to the next.
    std::vector<Node> m_nodes;
    std::vector<Child> m_children;
    std::vector<Child> m_pending; // operands of the runs being parsed
    std::int32_t m_root = -1;
    std::vector<Instr> m_program;
    std::int32_t m_saved = 0; // values saved while generating
    std::int32_t m_stackNeeded = 0;
    std::int32_t m_lowestIndex = 0; // of the variables used
    std::int32_t m_highestIndex = -1;
    std::size_t m_tableNeeded = 0; // entries the value table must have; all when invalid
    bool m_constant = false; // the program only loads a constant
    struct Linear
    {
        long double factor = 1;
        long double offset = 0;
        std::int32_t index = -1; // -1: the program is not v × a ± b
        bool hasOffset = false;
    } m_linear;
    void findLinear();

    // Lower-cased names with the first index of each, for binding while parsing.
    std::vector<std::u16string> m_lowerNames;
    std::unordered_map<std::u16string_view, std::int32_t> m_nameIndex;
    const NameLookup *m_lookup = nullptr;
};

} // namespace calc
