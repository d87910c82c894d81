#pragma once

// The cutting plan of a bar list: its pieces, grouped by grade and diameter, each group
// planned on stock bars with the least waste, and what the plan comes to.

#include "plan/CuttingStock.h"
#include "plan/Splice.h"
#include "reports/PlanInput.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <vector>

namespace reports {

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
    std::map<int, long long> barsPerStock; // new stock length -> bars cut: what to buy
    std::map<int, long long> yardBars; // offcut length of the yard -> offcuts cut
    double neededKg() const { return neededMm / 1000.0 * unitWeight; }
    double stockKg() const { return plan.stockUsed / 1000.0 * unitWeight; }
    double yardKg() const { return plan.yardUsed / 1000.0 * unitWeight; }
    double keptKg() const { return keptMm / 1000.0 * unitWeight; }
    // What is cut away or thrown away: the stock and the yard's offcuts cut, less the pieces
    // and the kept offcuts.
    long long wasteMm() const { return plan.stockUsed + plan.yardUsed - neededMm - keptMm; }
    double wasteKg() const { return wasteMm() / 1000.0 * unitWeight; }
    double wastePercent() const
    {
        const long long cut = plan.stockUsed + plan.yardUsed;
        return cut > 0 ? 100.0 * double(wasteMm()) / double(cut) : 0;
    }
};

// Offcuts of the yard on hand per group (grade as the list writes it, diameter in mm).
using YardStock = std::map<std::pair<QString, double>, std::vector<plan::StockBar>>;

// A piece longer than the longest stock bar, joined from segments planned with the rest.
struct SplicedPiece
{
    int group = 0; // index into CutPlanResult::groupNames
    PlanPiece piece;
    plan::Splice splice;
};

struct PlanOptions
{
    YardStock yard; // offcuts on hand, cut first
    plan::JointSettings joints; // how pieces longer than the stock are joined
};

struct CutPlanResult
{
    std::vector<PlanGroupResult> groups;
    std::vector<std::pair<int, PlanPiece>> tooLong; // not joined: listed apart
    std::vector<SplicedPiece> spliced;
    QStringList groupNames; // of the input's groups, for the pieces that need a joint
    int kerf = 0; // mm lost per cut, as planned
    int markedRows = 0;
    int faultyRows = 0;
    bool cancelled = false;
    QString error; // a group that could not be planned (limited stock, say)

    long long pieces() const;
    long long neededMm() const;
    long long stockMm() const;
    double neededKg() const;
    double stockKg() const;
    double yardKg() const;
    double keptKg() const;
    double wasteKg() const;
    double wastePercent() const; // of the weight of the stock and the yard's offcuts cut
};

// Progress: groups planned so far out of all, polled by the window, then the filling of
// the table.
struct PlanProgress
{
    std::atomic<int> done {0};
    std::atomic<int> total {0};
    std::atomic<bool> cancel {false};
    // Set once the groups are planned and the table is being filled; `done` and `total`
    // then count the table's work, which is not cancelled.
    std::atomic<bool> filling {false};
    // Polled with `cancel`: a request to stop from elsewhere (Ctrl+C on the command line).
    std::function<bool()> alsoCancelled;

    bool cancelled() const { return cancel || (alsoCancelled && alsoCancelled()); }
};

// Plans every group in turn, with the yard's offcuts of its grade and diameter when the
// options' yard holds any; with joints, pieces longer than the longest stock are cut into
// segments (whole stock bars and a rest, or even ones, whichever plans on less new stock) that
// are planned with the rest. Stops early when progress says so (result.cancelled).
CutPlanResult planCuts(const PlanInput &input, const plan::Settings &settings,
    PlanProgress *progress = nullptr, const PlanOptions &options = {});

} // namespace reports
