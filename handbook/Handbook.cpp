#include "handbook/Handbook.h"

#include "calc/NumberFormat.h"
#include "grid/GridClass.h"

#include <QFile>
#include <QRect>

#include <cmath>

// The compiled data sources live in a static library: their resource needs calling in.
static void initHandbookData()
{
    Q_INIT_RESOURCE(handbook);
}

using namespace Qt::StringLiterals;

namespace handbook {

namespace {

constexpr double kHundredPi = 314.1592653589; // 100 m of pipe, as the tables have always taken it
constexpr int kPairWidth = 60;

// The thicknesses of insulation the insulation tables show, mm.
constexpr int kInsulations[] = {0, 20, 30, 40, 50, 60, 70, 80, 90, 100};

const QString kInsulationFormula
    = u"钢管V体积公式=100×π×(D+δ+δ×3.3%)×(δ+δ×3.3%) 其中D:管外径δ:保温厚度 "
      u"S公式=100×π×(D + 2δ+ 2δ×5% + 2d1 + 3d2)其中：2d1=0.0032m  3d2=0.005m"_s;

QString number(double value, const char16_t *pattern)
{
    return calc::formatNumber(static_cast<long double>(value), QStringView(pattern));
}

QStringList fitted(QStringList row, int columns)
{
    while (row.size() < columns)
        row.append(QString());
    return row.mid(0, columns);
}

// Captions of one fixed row with their widths.
struct Caption
{
    const char16_t *text;
    int width;
};

Table plainTable(std::initializer_list<Caption> captions, const QString &formula = {})
{
    Table table;
    QStringList row;
    for (const Caption &caption : captions) {
        row.append(QString::fromUtf16(caption.text));
        table.widths.append(caption.width);
    }
    table.captions.append(row);
    table.formula = formula;
    return table;
}

// Data rows of a source, each cut or padded to the table's columns.
void addRows(Table &table, const QList<QStringList> &rows)
{
    const int columns = int(table.widths.size());
    for (const QStringList &row : rows)
        table.rows.append(fitted(row, columns));
}

QString joined(const QStringList &row, std::initializer_list<int> fields)
{
    QStringList parts;
    for (int field : fields)
        parts.append(row.value(field));
    return parts.join(u'×');
}

Table roundAndSquare()
{
    Table table
        = plainTable({{u"规格(mm)", 70}, {u"圆钢(Kg/m)", 70}, {u"方钢(Kg/m)", 80}, {u"备注", 180}},
            u"圆钢每米重量=0.00617×直径×直径    方钢每米重量=0.00785×边宽×边宽"_s);
    QList<int> sizes;
    for (int d = 3; d <= 38; ++d)
        sizes.append(d);
    sizes.append({40, 42, 45, 48, 50, 52, 55, 56, 58, 60, 63, 65, 68, 70, 75, 80, 85, 90, 95, 100,
        105, 110, 115, 120, 125, 130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 240, 250, 260,
        270, 280, 290, 300, 320});
    for (int d : sizes) {
        table.rows.append({QString::number(d), number(roundBarWeight(d), u"0.000"),
            number(squareBarWeight(d), u"0.000"), QString()});
    }
    return table;
}

// Sections: type, the dimensions joined as the standard writes them, mass per metre.
Table sections(std::initializer_list<Caption> captions, const QString &file,
    std::initializer_list<int> dimensions, int massField, const QString &formula)
{
    Table table = plainTable(captions, formula);
    const int columns = int(table.widths.size());
    for (const QStringList &row : dataRows(file)) {
        table.rows.append(
            fitted({row.value(0), joined(row, dimensions), row.value(massField)}, columns));
    }
    return table;
}

Table plates(bool thin)
{
    Table table = thin
        ? plainTable({{u"厚度", 60}, {u"Kg/m2", 80}, {u"市场价(元/kg)", 90}, {u"单价(元/m2)", 90}},
            u"公式=7.85×厚度mm"_s)
        : plainTable({{u"厚度", 60}, {u"Kg/m2", 80}, {u"市场价(元/kg)", 90}, {u"单价(元/m2)", 80},
                         {u"备注", 100}},
            u"公式=7.85×厚度mm"_s);
    table.priced = true;
    QStringList thicknesses;
    if (thin) {
        thicknesses = {u"0.2"_s, u"0.25"_s, u"0.3"_s, u"0.35"_s, u"0.4"_s, u"0.45"_s, u"0.5"_s,
            u"0.55"_s, u"0.6"_s, u"0.7"_s, u"0.75"_s, u"0.8"_s, u"0.9"_s, u"1.0"_s, u"1.1"_s,
            u"1.2"_s, u"1.3"_s, u"1.4"_s, u"1.5"_s, u"1.6"_s, u"1.8"_s, u"2.0"_s, u"2.2"_s,
            u"2.5"_s, u"2.8"_s, u"3.0"_s, u"3.2"_s, u"3.5"_s, u"3.8"_s, u"4.0"_s};
    } else {
        for (const QStringList &row : dataRows(u"plates_medium.tsv"_s))
            thicknesses.append(row.value(0));
    }
    const int columns = int(table.widths.size());
    for (const QString &thickness : std::as_const(thicknesses)) {
        const QString weight = number(plateWeight(thickness.toDouble()), thin ? u"0.000" : u"0.00");
        table.rows.append(fitted({thickness, weight}, columns));
    }
    return table;
}

Table waterGasPipes()
{
    Table table;
    table.captions = {
        {u"公称口径"_s, QString(), u"外径(mm)"_s, u"普通管"_s, QString(), u"加厚管"_s, QString()},
        {u"mm"_s, u"英寸"_s, QString(), u"壁厚(mm)"_s, u"Kg/m"_s, u"壁厚(mm)"_s, u"Kg/m"_s}};
    table.widths = {60, 60, 70, 70, 60, 70, 60};
    addRows(table, dataRows(u"water_gas_pipes.tsv"_s));
    return table;
}

// 管径, 理论重量, 市场价, 单价, 备注; the sources give the size, the weight and a remark.
Table pipes(const QString &file, const QString &formula, double factor = 1.0)
{
    Table table = plainTable({{u"管径", 60}, {u"理论重量(Kg/m)", 100}, {u"市场价(元/kg)", 90},
                                 {u"单价(元/m)", 90}, {u"备注", 80}},
        formula);
    for (const QStringList &row : dataRows(file)) {
        QString weight = row.value(1);
        if (factor != 1.0)
            weight = number(weight.toDouble() * factor, u"0.00");
        table.rows.append({row.value(0), weight, QString(), QString(), row.value(2)});
    }
    return table;
}

Table seamlessPipes()
{
    Table table = plainTable(
        {{u"规格", 100}, {u"理论重量(Kg/m)", 100}, {u"市场价(元/kg)", 90}, {u"单价(元/m)", 90}},
        u"公式=0.02466×厚度mm×(外径mm - 厚度mm)"_s);
    addRows(table, dataRows(u"seamless_pipes.tsv"_s));
    return table;
}

Table commonSections()
{
    Table table = plainTable({{u"材料名称", 120}, {u"单位", 60}, {u"理论重量(Kg/m)", 100},
        {u"市场价(元/Kg)", 90}, {u"单价(元/m)", 60}});
    table.priced = true;
    addRows(table, dataRows(u"common_sections.tsv"_s));
    return table;
}

// Insulation per 100 m of pipe: the size columns, then a volume and an area for each
// thickness; `outerField` is the source field with the outer diameter in mm.
Table insulation(const QStringList &sizeCaptions, const QString &file, int outerField)
{
    Table table;
    QStringList top = sizeCaptions;
    QStringList second;
    for (int k = 0; k < sizeCaptions.size(); ++k) {
        table.widths.append(70);
        second.append(QString());
    }
    for (int thickness : kInsulations) {
        top.append({u"厚%1mm"_s.arg(thickness), QString()});
        second.append({u"V体积"_s, u"S面积"_s});
        table.widths.append({kPairWidth, kPairWidth});
    }
    table.captions = {top, second};
    table.formula = kInsulationFormula;
    for (const QStringList &source : dataRows(file)) {
        QStringList row = source.mid(0, sizeCaptions.size());
        const double outer = source.value(outerField).toDouble() / 1000.0;
        for (int thickness : kInsulations) {
            const double d = thickness / 1000.0;
            row.append(thickness == 0 ? u"-"_s : number(insulationVolume(outer, d), u"0.00"));
            row.append(number(insulationArea(outer, d), u"0.00"));
        }
        table.rows.append(row);
    }
    return table;
}

Table listed(
    std::initializer_list<Caption> captions, const QString &file, const QString &formula = {})
{
    Table table = plainTable(captions, formula);
    addRows(table, dataRows(file));
    return table;
}

Table plasticFittings()
{
    QStringList sizes = {u"DN15"_s, u"DN20"_s, u"DN25"_s, u"DN30"_s, u"DN40"_s, u"DN50"_s,
        u"DN70"_s, u"DN80"_s, u"DN100"_s, u"DN125"_s, u"DN150"_s, u"DN200"_s};
    Table table;
    table.captions = {QStringList {u"管材名称"_s} + sizes};
    table.widths = {130};
    for (qsizetype k = 0; k < sizes.size(); ++k)
        table.widths.append(kPairWidth);
    table.formula = u"塑料管件信息价－单位：元/个"_s;
    addRows(table, dataRows(u"plastic_fittings.tsv"_s));
    return table;
}

struct Topic
{
    const char16_t *name;
    Table (*make)();
};

const Topic kTopics[] = {
    {u"圆钢、方钢", roundAndSquare},
    {u"等边角钢",
        [] {
            return sections(
                {{u"型号", 50}, {u"边宽(b)-边宽(b)-边厚(d)", 180}, {u"Kg/m", 60}, {u"备注", 120}},
                u"angles_equal.tsv"_s, {1, 1, 2}, 4,
                u"等边角钢重量=0.00785×厚度mm×(2×宽度mm-厚度mm)"_s);
        }},
    {u"不等边角钢",
        [] {
            return sections({{u"型号", 80}, {u"长边宽(b)-短边宽(b)-边厚(d)", 200}, {u"Kg/m", 80}},
                u"angles_unequal.tsv"_s, {1, 2, 3}, 5, {});
        }},
    {u"槽钢",
        [] {
            return sections({{u"型号", 60}, {u"高度(h)-腿宽(b)-腰厚(d)", 200}, {u"Kg/m", 80}},
                u"channels.tsv"_s, {1, 2, 3}, 7,
                u"公式=0.00785×厚度mm×[高度mm + 3.26(宽度mm-厚度mm)]"_s);
        }},
    {u"工字钢",
        [] {
            return sections({{u"型号", 60}, {u"高度(h)-腿宽(b)-腰厚(d)", 200}, {u"Kg/m", 80}},
                u"ibeams.tsv"_s, {1, 2, 3}, 7, {});
        }},
    {u"薄钢板", [] { return plates(true); }},
    {u"中厚钢板", [] { return plates(false); }},
    {u"常用水煤气钢管", waterGasPipes},
    {u"镀锌钢管", [] { return pipes(u"galvanized_pipes.tsv"_s, {}); }},
    {u"焊接钢管",
        [] { return pipes(u"welded_pipes.tsv"_s, u"公式=0.02466×厚度mm×(外径mm - 厚度mm)"_s); }},
    {u"无缝钢管", seamlessPipes},
    {u"钢塑复合管",
        [] {
            return pipes(
                u"galvanized_pipes.tsv"_s, u"钢塑复合管每米重量相对于镀锌钢管增加 3%"_s, 1.03);
        }},
    {u"常用型钢", commonSections},
    {u"无缝钢管绝热刷油",
        [] { return insulation({u"管径(mm)"_s}, u"insulation_seamless.tsv"_s, 0); }},
    {u"焊接钢管绝热刷油",
        [] {
            return insulation({u"直径(mm)"_s, u"管径(mm)"_s}, u"insulation_welded.tsv"_s, 1);
        }},
    {u"材料重量公式",
        [] {
            return listed({{u"材料名称", 100}, {u"计算公式", 200}, {u"备注", 120}},
                u"material_formulas.tsv"_s);
        }},
    {u"常用材料密度",
        [] {
            return listed(
                {{u"材料名称", 150}, {u"密度(g/cm3)", 150}, {u"备注", 100}}, u"densities.tsv"_s);
        }},
    {u"室内外镀锌钢管管件",
        [] {
            return listed({{u"管径", 60}, {u"室外管件单价(元)", 120}, {u"室内管件单价(元)", 120},
                              {u"备注", 120}},
                u"galvanized_fittings.tsv"_s, u"室内外镀锌钢管管件价格"_s);
        }},
    {u"室内外焊接钢管管件",
        [] {
            return listed({{u"管径", 60}, {u"室外管件单价(元)", 120}, {u"室内管件单价(元)", 120},
                              {u"备注", 120}},
                u"welded_fittings.tsv"_s, u"室内外焊接钢管管件价格"_s);
        }},
    {u"铸铁排水管管件",
        [] {
            return listed({{u"管径", 60}, {u"室内排水铸铁管件单价(元)", 180},
                              {u"柔性抗震铸铁管件单价(元)", 180}},
                u"castiron_fittings.tsv"_s, u"铸铁排水管管件价格"_s);
        }},
    {u"塑料管件信息价", plasticFittings},
};

const Topic *findTopic(const QString &name)
{
    for (const Topic &topic : kTopics) {
        if (name == QStringView(topic.name))
            return &topic;
    }
    return nullptr;
}

} // namespace

QStringList topicNames()
{
    QStringList names;
    for (const Topic &topic : kTopics)
        names.append(QString::fromUtf16(topic.name));
    return names;
}

std::optional<Table> topicTable(const QString &name)
{
    const Topic *topic = findTopic(name);
    if (!topic)
        return std::nullopt;
    return topic->make();
}

void fillGrid(grid::GridClass &grid, const Table &table)
{
    const int fixedRows = int(table.captions.size());
    const int columns = int(table.widths.size()) + 1;
    grid.beginUpdate();
    grid.clear();
    grid.setColumnCount(columns);
    grid.setRowCount(fixedRows + int(table.rows.size()));
    grid.setFixedRows(fixedRows);
    grid.setFixedColumns(1);
    grid.setColumnWidth(0, 20);
    for (int c = 1; c < columns; ++c)
        grid.setColumnWidth(c, table.widths.value(c - 1));
    for (int r = 0; r < fixedRows; ++r) {
        const QStringList &captions = table.captions[r];
        for (int c = 1; c < columns; ++c)
            grid.setText(c, r, captions.value(c - 1));
    }
    // A caption followed by an empty one spans both; with two caption rows, a caption
    // with nothing under it spans both rows.
    for (int c = 1; c < columns; ++c) {
        if (table.captions[0].value(c - 1).isEmpty())
            continue;
        const bool pair = c + 1 < columns && table.captions[0].value(c).isEmpty();
        const bool tall = fixedRows == 2 && table.captions[1].value(c - 1).isEmpty();
        if (pair || tall)
            grid.merge(QRect(c, 0, pair ? 2 : 1, tall ? 2 : 1));
    }
    for (int r = 0; r < int(table.rows.size()); ++r) {
        const QStringList &row = table.rows[r];
        for (int c = 1; c < columns; ++c) {
            const QString text = row.value(c - 1);
            grid.setText(c, fixedRows + r, text);
            if (text == u"-") // no figure: centred, where numbers stand right
                grid.setHAlign(QRect(c, fixedRows + r, 1, 1), grid::HAlign::Center);
        }
    }
    grid.endUpdate();
}

std::optional<PriceColumns> priceColumns(const QString &topic)
{
    if (topic == u"薄钢板" || topic == u"中厚钢板")
        return PriceColumns {2, 3, 4};
    if (topic == u"常用型钢")
        return PriceColumns {3, 4, 5};
    return std::nullopt;
}

QList<int> computePrices(grid::GridClass &grid, const QString &topic)
{
    QList<int> refused;
    const std::optional<PriceColumns> columns = priceColumns(topic);
    if (!columns)
        return refused;
    for (int row = grid.fixedRows(); row < grid.rowCount(); ++row) {
        const QString price = grid.text(columns->price, row).trimmed();
        QString unitPrice;
        if (!price.isEmpty()) {
            bool ok = false;
            const double value = price.toDouble(&ok);
            if (ok && std::isfinite(value) && value >= 0)
                unitPrice = number(grid.text(columns->weight, row).toDouble() * value, u"0.00");
            else
                refused.append(row);
        }
        grid.setText(columns->unitPrice, row, unitPrice);
    }
    return refused;
}

double roundBarWeight(double size)
{
    return size * 0.00617 * size;
}

double squareBarWeight(double size)
{
    return size * 0.00785 * size;
}

double plateWeight(double thickness)
{
    return thickness * 7.85;
}

double insulationVolume(double outer, double thickness)
{
    return (outer + thickness + 0.033 * thickness) * kHundredPi * (thickness + 0.033 * thickness);
}

double insulationArea(double outer, double thickness)
{
    if (thickness == 0)
        return outer * kHundredPi;
    return (outer + 2 * thickness + 0.05 * 2 * thickness + 0.0032 + 0.005) * kHundredPi;
}

QList<QStringList> dataRows(const QString &file)
{
    static const bool loaded = (initHandbookData(), true);
    Q_UNUSED(loaded);
    QList<QStringList> rows;
    QFile source(u":/handbook/"_s + file);
    if (!source.open(QIODevice::ReadOnly))
        return rows;
    const QString text = QString::fromUtf8(source.readAll());
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QStringView content = line.trimmed();
        if (content.isEmpty() || content.startsWith(u'#'))
            continue;
        QStringList fields;
        for (const QStringView field : line.split(u'\t'))
            fields.append(field.trimmed().toString());
        rows.append(fields);
    }
    return rows;
}

} // namespace handbook
