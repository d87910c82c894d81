#include "settings/PlanSettings.h"

#include "settings/ConfigKeys.h"
#include "settings/IniFile.h"

#include <QDir>

#include <algorithm>

namespace settings {

namespace {

std::optional<long long> wholeNumber(QStringView text)
{
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

bool failed(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

std::optional<std::vector<plan::StockBar>> parseStockList(const QString &text, QString *error)
{
    std::vector<plan::StockBar> stock;
    const QStringList items = text.split(u',', Qt::SkipEmptyParts);
    if (items.isEmpty()) {
        failed(error, QStringLiteral("没有给出原材长度"));
        return std::nullopt;
    }
    for (const QString &item : items) {
        const qsizetype colon = item.indexOf(u':');
        const QStringView lengthText = QStringView(item).left(colon < 0 ? item.size() : colon);
        const std::optional<long long> length = wholeNumber(lengthText);
        if (!length) {
            failed(error, QStringLiteral("原材长度“%1”不是整数毫米数").arg(item.trimmed()));
            return std::nullopt;
        }
        if (*length <= 0 || *length > plan::MaxStockLength) {
            failed(error,
                QStringLiteral("原材长度 %1 不在 1 至 %2 毫米之间")
                    .arg(*length)
                    .arg(plan::MaxStockLength));
            return std::nullopt;
        }
        long long limit = 0;
        if (colon >= 0) {
            const std::optional<long long> count = wholeNumber(QStringView(item).mid(colon + 1));
            if (!count || *count <= 0) {
                failed(error, QStringLiteral("原材“%1”的根数应为正整数").arg(item.trimmed()));
                return std::nullopt;
            }
            limit = *count;
        }
        auto same = std::find_if(stock.begin(), stock.end(),
            [&](const plan::StockBar &bar) { return bar.length == int(*length); });
        if (same != stock.end()) {
            failed(error, QStringLiteral("原材长度 %1 重复").arg(*length));
            return std::nullopt;
        }
        stock.push_back({int(*length), limit});
    }
    if (int(stock.size()) > plan::MaxStockLengths) {
        failed(error, QStringLiteral("原材长度最多 %1 种").arg(plan::MaxStockLengths));
        return std::nullopt;
    }
    std::sort(stock.begin(), stock.end(),
        [](const plan::StockBar &a, const plan::StockBar &b) { return a.length < b.length; });
    return stock;
}

QString stockListText(const std::vector<plan::StockBar> &stock)
{
    QStringList items;
    for (const plan::StockBar &bar : stock) {
        QString item = QString::number(bar.length);
        if (bar.limit > 0)
            item += u':' + QString::number(bar.limit);
        items << item;
    }
    return items.join(u',');
}

std::optional<int> parseMillimetres(const QString &text, const QString &what, QString *error)
{
    const std::optional<long long> value = wholeNumber(text);
    if (!value || *value < 0 || *value > plan::MaxStockLength) {
        failed(error,
            QStringLiteral("%1“%2”应为 0 至 %3 之间的整数毫米数")
                .arg(what, text.trimmed())
                .arg(plan::MaxStockLength));
        return std::nullopt;
    }
    return int(*value);
}

QString checkPlanSettings(const plan::Settings &settings)
{
    if (settings.stock.empty())
        return QStringLiteral("没有给出原材长度");
    const auto shortest = std::min_element(settings.stock.begin(), settings.stock.end(),
        [](const plan::StockBar &a, const plan::StockBar &b) { return a.length < b.length; });
    if (shortest->length <= 0)
        return QStringLiteral("原材长度必须大于 0");
    if (settings.kerf < 0 || settings.kerf >= shortest->length)
        return QStringLiteral("切口损耗 %1 毫米应小于最短的原材长度 %2 毫米")
            .arg(settings.kerf)
            .arg(shortest->length);
    if (settings.keepOffcut < 0)
        return QStringLiteral("保留余料的最短长度不能为负数");
    return {};
}

plan::Settings readPlanSettings(const QString &iniPath, QList<SettingProblem> *problems)
{
    IniFile ini(iniPath);
    if (!ini.exists())
        return {};
    QString error;
    if (!ini.load(&error)) {
        if (problems)
            problems->append({QString(), error + QStringLiteral("；断料优化改用默认设置")});
        return {};
    }
    return readPlanSettings(ini, problems);
}

plan::Settings readPlanSettings(const IniFile &ini, QList<SettingProblem> *problems)
{
    plan::Settings settings;
    const plan::Settings defaults;
    const auto report = [&](QStringView key, const QString &why, const QString &used) {
        if (problems)
            problems->append({key.toString(),
                QStringLiteral("%1 [%2] %3：%4，改用 %5")
                    .arg(QDir::toNativeSeparators(ini.path()), keys::CutPlan, key, why, used)});
    };
    const QStringView section = keys::CutPlan;
    // A missing key is no fault: the default stands. A value that cannot be used is said.
    const auto given = [&](QStringView key, QString &text) {
        if (!ini.contains(section, key))
            return false;
        text = ini.value(section, key);
        return true;
    };
    QString text, why;
    if (given(keys::StockLengths, text)) {
        if (const auto stock = parseStockList(text, &why))
            settings.stock = *stock;
        else
            report(keys::StockLengths, why, stockListText(defaults.stock));
    }
    if (given(keys::Kerf, text)) {
        if (const auto kerf = parseMillimetres(text, {}, &why))
            settings.kerf = *kerf;
        else
            report(keys::Kerf, why, QString::number(defaults.kerf));
    }
    if (given(keys::KeepOffcut, text)) {
        if (const auto keep = parseMillimetres(text, {}, &why))
            settings.keepOffcut = *keep;
        else
            report(keys::KeepOffcut, why, QString::number(defaults.keepOffcut));
    }
    // A kerf that the stock cannot take is dropped rather than kept to fail every plan.
    if (const QString fault = checkPlanSettings(settings); !fault.isEmpty()) {
        report(keys::Kerf, fault, QString::number(0));
        settings.kerf = 0;
    }
    return settings;
}

bool writePlanSettings(const QString &iniPath, const plan::Settings &settings, QString *error)
{
    IniFile ini(iniPath);
    if (!ini.load(error))
        return false;
    setPlanSettings(ini, settings);
    return ini.save(error);
}

void setPlanSettings(IniFile &ini, const plan::Settings &settings)
{
    const QStringView section = keys::CutPlan;
    ini.setValue(section, keys::StockLengths, stockListText(settings.stock));
    ini.setValue(section, keys::Kerf, QString::number(settings.kerf));
    ini.setValue(section, keys::KeepOffcut, QString::number(settings.keepOffcut));
}

} // namespace settings
