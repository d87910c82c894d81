/*
 * Reads the cached results of formula cells from an .xls file, which spreadsheets store in a
 * compound file. CompoundFile checks the header, builds the sector table from the header and its
 * chain of lists, and reads the directory, mini stream and mini table; stream() then returns a
 * named stream by following chains with bounded steps. xlsFormulaResults walks the globals records
 * of the workbook stream to find each worksheet's offset. It then walks that sheet's records,
 * storing numeric, string and boolean results under cellKey(row, column), with one counter shared
 * by all sheets and capped at MaxCells.
 */
#include "importing/XlsFormulas.h"

#include "importing/SourceTable.h"

#include <cstring>
#include <optional>

namespace importing {

namespace {

// Any value from kEndOfChain up ends a chain, and offset() refuses such values.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;

quint16 u16(const QByteArray &b, qsizetype at)
{
    // Little-endian. The caller must keep at + 1 inside b.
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
        // Requires a full header and the compound file signature. Otherwise m_ok stays false and
        // stream() finds nothing.
        if (bytes.size() < 512 || !bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
            return;
        const int shift = u16(bytes, 30);
        const int miniShift = u16(bytes, 32);
        // A shift of 9..12 gives 512- to 4096-byte sectors. Mini sectors must be 64 bytes, which
        // miniChain assumes.
        if (shift < 9 || shift > 12 || miniShift != 6)
            return;
        m_sector = 1 << shift;
        m_miniCutoff = u32(bytes, 56);
        // The sector table's own sectors: 109 in the header, the rest in a chain of lists.
        std::vector<quint32> fatSectors;
        // This count bounds both lists, so entries past it in the header or in the chain are never
        // read.
        const quint32 fatCount = u32(bytes, 44);
        for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(bytes, 76 + 4 * i));
        quint32 difat = u32(bytes, 68);
        // The guard caps the chain at 65536 list sectors, so a chain that loops still ends.
        for (int guard = 0; difat < kEndOfChain && fatSectors.size() < fatCount && guard < 1 << 16; ++guard) {
            const qsizetype at = offset(difat);
            if (at < 0)
                return;
            // The last four bytes of each list sector link to the next one: a 512-byte sector
            // holds 127 entries plus the link.
            const int perSector = m_sector / 4 - 1;
            for (int i = 0; i < perSector && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(u32(bytes, at + 4 * i));
            difat = u32(bytes, at + 4 * perSector);
        }
        for (const quint32 s : fatSectors) {
            const qsizetype at = offset(s);
            // A listed table sector outside the file abandons the whole file; m_ok is set only at
            // the end.
            if (at < 0)
                return;
            for (int i = 0; i < m_sector / 4; ++i)
                m_fat.push_back(u32(bytes, at + 4 * i));
        }
        m_directory = chain(u32(bytes, 48), -1);
        // The mini stream lives in the root entry's chain; its table in a chain of its own.
        if (m_directory.size() >= 128) {
            m_miniStream = chain(u32(m_directory, 116), qint64(u32(m_directory, 120)));
            const QByteArray miniFat = chain(u32(bytes, 60), -1);
            for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
                m_miniFat.push_back(u32(miniFat, i));
        }
        m_ok = true;
    }

    // The stream of a directory entry by name, or nothing.
    std::optional<QByteArray> stream(const QString &name) const
    {
        if (!m_ok)
            return std::nullopt;
        for (qsizetype at = 0; at + 128 <= m_directory.size(); at += 128) {
            // The stored length counts bytes, including a terminating null, and is capped at 64.
            // The loop therefore reads nameBytes / 2 − 1 characters: 10 bytes give 4 characters.
            const int nameBytes = std::min<int>(u16(m_directory, at + 64), 64);
            if (nameBytes < 2 || m_directory[at + 66] != 2) // a stream
                continue;
            QString entry;
            for (int i = 0; i + 1 < nameBytes / 2; ++i)
                entry += QChar(u16(m_directory, at + 2 * i));
            if (entry.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = u32(m_directory, at + 116);
            const qint64 size = u32(m_directory, at + 120);
            // Streams smaller than the cutoff (4096 unless the header says otherwise) live in the
            // mini stream.
            return size < m_miniCutoff ? miniChain(start, size) : chain(start, size);
        }
        return std::nullopt;
    }

private:
    qsizetype offset(quint32 sector) const
    {
        // The header fills the first sector slot, so sector n starts at (n + 1) × sector size.
        // Sector 0 of a file with 512-byte sectors starts at byte 512.
        const qint64 at = (qint64(sector) + 1) * m_sector;
        return sector < kEndOfChain && at + m_sector <= m_bytes.size() ? qsizetype(at) : -1;
    }

    // A chain of sectors, at most `size` bytes (-1: the whole chain); a loop or a sector
    // outside the file ends it.
    QByteArray chain(quint32 sector, qint64 size) const
    {
        QByteArray out;
        const qint64 limit = std::min<qint64>(size < 0 ? m_bytes.size() : size, m_bytes.size());
        // Taking more steps than the table has entries means the chain loops, so the loop stops
        // there.
        for (size_t steps = 0; sector < kEndOfChain && out.size() < limit && steps <= m_fat.size(); ++steps) {
            const qsizetype at = offset(sector);
            if (at < 0 || sector >= m_fat.size())
                break;
            out.append(m_bytes.constData() + at, m_sector);
            sector = m_fat[sector];
        }
        // Whole sectors are appended, so the result is cut back to the stated size.
        if (size >= 0 && out.size() > size)
            out.truncate(qsizetype(size));
        return out;
    }

    QByteArray miniChain(quint32 sector, qint64 size) const
    {
        QByteArray out;
        constexpr int kMini = 64;
        for (size_t steps = 0; sector < kEndOfChain && out.size() < size && steps <= m_miniFat.size(); ++steps) {
            // Mini sectors count from the start of the mini stream, with no header slot.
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

    // Only a reference is kept, so a CompoundFile must not outlive the array it was given. In
    // xlsFormulaResults, it is a local of the caller holding `file`.
    const QByteArray &m_bytes;
    bool m_ok = false;
    int m_sector = 512;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_directory;
    QByteArray m_miniStream;
};

// A STRING record's text: a character count, a flag byte, then 8-bit or UTF-16 characters.
QString stringRecord(const QByteArray &w, qsizetype at, int length)
{
    if (length < 3)
        return {};
    const int count = u16(w, at);
    const bool wide = quint8(w[at + 2]) & 1;
    // The count is clipped to what the record holds: a wide record of length 10 gives at most (10
    // − 3) / 2 = 3 characters.
    const int available = (length - 3) / (wide ? 2 : 1);
    const int n = std::min(count, available);
    if (wide) {
        QString text(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i)
            text[i] = QChar(u16(w, at + 3 + 2 * i));
        return text;
    }
    return QString::fromLatin1(w.constData() + at + 3, n);
}

} // namespace

std::vector<CellResults> xlsFormulaResults(const QByteArray &file)
{
    std::vector<CellResults> sheets;
    const CompoundFile compound(file);
    std::optional<QByteArray> stream = compound.stream(QStringLiteral("Workbook"));
    // If no stream is named "Workbook", the one named "Book" is tried.
    if (!stream)
        stream = compound.stream(QStringLiteral("Book"));
    if (!stream)
        return sheets;
    const QByteArray &w = *stream;

    // Each worksheet's offset in the stream, from the sheet list of the workbook's globals.
    std::vector<quint32> starts;
    qsizetype at = 0;
    while (at + 4 <= w.size()) {
        const quint16 type = u16(w, at);
        const quint16 length = u16(w, at + 2);
        if (at + 4 + length > w.size())
            break;
        // The record's first four bytes are the sheet's offset in the stream. Its type byte sits
        // at data offset 5.
        if (type == 0x0085 && length >= 6 && quint8(w[at + 4 + 5]) == 0) // a worksheet
            starts.push_back(u32(w, at + 4));
        if (type == 0x000A) // end of the globals
            break;
        at += 4 + length;
    }
    // Shared by all sheets, so once the cap is reached, every later sheet gets an empty entry.
    qint64 cells = 0;
    for (const quint32 start : starts) {
        // An entry is added before reading, so the vector holds one entry per worksheet, in the
        // order of the sheet list, even for sheets without results.
        CellResults &results = sheets.emplace_back();
        qsizetype p = start;
        bool pendingString = false;
        quint32 pendingKey = 0;
        int depth = 0;
        while (p + 4 <= w.size() && cells < MaxCells) {
            const quint16 type = u16(w, p);
            const quint16 length = u16(w, p + 2);
            const qsizetype data = p + 4;
            if (data + length > w.size())
                break;
            p = data + length;
            // depth becomes 1 at the sheet's own opening record. Only records at depth 1 belong to
            // the sheet, and the matching closing record ends it.
            if (type == 0x0809) { // BOF: charts inside a sheet nest their own
                ++depth;
            } else if (type == 0x000A) {
                if (--depth <= 0)
                    break;
            } else if (depth == 1 && type == 0x0006 && length >= 20) {
                // Row at data offset 0, column at 2, and the 8-byte result at 6.
                const unsigned row = u16(w, data);
                const unsigned column = u16(w, data + 2);
                const qsizetype result = data + 6;
                // Resetting here ties a following string record only to the record immediately
                // before it.
                pendingString = false;
                // If the result's last two bytes are not 0xFFFF, the eight bytes hold a double.
                // Otherwise its first byte names the kind, and kinds other than 0 and 1 are not
                // stored.
                if (u16(w, result + 6) != 0xFFFF) {
                    double value;
                    std::memcpy(&value, w.constData() + result, sizeof value);
                    results.insert(cellKey(row, column), numberText(value));
                    ++cells;
                } else if (quint8(w[result]) == 0) {
                    // The text comes in the next string record, so the cell key is held until
                    // then.
                    pendingString = true;
                    pendingKey = cellKey(row, column);
                } else if (quint8(w[result]) == 1) {
                    // The boolean's value sits in the result's third byte.
                    results.insert(cellKey(row, column), quint8(w[result + 2]) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                    ++cells;
                }
            } else if (depth == 1 && type == 0x0207 && pendingString) {
                results.insert(pendingKey, stringRecord(w, data, length));
                pendingString = false;
                ++cells;
            }
        }
    }
    return sheets;
}

} // namespace importing
