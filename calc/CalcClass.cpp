#include "CalcClass.h"

#include "CalcMath.h"
#include "Decimal.h"

#include <array>

namespace calc {

namespace {

const char *const kFormulaError = "公式错误";
const char *const kNumberError = "错误的号码？";

// Brackets nested deeper than this are refused: the parser recurses once per level and a
// forged formula must not exhaust the stack.
constexpr int kMaxNesting = 256;

struct FunctionName
{
    std::u16string_view name;
    Kind kind;
};

constexpr std::array<FunctionName, 29> kFunctions = {{
    {u"cos", KindCos},       {u"sin", KindSin},       {u"tan", KindTan},
    {u"ctg", KindCtg},       {u"abs", KindAbs},       {u"sgn", KindSgn},
    {u"sign", KindSgn},      {u"sqrt", KindSqrt},     {u"ln", KindLn},
    {u"log", KindLn},        {u"exp", KindExp},       {u"arcsin", KindArcSin},
    {u"arccos", KindArcCos}, {u"arctg", KindArcTg},   {u"arctan", KindArcTg},
    {u"arcctg", KindArcCtg}, {u"sh", KindSh},         {u"sinh", KindSh},
    {u"ch", KindCh},         {u"cosh", KindCh},       {u"th", KindTh},
    {u"tanh", KindTh},       {u"cth", KindCth},       {u"coth", KindCth},
    {u"int", KindInt},       {u"sec", KindSec},       {u"cosec", KindCosec},
    {u"sech", KindSech},     {u"sqr", KindSqr},
}};

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isNameChar(char16_t c) { return isLetter(c) || isDigit(c) || c == u'_'; }
char16_t asciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool isFunction(Kind kind) { return (kind >= KindCos && kind <= KindSech) || kind == KindSqr; }
bool isBinary(Kind kind) { return (kind >= KindAdd && kind <= KindDiv) || kind == KindPower; }

std::u16string_view viewOf(const QString &text, qsizetype from, qsizetype length)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()) + from, std::size_t(length)};
}

} // namespace

QString faultText(CalcFault fault)
{
    switch (fault) {
    case CalcFault::None: return QString();
    case CalcFault::InvalidFormula: return QStringLiteral("公式无效");
    case CalcFault::DivisionByZero: return QStringLiteral("除数为零");
    case CalcFault::LogOfNonPositive: return QStringLiteral("对数的自变量必须大于零");
    case CalcFault::SqrtOfNegative: return QStringLiteral("负数不能开平方");
    case CalcFault::ArcOutOfRange: return QStringLiteral("反正弦和反余弦的自变量须在 -1 到 1 之间");
    case CalcFault::NegativeBase: return QStringLiteral("负数不能取非整数次幂");
    case CalcFault::Overflow: return QStringLiteral("计算结果超出数值范围");
    case CalcFault::NumberOutOfRange: return QStringLiteral("数字超出数值范围");
    case CalcFault::UnknownVariable: return QStringLiteral("公式中的变量没有数值");
    }
    return QString();
}

TCalcClass::TCalcClass()
{
    setFormula(QStringLiteral("0"));
}

void TCalcClass::setFormula(const QString &text)
{
    // Lower-case ASCII letters only; reuses the buffer when nobody else holds it.
    m_formula.resize(text.size());
    char16_t *out = reinterpret_cast<char16_t *>(m_formula.data());
    const char16_t *in = reinterpret_cast<const char16_t *>(text.utf16());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = asciiLower(in[i]);
    parse();
}

void TCalcClass::setVariables(const QStringList &names)
{
    m_variables = names;
    m_nameIndex.clear();
    m_lowerNames.clear();
    m_lowerNames.reserve(std::size_t(names.size()));
    for (const QString &name : names) {
        std::u16string lower(reinterpret_cast<const char16_t *>(name.utf16()), std::size_t(name.size()));
        for (char16_t &c : lower)
            c = asciiLower(c);
        m_lowerNames.push_back(std::move(lower));
    }
    // The views point into m_lowerNames, which is not touched again until the next call.
    m_nameIndex.reserve(m_lowerNames.size());
    for (std::size_t i = 0; i < m_lowerNames.size(); ++i)
        m_nameIndex.try_emplace(m_lowerNames[i], std::int32_t(i));
    parse();
}

// ---------------------------------------------------------------------------------------
// Scanner

