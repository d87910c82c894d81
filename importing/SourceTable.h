#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The cells of a spreadsheet as text, as a list brought in from elsewhere starts out: each
// worksheet's rows from its first, each row's cells from column A. A number is its shortest
// text (15 significant digits), a date is yyyy-MM-dd, a formula cell its last result. Of a
// merged range only the first cell keeps its text.
namespace importing {

struct SourceSheet
{
    QString name;
    std::vector<QStringList> rows; // rows[0] is the sheet's row 1; rows may be short or empty

    QString cell(int row, int column) const
    {
        if (row < 0 || size_t(row) >= rows.size() || column < 0 || column >= rows[size_t(row)].size())
            return {};
        return rows[size_t(row)][column];
    }
};

struct SourceBook
{
    std::vector<SourceSheet> sheets;
    QString note; // what the reader noticed on the way (the text encoding it took)
};

// Limits that keep a file claiming far more than it holds from taking the machine: the
// bytes unpacked from any one part of a workbook and from all of them, the cells kept of a
// book (a real list has a few million at most), and the columns of a row.
inline constexpr qint64 MaxUnpackedPart = 256LL << 20;
inline constexpr qint64 MaxUnpackedTotal = 512LL << 20;
inline constexpr qint64 MaxCells = 8'000'000;
inline constexpr int MaxColumns = 1024;
inline constexpr int MaxRows = 1'048'576;

// Grows `sheet` to hold the cell, or false (and nothing changed) where that passes the
// limits; `cells` counts the slots taken so far.
bool placeCell(SourceSheet &sheet, int row, int column, const QString &text, qint64 &cells);

// Column letters, as spreadsheets name columns: 0 is "A", 26 is "AA". And back: -1 for
// what is no column name.
QString columnName(int column);
int columnIndex(QStringView name);

// A number as a cell shows it in the table we build: its shortest text, at most 15
// significant digits, no exponent for the sizes of a bar list.
QString numberText(double value);

// Whether a number format shows a date or a time: the built-in ones that do, and custom
// codes with date or time letters outside quoted text and [colour] or [$-locale] blocks.
bool isDateFormat(int id, const QString &code);
// A date serial as yyyy-MM-dd: days from 1900 (whose February has a 29th, as spreadsheets
// count) or from 1904.
QString dateText(double serial, bool from1904);

} // namespace importing
