/*
 * Rewrites the ToUnicode text maps of a PDF so that glyphs mapped to CJK radical or stroke code
 * points read back as their equivalent ideographs. withIdeographTextMaps reads the cross-reference
 * table found through the last startxref and visits each object in use. For each one, textMapEdit
 * checks for an uncompressed stream that starts with a CMap prologue and passes its data to
 * correctedTextMap, which rewrites bfrange lines through correctedRange and equivalentIdeograph.
 * Each edit replaces a stream's Length value up to the end of its data. The edits are spliced in
 * file order, and then the table entries and the startxref offset are recomputed for the shifted
 * bytes. A file whose layout does not match at any step comes back unchanged.
 */
#include "reports/PdfTextMap.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace reports {

namespace {

// One pair of kEquivalents: a radical or stroke code point, which fits one UTF-16 unit, and its
// ideograph, which may lie beyond the Basic Multilingual Plane and so needs a char32_t.
struct Equivalent
{
    // Key of the binary search in equivalentIdeograph, so kEquivalents must stay ascending by this
    // field.
    char16_t form;
    char32_t ideograph;
};

// Unicode's Equivalent_Unified_Ideograph (EquivalentUnifiedIdeograph.txt of Unicode 15.0,
// © Unicode, Inc.), ranges written out, sorted by the radical or stroke.
// clang-format off
constexpr Equivalent kEquivalents[] = {
    {0x2E81, 0x5382}, {0x2E82, 0x4E5B}, {0x2E83, 0x4E5A}, {0x2E84, 0x4E59}, {0x2E85, 0x4EBB},
    {0x2E86, 0x5182}, {0x2E87, 0x20628}, {0x2E88, 0x5200}, {0x2E89, 0x5202}, {0x2E8A, 0x535C},
    {0x2E8B, 0x353E}, {0x2E8C, 0x5C0F}, {0x2E8D, 0x5C0F}, {0x2E8E, 0x5140}, {0x2E8F, 0x5C23},
    {0x2E90, 0x5C22}, {0x2E91, 0x21BC2}, {0x2E92, 0x5DF3}, {0x2E93, 0x5E7A}, {0x2E94, 0x5F51},
    {0x2E95, 0x2B739}, {0x2E96, 0x5FC4}, {0x2E97, 0x5FC3}, {0x2E98, 0x624C}, {0x2E99, 0x6535},
    {0x2E9B, 0x65E1}, {0x2E9C, 0x65E5}, {0x2E9D, 0x6708}, {0x2E9E, 0x6B7A}, {0x2E9F, 0x6BCD},
    {0x2EA0, 0x6C11}, {0x2EA1, 0x6C35}, {0x2EA2, 0x6C3A}, {0x2EA3, 0x706C}, {0x2EA4, 0x722B},
    {0x2EA5, 0x722B}, {0x2EA6, 0x4E2C}, {0x2EA7, 0x725B}, {0x2EA8, 0x72AD}, {0x2EA9, 0x738B},
    {0x2EAA, 0x24D14}, {0x2EAB, 0x76EE}, {0x2EAC, 0x793A}, {0x2EAD, 0x793B}, {0x2EAE, 0x25AD7},
    {0x2EAF, 0x7CF9}, {0x2EB0, 0x7E9F}, {0x2EB1, 0x7F53}, {0x2EB2, 0x7F52}, {0x2EB3, 0x34C1},
    {0x2EB4, 0x5197}, {0x2EB5, 0x2626B}, {0x2EB6, 0x7F8A}, {0x2EB7, 0x2634C}, {0x2EB8, 0x2634B},
    {0x2EB9, 0x8002}, {0x2EBA, 0x8080}, {0x2EBB, 0x807F}, {0x2EBC, 0x8089}, {0x2EBD, 0x26951},
    {0x2EBE, 0x8279}, {0x2EBF, 0x8279}, {0x2EC0, 0x8279}, {0x2EC1, 0x864E}, {0x2EC2, 0x8864},
    {0x2EC3, 0x8980}, {0x2EC4, 0x897F}, {0x2EC5, 0x89C1}, {0x2EC6, 0x89D2}, {0x2EC7, 0x278B2},
    {0x2EC8, 0x8BA0}, {0x2EC9, 0x8D1D}, {0x2ECA, 0x27FB7}, {0x2ECB, 0x8F66}, {0x2ECC, 0x8FB6},
    {0x2ECD, 0x8FB6}, {0x2ECE, 0x8FB6}, {0x2ECF, 0x9091}, {0x2ED0, 0x9485}, {0x2ED1, 0x9577},
    {0x2ED2, 0x9578}, {0x2ED3, 0x957F}, {0x2ED4, 0x95E8}, {0x2ED5, 0x28E0F}, {0x2ED6, 0x961D},
    {0x2ED7, 0x96E8}, {0x2ED8, 0x9752}, {0x2ED9, 0x97E6}, {0x2EDA, 0x9875}, {0x2EDB, 0x98CE},
    {0x2EDC, 0x98DE}, {0x2EDD, 0x98DF}, {0x2EDE, 0x2967F}, {0x2EDF, 0x98E0}, {0x2EE0, 0x9963},
    {0x2EE1, 0x29810}, {0x2EE2, 0x9A6C}, {0x2EE3, 0x9AA8}, {0x2EE4, 0x9B3C}, {0x2EE5, 0x9C7C},
    {0x2EE6, 0x9E1F}, {0x2EE7, 0x5364}, {0x2EE8, 0x9EA6}, {0x2EE9, 0x9EC4}, {0x2EEA, 0x9EFE},
    {0x2EEB, 0x6589}, {0x2EEC, 0x9F50}, {0x2EED, 0x6B6F}, {0x2EEE, 0x9F7F}, {0x2EEF, 0x7ADC},
    {0x2EF0, 0x9F99}, {0x2EF1, 0x9F9C}, {0x2EF2, 0x4E80}, {0x2EF3, 0x9F9F}, {0x2F00, 0x4E00},
    {0x2F01, 0x4E28}, {0x2F02, 0x4E36}, {0x2F03, 0x4E3F}, {0x2F04, 0x4E59}, {0x2F05, 0x4E85},
    {0x2F06, 0x4E8C}, {0x2F07, 0x4EA0}, {0x2F08, 0x4EBA}, {0x2F09, 0x513F}, {0x2F0A, 0x5165},
    {0x2F0B, 0x516B}, {0x2F0C, 0x5182}, {0x2F0D, 0x5196}, {0x2F0E, 0x51AB}, {0x2F0F, 0x51E0},
    {0x2F10, 0x51F5}, {0x2F11, 0x5200}, {0x2F12, 0x529B}, {0x2F13, 0x52F9}, {0x2F14, 0x5315},
    {0x2F15, 0x531A}, {0x2F16, 0x5338}, {0x2F17, 0x5341}, {0x2F18, 0x535C}, {0x2F19, 0x5369},
    {0x2F1A, 0x5382}, {0x2F1B, 0x53B6}, {0x2F1C, 0x53C8}, {0x2F1D, 0x53E3}, {0x2F1E, 0x56D7},
    {0x2F1F, 0x571F}, {0x2F20, 0x58EB}, {0x2F21, 0x5902}, {0x2F22, 0x590A}, {0x2F23, 0x5915},
    {0x2F24, 0x5927}, {0x2F25, 0x5973}, {0x2F26, 0x5B50}, {0x2F27, 0x5B80}, {0x2F28, 0x5BF8},
    {0x2F29, 0x5C0F}, {0x2F2A, 0x5C22}, {0x2F2B, 0x5C38}, {0x2F2C, 0x5C6E}, {0x2F2D, 0x5C71},
    {0x2F2E, 0x5DDB}, {0x2F2F, 0x5DE5}, {0x2F30, 0x5DF1}, {0x2F31, 0x5DFE}, {0x2F32, 0x5E72},
    {0x2F33, 0x5E7A}, {0x2F34, 0x5E7F}, {0x2F35, 0x5EF4}, {0x2F36, 0x5EFE}, {0x2F37, 0x5F0B},
    {0x2F38, 0x5F13}, {0x2F39, 0x5F50}, {0x2F3A, 0x5F61}, {0x2F3B, 0x5F73}, {0x2F3C, 0x5FC3},
    {0x2F3D, 0x6208}, {0x2F3E, 0x6236}, {0x2F3F, 0x624B}, {0x2F40, 0x652F}, {0x2F41, 0x6534},
    {0x2F42, 0x6587}, {0x2F43, 0x6597}, {0x2F44, 0x65A4}, {0x2F45, 0x65B9}, {0x2F46, 0x65E0},
    {0x2F47, 0x65E5}, {0x2F48, 0x66F0}, {0x2F49, 0x6708}, {0x2F4A, 0x6728}, {0x2F4B, 0x6B20},
    {0x2F4C, 0x6B62}, {0x2F4D, 0x6B79}, {0x2F4E, 0x6BB3}, {0x2F4F, 0x6BCB}, {0x2F50, 0x6BD4},
    {0x2F51, 0x6BDB}, {0x2F52, 0x6C0F}, {0x2F53, 0x6C14}, {0x2F54, 0x6C34}, {0x2F55, 0x706B},
    {0x2F56, 0x722A}, {0x2F57, 0x7236}, {0x2F58, 0x723B}, {0x2F59, 0x723F}, {0x2F5A, 0x7247},
    {0x2F5B, 0x7259}, {0x2F5C, 0x725B}, {0x2F5D, 0x72AC}, {0x2F5E, 0x7384}, {0x2F5F, 0x7389},
    {0x2F60, 0x74DC}, {0x2F61, 0x74E6}, {0x2F62, 0x7518}, {0x2F63, 0x751F}, {0x2F64, 0x7528},
    {0x2F65, 0x7530}, {0x2F66, 0x758B}, {0x2F67, 0x7592}, {0x2F68, 0x7676}, {0x2F69, 0x767D},
    {0x2F6A, 0x76AE}, {0x2F6B, 0x76BF}, {0x2F6C, 0x76EE}, {0x2F6D, 0x77DB}, {0x2F6E, 0x77E2},
    {0x2F6F, 0x77F3}, {0x2F70, 0x793A}, {0x2F71, 0x79B8}, {0x2F72, 0x79BE}, {0x2F73, 0x7A74},
    {0x2F74, 0x7ACB}, {0x2F75, 0x7AF9}, {0x2F76, 0x7C73}, {0x2F77, 0x7CF8}, {0x2F78, 0x7F36},
    {0x2F79, 0x7F51}, {0x2F7A, 0x7F8A}, {0x2F7B, 0x7FBD}, {0x2F7C, 0x8001}, {0x2F7D, 0x800C},
    {0x2F7E, 0x8012}, {0x2F7F, 0x8033}, {0x2F80, 0x807F}, {0x2F81, 0x8089}, {0x2F82, 0x81E3},
    {0x2F83, 0x81EA}, {0x2F84, 0x81F3}, {0x2F85, 0x81FC}, {0x2F86, 0x820C}, {0x2F87, 0x821B},
    {0x2F88, 0x821F}, {0x2F89, 0x826E}, {0x2F8A, 0x8272}, {0x2F8B, 0x8278}, {0x2F8C, 0x864D},
    {0x2F8D, 0x866B}, {0x2F8E, 0x8840}, {0x2F8F, 0x884C}, {0x2F90, 0x8863}, {0x2F91, 0x897E},
    {0x2F92, 0x898B}, {0x2F93, 0x89D2}, {0x2F94, 0x8A00}, {0x2F95, 0x8C37}, {0x2F96, 0x8C46},
    {0x2F97, 0x8C55}, {0x2F98, 0x8C78}, {0x2F99, 0x8C9D}, {0x2F9A, 0x8D64}, {0x2F9B, 0x8D70},
    {0x2F9C, 0x8DB3}, {0x2F9D, 0x8EAB}, {0x2F9E, 0x8ECA}, {0x2F9F, 0x8F9B}, {0x2FA0, 0x8FB0},
    {0x2FA1, 0x8FB5}, {0x2FA2, 0x9091}, {0x2FA3, 0x9149}, {0x2FA4, 0x91C6}, {0x2FA5, 0x91CC},
    {0x2FA6, 0x91D1}, {0x2FA7, 0x9577}, {0x2FA8, 0x9580}, {0x2FA9, 0x961C}, {0x2FAA, 0x96B6},
    {0x2FAB, 0x96B9}, {0x2FAC, 0x96E8}, {0x2FAD, 0x9751}, {0x2FAE, 0x975E}, {0x2FAF, 0x9762},
    {0x2FB0, 0x9769}, {0x2FB1, 0x97CB}, {0x2FB2, 0x97ED}, {0x2FB3, 0x97F3}, {0x2FB4, 0x9801},
    {0x2FB5, 0x98A8}, {0x2FB6, 0x98DB}, {0x2FB7, 0x98DF}, {0x2FB8, 0x9996}, {0x2FB9, 0x9999},
    {0x2FBA, 0x99AC}, {0x2FBB, 0x9AA8}, {0x2FBC, 0x9AD8}, {0x2FBD, 0x9ADF}, {0x2FBE, 0x9B25},
    {0x2FBF, 0x9B2F}, {0x2FC0, 0x9B32}, {0x2FC1, 0x9B3C}, {0x2FC2, 0x9B5A}, {0x2FC3, 0x9CE5},
    {0x2FC4, 0x9E75}, {0x2FC5, 0x9E7F}, {0x2FC6, 0x9EA5}, {0x2FC7, 0x9EBB}, {0x2FC8, 0x9EC3},
    {0x2FC9, 0x9ECD}, {0x2FCA, 0x9ED1}, {0x2FCB, 0x9EF9}, {0x2FCC, 0x9EFD}, {0x2FCD, 0x9F0E},
    {0x2FCE, 0x9F13}, {0x2FCF, 0x9F20}, {0x2FD0, 0x9F3B}, {0x2FD1, 0x9F4A}, {0x2FD2, 0x9F52},
    {0x2FD3, 0x9F8D}, {0x2FD4, 0x9F9C}, {0x2FD5, 0x9FA0}, {0x31C6, 0x200CC}, {0x31CF, 0x4E40},
    {0x31D0, 0x4E00}, {0x31D1, 0x4E28}, {0x31D2, 0x4E3F}, {0x31D3, 0x4E3F}, {0x31D4, 0x4E36},
    {0x31D5, 0x200CD}, {0x31D6, 0x4E5B}, {0x31D7, 0x200CA}, {0x31D8, 0x200CE}, {0x31D9, 0x2010C},
    {0x31DA, 0x4E85}, {0x31DB, 0x21FE8}, {0x31DC, 0x200CB}, {0x31DD, 0x4E40}, {0x31DE, 0x200D1},
    {0x31DF, 0x4E5A}, {0x31E0, 0x4E59}, {0x31E1, 0x2010E},
};
// clang-format on

constexpr QByteArrayView kTextMapStart = "/CIDInit /ProcSet findresource begin";

// Writes a code point as a text-map token of uppercase hexadecimal UTF-16 units, each padded to
// four digits. Above U+FFFF it writes a surrogate pair: 0x20000 minus 0x10000 is 0x10000, which
// gives the high unit 0xD800 + 0x40 and the low unit 0xDC00 + 0, so "<D840DC00>". 0x4E00 gives
// "<4E00>".
QByteArray utf16Hex(char32_t c)
{
    QByteArray hex;
    const auto put = [&hex](uint unit) {
        hex += QByteArray::number(unit, 16).toUpper().rightJustified(4, '0');
    };
    if (c >= 0x10000) {
        put(0xD800 + ((c - 0x10000) >> 10));
        put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        put(c);
    }
    return '<' + hex + '>';
}

// A code point of a text map, "<XXXX>" of one UTF-16 unit; nullopt for anything else.
std::optional<char32_t> unitOf(QByteArrayView token)
{
    // Only "<" plus four hexadecimal digits plus ">" is taken. A surrogate pair ("<D840DC00>", ten
    // bytes) or a two-digit code gives nullopt, so any line holding one is left as it was.
    if (token.size() != 6 || token.front() != '<' || token.back() != '>')
        return std::nullopt;
    bool ok = false;
    // toUInt with base 16 fails on a non-hexadecimal digit, and that gives nullopt rather than a
    // code of 0.
    const uint unit = token.sliced(1, 4).toByteArray().toUInt(&ok, 16);
    return ok ? std::optional<char32_t>(unit) : std::nullopt;
}

// One line of a bfrange section: "<first> <last> <code>" (consecutive codes from <code>)
// or "<first> <last> [<code> …]". A line naming a radical is written as the second form.
QByteArray correctedRange(const QByteArray &line)
{
    // simplified() folds runs of whitespace, including a trailing '\r', into single spaces so the
    // split gives the tokens. A line with fewer than three tokens, such as a blank one, is
    // returned untouched.
    const QList<QByteArray> tokens = line.simplified().split(' ');
    if (tokens.size() < 3)
        return line;
    const auto first = unitOf(tokens[0]);
    const auto last = unitOf(tokens[1]);
    // A range whose last code is below its first is not rewritten.
    if (!first || !last || *last < *first)
        return line;
    QList<char32_t> codes;
    // First form: exactly three tokens, the third a single unit, expanded to one code per glyph.
    // For example, "<0010> <0012> <0041>" gives 0041, 0042 and 0043.
    if (const auto start = unitOf(tokens[2]); start && tokens.size() == 3) {
        for (char32_t c = *start; c <= *start + (*last - *first); ++c)
            codes << c;
    } else if (tokens[2] == "[" || tokens[2].startsWith('[')) {
        const QByteArray inner
            = line.mid(line.indexOf('[') + 1, line.indexOf(']') - line.indexOf('[') - 1);
        for (const QByteArray &token : inner.simplified().split(' ')) {
            const auto code = unitOf(token);
            if (!code)
                return line;
            codes << *code;
        }
    } else {
        return line;
    }
    // A line with no radical or stroke among its codes keeps its exact bytes, so a map without any
    // compares equal in textMapEdit and no edit is made.
    if (std::none_of(
            codes.cbegin(), codes.cend(), [](char32_t c) { return equivalentIdeograph(c) != 0; }))
        return line;
    // The rewrite always uses the array form, because the substituted ideographs are in general
    // not consecutive. Codes without an equivalent are kept as they were, and ideographs above
    // U+FFFF come out as surrogate pairs.
    QByteArray out = tokens[0] + ' ' + tokens[1] + " [";
    for (const char32_t c : codes) {
        const char32_t ideograph = equivalentIdeograph(c);
        out += utf16Hex(ideograph ? ideograph : c) + ' ';
    }
    return out + "]";
}

// Only the lines between a line ending in "beginbfrange" (so a count such as "2 beginbfrange" may
// come before it) and a line equal to "endbfrange" are rewritten. bfchar sections and everything
// else are copied as they are. Joining with '\n' restores the split separators, so a map with
// nothing to change comes back byte for byte.
QByteArray correctedTextMap(const QByteArray &map)
{
    QList<QByteArray> lines = map.split('\n');
    bool inRanges = false;
    for (QByteArray &line : lines) {
        if (line.endsWith("beginbfrange"))
            inRanges = true;
        else if (line == "endbfrange")
            inRanges = false;
        else if (inRanges)
            line = correctedRange(line);
    }
    return lines.join('\n');
}

// One replacement, given in the old file's byte offsets. Each edit covers part of a single object,
// and withIdeographTextMaps copies the bytes between edits on the assumption that they do not
// overlap.
struct Edit
{
    qsizetype at; // where the replaced bytes start
    qsizetype length; // how many bytes are replaced
    QByteArray bytes; // what replaces them
};

// A classic table with a single subsection starting at object 0, so entry i belongs to object i
// and every entry is a fixed 20-byte record.
struct CrossReference
{
    qsizetype table; // offset of "xref"
    qsizetype entries; // offset of the first 20-byte entry
    QList<qsizetype> offsets; // of the objects in use; -1 for a free entry
};

std::optional<CrossReference> crossReference(const QByteArray &pdf)
{
    // Only the last startxref is followed, so a file with several tables is read through its final
    // one.
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (start < 0)
        return std::nullopt;
    bool ok = false;
    // The 9 skips the word "startxref", and the first word of the next 24 bytes is the offset. The
    // offset must lie before startxref and point at the word "xref".
    const qsizetype table = pdf.mid(start + 9, 24).simplified().split(' ').value(0).toLongLong(&ok);
    if (!ok || table < 0 || table >= start || !pdf.sliced(table).startsWith("xref"))
        return std::nullopt;
    // header is the subsection line after "xref" and entries the line after that. indexOf gives -1
    // when no newline follows, and adding 1 then makes 0, which is why the check is <= 0.
    const qsizetype header = pdf.indexOf('\n', table) + 1;
    const qsizetype entries = pdf.indexOf('\n', header) + 1;
    if (header <= 0 || entries <= 0)
        return std::nullopt;
    const QList<QByteArray> range = pdf.sliced(header, entries - header).simplified().split(' ');
    // The subsection line must be "0 N" with N above 0, and its N entries of 20 bytes must end
    // before startxref.
    const qsizetype count = range.size() == 2 && range[0] == "0" ? range[1].toLongLong(&ok) : -1;
    if (!ok || count <= 0 || entries + count * 20 > start)
        return std::nullopt;
    CrossReference xref {table, entries, {}};
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArrayView entry(pdf.constData() + entries + i * 20, 20);
        // The first ten bytes of an entry hold the offset and byte 17 holds the type, 'n' or 'f'.
        // An offset at or past the table rejects the file, because the objects are expected before
        // it.
        const qsizetype offset = entry.first(10).toByteArray().toLongLong(&ok);
        if (!ok || offset >= table)
            return std::nullopt;
        // Free entries keep their place as -1 so that index i still matches entry i when the
        // offsets are rewritten.
        xref.offsets << (entry.at(17) == 'n' ? offset : -1);
    }
    return xref;
}

