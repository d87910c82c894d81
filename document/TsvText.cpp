/*
 * Reads and writes a sheet as tab-separated UTF-8 text. readTsv recognises a dump because its
 * first line has exactly one field per sheet column; such text fills rows and columns from 0 and
 * has its "[params]" section split off, while other text fills rows and columns from 1. Writing
 * goes through ChunkedOutput, which escapes and encodes straight into a 1 MiB buffer, writes it to
 * a FILE or a QIODevice, and remembers the first failure for finish() to report. escapeField and
 * ChunkedOutput write the four escapes for backslash, tab, CR and LF, and unescape turns them
 * back.
 */
#include "document/TsvText.h"

#include "document/DocumentFile.h"
#include "fileio/SafeFile.h"
#include "grid/GridClass.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace document {

namespace {

// Undoes the four escapes. A backslash followed by any other character, or standing last, is kept
// as it is: x\\y becomes x\y, but x\qy stays x\qy.
QString unescape(QStringView field)
{
    if (!field.contains(u'\\'))
        return field.toString();
    QString text;
    text.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        // A backslash in the last position has no partner and is copied as it is.
        if (c != u'\\' || i + 1 == field.size()) {
            text += c;
            continue;
        }
        switch (field[i + 1].unicode()) {
        case u'\\':
            text += u'\\';
            break;
        case u't':
            text += u'\t';
            break;
        case u'r':
            text += u'\r';
            break;
        case u'n':
            text += u'\n';
            break;
        // The continue skips the ++i below, so the character after the backslash is read again on
        // the next pass as an ordinary character.
        default: // not an escape: both characters stay
            text += c;
            continue;
        }
        ++i;
    }
    return text;
}

// Brackets every write readTsv makes in beginUpdate/endUpdate, so that each early return on bad
// input still ends the update.
class UpdateGuard
{
public:
    explicit UpdateGuard(grid::GridClass &grid)
        : m_grid(grid)
    {
        m_grid.beginUpdate();
    }
    ~UpdateGuard() { m_grid.endUpdate(); }
    UpdateGuard(const UpdateGuard &) = delete;
    UpdateGuard &operator=(const UpdateGuard &) = delete;

private:
    grid::GridClass &m_grid;
};

// Escaped UTF-8 into a fixed buffer written out whole, so a large sheet costs neither a
// stream call per cell nor memory in proportion to its size.
class ChunkedOutput
{
public:
    explicit ChunkedOutput(std::FILE *out)
        : m_file(out)
        , m_data(new char[kChunk])
    {
    }
    explicit ChunkedOutput(QIODevice *out)
        : m_device(out)
        , m_data(new char[kChunk])
    {
    }

    void put(char c)
    {
        reserve(1);
        m_data[size_t(m_used++)] = c;
    }

    void put(const char *text)
    {
        const auto length = qsizetype(std::strlen(text));
        reserve(length);
        std::memcpy(m_data.get() + m_used, text, size_t(length));
        m_used += length;
    }

    // Cuts the text into pieces of at most kPiece = 262144 units. A unit takes at most 3 bytes,
    // and a surrogate pair takes 4 bytes for 2 units, so even a piece of 262145 units needs at
    // most 786435 bytes. That fits the 1 MiB buffer once reserve has flushed it.
    void putEscaped(QStringView text)
    {
        while (!text.isEmpty()) {
            qsizetype n = std::min(text.size(), kPiece);
            // Without this step a piece ending on a high surrogate would leave it unpaired, and
            // encode would write a replacement character instead of the pair.
            if (n < text.size() && text[n - 1].isHighSurrogate())
                ++n; // keep a surrogate pair in one piece
            reserve(3 * n); // the most a UTF-16 unit takes in UTF-8 or escaped
            encode(text.first(n));
            text = text.sliced(n);
        }
    }

    // False when writing failed; error() then tells why.
    bool finish()
    {
        flush();
        if (!m_failed && m_file && std::fflush(m_file) != 0) {
            m_failed = true;
            m_errno = errno;
        }
        return !m_failed;
    }
    QString error() const
    {
        // A FILE failure keeps the errno of the first failing call; a device failure uses the
        // device's own error string.
        return m_file ? QString::fromLocal8Bit(std::strerror(m_errno)) : m_device->errorString();
    }

private:
    static constexpr qsizetype kChunk = 1 << 20;
    static constexpr qsizetype kPiece = kChunk / 4;

    void reserve(qsizetype bytes)
    {
        if (m_used + bytes > kChunk)
            flush();
    }

    void flush()
    {
        // After a failure, later data is dropped but m_used is still reset, so the buffer keeps
        // being reused and only finish() reports the failure.
        if (m_used > 0 && !m_failed) {
            if (m_file) {
                if (std::fwrite(m_data.get(), 1, size_t(m_used), m_file) != size_t(m_used)) {
                    m_failed = true;
                    m_errno = errno;
                }
            } else if (m_device->write(m_data.get(), m_used) != m_used) {
                m_failed = true;
            }
        }
        m_used = 0;
    }

