#pragma once

#include "grid/GridClass.h"

#include <QUndoCommand>

namespace grid {

// Undoable edits of a grid. Each command keeps the cells as they were and as they
// become, and makes plain model calls, so undoing an edit notifies value changes just
// as the edit did.
class CellsCommand : public QUndoCommand
{
public:
    CellsCommand(GridClass *grid, const QPoint &topLeft, CellBlock before, CellBlock after,
        const QString &text);

    void redo() override;
    void undo() override;

    static CellsCommand *typing(GridClass *grid, int column, int row, const QString &text);
    static CellsCommand *clearing(GridClass *grid, const QRect &area);
    static CellsCommand *pasting(GridClass *grid, const QPoint &topLeft, const CellBlock &block);
    // Repeats the cells of `source` over `target`, which it touches (dragging its corner).
    static CellsCommand *filling(GridClass *grid, const QRect &source, const QRect &target);
    static CellsCommand *background(GridClass *grid, const QRect &area, const QColor &color);
    // Every cell of the area with its style (its column's, when it has none of its own)
    // passed through `change`; texts and values stay.
    static CellsCommand *styling(GridClass *grid, const QRect &area,
        const std::function<void(CellStyle &)> &change, const QString &text);

private:
    GridClass *m_grid;
    QPoint m_topLeft;
    CellBlock m_before;
    CellBlock m_after;
};

// Moving a block: the source is emptied and the destination receives its cells.
class MoveCommand : public QUndoCommand
{
public:
    MoveCommand(GridClass *grid, const QRect &source, const QPoint &destination);

    void redo() override;
    void undo() override;

private:
    GridClass *m_grid;
    QRect m_area; // source and destination together
    CellBlock m_before;
    CellBlock m_after;
};

class InsertRowsCommand : public QUndoCommand
{
public:
    InsertRowsCommand(GridClass *grid, int pos, int count);

    void redo() override;
    void undo() override;

private:
    GridClass *m_grid;
    int m_pos;
    int m_count;
};

class DeleteRowsCommand : public QUndoCommand
{
public:
    DeleteRowsCommand(GridClass *grid, int pos, int count);

    void redo() override;
    void undo() override;

private:
    GridClass *m_grid;
    int m_pos;
    int m_count;
    CellBlock m_rows;
};

// Rows given their own heights (-1: back to the default), from `first` on.
class RowHeightsCommand : public QUndoCommand
{
public:
    RowHeightsCommand(GridClass *grid, int first, std::vector<int> heights);

    void redo() override;
    void undo() override;

private:
    void apply(const std::vector<int> &heights);

    GridClass *m_grid;
    int m_first;
    std::vector<int> m_before;
    std::vector<int> m_after;
};

class MergeCommand : public QUndoCommand
{
public:
    // merge = false splits every merged range inside the area.
    MergeCommand(GridClass *grid, const QRect &area, bool merge);

    void redo() override;
    void undo() override;

private:
    GridClass *m_grid;
    QRect m_area;
    bool m_merge;
    QList<QRect> m_before;
};

} // namespace grid
