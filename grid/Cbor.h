#pragma once

// The CBOR items of the grid stream, read and written straight from and into a byte array:
// definite lengths, every integer and length head in its shortest form.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace grid {

// Writes CBOR items straight into a byte array, each in its shortest form, as the
// standard's deterministic encoding has them. A general writer through a QIODevice costs
// more than the cells themselves on a long sheet.
class CborOut
{
public:
    explicit CborOut(QByteArray &bytes)
        : m_bytes(bytes)
    {
    }
    void reserve(qsizetype size)
    {
        if (size > m_bytes.size())
            m_bytes.resize(size);
    }
    // Cuts the array to what was written; call once at the end.
    void finish() { m_bytes.resize(m_used); }

    void startArray(quint64 length) { head(4, length); }
    void startMap(quint64 length) { head(5, length); }
    void endArray() { }
    void endMap() { }
    void append(quint64 value) { head(0, value); }
    void append(qint64 value)
    {
        if (value >= 0)
            head(0, quint64(value));
        else
            head(1, quint64(-1 - value));
    }
    void append(int value) { append(qint64(value)); }
    void append(bool value) { *room(1) = char(value ? 0xf5 : 0xf4); }
    void append(const QByteArray &bytes)
    {
        head(2, quint64(bytes.size()));
        std::memcpy(room(bytes.size()), bytes.constData(), size_t(bytes.size()));
    }
    void append(QStringView text)
    {
        // Cell texts are mostly numbers: plain ASCII needs no conversion.
        const char16_t *p = text.utf16();
        const qsizetype n = text.size();
        qsizetype i = 0;
        while (i < n && p[i] < 0x80)
            ++i;
        if (i < n) {
            const QByteArray utf8 = text.toUtf8();
            head(3, quint64(utf8.size()));
            std::memcpy(room(utf8.size()), utf8.constData(), size_t(utf8.size()));
            return;
        }
        head(3, quint64(n));
        char *out = room(n);
        for (i = 0; i < n; ++i)
            out[i] = char(p[i]);
    }
    void append(const QString &text) { append(QStringView(text)); }

private:
    char *room(qsizetype n)
    {
        if (m_bytes.size() - m_used < n)
            m_bytes.resize(std::max(m_bytes.size() * 2, m_used + n + 4096));
        char *at = m_bytes.data() + m_used;
        m_used += n;
        return at;
    }
    void head(unsigned major, quint64 value)
    {
        const auto m = char(major << 5);
        if (value < 24) {
            *room(1) = char(m | char(value));
            return;
        }
        const int size = value <= 0xff ? 1 : value <= 0xffff ? 2 : value <= 0xffffffffu ? 4 : 8;
        char *b = room(1 + size);
        *b++ = char(m | (size == 1 ? 24 : size == 2 ? 25 : size == 4 ? 26 : 27));
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
            *b++ = char(value >> shift);
    }

    QByteArray &m_bytes;
    qsizetype m_used = 0;
};

// Strict UTF-8 to UTF-16: false on anything a conforming decoder would refuse (overlong
// forms, surrogates, code points beyond U+10FFFF, cut sequences).
bool decodeUtf8(const char *bytes, qsizetype size, std::u16string &out);

// Reads the CBOR items CborOut produces, straight from the bytes: definite lengths only (an
// indefinite one is reported as a length not known), every head checked against the bytes
// that are left. The interface follows what the grid reader needs.
class CborIn
{
public:
    explicit CborIn(const QByteArray &bytes);

    bool failed() const { return !m_error.isEmpty(); }
    QString errorText() const { return m_error; }
    qint64 currentOffset() const { return qint64(m_at - m_begin); }