    // Writes into the buffer without bounds checks; every caller reserves enough space first.
    // Below 0x80 one byte is written, or two for the four escapes; below 0x800 two bytes (U+00E9
    // gives C3 A9); other BMP units give three bytes.
    void encode(QStringView text)
    {
        char *o = m_data.get() + m_used;
        const char16_t *p = text.utf16();
        const char16_t *const end = p + text.size();
        auto escape = [&o](char c) {
            *o++ = '\\';
            *o++ = c;
        };
        while (p < end) {
            char32_t u = *p++;
            if (u < 0x80) {
                switch (u) {
                case u'\\':
                    escape('\\');
                    break;
                case u'\t':
                    escape('t');
                    break;
                case u'\r':
                    escape('r');
                    break;
                case u'\n':
                    escape('n');
                    break;
                default:
                    *o++ = char(u);
                }
                continue;
            }
            if (u < 0x800) {
                *o++ = char(0xc0 | (u >> 6));
                *o++ = char(0x80 | (u & 0x3f));
                continue;
            }
            if (QChar::isSurrogate(u)) {
                if (QChar::isHighSurrogate(u) && p < end && QChar::isLowSurrogate(*p)) {
                    // A valid pair gives four bytes: D83D DE00 gives U+1F600, which is written as
                    // F0 9F 98 80.
                    u = QChar::surrogateToUcs4(char16_t(u), *p++);
                    *o++ = char(0xf0 | (u >> 18));
                    *o++ = char(0x80 | ((u >> 12) & 0x3f));
                    *o++ = char(0x80 | ((u >> 6) & 0x3f));
                    *o++ = char(0x80 | (u & 0x3f));
                    continue;
                }
                // A lone surrogate of either kind becomes U+FFFD and is written as three bytes.
                u = QChar::ReplacementCharacter;
            }
            *o++ = char(0xe0 | (u >> 12));
            *o++ = char(0x80 | ((u >> 6) & 0x3f));
            *o++ = char(0x80 | (u & 0x3f));
        }
        m_used = o - m_data.get();
    }

    std::FILE *m_file = nullptr;
    QIODevice *m_device = nullptr;
    std::unique_ptr<char[]> m_data;
    qsizetype m_used = 0;
    bool m_failed = false;
    int m_errno = 0;
};

// Writes every row and every column from 0, separated by tabs, with each line ending in LF. The
// first line therefore has one field per column, which is how readTsv recognises a dump. A write
// failure along the way surfaces only through finish().
bool writeSheet(ChunkedOutput &output, const grid::GridClass &sheet,
    const barlist::DocumentParameters *parameters, QString &error)
{
    for (int row = 0; row < sheet.rowCount(); ++row) {
        for (int column = 0; column < sheet.columnCount(); ++column) {
            if (column > 0)
                output.put('\t');
            output.putEscaped(sheet.textView(column, row));
        }
        output.put('\n');
    }
    if (parameters) {
        output.put("[params]\n");
        for (const QString &item : parameters->items()) {
            output.putEscaped(item);
            output.put('\n');
        }
    }
    if (output.finish())
        return true;
    error = output.error();
    return false;
}

} // namespace

bool readTsvFile(
    const QString &path, grid::GridClass &sheet, QString &error,
    std::optional<barlist::DocumentParameters> *parameters)
{
    QByteArray bytes;
    QString why;
    if (fileio::readFile(path, MaxDocumentFileSize, bytes, &why)
        != fileio::ReadFault::None) {
        error = QStringLiteral("cannot read %1: %2").arg(path, why);
        return false;
    }
    return readTsv(bytes, path, sheet, error, parameters);
}

