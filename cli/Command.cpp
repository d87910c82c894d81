/*
 * Implements the argument parsing and message output shared by the sub-commands. parse() sorts the
 * arguments into positional ones, -o, valued options and flags, and keeps them for given(),
 * value(), values() and flag(). Every message goes to the error stream behind "bartally-cli NAME:
 * ". checkOutput() vets the -o name against the inputs, and open() and openText() load a bar list
 * and report their own failures.
 */
#include "Command.h"

#include "barlist/Columns.h"
#include "document/Document.h"
#include "document/Layout.h"
#include "document/TsvText.h"
#include "grid/SymbolFont.h"
#include "settings/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

#include <algorithm>

namespace cli {

Command::Command(
    const char *name, const char *usage, std::FILE *out, std::FILE *err, const char *outputName)
    : m_name(QStringLiteral("bartally-cli %1: ").arg(QLatin1String(name)))
    , m_usage(usage)
    , m_outputName(outputName)
    , m_out(out)
    , m_err(err)
{
}

std::optional<int> Command::parse(const QStringList &args, const Syntax &syntax)
{
    const bool takesOutput = syntax.output != Syntax::NoOutput;
    // A lone "-" and anything not starting with '-' are positional. With negativeNumbers, so is
    // "-5", whose second character is a digit; "-" itself matched first, so arg[1] always exists
    // here.
    auto isPositional = [&syntax](const QString &arg) {
        return arg == QLatin1String("-") || !arg.startsWith(u'-')
            || (syntax.negativeNumbers && arg[1].isDigit());
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        const auto option = std::find_if(syntax.valued.begin(), syntax.valued.end(),
            [&arg](const Valued &v) { return arg == QLatin1String(v.name); });
        const bool isFlag = std::any_of(syntax.flags.begin(), syntax.flags.end(),
            [&arg](const char *f) { return arg == QLatin1String(f); });
        if (isPositional(arg)) {
            positional << arg;
        } else if (arg == QLatin1String("--")) {
            // Everything after "--" is positional even when it starts with '-', such as a formula
            // "-x+1".
            positional << args.mid(i + 1);
            break;
        } else if (takesOutput && arg == QLatin1String("-o")) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return usageError(QStringLiteral("-o needs a file name"));
            // output stays null until -o is met, and an empty name is refused above, so isNull
            // tells a second -o apart.
            if (!output.isNull())
                return usageError(QStringLiteral("-o given twice"));
            output = args[++i];
        } else if (option != syntax.valued.end()) {
            if (i + 1 >= args.size())
                return usageError(QString::fromUtf8(option->missing));
            if (!option->repeatable && m_values.contains(arg))
                return usageError(QStringLiteral("%1 given twice").arg(arg));
            // The next argument is taken as the value whatever it looks like, so "--format -o"
            // gives the value "-o".
            m_values[arg] << args[++i];
        } else if (isFlag) {
            if (!m_flags.contains(arg))
                m_flags << arg;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            // Help ends parsing at once with status 0; arguments after it are not looked at.
            std::fputs(m_usage, m_out);
            return ExitOk;
        } else {
            return usageError(QStringLiteral("unknown option %1").arg(arg));
        }
    }
    // A negative count in Syntax skips this test and leaves the count to the command.
    if (syntax.positional >= 0 && positional.size() != syntax.positional) {
        return usageError(syntax.wrongCount ? QString::fromUtf8(syntax.wrongCount)
                : syntax.positional == 0    ? QStringLiteral("takes no file name besides -o")
                                            : QStringLiteral("give exactly one file"));
    }
    if (syntax.output == Syntax::RequiredOutput && output.isEmpty())
        return usageError(QStringLiteral("-o %1 is missing").arg(QLatin1String(m_outputName)));
    return std::nullopt;
}

QString Command::value(const char *name) const
{
    const QStringList given = values(name);
    return given.isEmpty() ? QString() : given.back();
}