    bool isUnsignedInteger() const { return m_item && m_major == 0; }
    bool isNegativeInteger() const { return m_item && m_major == 1; }
    bool isByteArray() const { return m_item && m_major == 2 && m_known; }
    bool isString() const { return m_item && m_major == 3 && m_known; }
    bool isArray() const { return m_item && m_major == 4; }
    bool isMap() const { return m_item && m_major == 5; }
    bool isBool() const { return m_item && m_major == 7 && (m_minor == 20 || m_minor == 21); }
    bool isLengthKnown() const { return m_known; }
    quint64 toUnsignedInteger() const { return m_argument; }
    quint64 negativeArgument() const { return m_argument; } // the value is -1 - this
    bool toBool() const { return m_minor == 21; }
    quint64 length() const { return m_argument; }

    // Past a number or a bool.
    bool next()
    {
        if (!m_item || (m_major >= 2 && m_major <= 5))
            return false;
        consume(m_head);
        return true;
    }
    // The payload of the current byte or text string, which is then passed.
    bool takeString(const char *&data, qsizetype &size)
    {
        if (!m_item || (m_major != 2 && m_major != 3) || !m_known)
            return false;
        if (m_argument > quint64(m_end - m_head))
            return setError(QStringLiteral("字符串超出数据末尾"));
        data = reinterpret_cast<const char *>(m_head);
        size = qsizetype(m_argument);
        consume(m_head + size);
        return true;
    }
    bool enterContainer()
    {
        if (!m_item || (m_major != 4 && m_major != 5) || !m_known)
            return false;
        if (m_depth >= 0)
            --m_left[size_t(m_depth)];
        if (++m_depth >= int(std::size(m_left)))
            return setError(QStringLiteral("嵌套过深"));
        m_left[size_t(m_depth)] = m_major == 5 ? m_argument * 2 : m_argument;
        m_at = m_head;
        parseHead();
        return !failed();
    }
    bool hasNext() const { return m_depth >= 0 && m_left[size_t(m_depth)] > 0; }
    bool leaveContainer()
    {
        if (m_depth < 0 || m_left[size_t(m_depth)] > 0)
            return false;
        --m_depth;
        parseHead();
        return !failed();
    }

private:
    // The item at m_at: its major type and argument, or none when the container (or the
    // data) has ended.
    void parseHead()
    {
        m_item = false;
        if (failed() || (m_depth >= 0 && m_left[size_t(m_depth)] == 0))
            return;
        if (m_at == m_end) {
            // Only after a whole top-level item may the data end.
            if (m_depth >= 0 || m_at == m_begin)
                setError(QStringLiteral("数据在第 %1 字节处意外结束").arg(m_end - m_begin));
            return;
        }
        const unsigned char initial = *m_at;
        m_major = initial >> 5;
        m_minor = initial & 31;
        m_known = true;
        const unsigned char *p = m_at + 1;
        if (m_minor < 24) {
            m_argument = m_minor;
        } else if (m_minor <= 27) {
            const int size = 1 << (m_minor - 24);
            if (m_end - p < size) {
                setError(QStringLiteral("数据在第 %1 字节处意外结束").arg(m_end - m_begin));
                return;
            }
            m_argument = 0;
            for (int i = 0; i < size; ++i)
                m_argument = (m_argument << 8) | *p++;
        } else if (m_minor == 31 && m_major >= 2 && m_major <= 5) {
            m_known = false;
            m_argument = 0;
        } else {
            setError(QStringLiteral("无效的数据项（位置 %1）").arg(currentOffset()));
            return;
        }
        m_head = p;
        m_item = true;
    }
    void consume(const unsigned char *to)
    {
        if (m_depth >= 0)
            --m_left[size_t(m_depth)];
        m_at = to;
        parseHead();
    }
    bool setError(const QString &what);

    const unsigned char *m_begin;
    const unsigned char *m_end;
    const unsigned char *m_at; // the current item's head
    const unsigned char *m_head = nullptr; // just past it
    bool m_item = false;
    bool m_known = true;
    unsigned m_major = 0, m_minor = 0;
    quint64 m_argument = 0;
    quint64 m_left[16] = {}; // items left in each open container
    int m_depth = -1;
    QString m_error;
};

} // namespace grid
