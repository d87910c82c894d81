#include "IniFile.h"

#include "fileio/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <limits>

namespace settings {

namespace {

constexpr const char *Codec = "GBK";

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString singleLine(QStringView text)
{
    QString line = text.toString();
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

bool fail(QString *error, const QString &verb, const QString &path, const QString &reason)
{
    if (error)
        *error
            = QStringLiteral("无法%1文件 %2：%3").arg(verb, QDir::toNativeSeparators(path), reason);
    return false;
}

QStringDecoder gbkDecoder()
{
    // Stateless: a lead byte cut off at the end of one line never swallows the next line.
    return QStringDecoder(Codec, QStringConverter::Flag::Stateless);
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

bool IniFile::codecAvailable()
{
    return gbkDecoder().isValid() && QStringEncoder(Codec).isValid();
}

bool IniFile::exists() const
{
    return QFileInfo::exists(m_path);
}

bool IniFile::load(QString *error)
{
    m_lines.clear();
    if (!codecAvailable())
        return fail(error, QStringLiteral("读取"), m_path, QStringLiteral("缺少 GBK 编码"));
    const QFileInfo info(m_path);
    if (!info.exists())
        return true;
    // A FIFO or a device would block the read or never end.
    if (!info.isFile())
        return fail(error, QStringLiteral("读取"), m_path, QStringLiteral("不是普通文件"));
    QByteArray bytes;
    QString why;
    if (fileio::readFile(m_path, MaxFileSize, bytes, &why) != fileio::ReadFault::None)
        return fail(error, QStringLiteral("读取"), m_path, why);
    loadFromBytes(bytes);
    return true;
}

void IniFile::loadFromBytes(QByteArrayView bytes)
{
    m_lines.clear();
    QStringDecoder decoder = gbkDecoder();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = start;
        while (end < size && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        m_lines.append(parseLine(bytes.sliced(start, end - start), decoder));
        if (end + 1 < size && bytes[end] == '\r' && bytes[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

QByteArray IniFile::toBytes() const
{
    qsizetype size = 0;
    for (const Line &line : m_lines)
        size += line.bytes.size() + 2;
    QByteArray bytes;
    bytes.reserve(size);
    for (const Line &line : m_lines) {
        bytes += line.bytes;
        bytes += "\r\n";
    }
    return bytes;
}

bool IniFile::save(QString *error) const
{
    const QString verb = QStringLiteral("写入");
    if (!codecAvailable())
        return fail(error, verb, m_path, QStringLiteral("缺少 GBK 编码"));
    QString why;
    return fileio::writeFile(m_path, toBytes(), &why) || fail(error, verb, m_path, why);
}

IniFile::Line IniFile::parseLine(QByteArrayView bytes, QStringDecoder &decoder)
{
    Line line;
    line.bytes = bytes.toByteArray();
    const QString decoded = decoder.decode(bytes);
    const QStringView text = trimBlanks(decoded);
    if (text.isEmpty()) {
        line.kind = Kind::Blank;
    } else if (text.front() == u';' || text.front() == u'#') {
        line.kind = Kind::Comment;
    } else if (text.front() == u'[') {
        const qsizetype close = text.indexOf(u']');
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = trimBlanks(text.sliced(1, close - 1)).toString();
        }
    } else if (const qsizetype equals = text.indexOf(u'='); equals > 0) {
        line.kind = Kind::Key;
        line.name = trimBlanks(text.first(equals)).toString();
        line.value = trimBlanks(text.sliced(equals + 1)).toString();
    }
    return line;
}

// The line as it will read back from the file: characters that GBK lacks become what the
// encoder puts in their place.
IniFile::Line IniFile::makeLine(const QString &text)
{
    QStringEncoder encoder(Codec);
    QStringDecoder decoder = gbkDecoder();
    const QByteArray bytes = encoder.encode(text);
    return parseLine(bytes, decoder);
}

std::optional<IniFile::Range> IniFile::findSection(QStringView section) const
{
    const qsizetype count = m_lines.size();
    for (qsizetype i = 0; i < count; ++i) {
        const Line &line = m_lines[i];
        if (line.kind != Kind::Section || !sameName(line.name, section))
            continue;
        qsizetype end = i + 1;
        while (end < count && m_lines[end].kind != Kind::Section)
            ++end;
        return Range {i + 1, end};
    }
    return std::nullopt;
}

qsizetype IniFile::findKey(Range range, QStringView key) const
{
    for (qsizetype i = range.begin; i < range.end; ++i) {
        const Line &line = m_lines[i];
        if (line.kind == Kind::Key && sameName(line.name, key))
            return i;
    }
    return -1;
}

// After the section's last line that is neither blank nor a comment: comments just above
// the next header usually introduce that section.
qsizetype IniFile::insertionPoint(Range range) const
{
    for (qsizetype i = range.end; i > range.begin; --i) {
        const Kind kind = m_lines[i - 1].kind;
        if (kind != Kind::Blank && kind != Kind::Comment)
            return i;
    }
    return range.begin;
}

bool IniFile::contains(QStringView section, QStringView key) const
{
    const std::optional<Range> range = findSection(section);
    return range && findKey(*range, key) >= 0;
}

QString IniFile::value(QStringView section, QStringView key, const QString &def) const
{
    const std::optional<Range> range = findSection(section);
    const qsizetype at = range ? findKey(*range, key) : -1;
    return at >= 0 ? m_lines[at].value : def;
}

int IniFile::intValue(QStringView section, QStringView key, int def) const
{
    return toInteger(value(section, key)).value_or(def);
}

void IniFile::setValue(QStringView section, QStringView key, const QString &value)
{
    const QString text = singleLine(value);
    const std::optional<Range> range = findSection(section);
    if (!range) {
        m_lines.append(makeLine(u'[' + singleLine(section) + u']'));
        m_lines.append(makeLine(singleLine(key) + u'=' + text));
        return;
    }
    const qsizetype at = findKey(*range, key);
    if (at >= 0)
        m_lines[at] = makeLine(m_lines[at].name + u'=' + text);
    else
        m_lines.insert(insertionPoint(*range), makeLine(singleLine(key) + u'=' + text));
}

bool IniFile::writeValue(
    const QString &path, QStringView section, QStringView key, const QString &value, QString *error)
{
    IniFile file(path);
    if (!file.load(error))
        return false;
    file.setValue(section, key, value);
    return file.save(error);
}

std::optional<int> toInteger(QStringView text)
{
    text = trimBlanks(text);
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.sliced(1);
    if (text.isEmpty())
        return std::nullopt;
    // Magnitudes up to |INT_MIN| so that the most negative int is still read.
    const qint64 limit = qint64(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    qint64 magnitude = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c.unicode() - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return int(negative ? -magnitude : magnitude);
}

} // namespace settings
