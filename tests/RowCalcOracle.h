#pragma once

#include "calc/CalcClass.h"
#include "barlist/RowCalc.h"
#include "document/Layout.h"
#include "grid/GridClass.h"

#include <QColor>
#include <QMetaObject>
#include <QString>

namespace oracle {

// A slow and literal row calculation that the tests hold the real one against. Every
// length evaluation builds the variable table afresh from the whole sheet and hands all of
// it to the evaluator; nothing is kept from one call to the next.
class RowCalculator
{
public:
    // Answers the sheet's value-changed notification with the cell-change routing.
    RowCalculator(grid::GridClass &sheet, QString &numberFormat, bool &modified);
    ~RowCalculator();
    RowCalculator(const RowCalculator &) = delete;
    RowCalculator &operator=(const RowCalculator &) = delete;

    void CalcRowLength(int row);
    QString ExpandSumFunctions(const QString &text, int row);
    void CalcTotalBars(int row);
    void CalcRowWeight(int row);
    void CalcTotalJoints(int row);
    void RecalcAll(barlist::ProgressSink &progress);
    void RecalcSums(barlist::ProgressSink &progress);
    void routeCellChange(int column, int row);

    // A row length in millimetres as it stands inside an expanded sum.
    static QString lengthText(long double millimetres);

private:
    enum class Expansion { Done, Invalid, TooLong };
    Expansion expand(QString &text, int row);
    QString rowLengthText(int row) const;
    void paint(int column, int row, const QColor &color);
    bool barsFail(int row);
    bool lengthFailed(int row);
    void recalc(barlist::ProgressSink &progress, const QString &status, bool sumsOnly);

    grid::GridClass &m_sheet;
    QString &m_numberFormat;
    bool &m_modified;
    calc::TCalcClass m_calc;
    QMetaObject::Connection m_routing;
};

// The reference counterpart of document::Document: a sheet, its number format and modified
// flag, and the calculation wired to the sheet's notification.
class Document
{
public:
    Document() = default;
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    grid::GridClass &sheet() { return m_sheet; }
    const grid::GridClass &sheet() const { return m_sheet; }
    struct {
        QString numberFormat = QStringLiteral("0.000");
    } parameters;
    bool modified = false;
    RowCalculator &calculator() { return m_calc; }

    void setupNew(const document::SheetSettings &settings, const QStringList &layout);

private:
    grid::GridClass m_sheet;
    RowCalculator m_calc {m_sheet, parameters.numberFormat, modified};
};

} // namespace oracle
