#include "RecentFiles.h"

#include "settings/ConfigKeys.h"
#include "settings/IniFile.h"

#include <algorithm>

namespace document {

void RecentFiles::add(const QString &path)
{
    const auto found = std::find_if(
        m_items.begin(), m_items.end(), [&](const Item &item) { return item.path == path; });
    if (found != m_items.end()) {
        m_items.move(found - m_items.begin(), 0);
    } else {
        if (m_items.size() >= MaxCount)
            m_items.removeLast();
        m_items.prepend({QString(), path});
    }
    renumber();
}

void RecentFiles::load(const settings::IniFile &ini)
{
    m_items.clear();
    for (int i = 0; i < MaxCount; ++i) {
        const QString path = ini.value(settings::keys::File, keyName(i));
        if (!path.isEmpty())
            m_items.append({numbered(i, path), path});
    }
}

void RecentFiles::store(settings::IniFile &ini) const
{
    for (int i = 0; i < count(); ++i)
        ini.setValue(settings::keys::File, keyName(i), m_items[i].path);
}

QStringList RecentFiles::paths() const
{
    QStringList list;
    list.reserve(m_items.size());
    for (const Item &item : m_items)
        list.append(item.path);
    return list;
}

QString RecentFiles::pathOf(const QString &caption)
{
    return caption.mid(2);
}

QString RecentFiles::numbered(int index, const QString &path)
{
    return QString::number((index + 1) % 10) + u' ' + path;
}

QString RecentFiles::keyName(int index)
{
    return QStringLiteral("File%1").arg(index);
}

void RecentFiles::renumber()
{
    for (int i = 0; i < count(); ++i)
        m_items[i].caption = numbered(i, m_items[i].path);
}

} // namespace document
