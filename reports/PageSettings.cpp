#include "reports/PageSettings.h"

#include "settings/ConfigKeys.h"
#include "settings/IniFile.h"

#include <algorithm>

using namespace settings;

namespace reports {

namespace {

PageSettings readPage(const IniFile &ini)
{
    PageSettings s;
    const QStringView page = keys::PageInfo;
    s.up = ini.intValue(page, keys::Up, s.up);
    s.down = ini.intValue(page, keys::Down, s.down);
    s.left = ini.intValue(page, keys::Left, s.left);
    s.right = ini.intValue(page, keys::Right, s.right);
    s.header = ini.intValue(page, keys::Header, s.header);
    s.footer = ini.intValue(page, keys::Footer, s.footer);
    s.centerHorizontally = ini.intValue(page, keys::CenterHorzAlign, 0) == 1;
    s.centerVertically = ini.intValue(page, keys::CenterVertAlign, 0) == 1;
    s.portrait = ini.intValue(page, keys::Orientation, 0) == 1;
    s.boldOuterBorder = ini.intValue(page, keys::BordersLine, 1) != 0;
    s.extendToPageHeight = ini.intValue(page, keys::ExtendPrint, 1) != 0;
    const int twips = ini.intValue(page, keys::LineTwips, 0);
    if (twips > 0)
        s.lineTwips = twips;
    return s;
}

} // namespace

PageSettings PageSettings::read(const IniFile &ini)
{
    PageSettings s = readPage(ini);
    const QStringView format = keys::ReportFormat;
    s.captionFont = ini.value(format, keys::CaptionFont, s.captionFont);
    s.captionSize = ini.intValue(format, keys::CaptionSize, s.captionSize);
    s.headFont = ini.value(format, keys::HeadFont, s.headFont);
    s.headSize = ini.intValue(format, keys::HeadSize, s.headSize);
    s.contentFont = ini.value(format, keys::ContentFont, s.contentFont);
    s.contentSize = ini.intValue(format, keys::ContentSize, s.contentSize);
    s.headRowHeight = ini.intValue(format, keys::HeadRowHeight, s.headRowHeight);
    s.contentHeight = ini.intValue(format, keys::ContentHeight, s.contentHeight);
    return s;
}

PageSettings PageSettings::load(const QString &path)
{
    IniFile ini(path);
    if (!ini.exists() || !ini.load())
        return {};
    return read(ini);
}

PageSetupValues PageSetupValues::read(const IniFile &ini)
{
    PageSetupValues v;
    v.page = readPage(ini);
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
