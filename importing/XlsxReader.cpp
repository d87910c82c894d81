/*
 * Reads a .xlsx workbook, a zip of XML parts, into a SourceBook of text cells. ZipParts opens the
 * bytes as an in-memory zip and unpacks named parts under a per-part limit and a running total.
 * readXlsx reads the workbook part for sheet names and relationship ids, the relationships for
 * where each sheet lives, then the shared strings and date styles. It hands each sheet's XML to
 * readWorksheetXml, with one cell counter shared across sheets. Any failure returns nothing, with
 * the reason in *error when asked for.
 */
#include "importing/XlsxReader.h"

#include <QDate>
#include <QHash>
#include <QRect>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace importing {

ZipParts::ZipParts(const QByteArray &bytes)
    : m_bytes(bytes)
{
    zip_error_t fault;
    zip_error_init(&fault);
    // The last argument is 0, so libzip does not take the buffer: m_bytes must keep the bytes for
    // as long as the archive is open.
    zip_source_t *source = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &fault);
    if (source) {
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &fault);
        // Once the archive is open it owns the source; when opening fails, the source is freed
        // here and m_zip stays null, which contains() and read() check.
        if (!m_zip)
            zip_source_free(source);
    }
    zip_error_fini(&fault);
}

ZipParts::~ZipParts()
{
    // zip_discard closes the archive without writing anything back, and frees its source with it.
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipParts::contains(const QString &name) const
{
    // The name must match exactly; returns false when the archive never opened.
    return m_zip && zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
}

// A part whose declared size is over MaxUnpackedPart is refused before unpacking; the bytes that
// actually come out are then counted against that limit too. Each failure names the part in *error
// and returns nothing.
std::optional<QByteArray> ZipParts::read(const QString &name, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = u"工作簿的 %1 部分%2"_s.arg(name, why);
        return std::nullopt;
    };
    if (!m_zip)
        return fail(u"无法读取：不是 zip 压缩文件"_s);
    const QByteArray utf8 = name.toUtf8();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(m_zip, utf8.constData(), 0, &stat) != 0)
        return fail(u"不存在"_s);
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(MaxUnpackedPart))
        return fail(u"解压后超过 %1 MB，不予读取"_s.arg(MaxUnpackedPart >> 20));
    zip_file_t *file = zip_fopen(m_zip, utf8.constData(), 0);
    if (!file)
        return fail(u"已损坏，无法解压"_s);
    QByteArray out;
    // The declared size is only a claim: the buffer grows with what really comes out.
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
        if (got < 0) {
            zip_fclose(file);
            return fail(u"已损坏，无法解压"_s);
        }
        if (got == 0)
            break;
        // m_unpacked adds up over every read of this ZipParts, so many parts together cannot pass
        // MaxUnpackedTotal.
        if (out.size() + got > MaxUnpackedPart || m_unpacked + got > MaxUnpackedTotal) {
            zip_fclose(file);
            return fail(u"解压后超过 %1 MB，不予读取"_s.arg(MaxUnpackedPart >> 20));
        }
        out.append(chunk, qsizetype(got));
        m_unpacked += got;
    }
    // zip_fclose reports the checksum, which can only be known once the whole entry has been read,
    // as the loop above does.
    if (zip_fclose(file) != 0)
        return fail(u"已损坏（校验和不符）"_s);
    return out;
}

namespace {

// Returns true, with the part name, message and line in *error, when the reader stopped on an
// error.
bool xmlFailed(const QXmlStreamReader &xml, const QString &part, QString *error)
{
    if (!xml.hasError())
        return false;
    if (error)
        *error = u"工作簿的 %1 部分格式错误：%2（第 %3 行）"_s.arg(part, xml.errorString()).arg(xml.lineNumber());
    return true;
}

// The text of a string item (<si> or <is>, the reader on its start): its <t> pieces, without
// the phonetic guides (<rPh>) of rich text.
QString stringItem(QXmlStreamReader &xml)
{
    // <t> children and the <t> inside each <r> are joined in order, and anything else is skipped
    // whole. For example, <si><r><t>ab</t></r><r><t>c</t></r></si> gives "abc". Returns at the
    // item's end tag.
    QString text;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"t") {
            text += xml.readElementText();
        } else if (xml.name() == u"r") {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"t")
                    text += xml.readElementText();
                else
                    xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    return text;
}

