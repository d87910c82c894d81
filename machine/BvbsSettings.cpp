/*
 * Reads and writes the [BVBS] section of an INI file as BvbsSettings, and holds the value checks
 * that these settings share with the exporter. A key that is present but unusable keeps its
 * default and adds a problem naming the file, section, key, reason and the value used instead. A
 * missing key keeps its default silently. mandrelFactor parses mandrel rules, and isMandrelRule
 * checks a whole rule by asking for a diameter past every bound. Writing loads the file first and
 * then sets every key, the tables included.
 */
#include "machine/BvbsSettings.h"

#include "settings/IniFile.h"

#include <QDir>

namespace machine {

namespace {

constexpr QStringView Section = u"BVBS";

// Builds a key from the prefix and the upper-case hex code of the i-th grade symbol: "Grade" with
// U+E000 gives "GradeE000". i must be 0 to 3.
QString symbolKey(QStringView prefix, int i)
{
    return prefix.toString() + QString::number(GradeSymbols[size_t(i)], 16).toUpper();
}

} // namespace

std::optional<LengthSource> lengthSourceFrom(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.compare(u"cut", Qt::CaseInsensitive) == 0)
        return LengthSource::Cut;
    if (t.compare(u"legs", Qt::CaseInsensitive) == 0)
        return LengthSource::Legs;
    return std::nullopt;
}

QString lengthSourceText(LengthSource source)
{
    return source == LengthSource::Legs ? QStringLiteral("legs") : QStringLiteral("cut");
}

std::optional<double> mandrelFactor(QStringView rule, double diameter)
{
    // Trace for "6<=25;7": at diameter 20 the first item gives 6; at 28 the diameter passes 25 and
    // the last item gives 7. A one-item rule such as "4" holds at every diameter. "6<=25" alone
    // fails because its last item has a bound.
    const QList<QStringView> items = rule.split(u';');
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QStringView item = items[i].trimmed();
        const qsizetype le = item.indexOf(u"<=");
        const bool last = i + 1 == items.size();
        if (last != (le < 0))
            return std::nullopt; // only the last item stands alone
        bool ok = false;
        const double factor = item.left(le < 0 ? item.size() : le).trimmed().toDouble(&ok);
        // Factors outside 0 to 100 are refused as unreadable.
        if (!ok || factor < 0 || factor > 100)
            return std::nullopt;
        if (last)
            return factor;
        const double upTo = item.mid(le + 2).trimmed().toDouble(&ok);
        if (!ok || upTo <= 0)
            return std::nullopt;
        if (diameter <= upTo) {
            // The rest must still read, so that a broken rule is found at any diameter.
            return isMandrelRule(rule) ? std::optional(factor) : std::nullopt;
        }
    }
    return std::nullopt;
}

bool isMandrelRule(QStringView rule)
{
    // With a diameter beyond any bound every item is read.
    return mandrelFactor(rule, 1e300).has_value();
}

QString headerValueFault(const QString &what, const QString &value)
{
    for (const QChar c : value) {
        // Only printable ASCII, space to tilde, passes. An empty value has no fault.
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return QStringLiteral("%1“%2”含有非 ASCII 字符（%3），加工设备无法读取")
                .arg(what, value, QString(c));
        if (c == u'@')
            return QStringLiteral("%1“%2”含有“@”，它在加工数据中用作分隔符").arg(what, value);
    }
    return {};
}

BvbsSettings readBvbsSettings(const QString &iniPath, QList<settings::SettingProblem> *problems)
{
    settings::IniFile ini(iniPath);
    // A missing file is not a problem: it gives all defaults and reports nothing.
    if (!ini.exists())
        return {};
    QString error;
    if (!ini.load(&error)) {
        // A file that exists but cannot be loaded gives one problem with no key, and defaults for
        // everything.
        if (problems)
            problems->append({QString(), error + QStringLiteral("；钢筋加工数据改用默认设置")});
        return {};
    }
    return readBvbsSettings(ini, problems);
}

BvbsSettings readBvbsSettings(const settings::IniFile &ini, QList<settings::SettingProblem> *problems)
{
    BvbsSettings s;
    const auto report = [&](const QString &key, const QString &why, const QString &used) {
        if (problems)
            problems->append({key,
                QStringLiteral("%1 [%2] %3：%4，改用 %5")
                    .arg(QDir::toNativeSeparators(ini.path()), Section, key, why, used)});
    };
    // The header values are taken as written; the dialog and record building check them for ASCII.
    s.project = ini.value(Section, u"Project");
    s.drawing = ini.value(Section, u"Drawing");
    s.index = ini.value(Section, u"Index");
    if (ini.contains(Section, u"Length")) {
        const QString text = ini.value(Section, u"Length");
        if (const auto source = lengthSourceFrom(text))
            s.length = *source;
        else
            report(QStringLiteral("Length"), QStringLiteral("“%1”不是 cut 或 legs").arg(text),
                lengthSourceText(s.length));
    }
    // There are four grade symbols, each with a Grade key and a Mandrel key. A rejected value
    // leaves that slot's default in place.
    for (int i = 0; i < 4; ++i) {
        const QString gradeKey = symbolKey(u"Grade", i);
        if (ini.contains(Section, gradeKey)) {
            const QString text = ini.value(Section, gradeKey);
            const QString fault = headerValueFault(QStringLiteral("钢筋牌号"), text);
            if (fault.isEmpty())
                s.grades[size_t(i)] = text;
            else
                report(gradeKey, fault, s.grades[size_t(i)]);
        }
        const QString mandrelKey = symbolKey(u"Mandrel", i);
        if (ini.contains(Section, mandrelKey)) {
            const QString text = ini.value(Section, mandrelKey);
            if (isMandrelRule(text))
                s.mandrels[size_t(i)] = text;
            else
                report(mandrelKey,
                    QStringLiteral("“%1”不是弯心直径倍数（如 4 或 6<=25;7）").arg(text),
                    s.mandrels[size_t(i)]);
        }
    }
    return s;
}

bool writeBvbsSettings(const QString &iniPath, const BvbsSettings &s, QString *error)
{
    settings::IniFile ini(iniPath);
    // Loading first makes the save start from the file's current contents. If loading fails,
    // nothing is set or saved.
    if (!ini.load(error))
        return false;
    ini.setValue(Section, u"Project", s.project);
    ini.setValue(Section, u"Drawing", s.drawing);
    ini.setValue(Section, u"Index", s.index);
    ini.setValue(Section, u"Length", lengthSourceText(s.length));
    for (int i = 0; i < 4; ++i) {
        ini.setValue(Section, symbolKey(u"Grade", i), s.grades[size_t(i)]);
        ini.setValue(Section, symbolKey(u"Mandrel", i), s.mandrels[size_t(i)]);
    }
    return ini.save(error);
}

} // namespace machine