int Command::failure(const QString &message) const
{
    printLine(m_err, m_name + message);
    return ExitFailure;
}

void Command::warn(const QString &message) const
{
    printLine(m_err, m_name + message);
}

int Command::usageError(const QString &problem) const
{
    printLine(m_err, m_name + problem);
    std::fputs(m_usage, m_err);
    return ExitUsage;
}

namespace {

// The same file, by its identity: links and other paths to it count.
bool sameFile(const QString &a, const QString &b)
{
#ifdef Q_OS_UNIX
    // On Unix two paths are one file when device and inode agree, which catches hard and symbolic
    // links. If either stat fails, as when the output does not exist yet, they differ.
    struct stat first;
    struct stat second;
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
#else
    // Elsewhere a path that does not exist has an empty canonical path, so a new output never
    // matches an input.
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
#endif
}

} // namespace

std::optional<int> Command::checkOutput(const QStringList &suffixes, bool mayBeInput) const
{
    // Without -o (possible with OptionalOutput) there is no name to check.
    if (output.isEmpty())
        return std::nullopt;
    const QString suffix = QFileInfo(output).suffix();
    // For example, "OUT.ABS" passes for the suffixes abs, bvbs and txt, and the message would list
    // ".abs or .bvbs or .txt". Refusals here print no usage, unlike usageError, but still return
    // 64.
    if (!suffixes.contains(suffix, Qt::CaseInsensitive)) {
        QStringList names;
        for (const QString &s : suffixes)
            names << u'.' + s;
        printLine(m_err,
            m_name
                + QStringLiteral("-o %1: the name must end in %2, as the file written is")
                      .arg(output, names.join(QStringLiteral(" or "))));
        return ExitUsage;
    }
    if (!mayBeInput) {
        for (const QString &input : positional) {
            if (sameFile(input, output)) {
                printLine(m_err,
                    m_name
                        + QStringLiteral("-o %1 is the input file %2; it would be lost. "
                                         "Give the output another name")
                              .arg(output, input));
                return ExitUsage;
            }
        }
    }
    return std::nullopt;
}

bool Command::open(const QString &path, document::Document &doc) const
{
    const document::ReadResult read = doc.open(path);
    if (read.status == document::ReadStatus::Failed) {
        failure(read.error);
        return false;
    }
    // A read that only warns still opens the list; its message arrives in the same error field.
    if (read.warning())
        warn(read.error);
    return true;
}

bool Command::openText(const QString &path, document::Document &doc) const
{
    // The new document gets Layout.sys's column widths first, and readTsvFile then fills its
    // sheet.
    setupNewDocument(doc);
    QString error;
    std::optional<barlist::DocumentParameters> parameters;
    if (!document::readTsvFile(path, doc.sheet(), error, &parameters)) {
        failure(error);
        return false;
    }
    // The new document's parameters are replaced only when the text held some.
    if (parameters)
        doc.parameters = *parameters;
    return true;
}

void printLine(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // The text is written as raw bytes, so no locale conversion touches the UTF-8; the stream is
    // not flushed here.
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fputc('\n', stream);
}

void useLineFeeds([[maybe_unused]] std::FILE *stream)
{
#ifdef Q_OS_WIN
    // Binary mode stops the C runtime from turning each \n into CR LF; on other systems the stream
    // already writes LF alone.
    _setmode(_fileno(stream), _O_BINARY);
#endif
}

void setupNewDocument(document::Document &doc)
{
    doc.setupNew(document::SheetSettings {},
        document::readLayoutFile(settings::programFile(QStringLiteral("Layout.sys"))));
}

void loadProgramSymbolFont()
{
    const QString symbols = settings::programFile(QStringLiteral("MCEUDC.TTE"));
    // A missing font file is passed over without a message.
    if (QFileInfo::exists(symbols))
        grid::loadSymbolFont(symbols);
}

} // namespace cli