// Each <si> becomes one entry, so an index is a position. Passing MaxCells strings or
// MaxUnpackedPart characters in total fails the whole part rather than trimming it.
std::optional<QStringList> readSharedStrings(const QByteArray &bytes, QString *error)
{
    QStringList strings;
    QXmlStreamReader xml(bytes);
    qint64 total = 0;
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"si")
            continue;
        strings << stringItem(xml);
        total += strings.last().size();
        if (strings.size() > MaxCells || total > MaxUnpackedPart) {
            if (error)
                *error = u"工作簿的共享字符串过多"_s;
            return std::nullopt;
        }
    }
    if (xmlFailed(xml, u"sharedStrings"_s, error))
        return std::nullopt;
    return strings;
}

std::vector<bool> readDateStyles(const QByteArray &bytes)
{
    QHash<int, QString> codes;
    std::vector<bool> dates;
    QXmlStreamReader xml(bytes);
    bool inCellXfs = false;
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // A missing numFmtId reads as 0.
            if (xml.name() == u"numFmt")
                codes.insert(xml.attributes().value("numFmtId"_L1).toInt(), xml.attributes().value("formatCode"_L1).toString());
            else if (xml.name() == u"cellXfs")
                inCellXfs = true;
            else if (inCellXfs && xml.name() == u"xf" && dates.size() < size_t(MaxCells)) {
                const int id = xml.attributes().value("numFmtId"_L1).toInt();
                dates.push_back(isDateFormat(id, codes.value(id)));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    return dates; // a damaged styles part only costs the dates their look
}

// A cell reference ("B12") as a zero-based column and row; false when it is none.
bool cellPosition(QStringView ref, int &column, int &row)
{
    // Letters first, then digits: "B12" gives column 1 and row 11. Returns false when columnIndex
    // gives a negative column, the digits are missing, or the row is outside 1..MaxRows.
    qsizetype letters = 0;
    while (letters < ref.size() && ref[letters].isLetter())
        ++letters;
    column = columnIndex(ref.left(letters));
    bool ok = false;
    const int number = ref.mid(letters).toInt(&ok);
    row = number - 1;
    return column >= 0 && ok && number >= 1 && number <= MaxRows;
}

} // namespace

