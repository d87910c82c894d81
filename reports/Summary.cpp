/*
 * Builds weight summaries of the sheet and carries them to an on-screen table, to marked rows in
 * the sheet and to a workbook. buildSummary scans rows 1 onward once through scanRows, which
 * reports progress. It groups rows either by a hashed text key (grade and diameter, or member) or
 * by the four grade symbols, and rounds each group's sum to the gram before the total adds them
 * up. The resulting Summary is the only input of fillSummaryTable, insertSummary and
 * exportSummary, so all three show the same rounded numbers.
 */
#include "reports/Summary.h"

#include "barlist/Columns.h"
#include "calc/Decimal.h"
#include "calc/NumberFormat.h"
#include "barlist/Progress.h"
#include "document/Document.h"
#include "grid/GridClass.h"
#include "grid/SymbolFont.h"
#include "reports/ReportLayout.h"
#include "reports/Workbook.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <array>
#include <optional>

using namespace barlist;
using namespace grid;

namespace reports {

namespace {

// Progress is reported once per this many rows, and once more at the end.
constexpr int kProgressStep = 1024;
constexpr int kGroupNamePoints = 13;
constexpr int kRowHeight = 21;
const QColor kWeightColor(0xff, 0xff, 0xe1); // tooltip yellow
const QColor kTotalColor(Qt::cyan);

constexpr int kGradeCount = 4;
constexpr std::array<const char16_t *, kGradeCount> kGradeNames {
    u"一级钢", u"二级钢", u"三级钢", u"四级钢"};

struct TableColumn
{
    const char16_t *caption;
    int width;
    HAlign align;
    bool wrap;
};

constexpr std::array<TableColumn, SummaryColumnCount> kColumns {{
    {u"序号", 30, HAlign::General, false},
    {u"名称", 200, HAlign::Left, false},
    {u"规格", 100, HAlign::Left, true},
    {u"重量(kg)", 80, HAlign::Right, false},
    {u"备注", 100, HAlign::Left, false},
}};

// Text that parseDecimal rejects gives no value, and weightOf turns that into 0, so a weight cell
// holding no number adds nothing to any group.
std::optional<double> numberIn(QStringView text)
{
    const auto value = calc::parseDecimal(text);
    return value ? std::optional<double>(double(*value)) : std::nullopt;
}

double weightOf(const GridClass &sheet, int row)
{
    return numberIn(sheet.textView(ColWeight, row)).value_or(0);
}

// A sum of weights as shown: to the gram.
double shownWeight(double kg)
{
    return double(calc::roundDecimal(kg, 3));
}

// Calls visit(row) for rows 1.. of the sheet and shows how far it got.
template<typename Visit>
void scanRows(const GridClass &sheet, barlist::ProgressSink &progress, Visit visit)
{
    // With only the caption row (rowCount 1), last is 0 and the loop visits no row; with rowCount
    // 0, std::max still keeps the progress range at 0..0.
    const int last = sheet.rowCount() - 1;
    progress.showProgress(0, std::max(0, last));
    for (int r = 1; r <= last; ++r) {
        visit(r);
        if (r % kProgressStep == 0)
            progress.setProgress(r);
    }
    // The loop reports only multiples of kProgressStep: for last = 3000 it reports 1024 and 2048,
    // and this line reports 3000.
    progress.setProgress(std::max(0, last));
    progress.hideProgress();
}

// Diameter and member groups: one pass with a hash of the keys, then the groups in the
// order of their keys' last rows.
std::vector<SummaryGroup> keyedGroups(
    const GridClass &sheet, SummaryKind kind, barlist::ProgressSink &progress)
{
    // found keeps the groups in first-seen order, index maps each key to its position in found,
    // and lastRow is the latest row that added to the group.
    struct Group
    {
        QString key;
        double sum = 0;
        int lastRow = 0;
    };
    std::vector<Group> found;
    QHash<QString, size_t> index;
    QString key; // reused: a key already seen costs no allocation
    scanRows(sheet, progress, [&](int r) {
        key.resize(0);
        if (kind == SummaryKind::Member) {
            key.append(sheet.textView(ColMember, r));
        } else {
            const QStringView grade = sheet.textView(ColGrade, r);
            const QStringView diameter = sheet.textView(ColDiameter, r);
            // A diameter key needs both cells; a row lacking either one joins no group, rather
            // than being grouped under half a key.
            if (grade.isEmpty() || diameter.isEmpty())
                return;
            key.append(grade).append(diameter);
        }
        // A member row with an empty member cell joins no group.
        if (key.isEmpty())
            return;
        auto it = index.constFind(key);
        if (it == index.constEnd()) {
            // The stored index is found.size() taken before push_back, so it is the position of
            // the group pushed on the next line.
            it = index.insert(key, found.size());
            found.push_back(Group {key});
        }
        // The reference is taken after any push_back, so it never points into storage that was
        // freed when found grew.
        Group &group = found[*it];
        group.sum += weightOf(sheet, r);
        group.lastRow = r;
    });
    // A key seen in rows 2 and 9 comes after a key seen only in row 5. Each row updates at most
    // one group, so lastRow differs between groups, and the order is fixed even though std::sort
    // is not stable.
    std::sort(found.begin(), found.end(),
        [](const Group &a, const Group &b) { return a.lastRow < b.lastRow; });
    std::vector<SummaryGroup> groups;
    groups.reserve(found.size());
    for (const Group &g : found)
        groups.push_back({g.key, shownWeight(g.sum)});
    return groups;
}

// Grade groups: a row counts for every grade symbol its grade cell holds.
std::vector<SummaryGroup> gradeGroups(const GridClass &sheet, barlist::ProgressSink &progress)
{
    // Slot g belongs to the symbol FirstGradeSymbol + g.
    std::array<double, kGradeCount> sums {};
    std::array<bool, kGradeCount> seen {};
    scanRows(sheet, progress, [&](int r) {
        const QStringView grade = sheet.textView(ColGrade, r);
        if (grade.isEmpty())
            return;
        for (int g = 0; g < kGradeCount; ++g) {
            // A grade cell holding two symbols adds its weight to both groups, so in this kind the
            // group sums can add up to more than the sheet's weight.
            if (grade.contains(QChar(char16_t(FirstGradeSymbol + g)))) {
                seen[g] = true;
                sums[g] += weightOf(sheet, r);
            }
        }
    });
    std::vector<SummaryGroup> groups;
    for (int g = 0; g < kGradeCount; ++g) {
        // Only grades that occur in some row get a group, even when their sum is 0; groups follow
        // the symbols' order, not the rows'.
        if (seen[g]) {
            const QChar symbol(char16_t(FirstGradeSymbol + g));
            groups.push_back({symbol + QString::fromUtf16(kGradeNames[g]), shownWeight(sums[g])});
        }
    }
    return groups;
}

} // namespace

QString summaryWeightText(double kg)
{
    return calc::formatNumber(kg, u"0.###");
}

QString summaryCaption(SummaryKind kind)
{
    switch (kind) {
    case SummaryKind::Diameter:
        return QStringLiteral("直径汇总");
    case SummaryKind::Grade:
        return QStringLiteral("等级汇总");
    case SummaryKind::Member:
        return QStringLiteral("构件汇总");
    }
    // Reached only for a value outside the three enumerators, and gives an empty caption.
    return {};
}

Summary buildSummary(const GridClass &sheet, SummaryKind kind, barlist::ProgressSink &progress)
{
    Summary summary;
    summary.kind = kind;
    summary.groups = kind == SummaryKind::Grade ? gradeGroups(sheet, progress)
                                                : keyedGroups(sheet, kind, progress);
    // The total adds up the weights as shown, so that it agrees with the table.
    double total = 0;
    for (const SummaryGroup &group : summary.groups)
        total += group.weight;
    // Rounded again, because adding doubles that were rounded to the gram can leave digits below
    // the gram.
    summary.total = shownWeight(total);
    return summary;
}

void fillSummaryTable(GridClass &table, const Summary &summary)
{
    // Row 0 holds the captions, rows 1..groups the groups and the next row the total: with 3
    // groups the table has 5 rows and the total in row 4.
    const int groups = int(summary.groups.size());
    const int totalRow = groups + 1;
    table.beginUpdate();
    // Cleared first so that no row or style of a previously shown kind stays behind.
    table.clear();
    table.setColumnCount(SummaryColumnCount);
    table.setRowCount(totalRow + 1);
    table.setDefaultRowHeight(kRowHeight);
    table.setRowHeight(0, kRowHeight);
    for (int c = 0; c < SummaryColumnCount; ++c) {
        CellStyle style;
        style.hAlign = kColumns[c].align;
        style.wrap = kColumns[c].wrap;
        // The whole weight column gets the yellow background as its column style; the total row's
        // cyan is set later, on top of it.
        if (c == SummaryWeightColumn)
            style.setBackgroundColor(kWeightColor);
        table.setColumnStyle(c, style);
        table.setColumnWidth(c, kColumns[c].width);
        table.setText(c, 0, QString::fromUtf16(kColumns[c].caption));
    }
    for (int i = 0; i < groups; ++i) {
        table.setText(SummaryNameColumn, i + 1, summary.groups[size_t(i)].name);
        table.setText(
            SummaryWeightColumn, i + 1, summaryWeightText(summary.groups[size_t(i)].weight));
    }
    // Grade symbols need the larger size to be told apart.
    if (summary.kind != SummaryKind::Member && groups > 0)
        table.setFontSize(QRect(SummaryNameColumn, 1, 1, groups), kGroupNamePoints);
    table.setText(SummaryNameColumn, totalRow, QString::fromUtf16(SummaryTotalName));
    table.setText(SummaryWeightColumn, totalRow, summaryWeightText(summary.total));
    // The rectangle is SummaryColumnCount - SummaryNameColumn = 4 columns wide, from the name
    // column to the remarks column, so the number column keeps its own look.
    table.setBackground(
        QRect(SummaryNameColumn, totalRow, SummaryColumnCount - SummaryNameColumn, 1), kTotalColor);
    table.endUpdate();
}

void insertSummary(document::Document &document, const Summary &summary)
{
    // Each inserted row's name starts with the kind's caption, a full-width colon and a space, so
    // the rows say which summary they came from.
    const QString prefix = summaryCaption(summary.kind) + QStringLiteral("： ");
    QList<document::SummaryRow> rows;
    // Only the groups are inserted; no total row goes into the sheet.
    for (const SummaryGroup &group : summary.groups)
        rows.append({prefix + group.name, summaryWeightText(group.weight)});
    document.edits().insertSummary(rows);
}

bool exportSummary(
    const Summary &summary, const QString &path, QString *error, const std::vector<int> &widths)
{
    // writeWorkbook runs this callback on the workbook it opened; what the callback returns, with
    // why, becomes the export's result.
    const auto fill = [&](lxw_workbook *workbook, QString *why) {
        std::vector<TableWriter::Column> columns;
        for (int c = 0; c < SummaryColumnCount; ++c) {
            // A width from widths is used where one exists for that column: with 3 widths given,
            // columns 0..2 take them and columns 3..4 the defaults.
            columns.push_back({QString::fromUtf16(kColumns[c].caption),
                size_t(c) < widths.size() ? widths[size_t(c)] : kColumns[c].width});
        }
        TableWriter sheet(workbook, columns);
        // Row numbers as the table shows them; weights as numbers a workbook can add.
        auto row = [&sheet](const QString &name, double weight) {
            sheet.nextRow();
            sheet.number(SummaryNumberColumn, sheet.row());
            sheet.text(SummaryNameColumn, name);
            sheet.number(SummaryWeightColumn, weight);
        };
        for (const SummaryGroup &group : summary.groups)
            row(group.name, group.weight);
        // The total comes last, with a row number like the groups.
        row(QString::fromUtf16(SummaryTotalName), summary.total);
        return sheet.finish(why);
    };
    return writeWorkbook(path, fill, error);
}

void setUpSummaryLayout(ReportLayout &layout, const GridClass &table, const QString &project)
{
    // The caption row and the number column on every page.
    setUpTableReport(layout, table, project,
        {.name = QStringLiteral("钢筋工程量汇总表"),
            .orientation = QPageLayout::Portrait,
            .marginTop = 15,
            .marginLeft = 20,
            .marginRight = 12,
            .range = PrintRange {1, 1, -1, 1, 1},
            .pageNumberColumn = 3});
}

} // namespace reports
