/*
 * Presents a CutPlanResult in three ways. fillPlanTable builds a grid for screen and print with an
 * SVG cutting drawing per pattern, exportPlan writes a workbook through TableWriter without the
 * drawings, and planTsv writes tab-separated text. The grid and the workbook share the text
 * helpers and the order of lines: for each group a heading, one row per pattern and a subtotal;
 * then the joints, the splices, the total, the purchase lines and the notes. kColumns is indexed
 * by the Plan*Column constants, so its order must match them. setUpPlanLayout sets the page for
 * printing the grid.
 */
#include "reports/PlanReport.h"

#include "grid/CellPainter.h"
#include "grid/GridClass.h"
#include "reports/CutPlan.h"
#include "reports/ReportLayout.h"
#include "reports/Workbook.h"

#include <QLocale>

#include <algorithm>
#include <array>

using namespace grid;

namespace reports {

namespace {

constexpr int kRowHeight = 21;
// Pattern rows are taller than kRowHeight so that they hold the drawing, which is kDrawingHeight
// high.
constexpr int kPatternRowHeight = 30;
// Size of each SVG drawing; the drawing column is 8 pixels wider than it.
constexpr int kDrawingWidth = 300;
constexpr int kDrawingHeight = 24;
const QColor kGroupColor(0xdd, 0xeb, 0xf7);
const QColor kSubtotalColor(0xff, 0xff, 0xe1);
const QColor kTotalColor(Qt::cyan);

// One column of the plan table: its caption, its width in pixels, its alignment and whether its
// text wraps.
struct TableColumn
{
    const char16_t *caption;
    int width;
    HAlign align;
    bool wrap;
};

constexpr std::array<TableColumn, PlanColumnCount> kColumns {{
    {u"原材长度(mm)", 92, HAlign::Right, false},
    {u"根数", 50, HAlign::Right, false},
    {u"每根切成(mm)", 170, HAlign::Left, true},
    {u"编号 构件", 200, HAlign::Left, true},
    {u"余料(mm)", 60, HAlign::Right, false},
    {u"余料处理", 60, HAlign::Center, false},
    {u"切割示意", kDrawingWidth + 8, HAlign::Center, false},
}};

QString kg(double value)
{
    // The C locale always writes '.' and no group separators, whatever the system locale; one
    // decimal place.
    return QLocale::c().toString(value, 'f', 1);
}

QString percent(double value)
{
    // Two decimal places, so 3.456 gives "3.46%".
    return QString::number(value, 'f', 2) + u'%';
}

QString barsText(const std::map<int, long long> &bars, QChar times, const QString &joiner)
{
    // Items follow the map's ascending lengths: {6000: 3, 12000: 8} with '×' and "、" gives
    // "6000×3、12000×8".
    QStringList items;
    for (const auto &[length, count] : bars)
        items << QString::number(length) + times + QString::number(count);
    return items.join(joiner);
}

// "5950x2+1200": the pieces of one bar, longest first.
QString piecesText(const plan::Pattern &pattern, const QString &times, const QString &plus)
{
    // A cut of one piece shows its length alone, without the times sign.
    QStringList items;
    for (const plan::Cut &cut : pattern.cuts)
        items << QString::number(cut.length)
                + (cut.count > 1 ? times + QString::number(cut.count) : QString());
    return items.join(plus);
}

QString pieceOwner(const QString &mark, const QString &member)
{
    // Joined with a space only when both parts are present; both empty gives an empty text.
    QString owner = mark;
    if (!member.isEmpty())
        owner += (owner.isEmpty() ? QString() : QStringLiteral(" ")) + member;
    return owner;
}

QString jointOwner(const PlanPiece &piece)
{
    // The sheet row is appended, so mark "1", member "KL1" and row 5 give "1 KL1（第5行）".
    return pieceOwner(piece.mark, piece.member) + QStringLiteral("（第%1行）").arg(piece.row);
}

constexpr char16_t kJointHeading[] = u"需要接头的钢筋（长于最长的原材，未列入切割）";

QString headingLine(const PlanGroupResult &group)
{
    // Stock used and the lower bound are held in millimetres and shown in metres to three places.
    // The proven tag is added only when the plan is marked proven.
    return groupName(group.grade, group.diameter)
        + QStringLiteral("  共 %1 件，%2 种切法；用原材 %3 m，理论下限 %4 m")
              .arg(group.pieces)
              .arg(group.plan.patterns.size())
              .arg(QLocale::c().toString(group.plan.stockUsed / 1000.0, 'f', 3))
              .arg(QLocale::c().toString(group.plan.lpBound / 1000.0, 'f', 3))
        + (group.plan.proven ? QStringLiteral("（已证最优）") : QString());
}

QString piecesCell(const plan::Pattern &pattern)
{
    return piecesText(pattern, QStringLiteral("×"), QStringLiteral(" + "));
}

// Each length of the pattern with the rows its pieces come from: "6000：1 KL1×2".
QString sourcesCell(const PlanGroupResult &group, size_t p)
{
    const plan::Pattern &pattern = group.plan.patterns[p];
    QStringList owners;
    // The bound on sources leaves the cell empty when the pattern has no source list. A source
    // with neither mark nor member is named by its row.
    for (size_t c = 0; c < pattern.cuts.size() && p < group.sources.size(); ++c) {
        QStringList from;
        for (const PieceSource &source : group.sources[p][c]) {
            const QString owner = pieceOwner(source.mark, source.member);
            from << (owner.isEmpty() ? QStringLiteral("第%1行").arg(source.row) : owner)
                    + QStringLiteral("×") + QString::number(source.count);
        }
        owners << QString::number(pattern.cuts[c].length) + QStringLiteral("：")
                + from.join(QStringLiteral("，"));
    }
    return owners.join(u'\n');
}

// The stock of a pattern: its length, or "余料 6500" for offcuts of the yard.
QString stockCell(const plan::Pattern &pattern)
{
    // A bar taken from the yard's offcuts is labelled as such; new stock shows its length alone.
    return pattern.yard ? QStringLiteral("余料 %1").arg(pattern.stock)
                        : QString::number(pattern.stock);
}

QString offcutUse(const plan::Pattern &pattern)
{
    // No offcut gives an empty cell; otherwise the offcut is marked as kept or as waste.
    return pattern.offcut == 0 ? QString()
        : pattern.kept         ? QStringLiteral("保留")
                               : QStringLiteral("废料");
}

QString subtotalLine(const PlanGroupResult &group)
{
    // The part about yard offcuts appears only when the group used some.
    return QStringLiteral(
        "小计：原材 %1 根%2；需用 %3 kg，原材 %4 kg，保留余料 %5 kg，废料 %6 kg（%7）")
        .arg(barsText(group.barsPerStock, u'×', QStringLiteral("、")),
            group.yardBars.empty()
                ? QString()
                : QStringLiteral("，库存余料 %1 根（%2 kg）")
                      .arg(barsText(group.yardBars, u'×', QStringLiteral("、")),
                          kg(group.yardKg())),
            kg(group.neededKg()), kg(group.stockKg()), kg(group.keptKg()), kg(group.wasteKg()),
            percent(group.wastePercent()));
}

constexpr char16_t kPurchaseHeading[] = u"采购原材（新原材，按等级和直径）";
constexpr char16_t kSpliceHeading[] = u"接长的钢筋（分段切割，各段已列入上表）";

// What to buy, a line per group: "Φ20：12000 mm × 8 根 236.8 kg；合计 236.8 kg".
QStringList purchaseLines(const CutPlanResult &result)
{
    QStringList lines;
    for (const PlanGroupResult &group : result.groups) {
        // Groups that used no new stock bars get no purchase line.
        if (group.barsPerStock.empty())
            continue;
        QStringList items;
        for (const auto &[stock, bars] : group.barsPerStock) {
            // The weight is stock mm × bars / 1000 × kg/m: 12000 mm × 8 bars at 2.466 kg/m gives
            // 96 m × 2.466 = 236.7 kg.
            items << QStringLiteral("%1 mm × %2 根 %3 kg")
                         .arg(stock)
                         .arg(bars)
                         .arg(kg(double(stock) * double(bars) / 1000.0 * group.unitWeight));
        }
        lines << groupName(group.grade, group.diameter) + QStringLiteral("：")
                + items.join(QStringLiteral("，")) + QStringLiteral("；合计 ")
                + kg(group.stockKg()) + QStringLiteral(" kg");
    }
    return lines;
}

// A line per joined bar: "Φ20 KL1（第1行）20800 mm × 2：12000 + 9600，搭接 800 mm".
QStringList spliceLines(const CutPlanResult &result)
{
    QStringList lines;
    for (const SplicedPiece &s : result.spliced) {
        QStringList segments;
        for (const int segment : s.splice.segments)
            segments << QString::number(segment);
        // A lap above 0 is written with its length; otherwise the joint is written with the other
        // wording.
        lines << result.groupNames.value(s.group) + QStringLiteral(" ") + jointOwner(s.piece)
                + QStringLiteral(" %1 mm × %2：").arg(s.piece.length).arg(s.piece.count)
                + segments.join(QStringLiteral(" + "))
                + (s.splice.lap > 0 ? QStringLiteral("，搭接 %1 mm").arg(s.splice.lap)
                                    : QStringLiteral("，机械连接"));
    }
    return lines;
}


QString totalLine(const CutPlanResult &result)
{
    return QStringLiteral("合计：%1 件；需用 %2 kg，原材 %3 kg，保留余料 %4 kg，废料 %5 kg（%6）")
        .arg(QString::number(result.pieces()), kg(result.neededKg()), kg(result.stockKg()),
            kg(result.keptKg()), kg(result.wasteKg()), percent(result.wastePercent()));
}

// What the table says below the total: rows left out, a cancelled plan, groups not planned.
QStringList notes(const CutPlanResult &result)
{
    QStringList lines;
    if (result.markedRows > 0 || result.faultyRows > 0) {
        lines << QStringLiteral("未计入：%1 行汇总行，%2 行有错误的行")
                     .arg(result.markedRows)
                     .arg(result.faultyRows);
    }
    if (result.cancelled)
        lines << QStringLiteral("计算已取消，以上只是已完成的部分");
    // Each non-empty line of the error text becomes its own note.
    for (const QString &error : result.error.split(u'\n', Qt::SkipEmptyParts))
        lines << QStringLiteral("无法优化：") + error;
    return lines;
}

// A bar as a strip divided into its pieces, the offcut last; lengths written where they fit.
QByteArray patternDrawing(const plan::Pattern &pattern, int kerf)
{
    // Millimetres to SVG units across the width less one unit on each side. A 12000 mm stock gives
    // 298 / 12000 ≈ 0.0248, so a 6000 mm piece is 149 wide. max(1, …) keeps a zero stock from
    // dividing by zero.
    const double scale = double(kDrawingWidth - 2) / double(std::max(1, pattern.stock));
    QString svg
        = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                         "viewBox=\"0 0 %1 %2\">")
              .arg(kDrawingWidth)
              .arg(kDrawingHeight);
    const double top = 3, height = kDrawingHeight - 6;
    auto box = [&](double x, double width, const char *fill, const QString &label) {
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\" "
                              "stroke=\"#000\" stroke-width=\"0.6\"/>")
                   .arg(x, 0, 'f', 2)
                   .arg(top)
                   .arg(std::max(0.5, width), 0, 'f', 2)
                   .arg(height)
                   .arg(QLatin1String(fill));
        // A label needs 6 units per character plus 4, so "6000" needs 28 units, about 1128 mm of a
        // 12000 mm bar.
        if (!label.isEmpty() && width >= 6.0 * double(label.size()) + 4) {
            svg += QStringLiteral("<text x=\"%1\" y=\"%2\" font-family=\"sans-serif\" "
                                  "font-size=\"9\" text-anchor=\"middle\">%3</text>")
                       .arg(x + width / 2, 0, 'f', 2)
                       .arg(top + height / 2 + 3.2, 0, 'f', 2)
                       .arg(label);
        }
    };
    double x = 1;
    int index = 0;
    for (const plan::Cut &cut : pattern.cuts) {
        // Each repeated piece is its own box, with the fill alternating by a running index so that
        // neighbours stay apart, and a kerf gap follows each piece.
        for (int i = 0; i < cut.count; ++i, ++index) {
            const double width = cut.length * scale;
            box(x, width, index % 2 ? "#b4d5f0" : "#d6e9f8", QString::number(cut.length));
            x += width + kerf * scale;
        }
    }
    // The offcut is placed against the right end rather than after the last piece, so it ends at
    // the edge however the kerf gaps add up.
    if (pattern.offcut > 0) {
        const double width = pattern.offcut * scale;
        box(kDrawingWidth - 1 - width, width, pattern.kept ? "#cdebc0" : "#d9d9d9",
            QString::number(pattern.offcut));
    }
    svg += QStringLiteral("</svg>");
    return svg.toUtf8();
}

