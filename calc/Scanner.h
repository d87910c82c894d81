#pragma once

// The scanner of the formula language: the tokens of a formula's text (in lower case), each
// name bound to its index in the value table as it is read.

#include "calc/CalcClass.h"
#include "calc/Kind.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace calc {

// Formulas and names compare in lower case, of the ASCII letters only.
inline char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// The names a formula may use: a list of the evaluator's own, where the first of names equal
// in lower case counts, or a lookup kept elsewhere.
class NameBinding
{
public:
    void setList(const QStringList &names);
    // nullptr: no names at all.
    void setLookup(const NameLookup *lookup);

    // The index of a name in lower case, or -1.
    std::int32_t indexOf(std::u16string_view lowerName) const
    {
        if (m_lookup)
            return m_lookup->indexOf(lowerName);
        const auto found = m_index.find(lowerName);
        return found == m_index.end() ? -1 : found->second;
    }

private:
    std::vector<std::u16string> m_lowerNames;
    // The views point into m_lowerNames, which is not touched again until the next list.
    std::unordered_map<std::u16string_view, std::int32_t> m_index;
    const NameLookup *m_lookup = nullptr;
};

struct Token
{
    Kind kind = KindEnd;
    std::int32_t index = -1; // of a variable
    qsizetype start = 0; // of a number's text
    qsizetype length = 0;
};

class Scanner
{
public:
    // Starts before the first token of `text`; the text and the names must outlive the scan.
    void start(std::u16string_view text, const NameBinding &names);
    // Moves to the next token.
    void next();

    const Token &token() const { return m_token; }
    // The kind of the token before the current one; KindEnd at the start.
    Kind previousKind() const { return m_previousKind; }
    // The text of the current token, which is a number.
    std::u16string_view numberText() const
    {
        return {m_text.data() + m_token.start, std::size_t(m_token.length)};
    }

    // Gives up on the formula: the current token becomes KindError and the rest of the text
    // is passed over. The first failure's text is kept (by default "formula error").
    void fail(const char *text = nullptr);
    bool failed() const { return m_failed; }
    const QString &errorText() const { return m_errorText; }

private:
    void scanNumber(qsizetype start);
    void scanName(qsizetype start);

    std::u16string_view m_text;
    const NameBinding *m_names = nullptr;
    qsizetype m_position = 0;
    Token m_token;
    Kind m_previousKind = KindEnd;
    Kind m_lastKind = KindEnd;
    bool m_failed = false;
    QString m_errorText;
};

} // namespace calc
