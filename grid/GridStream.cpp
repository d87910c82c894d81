// The stream form of a grid: CBOR, sparse, deterministic.
//
//   [ "BarTallyGrid", version, { key: section, ... } ]
//
//   1 geometry   [rows, columns, fixed rows, fixed columns, default row height,
//                 default font name, default font size]
//   2 styles     [ {field: value, ...}, ... ]   styles 1..n; style 0 is the default
//   3 columns    [ [width, remembered width, visible, style], ... ]   one per column
//   4 heights    [row, height, row, height, ...]   rows with a height of their own
//   5 cells      [ [row, column, text, value, style, column, ...], ... ]   rows ascending,
//                 columns ascending, only cells that hold anything
//   6 merges     [left, top, width, height, ...]
//   7 names      [name, column, row, ...]   sorted by name
//   8 pictures   [ bytes, ... ]   JPEG as stored, or an SVG drawing (XML text)
//
// Styles are numbered in the order of first use, so equal grids give equal bytes.

#include "grid/GridClass.h"

#include "grid/Cbor.h"
#include "grid/GridData.h"
#include "grid/SvgCheck.h"

#include <QUndoStack>

#include <algorithm>
#include <limits>
#include <map>
#include <string>

namespace grid {

namespace {

const QString kMagic = QStringLiteral("BarTallyGrid");
constexpr quint64 kVersion = 1;

enum Section : quint64 {
    GeometrySection = 1,
    StylesSection,
    ColumnsSection,
    HeightsSection,
    CellsSection,
    MergesSection,
    NamesSection,
    PicturesSection,
    LastSection = PicturesSection
};

enum StyleField : quint64 {
    KindField,
    HAlignField,
    VAlignField,
    FlagsField,
    FontNameField,
    FontSizeField,
    FontColorField,
    BackgroundField,
    BordersField,
    FieldCount
};

enum StyleFlag {
    WrapFlag = 1,
    LockedFlag = 2,
    BoldFlag = 4,
    ItalicFlag = 8,
    UnderlineFlag = 16,
    StrikeOutFlag = 32,
    AllFlags = 63
};

// What the reader builds is held to a fixed multiple of the stream's size: every slot,
// text, picture, name and merged range it keeps is counted in bytes against this budget
// before it is made. A real sheet holds about four times its stream; a small one gets the
// base. Vectors that grow by doubling may hold up to twice what is counted.
constexpr size_t kBaseMemory = size_t(64) << 20;
constexpr size_t kMemoryPerByte = 8;
// The geometry a stream may claim (an empty cell costs nothing, so this is looser).
constexpr size_t kSlotsPerByte = 16;
// What one kept item costs besides its texts, rounded up: a map node with its key, a
// byte array's header and block, a range with its sweep and index entries.
constexpr size_t kNameCost = 128;
constexpr size_t kPictureCost = sizeof(QByteArray) + 32;
constexpr size_t kMergeCost = sizeof(QRect) + 32 + MergeIndex::MaxSpan * 24;
constexpr size_t kStyleCost = 2 * sizeof(CellStyle) + 64;
constexpr int kMaxFontSize = 1000;
constexpr quint64 kSampleRows = 1000; // rows read before the columns' texts are reserved

// Whether any two ranges share a cell: a sweep down the rows keeps the column spans of the
// ranges that meet the current row, which are disjoint while no overlap has been found.
bool anyOverlap(const std::vector<QRect> &ranges)
{
    std::vector<const QRect *> byTop, byBottom;
    byTop.reserve(ranges.size());
    for (const QRect &r : ranges)
        byTop.push_back(&r);
    byBottom = byTop;
    std::sort(byTop.begin(), byTop.end(), [](auto a, auto b) { return a->top() < b->top(); });
    std::sort(
        byBottom.begin(), byBottom.end(), [](auto a, auto b) { return a->bottom() < b->bottom(); });
    std::map<int, int> open; // left column -> right column
    auto ended = byBottom.begin();
    for (const QRect *r : byTop) {
        for (; ended != byBottom.end() && (*ended)->bottom() < r->top(); ++ended)
            open.erase((*ended)->left());
        const auto next = open.lower_bound(r->left());
        if (next != open.end() && next->first <= r->right())
            return true;
        if (next != open.begin() && std::prev(next)->second >= r->left())
            return true;
        open.emplace_hint(next, r->left(), r->right());
    }
    return false;
}

} // namespace

class GridWriter
{
public:
    explicit GridWriter(const GridData &g)
        : m_g(g)
    {
    }
    QByteArray write();

private:
    void numberStyles();
    std::uint32_t number(std::uint32_t style) const { return m_numbers[style]; }
    void writeGeometry();
    void writeStyle(const CellStyle &s);
    void writeColumns();
    void writeHeights();
    void writeCells();
    void writeMerges();
    void writeNames();
    void writePictures();