// The text map stream of the object at the offset, rewritten; nullopt when it is none or
// needs no change.
std::optional<Edit> textMapEdit(const QByteArray &pdf, qsizetype object)
{
    // Matches only a dictionary whose sole key is a direct /Length, as in "12 0 obj\n<< /Length
    // 345 >>\nstream\n". A stream with a filter or an indirect length never matches and is left
    // alone. \A anchors the match at the object offset, and the 80 bytes read cover such a header.
    static const QRegularExpression head(
        QStringLiteral("\\A\\d+ 0 obj\\s*<<\\s*/Length (\\d+)\\s*>>\\s*stream\\r?\\n"));
    // The dictionary and the stream keyword are short; only their bytes are read as text.
    const QString start = QString::fromLatin1(pdf.mid(object, 80));
    const QRegularExpressionMatch match = head.match(start);
    if (!match.hasMatch())
        return std::nullopt;
    // body is the first data byte; Length counts the data bytes only.
    const qsizetype body = object + match.capturedLength();
    const qsizetype length = match.captured(1).toLongLong();
    // Besides the bounds check, the data must begin with the CMap prologue, so other uncompressed
    // streams, such as page content, are skipped.
    if (body + length > pdf.size() || !pdf.sliced(body).startsWith(kTextMapStart))
        return std::nullopt;
    const QByteArray map = pdf.sliced(body, length);
    const QByteArray corrected = correctedTextMap(map);
    if (corrected == map)
        return std::nullopt;
    // The edit runs from the first digit of the Length value to the end of the data. It holds the
    // new length, the original bytes between the value and the data (" >>\nstream\n"), and the
    // corrected map, so "endstream" after it is kept. For example, a Length of 999 with a
    // corrected map of 1003 bytes grows the file by 4 data bytes plus 1 digit.
    const qsizetype lengthAt = object + match.capturedStart(1);
    QByteArray bytes = QByteArray::number(corrected.size());
    bytes += pdf.sliced(
        lengthAt + match.capturedLength(1), body - lengthAt - match.capturedLength(1));
    bytes += corrected;
    return Edit {lengthAt, body + length - lengthAt, bytes};
}

} // namespace

