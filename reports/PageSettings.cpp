#include "reports/PageSettings.h"

#include "settings/ConfigKeys.h"
#include "settings/IniFile.h"

#include <QDir>
#include <QPageSize>
#include <QSizeF>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

using namespace settings;

namespace reports {

namespace {

// An integer setting held to [min, max]; a missing key gives `def` without a word.
class BoundedReader
{
public:
    BoundedReader(const IniFile &ini, QStringList *problems)
        : m_ini(ini)
        , m_problems(problems)
    {
    }
    int read(QStringView section, QStringView key, int def, int min, int max) const
    {
        if (!m_ini.contains(section, key))
            return def;
        const QString text = m_ini.value(section, key).trimmed();
        // A whole number beyond int is out of range too; other texts ("10.5" as the dialog
        // keeps it typed) give the default.
        static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
        std::optional<int> value = toInteger(text);
        if (!value && whole.match(text).hasMatch())
            value = text.startsWith(u'-') ? std::numeric_limits<int>::min()
                                          : std::numeric_limits<int>::max();
        if (!value)
            return def;
        if (*value < min || *value > max) {
            const int bound = std::clamp(*value, min, max);
            report(section, key, text,
                QStringLiteral("不在 %1 至 %2 之间，按 %3 处理").arg(min).arg(max).arg(bound));
            return bound;
        }
        return *value;
    }

private:
    void report(
        QStringView section, QStringView key, const QString &text, const QString &what) const
    {
        if (m_problems)
            *m_problems << QStringLiteral("[%1] %2=%3 %4").arg(section, key, text, what);
    }

