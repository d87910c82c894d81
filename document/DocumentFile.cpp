#include "document/DocumentFile.h"

#include "document/Layout.h"
#include "fileio/SafeFile.h"
#include "fileio/TextCodec.h"
#include "grid/GridClass.h"

#include <QRegularExpression>
#include <QtEndian>

using namespace barlist;
using namespace grid;

namespace document {

namespace {


const char16_t *const kItemNames[RequiredParameterItems] = {u"工程名称", u"施工单位", u"编制人",
    u"报表标题", u"打印施工单位", u"打印编制人", u"打印日期", u"数字格式"};

ReadResult failed(const QString &name, const QString &what)
{
    return {ReadStatus::Failed, QStringLiteral("文件 %1 无法读取：%2").arg(name, what)};
}

// Reads a length-prefixed block of at most `limit` bytes at `offset` and moves past it.
bool takeBlock(
    const QByteArray &bytes, qsizetype &offset, qint64 limit, QByteArray &block, QString &what)
{
    if (bytes.size() - offset < 4) {
        what = QStringLiteral("文件在第 %1 字节处意外结束，缺少数据块长度").arg(offset);
        return false;
    }
    const qint32 length = qFromLittleEndian<qint32>(bytes.constData() + offset);
    offset += 4;
    if (length < 0) {
        what = QStringLiteral("数据块长度为负数（%1）").arg(length);
        return false;
    }
    if (length > bytes.size() - offset) {
        what = QStringLiteral("数据块长度 %1 超出文件末尾").arg(length);
        return false;
    }
    if (length > limit) {
        what = QStringLiteral("数据块长度 %1 超过上限 %2").arg(length).arg(limit);
        return false;
    }
    // A view of the file's bytes: the block is read while they are alive.
    block = QByteArray::fromRawData(bytes.constData() + offset, length);
    offset += length;
    return true;
}

void addHiddenColumn(GridClass &sheet, const QString &caption, int width)
{
    const int c = sheet.columnCount();
    sheet.insertColumns(c, 1);
    sheet.setText(c, 0, caption);
    sheet.setColumnWidth(c, width);
    sheet.hideColumn(c);
}

void upgradeBeforeParameters(GridClass &sheet)
{
    // Files from before the bar-mark column have "ID" in column 14.
    if (sheet.text(ColUnitWeight, 0) == QLatin1String("ID")) {
        sheet.insertColumns(ColMark, 1);
        sheet.setText(ColMark, 0, systemCaption(ColMark));
        sheet.setColumnWidth(ColMark, 60);
    }
    CellStyle shape = sheet.columnStyle(ColShape);
    shape.kind = CellKind::Image;
    sheet.setColumnStyle(ColShape, shape);
    sheet.setKind(QRect(ColShape, 0, 1, sheet.rowCount()), CellKind::Image);
}

void upgradeAfterParameters(GridClass &sheet)
{
    if (sheet.columnCount() == 15) {
        addHiddenColumn(sheet, QStringLiteral("根接头数"), GridClass::DefaultColumnWidth);
        addHiddenColumn(sheet, systemCaption(ColTotalJoints), GridClass::DefaultColumnWidth);
    }
    if (sheet.columnCount() == 17)
        addHiddenColumn(sheet, systemCaption(ColParameters), GridClass::DefaultColumnWidth);
    // Sheets still short of the system columns get the missing ones, hidden, so every
    // column index the program uses exists.
    if (sheet.rowCount() == 0)
        return;
    while (sheet.columnCount() < SystemColumnCount) {
        const int c = sheet.columnCount();
        const int width = systemColumns()[size_t(c)].width;
        addHiddenColumn(
            sheet, systemCaption(c), width >= 0 ? width : GridClass::DefaultColumnWidth);
    }
}

} // namespace

void upgradeSheet(GridClass &sheet)
{
    upgradeBeforeParameters(sheet);
    upgradeAfterParameters(sheet);
}

QStringList parseParameterBlock(const QByteArray &block)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    if (block.isEmpty())
        return {};
    QStringList lines = fileio::decodeText(block).split(lineBreak);
    if (lines.last().isEmpty())
        lines.removeLast(); // the break after the last item
    return lines;
}

