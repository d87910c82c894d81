#pragma once

#include "barlist/Progress.h"
#include "calc/CalcClass.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>

namespace grid {
class GridClass;
} // namespace grid

namespace barlist {

// Empty rows a list keeps below a row being calculated, so there is always room to type on.
inline constexpr int AppendedRows = 10;

inline const QColor LengthColor {255, 255, 0}; // computed length and weight: yellow
inline const QColor VariableColor {0, 255, 0}; // a named row's variable cell: lime
inline const QColor WindowColor; // no colour of its own

inline constexpr char16_t FormulaErrorRemark[] = u"公式错误";
inline constexpr char16_t SumErrorRemark[] = u"SUM中变量非法";

class VariableIndex;

// The row calculation of a bar-list sheet: lengths from formulas, total bars, weights and
// joints, and the recalculations. It keeps an index of the sheet's variable names and
// lengths up to date as cells change, so one row costs in proportion to its formula.
class RowCalculator
{
public:
    // The number format belongs to the document and is read in place.
    RowCalculator(grid::GridClass &sheet, const QString &numberFormat);
    ~RowCalculator();
    RowCalculator(const RowCalculator &) = delete;
    RowCalculator &operator=(const RowCalculator &) = delete;

    void CalcRowLength(int row);
    QString ExpandSumFunctions(const QString &text, int row);
    void CalcTotalBars(int row);
    void CalcRowWeight(int row);
    void CalcTotalJoints(int row);
    // Everything a row computes, as after a command that changed several of its inputs.
    void CalcRowFully(int row);
    void RecalcAll(ProgressSink &progress);
    void RecalcSums(ProgressSink &progress);

    // What a change of a cell's value starts (the sheet's value-changed notification).
    void routeCellChange(int column, int row);

    // Called whenever a row's length is worked out, even to what it was: the document
    // counts that as a change.
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    struct SumCall
    {
        qsizetype start = -1; // of the function name; -1: no call
        qsizetype end = -1; // of the closing bracket
        QString argument;
    };

    bool evaluateLength(int row, const QString &formula, long double &value);
    bool findCall(const QString &f, QStringView name, SumCall &call) const;
    bool expandSubtotal(QString &f, int row, QStringView name);
    bool expandSums(QString &f);
    bool expandSum(const QString &argument, QString &sum);
    void recalc(ProgressSink &progress, const QString &status, bool sumsOnly);
    bool lengthFormulaFailed(int row) const;
    bool barsFormulaFails(int row);
    void clearLength(int row);

    grid::GridClass &m_sheet;
    const QString &m_numberFormat;
    std::function<void()> m_changed;
    calc::TCalcClass m_calc;
    std::unique_ptr<VariableIndex> m_index;
    bool m_rangeTooLong = false; // a sum range too long to bind: the formula must fail
    bool m_weightDeferred = false; // a full recalculation weighs each row once, at its end
};

} // namespace barlist
