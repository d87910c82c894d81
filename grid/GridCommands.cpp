#include "grid/GridCommands.h"

#include <QCoreApplication>

#include <algorithm>

namespace grid {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("GridCommands", text);
}

// Block options for snapshots that go back into the same place.
constexpr int kSnapshot = GridClass::PlainBlock;

} // namespace

CellsCommand::CellsCommand(
    GridClass *grid, const QPoint &topLeft, CellBlock before, CellBlock after, const QString &text)
    : QUndoCommand(text)
    , m_grid(grid)
    , m_topLeft(topLeft)
    , m_before(std::move(before))
    , m_after(std::move(after))
{
}

void CellsCommand::redo()
{
    m_grid->pasteBlock(m_topLeft, m_after);
}

void CellsCommand::undo()
{
    m_grid->pasteBlock(m_topLeft, m_before);
}

CellsCommand *CellsCommand::typing(GridClass *grid, int column, int row, const QString &text)
{
    const QRect cell(column, row, 1, 1);
    CellBlock before = grid->copyBlock(cell, kSnapshot);
    CellBlock after = before;
    if (!after.cells.empty())
        after.cells.front().text = text;
    return new CellsCommand(grid, cell.topLeft(), std::move(before), std::move(after), tr("输入"));
}

CellsCommand *CellsCommand::clearing(GridClass *grid, const QRect &area)
{
    CellBlock before = grid->copyBlock(area, kSnapshot);
    CellBlock after = before;
    for (CellBlock::Cell &cell : after.cells) {
        cell.text.clear();
        cell.value = 0;
    }
    return new CellsCommand(
        grid, area.normalized().topLeft(), std::move(before), std::move(after), tr("清除"));
}

CellsCommand *CellsCommand::pasting(GridClass *grid, const QPoint &topLeft, const CellBlock &block)
{
    CellBlock before = grid->copyBlock(
        QRect(topLeft, QSize(block.columns, block.rows)), kSnapshot | GridClass::WithRowHeights);
    CellBlock after = block;
    // Cells that stick out of the grid are dropped, so both blocks cover the same area.
    after.columns = before.columns;
    after.rows = before.rows;
    after.cells.clear();
    for (int r = 0; r < before.rows; ++r) {
        for (int c = 0; c < before.columns; ++c)
            after.cells.push_back(block.at(c, r));
    }
    if (!block.rowHeights.empty())
        after.rowHeights.resize(size_t(before.rows), -1);
    else
        after.rowHeights = before.rowHeights;
    return new CellsCommand(grid, topLeft, std::move(before), std::move(after), tr("粘贴"));
}

CellsCommand *CellsCommand::filling(GridClass *grid, const QRect &source, const QRect &target)
{
    const QRect src = source.normalized();
    const QRect dst = target.normalized();
    const CellBlock pattern = grid->copyBlock(src, kSnapshot);
    CellBlock before = grid->copyBlock(dst, kSnapshot);
    CellBlock after = before;
    if (pattern.columns > 0 && pattern.rows > 0) {
        after.styles = pattern.styles;
        for (int r = 0; r < after.rows; ++r) {
            for (int c = 0; c < after.columns; ++c) {
                const int pc = ((dst.left() + c - src.left()) % pattern.columns + pattern.columns)
                    % pattern.columns;
                const int pr
                    = ((dst.top() + r - src.top()) % pattern.rows + pattern.rows) % pattern.rows;
                after.at(c, r) = pattern.at(pc, pr);
            }
        }
    }
    return new CellsCommand(grid, dst.topLeft(), std::move(before), std::move(after), tr("填充"));
}

CellsCommand *CellsCommand::background(GridClass *grid, const QRect &area, const QColor &color)
{
    return styling(
        grid, area, [&color](CellStyle &s) { s.setBackgroundColor(color); }, tr("背景颜色"));
}

CellsCommand *CellsCommand::styling(GridClass *grid, const QRect &area,
    const std::function<void(CellStyle &)> &change, const QString &text)
{
    const QRect a = area.normalized();
    CellBlock before = grid->copyBlock(a, kSnapshot);
    CellBlock after = grid->copyBlock(a, GridClass::ResolveStyles);
    // Cells still at 0 show a column style that is the plain default: give them that
    // style as a value of their own, so the change reaches them.
    std::uint32_t plain = 0;
    for (CellBlock::Cell &cell : after.cells) {
        if (cell.style)
            continue;
        if (!plain) {
            plain = std::uint32_t(after.styles.size());
            after.styles.push_back(CellStyle {});
        }
        cell.style = plain;
    }
    for (size_t i = 1; i < after.styles.size(); ++i)
        change(after.styles[i]);
    return new CellsCommand(grid, a.topLeft(), std::move(before), std::move(after), text);
}

