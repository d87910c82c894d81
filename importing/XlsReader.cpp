/*
 * Turns the bytes of an Excel 97-2003 workbook into a SourceBook of text cells. readXls loads the
 * file up to MaxUnpackedPart bytes and hands it to readXlsBytes, which opens the compound file and
 * takes its Workbook stream, or its Book stream when there is none. readGlobals then walks the
 * records from offset zero to learn the sheet list, shared strings, date formats and date base.
 * readSheet reads each sheet from the offset its sheet record gives, with one running cell count
 * across all sheets so the size limits hold for the whole book. Any failure returns nothing, with
 * the reason in *error when one is asked for.
 */
#include "importing/XlsReader.h"

#include "fileio/SafeFile.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QRect>

#include <cmath>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

// Excel 97-2003 workbooks: a compound file (a small file system of sectors) holding the
// "Workbook" stream, a run of BIFF8 records: the workbook's globals (sheet list, shared
// strings, cell formats), then each worksheet's cells. Every length, count and index is
// checked against the bytes present; what does not add up ends the reading of that part.
namespace importing {

namespace {

// Sector numbers at or above kEndOfChain end a chain: offset() refuses them, so a chain that
// reaches one stops there.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;

// Little-endian: byte `at` is the low byte, so the bytes 0x34 0x12 give 0x1234. u32 joins two such
// halves the same way.
quint16 u16(const QByteArray &b, qsizetype at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}

// The compound file's streams, read through its sector tables with every index checked.
class CompoundFile
{
public:
    explicit CompoundFile(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        // The header reads below take their last value at offset 76 + 4 * 108 = 508, so fewer than
        // 512 bytes cannot hold a header. A file that fails here leaves m_ok false, and stream()
        // then finds nothing.
        if (bytes.size() < 512 || !bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
            return;
        const int shift = u16(bytes, 30);
        const int miniShift = u16(bytes, 32);
        // Only sectors of 512 to 4096 bytes (shift 9 to 12) and 64-byte mini sectors are accepted.
        // A shift of 9 gives m_sector = 1 << 9 = 512.
        if (shift < 9 || shift > 12 || miniShift != 6)
            return;
        m_sector = 1 << shift;
        // stream() compares each entry's size against this: smaller streams live in the mini
        // stream.
        m_miniCutoff = u32(bytes, 56);
        // The sector table's own sectors: 109 in the header, the rest in a chain of lists.
        std::vector<quint32> fatSectors;
        const quint32 fatCount = u32(bytes, 44);
        // At most fatCount sector numbers are kept, so when the header names fewer than 109, its
        // remaining slots are ignored.
        for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(bytes, 76 + 4 * i));
        quint32 difat = u32(bytes, 68);
        // Each list sector holds m_sector / 4 - 1 numbers, then the next list sector in its last
        // slot; with 512-byte sectors that is 127 numbers and a link. The guard of 65536 rounds
        // ends a list that loops back on itself.
        for (int guard = 0; difat < kEndOfChain && fatSectors.size() < fatCount && guard < 1 << 16; ++guard) {
            const qsizetype at = offset(difat);
            if (at < 0)
                return;
            const int perSector = m_sector / 4 - 1;
            for (int i = 0; i < perSector && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(u32(bytes, at + 4 * i));
            difat = u32(bytes, at + 4 * perSector);
        }
        // Each table sector adds m_sector / 4 entries to m_fat, where m_fat[n] is the sector that
        // follows sector n. A table sector outside the file ends the constructor before m_ok is
        // set.
        for (const quint32 s : fatSectors) {
            const qsizetype at = offset(s);
            if (at < 0)
                return;
            for (int i = 0; i < m_sector / 4; ++i)
                m_fat.push_back(u32(bytes, at + 4 * i));
        }
        // The directory is one chain read whole (size -1); each entry in it is 128 bytes.
        m_directory = chain(u32(bytes, 48), -1);
        // The mini stream lives in the root entry's chain; its table in a chain of its own.
        if (m_directory.size() >= 128) {
            // The first entry is the root; its start sector and size, at offsets 116 and 120, give
            // the mini stream, which is read through the regular table.
            m_miniStream = chain(u32(m_directory, 116), qint64(u32(m_directory, 120)));
            // The mini table's chain starts at the sector the header gives at offset 60. Its bytes
            // are split into 32-bit entries, and a trailing partial entry is dropped.
            const QByteArray miniFat = chain(u32(bytes, 60), -1);
            for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
                m_miniFat.push_back(u32(miniFat, i));
        }
        // Reached even when there is no mini stream, so a file whose streams all use regular
        // sectors still opens.
        m_ok = true;
    }

    // The stream of a directory entry by name, or nothing.
    std::optional<QByteArray> stream(const QString &name) const
    {
        if (!m_ok)
            return std::nullopt;
        // Each 128-byte entry holds a UTF-16 name of up to 64 bytes, counting its terminating
        // zero; the byte at 66 gives the entry's kind.
        for (qsizetype at = 0; at + 128 <= m_directory.size(); at += 128) {
            const int nameBytes = std::min<int>(u16(m_directory, at + 64), 64);
            if (nameBytes < 2 || m_directory[at + 66] != 2) // a stream
                continue;
            QString entry;
            // nameBytes / 2 - 1 characters leave out the terminating zero: a name length of 18
            // bytes gives 8 characters.
            for (int i = 0; i + 1 < nameBytes / 2; ++i)
                entry += QChar(u16(m_directory, at + 2 * i));
            if (entry.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = u32(m_directory, at + 116);
            const qint64 size = u32(m_directory, at + 120);
            // Both paths cut the result to the entry's size: the mini stream gives 64-byte pieces,
            // the other path whole sectors.
            return size < m_miniCutoff ? miniChain(start, size) : chain(start, size);
        }
        return std::nullopt;
    }

private:
    // The header takes up the first sector-sized slot, so with 512-byte sectors, sector 0 starts
    // at byte 512 and sector 3 at byte 2048. Returns -1 for an end marker or for a sector that is
    // not wholly inside the file.
    qsizetype offset(quint32 sector) const
    {
        const qint64 at = (qint64(sector) + 1) * m_sector;
        return sector < kEndOfChain && at + m_sector <= m_bytes.size() ? qsizetype(at) : -1;
    }

    // A chain of sectors, at most `size` bytes (-1: the whole chain); a loop or a sector
    // outside the file ends it.
    QByteArray chain(quint32 sector, qint64 size) const
    {
        QByteArray out;
        // Even with size -1, the output stops once it reaches the file's own length.
        const qint64 limit = std::min<qint64>(size < 0 ? m_bytes.size() : size, m_bytes.size());
        // More steps than the table has entries can only come from a loop, so this count ends a
        // looping chain.
        for (size_t steps = 0; sector < kEndOfChain && out.size() < limit && steps <= m_fat.size(); ++steps) {
            const qsizetype at = offset(sector);
            if (at < 0 || sector >= m_fat.size())
                break;
            out.append(m_bytes.constData() + at, m_sector);
            sector = m_fat[sector];
        }
        // Whole sectors are appended, so the end is cut back: a 1000-byte stream in 512-byte
        // sectors takes 1024 bytes, which are truncated to 1000.
        if (size >= 0 && out.size() > size)
            out.truncate(qsizetype(size));
        return out;
    }

    // Works like chain but follows m_miniFat, with mini sector n at byte 64 * n of the mini
    // stream, so sector 5 starts at 320. stream() always passes the entry's own size, which is
    // never negative.
    QByteArray miniChain(quint32 sector, qint64 size) const
    {
        QByteArray out;
        constexpr int kMini = 64;
        for (size_t steps = 0; sector < kEndOfChain && out.size() < size && steps <= m_miniFat.size(); ++steps) {
            const qint64 at = qint64(sector) * kMini;
            if (sector >= m_miniFat.size() || at + kMini > m_miniStream.size())
                break;
            out.append(m_miniStream.constData() + at, kMini);
            sector = m_miniFat[sector];
        }
        if (out.size() > size)
            out.truncate(qsizetype(size));
        return out;
    }

    // Only a reference is kept: the bytes given to the constructor must outlive the CompoundFile.
    const QByteArray &m_bytes;
    // Set only at the end of a constructor that got through the header and the whole sector table.
    bool m_ok = false;
    int m_sector = 512;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_directory;
    QByteArray m_miniStream;
};

// The bytes of one record and the CONTINUE records after it, read as one run: a string
// split between two records starts again with its flags byte in the next one.
class Segments
{
public:
    // Only the pointer and length are stored, so the bytes must stay alive while the Segments is
    // read.
    void add(const char *data, qsizetype size) { m_parts.push_back({data, size}); }

    bool atEnd() const { return m_part >= m_parts.size(); }
    // Every byte passes through settle(), so a value split across two parts is read across the
    // boundary. Each reader returns false once all parts are used.
    bool u8(quint8 &v)
    {
        if (!settle())
            return false;
        v = quint8(m_parts[m_part].first[m_pos++]);
        return true;
    }
    bool u16(quint16 &v)
    {
        quint8 a, b;
        if (!u8(a) || !u8(b))
            return false;
        v = quint16(a | b << 8);
        return true;
    }
    bool u32(quint32 &v)
    {
        quint16 a, b;
        if (!u16(a) || !u16(b))
            return false;
        v = quint32(a) | quint32(b) << 16;
        return true;
    }
    // Steps across part boundaries; returns false if fewer than n bytes remain.
    bool skip(qint64 n)
    {
        while (n > 0) {
            if (!settle())
                return false;
            const qint64 step = std::min<qint64>(n, m_parts[m_part].second - m_pos);
            m_pos += qsizetype(step);
            n -= step;
        }
        return true;
    }
    // `count` characters, 8-bit or UTF-16 as `wide` says; each new record starts with a
    // flags byte of its own.
    bool chars(int count, bool wide, QString &out)
    {
        out.reserve(out.size() + count);
        while (count > 0) {
            // When the current part runs out mid-string, the next part begins with a flags byte
            // whose bit 0 sets 8-bit or UTF-16 for the rest, so the width can change partway
            // through.
            if (m_pos >= m_parts[std::min(m_part, m_parts.size() - 1)].second || m_part >= m_parts.size()) {
                if (m_part + 1 >= m_parts.size())
                    return false;
                ++m_part;
                m_pos = 0;
                quint8 flags;
                if (!u8(flags))
                    return false;
                wide = flags & 1;
            }
            const auto &[data, size] = m_parts[m_part];
            // Counts whole characters: 7 bytes left hold 7 narrow characters or 3 wide ones.
            const qsizetype room = (size - m_pos) / (wide ? 2 : 1);
            // A part with only one byte left for a wide character has no room; that byte is passed
            // over by moving to the part's end.
            if (room <= 0) {
                m_pos = size;
                continue;
            }
            const int n = int(std::min<qsizetype>(count, room));
            for (int i = 0; i < n; ++i) {
                if (wide)
                    out += QChar(char16_t(quint8(data[m_pos + 2 * i]) | quint8(data[m_pos + 2 * i + 1]) << 8));
                else
                    out += QChar(char16_t(quint8(data[m_pos + i])));
            }
            m_pos += n * (wide ? 2 : 1);
            count -= n;
        }
        return true;
    }

private:
    // Moves past a finished part; false at the end of the last.
    bool settle()
    {
        // Empty parts are stepped over too, so a zero-length continuation does not stop a read.
        while (m_part < m_parts.size() && m_pos >= m_parts[m_part].second) {
            ++m_part;
            m_pos = 0;
        }
        return m_part < m_parts.size();
    }

    // m_part indexes m_parts and m_pos is the byte within that part; both only ever move forward.
    std::vector<std::pair<const char *, qsizetype>> m_parts;
    size_t m_part = 0;
    qsizetype m_pos = 0;
};

// A unicode string with a 16-bit (or, in sheet names, 8-bit) length and its flags, the
// rich-text runs and phonetic data it may carry skipped.
bool unicodeString(Segments &in, bool shortLength, QString &out)
{
    quint16 count = 0;
    if (shortLength) {
        quint8 c;
        if (!in.u8(c))
            return false;
        count = c;
    } else if (!in.u16(count)) {
        return false;
    }
    quint8 flags;
    if (!in.u8(flags))
        return false;
    // Flag bit 3 announces a count of rich-text runs of 4 bytes each, and bit 2 a 32-bit length of
    // phonetic data. Both counts come before the characters, but their data is skipped after them.
    quint16 runs = 0;
    quint32 extra = 0;
    if ((flags & 0x08) && !in.u16(runs))
        return false;
    if ((flags & 0x04) && !in.u32(extra))
        return false;
    out.clear();
    // On failure, out keeps the characters read so far.
    return in.chars(count, flags & 1, out) && in.skip(qint64(runs) * 4) && in.skip(extra);
}

// Bit 1 set means the upper 30 bits are a signed integer; otherwise they are the top of a double
// whose low 32 bits are zero. Bit 0 set divides by 100. For example, 0x192 (402) has bit 1 set,
// giving 402 >> 2 = 100, and 0x193 gives 1.
double rkValue(quint32 rk)
{
    double value;
    if (rk & 2) {
        // The cast to qint32 before the shift keeps negative integers negative.
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    if (rk & 1)
        value /= 100;
    return value;
}


// One record as RecordWalk finds it; its data always lies wholly inside the stream.
struct Record
{
    quint16 type;
    qsizetype data; // offset of the record's data in the stream
    quint16 length;
};

// The records of the stream from `at`, each whole inside the stream.
class RecordWalk
{
public:
    // Keeps a reference to the stream, which must outlive the walk.
    RecordWalk(const QByteArray &stream, qsizetype at)
        : m_w(stream)
        , m_at(at)
    {
    }
    // Reads the 4-byte header (type, then length) and refuses a record whose data would run past
    // the stream. After a refusal m_at stays put, so later calls refuse as well.
    bool next(Record &r)
    {
        if (m_at < 0 || m_at + 4 > m_w.size())
            return false;
        r.type = u16(m_w, m_at);
        r.length = u16(m_w, m_at + 2);
        r.data = m_at + 4;
        if (r.data + r.length > m_w.size())
            return false;
        m_at = r.data + r.length;
        return true;
    }
    // The CONTINUE records right after the current one, added to `segments`.
    void continuations(Segments &segments)
    {
        // Takes only records of type 0x003C directly after the current one. m_at moves past them
        // so next() does not return them again; a truncated one ends the run.
        while (m_at + 4 <= m_w.size() && u16(m_w, m_at) == 0x003C) {
            const quint16 length = u16(m_w, m_at + 2);
            if (m_at + 4 + length > m_w.size())
                return;
            segments.add(m_w.constData() + m_at + 4, length);
            m_at += 4 + length;
        }
    }

private:
    const QByteArray &m_w;
    qsizetype m_at;
};

// What readGlobals gathers for readSheet: sheets in workbook order, strings by index, and for each
// cell format index whether it shows a date.
struct Globals
{
    QList<std::pair<QString, quint32>> sheets; // worksheets: name, offset of their BOF
    QStringList strings;
    std::vector<bool> dateStyles; // by cell format index
    bool from1904 = false;
};

// The first record must be of type 0x0809 with 0x0600 in its first two bytes, or false is returned
// with *error set. After that, damaged records are skipped rather than failing. Date styles are
// settled only after the walk, so a number format read after the cell formats that use it still
// counts.
bool readGlobals(const QByteArray &w, Globals &g, QString *error)
{
    RecordWalk walk(w, 0);
    Record r;
    QHash<int, QString> formats;
    std::vector<int> formatOfStyle;
    bool first = true;
    while (walk.next(r)) {
        if (first) {
            first = false;
            if (r.type != 0x0809 || r.length < 4 || u16(w, r.data) != 0x0600) {
                if (error)
                    *error = u"只能读取 Excel 97-2003 格式的 .xls 工作簿（更早的格式请先另存为 .xlsx）"_s;
                return false;
            }
            continue;
        }
        // Most records are read from their own bytes only; the shared strings alone also take
        // their continuation records.
        Segments one;
        one.add(w.constData() + r.data, r.length);
        switch (r.type) {
        case 0x0085: { // a sheet: where it starts, its kind, its name
            // Byte 5 is the sheet's kind, and only 0 is kept. The name at byte 6 has an 8-bit
            // length; a damaged name still keeps the sheet, with whatever of the name could be
            // read.
            if (r.length < 8 || quint8(w[r.data + 5]) != 0)
                break;
            Segments name;
            name.add(w.constData() + r.data + 6, r.length - 6);
            QString text;
            unicodeString(name, true, text);
            // The first 4 bytes are the stream offset where the sheet's records begin, which
            // readSheet starts from.
            g.sheets.append({text, u32(w, r.data)});
            break;
        }
        case 0x00FC: { // the shared strings, continued in the records after it
            walk.continuations(one);
            quint32 total, unique;
            // The total is read only to reach the unique count. Strings are kept in order, so a
            // cell's index is a position here; reading stops at MaxCells strings or at the first
            // string that runs past the bytes.
            if (!one.u32(total) || !one.u32(unique))
                break;
            for (quint32 i = 0; i < unique && g.strings.size() < MaxCells; ++i) {
                QString text;
                if (!unicodeString(one, false, text))
                    break;
                g.strings << text;
            }
            break;
        }
        case 0x041E: { // a number format
            quint16 id;
            QString code;
            // A later format with the same id replaces the earlier one.
            if (one.u16(id) && unicodeString(one, false, code))
                formats.insert(id, code);
            break;
        }
        case 0x00E0: // a cell format
            // Bytes 2-3 hold this cell format's number format id; the nth such record is cell
            // format n, up to 65536 of them.
            if (r.length >= 4 && formatOfStyle.size() < 65536)
                formatOfStyle.push_back(u16(w, r.data + 2));
            break;
        case 0x0022:
            // Only a value of exactly 1 sets from1904; a short record clears it.
            g.from1904 = r.length >= 2 && u16(w, r.data) == 1;
            break;
        default:
            break;
        }
        // The walk ends at the globals' closing record; the sheets are read later from their own
        // offsets.
        if (r.type == 0x000A)
            break;
    }
    // An id with no number format record is passed with empty code.
    for (const int id : formatOfStyle)
        g.dateStyles.push_back(isDateFormat(id, formats.value(id)));
    return true;
}

// depth counts opening records (0x0809) against closing ones (0x000A). Records of a chart or other
// part nested inside are passed over, and the walk stops when the sheet's own closing record
// brings depth to 0. Records too short for their fields are skipped. A placement that fails ends
// the sheet with the size error.
bool readSheet(const QByteArray &w, const Globals &g, quint32 start, SourceSheet &sheet,
    qint64 &cells, QString *error)
{
    RecordWalk walk(w, start);
    Record r;
    int depth = 0;
    // A formula with a text result keeps that text in the record after it; these hold its cell
    // until then.
    bool pendingString = false;
    int pendingRow = 0;
    int pendingColumn = 0;
    QList<QRect> merges;
    // Empty text is not placed and counts as success.
    auto put = [&](int row, int column, const QString &text) {
        if (text.isEmpty() || placeCell(sheet, row, column, text, cells))
            return true;
        if (error)
            *error = u"工作表 %1 过大：超过 %2 行、%3 列或 %4 个单元格"_s.arg(sheet.name).arg(MaxRows).arg(MaxColumns).arg(MaxCells);
        return false;
    };
    // A style index past the cell formats read shows as a plain number.
    auto number = [&](quint16 style, double value) {
        const bool date = style < g.dateStyles.size() && g.dateStyles[style];
        return date ? dateText(value, g.from1904) : numberText(value);
    };
    while (walk.next(r)) {
        if (r.type == 0x0809) {
            ++depth;
            continue;
        }
        if (r.type == 0x000A) {
            if (--depth <= 0)
                break;
            continue;
        }
        if (depth != 1)
            continue; // a chart or other part inside the sheet
        const qsizetype d = r.data;
        // Read for every record and 0 when the record is under 4 bytes; only the value records use
        // them.
        const int row = r.length >= 4 ? u16(w, d) : 0;
        const int column = r.length >= 4 ? u16(w, d + 2) : 0;
        bool ok = true;
        switch (r.type) {
        case 0x00FD: // a shared string
            if (r.length >= 10) {
                // An index past the shared strings gives empty text, which put skips.
                const quint32 index = u32(w, d + 6);
                ok = put(row, column, index < quint32(g.strings.size()) ? g.strings[qsizetype(index)] : QString());
            }
            break;
        case 0x0203: // a number
            if (r.length >= 14) {
                double value;
                // The 8 bytes at offset 6 are copied as they are into the double.
                std::memcpy(&value, w.constData() + d + 6, sizeof value);
                ok = put(row, column, number(u16(w, d + 4), value));
            }
            break;
        case 0x027E: // a compressed number
            if (r.length >= 10)
                ok = put(row, column, number(u16(w, d + 4), rkValue(u32(w, d + 6))));
            break;
        case 0x00BD: // several compressed numbers in a row
            // Entries are 6 bytes each (style, then compressed number) from offset 4, and 2 more
            // bytes end the record. A record of length 18 holds (18 - 6) / 6 = 2 numbers, for
            // column and column + 1.
            for (int i = 0; ok && 6 + 6 * (i + 1) <= r.length; ++i) {
                const qsizetype at = d + 4 + 6 * i;
                ok = put(row, column + i, number(u16(w, at), rkValue(u32(w, at + 2))));
            }
            break;
        case 0x0204: // a string of its own
        case 0x00D6: {
            // The string starts at offset 6, and only this record's own bytes are read.
            if (r.length < 9)
                break;
            Segments text;
            text.add(w.constData() + d + 6, r.length - 6);
            QString value;
            unicodeString(text, false, value);
            ok = put(row, column, value);
            break;
        }
        case 0x0205: // a truth value or an error
            // Byte 7 is 0 for a truth value; error codes are skipped, which leaves the cell empty.
            if (r.length >= 8 && quint8(w[d + 7]) == 0)
                ok = put(row, column, quint8(w[d + 6]) ? u"TRUE"_s : u"FALSE"_s);
            break;
        case 0x0006: // a formula: its stored result
            // Any formula drops a text result still awaited from the formula before it.
            pendingString = false;
            if (r.length >= 20) {
                const qsizetype result = d + 6;
                // When the last two bytes of the 8-byte result are 0xFFFF, the result is not a
                // number and its first byte gives the kind: 0 is text in the next record, 1 a
                // truth value in byte 2. Other kinds leave the cell empty.
                if (u16(w, result + 6) != 0xFFFF) {
                    double value;
                    std::memcpy(&value, w.constData() + result, sizeof value);
                    ok = put(row, column, number(u16(w, d + 4), value));
                } else if (quint8(w[result]) == 0) {
                    pendingString = true;
                    pendingRow = row;
                    pendingColumn = column;
                } else if (quint8(w[result]) == 1) {
                    ok = put(row, column, quint8(w[result + 2]) ? u"TRUE"_s : u"FALSE"_s);
                }
            }
            break;
        case 0x0207: // the text result of the formula before
            // Used only right after a formula that asked for it; any other such record is ignored.
            if (pendingString) {
                Segments text;
                text.add(w.constData() + d, r.length);
                walk.continuations(text);
                QString value;
                unicodeString(text, false, value);
                ok = put(pendingRow, pendingColumn, value);
                pendingString = false;
            }
            break;
        case 0x00E5: // merged ranges
            // A count, then 8 bytes per range (first row, last row, first column, last column).
            // The loop stops at the count or at the record's end, whichever comes first.
            for (int i = 0; r.length >= 2 && i < u16(w, d) && 2 + 8 * (i + 1) <= r.length; ++i) {
                const qsizetype at = d + 2 + 8 * i;
                merges << QRect(QPoint(u16(w, at + 4), u16(w, at)), QPoint(u16(w, at + 6), u16(w, at + 2)));
            }
            break;
        default:
            break;
        }
        if (!ok)
            return false;
    }
    // A merged range counts once: its text stays in its first cell only.
    for (const QRect &m : merges) {
        for (int rr = m.top(); rr <= m.bottom() && size_t(rr) < sheet.rows.size(); ++rr) {
            QStringList &cellsOfRow = sheet.rows[size_t(rr)];
            // On the top row only, the loop starts one past the left edge: for B2:C3, C2, B3 and
            // C3 are cleared and B2 keeps its text. Rows and columns past what the sheet holds are
            // left alone.
            for (int c = m.left() + (rr == m.top() ? 1 : 0); c <= m.right() && c < cellsOfRow.size(); ++c)
                cellsOfRow[c].clear();
        }
    }
    return true;
}

} // namespace

std::optional<SourceBook> readXlsBytes(const QByteArray &bytes, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const CompoundFile compound(bytes);
    // When there is no stream named Workbook, one named Book is tried; a stream missing or empty
    // under both names fails with one message about a damaged file.
    std::optional<QByteArray> stream = compound.stream(u"Workbook"_s);
    if (!stream)
        stream = compound.stream(u"Book"_s);
    if (!stream || stream->isEmpty())
        return fail(u"不是有效的 .xls 工作簿，或文件已损坏、被截断"_s);
    Globals globals;
    // readGlobals sets *error itself.
    if (!readGlobals(*stream, globals, error))
        return std::nullopt;
    SourceBook book;
    qint64 cells = 0;
    // Each sheet is added before it is read, so a sheet with no values still appears, empty; a
    // failure in any sheet drops the whole book.
    for (const auto &[name, start] : std::as_const(globals.sheets)) {
        SourceSheet &sheet = book.sheets.emplace_back();
        sheet.name = name;
        if (!readSheet(*stream, globals, start, sheet, cells, error))
            return std::nullopt;
    }
    if (book.sheets.empty())
        return fail(u"工作簿中没有工作表"_s);
    return book;
}

std::optional<SourceBook> readXls(const QString &path, QString *error)
{
    QByteArray bytes;
    QString why;
    // A file larger than MaxUnpackedPart is refused with a message giving its size; other read
    // faults keep the message readFile gave.
    switch (fileio::readFile(path, MaxUnpackedPart, bytes, &why)) {
    case fileio::ReadFault::None:
        return readXlsBytes(bytes, error);
    case fileio::ReadFault::TooLarge:
        why = fileio::tooLargeText(QFileInfo(path).size(), MaxUnpackedPart);
        break;
    default:
        break;
    }
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace importing