bool readTsv(QByteArrayView data, const QString &path, grid::GridClass &sheet, QString &error,
    std::optional<barlist::DocumentParameters> *parameters)
{
    // A UTF-8 byte order mark is skipped before anything else is looked at.
    if (data.startsWith("\xef\xbb\xbf"))
        data = data.sliced(3);

    // What dump prints starts with the caption row, column 0 first: a line of as many fields
    // as the sheet has columns, which text for rows from column 1 on never has.
    const qsizetype firstEnd = data.indexOf('\n');
    const QByteArrayView firstLine = firstEnd < 0 ? data : data.first(firstEnd);
    const bool dumped
        = std::count(firstLine.begin(), firstLine.end(), '\t') + 1 == sheet.columnCount();
    QByteArrayView params;
    if (dumped) {
        // The marker is looked for only in dumps, followed by either LF or CR LF. data keeps the
        // LF in front of the marker, so the last row stays a complete line.
        for (const char *marker : {"\n[params]\n", "\n[params]\r\n"}) {
            const qsizetype at = data.indexOf(marker);
            if (at >= 0) {
                params = data.sliced(at + qstrlen(marker));
                data = data.first(at + 1);
                break;
            }
        }
    }
    const int firstRow = dumped ? 0 : 1;
    const int firstColumn = dumped ? 0 : 1;

    // Counts lines: "a\nb" and "a\nb\n" are both 2 lines, because only an unterminated last line
    // adds one.
    qsizetype lineCount = std::count(data.begin(), data.end(), '\n');
    if (!data.isEmpty() && !data.endsWith('\n'))
        ++lineCount;
    if (lineCount + firstRow > grid::GridClass::MaxRows) {
        error = QStringLiteral("%1 has %2 lines, more than a sheet holds (%3)")
                    .arg(path)
                    .arg(lineCount)
                    .arg(grid::GridClass::MaxRows - 1);
        return false;
    }

    // The fields a line may hold: every column for a dump, one fewer otherwise.
    const int dataColumns = sheet.columnCount() - firstColumn;
    UpdateGuard update(sheet);
    // The sheet only grows here; rows and cells the text does not reach are left as they were.
    if (lineCount + firstRow > sheet.rowCount())
        sheet.setRowCount(int(lineCount + firstRow));
    // Returns the next line and advances rest past its LF. A CR is stripped only in front of an
    // LF, so an unterminated last line keeps a trailing CR.
    auto nextLine = [](QByteArrayView &rest) {
        const qsizetype lineEnd = rest.indexOf('\n');
        QByteArrayView line = lineEnd < 0 ? rest : rest.first(lineEnd);
        rest = lineEnd < 0 ? QByteArrayView() : rest.sliced(lineEnd + 1);
        if (lineEnd >= 0 && line.endsWith('\r'))
            line.chop(1);
        return line;
    };
    // Lines are numbered from 1 for the messages. The loop stops when data is empty, so a final LF
    // does not add an empty row.
    for (int line = 1; !data.isEmpty(); ++line) {
        const QByteArrayView bytesOfLine = nextLine(data);
        // Reading stops at the first bad line, but the lines before it are already in the sheet.
        if (!bytesOfLine.isValidUtf8()) {
            error = QStringLiteral("%1 line %2 is not valid UTF-8").arg(path).arg(line);
            return false;
        }
        const QString text = QString::fromUtf8(bytesOfLine);
        const qsizetype fields = text.count(u'\t') + 1;
        // Too many fields is an error; fewer fields leave the rest of that row's columns
        // untouched.
        if (fields > dataColumns) {
            error = QStringLiteral("%1 line %2 has %3 fields, but a row takes at most %4")
                        .arg(path)
                        .arg(line)
                        .arg(fields)
                        .arg(dataColumns);
            return false;
        }
        const int row = line - 1 + firstRow;
        qsizetype start = 0;
        // Looping while start <= size also writes an empty last field: "a\t" sets "a" and then "",
        // and an empty line sets one empty text.
        for (int column = firstColumn; start <= text.size(); ++column) {
            qsizetype tab = text.indexOf(u'\t', start);
            if (tab < 0)
                tab = text.size();
            sheet.setText(column, row, unescape(QStringView(text).sliced(start, tab - start)));
            start = tab + 1;
        }
    }
    // parameters is assigned only when the caller passes it and the dump has items after the
    // marker; otherwise it is left as it was.
    if (parameters && !params.isEmpty()) {
        QStringList items;
        for (int line = 1; !params.isEmpty(); ++line) {
            const QByteArrayView item = nextLine(params);
            if (!item.isValidUtf8()) {
                error = QStringLiteral("%1: parameter %2 is not valid UTF-8").arg(path).arg(line);
                return false;
            }
            items << unescape(QString::fromUtf8(item));
        }
        *parameters = barlist::DocumentParameters::fromItems(items);
    }
    return true;
}

bool writeTsv(
    std::FILE *out, const grid::GridClass &sheet, const barlist::DocumentParameters *parameters,
    QString &error)
{
    ChunkedOutput output(out);
    return writeSheet(output, sheet, parameters, error);
}

bool writeTsv(
    QIODevice &out, const grid::GridClass &sheet, const barlist::DocumentParameters *parameters,
    QString &error)
{
    ChunkedOutput output(&out);
    return writeSheet(output, sheet, parameters, error);
}

// Applies the same four escapes as ChunkedOutput::encode, but keeps the text as a QString instead
// of UTF-8; unescape turns it back.
QString escapeField(QStringView text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            escaped += QLatin1String("\\\\");
            break;
        case u'\t':
            escaped += QLatin1String("\\t");
            break;
        case u'\r':
            escaped += QLatin1String("\\r");
            break;
        case u'\n':
            escaped += QLatin1String("\\n");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace document
