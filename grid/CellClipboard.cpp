#include "grid/CellClipboard.h"

#include <QHash>

#include <algorithm>
#include <climits>

namespace grid {

namespace {

QString quoted(const QString &text)
{
    if (!text.contains(u'\t') && !text.contains(u'\n') && !text.contains(u'\r')
        && !text.contains(u'"'))
        return text;
    QString q = text;
    q.replace(u'"', QLatin1String("\"\""));
    return u'"' + q + u'"';
}

// Splits tab-separated text into rows of fields, reading quoted fields.
QList<QStringList> splitTable(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quotedField = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quotedField) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quotedField = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            quotedField = true;
        } else if (c == u'\t') {
            row << field;
            field.clear();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

// A pasted block is held dense, cell by cell: what the clipboard brings may not make it
// much larger than the bytes justify, however many rows and columns it claims. The bound
// of a stream, with less allowed for nothing.
bool fitsBlock(qint64 rows, qint64 columns, qint64 bytes)
{
    constexpr qint64 kBaseCells = 4'000'000;
    return GridClass::fitsStream(rows, columns, bytes, kBaseCells);
}

} // namespace

QString blockToText(const CellBlock &block)
{
    QString text;
    for (int r = 0; r < block.rows; ++r) {
        for (int c = 0; c < block.columns; ++c) {
            if (c > 0)
                text += u'\t';
            text += quoted(block.at(c, r).text);
        }
        text += u'\n';
    }
    return text;
}

CellBlock blockFromText(const QString &text)
{
    const QList<QStringList> rows = splitTable(text);
    CellBlock block;
    block.rows = int(rows.size());
    for (const QStringList &row : rows)
        block.columns = std::max(block.columns, int(std::min<qsizetype>(row.size(), INT_MAX)));
    // Ragged text (many short lines and one very long one) cannot be pasted as a block.
    if (!fitsBlock(block.rows, block.columns, text.size()))
        return {};
    block.cells.resize(size_t(block.rows) * size_t(block.columns));
    for (int r = 0; r < block.rows; ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            block.at(c, r).text = rows[r][c];
    }
    return block;
}

QByteArray copyCells(const GridClass &grid, const QRect &area)
{
    const CellBlock block = grid.copyBlock(
        area, GridClass::ResolveStyles | GridClass::WithRowHeights | GridClass::WithMerges);
    GridClass copy;
    copy.setFixedRows(0);
    copy.setFixedColumns(0);
    copy.setColumnCount(block.columns);
    copy.setRowCount(block.rows);
    copy.pasteBlock(QPoint(0, 0), block);
    // Only the pictures shown by the copied image cells travel, renumbered from 0.
    QHash<int, int> pictures;
    for (int r = 0; r < block.rows; ++r) {
        for (int c = 0; c < block.columns; ++c) {
            const int index = grid.cellPicture(area.left() + c, area.top() + r);
            if (copy.kind(c, r) != CellKind::Image || index < 0) {
                if (copy.kind(c, r) == CellKind::Image)
                    copy.setValue(c, r, 0);
                continue;
            }
            if (!pictures.contains(index))
                pictures.insert(index, copy.addPicture(grid.pictureBytes(index)));
            copy.setCellPicture(c, r, pictures.value(index));
        }
    }
    return copy.saveToBytes();
}

bool readCopiedCells(const QByteArray &bytes, GridClass &target, CellBlock &block, QString *error,
    QList<int> *leftOut)
{
    GridClass copy;
    if (!copy.loadFromBytes(bytes, error))
        return false;
    if (!fitsBlock(copy.rowCount(), copy.columnCount(), bytes.size())) {
        if (error)
            *error = QStringLiteral("复制的单元格区域（%1 行 × %2 列）与数据长度不符")
                         .arg(copy.rowCount())
                         .arg(copy.columnCount());
        return false;
    }
    block = copy.copyBlock(QRect(0, 0, copy.columnCount(), copy.rowCount()),
        GridClass::ResolveStyles | GridClass::WithRowHeights | GridClass::WithMerges);
    QHash<int, int> pictures;
    for (int r = 0; r < block.rows; ++r) {
        for (int c = 0; c < block.columns; ++c) {
            CellBlock::Cell &cell = block.at(c, r);
            if (block.styles[cell.style].kind != CellKind::Image)
                continue;
            const int index = copy.cellPicture(c, r);
            if (index < 0) {
                cell.value = 0; // shows nothing, as in any grid
                continue;
            }
            // The reader empties a picture it refuses; the target's gate refuses the rest.
            if (!pictures.contains(index)) {
                const QByteArray picture = copy.pictureBytes(index);
                pictures.insert(index, picture.isEmpty() ? -1 : target.addPicture(picture));
            }
            cell.value = pictures.value(index) + 1;
            if (cell.value == 0 && leftOut && (leftOut->isEmpty() || leftOut->last() != r))
                leftOut->append(r);
        }
    }
    return true;
}

} // namespace grid
