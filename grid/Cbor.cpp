/*
 * Decodes strict UTF-8 into UTF-16 and holds the state of a CBOR reader. CborIn reads a QByteArray
 * through begin, end and cursor pointers and parses its first head during construction. setError
 * keeps only the first message and marks that no item is available.
 */
#include "grid/Cbor.h"

namespace grid {

// Any invalid sequence returns false at once, and out then holds only the text decoded before it.
bool decodeUtf8(const char *bytes, qsizetype size, std::u16string &out)
{
    out.clear();
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    const unsigned char *end = p + size;
    while (p < end) {
        const unsigned char b = *p++;
        if (b < 0x80) {
            out.push_back(char16_t(b));
            continue;
        }
        int more = 0;
        char32_t c = 0, least = 0;
        // Lead bytes 0x80 to 0xc1 and 0xf5 to 0xff are refused; 0xc0 and 0xc1 could only start
        // overlong forms.
        if (b >= 0xc2 && b <= 0xdf) {
            more = 1, c = b & 0x1f, least = 0x80;
        } else if (b >= 0xe0 && b <= 0xef) {
            more = 2, c = b & 0x0f, least = 0x800;
        } else if (b >= 0xf0 && b <= 0xf4) {
            more = 3, c = b & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off by the end of the input is refused before any of its continuation
        // bytes are read.
        if (end - p < more)
            return false;
        for (int i = 0; i < more; ++i, ++p) {
            if ((*p & 0xc0) != 0x80)
                return false;
            c = (c << 6) | (*p & 0x3f);
        }
        // This refuses overlong forms, values past U+10FFFF and surrogates; for example, E0 80 80
        // decodes to 0, which is below 0x800.
        if (c < least || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return false;
        if (c >= 0x10000) {
            // For example, U+1F600 gives 0xF600 after subtracting 0x10000, which yields the high
            // unit 0xD83D and the low unit 0xDE00.
            out.push_back(char16_t(0xd800 + ((c - 0x10000) >> 10)));
            out.push_back(char16_t(0xdc00 + ((c - 0x10000) & 0x3ff)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return true;
}

// The pointers point into bytes' data, so that array must stay alive and unchanged for as long as
// this reader is used.
CborIn::CborIn(const QByteArray &bytes)
    : m_begin(reinterpret_cast<const unsigned char *>(bytes.constData()))
    , m_end(m_begin + bytes.size())
    , m_at(m_begin)
{
    parseHead();
}

bool CborIn::setError(const QString &what)
{
    // Only the first error is kept. Returning false lets a caller write return setError(...) in
    // one step.
    if (m_error.isEmpty())
        m_error = what;
    m_item = false;
    return false;
}

} // namespace grid