// The rows of the table below its captions, drawings left out: lengths and counts as
// numbers, the rest as text.
void writePlanRows(TableWriter &sheet, const CutPlanResult &result)
{
    using Look = TableWriter::Look;
    // Same order and texts as fillPlanTable. Yard stock goes in as text because it carries a
    // label; other stock lengths go in as numbers.
    for (const PlanGroupResult &group : result.groups) {
        sheet.line(headingLine(group), Look::Bold);
        for (size_t p = 0; p < group.plan.patterns.size(); ++p) {
            const plan::Pattern &pattern = group.plan.patterns[p];
            sheet.nextRow();
            if (pattern.yard)
                sheet.text(PlanStockColumn, stockCell(pattern), Look::Wrapped);
            else
                sheet.number(PlanStockColumn, pattern.stock);
            sheet.number(PlanBarsColumn, double(pattern.times));
            sheet.text(PlanPiecesColumn, piecesCell(pattern), Look::Wrapped);
            sheet.text(PlanSourcesColumn, sourcesCell(group, p), Look::Wrapped);
            sheet.number(PlanOffcutColumn, pattern.offcut);
            sheet.text(PlanOffcutUseColumn, offcutUse(pattern), Look::Wrapped);
        }
        sheet.line(subtotalLine(group));
    }
    if (!result.tooLong.empty()) {
        sheet.line(QString::fromUtf16(kJointHeading), Look::Bold);
        for (const auto &[group, piece] : result.tooLong) {
            sheet.nextRow();
            sheet.text(PlanStockColumn, result.groupNames.value(group), Look::Wrapped);
            sheet.number(PlanBarsColumn, double(piece.count));
            sheet.text(PlanPiecesColumn, QString::number(piece.length), Look::Wrapped);
            sheet.text(PlanSourcesColumn, jointOwner(piece), Look::Wrapped);
        }
    }
    if (!result.spliced.empty()) {
        sheet.line(QString::fromUtf16(kSpliceHeading), Look::Bold);
        for (const QString &text : spliceLines(result))
            sheet.line(text);
    }
    sheet.line(totalLine(result), Look::Bold);
    if (const QStringList buy = purchaseLines(result); !buy.isEmpty()) {
        sheet.line(QString::fromUtf16(kPurchaseHeading), Look::Bold);
        for (const QString &text : buy)
            sheet.line(text);
    }
    for (const QString &note : notes(result))
        sheet.line(note);
}

} // namespace