void TCalcClass::next()
{
    const qsizetype size = m_formula.size();
    const char16_t *text = reinterpret_cast<const char16_t *>(m_formula.utf16());
    while (m_position < size && text[m_position] == u' ')
        ++m_position;

    m_token = Token();
    if (m_position >= size) {
        m_token.kind = KindEnd;
    } else {
        const char16_t c = text[m_position];
        switch (c) {
        case u'(': m_token.kind = KindOpen; ++m_position; break;
        case u')': m_token.kind = KindClose; ++m_position; break;
        case u'+': m_token.kind = KindAdd; ++m_position; break;
        case u'*': m_token.kind = KindMul; ++m_position; break;
        case u'/': m_token.kind = KindDiv; ++m_position; break;
        case u'^': m_token.kind = KindPower; ++m_position; break;
        case u'-':
            // At the start or after "(", a minus sign directly before a digit belongs to the
            // number: "-2^2" is (-2)^2.
            if (m_position + 1 < size && isDigit(text[m_position + 1])
                && (m_lastKind == KindEnd || m_lastKind == KindOpen)) {
                scanNumber(m_position);
            } else {
                m_token.kind = KindSub;
                ++m_position;
            }
            break;
        default:
            if (isDigit(c))
                scanNumber(m_position);
            else if (isLetter(c) || c == u'_')
                scanName(m_position);
            else
                syntaxError();
        }
    }
    m_previousKind = m_lastKind;
    m_lastKind = m_token.kind;
}

void TCalcClass::scanNumber(qsizetype start)
{
    const qsizetype size = m_formula.size();
    const char16_t *text = reinterpret_cast<const char16_t *>(m_formula.utf16());
    qsizetype p = start;
    if (text[p] == u'-')
        ++p;
    while (p < size && isDigit(text[p]))
        ++p;
    if (p < size && text[p] == u'.') {
        ++p;
        if (p >= size || !isDigit(text[p]))
            return syntaxError(kNumberError);
        while (p < size && isDigit(text[p]))
            ++p;
    }
    if (p < size && text[p] == u'e') {
        ++p;
        if (p < size && (text[p] == u'+' || text[p] == u'-'))
            ++p;
        if (p >= size || !isDigit(text[p]))
            return syntaxError(kNumberError);
        while (p < size && isDigit(text[p]))
            ++p;
    }
    m_position = p;
    const std::optional<long double> value = parseDecimal(viewOf(m_formula, start, p - start));
    m_token.kind = value ? KindNumber : KindBadNumber;
    m_token.value = value.value_or(0);
}

void TCalcClass::scanName(qsizetype start)
{
    const qsizetype size = m_formula.size();
    const char16_t *text = reinterpret_cast<const char16_t *>(m_formula.utf16());
    qsizetype p = start + 1;
    while (p < size && isNameChar(text[p]))
        ++p;
    m_position = p;
    const std::u16string_view name = viewOf(m_formula, start, p - start);
    for (const FunctionName &f : kFunctions) {
        if (f.name == name) {
            m_token.kind = f.kind;
            return;
        }
    }
    m_token.kind = KindVariable;
    const auto found = m_nameIndex.find(name);
    m_token.index = found == m_nameIndex.end() ? -1 : found->second;
}

void TCalcClass::syntaxError(const char *text)
{
    if (!m_parseError)
        m_errorText = QString::fromUtf8(text ? text : kFormulaError);
    m_parseError = true;
    m_token.kind = KindError;
    m_position = m_formula.size();
}

// ---------------------------------------------------------------------------------------
// Parser: recursive descent, emitting the postfix program as it goes.

void TCalcClass::parse()
{
    m_parseError = false;
    m_errorText.clear();
    m_previousKind = KindEnd;
    m_lastKind = KindEnd;
    m_position = 0;
    m_depth = 0;
    m_nesting = 0;
    m_program.clear();

    next();
    parseExpression();
    if (m_token.kind != KindEnd)
        syntaxError();
    m_invalid = m_parseError || m_depth != 0;
    if (m_invalid) {
        if (m_errorText.isEmpty())
            m_errorText = QString::fromUtf8(kFormulaError);
        m_program.clear();
    }
    finishProgram();
}

void TCalcClass::parseExpression()
{
    parseTerm();
    for (;;) {
        const Kind op = m_token.kind;
        if (op == KindAdd || op == KindSub) {
            next();
            parseTerm();
            emitOp(op);
        } else if (op == KindClose) {
            --m_depth;
            next();
            return;
        } else if (op == KindEnd) {
            return;
        } else {
            return syntaxError();
        }
    }
}

void TCalcClass::parseTerm()
{
    // A sign is allowed only as the first token after the start or after "(".
    bool negate = false;
    if (m_previousKind == KindEnd || m_previousKind == KindOpen) {
        if (m_token.kind == KindSub) {
            negate = true;
            next();
            if (m_token.kind == KindAdd)
                next();
        } else if (m_token.kind == KindAdd) {
            next();
        }
    }
    parseFactor();
    while (m_token.kind == KindMul || m_token.kind == KindDiv) {
        const Kind op = m_token.kind;
        next();
        parseFactor();
        emitOp(op);
    }
    if (negate)
        emitOp(KindNegate);
}

