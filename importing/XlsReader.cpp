#include "importing/XlsReader.h"

#include "fileio/SafeFile.h"
#include "importing/XlsFormulas.h"

#include <QFileInfo>

#include <freexl.h>

using namespace Qt::StringLiterals;

namespace importing {

namespace {

class Handle
{
public:
    ~Handle()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    const void **out() { return &m_handle; }
    const void *get() const { return m_handle; }

private:
    const void *m_handle = nullptr;
};

QString cellText(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default:
        return {};
    }
}

// FreeXL trusts the tables of the compound file that holds the workbook: a damaged one (a
// cut-off download, say) can make it write outside its buffers instead of failing. So the
// file's frame is checked before FreeXL sees it: the header, a length of whole sectors,
// and the sectors the header names for the allocation table and the directory lying inside
// the file.
bool compoundFileFrameSound(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(512);
    const qint64 size = file.size();
    if (header.size() != 512 || !header.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return false;
    const auto u16 = [&](int at) { return quint16(quint8(header[at]) | quint8(header[at + 1]) << 8); };
    const auto u32 = [&](int at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    const int major = u16(0x1A);
    const int shift = u16(0x1E);
    if (u16(0x1C) != 0xFFFE || u16(0x20) != 6 || !((major == 3 && shift == 9) || (major == 4 && shift == 12)))
        return false;
    const qint64 sector = qint64(1) << shift;
    // The header takes the first sector; the rest is whole sectors.
    if (size < 2 * sector || size % sector != 0)
        return false;
    const quint32 sectors = quint32((size - sector) / sector);
    constexpr quint32 kEndOfChain = 0xFFFFFFFE;
    constexpr quint32 kFree = 0xFFFFFFFF;
    const quint32 fatSectors = u32(0x2C);
    if (fatSectors == 0 || fatSectors > sectors || u32(0x30) >= sectors)
        return false;
    if (const quint32 difat = u32(0x44); difat != kEndOfChain && difat >= sectors)
        return false;
    for (quint32 i = 0; i < 109; ++i) {
        const quint32 entry = u32(0x4C + int(i) * 4);
        if (i < fatSectors ? entry >= sectors : entry != kFree)
            return false;
    }
    return true;
}

} // namespace

std::optional<SourceBook> readXls(const QString &path, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // FreeXL says only that it failed: a file that is not there, is no regular file (a
    // pipe would block it) or cannot be opened is told as such first. The whole file is
    // parsed into memory: its size is bounded too.
    const QFileInfo info(path);
    if (!info.exists())
        return fail(u"文件不存在"_s);
    if (!info.isFile())
        return fail(u"不是普通文件"_s);
    if (QFile file(path); !file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    if (info.size() > MaxUnpackedPart)
        return fail(u"文件超过 %1 MB，不予读取"_s.arg(MaxUnpackedPart >> 20));
    if (!compoundFileFrameSound(path))
        return fail(u"不是有效的 .xls 工作簿，或文件已损坏、被截断"_s);
    Handle xls;
    const QByteArray local = QFile::encodeName(path);
    if (freexl_open(local.constData(), xls.out()) != FREEXL_OK)
        return fail(u"不是有效的 .xls 工作簿，或文件已损坏、被截断、有密码保护"_s);
    unsigned int count = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return fail(u"无法读出 .xls 工作簿中的工作表"_s);
    // FreeXL leaves formula cells empty; their stored results are read apart.
    QByteArray bytes;
    std::vector<CellResults> formulas;
    if (fileio::readFile(path, MaxUnpackedPart, bytes) == fileio::ReadFault::None)
        formulas = xlsFormulaResults(bytes);
    if (formulas.size() != count)
        formulas.clear(); // sheets that do not pair up are better left without
    SourceBook book;
    qint64 cells = 0;
    for (unsigned short i = 0; i < count && i < 1024; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(xls.get(), i, &name) != FREEXL_OK
            || freexl_select_active_worksheet(xls.get(), i) != FREEXL_OK)
            return fail(u"无法读出 .xls 工作簿的第 %1 个工作表"_s.arg(i + 1));
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(xls.get(), &rows, &columns) != FREEXL_OK)
            return fail(u"无法读出 .xls 工作簿的第 %1 个工作表"_s.arg(i + 1));
        SourceSheet &sheet = book.sheets.emplace_back();
        sheet.name = name ? QString::fromUtf8(name) : u"Sheet%1"_s.arg(i + 1);
        if (rows > unsigned(MaxRows))
            return fail(u"工作表 %1 超过 %2 行"_s.arg(sheet.name).arg(MaxRows));
        const unsigned short width = std::min<unsigned short>(columns, MaxColumns);
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < width; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(xls.get(), r, c, &cell) != FREEXL_OK)
                    continue;
                QString text = cellText(cell);
                if (cell.type == FREEXL_CELL_NULL && i < formulas.size())
                    text = formulas[i].value(cellKey(r, c));
                if (!text.isEmpty() && !placeCell(sheet, int(r), c, text, cells))
                    return fail(u"工作表 %1 过大：超过 %2 个单元格"_s.arg(sheet.name).arg(MaxCells));
            }
        }
        if (columns > MaxColumns)
            return fail(u"工作表 %1 超过 %2 列"_s.arg(sheet.name).arg(MaxColumns));
    }
    if (book.sheets.empty())
        return fail(u"工作簿中没有工作表"_s);
    return book;
}

} // namespace importing
