#pragma once

// The weight summary of a bar list: group weights by grade and diameter, by grade or by
// member, shown as a table of its own (dialog, print, workbook) and insertable into the
// sheet as marked rows.

#include <QString>

#include <vector>

namespace barlist {
class ProgressSink;
} // namespace barlist
namespace document {
class Document;
}
namespace grid {
class GridClass;
}

namespace reports {

class ReportLayout;

enum class SummaryKind { Diameter, Grade, Member };

// "直径汇总", "等级汇总", "构件汇总"
QString summaryCaption(SummaryKind kind);

struct SummaryGroup
{
    QString name;
    double weight = 0; // kg, to the gram as shown
};

struct Summary
{
    SummaryKind kind = SummaryKind::Diameter;
    std::vector<SummaryGroup> groups;
    double total = 0; // the sum of the groups' weights as shown, to the gram
};

// A weight as the summary shows it: kg to the gram, "0.###".
QString summaryWeightText(double kg);

inline constexpr char16_t SummaryTotalName[] = u"合  计";

// The columns of the summary table.
enum SummaryColumn {
    SummaryNumberColumn = 0, // row number, drawn by the grid
    SummaryNameColumn,
    SummarySpecColumn,
    SummaryWeightColumn,
    SummaryRemarksColumn,
    SummaryColumnCount
};

// Groups the sheet's rows 1.. by the kind's key and sums their weights (column 11; a text
// that is not a number counts 0). Diameter and member groups come in the order of each
// key's last row, grade groups in the order of the four grade symbols.
Summary buildSummary(const grid::GridClass &sheet, SummaryKind kind, barlist::ProgressSink &progress);

// Makes `table` the summary table: captions, widths and looks, a row per group and the
// total row last.
void fillSummaryTable(grid::GridClass &table, const Summary &summary);

// Inserts a marked row per group above the first entry of the sheet, in the groups' order,
// as one step of the sheet's history.
void insertSummary(document::Document &document, const Summary &summary);

// Writes the summary table into a one-sheet workbook: the captions, a row per group and the
// total, row numbers and weights as numbers; the columns as wide as `widths` (pixels, as the
// table on screen has them) or else as the table starts. On failure an existing file at
// `path` stays as it was and `error` names the file and the fault.
bool exportSummary(const Summary &summary, const QString &path, QString *error = nullptr,
    const std::vector<int> &widths = {});

// The printed summary: portrait A4 with its own margins, the title, the project and the page
// numbers above the table, which shrinks to the page's width. Preview, printer and PDF all
// print through it.
void setUpSummaryLayout(ReportLayout &layout, const grid::GridClass &table, const QString &project);

} // namespace reports
