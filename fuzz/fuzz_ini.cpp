// The input is a SteelConfig.ini: look keys up, read the page settings, set one key, write
// the file out and read it back.
// The key just set must read back as set, the others as before, and writing what was read
// must give the same bytes.
#include "document/RecentFiles.h"
#include "reports/PageSettings.h"
#include "settings/IniFile.h"
#include "settings/PlanSettings.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Probe
{
    QStringView section;
    QStringView key;
};

constexpr Probe Probes[] = {
    {u"System", u"SaveTime"},
    {u"system", u"FontName"},
    {u"PageInfo", u"Up"},
    {u"ReportFormat", u"CaptionFont"},
    {u"File", u"File0"},
    {u"", u"Key"},
};
constexpr std::size_t ProbeCount = sizeof Probes / sizeof Probes[0];

QStringList values(const settings::IniFile &ini, std::size_t skip)
{
    QStringList list;
    for (std::size_t i = 0; i < ProbeCount; ++i) {
        if (i != skip)
            list << ini.value(Probes[i].section, Probes[i].key, QStringLiteral("(none)"));
    }
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    settings::IniFile ini;
    ini.loadFromBytes(QByteArrayView(data, qsizetype(size)));
    (void)ini.intValue(u"system", u"RowHigh", 22);
    (void)ini.contains(u"PageInfo", u"LineTwips");
    // Page settings stay within the bounds whatever the file says.
    using reports::PageSettings;
    QStringList problems;
    const PageSettings page = PageSettings::read(ini, &problems);
    for (int margin : {page.up, page.down, page.left, page.right, page.header, page.footer}) {
        if (margin < 0 || margin > PageSettings::MaxMargin)
            std::abort();
    }
    if (page.lineTwips < 1 || page.lineTwips > PageSettings::MaxLineTwips || page.contentHeight < 1
        || page.contentHeight > PageSettings::MaxRowHeight || page.captionSize < 1
        || page.captionSize > PageSettings::MaxFontSize)
        std::abort();
    QList<settings::SettingProblem> planProblems;
    const plan::Settings cutPlan = settings::readPlanSettings(ini, &planProblems);
    if (!settings::checkPlanSettings(cutPlan).isEmpty())
        std::abort(); // what the reader hands on can always be planned with
    document::RecentFiles recent;
    recent.load(ini);
    settings::IniFile stored = ini;
    recent.store(stored);
    (void)stored.toBytes();

    const std::size_t target = size == 0 ? 0 : data[0] % ProbeCount;
    const QStringList before = values(ini, target);
    const QString value = QStringLiteral("宋体 \uE000 a=b ;");
    ini.setValue(Probes[target].section, Probes[target].key, value);
    const QByteArray bytes = ini.toBytes();

    settings::IniFile again;
    again.loadFromBytes(bytes);
    if (again.value(Probes[target].section, Probes[target].key) != value)
        std::abort();
    if (values(again, target) != before)
        std::abort();
    if (again.toBytes() != bytes)
        std::abort();
    return 0;
}
