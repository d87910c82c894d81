/*
 * Builds new bar-list sheets and reads, writes and applies the layout list, the sixteen default
 * column widths kept one per line in a text file. readLayoutFile and parseLayout turn the file
 * into strings, layoutWidth turns each string into a width and applyLayout sets it on the column
 * layoutColumn gives. writeLayoutFile writes a list back with CRLF after each line, which
 * parseLayout reads back as the same lines. layoutFromSheet reads widths from an open sheet in
 * that same line order.
 */
#include "document/Layout.h"

#include "fileio/SafeFile.h"
#include "fileio/TextCodec.h"

#include <QFile>
#include <QRegularExpression>

using namespace barlist;
using namespace grid;

namespace document {

namespace {

constexpr int kNewSheetRows = 51;
constexpr int kInvalidLayoutWidth = 100;
// Reading stops at this many bytes, so a huge file cannot fill memory; anything past it is
// dropped.
constexpr qint64 kMaxLayoutFile = 1 << 20; // a real one has sixteen short lines

const int kDefaultLayout[LayoutLineCount]
    = {60, 100, 40, 40, 140, 200, 75, 50, 80, 40, 60, 60, 40, 45, 65, 52};

} // namespace

void applySheetSettings(GridClass &sheet, const SheetSettings &settings)
{
    sheet.setDefaultRowHeight(settings.rowHeight);
    sheet.setDefaultFont(settings.fontName, settings.fontSize);
    for (int c : {ColMember, ColFormula, ColBarsPerMember}) {
        CellStyle s = sheet.columnStyle(c);
        s.wrap = true;
        sheet.setColumnStyle(c, s);
    }
    CellStyle shape = sheet.columnStyle(ColShape);
    shape.kind = CellKind::Button;
    sheet.setColumnStyle(ColShape, shape);
}

void setupNewSheet(GridClass &sheet, const SheetSettings &settings, const QStringList &layout)
{
    sheet.beginUpdate();
    sheet.clear();
    sheet.setColumnCount(SystemColumnCount);
    sheet.setRowCount(kNewSheetRows);
    for (int c = 0; c < SystemColumnCount; ++c) {
        const SystemColumn &column = systemColumns()[size_t(c)];
        sheet.setText(c, 0, systemCaption(c));
        // A negative width in the system table leaves the grid's own width for that column.
        if (column.width >= 0)
            sheet.setColumnWidth(c, column.width);
        CellStyle s;
        s.hAlign = column.align;
        sheet.setColumnStyle(c, s);
    }
    applySheetSettings(sheet, settings);
    for (int c = ColVariable; c <= ColParameters; ++c)
        sheet.hideColumn(c);
    // Runs after the system widths are set, so the layout lines override them.
    applyLayout(sheet, layout);
    sheet.setCurrentCell(ColMark, 1);
    sheet.setSelection(QRect(ColMark, 1, 1, 1));
    sheet.endUpdate();
}

int defaultLayoutWidth(int line)
{
    // An out-of-range line gets the same 100 as a line that is not an integer.
    return line >= 0 && line < LayoutLineCount ? kDefaultLayout[line] : kInvalidLayoutWidth;
}

int layoutWidth(const QString &line)
{
    // At most nine digits, so toInt cannot overflow: " 80 " gives 80, "8o" or "" gives 100, and
    // "-5" gives -5.
    static const QRegularExpression integer(QStringLiteral("^\\s*[+-]?\\d{1,9}\\s*$"));
    if (!integer.match(line).hasMatch())
        return kInvalidLayoutWidth;
    return line.trimmed().toInt();
}

void applyLayout(GridClass &sheet, const QStringList &layout)
{
    // An empty list from a missing file, or a one-line list, leaves every width as it was.
    if (layout.size() < 2)
        return;
    const int lines = std::min<int>(int(layout.size()), LayoutLineCount);
    for (int i = 0; i < lines; ++i)
        sheet.setColumnWidth(layoutColumn(i), std::max(0, layoutWidth(layout[i])));
}

QStringList parseLayout(const QByteArray &bytes)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = fileio::decodeText(bytes).split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the break after the last line
    return lines;
}

QStringList readLayoutFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseLayout(file.read(kMaxLayoutFile));
}

bool writeLayoutFile(const QString &path, const QStringList &layout, QString *error)
{
    QByteArray bytes;
    for (const QString &line : layout)
        bytes += fileio::encodeText(line) + "\r\n";
    QString why;
    if (fileio::writeFile(path, bytes, &why))
        return true;
    if (error)
        *error = QStringLiteral("无法写入文件 %1：%2").arg(path, why);
    return false;
}

QStringList layoutFromSheet(const GridClass &sheet)
{
    QStringList widths;
    // With 19 columns this walks 1 to 17 and skips 15, giving exactly 16 widths in the order
    // layoutColumn uses.
    for (int c = 1; c <= sheet.columnCount() - 2 && widths.size() < LayoutLineCount; ++c) {
        if (c != ColShapeId)
            widths << QString::number(sheet.columnWidth(c));
    }
    return widths;
}

} // namespace document
