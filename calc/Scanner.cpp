/*
 * Splits formula text into tokens one at a time for the parser and binds names to indices. next
 * skips spaces, then reads a one-character operator, a minus, a number or a name. It also keeps
 * the kind of the token before the current one, which the parser uses for its sign rule.
 * NameBinding holds either a lower-cased list indexed by position or a lookup, never both. The
 * first error keeps its message and moves the position to the end, so every later token is
 * KindEnd.
 */
#include "calc/Scanner.h"

#include <array>

namespace calc {

namespace {

// The message for a general syntax error, used when fail is given no text.
const char *const kFormulaError = "公式错误";
// The message for a number literal that is malformed.
const char *const kNumberError = "错误的号码？";

struct FunctionName
{
    std::u16string_view name;
    Kind kind;
};

// Names are compared exactly and only after the whole name is scanned, so "sqr" never matches the
// start of "sqrt". Several spellings give one kind, such as "log" and "ln". A name found here is
// always a function, so a bound variable with such a name cannot be used.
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
// Both cases are accepted in names, but the function table holds only lower-case spellings.
bool isLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isNameChar(char16_t c)
{
    return isLetter(c) || isDigit(c) || c == u'_';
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

} // namespace

void NameBinding::setList(const QStringList &names)
{
    m_lookup = nullptr;
    m_index.clear();
    m_lowerNames.clear();
    m_lowerNames.reserve(std::size_t(names.size()));
    for (const QString &name : names) {
        std::u16string lower(
            reinterpret_cast<const char16_t *>(name.constData()), std::size_t(name.size()));
        for (char16_t &c : lower)
            c = asciiLower(c);
        m_lowerNames.push_back(std::move(lower));
    }
    m_index.reserve(m_lowerNames.size());
    // try_emplace keeps the first index of a repeated name: "A" and "a" both lower to "a", which
    // binds to 0.
    for (std::size_t i = 0; i < m_lowerNames.size(); ++i)
        m_index.try_emplace(m_lowerNames[i], std::int32_t(i));
}

void NameBinding::setLookup(const NameLookup *lookup)
{
    m_lookup = lookup;
    m_index.clear();
    m_lowerNames.clear();
}

void Scanner::start(std::u16string_view text, const NameBinding &names)
{
    m_text = text;
    m_names = &names;
    m_position = 0;
    m_previousKind = KindEnd;
    m_lastKind = KindEnd;
    m_failed = false;
    m_errorText.clear();
}

void Scanner::next()
{
    const qsizetype size = qsizetype(m_text.size());
    const char16_t *text = m_text.data();
    // Only the space character is skipped; a tab reaches fail.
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
            fail();
        }
    }
    // m_previousKind becomes the kind before the token just read, which parseTerm checks to allow
    // a leading sign.
    m_previousKind = m_lastKind;
    m_lastKind = m_token.kind;
}

void Scanner::scanNumber(qsizetype start)
{
    const qsizetype size = qsizetype(m_text.size());
    const char16_t *text = m_text.data();
    qsizetype p = start;
    if (text[p] == u'-')
        ++p;
    while (p < size && isDigit(text[p]))
        ++p;
    // A point must be followed by a digit, so "5." fails with the number message. ".5" never
    // reaches here and fails in next.
    if (p < size && text[p] == u'.') {
        ++p;
        if (p >= size || !isDigit(text[p]))
            return fail(kNumberError);
        while (p < size && isDigit(text[p]))
            ++p;
    }
    // Only a lower-case "e" starts an exponent, and it needs digits, so "1e" and "1e+" fail.
    if (p < size && text[p] == u'e') {
        ++p;
        if (p < size && (text[p] == u'+' || text[p] == u'-'))
            ++p;
        if (p >= size || !isDigit(text[p]))
            return fail(kNumberError);
        while (p < size && isDigit(text[p]))
            ++p;
    }
    m_position = p;
    m_token.kind = KindNumber;
    m_token.start = start;
    m_token.length = p - start;
}

void Scanner::scanName(qsizetype start)
{
    const qsizetype size = qsizetype(m_text.size());
    const char16_t *text = m_text.data();
    // The first character was already checked by next to be a letter or "_".
    qsizetype p = start + 1;
    while (p < size && isNameChar(text[p]))
        ++p;
    m_position = p;
    const std::u16string_view name(text + start, std::size_t(p - start));
    for (const FunctionName &f : kFunctions) {
        if (f.name == name) {
            m_token.kind = f.kind;
            return;
        }
    }
    m_token.kind = KindVariable;
    m_token.index = m_names->indexOf(name);
}

void Scanner::fail(const char *text)
{
    if (!m_failed)
        m_errorText = QString::fromUtf8(text ? text : kFormulaError);
    m_failed = true;
    m_token.kind = KindError;
    // Jumping to the end makes every later next return KindEnd, so the parser unwinds without
    // further errors.
    m_position = qsizetype(m_text.size());
}

} // namespace calc
