/*
 * Checks and reads BVBS records with one scanner. scanRecord walks a record's text once and
 * reports its group, blocks, fields and checksum to a sink. That sink is either RecordChecker,
 * which gathers every fault into a Reasons list, or RecordReader, which keeps the fields and only
 * the first fault. checkBvbs splits a file into lines, skips blank ones, and checks each line's
 * bytes, fields and ending before handing the result on. Each problem is passed as a lambda and
 * worded only if it is kept.
 */
#include "machine/BvbsCheck.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>

using namespace Qt::Literals::StringLiterals;

namespace machine {

namespace {

bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool isLower(char c)
{
    return c >= 'a' && c <= 'z';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A number as the format writes one: an optional minus, digits, and optionally a point and
// more digits; no exponent, no comma. Twelve whole digits (a thousand kilometres in mm) are
// more than any bar needs and keep every sum of a record finite.
std::optional<double> numberValue(QByteArrayView text)
{
    // The minus is skipped before whole digits are counted, so "-" alone has no whole digits and
    // is refused.
    qsizetype i = text.startsWith('-') ? 1 : 0;
    const qsizetype wholeStart = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    const qsizetype whole = i - wholeStart;
    // For example, "1234567890123" has 13 whole digits and is refused, and so is ".5".
    if (whole == 0 || whole > 12)
        return std::nullopt;
    if (i < text.size() && text[i] == '.') {
        const qsizetype fractionStart = ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        // "12." with nothing after the point is refused.
        if (i == fractionStart)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    double value = 0;
    // from_chars reads the text without regard to locale, so a point is always the decimal
    // separator.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

QString hexDigits(unsigned char u)
{
    // Two upper-case hex digits, zero-padded: 10 gives "0A".
    return u"%1"_s.arg(u, 2, 16, QChar(u'0')).toUpper();
}

// A value from the file as a reason shows it: printable ASCII as it is, every other byte
// and the separator ';' as \xHH, cut short after 24 characters.
QString shown(QByteArrayView value)
{
    constexpr qsizetype kShown = 24;
    QString text;
    for (qsizetype i = 0; i < std::min(value.size(), kShown); ++i) {
        const auto u = static_cast<unsigned char>(value[i]);
        if (u < 0x20 || u > 0x7e || u == ';')
            text += u"\\x"_s + hexDigits(u);
        else
            text += QChar(u);
    }
    if (value.size() > kShown)
        text += u"..."_s;
    return text;
}

QString quoted(QByteArrayView value)
{
    return u'"' + shown(value) + u'"';
}

QString hexByte(char c)
{
    return u"0x"_s + hexDigits(static_cast<unsigned char>(c));
}

QString millimetres(double value)
{
    return QString::fromLatin1(bvbsNumber(value, 1)) + u" mm"_s;
}

// Collects a record's reasons; past MaxBvbsReasons only their count is kept, so that a
// damaged line of any length gives a line of output of bounded length. A reason comes as
// the function that words it, called only when it is kept: a line of millions of faults
// is counted, not worded.
class Reasons
{
public:
    template<typename Words>
    void add(Words &&words)
    {
        // The reasons after the first MaxBvbsReasons are only counted, so take returns at most one
        // more entry than that limit.
        if (m_list.size() < MaxBvbsReasons)
            m_list << words();
        else
            ++m_more;
    }
    QStringList take()
    {
        if (m_more > 0)
            m_list << u"and %1 more reasons"_s.arg(m_more);
        // Reset so that a second take does not repeat the count; m_list is left moved-from.
        m_more = 0;
        return std::move(m_list);
    }

private:
    QStringList m_list;
    qsizetype m_more = 0;
};

// Walks a record's text once, telling `sink` of its group name, its blocks, its fields and
// its checksum block, and of every place where the text is not group@ followed by blocks of
// letter-value-@ fields (each problem as a function that words it). After a malformed stretch the
// walk goes on behind the next '@'. Columns are 1-based.
template<typename Sink>
void scanRecord(QByteArrayView text, Sink &sink)
{
    // The group name is everything before the first '@' and may be empty.
    const qsizetype at = text.indexOf('@');
    if (at < 0) {
        sink.problem([&] { return u"no @ after the group name"_s; });
        return;
    }
    sink.group(text.first(at));
    qsizetype pos = at + 1;
    char block = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        const qsizetype column = pos + 1;
        // A 'C' met where a field or block letter would stand ends the walk as the checksum block.
        // pos + 1 is the count of characters through that 'C'.
        if (c == 'C') {
            const qsizetype end = text.indexOf('@', pos + 1);
            const qsizetype valueEnd = end < 0 ? text.size() : end;
            sink.checksum(text.sliced(pos + 1, valueEnd - pos - 1), pos + 1, column);
            if (end < 0)
                sink.problem([&] { return u"checksum not ended by @"_s; });
            else if (end + 1 < text.size())
                sink.problem(
                    [&] { return u"text after the checksum at column %1"_s.arg(end + 2); });
            return;
        }
        if (isUpper(c)) {
            block = c;
            sink.block(c, column);
            ++pos;
            // 'C' counts as upper-case too, so "GC" reports G as holding no field.
            if (pos == text.size() || isUpper(text[pos]))
                sink.problem([&] {
                    return u"block %1 at column %2 holds no field"_s.arg(QChar(c)).arg(column);
                });
            continue;
        }
        if (isLower(c)) {
            // A value runs to the next '@', so it may hold any other byte, upper-case letters
            // included.
            const qsizetype end = text.indexOf('@', pos + 1);
            if (end < 0) {
                sink.problem([&] {
                    return u"field %1 at column %2 not ended by @"_s.arg(QChar(c)).arg(column);
                });
                // Without a later '@' nothing after this can be split, so the walk stops.
                return;
            }
            sink.field(block, c, text.sliced(pos + 1, end - pos - 1), column);
            pos = end + 1;
            continue;
        }
        if (c == '@') {
            // For example, "@@" gives one empty field at the second '@'.
            sink.problem([&] { return u"empty field at column %1"_s.arg(column); });
            ++pos;
            continue;
        }
        // Any other byte, such as a digit, where a letter should stand; the walk skips past the
        // next '@'.
        sink.problem([&] { return u"field without its letter at column %1"_s.arg(column); });
        const qsizetype end = text.indexOf('@', pos + 1);
        pos = end < 0 ? text.size() : end + 1;
    }
}

enum class Group { Bar2D, Bar3D, Helix, Other };

Group groupOf(QByteArrayView name)
{
    if (name == "BF2D")
        return Group::Bar2D;
    if (name == "BF3D")
        return Group::Bar3D;
    if (name == "BFWE")
        return Group::Helix;
    return Group::Other;
}

// "BF" and two of A–Z or 0–9; "bf2d" and "BF2" are refused.
bool isGroupName(QByteArrayView name)
{
    return name.size() == 4 && name.startsWith("BF")
        && std::all_of(
            name.begin() + 2, name.end(), [](char c) { return isUpper(c) || isDigit(c); });
}

// The checks of one record, fed by scanRecord. The bar shapes (BF2D, BF3D, BFWE) are held
// to their full header and block order; other groups (meshes, girders) only to a header
// first, readable numbers and the checksum.
class RecordChecker
{
public:
    // The checker keeps views of the text and a reference to the reasons, so both must outlive it.
    RecordChecker(QByteArrayView text, BvbsLengths lengths, Reasons &reasons)
        : m_text(text)
        , m_lengths(lengths)
        , m_reasons(reasons)
    {
    }

    template<typename Words>
    void problem(Words &&words)
    {
        m_reasons.add(words);
    }

    void group(QByteArrayView name)
    {
        // Set before validation, so an empty or malformed name becomes Other and gets only the
        // lighter checks.
        m_group = groupOf(name);
        if (name.isEmpty())
            problem([&] { return u"group name missing"_s; });
        else if (!isGroupName(name))
            problem([&] {
                return u"group %1 is not BF and two letters or digits"_s.arg(quoted(name));
            });
    }

    void block(char letter, qsizetype column)
    {
        // A new block closes any leg, arc or turns still waiting in a previous G block.
        endGeometry();
        m_block = letter;
        if (letter == 'H')
            m_hasHeader = true;
        // Each block must rank above all before it in HGMP. For example, H G H reports "block H
        // out of order", and m_blockRank stays at G's 1.
        if (isBarShape()) {
            constexpr QByteArrayView kOrder = "HGMP";
            const qsizetype rank = kOrder.indexOf(letter);
            if (rank < 0)
                problem([&] {
                    return u"unknown block %1 at column %2"_s.arg(QChar(letter)).arg(column);
                });
            else if (rank == m_blockRank)
                problem([&] { return u"block %1 twice"_s.arg(QChar(letter)); });
            else if (rank < m_blockRank)
                problem([&] { return u"block %1 out of order"_s.arg(QChar(letter)); });
            m_blockRank = std::max(m_blockRank, rank);
        } else if (letter == 'H' && m_blocks > 0) {
            problem([&] { return u"header block H not first"_s; });
        }
        ++m_blocks;
    }

    void field(char block, char key, QByteArrayView value, qsizetype column)
    {
        if (block == 0) {
            // Reported once per record, however many fields stand outside a block.
            if (!m_fieldOutside)
                problem([&] {
                    return u"field %1 at column %2 before any block"_s.arg(QChar(key)).arg(column);
                });
            m_fieldOutside = true;
        } else if (block == 'H') {
            headerField(key, value);
        } else if (block == 'G' && (m_group == Group::Bar2D || m_group == Group::Helix)) {
            geometryField(key, value);
        } else if (block == 'G' && !numberValue(value)) {
            // Other shapes' geometry is not paired or summed, but it is numbers all the same.
            problem([&] { return u"geometry %1 %2 is not a number"_s.arg(QChar(key), quoted(value)); });
        }
    }

    void checksum(QByteArrayView value, qsizetype throughC, qsizetype)
    {
        endGeometry();
        m_hasChecksum = true;
        // Summed over exactly the span through 'C' that encodeRecord summed.
        const int expected = bvbsChecksum(m_text.first(throughC));
        // At most nine digits keeps toInt within an int, since 999999999 fits; a longer or signed
        // value counts as not a number.
        const bool digits = !value.isEmpty() && value.size() <= 9
            && std::all_of(value.begin(), value.end(), isDigit);
        if (!digits)
            problem([&] {
                return u"checksum %1 is not a number, expected %2"_s.arg(quoted(value))
                    .arg(expected);
            });
        else if (value.toInt() != expected)
            problem([&] { return u"checksum %1, expected %2"_s.arg(value.toInt()).arg(expected); });
    }

    void finish()
    {
        endGeometry();
        // Without a header, each field would be missing, so only that one reason is given.
        if (!m_hasHeader) {
            problem([&] { return u"header block H missing"_s; });
        } else if (isBarShape()) {
            // Bit i of m_headerSeen stands for HeaderFields[i]; all eleven fit in an unsigned.
            for (int i = 0; HeaderFields[i] != 0; ++i) {
                if (!(m_headerSeen & (1u << i)))
                    problem(
                        [&] { return u"header field %1 missing"_s.arg(QChar(HeaderFields[i])); });
            }
        }
        if (!m_hasChecksum)
            problem([&] { return u"checksum block C missing"_s; });
        // Runs last, after endGeometry has closed any pending pair.
        if (m_lengths == BvbsLengths::Legs)
            checkLength();
    }

private:
    bool isBarShape() const { return m_group != Group::Other; }

    void headerField(char key, QByteArrayView value)
    {
        // strchr finds the terminating NUL when key is 0, hence the separate test.
        const char *found = std::strchr(HeaderFields, key);
        if (key == 0 || found == nullptr)
            return; // a field of the header that this check does not know
        const int position = int(found - HeaderFields);
        const unsigned bit = 1u << position;
        // Only a key's first occurrence is order-checked and read as a number.
        if (m_headerSeen & bit) {
            problem([&] { return u"header field %1 twice"_s.arg(QChar(key)); });
            return;
        }
        // For example, j r p i: p takes position 3, then i at 2 is out of order.
        if (isBarShape() && position < m_headerPosition)
            problem([&] { return u"header field %1 out of order"_s.arg(QChar(key)); });
        m_headerSeen |= bit;
        m_headerPosition = std::max(m_headerPosition, position);
        headerNumber(key, value);
    }

    // Length, count and diameter say what the bar is; weight and mandrel may be left empty.
    void headerNumber(char key, QByteArrayView value)
    {
        // Only these five are numbers; j, r, i, p, g and v are text and not checked here.
        if (!QByteArrayView("lneds").contains(key))
            return;
        if (value.isEmpty()) {
            // An empty e or s is accepted, and for other groups an empty l, n or d is too.
            if (isBarShape() && QByteArrayView("lnd").contains(key))
                problem([&] { return u"header %1 is empty"_s.arg(QChar(key)); });
            return;
        }
        const std::optional<double> number = numberValue(value);
        if (!number)
            problem(
                [&] { return u"header %1 %2 is not a number"_s.arg(QChar(key), quoted(value)); });
        else if (*number < 0)
            problem([&] { return u"header %1%2 is negative"_s.arg(QChar(key), shown(value)); });
        else if (key == 'n' && std::floor(*number) != *number)
            problem([&] { return u"header n %1 is not a whole number"_s.arg(quoted(value)); });
        else if (key == 'l')
            m_length = *number;
    }

    // Legs and arcs each take the angle after them, helix zones their pitch.
    void geometryField(char key, QByteArrayView value)
    {
        // Other keys close any pending pair and are otherwise ignored.
        if (!QByteArrayView("lwrng").contains(key)) {
            endPair();
            return;
        }
        const std::optional<double> number = numberValue(value);
        if (!number) {
            problem(
                [&] { return u"geometry %1 %2 is not a number"_s.arg(QChar(key), quoted(value)); });
            // The value still takes part in pairing as 0, so order faults show, but the length sum
            // is then skipped.
            m_geometryReadable = false;
        }
        const double v = number.value_or(0);
        if (key == 'w' && (m_pending == 'l' || m_pending == 'r')) {
            // A bend folds a bar back onto itself at 180 degrees; an arc closes at 360.
            const double most = m_pending == 'l' ? 180 : 360;
            if (std::abs(v) > most)
                problem([&] {
                    return u"%1 angle w%2 beyond %3 degrees"_s.arg(
                        m_pending == 'l' ? u"bend"_s : u"arc"_s, shown(value),
                        QString::number(most));
                });
            // Arc length is radius times angle in radians, counted only for BF2D: r100 w90 adds
            // 100·90·π/180 ≈ 157.1 mm.
            if (m_pending == 'r' && m_group == Group::Bar2D)
                m_arcs += m_pendingValue * std::abs(v) * std::numbers::pi / 180;
            m_pending = 0;
            return;
        }
        if (key == 'g' && m_pending == 'n') {
            // Each turn is the hypotenuse of circumference and pitch, using the latest r (0 if
            // none). For example, r50 n2 g30 gives 2·√(314.16² + 30²) ≈ 631.2 mm.
            const double circumference = 2 * std::numbers::pi * m_radius;
            m_helix += m_pendingValue * std::sqrt(circumference * circumference + v * v);
            m_pending = 0;
            return;
        }
        // Any other key first closes the pending one, so "l l" reports the first leg as lacking an
        // angle.
        endPair();
        if (key == 'w')
            problem(
                [&] { return u"angle w%1 without a leg or arc before it"_s.arg(shown(value)); });
        else if (key == 'g')
            problem([&] { return u"pitch g%1 without turns n before it"_s.arg(shown(value)); });
        else {
            m_pending = key;
            m_pendingText = value;
            m_pendingValue = v;
            // A leg counts toward the sum even if its angle never comes.
            if (key == 'l')
                m_legs += v;
            else if (key == 'r')
                m_radius = v;
            m_hasShape = true;
        }
    }

    void endPair()
    {
        if (m_pending == 'l')
            problem(
                [&] { return u"leg l%1 without an angle w after it"_s.arg(shown(m_pendingText)); });
        else if (m_pending == 'r')
            problem(
                [&] { return u"arc r%1 without an angle w after it"_s.arg(shown(m_pendingText)); });
        else if (m_pending == 'n')
            problem([&] {
                return u"turns n%1 without a pitch g after it"_s.arg(shown(m_pendingText));
            });
        m_pending = 0;
    }

    void endGeometry()
    {
        // m_block is cleared, so a later call (finish after checksum) does not report the same
        // pair twice.
        if (m_block == 'G')
            endPair();
        m_block = 0;
    }

    void checkLength()
    {
        // Skipped when there is no geometry, an unreadable geometry value, or no usable l.
        if (!m_hasShape || !m_geometryReadable || !m_length)
            return;
        const double length = *m_length;
        // For example, l 5000 gives 5 mm, and l 400 gives 1 mm.
        const double tolerance = bvbsLengthTolerance(length);
        if (m_group == Group::Bar2D) {
            const double sum = m_legs + m_arcs;
            // For example, legs 1000 + 2000 plus a 157.1 arc make 3157.1 against l 3160. The
            // difference of 2.9 lies within 3.16, so there is no reason.
            if (std::abs(sum - length) > tolerance)
                problem([&] {
                    return u"legs add up to %1, l is %2"_s.arg(
                        millimetres(sum), millimetres(length));
                });
        } else if (m_group == Group::Helix) {
            // Straight ends beyond the helix are part of l, so a shorter helix is sound.
            const double sum = m_helix + m_legs;
            // Checked only one way: a helix shorter than l passes.
            if (sum > length + tolerance)
                problem([&] {
                    return u"%1 %2 longer than l %3"_s.arg(
                        m_legs > 0 ? u"helix and legs"_s : u"helix"_s, millimetres(sum),
                        millimetres(length));
                });
        }
    }

    QByteArrayView m_text;
    BvbsLengths m_lengths;
    Reasons &m_reasons;
    Group m_group = Group::Other;
    char m_block = 0;
    int m_blocks = 0;
    qsizetype m_blockRank = -1;
    bool m_hasHeader = false;
    bool m_hasChecksum = false;
    bool m_fieldOutside = false;
    unsigned m_headerSeen = 0;
    int m_headerPosition = -1;
    std::optional<double> m_length;
    char m_pending = 0; // 'l', 'r' or 'n' waiting for its angle or pitch
    // Views into the record text, valid only while the check runs.
    QByteArrayView m_pendingText;
    double m_pendingValue = 0;
    bool m_hasShape = false;
    bool m_geometryReadable = true;
    double m_legs = 0;
    double m_arcs = 0;
    double m_helix = 0;
    double m_radius = 0;
};

// What holds for a record's bytes whatever its fields: its length and its characters.
void checkCharacters(QByteArrayView record, Reasons &reasons)
{
    // Counted without the line ending; for example, 1001 characters are one too many.
    if (record.size() > MaxRecordLength)
        reasons.add(
            [&] { return u"%1 characters, at most %2"_s.arg(record.size()).arg(MaxRecordLength); });
    qsizetype nonAscii = 0;
    qsizetype control = 0;
    qsizetype firstNonAscii = -1;
    qsizetype firstControl = -1;
    for (qsizetype i = 0; i < record.size(); ++i) {
        const auto u = static_cast<unsigned char>(record[i]);
        // Bytes above 0x7f and control bytes are counted apart, and only the first position of
        // each is named, as in "non-ASCII byte 0x80 at column 5 and 2 more".
        if (u > 0x7f) {
            if (nonAscii++ == 0)
                firstNonAscii = i;
        } else if (u < 0x20 || u == 0x7f) {
            if (control++ == 0)
                firstControl = i;
        }
    }
    const auto more
        = [](qsizetype count) { return count > 1 ? u" and %1 more"_s.arg(count - 1) : QString(); };
    if (nonAscii > 0)
        reasons.add([&] {
            return u"non-ASCII byte %1 at column %2%3"_s.arg(
                hexByte(record[firstNonAscii]), QString::number(firstNonAscii + 1), more(nonAscii));
        });
    if (control > 0)
        reasons.add([&] {
            return u"control character %1 at column %2%3"_s.arg(
                hexByte(record[firstControl]), QString::number(firstControl + 1), more(control));
        });
}

void checkRecord(QByteArrayView record, BvbsLengths lengths, Reasons &reasons)
{
    // Byte faults come before the structural ones in the list.
    checkCharacters(record, reasons);
    RecordChecker checker(record, lengths, reasons);
    scanRecord(record, checker);
    // Needed after the scan: it closes pending pairs and reports missing header fields, a missing
    // checksum and the length sum.
    checker.finish();
}

bool isBlank(QByteArrayView line)
{
    // An empty line is blank too, since all_of holds on an empty range.
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// Gathers what readBvbsRecord hands back; the first problem ends the reading.
class RecordReader
{
public:
    template<typename Words>
    void problem(Words &&words)
    {
        // Only the first problem is kept; later ones are not even worded.
        if (m_problem.isEmpty())
            m_problem = words();
    }
    void group(QByteArrayView name) { m_fields.group = name.toByteArray(); }
    void block(char, qsizetype) { }
    void field(char block, char key, QByteArrayView value, qsizetype column)
    {
        if (block == 0)
            problem([&] {
                return u"field %1 at column %2 before any block"_s.arg(QChar(key)).arg(column);
            });
        else if (block == 'H' && !m_fields.header.contains(key))
            m_fields.header.insert(key, value.toByteArray());
        else if (block == 'G') {
            const std::optional<double> number = numberValue(value);
            if (!number)
                problem([&] {
                    return u"geometry %1 %2 is not a number"_s.arg(QChar(key), quoted(value));
                });
            // An unreadable value is stored as 0, but take then returns nothing anyway.
            m_fields.geometry.push_back({key, number.value_or(0)});
        }
    }
    void checksum(QByteArrayView value, qsizetype, qsizetype)
    {
        m_hasChecksum = true;
        const bool digits = !value.isEmpty() && value.size() <= 9
            && std::all_of(value.begin(), value.end(), isDigit);
        if (!digits)
            problem([&] { return u"checksum %1 is not a number"_s.arg(quoted(value)); });
        m_fields.checksum = digits ? value.toInt() : 0;
    }

    std::optional<BvbsFields> take(QString *why)
    {
        // Tested here because scanRecord calls checksum only when it meets a 'C'.
        if (!m_hasChecksum)
            problem([&] { return u"checksum block C missing"_s; });
        if (why)
            *why = m_problem;
        if (!m_problem.isEmpty())
            return std::nullopt;
        // Moves the fields out, so take gives a result only once.
        return std::move(m_fields);
    }

private:
    BvbsFields m_fields;
    QString m_problem;
    bool m_hasChecksum = false;
};

} // namespace

double bvbsLengthTolerance(double length)
{
    // For example, 400 mm gives 1 mm, and 5000 mm gives 5 mm.
    return std::max(1.0, std::abs(length) * 0.001);
}

QStringList checkBvbsRecord(QByteArrayView record, BvbsLengths lengths)
{
    Reasons reasons;
    checkRecord(record, lengths, reasons);
    return reasons.take();
}

qsizetype checkBvbs(QByteArrayView file, BvbsLengths lengths,
    const std::function<void(const BvbsRecordCheck &)> &each)
{
    qsizetype records = 0;
    qsizetype line = 0;
    qsizetype pos = 0;
    while (pos < file.size()) {
        ++line;
        qsizetype end = pos;
        // A line ends at CR or LF, so a CR LF pair is one ending and a lone CR or LF is another.
        while (end < file.size() && file[end] != '\r' && file[end] != '\n')
            ++end;
        const QByteArrayView text = file.sliced(pos, end - pos);
        QString ending;
        if (end == file.size()) {
            ending = u"not ended by CR LF at the end of the file"_s;
            pos = end;
        } else if (file[end] == '\r' && end + 1 < file.size() && file[end + 1] == '\n') {
            pos = end + 2;
        } else {
            ending = file[end] == '\r' ? u"ended by CR without LF"_s : u"ended by LF without CR"_s;
            pos = end + 1;
        }
        // Blank lines still advance the line number, so reported lines match an editor's.
        if (isBlank(text))
            continue;
        Reasons reasons;
        checkRecord(text, lengths, reasons);
        if (!ending.isEmpty())
            reasons.add([&] { return ending; });
        // `each` is called at once for each record, before the next line is read.
        each(BvbsRecordCheck {line, reasons.take()});
        ++records;
    }
    return records;
}

std::vector<BvbsRecordCheck> checkBvbs(QByteArrayView file, BvbsLengths lengths)
{
    std::vector<BvbsRecordCheck> checks;
    checkBvbs(file, lengths, [&checks](const BvbsRecordCheck &check) { checks.push_back(check); });
    return checks;
}

std::optional<BvbsFields> readBvbsRecord(QByteArrayView record, QString *why)
{
    RecordReader reader;
    scanRecord(record, reader);
    // A single pass; the reader stops wording problems after the first but still collects fields
    // until the text ends.
    return reader.take(why);
}

} // namespace machine
