/*
 * Keeps the steel specification table in a six-column layout, with row 0 holding the captions and
 * data from row 1. Loading reads SteelSpec.SPC from the program folder and falls back to an empty
 * captioned table; saving writes the grid back. Filtering hides the rows of other types by setting
 * their height to zero. pickSpec turns one row into a grade symbol, a diameter and a unit weight
 * and hands them to the document's edits for a sheet row.
 */
#include "library/SpecTable.h"

#include "barlist/Columns.h"
#include "document/Document.h"
#include "document/SheetEditing.h"
#include "fileio/SafeFile.h"
#include "fileio/TextCodec.h"
#include "grid/GridClass.h"
#include "grid/GridCommands.h"
#include "settings/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QUndoStack>

using namespace grid;

namespace library {

namespace {

using grid::HAlign;

// Each column index equals its SpecTableColumn value, with column 0 the sequence column and column
// 5 the type.
const SpecColumn kColumns[] = {
    {u"序号", 30, HAlign::General},
    {u"编号", 50, HAlign::Center},
    {u"名称", 120, HAlign::Center},
    {u"比重", 60, HAlign::Right},
    {u"备注", 60, HAlign::Left},
    {u"类型", 40, HAlign::Center},
};

} // namespace

std::span<const SpecColumn> specColumns()
{
    return kColumns;
}

QString specFilePath()
{
    return settings::programFile(QStringLiteral("SteelSpec.SPC"));
}

void setupSpecTable(grid::GridClass &table, int dataRows)
{
    table.beginUpdate();
    table.setColumnCount(int(std::size(kColumns)));
    // One row more than asked for, since row 0 holds the captions; setText takes the column before
    // the row.
    table.setRowCount(dataRows + 1);
    for (int c = 0; c < table.columnCount(); ++c) {
        table.setText(c, 0, QString::fromUtf16(kColumns[c].caption));
        table.setColumnWidth(c, kColumns[c].width);
        grid::CellStyle style;
        style.hAlign = kColumns[c].align;
        table.setColumnStyle(c, style);
    }
    table.endUpdate();
}

bool loadSpecTable(grid::GridClass &table, QString *error)
{
    const QString path = specFilePath();
    QByteArray bytes;
    QString why;
    // A file larger than MaxSpecFileSize is refused unread.
    const fileio::ReadFault fault = fileio::readFile(path, MaxSpecFileSize, bytes, &why);
    if (fault == fileio::ReadFault::None) {
        if (!table.loadFromBytes(bytes, &why))
            why = QStringLiteral("表格数据损坏，%1").arg(why);
        else if (table.columnCount() <= SpecType || table.rowCount() == 0)
            why = QStringLiteral("不是钢筋规格表");
        else {
            // The type column's caption is replaced whatever the file holds.
            table.setText(SpecType, 0, QStringLiteral("等级"));
            return true;
        }
    }
    // Every failure ends in the empty table: the captions plus SpecEmptyRows blank rows.
    table.clear();
    setupSpecTable(table, SpecEmptyRows);
    // A missing table is no fault: the program starts with the empty one.
    if (error && (fault != fileio::ReadFault::Open || QFileInfo::exists(path)))
        *error = QStringLiteral("文件 %1 无法读取：%2").arg(QDir::toNativeSeparators(path), why);
    return false;
}

bool saveSpecTable(grid::GridClass &table, const QString &path, QString *error)
{
    if (table.rowCount() > 1 && table.columnCount() > SpecName)
        table.setFontSize(QRect(SpecName, 1, 1, table.rowCount() - 1), SpecNameFontSize);
    const QByteArray bytes = table.saveToBytes();
    return fileio::writeFile(path, bytes, error);
}

int specType(const QString &text)
{
    bool ok = false;
    // " 3 " gives 3; empty or non-numeric text gives 1.
    const int type = text.trimmed().toInt(&ok);
    return ok ? type : 1;
}

QString gradeSymbol(int type)
{
    if (type < 1 || type > 4)
        return {};
    // Type 1 maps to U+E000 and type 4 to U+E003.
    return QString(QChar(char16_t(0xE000 + type - 1)));
}

QString specDiameter(const QString &name)
{
    // Drop characters until two bytes of the stored encoding are gone.
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < name.size() && bytes < 2) {
        // A surrogate pair is stepped as one character and never split. Example: a name whose
        // first character encodes to two bytes loses only that character. A name starting with two
        // ASCII digits loses both, at one byte each. A one-character name leaves empty text.
        const qsizetype step = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        bytes += fileio::encodeText(name.mid(i, step)).size();
        i += step;
    }
    return name.mid(i);
}

void filterSpecTable(grid::GridClass &table, int item)
{
    table.beginUpdate();
    const QString wanted = QString::number(item);
    for (int row = 1; row < table.rowCount(); ++row) {
        // Every hidden row comes back at the default height first, whether a filter hid it or a
        // zero height did; other heights stay.
        if (table.rowHeight(row) == 0)
            table.setRowHeight(row, SpecRowHeight);
        // Item 0, or any item outside 1..5, leaves every row shown. The cell text is trimmed, so "
        // 2" matches 2 but "02" does not.
        if (item >= 1 && item <= 5 && table.text(SpecType, row).trimmed() != wanted)
            table.setRowHeight(row, 0);
    }
    // The current row is one the user can see, so that what is picked is what is shown.
    int first = 1;
    // When no row is visible, the search stops at the last row. The current column stays at 1 or
    // more.
    while (first < table.rowCount() - 1 && table.rowHeight(first) == 0)
        ++first;
    table.setCurrentCell(std::max(table.currentCell().x(), 1), first);
    table.endUpdate();
}

void pickSpec(const grid::GridClass &table, int row, document::Document &doc, int sheetRow)
{
    // Caption rows are never picked from.
    if (!table.contains(SpecType, row) || row < table.fixedRows())
        return;
    const document::EditResult result = doc.edits().pickSpec(sheetRow,
        gradeSymbol(specType(table.text(SpecType, row))), specDiameter(table.text(SpecName, row)),
        table.text(SpecUnitWeight, row));
    // Only a completed edit moves the sheet's cursor to the formula column of that row.
    if (result == document::EditResult::Done)
        doc.sheet().setCurrentCell(barlist::ColFormula, sheetRow);
}

} // namespace library