// Binary search on the form with lower_bound, which relies on kEquivalents being sorted ascending
// by form. A code with no equal form, such as 0x41, gives 0.
char32_t equivalentIdeograph(char32_t c)
{
    const auto it = std::lower_bound(std::cbegin(kEquivalents), std::cend(kEquivalents), c,
        [](const Equivalent &e, char32_t value) { return e.form < value; });
    return it != std::cend(kEquivalents) && it->form == c ? it->ideograph : 0;
}

QByteArray withIdeographTextMaps(const QByteArray &pdf)
{
    // A table that cannot be parsed, or no stream needing a change, returns the input itself.
    const std::optional<CrossReference> xref = crossReference(pdf);
    if (!xref)
        return pdf;
    QList<Edit> edits;
    for (const qsizetype object : xref->offsets) {
        if (object >= 0) {
            if (auto edit = textMapEdit(pdf, object))
                edits << *edit;
        }
    }
    if (edits.isEmpty())
        return pdf;
    // The table lists objects by number, not by position, so the edits are sorted by offset before
    // the untouched bytes between them are copied.
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.at < b.at; });
    // Where a byte of the old file lies in the new one.
    const auto moved = [&edits](qsizetype offset) {
        qsizetype shift = 0;
        for (const Edit &edit : edits)
            if (edit.at < offset)
                shift += edit.bytes.size() - edit.length;
        return offset + shift;
    };
    QByteArray out;
    // Extra room for the usual growth; the buffer still grows if the maps grow more.
    out.reserve(pdf.size() + 4096);
    qsizetype copied = 0;
    for (const Edit &edit : edits) {
        out += pdf.sliced(copied, edit.at - copied);
        out += edit.bytes;
        copied = edit.at + edit.length;
    }
    // The copy stops at the old startxref. The table, which lies after every object, is copied
    // with its old offsets and patched below.
    out += pdf.sliced(copied, pdf.lastIndexOf("startxref") - copied);
    // Every edit lies before the table, so its entries shift by the total growth.
    const qsizetype entries = moved(xref->entries);
    for (qsizetype i = 0; i < xref->offsets.size(); ++i) {
        if (xref->offsets[i] >= 0) {
            const QByteArray offset
                = QByteArray::number(moved(xref->offsets[i])).rightJustified(10, '0');
            // Each in-use offset is overwritten in place as ten zero-padded digits, so entries
            // stay 20 bytes long and the table keeps its size. Free entries keep their bytes.
            out.replace(entries + i * 20, 10, offset);
        }
    }
    // A new tail replaces everything from the old startxref on, pointing at the table's new
    // position.
    out += "startxref\n" + QByteArray::number(moved(xref->table)) + "\n%%EOF\n";
    return out;
}

} // namespace reports
