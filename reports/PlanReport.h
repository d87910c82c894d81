#pragma once

// The cutting plan as its user gets it: lines for scripts, the table with a drawing of
// every pattern (window, print, PDF) and its printed form, and the workbook.

#include <QString>

#include <vector>

namespace grid {
class GridClass;
}

namespace reports {

struct CutPlanResult;
struct PlanProgress;
class ReportLayout;

// One line per pattern: grade, diameter, stock mm, bars, pieces of one bar ("5950x2+1200",
// longest first), offcut mm, "kept" or "waste"; then lines beginning with "#" for the
// pieces that need a joint, each group's totals and the whole total.
QString planTsv(const CutPlanResult &result);

// The columns of the plan table.
enum PlanColumn {
    PlanStockColumn = 0,
    PlanBarsColumn,
    PlanPiecesColumn,
    PlanSourcesColumn,
    PlanOffcutColumn,
    PlanOffcutUseColumn,
    PlanDrawingColumn,
    PlanColumnCount
};

// Makes `table` the plan table: captions, a heading row per group, a row per pattern with
// its drawing, the group's totals, the pieces that need a joint and the whole total.
// `progress` (filling set) counts the patterns placed and then the rows fitted to their texts.
void fillPlanTable(
    grid::GridClass &table, const CutPlanResult &result, PlanProgress *progress = nullptr);

// The printed form of the table: A4 landscape, fitted to the page's width, the title
// "钢筋断料优化表", the project and the page numbers above it, captions on every page.
void setUpPlanLayout(ReportLayout &layout, const grid::GridClass &table, const QString &project);

// The table as a workbook, drawings left out: the same cells, lengths and counts as
// numbers; the columns as wide as `widths` (pixels, as the table on screen has them) or else
// as the table starts. On failure an existing file at `path` stays as it was and `error`
// names the file and the fault.
bool exportPlan(const CutPlanResult &result, const QString &path, QString *error = nullptr,
    const std::vector<int> &widths = {});

} // namespace reports
