#pragma once

#include "grid/GridClass.h"
#include "grid/GridColumn.h"

#include <QHash>

#include <unordered_map>
#include <vector>

namespace grid {

// Distinct cell styles; index 0 is the default style.
class StyleTable
{
public:
    StyleTable() { intern(CellStyle {}); }
    std::uint32_t intern(const CellStyle &style)
    {
        const auto it = m_index.constFind(style);
        if (it != m_index.constEnd())
            return *it;
        const auto index = std::uint32_t(m_styles.size());
        m_styles.push_back(style);
        m_index.insert(style, index);
        return index;
    }
    const CellStyle &at(std::uint32_t index) const { return m_styles[index]; }
    int size() const { return int(m_styles.size()); }

private:
    std::vector<CellStyle> m_styles;
    QHash<CellStyle, std::uint32_t> m_index;
};

// Finds the merged ranges that meet a rectangle without visiting every range: the ranges
// are listed by bands of rows. A tag sheet holds tens of thousands of ranges, and every
// new range is checked against those it could overlap.
class MergeIndex
{
public:
    // Forget the index; built again at the next question.
    void invalidate()
    {
        m_valid = false;
        m_bands.clear();
        m_tall.clear();
    }
    // `merges` gained its last range.
    void appended(const QList<QRect> &merges)
    {
        if (m_valid)
            add(merges, merges.size() - 1);
    }
    // The index in `merges` of a range meeting `area`, or -1.
    qsizetype find(const QList<QRect> &merges, const QRect &area)
    {
        if (area.isEmpty())
            return -1;
        if (qint64(area.bottom() / kBand) - area.top() / kBand > kMaxBands) {
            for (qsizetype i = 0; i < merges.size(); ++i)
                if (merges[i].intersects(area))
                    return i;
            return -1;
        }
        build(merges);
        for (qsizetype i : m_tall)
            if (merges[i].intersects(area))
                return i;
        for (int band = area.top() / kBand; band <= area.bottom() / kBand; ++band) {
            const auto it = m_bands.find(band);
            if (it == m_bands.end())
                continue;
            for (qsizetype i : it->second)
                if (merges[i].intersects(area))
                    return i;
        }
        return -1;
    }

private:
    static constexpr int kBand = 32; // rows
    static constexpr int kMaxBands = 1024; // a taller range is checked on its own
    void build(const QList<QRect> &merges)
    {
        if (m_valid)
            return;
        m_valid = true;
        for (qsizetype i = 0; i < merges.size(); ++i)
            add(merges, i);
    }
    void add(const QList<QRect> &merges, qsizetype i)
    {
        const QRect &r = merges[i];
        if (qint64(r.bottom() / kBand) - r.top() / kBand > kMaxBands) {
            m_tall.push_back(i);
            return;
        }
        for (int band = r.top() / kBand; band <= r.bottom() / kBand; ++band)
            m_bands[band].push_back(i);
    }

    bool m_valid = false;
    std::unordered_map<int, std::vector<qsizetype>> m_bands;
    std::vector<qsizetype> m_tall;
};

// Everything a grid holds; loading builds a new one and swaps it in when complete.
struct GridData
{
    int rowCount = 0;
    int fixedRows = 1;
    int fixedColumns = 1;
    int defaultRowHeight = GridClass::DefaultRowHeight;
    QString defaultFontName = QStringLiteral("宋体");
    int defaultFontSize = 9;
    std::vector<GridColumn> columns;
    std::vector<int> rowHeights; // up to the last row with a height of its own; -1: default
    StyleTable styles;
    QList<QRect> merges;
    MergeIndex mergeIndex; // over `merges`: invalidated whenever they change but by appending
    QMap<QString, QPoint> names;
    std::vector<QByteArray> pictures;
    QPoint current {1, 1};
    QRect selection {1, 1, 1, 1};

    int columnCount() const { return int(columns.size()); }
};

} // namespace grid
