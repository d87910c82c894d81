#pragma once

// The parser of the formula language: recursive descent over the scanner's tokens into a
// compact tree. Operands that are constants are computed at once; a computation that faults
// is left in the tree, so that every evaluation fails alike.

#include "calc/Kind.h"
#include "calc/Scanner.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace calc {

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

struct Tree
{
    std::vector<Node> nodes;
    std::vector<Child> children;
    std::int32_t root = -1;
};

class Parser
{
public:
    // Parses a formula in lower case, binding its names through `names`. False on a syntax
    // error or unbalanced brackets; errorText() then says what was wrong.
    bool parse(std::u16string_view text, const NameBinding &names);

    // The formula last parsed; the buffers keep their capacity from one parse to the next.
    const Tree &tree() const { return m_tree; }
    const QString &errorText() const { return m_scanner.errorText(); }

private:
    const Token &token() const { return m_scanner.token(); }
    void next() { m_scanner.next(); }

    std::int32_t parseExpression();
    std::int32_t parseTerm();
    std::int32_t parseFactor();
    std::int32_t parseExponent();
    std::int32_t parseOperand();

    std::int32_t addLeaf();
    std::int32_t addUnary(Kind kind, std::int32_t child);
    std::int32_t addRun(Kind kind, std::size_t mark);

    Scanner m_scanner;
    std::int32_t m_depth = 0;
    std::int32_t m_nesting = 0;
    Tree m_tree;
    std::vector<Child> m_pending; // operands of the runs being parsed
};

} // namespace calc