    const GridData &m_g;
    QByteArray m_bytes;
    CborOut m_out {m_bytes};
    std::vector<std::uint32_t> m_numbers; // style index -> number in the stream
    std::vector<std::uint32_t> m_order; // stream number - 1 -> style index
};

void GridWriter::numberStyles()
{
    m_numbers.assign(size_t(m_g.styles.size()), 0);
    auto use = [this](std::uint32_t s) {
        if (s != 0 && m_numbers[s] == 0) {
            m_order.push_back(s);
            m_numbers[s] = std::uint32_t(m_order.size());
        }
    };
    for (const GridColumn &column : m_g.columns)
        use(column.style);
    for (int r = 0; r < m_g.rowCount; ++r) {
        for (const GridColumn &column : m_g.columns)
            use(column.ownStyle(r));
    }
}

QByteArray GridWriter::write()
{
    // Room for the whole stream at once: growing a large buffer step by step copies it
    // several times over. What the cells hold in memory is more than they take written.
    size_t estimate = 4096;
    for (const GridColumn &column : m_g.columns)
        estimate += column.memoryUse();
    for (const QByteArray &picture : m_g.pictures)
        estimate += size_t(picture.size()) + 16;
    m_out.reserve(qsizetype(std::min<size_t>(estimate, size_t(1) << 30)));
    numberStyles();
    m_out.startArray(3);
    m_out.append(kMagic);
    m_out.append(kVersion);
    m_out.startMap(LastSection);
    writeGeometry();
    m_out.append(quint64(StylesSection));
    m_out.startArray(m_order.size());
    for (std::uint32_t s : m_order)
        writeStyle(m_g.styles.at(s));
    m_out.endArray();
    writeColumns();
    writeHeights();
    writeCells();
    writeMerges();
    writeNames();
    writePictures();
    m_out.endMap();
    m_out.endArray();
    m_out.finish();
    return m_bytes;
}

void GridWriter::writeGeometry()
{
    m_out.append(quint64(GeometrySection));
    m_out.startArray(7);
    m_out.append(m_g.rowCount);
    m_out.append(m_g.columnCount());
    m_out.append(m_g.fixedRows);
    m_out.append(m_g.fixedColumns);
    m_out.append(m_g.defaultRowHeight);
    m_out.append(m_g.defaultFontName);
    m_out.append(m_g.defaultFontSize);
    m_out.endArray();
}

void GridWriter::writeStyle(const CellStyle &s)
{
    const CellStyle def;
    const int flags = (s.wrap ? WrapFlag : 0) | (s.locked ? LockedFlag : 0)
        | (s.bold ? BoldFlag : 0) | (s.italic ? ItalicFlag : 0) | (s.underline ? UnderlineFlag : 0)
        | (s.strikeOut ? StrikeOutFlag : 0);
    const bool fields[FieldCount] = {s.kind != def.kind, s.hAlign != def.hAlign,
        s.vAlign != def.vAlign, flags != 0, s.fontName != def.fontName, s.fontSize != def.fontSize,
        s.fontColor != def.fontColor, s.background != def.background, s.borders != def.borders};
    m_out.startMap(quint64(std::count(std::begin(fields), std::end(fields), true)));
    auto field = [this, &fields](StyleField f, auto value) {
        if (!fields[f])
            return;
        m_out.append(quint64(f));
        m_out.append(value);
    };
    field(KindField, quint64(s.kind));
    field(HAlignField, quint64(s.hAlign));
    field(VAlignField, quint64(s.vAlign));
    field(FlagsField, quint64(flags));
    field(FontNameField, s.fontName);
    field(FontSizeField, quint64(s.fontSize));
    field(FontColorField, quint64(s.fontColor));
    field(BackgroundField, quint64(s.background));
    if (fields[BordersField]) {
        m_out.append(quint64(BordersField));
        m_out.startArray(8);
        for (const Border &b : s.borders) {
            m_out.append(quint64(b.style));
            m_out.append(quint64(b.color));
        }
        m_out.endArray();
    }
    m_out.endMap();
}

void GridWriter::writeColumns()
{
    m_out.append(quint64(ColumnsSection));
    m_out.startArray(m_g.columns.size());
    for (const GridColumn &column : m_g.columns) {
        m_out.startArray(4);
        m_out.append(column.width);
        m_out.append(column.storedWidth);
        m_out.append(column.visible);
        m_out.append(quint64(number(column.style)));
        m_out.endArray();
    }
    m_out.endArray();
}

void GridWriter::writeHeights()
{
    std::vector<int> rows;
    for (size_t r = 0; r < m_g.rowHeights.size(); ++r) {
        if (m_g.rowHeights[r] >= 0)
            rows.push_back(int(r));
    }
    m_out.append(quint64(HeightsSection));
    m_out.startArray(rows.size() * 2);
    for (int r : rows) {
        m_out.append(r);
        m_out.append(m_g.rowHeights[size_t(r)]);
    }
    m_out.endArray();
}

void GridWriter::writeCells()
{
    int lastRow = 0;
    for (const GridColumn &column : m_g.columns)
        lastRow = std::max(lastRow, std::min(column.slotCount(), m_g.rowCount));
    std::vector<int> used;
    std::vector<int> rows;
    for (int r = 0; r < lastRow; ++r) {
        for (const GridColumn &column : m_g.columns) {
            if (!column.isEmpty(r)) {
                rows.push_back(r);
                break;
            }
        }
    }
    m_out.append(quint64(CellsSection));
    m_out.startArray(rows.size());
    for (int r : rows) {
        used.clear();
        for (int c = 0; c < m_g.columnCount(); ++c) {
            if (!m_g.columns[size_t(c)].isEmpty(r))
                used.push_back(c);
        }
        m_out.startArray(1 + used.size() * 4);
        m_out.append(r);
        for (int c : used) {
            const GridColumn &column = m_g.columns[size_t(c)];
            m_out.append(c);
            m_out.append(column.text(r));
            m_out.append(qint64(column.value(r)));
            m_out.append(quint64(number(column.ownStyle(r))));
        }
        m_out.endArray();
    }
    m_out.endArray();
}

void GridWriter::writeMerges()
{
    m_out.append(quint64(MergesSection));
    m_out.startArray(quint64(m_g.merges.size()) * 4);
    for (const QRect &r : m_g.merges) {
        m_out.append(r.left());
        m_out.append(r.top());
        m_out.append(r.width());
        m_out.append(r.height());
    }
    m_out.endArray();
}

void GridWriter::writeNames()
{
    m_out.append(quint64(NamesSection));
    m_out.startArray(quint64(m_g.names.size()) * 3);
    for (auto it = m_g.names.cbegin(); it != m_g.names.cend(); ++it) {
        m_out.append(it.key());
        m_out.append(it->x());
        m_out.append(it->y());
    }
    m_out.endArray();
}

void GridWriter::writePictures()
{
    m_out.append(quint64(PicturesSection));
    m_out.startArray(m_g.pictures.size());
    for (const QByteArray &picture : m_g.pictures)
        m_out.append(picture);
    m_out.endArray();
}

// ---- reading --------------------------------------------------------------------------

class GridReader
{
public:
    GridReader(const QByteArray &bytes, GridData &g)
        : m_in(bytes)
        , m_size(bytes.size())
        , m_g(g)
        , m_budget(kBaseMemory + kMemoryPerByte * size_t(bytes.size()))
    {
    }
    bool read();
    QString error() const { return m_error; }
    std::vector<std::pair<int, QString>> refused; // pictures left out, and why

private:
    bool fail(const QString &what);
    bool cborFailed();
    bool readUInt(quint64 max, quint64 &out);
    bool readInt(int min, int max, int &out);
    bool readText(QString &out);
    bool readCellText();
    bool readBytes(QByteArray &out);
    bool readBool(bool &out);
    bool enterArray(quint64 &length);
    bool leave();
    bool spend(size_t bytes);
    bool spendSlots(size_t column, int rows);

