#pragma once

#include <QString>
#include <QStringList>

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
    KindBadNumber = 100, // literal outside the extended range: fails when evaluated
    KindError = 101, // scanner or parser gave up; accepted by no grammar rule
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
};

struct CalcResult
{
    long double value = 0;
    CalcFault fault = CalcFault::None;

    bool ok() const { return fault == CalcFault::None; }
    explicit operator bool() const { return ok(); }
};

QString faultText(CalcFault fault);

// The formula engine: a formula is parsed once when it is set (names are bound to their
// index in Variables at that moment) and can then be evaluated any number of times with a
// table of values, one per variable name.
class TCalcClass
{
public:
    TCalcClass();

    void setFormula(const QString &text);
    QString Formula() const { return m_formula; }

    // Re-parses the current formula, because names are bound while parsing.
    void setVariables(const QStringList &names);
    QStringList Variables() const { return m_variables; }

    // Entry i of values is the value of Variables()[i]. Fails on an invalid formula, an
    // arithmetic fault, or a name that is unknown or has no entry in the table.
    CalcResult Calculate(std::span<const long double> values = {}) const;

    bool HasError() const { return m_invalid; }
    QString ErrorText() const { return m_errorText; }

    // One step of the parsed program: postfix order, constants already folded.
    struct Instr
    {
        long double value;
        std::int32_t index;
        Kind kind;
    };

private:
    struct Token
    {
        Kind kind = KindEnd;
        std::int32_t index = -1;
        long double value = 0;
    };

    void parse();
    void next();
    void scanNumber(qsizetype start);
    void scanName(qsizetype start);
    void syntaxError(const char *text = nullptr);

    void parseExpression();
    void parseTerm();
    void parseFactor();
    void parseExponent();
    void parseOperand();
    void emitOperand();

    void emitOp(Kind kind);
    void finishProgram();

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

    std::vector<Instr> m_program;
    int m_stackNeeded = 0;

    // Lower-cased names with the first index of each, for binding while parsing.
    std::vector<std::u16string> m_lowerNames;
    std::unordered_map<std::u16string_view, std::int32_t> m_nameIndex;
};

} // namespace calc
