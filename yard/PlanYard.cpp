/*
 * Bridges the yard and the cutting plan. stockOf sums yard rows into stock for each grade and
 * diameter, changeOf turns a plan result into a YardChange, and countOf totals such a change.
 * configuredYardPath reads the yard file from the settings file.
 */
#include "yard/PlanYard.h"

#include "settings/ConfigKeys.h"
#include "settings/IniFile.h"

#include <map>
#include <tuple>

namespace yard {

QString configuredYardPath(const QString &iniPath)
{
    settings::IniFile ini(iniPath);
    ini.load();
    const QString path = ini.value(settings::keys::CutPlan, settings::keys::YardFile).trimmed();
    return path.isEmpty() ? defaultYardPath() : path;
}

// Rows with the same grade, diameter and length are summed, whatever their source or date, and
// rows with a count or length of zero or less are dropped. The ordered map gives each grade and
// diameter its lengths in ascending order: rows (g, 20, 1500, 2) and (g, 20, 1500, 3) become one
// entry, 1500 with 5.
reports::YardStock stockOf(const QList<Offcut> &offcuts)
{
    std::map<std::tuple<QString, double, int>, long long> count;
    for (const Offcut &o : offcuts) {
        if (o.count > 0 && o.length > 0)
            count[{o.grade, o.diameter, o.length}] += o.count;
    }
    reports::YardStock stock;
    for (const auto &[key, n] : count) {
        const auto &[grade, diameter, length] = key;
        stock[{grade, diameter}].push_back({length, n});
    }
    return stock;
}

YardChange changeOf(
    const reports::CutPlanResult &result, const QString &source, const QString &date)
{
    YardChange change;
    for (const reports::PlanGroupResult &group : result.groups) {
        const double diameter = group.diameter.toDouble();
        for (const auto &[length, bars] : group.yardBars)
            change.take.append({group.grade, diameter, length, bars, {}, {}, {}});
        std::map<int, long long> kept;
        for (const plan::Pattern &pattern : group.plan.patterns) {
            if (pattern.kept)
                kept[pattern.offcut] += pattern.times;
        }
        for (const auto &[length, n] : kept)
            change.put.append({group.grade, diameter, length, n, source, date, {}});
    }
    return change;
}

ChangeCount countOf(const YardChange &change)
{
    ChangeCount n;
    for (const Offcut &o : change.take)
        n.used += o.count;
    for (const Offcut &o : change.put)
        n.added += o.count;
    return n;
}

} // namespace yard
