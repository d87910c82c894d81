#pragma once

#include "grid/GridClass.h"
#include "grid/GridColumn.h"

#include <QHash>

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
    QMap<QString, QPoint> names;
    std::vector<QByteArray> pictures;
    QPoint current {1, 1};
    QRect selection {1, 1, 1, 1};

    int columnCount() const { return int(columns.size()); }
};

} // namespace grid
