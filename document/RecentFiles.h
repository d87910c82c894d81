#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace settings {
class IniFile;
}

namespace document {

// The recent-document list of the File menu, newest first, at most ten entries. Each entry
// has a caption "N path" whose number N is its access key: 1 … 9, then 0.
class RecentFiles
{
public:
    static constexpr int MaxCount = 10;

    // Moves an entry with exactly this path (letter case counts) to the top, or puts a new
    // entry there, dropping the oldest when the list is full; then renumbers all entries.
    void add(const QString &path);

    // Replaces the list with the paths in File0 … File9 of section File. Empty keys are no
    // entry; the others keep the number of their key, not of their place.
    void load(const settings::IniFile &ini);
    // Writes the paths in list order to File0, File1, …; keys beyond the list stay as they are.
    void store(settings::IniFile &ini) const;

    int count() const { return int(m_items.size()); }
    QString caption(int index) const { return m_items.at(index).caption; }
    QString path(int index) const { return m_items.at(index).path; }
    QStringList paths() const;

    // The path of a caption: the caption without its number and the blank after it.
    static QString pathOf(const QString &caption);

private:
    struct Item
    {
        QString caption;
        QString path;
    };
    static QString numbered(int index, const QString &path);
    static QString keyName(int index);
    void renumber();

    QList<Item> m_items;
};

} // namespace document