QString planTsv(const CutPlanResult &result)
{
    QString out;
    const QChar tab(u'\t');
    // One line per pattern without a prefix, then records whose first field is a '#' tag. ASCII
    // 'x' and '+' replace the signs used in the table.
    for (const PlanGroupResult &group : result.groups) {
        for (const plan::Pattern &pattern : group.plan.patterns) {
            out += group.grade + tab + group.diameter + tab + QString::number(pattern.stock) + tab
                + QString::number(pattern.times) + tab
                + piecesText(pattern, QStringLiteral("x"), QStringLiteral("+")) + tab
                + QString::number(pattern.offcut) + tab
                + (pattern.kept ? QStringLiteral("kept") : QStringLiteral("waste")) + tab
                + (pattern.yard ? QStringLiteral("yard") : QStringLiteral("new")) + u'\n';
        }
    }
    for (const auto &[group, piece] : result.tooLong) {
        out += QStringLiteral("# joint") + tab + result.groupNames.value(group) + tab
            + QStringLiteral("row %1").arg(piece.row) + tab + piece.mark + tab + piece.member + tab
            + QString::number(piece.length) + tab + QString::number(piece.count) + u'\n';
    }
    for (const PlanGroupResult &group : result.groups) {
        out += QStringLiteral("# group") + tab + group.grade + tab + group.diameter + tab
            + QStringLiteral("pieces %1").arg(group.pieces) + tab + QStringLiteral("bars ")
            + barsText(group.barsPerStock, u'x', QStringLiteral(",")) + tab
            + QStringLiteral("needed %1 kg").arg(kg(group.neededKg())) + tab
            + QStringLiteral("stock %1 kg").arg(kg(group.stockKg())) + tab
            + QStringLiteral("kept %1 kg").arg(kg(group.keptKg())) + tab
            + QStringLiteral("waste %1 kg %2")
                  .arg(kg(group.wasteKg()), percent(group.wastePercent()))
            + u'\n';
    }
    for (const SplicedPiece &s : result.spliced) {
        QStringList segments;
        for (const int segment : s.splice.segments)
            segments << QString::number(segment);
        out += QStringLiteral("# splice") + tab + s.piece.mark + tab
            + QString::number(s.piece.length) + tab + segments.join(u'+') + tab
            + QString::number(s.splice.lap) + u'\n';
    }
    for (const PlanGroupResult &group : result.groups) {
        for (const auto &[stock, bars] : group.barsPerStock) {
            out += QStringLiteral("# buy") + tab + group.grade + tab + group.diameter + tab
                + QString::number(stock) + tab + QString::number(bars) + tab
                + kg(double(stock) * double(bars) / 1000.0 * group.unitWeight) + u'\n';
        }
    }
    out += QStringLiteral("# total") + tab + QStringLiteral("pieces %1").arg(result.pieces()) + tab
        + QStringLiteral("needed %1 kg").arg(kg(result.neededKg())) + tab
        + QStringLiteral("stock %1 kg").arg(kg(result.stockKg())) + tab
        + QStringLiteral("kept %1 kg").arg(kg(result.keptKg())) + tab
        + QStringLiteral("waste %1 kg %2").arg(kg(result.wasteKg()), percent(result.wastePercent()))
        + u'\n';
    if (result.markedRows > 0 || result.faultyRows > 0) {
        out += QStringLiteral("# left out\t%1 summary rows\t%2 rows with errors\n")
                   .arg(result.markedRows)
                   .arg(result.faultyRows);
    }
    if (result.cancelled)
        out += QStringLiteral("# cancelled\n");
    for (const QString &line : result.error.split(u'\n', Qt::SkipEmptyParts))
        out += QStringLiteral("# error\t") + line + u'\n';
    return out;
}