// A <row> without a usable r continues from the row after the last one, and a <c> without r takes
// the column after the cell before it in the row, so a sheet that omits references still lines up.
// Merged ranges are applied only after the whole sheet is read.
bool readWorksheetXml(const QByteArray &bytes, const QStringList &sharedStrings,
    const std::vector<bool> &dateStyles, SourceSheet &sheet, qint64 &cells, QString *error)
{
    QXmlStreamReader xml(bytes);
    int nextRow = 0;
    int row = 0;
    int nextColumn = 0;
    QList<QRect> merges;
    auto tooLarge = [&] {
        if (error)
            *error = u"工作表 %1 过大：超过 %2 行、%3 列或 %4 个单元格"_s.arg(sheet.name).arg(MaxRows).arg(MaxColumns).arg(MaxCells);
        return false;
    };
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"row") {
            bool ok = false;
            const int r = xml.attributes().value("r"_L1).toInt(&ok);
            // r = 5 gives row index 4; a missing or zero r follows on from the previous row.
            row = ok && r >= 1 ? r - 1 : nextRow;
            if (row >= MaxRows)
                return tooLarge();
            nextRow = row + 1;
            nextColumn = 0;
        } else if (name == u"c") {
            const QXmlStreamAttributes a = xml.attributes();
            int column = nextColumn;
            int cellRow = row;
            // An r that is present but not a valid reference fails the sheet instead of being
            // placed by guess.
            if (const QStringView ref = a.value("r"_L1); !ref.isEmpty() && !cellPosition(ref, column, cellRow)) {
                if (error)
                    *error = u"工作表 %1 的单元格地址“%2”无效"_s.arg(sheet.name, ref.toString());
                return false;
            }
            nextColumn = column + 1;
            const QStringView type = a.value("t"_L1);
            const int style = a.value("s"_L1).toInt();
            QString value;
            QString inlineText;
            QString formula;
            bool hasValue = false;
            while (xml.readNextStartElement()) {
                if (xml.name() == u"v") {
                    value = xml.readElementText();
                    // An empty <v> counts as a value only for a formula string (t="str"), whose
                    // result may be empty text.
                    hasValue = !value.isEmpty() || type == u"str";
                } else if (xml.name() == u"f") {
                    formula = xml.readElementText();
                } else if (xml.name() == u"is") {
                    inlineText = stringItem(xml);
                    hasValue = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            QString text;
            if (!hasValue) {
                // A formula the writing program never calculated: its text, so that the
                // cell is named rather than lost.
                if (formula.isEmpty())
                    continue;
                text = u'=' + formula;
            } else if (type == u"s") {
                bool ok = false;
                const int index = value.trimmed().toInt(&ok);
                // An index that is not a number or is outside the shared strings fails the sheet.
                if (!ok || index < 0 || index >= sharedStrings.size()) {
                    if (error)
                        *error = u"工作表 %1 的单元格 %2%3 引用了不存在的共享字符串"_s.arg(sheet.name, columnName(column)).arg(cellRow + 1);
                    return false;
                }
                text = sharedStrings[index];
            } else if (type == u"inlineStr") {
                text = inlineText;
            } else if (type == u"b") {
                text = value.trimmed() == u"1" ? u"TRUE"_s : u"FALSE"_s;
            } else if (type == u"str" || type == u"e") {
                text = value;
            } else {
                bool ok = false;
                // With no type, or with n, the value is a number, shown as a date when its style
                // is one. Dates here always count from 1900 (false), and text that does not parse
                // as a number is kept as it is.
                const double number = value.trimmed().toDouble(&ok);
                if (!ok)
                    text = value;
                else if (style >= 0 && size_t(style) < dateStyles.size() && dateStyles[size_t(style)])
                    text = dateText(number, false);
                else
                    text = numberText(number);
            }
            if (!text.isEmpty() && !placeCell(sheet, cellRow, column, text, cells))
                return tooLarge();
        } else if (name == u"mergeCell") {
            // A ref such as "A1:C3" gives two corners, and normalized() orders them if they come
            // reversed. A ref that does not parse is dropped.
            const QStringList ends = xml.attributes().value("ref"_L1).toString().split(u':');
            int c1, r1, c2, r2;
            if (ends.size() == 2 && cellPosition(ends[0], c1, r1) && cellPosition(ends[1], c2, r2))
                merges << QRect(QPoint(c1, r1), QPoint(c2, r2)).normalized();
        }
    }
    if (xmlFailed(xml, sheet.name, error))
        return false;
    // A merged range counts once: the text stays in its first cell only. Each range costs
    // a step per row it spans; a few bytes may name a range over every row, so all of them
    // together may take no more steps than four for each slot of the sheet, plus 16 million.
    qint64 steps = 0;
    // With 1000 cells placed so far across the book, maxSteps is 4000 + 16777216.
    const qint64 maxSteps = 4 * cells + (1 << 24);
    for (const QRect &m : merges) {
        // A range costs the rows it covers within the sheet: rows 2 to 5 (zero-based) of a 3-row
        // sheet cost 3 - 2 = 1.
        steps += std::max(0, std::min(m.bottom() + 1, int(sheet.rows.size())) - m.top());
        if (steps > maxSteps) {
            if (error)
                *error = u"工作表 %1 的合并单元格过多"_s.arg(sheet.name);
            return false;
        }
        for (int r = m.top(); r <= m.bottom() && size_t(r) < sheet.rows.size(); ++r) {
            QStringList &cellsOfRow = sheet.rows[size_t(r)];
            for (int c = m.left(); c <= m.right() && c < cellsOfRow.size(); ++c) {
                if (r != m.top() || c != m.left())
                    cellsOfRow[c].clear();
            }
        }
    }
    return true;
}

