/*
 * Turns a parsed Tree into the accumulator program of Program, and evaluates programs that save
 * values. compile resets the generator state and walks the tree from its root through generate,
 * which emits each leaf through generateOperand. It records the lowest and highest variable index
 * so that evaluate can check the value table with one size comparison. The most values saved at
 * once becomes m_stackNeeded, which decides whether evaluate runs without a stack or through
 * evaluateWithStack. setInvalid gives a program that every table fails.
 */
#include "calc/Program.h"

#include "calc/Parser.h"

#include <algorithm>

namespace calc {

// ---------------------------------------------------------------------------------------
// Code generation: the tree becomes a program for one accumulator. A leaf operand is taken
// straight into the operation; only an operand that is itself a computation needs the
// accumulator saved while it is worked out.

namespace {

bool isLeaf(const Node &n)
{
    return n.kind == KindNumber || n.kind == KindVariable || n.kind == KindBadNumber;
}

Program::Op operation(Kind kind)
{
    switch (kind) {
    case KindSub:
        return Program::Op::Sub;
    case KindMul:
        return Program::Op::Mul;
    case KindDiv:
        return Program::Op::Div;
    case KindPower:
        return Program::Op::Power;
    default:
        return Program::Op::Add;
    }
}

// The operation with its operands swapped: acc := operand op acc. Addition and
// multiplication give the same result either way round.
Program::Op swapped(Program::Op op)
{
    switch (op) {
    case Program::Op::Sub:
        return Program::Op::SubFrom;
    case Program::Op::Div:
        return Program::Op::DivInto;
    default:
        return op;
    }
}

} // namespace

void Program::setInvalid()
{
    m_code.clear();
    m_saved = 0;
    m_stackNeeded = 0;
    // No size can reach this, so evaluate always reports InvalidFormula.
    m_tableNeeded = std::numeric_limits<std::size_t>::max();
    m_invalid = true;
}

void Program::compile(const Tree &tree)
{
    m_code.clear();
    m_saved = 0;
    m_stackNeeded = 0;
    // The lowest index starting at 0 turns negative only when some variable has index -1. The
    // highest starting at -1 makes a formula without variables need 0 entries, and indices 2 and 5
    // need a table of 6.
    m_lowestIndex = 0;
    m_highestIndex = -1;
    generate(tree, tree.root);
    m_invalid = false;
    // An unknown name has index -1: no table is long enough.
    m_tableNeeded = m_lowestIndex >= 0 ? std::size_t(m_highestIndex + 1)
                                       : std::numeric_limits<std::size_t>::max();
}

void Program::generateOperand(const Tree &tree, Op op, std::int32_t node)
{
    const Node &n = tree.nodes[std::size_t(node)];
    if (n.kind == KindBadNumber) {
        m_code.push_back({0, -1, std::uint8_t(Op::BadNumber), KindEnd});
        return;
    }
    if (n.kind == KindVariable) {
        m_lowestIndex = std::min(m_lowestIndex, n.index);
        m_highestIndex = std::max(m_highestIndex, n.index);
        // Op codes step by three, so adding Source::Variable, which is 1, selects the variable
        // form of the operation.
        m_code.push_back(
            {0, n.index, std::uint8_t(std::uint8_t(op) + std::uint8_t(Source::Variable)), KindEnd});
        return;
    }
    // A constant zero divisor becomes a step that only records DivisionByZero, so the constant Div
    // case of run never divides by zero.
    if (op == Op::Div && n.value == 0)
        op = Op::ZeroDivisor;
    m_code.push_back({n.value, -1, std::uint8_t(op), KindEnd});
}

void Program::generate(const Tree &tree, std::int32_t node)
{
    const Node &n = tree.nodes[std::size_t(node)];
    if (isLeaf(n))
        return generateOperand(tree, Op::Load, node);
    if (n.kind == KindNegate || isFunction(n.kind)) {
        generate(tree, n.index);
        const Op op = n.kind == KindNegate ? Op::Negate : Op::Function;
        m_code.push_back({0, -1, std::uint8_t(op), n.kind});
        return;
    }
    const Child *c = tree.children.data() + n.index;
    std::uint32_t k = 1;
    // For "2-(x*y)" the product is computed first and then combined by SubFrom as 2 - acc, so
    // nothing is saved. Power has no swapped form, so its runs always start with their first
    // operand.
    if (n.kind != KindPower && isLeaf(tree.nodes[std::size_t(c[0].node)])
        && !isLeaf(tree.nodes[std::size_t(c[1].node)])) {
        generate(tree, c[1].node);
        generateOperand(tree, swapped(operation(c[1].op)), c[0].node);
        k = 2;
    } else {
        generate(tree, c[0].node);
    }
    for (; k < n.count; ++k) {
        c = tree.children.data() + n.index;
        if (isLeaf(tree.nodes[std::size_t(c[k].node)])) {
            generateOperand(tree, operation(c[k].op), c[k].node);
            continue;
        }
        // An operand that is itself a computation overwrites the accumulator, so the value so far
        // is saved and later combined as saved op acc through the swapped operation. m_saved is
        // the current save depth and m_stackNeeded its maximum.
        m_code.push_back({0, -1, std::uint8_t(Op::Save), KindEnd});
        m_stackNeeded = std::max(m_stackNeeded, ++m_saved);
        generate(tree, c[k].node);
        const Op op = swapped(operation(c[k].op));
        m_code.push_back(
            {0, -1, std::uint8_t(std::uint8_t(op) + std::uint8_t(Source::Saved)), KindEnd});
        --m_saved;
    }
}

long double Program::evaluateWithStack(const long double *values, CalcFault &fault) const
{
    // Up to 32 saved values fit in this local array; only deeper programs allocate.
    long double small[32];
    std::vector<long double> large;
    long double *stack = small;
    if (m_stackNeeded > 32) {
        large.resize(static_cast<std::size_t>(m_stackNeeded));
        stack = large.data();
    }
    return run(m_code.data(), m_code.data() + m_code.size(), values, stack, fault);
}

} // namespace calc