void fillPlanTable(GridClass &table, const CutPlanResult &result, PlanProgress *progress)
{
    long long patterns = 0;
    for (const PlanGroupResult &group : result.groups)
        patterns += qsizetype(group.plan.patterns.size());
    // Placing a pattern and fitting its row take about as long as each other.
    const int steps = int(std::min<long long>(patterns, 1 << 29));
    // The first half of the progress is placing the patterns, and the second is fitting the row
    // heights.
    if (progress) {
        progress->done = 0;
        progress->total = 2 * steps;
        progress->filling = true;
    }
    int placed = 0;
    // Every change up to endUpdate is batched, so the two calls must stay paired on every path.
    table.beginUpdate();
    table.clear();
    table.setColumnCount(PlanColumnCount);
    // Row 0 holds the captions and stays fixed while scrolling.
    table.setRowCount(1);
    table.setFixedRows(1);
    table.setFixedColumns(0);
    table.setDefaultRowHeight(kRowHeight);
    for (int c = 0; c < PlanColumnCount; ++c) {
        CellStyle style;
        style.hAlign = kColumns[c].align;
        style.wrap = kColumns[c].wrap;
        table.setColumnStyle(c, style);
        table.setColumnWidth(c, kColumns[c].width);
        table.setText(c, 0, QString::fromUtf16(kColumns[c].caption));
    }
    // A line across the whole table: group headings, totals, notes.
    auto line = [&table](const QString &text, const QColor &color, bool bold) {
        const int row = table.rowCount();
        table.insertRows(row, 1);
        const QRect area(0, row, PlanColumnCount, 1);
        table.merge(area);
        table.setText(0, row, text);
        table.setBackground(area, color);
        table.setHAlign(area, HAlign::Left);
        if (bold)
            table.changeStyle(area, [](CellStyle &s) { s.bold = true; });
    };
    auto newRow = [&table] {
        const int row = table.rowCount();
        table.insertRows(row, 1);
        return row;
    };
    for (const PlanGroupResult &group : result.groups) {
        line(headingLine(group), kGroupColor, true);
        for (size_t p = 0; p < group.plan.patterns.size(); ++p) {
            const plan::Pattern &pattern = group.plan.patterns[p];
            const int row = newRow();
            table.setRowHeight(row, kPatternRowHeight);
            table.setText(PlanStockColumn, row, stockCell(pattern));
            table.setText(PlanBarsColumn, row, QString::number(pattern.times));
            table.setText(PlanPiecesColumn, row, piecesCell(pattern));
            table.setText(PlanSourcesColumn, row, sourcesCell(group, p));
            table.setText(PlanOffcutColumn, row, QString::number(pattern.offcut));
            table.setText(PlanOffcutUseColumn, row, offcutUse(pattern));
            // Each pattern adds its own picture, and the cell must become an image cell to show
            // it.
            const int picture = table.addPicture(patternDrawing(pattern, result.kerf));
            table.setKind(QRect(PlanDrawingColumn, row, 1, 1), CellKind::Image);
            table.setCellPicture(PlanDrawingColumn, row, picture);
            // Progress is updated every 256 patterns; min keeps it within steps when the count
            // exceeded the cap.
            if (progress && ++placed % 256 == 0)
                progress->done = std::min(placed, steps);
        }
        line(subtotalLine(group), kSubtotalColor, false);
    }
    if (!result.tooLong.empty()) {
        line(QString::fromUtf16(kJointHeading), kGroupColor, true);
        for (const auto &[group, piece] : result.tooLong) {
            const int row = newRow();
            table.setText(PlanStockColumn, row, result.groupNames.value(group));
            table.setText(PlanBarsColumn, row, QString::number(piece.count));
            table.setText(PlanPiecesColumn, row, QString::number(piece.length));
            table.setText(PlanSourcesColumn, row, jointOwner(piece));
        }
    }
    if (!result.spliced.empty()) {
        line(QString::fromUtf16(kSpliceHeading), kGroupColor, true);
        for (const QString &text : spliceLines(result))
            line(text, Qt::white, false);
    }
    line(totalLine(result), kTotalColor, true);
    if (const QStringList buy = purchaseLines(result); !buy.isEmpty()) {
        line(QString::fromUtf16(kPurchaseHeading), kGroupColor, true);
        for (const QString &text : buy)
            line(text, Qt::white, false);
    }
    for (const QString &note : notes(result))
        line(note, Qt::white, false);
    // Rows below the caption, fitted in chunks of 512 so that progress can move between chunks.
    // With 1200 rows the chunks are 1–512, 513–1024 and 1025–1200, and each reports the rows
    // before its own start.
    const int rows = table.rowCount() - 1;
    constexpr int kChunk = 512;
    for (int first = 1; first <= rows; first += kChunk) {
        fitRowHeights(table, first, std::min(rows, first + kChunk - 1), kRowHeight);
        if (progress)
            progress->done = steps + int(qint64(steps) * (first - 1) / std::max(1, rows));
    }
    if (progress)
        progress->done = 2 * steps;
    table.endUpdate();
}