std::optional<SourceBook> readXlsx(const QByteArray &bytes, QString *error)
{
    ZipParts zip(bytes);
    if (!zip.isOpen()) {
        if (error)
            *error = u"不是有效的 .xlsx 工作簿（无法作为 zip 压缩文件打开）"_s;
        return std::nullopt;
    }
    // The workbook part is required; without it the book fails.
    const std::optional<QByteArray> workbook = zip.read(u"xl/workbook.xml"_s, error);
    if (!workbook)
        return std::nullopt;

    // Sheet names in order, with their relationship ids; then where each one lives.
    QList<std::pair<QString, QString>> sheets;
    {
        QXmlStreamReader xml(*workbook);
        while (!xml.atEnd() && !xml.hasError()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
                QString id;
                // The attribute is matched by its local name, whatever its namespace prefix.
                for (const QXmlStreamAttribute &a : xml.attributes()) {
                    if (a.name() == u"id")
                        id = a.value().toString();
                }
                sheets.append(std::pair(xml.attributes().value("name"_L1).toString(), id));
            }
        }
        if (xmlFailed(xml, u"workbook"_s, error))
            return std::nullopt;
    }
    QHash<QString, QString> targets;
    // Without a relationships part, every sheet falls back to the path built from its position
    // below.
    if (zip.contains(u"xl/_rels/workbook.xml.rels"_s)) {
        const std::optional<QByteArray> rels = zip.read(u"xl/_rels/workbook.xml.rels"_s, error);
        if (!rels)
            return std::nullopt;
        QXmlStreamReader xml(*rels);
        while (!xml.atEnd() && !xml.hasError()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship") {
                QString target = xml.attributes().value("Target"_L1).toString();
                // Targets are relative to xl/ unless they start with '/', which makes them
                // relative to the zip root: "worksheets/sheet1.xml" becomes
                // "xl/worksheets/sheet1.xml".
                target = target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target;
                targets.insert(xml.attributes().value("Id"_L1).toString(), target);
            }
        }
    }

    QStringList shared;
    if (zip.contains(u"xl/sharedStrings.xml"_s)) {
        const std::optional<QByteArray> part = zip.read(u"xl/sharedStrings.xml"_s, error);
        if (!part)
            return std::nullopt;
        const std::optional<QStringList> strings = readSharedStrings(*part, error);
        if (!strings)
            return std::nullopt;
        shared = *strings;
    }
    std::vector<bool> dates;
    // Without a styles part, no number shows as a date.
    if (zip.contains(u"xl/styles.xml"_s)) {
        const std::optional<QByteArray> part = zip.read(u"xl/styles.xml"_s, error);
        if (!part)
            return std::nullopt;
        dates = readDateStyles(*part);
    }

    SourceBook book;
    qint64 cells = 0;
    for (int i = 0; i < sheets.size(); ++i) {
        // A sheet whose id has no target is looked for at xl/worksheets/sheetN.xml, N being its
        // position counted from 1. A sheet whose part is absent gets no SourceSheet.
        QString path = targets.value(sheets[i].second);
        if (path.isEmpty())
            path = u"xl/worksheets/sheet%1.xml"_s.arg(i + 1);
        if (!zip.contains(path))
            continue; // a chart sheet or a part the workbook only names
        const std::optional<QByteArray> part = zip.read(path, error);
        if (!part)
            return std::nullopt;
        SourceSheet &sheet = book.sheets.emplace_back();
        sheet.name = sheets[i].first;
        if (!readWorksheetXml(*part, shared, dates, sheet, cells, error))
            return std::nullopt;
    }
    if (book.sheets.empty()) {
        if (error)
            *error = u"工作簿中没有工作表"_s;
        return std::nullopt;
    }
    return book;
}

} // namespace importing
