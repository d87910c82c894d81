#pragma once

#include "ExitStatus.h"

#include <QHash>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <vector>

namespace document {
class Document;
}

namespace cli {

// The words of a sub-command and the form of its messages ("bartally-cli NAME: " before
// each; the usage after a usage error). Every sub-command reads its arguments through
// parse() and its bar lists through open() or openText().
class Command
{
public:
    // An option that takes a value, and what to say when the value is missing. An option
    // that is not repeatable may be given once; of a repeatable one every value counts.
    struct Valued
    {
        const char *name;
        const char *missing;
        bool repeatable = false;
    };

    // What a sub-command takes besides its name.
    struct Syntax
    {
        enum Output {
            NoOutput, // -o is no option of its own (it may be a valued one)
            RequiredOutput, // -o FILE
            OptionalOutput, // -o FILE, or standard output
        };
        // Positional arguments (files, formulas, IDs); -1: any number, the command checks.
        int positional = 1;
        Output output = NoOutput;
        std::vector<Valued> valued = {};
        std::vector<const char *> flags = {}; // options without a value, such as --params
        // What to say when the count of positional arguments is wrong; null: "give exactly
        // one file" (or, for none, "takes no file name besides -o").
        const char *wrongCount = nullptr;
        // "-5" is a positional argument (a number), not an unknown option.
        bool negativeNumbers = false;
    };

    // `outputName` names the output in the message when -o is missing.
    Command(const char *name, const char *usage, std::FILE *out, std::FILE *err,
        const char *outputName = "FILE.BTL");

    // Returns the exit status when the command ends here: help printed or wrong usage.
    // "--" ends the options; -h and --help print the usage.
    std::optional<int> parse(const QStringList &args, const Syntax &syntax);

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
    // Makes `doc` a new bar list holding tab-separated text, as import reads it; false after
    // the failure is reported.
    bool openText(const QString &path, document::Document &doc) const;

    bool flag(const char *name) const { return m_flags.contains(QLatin1String(name)); }
    bool given(const char *name) const { return m_values.contains(QLatin1String(name)); }
    // The last value of a valued option; null when it was not given.
    QString value(const char *name) const;
    // Every value of a repeatable option, in the order given.
    QStringList values(const char *name) const { return m_values.value(QLatin1String(name)); }

    QStringList positional;
    QString output; // null without -o

private:
    QString m_name;
    const char *m_usage;
    const char *m_outputName;
    std::FILE *m_out;
    std::FILE *m_err;
    QStringList m_flags;
    QHash<QString, QStringList> m_values;
};

// Writes text as UTF-8 followed by a line break.
void printLine(std::FILE *stream, const QString &text);

// Standard output as a text of lines ending in LF alone, on every system.
void useLineFeeds(std::FILE *stream);

// The same document the program's New makes, its column widths from Layout.sys.
void setupNewDocument(document::Document &doc);

// Loads the grade-symbol font beside the program, for the commands that paint text.
void loadProgramSymbolFont();

} // namespace cli