void TCalcClass::parseFactor()
{
    parseOperand();
    while (m_token.kind == KindPower) {
        next();
        parseExponent();
        emitOp(KindPower);
    }
}

void TCalcClass::parseExponent()
{
    if (m_token.kind == KindNumber || m_token.kind == KindBadNumber
        || m_token.kind == KindVariable) {
        emitOperand();
        return next();
    }
    if (m_token.kind != KindOpen)
        return syntaxError();
    next();
    if (m_token.kind != KindNumber && m_token.kind != KindBadNumber
        && m_token.kind != KindVariable)
        return syntaxError();
    emitOperand();
    next();
    if (m_token.kind != KindClose)
        return syntaxError();
    next();
}

void TCalcClass::parseOperand()
{
    const Kind kind = m_token.kind;
    if (kind == KindNumber || kind == KindBadNumber || kind == KindVariable) {
        emitOperand();
        return next();
    }
    if (kind != KindOpen && !isFunction(kind))
        return syntaxError();
    if (isFunction(kind)) {
        next();
        if (m_token.kind != KindOpen)
            return syntaxError();
    }
    if (++m_nesting > kMaxNesting)
        return syntaxError();
    ++m_depth;
    next();
    parseExpression();
    --m_nesting;
    if (kind != KindOpen)
        emitOp(kind);
}

void TCalcClass::emitOperand()
{
    m_program.push_back({m_token.value, m_token.index, m_token.kind});
}

// Appends an operator; when its operands are constants it is computed at once. A constant
// whose computation faults stays as written, so that every evaluation fails alike.
void TCalcClass::emitOp(Kind kind)
{
    if (m_parseError)
        return;
    const std::size_t n = m_program.size();
    if (isBinary(kind)) {
        if (n >= 2 && m_program[n - 1].kind == KindNumber && m_program[n - 2].kind == KindNumber) {
            long double result;
            if (applyBinary(kind, m_program[n - 2].value, m_program[n - 1].value, result)
                == CalcFault::None) {
                m_program.pop_back();
                m_program.back().value = result;
                return;
            }
        }
    } else if (n >= 1 && m_program[n - 1].kind == KindNumber) {
        long double result;
        if (applyUnary(kind, m_program[n - 1].value, result) == CalcFault::None) {
            m_program.back().value = result;
            return;
        }
    }
    m_program.push_back({0, -1, kind});
}

void TCalcClass::finishProgram()
{
    int depth = 0;
    m_stackNeeded = 0;
    for (const Instr &instr : m_program) {
        if (instr.kind == KindNumber || instr.kind == KindBadNumber || instr.kind == KindVariable)
            ++depth;
        else if (isBinary(instr.kind))
            --depth;
        m_stackNeeded = std::max(m_stackNeeded, depth);
    }
}

// ---------------------------------------------------------------------------------------
// Evaluation

namespace {

CalcFault run(const std::vector<TCalcClass::Instr> &program, std::span<const long double> values,
              long double *stack, long double &result)
{
    long double *top = stack - 1; // points at the topmost value
    for (const TCalcClass::Instr &instr : program) {
        long double r;
        switch (instr.kind) {
        case KindNumber: *++top = instr.value; continue;
        case KindBadNumber: return CalcFault::NumberOutOfRange;
        case KindVariable:
            if (instr.index < 0 || std::size_t(instr.index) >= values.size())
                return CalcFault::UnknownVariable;
            *++top = values[std::size_t(instr.index)];
            continue;
        case KindAdd: r = top[-1] + top[0]; break;
        case KindSub: r = top[-1] - top[0]; break;
        case KindMul: r = top[-1] * top[0]; break;
        case KindDiv:
            if (top[0] == 0)
                return CalcFault::DivisionByZero;
            r = top[-1] / top[0];
            break;
        case KindNegate: *top = -*top; continue;
        case KindPower:
            if (const CalcFault f = applyBinary(KindPower, top[-1], top[0], r); f != CalcFault::None)
                return f;
            break;
        default:
            if (const CalcFault f = applyUnary(instr.kind, *top, *top); f != CalcFault::None)
                return f;
            continue;
        }
        if (!isFiniteValue(r))
            return CalcFault::Overflow;
        *--top = r;
    }
    result = *top;
    return CalcFault::None;
}

} // namespace

CalcResult TCalcClass::Calculate(std::span<const long double> values) const
{
    if (m_invalid)
        return {0, CalcFault::InvalidFormula};
    CalcResult out;
    if (m_stackNeeded <= 32) {
        long double stack[32];
        out.fault = run(m_program, values, stack, out.value);
    } else {
        std::vector<long double> stack(static_cast<std::size_t>(m_stackNeeded));
        out.fault = run(m_program, values, stack.data(), out.value);
    }
    if (!out.ok())
        out.value = 0;
    return out;
}

} // namespace calc
