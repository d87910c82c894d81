#include "DocumentCommands.h"

#include "CalcCommand.h"

#include "document/Document.h"
#include "settings/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace cli {

const char *const kNewUsage
    = "usage: bartally-cli new -o FILE.BTL\n"
      "  Writes a new, empty bar list, its column widths from Layout.sys in the program\n"
      "  folder (BARTALLY_HOME when set, else the folder of bartally-cli).\n"
      "  Exit status: 0 success, 1 the file could not be written, 64 wrong usage.\n";

const char *const kImportUsage
    = "usage: bartally-cli import IN.tsv -o FILE.BTL\n"
      "  Writes a new bar list (as bartally-cli new does) whose rows 1, 2, ... hold the lines\n"
      "  of IN.tsv, the fields of a line going into columns 1, 2, .... IN.tsv is UTF-8 text\n"
      "  with lines ending in LF or CR LF; in a field, \\\\ \\t \\r \\n stand for a backslash,\n"
      "  tab, carriage return and line feed, and any other backslash is kept as it is.\n"
      "  A line with more fields than the sheet has columns is an error.\n"
      "  Exit status: 0 success, 1 a file could not be read or written, 64 wrong usage.\n";

const char *const kDumpUsage
    = "usage: bartally-cli dump FILE.BTL [--params]\n"
      "  Prints the sheet as UTF-8 tab-separated text: one line per row from the caption row\n"
      "  on, every column from column 0 on (row numbers are not stored, so column 0 is empty\n"
      "  below its caption).\n"
      "  A backslash, tab, carriage return or line feed in a cell prints as \\\\ \\t \\r \\n.\n"
      "  --params  then a line \"[params]\" and the parameter items, one a line, escaped alike\n"
      "  Exit status: 0 success (also when the parameters are incomplete: a warning then\n"
      "  goes to standard error), 1 the file could not be read, 64 wrong usage.\n";

namespace {

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fputc('\n', stream);
}

// What one sub-command shares: option parsing and the form of its messages.
class Command
{
public:
    enum Option { NoOption = 0, OutputOption = 1, ParamsOption = 2 };

    Command(const char *name, const char *usage, std::FILE *out, std::FILE *err)
        : m_name(QStringLiteral("bartally-cli %1: ").arg(QLatin1String(name)))
        , m_usage(usage)
        , m_out(out)
        , m_err(err)
    {
    }

    // Returns the exit status when the command ends here: help printed or wrong usage.
    std::optional<int> parse(const QStringList &args, int positionalCount, int options)
    {
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString &arg = args[i];
            if (arg == QLatin1String("-") || !arg.startsWith(u'-')) {
                positional << arg;
            } else if (arg == QLatin1String("--")) {
                positional << args.mid(i + 1);
                break;
            } else if ((options & OutputOption) && arg == QLatin1String("-o")) {
                if (i + 1 >= args.size())
                    return usageError(QStringLiteral("-o needs a file name"));
                if (!output.isNull())
                    return usageError(QStringLiteral("-o given twice"));
                output = args[++i];
            } else if ((options & ParamsOption) && arg == QLatin1String("--params")) {
                params = true;
            } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
                std::fputs(m_usage, m_out);
                return ExitOk;
            } else {
                return usageError(QStringLiteral("unknown option %1").arg(arg));
            }
        }
        if (positional.size() != positionalCount) {
            return usageError(positionalCount == 0 ? QStringLiteral("takes no file name besides -o")
                                                   : QStringLiteral("give exactly one file"));
        }
        if ((options & OutputOption) && output.isEmpty())
            return usageError(QStringLiteral("-o FILE.BTL is missing"));
        return std::nullopt;
    }

    int failure(const QString &message) const
    {
        print(m_err, m_name + message);
        return ExitFailure;
    }
    void warn(const QString &message) const { print(m_err, m_name + message); }

    QStringList positional;
    QString output;
    bool params = false;

private:
    int usageError(const QString &problem) const
    {
        print(m_err, m_name + problem);
        std::fputs(m_usage, m_err);
        return ExitUsage;
    }

    QString m_name;
    const char *m_usage;
    std::FILE *m_out;
    std::FILE *m_err;
};

// The same document the program's New makes.
void setupNew(document::Document &doc)
{
    doc.setupNew(document::SheetSettings{},
                 document::readLayoutFile(settings::programFile(QStringLiteral("Layout.sys"))));
}

QString unescape(QStringView field)
{
    if (!field.contains(u'\\'))
        return field.toString();
    QString text;
    text.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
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
        default: // not an escape: both characters stay
            text += c;
            continue;
        }
        ++i;
    }
    return text;
}

class UpdateGuard
{
public:
    explicit UpdateGuard(document::GridClass &grid)
        : m_grid(grid)
    {
        m_grid.beginUpdate();
    }
    ~UpdateGuard() { m_grid.endUpdate(); }
    UpdateGuard(const UpdateGuard &) = delete;
    UpdateGuard &operator=(const UpdateGuard &) = delete;

private:
    document::GridClass &m_grid;
};

// Escaped UTF-8 into a fixed buffer written out whole, so a large sheet costs neither a
// stream call per cell nor memory in proportion to its size.
class ChunkedOutput
{
public:
    explicit ChunkedOutput(std::FILE *out)
        : m_out(out)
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

