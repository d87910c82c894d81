#pragma once

#include <QStringView>

#include <cstdint>
#include <vector>

namespace grid {

// Storage of one grid column: a slot per row up to the last row that holds anything,
// texts packed into one UTF-16 pool. Rows beyond the slots are empty cells with the
// column's style, so a long empty sheet costs nothing per cell.
class GridColumn
{
public:
    struct Slot
    {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        std::int32_t value = 0;
        std::uint32_t style = 0; // 0: the column's style
    };

    int width = 73;
    int storedWidth = 73; // the width a hidden column returns to when shown
    bool visible = true;
    std::uint32_t style = 0;

    int slotCount() const { return int(m_slots.size()); }
    QStringView text(int row) const
    {
        if (row >= slotCount())
            return {};
        const Slot &s = m_slots[size_t(row)];
        return QStringView(m_pool.data() + s.offset, qsizetype(s.length));
    }
    std::int32_t value(int row) const { return row < slotCount() ? m_slots[size_t(row)].value : 0; }
    std::uint32_t ownStyle(int row) const
    {
        return row < slotCount() ? m_slots[size_t(row)].style : 0;
    }
    bool isEmpty(int row) const;

    void setText(int row, QStringView text);
    void setValue(int row, std::int32_t value);
    void setOwnStyle(int row, std::uint32_t style);
    void clearContents(int row);
    // A cell below every slot so far, as loading fills them row by row.
    void appendCell(int row, QStringView text, std::int32_t value, std::uint32_t style);

    void insertRows(int pos, int count);
    void removeRows(int pos, int count);
    void truncate(int rows);
    // Reserves room for rows and texts when the final size is known (loading).
    void reserve(int rows, size_t textUnits);
    size_t memoryUse() const;
    size_t textUnits() const { return m_pool.size(); }

private:
    Slot &slot(int row);
    void release(Slot &s);
    void compactIfWasteful();

    std::vector<Slot> m_slots;
    std::vector<char16_t> m_pool;
    size_t m_garbage = 0;
};

} // namespace grid
