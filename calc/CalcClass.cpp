#include "CalcClass.h"

#include "CalcMath.h"
#include "Decimal.h"

#include <array>
#include <cstddef>
#include <limits>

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
    {u"cos", KindCos},
    {u"sin", KindSin},
    {u"tan", KindTan},
    {u"ctg", KindCtg},
    {u"abs", KindAbs},
    {u"sgn", KindSgn},
    {u"sign", KindSgn},
    {u"sqrt", KindSqrt},
    {u"ln", KindLn},
    {u"log", KindLn},
    {u"exp", KindExp},
    {u"arcsin", KindArcSin},
    {u"arccos", KindArcCos},
    {u"arctg", KindArcTg},
    {u"arctan", KindArcTg},
    {u"arcctg", KindArcCtg},
    {u"sh", KindSh},
    {u"sinh", KindSh},
    {u"ch", KindCh},
    {u"cosh", KindCh},
    {u"th", KindTh},
    {u"tanh", KindTh},
    {u"cth", KindCth},
    {u"coth", KindCth},
    {u"int", KindInt},
    {u"sec", KindSec},
    {u"cosec", KindCosec},
    {u"sech", KindSech},
    {u"sqr", KindSqr},
}};

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool isLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isNameChar(char16_t c)
{
    return isLetter(c) || isDigit(c) || c == u'_';
}
char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

bool isFunction(Kind kind)
{
    return (kind >= KindCos && kind <= KindSech) || kind == KindSqr;
}

// "(", ")", "+", "*", "/" and "^" are tokens by themselves; KindEnd for anything else.
Kind singleCharacterKind(char16_t c)
{
    switch (c) {
    case u'(':
        return KindOpen;
    case u')':
        return KindClose;
    case u'+':
        return KindAdd;
    case u'*':
        return KindMul;
    case u'/':
        return KindDiv;
    case u'^':
        return KindPower;
    default:
        return KindEnd;
    }
}

std::u16string_view viewOf(const QString &text, qsizetype from, qsizetype length)
{
    return {reinterpret_cast<const char16_t *>(text.constData()) + from, std::size_t(length)};
}

} // namespace

