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