RowHeightsCommand::RowHeightsCommand(GridClass *grid, int first, std::vector<int> heights)
    : QUndoCommand(tr("行高"))
    , m_grid(grid)
    , m_first(first)
    , m_after(std::move(heights))
{
    for (size_t k = 0; k < m_after.size(); ++k) {
        const int row = first + int(k);
        m_before.push_back(grid->hasOwnRowHeight(row) ? grid->rowHeight(row) : -1);
    }
}

void RowHeightsCommand::apply(const std::vector<int> &heights)
{
    for (size_t k = 0; k < heights.size(); ++k)
        m_grid->setRowHeight(m_first + int(k), heights[k]);
}

void RowHeightsCommand::redo()
{
    apply(m_after);
}

void RowHeightsCommand::undo()
{
    apply(m_before);
}

MoveCommand::MoveCommand(GridClass *grid, const QRect &source, const QPoint &destination)
    : QUndoCommand(tr("移动"))
    , m_grid(grid)
{
    const QRect src = source.normalized();
    const QRect dst(destination, src.size());
    m_area = src.united(dst);
    m_before = grid->copyBlock(m_area, kSnapshot);
    const CellBlock moving = grid->copyBlock(src, kSnapshot);
    m_after = m_before;
    for (int r = src.top(); r <= src.bottom(); ++r) {
        for (int c = src.left(); c <= src.right(); ++c)
            m_after.at(c - m_area.left(), r - m_area.top()) = CellBlock::Cell {};
    }
    // The moving cells' style numbers refer to their own block: renumber them into the
    // snapshot's table.
    for (int r = 0; r < moving.rows; ++r) {
        for (int c = 0; c < moving.columns; ++c) {
            CellBlock::Cell cell = moving.at(c, r);
            const int x = dst.left() + c - m_area.left(), y = dst.top() + r - m_area.top();
            if (x >= m_after.columns || y >= m_after.rows)
                continue;
            if (cell.style) {
                const CellStyle &s = moving.styles[cell.style];
                auto it = std::find(m_after.styles.begin(), m_after.styles.end(), s);
                if (it == m_after.styles.end())
                    it = m_after.styles.insert(m_after.styles.end(), s);
                cell.style = std::uint32_t(it - m_after.styles.begin());
            }
            m_after.at(x, y) = cell;
        }
    }
}

void MoveCommand::redo()
{
    m_grid->pasteBlock(m_area.topLeft(), m_after);
}

void MoveCommand::undo()
{
    m_grid->pasteBlock(m_area.topLeft(), m_before);
}

InsertRowsCommand::InsertRowsCommand(GridClass *grid, int pos, int count)
    : QUndoCommand(tr("插入行"))
    , m_grid(grid)
    , m_pos(pos)
    , m_count(count)
{
}

void InsertRowsCommand::redo()
{
    m_grid->insertRows(m_pos, m_count);
}

void InsertRowsCommand::undo()
{
    m_grid->deleteRows(m_pos, m_count);
}

DeleteRowsCommand::DeleteRowsCommand(GridClass *grid, int pos, int count)
    : QUndoCommand(tr("删除行"))
    , m_grid(grid)
    , m_pos(pos)
    , m_count(count)
    , m_rows(grid->copyBlock(QRect(0, pos, grid->columnCount(), count),
          GridClass::WithRowHeights | GridClass::WithMerges))
{
}

void DeleteRowsCommand::redo()
{
    m_grid->deleteRows(m_pos, m_count);
}

void DeleteRowsCommand::undo()
{
    m_grid->insertRows(m_pos, m_rows.rows);
    m_grid->pasteBlock(QPoint(0, m_pos), m_rows);
}

MergeCommand::MergeCommand(GridClass *grid, const QRect &area, bool merge)
    : QUndoCommand(merge ? tr("合并单元格") : tr("取消合并"))
    , m_grid(grid)
    , m_area(area.normalized())
    , m_merge(merge)
{
    for (const QRect &r : grid->mergedRanges()) {
        if (m_area.contains(r))
            m_before.append(r);
    }
}

void MergeCommand::redo()
{
    m_grid->unmerge(m_area);
    if (m_merge)
        m_grid->merge(m_area);
}

void MergeCommand::undo()
{
    m_grid->unmerge(m_area);
    for (const QRect &r : std::as_const(m_before))
        m_grid->merge(r);
}

} // namespace grid