    const IniFile &m_ini;
    QStringList *m_problems;
};

PageSettings readPage(const IniFile &ini, QStringList *problems)
{
    PageSettings s;
    const BoundedReader in(ini, problems);
    const QStringView page = keys::PageInfo;
    const int most = PageSettings::MaxMargin;
    s.up = in.read(page, keys::Up, s.up, 0, most);
    s.down = in.read(page, keys::Down, s.down, 0, most);
    s.left = in.read(page, keys::Left, s.left, 0, most);
    s.right = in.read(page, keys::Right, s.right, 0, most);
    s.header = in.read(page, keys::Header, s.header, 0, most);
    s.footer = in.read(page, keys::Footer, s.footer, 0, most);
    s.centerHorizontally = ini.intValue(page, keys::CenterHorzAlign, 0) == 1;
    s.centerVertically = ini.intValue(page, keys::CenterVertAlign, 0) == 1;
    s.portrait = ini.intValue(page, keys::Orientation, 0) == 1;
    s.boldOuterBorder = ini.intValue(page, keys::BordersLine, 1) != 0;
    s.extendToPageHeight = ini.intValue(page, keys::ExtendPrint, 1) != 0;
    // 0 or less stands for the printer's own width.
    const int twips = ini.intValue(page, keys::LineTwips, 0);
    if (twips > 0)
        s.lineTwips = in.read(page, keys::LineTwips, s.lineTwips, 1, PageSettings::MaxLineTwips);
    return s;
}

} // namespace

QString PageSettings::roomProblem() const
{
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    const QSizeF paper = portrait ? a4 : a4.transposed();
    const QString orientation = portrait ? QStringLiteral("纵向") : QStringLiteral("横向");
    const int width = int(paper.width()) - left - right;
    if (width < MinTableRoom)
        return QStringLiteral("边距过大：A4 纸%1时宽 %2 mm，左右边距共 %3 mm，只给表格留下 %4 mm，"
                              "至少要留 %5 mm。请减小左边距或右边距。")
            .arg(orientation)
            .arg(int(paper.width()))
            .arg(left + right)
            .arg(std::max(width, 0))
            .arg(MinTableRoom);
    const int height = int(paper.height()) - up - down - header - footer;
    if (height < MinTableRoom)
        return QStringLiteral("边距过大：A4 纸%1时高 %2 mm，上下边距和页眉、页脚高共 %3 mm，"
                              "只给表格留下 %4 mm，至少要留 %5 mm。请减小上下边距或页眉、页脚高。")
            .arg(orientation)
            .arg(int(paper.height()))
            .arg(up + down + header + footer)
            .arg(std::max(height, 0))
            .arg(MinTableRoom);
    return {};
}

PageSettings PageSettings::read(const IniFile &ini, QStringList *problems)
{
    PageSettings s = readPage(ini, problems);
    const BoundedReader in(ini, problems);
    const QStringView format = keys::ReportFormat;
    s.captionFont = ini.value(format, keys::CaptionFont, s.captionFont);
    s.captionSize = in.read(format, keys::CaptionSize, s.captionSize, 1, MaxFontSize);
    s.headFont = ini.value(format, keys::HeadFont, s.headFont);
    s.headSize = in.read(format, keys::HeadSize, s.headSize, 1, MaxFontSize);
    s.contentFont = ini.value(format, keys::ContentFont, s.contentFont);
    s.contentSize = in.read(format, keys::ContentSize, s.contentSize, 1, MaxFontSize);
    s.headRowHeight = in.read(format, keys::HeadRowHeight, s.headRowHeight, 1, MaxRowHeight);
    s.contentHeight = in.read(format, keys::ContentHeight, s.contentHeight, 1, MaxRowHeight);
    return s;
}

PageSettings PageSettings::load(const QString &path, QStringList *problems)
{
    IniFile ini(path);
    if (!ini.exists() || !ini.load())
        return {};
    QStringList found;
    const PageSettings s = read(ini, &found);
    if (problems) {
        for (const QString &line : std::as_const(found))
            *problems << QDir::toNativeSeparators(path) + QStringLiteral(": ") + line;
    }
    return s;
}

PageSetupValues PageSetupValues::read(const IniFile &ini, QStringList *problems)
{
    PageSetupValues v;
    v.page = readPage(ini, problems);
    const QStringView format = keys::ReportFormat;
    v.captionFont = ini.value(format, keys::CaptionFont, v.captionFont);
    v.captionSize = ini.value(format, keys::CaptionSize, v.captionSize);
    v.headFont = ini.value(format, keys::HeadFont, v.headFont);
    v.headSize = ini.value(format, keys::HeadSize, v.headSize);
    v.contentFont = ini.value(format, keys::ContentFont, v.contentFont);
    v.contentSize = ini.value(format, keys::ContentSize, v.contentSize);
    v.headRowHeight = ini.value(format, keys::HeadRowHeight, v.headRowHeight);
    v.contentHeight = ini.value(format, keys::ContentHeight, v.contentHeight);
    return v;
}

bool PageSetupValues::write(const QString &path, QString *error) const
{
    IniFile ini(path);
    // Keys of other sections must survive: a file that cannot be read is not replaced.
    if (ini.exists() && !ini.load(error))
        return false;
    const QStringView pageInfo = keys::PageInfo;
    auto number = [](int n) { return QString::number(n); };
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    ini.setValue(pageInfo, keys::Up, number(page.up));
    ini.setValue(pageInfo, keys::Down, number(page.down));
    ini.setValue(pageInfo, keys::Left, number(page.left));
    ini.setValue(pageInfo, keys::Right, number(page.right));
    ini.setValue(pageInfo, keys::Header, number(page.header));
    ini.setValue(pageInfo, keys::Footer, number(page.footer));
    ini.setValue(pageInfo, keys::CenterHorzAlign, flag(page.centerHorizontally));
    ini.setValue(pageInfo, keys::CenterVertAlign, flag(page.centerVertically));
    ini.setValue(pageInfo, keys::Orientation, flag(page.portrait));
    ini.setValue(pageInfo, keys::BordersLine, flag(page.boldOuterBorder));
    ini.setValue(pageInfo, keys::ExtendPrint, flag(page.extendToPageHeight));
    ini.setValue(pageInfo, keys::LineTwips, number(std::max(1, page.lineTwips)));
    const QStringView format = keys::ReportFormat;
    ini.setValue(format, keys::CaptionFont, captionFont);
    ini.setValue(format, keys::CaptionSize, captionSize);
    ini.setValue(format, keys::HeadFont, headFont);
    ini.setValue(format, keys::HeadSize, headSize);
    ini.setValue(format, keys::ContentFont, contentFont);
    ini.setValue(format, keys::ContentSize, contentSize);
    ini.setValue(format, keys::HeadRowHeight, headRowHeight);
    ini.setValue(format, keys::ContentHeight, contentHeight);
    return ini.save(error);
}

} // namespace reports