QString faultText(CalcFault fault)
{
    switch (fault) {
    case CalcFault::None:
        return QString();
    case CalcFault::InvalidFormula:
        return QStringLiteral("公式无效");
    case CalcFault::DivisionByZero:
        return QStringLiteral("除数为零");
    case CalcFault::LogOfNonPositive:
        return QStringLiteral("对数的自变量必须大于零");
    case CalcFault::SqrtOfNegative:
        return QStringLiteral("负数不能开平方");
    case CalcFault::ArcOutOfRange:
        return QStringLiteral("反正弦和反余弦的自变量须在 -1 到 1 之间");
    case CalcFault::NegativeBase:
        return QStringLiteral("负数不能取非整数次幂");
    case CalcFault::Overflow:
        return QStringLiteral("计算结果超出数值范围");
    case CalcFault::NumberOutOfRange:
        return QStringLiteral("数字超出数值范围");
    case CalcFault::UnknownVariable:
        return QStringLiteral("公式中的变量没有数值");
    case CalcFault::Undefined:
        return QStringLiteral("函数在此角度无定义");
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
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = asciiLower(in[i]);
    parse();
}

void TCalcClass::setNameLookup(const NameLookup *lookup)
{
    m_lookup = lookup;
    m_variables.clear();
    m_nameIndex.clear();
    m_lowerNames.clear();
}

void TCalcClass::setVariables(const QStringList &names)
{
    m_lookup = nullptr;
    m_variables = names;
    m_nameIndex.clear();
    m_lowerNames.clear();
    m_lowerNames.reserve(std::size_t(names.size()));
    for (const QString &name : names) {
        std::u16string lower(
            reinterpret_cast<const char16_t *>(name.constData()), std::size_t(name.size()));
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
    const char16_t *text = reinterpret_cast<const char16_t *>(m_formula.constData());
    while (m_position < size && text[m_position] == u' ')
        ++m_position;

    m_token.index = -1;
    if (m_position >= size) {
        m_token.kind = KindEnd;
    } else {
        const char16_t c = text[m_position];
        if (const Kind single = singleCharacterKind(c); single != KindEnd) {
            m_token.kind = single;
            ++m_position;
        } else if (c == u'-') {
            // At the start or after "(", a minus sign directly before a digit belongs to the
            // number: "-2^2" is (-2)^2.
            if (m_position + 1 < size && isDigit(text[m_position + 1])
                && (m_lastKind == KindEnd || m_lastKind == KindOpen)) {
                scanNumber(m_position);
            } else {
                m_token.kind = KindSub;
                ++m_position;
            }
        } else if (isDigit(c)) {
            scanNumber(m_position);
        } else if (isLetter(c) || c == u'_') {
            scanName(m_position);
        } else {
            syntaxError();
        }
    }
    m_previousKind = m_lastKind;
    m_lastKind = m_token.kind;
}

void TCalcClass::scanNumber(qsizetype start)
{
    const qsizetype size = m_formula.size();
    const char16_t *text = reinterpret_cast<const char16_t *>(m_formula.constData());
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
    m_token.kind = KindNumber;
    m_token.start = start;
    m_token.length = p - start;
}

void TCalcClass::scanName(qsizetype start)
{
    const qsizetype size = m_formula.size();
    const char16_t *text = reinterpret_cast<const char16_t *>(m_formula.constData());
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
    if (m_lookup) {
        m_token.index = m_lookup->indexOf(name);
        return;
    }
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
// Parser: recursive descent building the node tree. Operands that are constants are
// computed at once; a computation that faults is left in the tree, so that every evaluation
// fails alike.

void TCalcClass::parse()
{
    m_parseError = false;
    m_errorText.clear();
    m_previousKind = KindEnd;
    m_lastKind = KindEnd;
    m_position = 0;
    m_depth = 0;
    m_nesting = 0;
    m_nodes.clear();
    m_children.clear();
    m_pending.clear();

    next();
    m_root = parseExpression();
    if (m_token.kind != KindEnd)
        syntaxError();
    m_invalid = m_parseError || m_depth != 0;
    m_program.clear();
    m_saved = 0;
    m_stackNeeded = 0;
    m_tableNeeded = std::numeric_limits<std::size_t>::max();
    m_constant = false;
    m_linear = Linear();
    if (m_invalid) {
        if (m_errorText.isEmpty())
            m_errorText = QString::fromUtf8(kFormulaError);
        m_root = -1;
        return;
    }
    m_lowestIndex = 0;
    m_highestIndex = -1;
    generate(m_root);
    if (m_lowestIndex >= 0)
        m_tableNeeded = std::size_t(m_highestIndex + 1);
    m_constant = m_program.size() == 1 && m_program[0].code == std::uint8_t(Op::Load);
    findLinear();
}

// Recognises the program "variable [× constant] [± constant]". Multiplying by 1 changes no
// value, and subtracting b is adding -b exactly.
void TCalcClass::findLinear()
{
    m_linear = Linear();
    const std::size_t n = m_program.size();
    const auto is = [&](std::size_t i, Op op, Source source) {
        return i < n && m_program[i].code == std::uint8_t(std::uint8_t(op) + std::uint8_t(source));
    };
    if (n == 0 || n > 3 || !is(0, Op::Load, Source::Variable))
        return;
    std::size_t i = 1;
    Linear linear;
    linear.index = m_program[0].index;
    if (is(i, Op::Mul, Source::Constant))
        linear.factor = m_program[i++].value;
    if (is(i, Op::Add, Source::Constant) || is(i, Op::Sub, Source::Constant)) {
        linear.hasOffset = true;
        linear.offset = is(i, Op::Add, Source::Constant) ? m_program[i].value : -m_program[i].value;
        ++i;
    }
    if (i == n)
        m_linear = linear;
}

std::int32_t TCalcClass::parseExpression()
{
    const std::size_t mark = m_pending.size();
    m_pending.push_back({parseTerm(), KindAdd});
    for (;;) {
        const Kind op = m_token.kind;
        if (op == KindAdd || op == KindSub) {
            next();
            m_pending.push_back({parseTerm(), op});
        } else if (op == KindClose) {
            --m_depth;
            next();
            break;
        } else {
            if (op != KindEnd)
                syntaxError();
            break;
        }
    }
    return addRun(KindAdd, mark);
}

std::int32_t TCalcClass::parseTerm()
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
    const std::size_t mark = m_pending.size();
    m_pending.push_back({parseFactor(), KindMul});
    while (m_token.kind == KindMul || m_token.kind == KindDiv) {
        const Kind op = m_token.kind;
        next();
        m_pending.push_back({parseFactor(), op});
    }
    const std::int32_t product = addRun(KindMul, mark);
    return negate ? addUnary(KindNegate, product) : product;
}

std::int32_t TCalcClass::parseFactor()
{
    const std::size_t mark = m_pending.size();
    m_pending.push_back({parseOperand(), KindPower});
    while (m_token.kind == KindPower) {
        next();
        m_pending.push_back({parseExponent(), KindPower});
    }
    return addRun(KindPower, mark);
}

std::int32_t TCalcClass::parseExponent()
{
    const bool bracketed = m_token.kind == KindOpen;
    if (bracketed)
        next();
    if (m_token.kind != KindNumber && m_token.kind != KindVariable) {
        syntaxError();
        return -1;
    }
    const std::int32_t leaf = addLeaf();
    next();
    if (bracketed) {
        if (m_token.kind != KindClose) {
            syntaxError();
            return -1;
        }
        next();
    }
    return leaf;
}

std::int32_t TCalcClass::parseOperand()
{
    const Kind kind = m_token.kind;
    if (kind == KindNumber || kind == KindVariable) {
        const std::int32_t leaf = addLeaf();
        next();
        return leaf;
    }
    if (kind != KindOpen && !isFunction(kind)) {
        syntaxError();
        return -1;
    }
    if (isFunction(kind)) {
        next();
        if (m_token.kind != KindOpen) {
            syntaxError();
            return -1;
        }
    }
    if (++m_nesting > kMaxNesting) {
        syntaxError();
        return -1;
    }
    ++m_depth;
    next();
    const std::int32_t inner = parseExpression();
    --m_nesting;
    return kind == KindOpen ? inner : addUnary(kind, inner);
}

std::int32_t TCalcClass::addLeaf()
{
    if (m_token.kind == KindVariable) {
        m_nodes.push_back({0, m_token.index, 0, KindVariable});
    } else {
        // A literal beyond the extended range fails when evaluated, not when parsed.
        const long double value = decimalLiteral(viewOf(m_formula, m_token.start, m_token.length));
        m_nodes.push_back({value, -1, 0, isFiniteValue(value) ? KindNumber : KindBadNumber});
    }
    return std::int32_t(m_nodes.size() - 1);
}

std::int32_t TCalcClass::addUnary(Kind kind, std::int32_t child)
{
    if (m_parseError)
        return -1;
    Node &operand = m_nodes[std::size_t(child)];
    if (operand.kind == KindNumber) {
        CalcFault fault = CalcFault::None;
        const long double value = applyUnary(kind, operand.value, fault);
        if (fault == CalcFault::None) {
            operand.value = value;
            return child;
        }
    }
    m_nodes.push_back({0, child, 0, kind});
    return std::int32_t(m_nodes.size() - 1);
}

// Makes one node of the operands pending since mark. Leading constants are combined as
// long as that does not fault; the order of operations stays as written.
std::int32_t TCalcClass::addRun(Kind kind, std::size_t mark)
{
    const std::size_t end = m_pending.size();
    if (m_parseError) {
        m_pending.resize(mark);
        return -1;
    }
    std::size_t first = mark;
    Node &lead = m_nodes[std::size_t(m_pending[mark].node)];
    if (lead.kind == KindNumber) {
        long double acc = lead.value;
        while (first + 1 < end) {
            const Node &operand = m_nodes[std::size_t(m_pending[first + 1].node)];
            if (operand.kind != KindNumber)
                break;
            CalcFault fault = CalcFault::None;
            const long double value
                = applyBinary(m_pending[first + 1].op, acc, operand.value, fault);
            if (fault != CalcFault::None)
                break;
            acc = value;
            ++first;
            m_pending[first].node = m_pending[mark].node;
        }
        if (first != mark)
            lead.value = acc;
    }
    std::int32_t result = m_pending[first].node;
    if (end - first > 1) {
        m_nodes.push_back({0, std::int32_t(m_children.size()), std::uint32_t(end - first), kind});
        m_children.insert(
            m_children.end(), m_pending.begin() + std::ptrdiff_t(first), m_pending.end());
        result = std::int32_t(m_nodes.size() - 1);
    }
    m_pending.resize(mark);
    return result;
}

// ---------------------------------------------------------------------------------------
// Code generation: the tree becomes a program for one accumulator. A leaf operand is taken
// straight into the operation; only an operand that is itself a computation needs the
// accumulator saved while it is worked out.

namespace {

bool isLeaf(const TCalcClass::Node &n)
{
    return n.kind == KindNumber || n.kind == KindVariable || n.kind == KindBadNumber;
}

TCalcClass::Op operation(Kind kind)
{
    switch (kind) {
    case KindSub:
        return TCalcClass::Op::Sub;
    case KindMul:
        return TCalcClass::Op::Mul;
    case KindDiv:
        return TCalcClass::Op::Div;
    case KindPower:
        return TCalcClass::Op::Power;
    default:
        return TCalcClass::Op::Add;
    }
}

// The operation with its operands swapped: acc := operand op acc. Addition and
// multiplication give the same result either way round.
TCalcClass::Op swapped(TCalcClass::Op op)
{
    switch (op) {
    case TCalcClass::Op::Sub:
        return TCalcClass::Op::SubFrom;
    case TCalcClass::Op::Div:
        return TCalcClass::Op::DivInto;
    default:
        return op;
    }
}

} // namespace

void TCalcClass::generateOperand(Op op, std::int32_t node)
{
    const Node &n = m_nodes[std::size_t(node)];
    if (n.kind == KindBadNumber) {
        m_program.push_back({0, -1, std::uint8_t(Op::BadNumber), KindEnd});
        return;
    }
    if (n.kind == KindVariable) {
        m_lowestIndex = std::min(m_lowestIndex, n.index);
        m_highestIndex = std::max(m_highestIndex, n.index);
        m_program.push_back(
            {0, n.index, std::uint8_t(std::uint8_t(op) + std::uint8_t(Source::Variable)), KindEnd});
        return;
    }
    if (op == Op::Div && n.value == 0)
        op = Op::ZeroDivisor;
    m_program.push_back({n.value, -1, std::uint8_t(op), KindEnd});
}

void TCalcClass::generate(std::int32_t node)
{
    const Node &n = m_nodes[std::size_t(node)];
    if (isLeaf(n))
        return generateOperand(Op::Load, node);
    if (n.kind == KindNegate || isFunction(n.kind)) {
        generate(n.index);
        const Op op = n.kind == KindNegate ? Op::Negate : Op::Function;
        m_program.push_back({0, -1, std::uint8_t(op), n.kind});
        return;
    }
    const Child *c = m_children.data() + n.index;
    std::uint32_t k = 1;
    if (n.kind != KindPower && isLeaf(m_nodes[std::size_t(c[0].node)])
        && !isLeaf(m_nodes[std::size_t(c[1].node)])) {
        generate(c[1].node);
        generateOperand(swapped(operation(c[1].op)), c[0].node);
        k = 2;
    } else {
        generate(c[0].node);
    }
    for (; k < n.count; ++k) {
        c = m_children.data() + n.index;
        if (isLeaf(m_nodes[std::size_t(c[k].node)])) {
            generateOperand(operation(c[k].op), c[k].node);
            continue;
        }
        m_program.push_back({0, -1, std::uint8_t(Op::Save), KindEnd});
        m_stackNeeded = std::max(m_stackNeeded, ++m_saved);
        generate(c[k].node);
        const Op op = swapped(operation(c[k].op));
        m_program.push_back(
            {0, -1, std::uint8_t(std::uint8_t(op) + std::uint8_t(Source::Saved)), KindEnd});
        --m_saved;
    }
}

// ---------------------------------------------------------------------------------------
// Evaluation. A fault is recorded and the run goes on (floating point cannot trap); the
// value is dropped at the end.

namespace {

constexpr std::uint8_t code(TCalcClass::Op op, TCalcClass::Source source)
{
    return std::uint8_t(std::uint8_t(op) + std::uint8_t(source));
}

constexpr std::uint8_t code(TCalcClass::Op op)
{
    return std::uint8_t(op);
}

inline void keepFirst(CalcFault &fault, CalcFault f)
{
    if (fault == CalcFault::None)
        fault = f;
}

// Sums, differences and products keep a value beyond the range beyond it (infinity or NaN),
// so the range is checked only where such a value could turn finite again: divisors, the
// arguments of powers and functions, saved values, and the result.
[[gnu::always_inline]] inline long double run(const TCalcClass::Instr *in,
    const TCalcClass::Instr *end, const long double *values, long double *stack,
    CalcFault &faultOut)
{
    using Op = TCalcClass::Op;
    using Source = TCalcClass::Source;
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

} // namespace

// Programs that save values are rare; their stack stays out of the common path.
[[gnu::noinline]] long double TCalcClass::evaluateWithStack(
    const long double *values, CalcFault &fault) const
{
    long double small[32];
    std::vector<long double> large;
    long double *stack = small;
    if (m_stackNeeded > 32) {
        large.resize(static_cast<std::size_t>(m_stackNeeded));
        stack = large.data();
    }
    return run(m_program.data(), m_program.data() + m_program.size(), values, stack, fault);
}

long double TCalcClass::evaluate(std::span<const long double> values, CalcFault &fault) const
{
    // One comparison covers an invalid formula and every variable lacking its entry.
    if (values.size() < m_tableNeeded) {
        fault = m_invalid ? CalcFault::InvalidFormula : CalcFault::UnknownVariable;
        return 0;
    }
    CalcFault runFault = CalcFault::None;
    const long double value = m_stackNeeded == 0
        ? run(
            m_program.data(), m_program.data() + m_program.size(), values.data(), nullptr, runFault)
        : evaluateWithStack(values.data(), runFault);
    fault = runFault;
    return runFault == CalcFault::None ? value : 0;
}

} // namespace calc
