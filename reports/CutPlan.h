#pragma once

// The cutting plan of a bar list: its pieces grouped by grade and diameter, each group
// planned on stock bars with the least waste, and the plan as a table (window, print,
// PDF, workbook) and as tab-separated lines for scripts.

#include "plan/CuttingStock.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <vector>

namespace grid {
class GridClass;
}

namespace reports {

class ReportLayout;

// One row's pieces: all of the same length.
struct PlanPiece
{
    int row = 0;
    QString mark;
    QString member;
    int length = 0; // mm, the cutting length rounded up
    long long count = 0;
};

struct PlanGroupInput
{
    QString grade;
    QString diameter;
    double unitWeight = 0; // kg/m, of the group's first row that gives one
    std::vector<PlanPiece> pieces;
};

struct PlanInput
{
    std::vector<PlanGroupInput> groups; // by grade symbol, then diameter
    // Pieces longer than the longest stock bar: they need a joint and are not planned.
    std::vector<std::pair<int, PlanPiece>> tooLong; // group index, piece
    int markedRows = 0; // "*" and "∑" rows left out
    int faultyRows = 0; // rows with a formula error or a length that is no number
};

// Collects the rows 1.. of a bar-list sheet that have a grade, a diameter, a cutting length
// and a total count greater than 0.
PlanInput collectPlanInput(const grid::GridClass &sheet, const plan::Settings &settings);

// The group's pieces as the optimiser takes them: each length once, with its count.
std::vector<plan::Demand> groupDemand(const PlanGroupInput &group);

// Where one cut of a pattern comes from over all the pattern's bars.
struct PieceSource
{
    int row = 0;
    QString mark;
    QString member;
    long long count = 0;
};

struct PlanGroupResult
{
    QString grade;
    QString diameter;
    double unitWeight = 0;
    plan::GroupPlan plan;
    // Per pattern, per cut: the rows whose pieces they are, in row order.
    std::vector<std::vector<std::vector<PieceSource>>> sources;
    long long pieces = 0;
    long long neededMm = 0; // the pieces' length together
    long long keptMm = 0; // offcuts kept for later use
    std::map<int, long long> barsPerStock; // stock length -> bars cut
    double neededKg() const { return neededMm / 1000.0 * unitWeight; }
    double stockKg() const { return plan.stockUsed / 1000.0 * unitWeight; }
    double keptKg() const { return keptMm / 1000.0 * unitWeight; }
    // What is cut away or thrown away: the stock less the pieces and the kept offcuts.
    long long wasteMm() const { return plan.stockUsed - neededMm - keptMm; }
    double wasteKg() const { return wasteMm() / 1000.0 * unitWeight; }
    double wastePercent() const
    {
        return plan.stockUsed > 0 ? 100.0 * double(wasteMm()) / double(plan.stockUsed) : 0;
    }
};

struct CutPlanResult
{
    std::vector<PlanGroupResult> groups;
    std::vector<std::pair<int, PlanPiece>> tooLong;
    QStringList groupNames; // of the input's groups, for the pieces that need a joint
    int markedRows = 0;
    int faultyRows = 0;
    bool cancelled = false;
    QString error; // a group that could not be planned (limited stock, say)

    long long pieces() const;
    long long neededMm() const;
    long long stockMm() const;
    double neededKg() const;
    double stockKg() const;
    double keptKg() const;
    double wasteKg() const;
    double wastePercent() const; // of the stock's weight
};

// Progress: groups planned so far out of all, polled by the window.
struct PlanProgress
{
    std::atomic<int> done {0};
    std::atomic<int> total {0};
    std::atomic<bool> cancel {false};
    // Polled with `cancel`: a request to stop from elsewhere (Ctrl+C on the command line).
    std::function<bool()> alsoCancelled;

    bool cancelled() const { return cancel || (alsoCancelled && alsoCancelled()); }
};

// Plans every group in turn; stops early when progress says so (result.cancelled).
CutPlanResult planCuts(
    const PlanInput &input, const plan::Settings &settings, PlanProgress *progress = nullptr);

// "Φ22" style name of a group: the grade symbol followed by the diameter.
QString groupName(const QString &grade, const QString &diameter);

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
void fillPlanTable(grid::GridClass &table, const CutPlanResult &result);

// The printed form of the table: A4 landscape, fitted to the page's width, the title
// "钢筋断料优化表", the project and the page numbers above it, captions on every page.
void setUpPlanLayout(ReportLayout &layout, const grid::GridClass &table, const QString &project);

// The table as a workbook (drawings left out, numbers as numbers); on failure an existing
// file at `path` stays as it was and `error` names the file and the fault.
bool exportPlan(const grid::GridClass &table, const QString &path, QString *error = nullptr);

} // namespace reports
