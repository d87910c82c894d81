#include "grid/GridColumn.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace grid {

namespace {

constexpr size_t kMinGarbage = 4096;

} // namespace

bool GridColumn::isEmpty(int row) const
{
    if (row >= slotCount())
        return true;
    const Slot &s = m_slots[size_t(row)];
    return s.length == 0 && s.value == 0 && s.style == 0;
}

GridColumn::Slot &GridColumn::slot(int row)
{
    if (row >= slotCount())
        m_slots.resize(size_t(row) + 1);
    return m_slots[size_t(row)];
}

void GridColumn::appendCell(int row, QStringView text, std::int32_t value, std::uint32_t style)
{
    Q_ASSERT(row >= slotCount());
    if (m_pool.size() + size_t(text.size()) > UINT32_MAX)
        throw std::length_error("grid column text exceeds 4 GB");
    m_slots.resize(size_t(row) + 1);
    Slot &s = m_slots.back();
    if (!text.isEmpty()) {
        s.offset = std::uint32_t(m_pool.size());
        s.length = std::uint32_t(text.size());
        m_pool.insert(m_pool.end(), text.utf16(), text.utf16() + text.size());
    }
    s.value = value;
    s.style = style;
}

void GridColumn::release(Slot &s)
{
    m_garbage += s.length;
    s.offset = 0;
    s.length = 0;
}

void GridColumn::setText(int row, QStringView text)
{
    if (row >= slotCount() && text.isEmpty())
        return;
    const char16_t *data = text.utf16();
    if (!text.isEmpty() && data >= m_pool.data() && data < m_pool.data() + m_pool.size()) {
        // A text of this very column (copying rows) would move under our feet.
        const std::u16string copy(data, data + text.size());
        setText(row, QStringView(copy));
        return;
    }
    Slot &s = slot(row);
    const auto length = std::uint32_t(text.size());
    if (length <= s.length) {
        // Shorter texts reuse their place; the tail becomes waste.
        std::copy(data, data + length, m_pool.begin() + s.offset);
        m_garbage += s.length - length;
        s.length = length;
        if (length == 0)
            s.offset = 0;
        compactIfWasteful();
        return;
    }
    if (m_pool.size() + length > UINT32_MAX)
        throw std::length_error("grid column text exceeds 4 GB");
    release(s);
    s.offset = std::uint32_t(m_pool.size());
    s.length = length;
    m_pool.insert(m_pool.end(), data, data + length);
    compactIfWasteful();
}

void GridColumn::setValue(int row, std::int32_t value)
{
    if (row >= slotCount() && value == 0)
        return;
    slot(row).value = value;
}

void GridColumn::setOwnStyle(int row, std::uint32_t style)
{
    if (row >= slotCount() && style == 0)
        return;
    slot(row).style = style;
}

void GridColumn::clearContents(int row)
{
    if (row >= slotCount())
        return;
    Slot &s = m_slots[size_t(row)];
    release(s);
    s.value = 0;
    compactIfWasteful();
}

void GridColumn::insertRows(int pos, int count)
{
    if (pos >= slotCount() || count <= 0)
        return;
    m_slots.insert(m_slots.begin() + pos, size_t(count), Slot {});
}

void GridColumn::removeRows(int pos, int count)
{
    if (pos >= slotCount() || count <= 0)
        return;
    const int end = std::min(slotCount(), pos + count);
    for (int r = pos; r < end; ++r)
        m_garbage += m_slots[size_t(r)].length;
    m_slots.erase(m_slots.begin() + pos, m_slots.begin() + end);
    compactIfWasteful();
}

void GridColumn::truncate(int rows)
{
    if (rows < slotCount())
        removeRows(rows, slotCount() - rows);
}

void GridColumn::reserve(int rows, size_t textUnits)
{
    m_slots.reserve(size_t(rows));
    m_pool.reserve(textUnits);
}

size_t GridColumn::memoryUse() const
{
    return m_slots.capacity() * sizeof(Slot) + m_pool.capacity() * sizeof(char16_t);
}

void GridColumn::compactIfWasteful()
{
    if (m_garbage < kMinGarbage || m_garbage * 2 < m_pool.size())
        return;
    std::vector<char16_t> pool;
    pool.reserve(m_pool.size() - m_garbage);
    for (Slot &s : m_slots) {
        const auto offset = std::uint32_t(pool.size());
        pool.insert(pool.end(), m_pool.begin() + s.offset, m_pool.begin() + s.offset + s.length);
        s.offset = offset;
    }
    m_pool.swap(pool);
    m_garbage = 0;
}

} // namespace grid