    void putEscaped(QStringView text)
    {
        while (!text.isEmpty()) {
            qsizetype n = std::min(text.size(), kPiece);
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
        if (!m_failed && std::fflush(m_out) != 0) {
            m_failed = true;
            m_errno = errno;
        }
        return !m_failed;
    }
    QString error() const { return QString::fromLocal8Bit(std::strerror(m_errno)); }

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
        if (m_used > 0 && !m_failed
            && std::fwrite(m_data.get(), 1, size_t(m_used), m_out) != size_t(m_used)) {
            m_failed = true;
            m_errno = errno;
        }
        m_used = 0;
    }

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
                    u = QChar::surrogateToUcs4(char16_t(u), *p++);
                    *o++ = char(0xf0 | (u >> 18));
                    *o++ = char(0x80 | ((u >> 12) & 0x3f));
                    *o++ = char(0x80 | ((u >> 6) & 0x3f));
                    *o++ = char(0x80 | (u & 0x3f));
                    continue;
                }
                u = QChar::ReplacementCharacter;
            }
            *o++ = char(0xe0 | (u >> 12));
            *o++ = char(0x80 | ((u >> 6) & 0x3f));
            *o++ = char(0x80 | (u & 0x3f));
        }
        m_used = o - m_data.get();
    }

    std::FILE *m_out;
    std::unique_ptr<char[]> m_data;
    qsizetype m_used = 0;
    bool m_failed = false;
    int m_errno = 0;
};

} // namespace

int runNew(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("new", kNewUsage, out, err);
    if (const auto status = command.parse(args, 0, Command::OutputOption))
        return *status;

    document::Document doc;
    setupNew(doc);
    QString error;
    if (!doc.saveAs(command.output, &error))
        return command.failure(error);
    return ExitOk;
}

int runImport(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("import", kImportUsage, out, err);
    if (const auto status = command.parse(args, 1, Command::OutputOption))
        return *status;
    const QString &input = command.positional.front();

    QFile file(input);
    if (!file.open(QIODevice::ReadOnly))
        return command.failure(QStringLiteral("cannot read %1: %2").arg(input, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return command.failure(QStringLiteral("cannot read %1: %2").arg(input, file.errorString()));
    file.close();

    QByteArrayView data(bytes);
    if (data.startsWith("\xef\xbb\xbf"))
        data = data.sliced(3);
    qsizetype lineCount = std::count(data.begin(), data.end(), '\n');
    if (!data.isEmpty() && !data.endsWith('\n'))
        ++lineCount;
    if (lineCount >= document::GridClass::MaxRows) {
        return command.failure(QStringLiteral("%1 has %2 lines, more than a sheet holds (%3)")
                                   .arg(input)
                                   .arg(lineCount)
                                   .arg(document::GridClass::MaxRows - 1));
    }

    document::Document doc;
    setupNew(doc);
    document::GridClass &sheet = doc.sheet();
    const int dataColumns = sheet.columnCount() - 1;
    {
        UpdateGuard update(sheet);
        if (lineCount + 1 > sheet.rowCount())
            sheet.setRowCount(int(lineCount + 1));
        for (int row = 1; !data.isEmpty(); ++row) {
            const qsizetype lineEnd = data.indexOf('\n');
            QByteArrayView line = lineEnd < 0 ? data : data.first(lineEnd);
            data = lineEnd < 0 ? QByteArrayView() : data.sliced(lineEnd + 1);
            if (lineEnd >= 0 && line.endsWith('\r'))
                line.chop(1);
            if (!line.isValidUtf8())
                return command.failure(
                    QStringLiteral("%1 line %2 is not valid UTF-8").arg(input).arg(row));
            const QString text = QString::fromUtf8(line);
            const qsizetype fields = text.count(u'\t') + 1;
            if (fields > dataColumns) {
                return command.failure(
                    QStringLiteral("%1 line %2 has %3 fields, but a row takes at most %4")
                        .arg(input)
                        .arg(row)
                        .arg(fields)
                        .arg(dataColumns));
            }
            qsizetype start = 0;
            for (int column = 1; start <= text.size(); ++column) {
                qsizetype tab = text.indexOf(u'\t', start);
                if (tab < 0)
                    tab = text.size();
                sheet.setText(column, row, unescape(QStringView(text).sliced(start, tab - start)));
                start = tab + 1;
            }
        }
    }
    QString error;
    if (!doc.saveAs(command.output, &error))
        return command.failure(error);
    return ExitOk;
}

int runDump(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("dump", kDumpUsage, out, err);
    if (const auto status = command.parse(args, 1, Command::ParamsOption))
        return *status;

    document::Document doc;
    const document::ReadResult read = doc.open(command.positional.front());
    if (read.status == document::ReadStatus::Failed)
        return command.failure(read.error);
    if (read.status == document::ReadStatus::MissingParameters)
        command.warn(read.error);

#ifdef Q_OS_WIN
    _setmode(_fileno(out), _O_BINARY); // lines end in LF alone
#endif
    const document::GridClass &sheet = doc.sheet();
    ChunkedOutput output(out);
    for (int row = 0; row < sheet.rowCount(); ++row) {
        for (int column = 0; column < sheet.columnCount(); ++column) {
            if (column > 0)
                output.put('\t');
            output.putEscaped(sheet.textView(column, row));
        }
        output.put('\n');
    }
    if (command.params) {
        output.put("[params]\n");
        for (const QString &item : std::as_const(doc.parameters)) {
            output.putEscaped(item);
            output.put('\n');
        }
    }
    if (!output.finish())
        return command.failure(QStringLiteral("writing the output failed: %1").arg(output.error()));
    return ExitOk;
}

} // namespace cli
