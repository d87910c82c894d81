#include "WebLinks.h"

#include "IniFile.h"

namespace settings {

namespace {

constexpr QStringView WebSection = u"Web";

// Only web pages count: the settings file must not make the program open local files or
// hand other schemes to the desktop.
QUrl webUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme();
    return scheme == u"http" || scheme == u"https" ? url : QUrl();
}

} // namespace

WebLinks readWebLinks(const QString &iniPath)
{
    IniFile ini(iniPath);
    ini.load();
    return {
        webUrl(ini.value(WebSection, u"HomePage")), webUrl(ini.value(WebSection, u"Consultation"))};
}

} // namespace settings