void setUpPlanLayout(ReportLayout &layout, const GridClass &table, const QString &project)
{
    // A landscape page with 12 mm top and side margins.
    setUpTableReport(layout, table, project,
        {.name = QStringLiteral("钢筋断料优化表"),
            .orientation = QPageLayout::Landscape,
            .marginTop = 12,
            .marginLeft = 12,
            .marginRight = 12,
            .range = PrintRange {1, 0, -1, 1, 0},
            .pageNumberColumn = 2});
}

bool exportPlan(const CutPlanResult &result, const QString &path, QString *error,
    const std::vector<int> &widths)
{
    // writeWorkbook calls this with the open workbook. A width passed in overrides the caption's
    // width for its column, and columns from the drawing column on are left out.
    const auto fill = [&](lxw_workbook *workbook, QString *why) {
        // The drawings stay in the printed table.
        std::vector<TableWriter::Column> columns;
        for (int c = 0; c < PlanDrawingColumn; ++c) {
            columns.push_back({QString::fromUtf16(kColumns[c].caption),
                size_t(c) < widths.size() ? widths[size_t(c)] : kColumns[c].width});
        }
        TableWriter sheet(workbook, columns);
        writePlanRows(sheet, result);
        // A failure is reported through why, which writeWorkbook passes on as error.
        return sheet.finish(why);
    };
    return writeWorkbook(path, fill, error);
}

} // namespace reports