    bool readSection(quint64 key);
    bool readGeometry();
    bool readStyles();
    bool readStyle(CellStyle &s);
    bool readStyleField(quint64 field, CellStyle &s);
    bool readColumns();
    bool readHeights();
    bool readCells();
    bool readRow(int &lastRow);
    void reserveTexts(double factor);
    bool readMerges();
    bool readNames();
    bool readPictures();

    CborIn m_in;
    qint64 m_size;
    GridData &m_g;
    QString m_error;
    size_t m_budget; // bytes
    size_t m_spent = 0;
    std::vector<int> m_slotsCounted; // of each column
    std::vector<std::uint32_t> m_styles {0}; // stream number -> index in the table
    std::u16string m_text; // the text just read
    bool m_seen[LastSection + 1] = {};
};

// Failures bubble up through the readers; each level puts its context in front.
bool GridReader::fail(const QString &what)
{
    m_error = m_error.isEmpty() ? what : what + QStringLiteral("：") + m_error;
    return false;
}

bool GridReader::cborFailed()
{
    if (m_in.failed())
        return fail(QStringLiteral("数据不完整或编码错误（%1）").arg(m_in.errorText()));
    return fail(QStringLiteral("数据项类型不符（位置 %1）").arg(m_in.currentOffset()));
}

bool GridReader::readUInt(quint64 max, quint64 &out)
{
    if (!m_in.isUnsignedInteger())
        return cborFailed();
    out = m_in.toUnsignedInteger();
    if (out > max)
        return fail(
            QStringLiteral("数值 %1 超出范围（位置 %2）").arg(out).arg(m_in.currentOffset()));
    return m_in.next() || cborFailed();
}

bool GridReader::readInt(int min, int max, int &out)
{
    qint64 v = 0;
    if (m_in.isUnsignedInteger()) {
        const quint64 u = m_in.toUnsignedInteger();
        v = u > quint64(max) ? qint64(max) + 1 : qint64(u);
    } else if (m_in.isNegativeInteger()) {
        // -1 - n, with n up to 2^64 - 1
        const quint64 n = m_in.negativeArgument();
        v = n >= quint64(-qint64(min)) ? qint64(min) - 1 : -qint64(n) - 1;
    } else {
        return cborFailed();
    }
    if (v < min || v > max)
        return fail(QStringLiteral("数值超出范围（位置 %1）").arg(m_in.currentOffset()));
    out = int(v);
    return m_in.next() || cborFailed();
}

bool GridReader::readText(QString &out)
{
    if (!readCellText())
        return false;
    out = QString::fromUtf16(m_text.data(), qsizetype(m_text.size()));
    return true;
}

// A text into m_text, without a QString of its own: a long sheet has millions of cells.
bool GridReader::readCellText()
{
    const qint64 at = m_in.currentOffset();
    const char *data = nullptr;
    qsizetype size = 0;
    if (!m_in.isString() || !m_in.takeString(data, size))
        return cborFailed();
    if (!decodeUtf8(data, size, m_text))
        return fail(QStringLiteral("文本编码错误（位置 %1）").arg(at));
    return true;
}

bool GridReader::readBytes(QByteArray &out)
{
    const char *data = nullptr;
    qsizetype size = 0;
    if (!m_in.isByteArray() || !m_in.takeString(data, size))
        return cborFailed();
    out = QByteArray(data, size);
    return true;
}

bool GridReader::readBool(bool &out)
{
    if (!m_in.isBool())
        return cborFailed();
    out = m_in.toBool();
    return m_in.next() || cborFailed();
}

bool GridReader::enterArray(quint64 &length)
{
    if (!m_in.isArray() || !m_in.isLengthKnown())
        return cborFailed();
    length = m_in.length();
    // Every element takes at least one byte.
    if (length > quint64(m_size - m_in.currentOffset()))
        return fail(QStringLiteral("元素个数 %1 超过数据长度").arg(length));
    return m_in.enterContainer() || cborFailed();
}

bool GridReader::leave()
{
    if (m_in.hasNext())
        return fail(QStringLiteral("多余的数据项（位置 %1）").arg(m_in.currentOffset()));
    return m_in.leaveContainer() || cborFailed();
}

bool GridReader::spend(size_t bytes)
{
    if (bytes > m_budget - m_spent)
        return fail(QStringLiteral("表格数据声明的内容与数据长度不符（%1 字节的数据至多占用 %2 "
                                   "MB 内存）")
                        .arg(m_size)
                        .arg(m_budget >> 20));
    m_spent += bytes;
    return true;
}

// Slots of a column up to `rows`, each counted once.
bool GridReader::spendSlots(size_t column, int rows)
{
    int &counted = m_slotsCounted[column];
    if (rows <= counted)
        return true;
    if (!spend(size_t(rows - counted) * sizeof(GridColumn::Slot)))
        return false;
    counted = rows;
    return true;
}

bool GridReader::read()
{
    quint64 n = 0;
    QString magic;
    quint64 version = 0;
    if (!enterArray(n) || n != 3 || !readText(magic) || magic != kMagic)
        return fail(QStringLiteral("不是表格数据"));
    if (!readUInt(std::numeric_limits<quint64>::max(), version))
        return false;
    if (version != kVersion)
        return fail(QStringLiteral("表格数据版本 %1 不受支持").arg(version));
    if (!m_in.isMap() || !m_in.isLengthKnown() || m_in.length() > LastSection
        || !m_in.enterContainer())
        return cborFailed();
    while (m_in.hasNext()) {
        quint64 key = 0;
        if (!readUInt(LastSection, key) || key == 0)
            return fail(QStringLiteral("未知的表格数据段"));
        if (m_seen[key])
            return fail(QStringLiteral("表格数据段重复"));
        m_seen[key] = true;
        if (!readSection(key))
            return false;
    }
    if (!m_seen[GeometrySection] || !m_seen[ColumnsSection])
        return fail(QStringLiteral("缺少表格尺寸或列信息"));
    if (!m_in.leaveContainer())
        return cborFailed();
    if (!leave())
        return false;
    if (m_in.currentOffset() != m_size)
        return fail(QStringLiteral("表格数据之后有多余的字节"));
    return true;
}

bool GridReader::readSection(quint64 key)
{
    // Sections that refer to rows and columns need the geometry first.
    if (key != GeometrySection && !m_seen[GeometrySection])
        return fail(QStringLiteral("表格尺寸必须在最前"));
    switch (key) {
    case GeometrySection:
        return readGeometry();
    case StylesSection:
        return readStyles();
    case ColumnsSection:
        return readColumns();
    case HeightsSection:
        return readHeights();
    case CellsSection:
        return m_seen[ColumnsSection] ? readCells() : fail(QStringLiteral("单元格在列信息之前"));
    case MergesSection:
        return readMerges();
    case NamesSection:
        return readNames();
    case PicturesSection:
        return readPictures();
    }
    return false;
}

bool GridReader::readGeometry()
{
    quint64 n = 0;
    int columns = 0;
    if (!enterArray(n) || n != 7)
        return fail(QStringLiteral("表格尺寸格式错误"));
    if (!readInt(0, GridClass::MaxRows, m_g.rowCount))
        return fail(QStringLiteral("表格行数无效（上限 %1）").arg(GridClass::MaxRows));
    if (!readInt(0, GridClass::MaxColumns, columns))
        return fail(QStringLiteral("表格列数无效（上限 %1）").arg(GridClass::MaxColumns));
    if (!readInt(0, GridClass::MaxColumns, m_g.fixedRows)
        || !readInt(0, GridClass::MaxColumns, m_g.fixedColumns)
        || !readInt(0, GridClass::MaxSize, m_g.defaultRowHeight) || !readText(m_g.defaultFontName)
        || !readInt(1, kMaxFontSize, m_g.defaultFontSize))
        return false;
    if (!GridClass::fitsStream(m_g.rowCount, columns, m_size))
        return fail(QStringLiteral("表格尺寸 %1 行 × %2 列与数据长度 %3 字节不符")
                        .arg(m_g.rowCount)
                        .arg(columns)
                        .arg(m_size));
    if (!spend(size_t(columns) * sizeof(GridColumn)))
        return false;
    m_g.columns.resize(size_t(columns));
    m_slotsCounted.assign(size_t(columns), 0);
    return leave();
}

bool GridReader::readStyles()
{
    quint64 n = 0;
    if (!enterArray(n))
        return false;
    if (!spend(size_t(n) * sizeof(std::uint32_t)))
        return false;
    m_styles.reserve(size_t(n) + 1);
    for (quint64 i = 0; i < n; ++i) {
        CellStyle s;
        if (!readStyle(s))
            return false;
        const int known = m_g.styles.size();
        const std::uint32_t index = m_g.styles.intern(s);
        if (m_g.styles.size() > known
            && !spend(kStyleCost + 2 * size_t(s.fontName.size()) * sizeof(QChar)))
            return false;
        m_styles.push_back(index);
    }
    return leave();
}

bool GridReader::readStyle(CellStyle &s)
{
    if (!m_in.isMap() || !m_in.isLengthKnown() || m_in.length() > FieldCount
        || !m_in.enterContainer())
        return fail(QStringLiteral("单元格样式格式错误"));
    while (m_in.hasNext()) {
        quint64 field = 0;
        if (!readUInt(FieldCount - 1, field) || !readStyleField(field, s))
            return false;
    }
    return m_in.leaveContainer() || cborFailed();
}

bool GridReader::readStyleField(quint64 field, CellStyle &s)
{
    quint64 v = 0;
    switch (field) {
    case KindField:
        return readUInt(quint64(CellKind::QrCode), v) && (s.kind = CellKind(v), true);
    case HAlignField:
        return readUInt(quint64(HAlign::Right), v) && (s.hAlign = HAlign(v), true);
    case VAlignField:
        return readUInt(quint64(VAlign::Bottom), v) && (s.vAlign = VAlign(v), true);
    case FlagsField:
        if (!readUInt(AllFlags, v))
            return false;
        s.wrap = v & WrapFlag;
        s.locked = v & LockedFlag;
        s.bold = v & BoldFlag;
        s.italic = v & ItalicFlag;
        s.underline = v & UnderlineFlag;
        s.strikeOut = v & StrikeOutFlag;
        return true;
    case FontNameField:
        return readText(s.fontName);
    case FontSizeField:
        return readUInt(kMaxFontSize, v) && (s.fontSize = int(v), true);
    case FontColorField:
        return readUInt(0xffffffff, v) && (s.fontColor = QRgb(v), true);
    case BackgroundField:
        return readUInt(0xffffffff, v) && (s.background = QRgb(v), true);
    case BordersField: {
        quint64 n = 0;
        if (!enterArray(n) || n != 8)
            return fail(QStringLiteral("边框格式错误"));
        for (Border &b : s.borders) {
            if (!readUInt(quint64(LineStyle::Double), v))
                return false;
            b.style = LineStyle(v);
            if (!readUInt(0xffffffff, v))
                return false;
            b.color = QRgb(v);
        }
        return leave();
    }
    }
    return false;
}

bool GridReader::readColumns()
{
    quint64 n = 0;
    if (!enterArray(n))
        return false;
    if (n != m_g.columns.size())
        return fail(QStringLiteral("列信息个数与列数不符"));
    for (GridColumn &column : m_g.columns) {
        quint64 k = 0, style = 0;
        if (!enterArray(k) || k != 4)
            return fail(QStringLiteral("列信息格式错误"));
        if (!readInt(0, GridClass::MaxSize, column.width)
            || !readInt(0, GridClass::MaxSize, column.storedWidth) || !readBool(column.visible)
            || !readUInt(m_styles.size() - 1, style) || !leave())
            return false;
        column.style = m_styles[style];
    }
    return leave();
}

bool GridReader::readHeights()
{
    quint64 n = 0;
    if (!enterArray(n) || n % 2)
        return fail(QStringLiteral("行高格式错误"));
    int last = -1;
    for (quint64 i = 0; i < n; i += 2) {
        int row = 0, height = 0;
        if (!readInt(last + 1, m_g.rowCount - 1, row) || !readInt(0, GridClass::MaxSize, height))
            return fail(QStringLiteral("行高的行号无效"));
        if (!spend(size_t(row - last) * sizeof(int)))
            return false;
        m_g.rowHeights.resize(size_t(row) + 1, -1);
        m_g.rowHeights[size_t(row)] = height;
        last = row;
    }
    return leave();
}

bool GridReader::readCells()
{
    quint64 n = 0;
    if (!enterArray(n))
        return false;
    // A sheet whose cells are no more than its bytes is a real one: its columns get their
    // rows at once instead of growing row by row, when the budget has room for them. A
    // forged size reserves nothing.
    const qint64 cells = qint64(m_g.rowCount) * qint64(m_g.columnCount());
    if (cells <= qint64(m_size) && size_t(cells) * sizeof(GridColumn::Slot) <= m_budget - m_spent) {
        for (size_t c = 0; c < m_g.columns.size(); ++c) {
            if (!spendSlots(c, m_g.rowCount))
                return false;
            m_g.columns[c].reserve(m_g.rowCount, 0);
        }
    }
    int lastRow = -1;
    for (quint64 i = 0; i < n; ++i) {
        if (!readRow(lastRow))
            return false;
        if (i == kSampleRows && n > 4 * kSampleRows)
            reserveTexts(double(n) / double(i + 1));
    }
    return leave();
}

// Texts grow column by column; a long sheet's pools would be copied at every doubling.
// The first rows tell roughly how much each column will hold; what all of them hold
// together is never more units than the stream has bytes.
void GridReader::reserveTexts(double factor)
{
    size_t left = size_t(m_size);
    for (GridColumn &column : m_g.columns) {
        const size_t want = std::min(left, size_t(double(column.textUnits()) * factor * 1.1));
        column.reserve(0, want);
        left -= want;
    }
}

bool GridReader::readRow(int &lastRow)
{
    quint64 n = 0;
    int row = 0, lastColumn = -1;
    if (!enterArray(n) || n % 4 != 1)
        return fail(QStringLiteral("单元格行格式错误"));
    if (!readInt(lastRow + 1, m_g.rowCount - 1, row))
        return fail(QStringLiteral("单元格的行号无效"));
    lastRow = row;
    for (quint64 i = 1; i < n; i += 4) {
        int column = 0;
        quint64 style = 0;
        int value = 0;
        if (!readInt(lastColumn + 1, m_g.columnCount() - 1, column))
            return fail(QStringLiteral("单元格的列号无效（行 %1）").arg(row));
        lastColumn = column;
        GridColumn &c = m_g.columns[size_t(column)];
        if (!spendSlots(size_t(column), row + 1) || !readCellText()
            || !spend(m_text.size() * sizeof(char16_t)))
            return false;
        if (!readInt(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value)
            || !readUInt(m_styles.size() - 1, style))
            return false;
        const QStringView text(m_text.data(), qsizetype(m_text.size()));
        if (row >= c.slotCount()) {
            c.appendCell(row, text, std::int32_t(value), m_styles[style]);
        } else {
            c.setText(row, text);
            c.setValue(row, std::int32_t(value));
            c.setOwnStyle(row, m_styles[style]);
        }
    }
    return leave();
}

bool GridReader::readMerges()
{
    quint64 n = 0;
    if (!enterArray(n) || n % 4 || !spend(size_t(n / 4) * kMergeCost))
        return fail(QStringLiteral("合并单元格格式错误"));
    std::vector<QRect> ranges;
    ranges.reserve(size_t(n / 4));
    for (quint64 i = 0; i < n; i += 4) {
        int left = 0, top = 0, width = 0, height = 0;
        if (!readInt(0, m_g.columnCount() - 1, left) || !readInt(0, m_g.rowCount - 1, top)
            || !readInt(1, m_g.columnCount() - left, width)
            || !readInt(1, m_g.rowCount - top, height))
            return fail(QStringLiteral("合并单元格超出表格"));
        ranges.emplace_back(left, top, width, height);
    }
    if (anyOverlap(ranges))
        return fail(QStringLiteral("合并单元格相互重叠"));
    for (const QRect &r : ranges) {
        if (r.width() * r.height() > 1)
            m_g.merges.append(r);
    }
    return leave();
}

bool GridReader::readNames()
{
    quint64 n = 0;
    if (!enterArray(n) || n % 3 || !spend(size_t(n / 3) * kNameCost))
        return fail(QStringLiteral("单元格名称格式错误"));
    for (quint64 i = 0; i < n; i += 3) {
        QString name;
        int column = 0, row = 0;
        if (!readText(name) || !spend(size_t(name.size()) * sizeof(QChar))
            || !readInt(0, m_g.columnCount() - 1, column) || !readInt(0, m_g.rowCount - 1, row))
            return fail(QStringLiteral("单元格名称无效"));
        if (name.isEmpty() || m_g.names.contains(name))
            return fail(QStringLiteral("单元格名称为空或重复"));
        m_g.names.insert(name, QPoint(column, row));
    }
    return leave();
}

bool GridReader::readPictures()
{
    quint64 n = 0;
    if (!enterArray(n) || !spend(size_t(n) * kPictureCost))
        return false;
    m_g.pictures.resize(size_t(n));
    for (size_t i = 0; i < m_g.pictures.size(); ++i) {
        QByteArray &picture = m_g.pictures[i];
        if (m_in.isByteArray() && !spend(size_t(m_in.length())))
            return false;
        if (!readBytes(picture))
            return false;
        // A drawing is parsed whenever it is painted: one that does not pass the gate is
        // left out, the rest of the sheet still reads, and the reader says which.
        QString why;
        const qsizetype stored = picture.size();
        picture = admitPicture(picture, &why);
        // A compressed drawing is kept inflated: what it grew by counts as well.
        if (picture.size() > stored && !spend(size_t(picture.size() - stored)))
            return false;
        if (picture.isNull()) {
            picture = QByteArray("");
            refused.push_back({int(i), why});
        }
    }
    return leave();
}

// ---- GridClass ------------------------------------------------------------------------

bool GridClass::fitsStream(qint64 rows, qint64 columns, qint64 bytes, qint64 baseCells)
{
    return rows <= MaxRows && columns <= MaxColumns
        && rows * columns <= baseCells + qint64(kSlotsPerByte) * bytes;
}

QByteArray GridClass::saveToBytes() const
{
    return GridWriter(*d).write();
}

bool GridClass::loadFromBytes(const QByteArray &bytes, QString *error)
{
    auto g = std::make_unique<GridData>();
    GridReader reader(bytes, *g);
    m_loading = true;
    const bool ok = reader.read();
    m_loading = false;
    if (!ok) {
        if (error)
            *error = reader.error();
        clear();
        return false;
    }
    d = std::move(g);
    m_loadWarnings.clear();
    if (!reader.refused.empty()) {
        // Name the rows that showed each picture left out.
        QHash<int, QList<int>> rows;
        for (const auto &[index, why] : reader.refused)
            rows.insert(index, {});
        for (int r = 0; r < rowCount(); ++r) {
            for (int c = 0; c < columnCount(); ++c) {
                const auto it = rows.find(cellPicture(c, r));
                if (it != rows.end() && (it->isEmpty() || it->last() != r))
                    it->append(r);
            }
        }
        for (const auto &[index, why] : reader.refused) {
            QStringList where;
            for (const int r : rows.value(index).mid(0, 5))
                where << QString::number(r);
            if (rows.value(index).size() > 5)
                where << QStringLiteral("…");
            m_loadWarnings << (where.isEmpty()
                    ? QStringLiteral("第 %1 张图片已略去：%2").arg(index + 1).arg(why)
                    : QStringLiteral("第 %1 张图片（第 %2 行）已略去：%3")
                          .arg(index + 1)
                          .arg(where.join(u'、'), why));
        }
    }
    if (m_observer)
        m_observer->reshaped();
    d->current = QPoint(std::min(d->fixedColumns, std::max(0, columnCount() - 1)),
        std::min(d->fixedRows, std::max(0, d->rowCount - 1)));
    d->selection = QRect(d->current, QSize(1, 1));
    m_undo->clear();
    if (!quiet())
        emit gridReset();
    return true;
}

} // namespace grid
