#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

#include <optional>

namespace settings {

// A profile (INI) file in GBK with CR LF line ends. Lines are "[Section]" headers and
// "key=value" lines; section and key names match without regard to case. Every line the
// program does not change (comments, blank lines, unknown lines, keys before the first
// section header, bytes that are not valid GBK) is written back exactly as it was read.
//
// Reading splits lines at CR LF, lone LF and lone CR. A line whose first non-blank
// character is ';' or '#' is a comment. Blanks are spaces and tabs: they are trimmed
// around section names, key names and values, so "  Key = some text  " reads as "some text".
// The value is everything after the first '='. When a section or key occurs twice, the
// first one counts. Keys before the first section header belong to no section: they are
// kept but never found. A UTF-8 byte-order mark is nothing special: the file is GBK.
//
// Names passed in are the program's own and hold no '=', ']' or line break.
class IniFile
{
public:
    // A settings file is a few KB; a larger one than this is refused unread.
    static constexpr qint64 MaxFileSize = 1 << 20;

    explicit IniFile(QString path = {});

    const QString &path() const { return m_path; }
    bool exists() const;

    // A missing file is not an error: it loads as an empty file. One that cannot be read
    // (or is too large, or is no regular file, such as a FIFO) loads as empty too, with
    // `error` saying why.
    bool load(QString *error = nullptr);
    void loadFromBytes(QByteArrayView bytes);
    QByteArray toBytes() const;
    // Replaces the file as a whole: a failure leaves the previous file as it was.
    bool save(QString *error = nullptr) const;

    bool contains(QStringView section, QStringView key) const;
    // An existing key with nothing after '=' gives an empty text, a missing key def.
    QString value(QStringView section, QStringView key, const QString &def = {}) const;
    // A missing key or a text that is not an integer (see toInteger()) gives def.
    int intValue(QStringView section, QStringView key, int def) const;
    // Replaces the value of an existing key, keeping the key's spelling; appends a missing
    // key after the last key of its section and a missing section at the end of the file.
    // Line breaks in the value become spaces.
    void setValue(QStringView section, QStringView key, const QString &value);

    // load(), setValue(), save().
    static bool writeValue(const QString &path, QStringView section, QStringView key,
        const QString &value, QString *error = nullptr);

    static bool codecAvailable();

private:
    enum class Kind { Blank, Comment, Other, Section, Key };
    struct Line
    {
        QByteArray bytes; // as in the file, without the line end
        Kind kind = Kind::Other;
        QString name; // of a section or key
        QString value;
    };
    // The lines after a section header, up to the next header.
    struct Range
    {
        qsizetype begin = 0;
        qsizetype end = 0;
    };

    static Line parseLine(QByteArrayView bytes, QStringDecoder &decoder);
    static Line makeLine(const QString &text);
    std::optional<Range> findSection(QStringView section) const;
    qsizetype findKey(Range range, QStringView key) const;
    qsizetype insertionPoint(Range range) const;

    QString m_path;
    QList<Line> m_lines;
};

// The integer in a text: optional blanks around, an optional sign and one or more decimal
// digits 0-9, within the range of int. "12abc", "1.5", "0x10", "1e3" and "" are not integers.
std::optional<int> toInteger(QStringView text);

} // namespace settings
