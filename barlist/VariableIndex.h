#pragma once

#include "calc/CalcClass.h"
#include "grid/GridClass.h"

#include <QString>

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace barlist {

// What the row calculation needs to know of all rows of a sheet, kept up to date as cells
// change: each row's variable name (column 13) and length in millimetres (column 7), which
// rows carry a name or a name prefix, and which formulas (column 6) hold SUMJ or SUMJA.
// Row 0 stands for the entry "0" with value 0.
class VariableIndex : public calc::NameLookup, public grid::GridObserver
{
public:
    explicit VariableIndex(grid::GridClass &sheet);
    ~VariableIndex() override;

    // Brings the index up to the sheet's rows; cheap when nothing moved.
    void refresh();

    std::int32_t indexOf(std::u16string_view lowerName) const override;
    const std::vector<long double> &values() const { return m_values; }
    // A length cell that is neither empty nor a number spoils every evaluation.
    bool hasInvalidLength() const { return m_invalidLengths > 0; }

    // The first row after `row` whose formula holds "SUMJA", or the row count.
    int sumjaStopAfter(int row) const;
    // The last row before `row` whose formula holds "SUMJ" (or "SUMJA"), or 0.
    int sumjStopBefore(int row) const;
    // Rows whose name equals `name` exactly (argument ending in a digit), or begins with it
    // and continues with digits only, ascending.
    const std::vector<int> &rowsSelectedBy(const QString &argument) const;
    QString name(int row) const { return m_names[size_t(row)]; }

    void textChanged(int column, int row) override;
    void rowsInserted(int pos, int count) override;
    void reshaped() override;

private:
    void rebuild();
    void readRow(int row);
    void readName(int row);
    void dropName(int row);
    void readFormula(int row);
    void readLength(int row);

    grid::GridClass &m_sheet;
    bool m_stale = true;
    int m_rows = 0;
    std::vector<QString> m_names;
    std::vector<long double> m_values;
    std::vector<bool> m_invalid;
    int m_invalidLengths = 0;
    // Lower-case name -> rows carrying it, for binding to the first of them.
    std::unordered_map<std::u16string, std::vector<int>> m_byLowerName;
    // Exact name -> rows; name without some of its trailing digits -> rows.
    std::unordered_map<std::u16string, std::vector<int>> m_byName;
    std::unordered_map<std::u16string, std::vector<int>> m_byPrefix;
    std::set<int> m_sumj; // formulas holding "SUMJ", which includes "SUMJA"
    std::set<int> m_sumja;
};

} // namespace barlist