ReadResult readDocumentBytes(
    const QByteArray &bytes, const QString &name, GridClass &sheet, DocumentParameters &parameters)
{
    qsizetype offset = 0;
    QByteArray block;
    QString what;
    sheet.clear();
    if (bytes.size() > MaxDocumentFileSize)
        return failed(name, fileio::tooLargeText(bytes.size(), MaxDocumentFileSize));
    if (!takeBlock(bytes, offset, MaxDocumentFileSize, block, what))
        return failed(name, what);
    if (block.isEmpty())
        return failed(name, QStringLiteral("文件中没有表格数据"));
    if (!sheet.loadFromBytes(block, &what))
        return failed(name, QStringLiteral("表格数据损坏，%1").arg(what));
    upgradeBeforeParameters(sheet);
    ReadResult result;
    if (!takeBlock(bytes, offset, MaxParameterBlockSize, block, what)) {
        upgradeAfterParameters(sheet); // the window keeps the sheet: with every column
        result = failed(name, what);
        result.sheetRead = true;
        return result;
    }
    parameters = DocumentParameters::fromItems(parseParameterBlock(block));
    upgradeAfterParameters(sheet);
    result.sheetRead = true;
    QStringList faults;
    if (parameters.storedItems < RequiredParameterItems) {
        const int missing = parameters.storedItems;
        result.status = ReadStatus::MissingParameters;
        faults << QStringLiteral("文件 %1 的工程参数不完整：缺少第 %2 项（%3）")
                      .arg(name)
                      .arg(missing + 1)
                      .arg(QString::fromUtf16(kItemNames[missing]));
    }
    for (const QString &warning : sheet.loadWarnings()) {
        if (result.status == ReadStatus::Ok)
            result.status = ReadStatus::PicturesLeftOut;
        faults << QStringLiteral("文件 %1：%2").arg(name, warning);
    }
    if (offset < bytes.size()) {
        if (result.status == ReadStatus::Ok)
            result.status = ReadStatus::TrailingBytes;
        result.trailingBytes = bytes.size() - offset;
        faults << QStringLiteral("文件 %1 在工程参数之后还有 %2 字节不明数据，已忽略")
                      .arg(name)
                      .arg(bytes.size() - offset);
    }
    result.error = faults.join(u'\n');
    return result;
}

ReadResult readDocumentFile(const QString &path, GridClass &sheet, DocumentParameters &parameters)
{
    QByteArray bytes;
    QString why;
    if (fileio::readFile(path, MaxDocumentFileSize, bytes, &why) != fileio::ReadFault::None) {
        sheet.clear();
        return failed(path, why);
    }
    return readDocumentBytes(bytes, path, sheet, parameters);
}

namespace {

// The two blocks of a document file, each written after its length; false when either
// is too large for the format.
bool documentBlocks(
    const GridClass &sheet, const DocumentParameters &parameters, QByteArray &grid, QByteArray &params)
{
    for (const QString &item : parameters.items())
        params += fileio::encodeText(item) + "\r\n";
    if (params.size() > MaxParameterBlockSize)
        return false;
    grid = sheet.saveToBytes();
    return grid.size() + params.size() + 8 <= MaxDocumentFileSize
        && GridClass::fitsStream(sheet.rowCount(), sheet.columnCount(), grid.size());
}

QByteArray lengthBytes(qsizetype size)
{
    QByteArray length(4, Qt::Uninitialized);
    qToLittleEndian<qint32>(qint32(size), length.data());
    return length;
}

} // namespace

QByteArray documentBytes(const GridClass &sheet, const DocumentParameters &parameters)
{
    QByteArray grid, params;
    if (!documentBlocks(sheet, parameters, grid, params))
        return {};
    QByteArray bytes;
    bytes.reserve(8 + grid.size() + params.size());
    bytes.append(lengthBytes(grid.size())).append(grid);
    bytes.append(lengthBytes(params.size())).append(params);
    return bytes;
}

bool writeDocumentFile(
    const QString &path, const GridClass &sheet, const DocumentParameters &parameters, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("文件 %1 保存失败：%2").arg(path, why);
        return false;
    };
    QByteArray grid, params;
    if (!documentBlocks(sheet, parameters, grid, params))
        return fail(QStringLiteral("表格或工程参数过大，超出文件格式的限度"));
    // Written piece by piece: a long sheet's stream is not copied once more.
    QString why;
    return fileio::writeFile(
               path, {lengthBytes(grid.size()), grid, lengthBytes(params.size()), params}, &why)
        || fail(why);
}

} // namespace document
