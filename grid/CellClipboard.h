#pragma once

#include "grid/GridClass.h"

#include <QByteArray>
#include <QRect>
#include <QString>

namespace grid {

// What copy puts on the clipboard and paste takes from it, without the clipboard itself:
// tab-separated text that spreadsheet programs read and write, and our own full form
// (texts, values, looks, row heights, merges and the pictures of image cells).
inline constexpr char CellsMimeType[] = "application/x-bartally-cells";

// Cells separated by tabs, rows by line breaks; a cell holding a tab, a line break or a
// double quote is put in double quotes with its quotes doubled.
QString blockToText(const CellBlock &block);
// Empty when the text would make a block far larger than itself (ragged lines).
CellBlock blockFromText(const QString &text);
inline constexpr char16_t RaggedTextMessage[]
    = u"剪贴板中的文字行数与列数过多（各行长短悬殊），无法作为表格粘贴。";

// The full form is a grid stream of just the copied cells, their pictures renumbered.
QByteArray copyCells(const GridClass &grid, const QRect &area);
// Reads the full form; the pictures of image cells are added to `target` and the cells
// point at them. A picture that does not pass the gate is left out (its cell shows none)
// and its row in the block goes to `leftOut`. False, with the reason, when the bytes are
// not a valid copy or claim far more cells than they hold.
bool readCopiedCells(const QByteArray &bytes, GridClass &target, CellBlock &block,
    QString *error = nullptr, QList<int> *leftOut = nullptr);

} // namespace grid
