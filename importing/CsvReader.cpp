#include "importing/CsvReader.h"

#include "fileio/TextCodec.h"

#include <QStringDecoder>

#include <array>
#include <map>

namespace importing {

namespace {

struct Decoded
{
    QString text;
    QString encoding;
};

Decoded decode(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {QString::fromUtf8(bytes.mid(3)), QStringLiteral("UTF-8")};
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16, QStringDecoder::Flag::Default);
        return {utf16.decode(bytes), QStringLiteral("UTF-16")};
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return {text, QStringLiteral("UTF-8")};
    return {fileio::decodeText(bytes), QStringLiteral("GBK")};
}

// Splits the text into rows of fields with `separator`; stops after `maxRows` rows.
template<typename Sink>
void split(QStringView text, QChar separator, Sink &&sink, int maxRows = -1)
{
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    int column = 0;
    int row = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"' && field.isEmpty() && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == separator) {
            if (!sink(row, column++, field))
                return;
            field.clear();
            fieldStarted = false;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            if (!sink(row, column, field))
                return;
            field.clear();
            fieldStarted = false;
            column = 0;
            if (++row == maxRows)
                return;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (!field.isEmpty() || column > 0 || fieldStarted)
        sink(row, column, field);
}

QChar findSeparator(QStringView text)
{
    constexpr int kSampleRows = 30;
    QChar best = u',';
    double bestScore = -1;
    for (const QChar candidate : {QChar(u'\t'), QChar(u','), QChar(u';')}) {
        std::map<int, int> widths; // fields per row -> rows
        int lastRow = -1;
        int width = 0;
        auto count = [&](int row, int column, const QString &) {
            if (row != lastRow) {
                if (lastRow >= 0 && width > 1)
                    ++widths[width];
                lastRow = row;
            }
            width = column + 1;
            return true;
        };
        split(text, candidate, count, kSampleRows);
        if (lastRow >= 0 && width > 1)
            ++widths[width];
        // The most common width over several rows; wider splits win ties.
        for (const auto &[fields, rows] : widths) {
            const double score = rows * 1000.0 + fields;
            if (score > bestScore) {
                bestScore = score;
                best = candidate;
            }
        }
    }
    return best;
}

} // namespace

std::optional<SourceBook> readCsv(const QByteArray &bytes, QString *error)
{
    const Decoded decoded = decode(bytes);
    const QChar separator = findSeparator(decoded.text);
    SourceBook book;
    book.note = QStringLiteral("文字编码：%1").arg(decoded.encoding);
    SourceSheet &sheet = book.sheets.emplace_back();
    qint64 cells = 0;
    bool tooLarge = false;
    split(decoded.text, separator, [&](int row, int column, const QString &field) {
        if (field.isEmpty())
            return true;
        if (!placeCell(sheet, row, column, field, cells)) {
            tooLarge = true;
            return false;
        }
        return true;
    });
    if (tooLarge) {
        if (error)
            *error = QStringLiteral("表格过大：超过 %1 行、%2 列或 %3 个单元格")
                         .arg(MaxRows)
                         .arg(MaxColumns)
                         .arg(MaxCells);
        return std::nullopt;
    }
    return book;
}

} // namespace importing
