#pragma once

#include "importing/SourceTable.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// From a sheet of cells to the rows of a bar list: where the table starts, which column
// holds what, and each value read as the bar list wants it (grade symbols, diameters,
// lengths in millimetres). Nothing here knows a file format or a window.
namespace importing {

// What a column of the source may hold, in the order the mapping dialog offers them.
enum class Field {
    None, // 不导入
    Mark,
    Member,
    Grade,
    Diameter,
    Length,
    Members,
    BarsPerMember,
    TotalBars,
    Formula,
    Remarks,
};
inline constexpr int FieldCount = 11;

QString fieldCaption(Field field); // as the dialog shows it
QString fieldKey(Field field); // as --map and the settings write it: "mark", "length", …
std::optional<Field> fieldFromKey(QStringView key);

enum class LengthUnit { Auto, Millimetre, Metre };

// A caption as the table's header names it, compared without spaces, line breaks and
// full-width forms: the field it names, and the unit its caption states.
Field fieldOfCaption(const QString &caption, LengthUnit *unit = nullptr);

struct Mapping
{
    int headerRow = -1; // zero-based sheet row; -1: no header, every row is data
    std::vector<Field> fields; // by source column
    LengthUnit unit = LengthUnit::Auto;
};

// A caption as captions are compared: without spaces and line breaks, full-width letters,
// digits and brackets as half-width ones.
QString normalisedCaption(const QString &text);

// The fields the captions of `headerRow` name (a field named twice keeps its first column;
// a length caption's unit becomes the mapping's), and how many they are.
Mapping mappingOfRow(const SourceSheet &sheet, int headerRow, int *known = nullptr);

// The first of the first 30 rows that names at least three known columns, with the fields
// its captions name (a field named twice keeps its first column). No header: empty.
std::optional<Mapping> findHeader(const SourceSheet &sheet);

// A grade as bar lists write it ("HRB400", "三级", "Ⅲ", "C", "Φ") as its grade symbol
// (U+E000..U+E003); empty when it is none.
QString gradeSymbolOf(const QString &text);
// The grade's name for messages ("HRB400" for U+E002); other texts as they are.
QString gradeName(const QString &symbol);
// 0..3 for the grade symbols U+E000..U+E003, -1 for any other text.
int gradeSymbolIndex(const QString &symbol);
// A diameter cell: the diameter's text and, when it is written with its grade ("C25",
// "Φ12", "Ⅲ20"), the grade symbol; false when no diameter can be read from it.
bool splitDiameter(const QString &text, QString *diameter, QString *grade);

// One bar of the list as it goes into the sheet.
struct ImportedRow
{
    int sourceRow = 0; // one-based, as the spreadsheet numbers it
    QString mark, member, grade, diameter, formula, members, barsPerMember, remarks;
};

struct ImportReport
{
    int bars = 0;
    int emptyRows = 0;
    int totalRows = 0; // 合计, 小计, 总计 and rows of only numbers
    bool metresGuessed = false; // lengths without a unit read as metres
    bool metres = false;
    QStringList unreadCells; // "第 12 行 直径“abc”不是数字"
    QStringList notes;

    QString text() const; // what the program shows and the command line writes
};

struct ImportResult
{
    std::vector<ImportedRow> rows;
    ImportReport report;
};

ImportResult convertRows(const SourceSheet &sheet, const Mapping &mapping);

} // namespace importing
