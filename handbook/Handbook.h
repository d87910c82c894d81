#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace grid {
class GridClass;
} // namespace grid

// The estimating handbook: reference tables of unit weights, formulas, densities and fitting
// prices. The given tables are compiled into the program from data/handbook/; the others
// are computed here.
namespace handbook {

inline constexpr char16_t RootName[] = u"工程预算手册";
inline constexpr char16_t AboutText[]
    = u"       安装工程预算手册是编制工程预算的必备工具。目前，安装预算时，大家经常翻阅所种资料"
      u"查询，给工作带来不便。为方便大家工作，故做此工具。";

// The topics under the root, in the order the tree lists them.
QStringList topicNames();

// One topic's table as the window shows it: caption rows (fixed) and data rows, both from
// column 1 on; column 0 is a narrow empty margin.
struct Table
{
    QList<QStringList> captions; // one or two fixed rows
    QList<int> widths; // from column 1, pixels
    QList<QStringList> rows;
    QString formula; // shown under the table, may be empty
    bool priced = false; // the user types market prices and 计算 fills the unit prices
};

// The table of a topic; nothing for a name that is no topic (the root among them).
std::optional<Table> topicTable(const QString &name);

// Puts a table into a grid: fixed caption rows, the margin column, widths, merged captions
// over column pairs, the data.
void fillGrid(grid::GridClass &grid, const Table &table);

// The columns 计算 works on in a priced topic, counted in the grid (from column 1).
struct PriceColumns
{
    int weight;
    int price;
    int unitPrice;
};
std::optional<PriceColumns> priceColumns(const QString &topic);

// 计算 in a priced topic: every data row with a market price gets 单价 = weight × price
// ("0.00"); a row without a price gets none. Returns the rows whose price is not a number
// of zero or more (their 单价 stays empty).
QList<int> computePrices(grid::GridClass &grid, const QString &topic);

// The figures of the computed topics, for the window and for checking.
double roundBarWeight(double size); // kg/m of a round bar of diameter `size` mm
double squareBarWeight(double size); // kg/m of a square bar of side `size` mm
double plateWeight(double thickness); // kg/m² of a plate `thickness` mm thick
// Per 100 m of pipe of outer diameter `outer` m, insulated `thickness` m thick: volume (m³)
// of the insulation and area (m²) of its protective layer.
double insulationVolume(double outer, double thickness);
double insulationArea(double outer, double thickness);

// The rows of one of the compiled data sources (comments left out), for checking them.
QList<QStringList> dataRows(const QString &file);

} // namespace handbook
