/*
 * Parses a formula by recursive descent into a Tree. parseExpression handles "+"/"-" and the
 * closing bracket. parseTerm handles a leading sign and "*"/"/", parseFactor handles "^", and
 * parseOperand handles numbers, variables, brackets and function calls. Each level pushes its
 * operands onto the shared m_pending buffer, and addRun turns those pushed since its mark into one
 * node, so nested levels reuse one buffer. Constant operands are combined as nodes are made. The
 * first error is kept in the scanner; after it, every builder returns -1 without touching the
 * tree.
 */
#include "calc/Parser.h"

#include "calc/CalcMath.h"
#include "calc/Decimal.h"

namespace calc {

namespace {

// Brackets nested deeper than this are refused: the parser recurses once per level and a
// forged formula must not exhaust the stack.
constexpr int kMaxNesting = 256;

} // namespace

bool Parser::parse(std::u16string_view text, const NameBinding &names)
{
    m_scanner.start(text, names);
    // m_depth counts brackets that parseOperand opened minus those parseExpression closed.
    // m_nesting counts only the bracket levels now being parsed, which is what kMaxNesting limits.
    m_depth = 0;
    m_nesting = 0;
    m_tree.nodes.clear();
    m_tree.children.clear();
    m_pending.clear();

    // Reads the first token, since every parse function expects the current token to be its own
    // first one.
    next();
    const std::int32_t root = parseExpression();
    if (token().kind != KindEnd)
        m_scanner.fail();
    if (m_depth != 0)
        m_scanner.fail(); // a bracket left open, or one closed that was never opened
    m_tree.root = m_scanner.failed() ? -1 : root;
    return !m_scanner.failed();
}

std::int32_t Parser::parseExpression()
{
    const std::size_t mark = m_pending.size();
    m_pending.push_back({parseTerm(), KindAdd});
    for (;;) {
        const Kind op = token().kind;
        if (op == KindAdd || op == KindSub) {
            next();
            m_pending.push_back({parseTerm(), op});
        } else if (op == KindClose) {
            --m_depth;
            next();
            break;
        } else {
            if (op != KindEnd)
                m_scanner.fail();
            break;
        }
    }
    return addRun(KindAdd, mark);
}

std::int32_t Parser::parseTerm()
{
    // A sign is allowed only as the first token after the start or after "(".
    bool negate = false;
    // In "- 2^2" the space keeps the minus a token of its own, giving -(2^2) = -4, while "-2^2"
    // scans as the number -2 and gives 4. After any other token a "-" reaches parseOperand and
    // fails, so "2*-3" is an error and "2*(-3)" is not.
    if (m_scanner.previousKind() == KindEnd || m_scanner.previousKind() == KindOpen) {
        if (token().kind == KindSub) {
            negate = true;
            next();
            if (token().kind == KindAdd)
                next();
        } else if (token().kind == KindAdd) {
            next();
        }
    }
    const std::size_t mark = m_pending.size();
    m_pending.push_back({parseFactor(), KindMul});
    while (token().kind == KindMul || token().kind == KindDiv) {
        const Kind op = token().kind;
        next();
        m_pending.push_back({parseFactor(), op});
    }
    const std::int32_t product = addRun(KindMul, mark);
    return negate ? addUnary(KindNegate, product) : product;
}

std::int32_t Parser::parseFactor()
{
    const std::size_t mark = m_pending.size();
    m_pending.push_back({parseOperand(), KindPower});
    // Powers are joined left to right, so "2^3^2" is (2^3)^2 = 64.
    while (token().kind == KindPower) {
        next();
        m_pending.push_back({parseExponent(), KindPower});
    }
    return addRun(KindPower, mark);
}

std::int32_t Parser::parseExponent()
{
    // An exponent is only a number or a variable, optionally in one pair of brackets: "2^(x)"
    // parses, while "2^(x+1)" and "2^-1" fail. This bracket is closed here and never counts in
    // m_depth.
    const bool bracketed = token().kind == KindOpen;
    if (bracketed)
        next();
    if (token().kind != KindNumber && token().kind != KindVariable) {
        m_scanner.fail();
        return -1;
    }
    const std::int32_t leaf = addLeaf();
    next();
    if (bracketed) {
        if (token().kind != KindClose) {
            m_scanner.fail();
            return -1;
        }
        next();
    }
    return leaf;
}

std::int32_t Parser::parseOperand()
{
    const Kind kind = token().kind;
    if (kind == KindNumber || kind == KindVariable) {
        const std::int32_t leaf = addLeaf();
        next();
        return leaf;
    }
    if (kind != KindOpen && !isFunction(kind)) {
        m_scanner.fail();
        return -1;
    }
    if (isFunction(kind)) {
        next();
        if (token().kind != KindOpen) {
            m_scanner.fail();
            return -1;
        }
    }
    if (++m_nesting > kMaxNesting) {
        m_scanner.fail();
        return -1;
    }
    // The matching ")" is consumed by the nested parseExpression, which lowers m_depth again. If
    // the text ends first, the depth stays positive and parse fails.
    ++m_depth;
    next();
    const std::int32_t inner = parseExpression();
    --m_nesting;
    return kind == KindOpen ? inner : addUnary(kind, inner);
}

std::int32_t Parser::addLeaf()
{
    if (token().kind == KindVariable) {
        // The index comes from the name binding and may be -1 for an unknown name; that is
        // reported at evaluation, not here.
        m_tree.nodes.push_back({0, token().index, 0, KindVariable});
    } else {
        // A literal beyond the extended range fails when evaluated, not when parsed.
        const long double value = decimalLiteral(m_scanner.numberText());
        m_tree.nodes.push_back({value, -1, 0, isFiniteValue(value) ? KindNumber : KindBadNumber});
    }
    return std::int32_t(m_tree.nodes.size() - 1);
}

std::int32_t Parser::addUnary(Kind kind, std::int32_t child)
{
    // After a failure the child may be -1, so nothing is indexed.
    if (m_scanner.failed())
        return -1;
    Node &operand = m_tree.nodes[std::size_t(child)];
    // A constant operand is replaced in its own node, so "sqrt(4)" leaves a single number node
    // holding 2. If the function faults, a separate node is kept so that evaluation reports the
    // fault.
    if (operand.kind == KindNumber) {
        CalcFault fault = CalcFault::None;
        const long double value = applyUnary(kind, operand.value, fault);
        if (fault == CalcFault::None) {
            operand.value = value;
            return child;
        }
    }
    m_tree.nodes.push_back({0, child, 0, kind});
    return std::int32_t(m_tree.nodes.size() - 1);
}

// Makes one node of the operands pending since mark. Leading constants are combined as
// long as that does not fault; the order of operations stays as written.
std::int32_t Parser::addRun(Kind kind, std::size_t mark)
{
    const std::size_t end = m_pending.size();
    if (m_scanner.failed()) {
        m_pending.resize(mark);
        return -1;
    }
    std::size_t first = mark;
    // This reference stays valid because nothing is pushed onto m_tree.nodes until after
    // lead.value is written.
    Node &lead = m_tree.nodes[std::size_t(m_pending[mark].node)];
    if (lead.kind == KindNumber) {
        long double acc = lead.value;
        // For "2*3*x" the accumulator reaches 6, and the slot of "*3" is pointed at the lead node,
        // so the run becomes 6 then *x. A step that faults stops the combining and stays in the
        // run.
        while (first + 1 < end) {
            const Node &operand = m_tree.nodes[std::size_t(m_pending[first + 1].node)];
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
    // A single remaining operand is returned as it is, without a run node.
    if (end - first > 1) {
        m_tree.nodes.push_back(
            {0, std::int32_t(m_tree.children.size()), std::uint32_t(end - first), kind});
        m_tree.children.insert(
            m_tree.children.end(), m_pending.begin() + std::ptrdiff_t(first), m_pending.end());
        result = std::int32_t(m_tree.nodes.size() - 1);
    }
    m_pending.resize(mark);
    return result;
}

} // namespace calc
