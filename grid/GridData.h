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

// Finds the merged ranges that meet a rectangle without visiting every range. Ranges are
// listed by bands of rows, on the finest of a few levels of band height where a range
// spans at most a few bands; within a band, by width class (powers of two) and left
// column. Ranges never overlap, so a column of one band meets only a few ranges of each
// class: a band crowded with ranges, or ranges as tall as the sheet, cost a lookup no more
// than a few steps. A tag sheet holds tens of thousands of ranges.
class MergeIndex
{
public:
    // Forget the index; built again at the next question.
    void invalidate()
    {
        m_valid = false;
        m_bands.clear();
    }
    // `merges` gained its last range.
    void appended(const QList<QRect> &merges)
    {
        if (m_valid)
            add(merges, merges.size() - 1, true);
    }
    // The index in `merges` of a range meeting `area`, or -1.
    qsizetype find(const QList<QRect> &merges, const QRect &area);
    // The indexes in `merges` of every range meeting `area`, in the order of `merges`.
    std::vector<qsizetype> findAll(const QList<QRect> &merges, const QRect &area);

    // Bands a range is listed in at most, for what an index may cost.
    static constexpr int MaxSpan = 4;

private:
    struct Entry
    {
        int widthClass;
        int left;
        qsizetype index;
        bool operator<(const Entry &o) const
        {
            return widthClass != o.widthClass ? widthClass < o.widthClass : left < o.left;
        }
    };
    static constexpr int kLevels = 4;
    static constexpr int kBand = 32; // rows of a band of the finest level
    static constexpr int kLevelStep = 64; // each level's bands are this many times taller
    static constexpr int kWidthClasses = 15; // widths up to 2^15 - 1 columns

    static int bandHeight(int level);
    static int levelOf(const QRect &r);
    static int widthClass(int width);
    static qint64 key(int level, int band) { return qint64(band) * kLevels + level; }
    void build(const QList<QRect> &merges);
    void add(const QList<QRect> &merges, qsizetype i, bool keepSorted);
    // Calls `found` with each range meeting `area` (a range spanning bands more than once)
    // until it returns true.
    template<typename Found>
    void visit(const QList<QRect> &merges, const QRect &area, Found found);

    bool m_valid = false;
    std::unordered_map<qint64, std::vector<Entry>> m_bands; // sorted entries of each band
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
