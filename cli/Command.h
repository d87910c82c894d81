#pragma once

#include <QHash>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <vector>

namespace document {
class Document;
}

namespace cli {

// A file could not be read or written; the message on standard error names it.
inline constexpr int ExitFailure = 1;

// What the sub-commands that read and write files share: their words and the form of their
// messages ("bartally-cli NAME: " before each; the usage after a usage error).
class Command
{
public:
    enum Option {
        NoOption = 0,
        OutputOption = 1, // -o FILE, required
        OptionalOutput = 2, // -o FILE, or standard output
        ParamsOption = 4, // --params
    };
    // An option that takes a value, and what to say when the value is missing.
    struct Valued
    {
        const char *name;
        const char *missing;
    };

    // `outputName` names the output in the message when -o is missing.
    Command(const char *name, const char *usage, std::FILE *out, std::FILE *err,
        const char *outputName = "FILE.BTL");

    // Returns the exit status when the command ends here: help printed or wrong usage.
    std::optional<int> parse(const QStringList &args, int positionalCount, int options,
        const std::vector<Valued> &valued = {});

    int failure(const QString &message) const;
    void warn(const QString &message) const;
    int usageError(const QString &problem) const;

    // The output of -o must not be the input, whatever name reaches it (a link, another
    // path), unless `mayBeInput`: a list would be lost to a PDF or a workbook. Its name must
    // end in one of `suffixes` (without the dot, any letter case), so that no file holds
    // what its name does not say. Returns the exit status when the output is refused.
    std::optional<int> checkOutput(const QStringList &suffixes, bool mayBeInput = false) const;

    // Reads a bar list; false after the failure is reported. Warnings are reported too.
    bool open(const QString &path, document::Document &doc) const;

    QStringList positional;
    QString output; // null without -o
    bool params = false;
    QHash<QString, QString> values; // of the valued options given

private:
    QString m_name;
    const char *m_usage;
    const char *m_outputName;
    std::FILE *m_out;
    std::FILE *m_err;
};

// Loads the grade-symbol font beside the program, for the commands that paint text.
void loadProgramSymbolFont();

} // namespace cli
