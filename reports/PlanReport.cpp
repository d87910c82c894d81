#include "reports/PlanReport.h"

#include "calc/Decimal.h"
#include "grid/CellPainter.h"
#include "grid/GridClass.h"
#include "reports/CutPlan.h"
#include "reports/ReportLayout.h"
#include "reports/Workbook.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <optional>

using namespace grid;

namespace reports {

namespace {

constexpr int kRowHeight = 21;
constexpr int kPatternRowHeight = 30;
constexpr int kDrawingWidth = 300;
constexpr int kDrawingHeight = 24;
const QColor kGroupColor(0xdd, 0xeb, 0xf7);
const QColor kSubtotalColor(0xff, 0xff, 0xe1);
const QColor kTotalColor(Qt::cyan);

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

std::optional<double> numberIn(QStringView text)
{
    const auto value = calc::parseDecimal(text.trimmed());
    return value ? std::optional<double>(double(*value)) : std::nullopt;
}

QString kg(double value)
{
    return QLocale::c().toString(value, 'f', 1);
}

QString percent(double value)
{
    return QString::number(value, 'f', 2) + u'%';
}

QString barsText(const std::map<int, long long> &bars, QChar times, const QString &joiner)
{
    QStringList items;
    for (const auto &[length, count] : bars)
        items << QString::number(length) + times + QString::number(count);
    return items.join(joiner);
}

// "5950x2+1200": the pieces of one bar, longest first.
QString piecesText(const plan::Pattern &pattern, const QString &times, const QString &plus)
{
    QStringList items;
    for (const plan::Cut &cut : pattern.cuts)
        items << QString::number(cut.length)
                + (cut.count > 1 ? times + QString::number(cut.count) : QString());
    return items.join(plus);
}

QString pieceOwner(const QString &mark, const QString &member)
{
    QString owner = mark;
    if (!member.isEmpty())
        owner += (owner.isEmpty() ? QString() : QStringLiteral(" ")) + member;
    return owner;
}

// A bar as a strip divided into its pieces, the offcut last; lengths written where they fit.
QByteArray patternDrawing(const plan::Pattern &pattern, int kerf)
{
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
        for (int i = 0; i < cut.count; ++i, ++index) {
            const double width = cut.length * scale;
            box(x, width, index % 2 ? "#b4d5f0" : "#d6e9f8", QString::number(cut.length));
            x += width + kerf * scale;
        }
    }
    if (pattern.offcut > 0) {
        const double width = pattern.offcut * scale;
        box(kDrawingWidth - 1 - width, width, pattern.kept ? "#cdebc0" : "#d9d9d9",
            QString::number(pattern.offcut));
    }
    svg += QStringLiteral("</svg>");
    return svg.toUtf8();
}

} // namespace

QString planTsv(const CutPlanResult &result)
{
    QString out;
    const QChar tab(u'\t');
    for (const PlanGroupResult &group : result.groups) {
        for (const plan::Pattern &pattern : group.plan.patterns) {
            out += group.grade + tab + group.diameter + tab + QString::number(pattern.stock) + tab
                + QString::number(pattern.times) + tab
                + piecesText(pattern, QStringLiteral("x"), QStringLiteral("+")) + tab
                + QString::number(pattern.offcut) + tab
                + (pattern.kept ? QStringLiteral("kept") : QStringLiteral("waste")) + u'\n';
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

void fillPlanTable(GridClass &table, const CutPlanResult &result)
{
    table.beginUpdate();
    table.clear();
    table.setColumnCount(PlanColumnCount);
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
        return row;
    };
    const QString times = QStringLiteral("×");
    for (const PlanGroupResult &group : result.groups) {
        line(groupName(group.grade, group.diameter)
                + QStringLiteral("  共 %1 件，%2 种切法；用原材 %3 m，理论下限 %4 m")
                      .arg(group.pieces)
                      .arg(group.plan.patterns.size())
                      .arg(QLocale::c().toString(group.plan.stockUsed / 1000.0, 'f', 3))
                      .arg(QLocale::c().toString(group.plan.lpBound / 1000.0, 'f', 3)),
            kGroupColor, true);
        for (size_t p = 0; p < group.plan.patterns.size(); ++p) {
            const plan::Pattern &pattern = group.plan.patterns[p];
            const int row = table.rowCount();
            table.insertRows(row, 1);
            table.setRowHeight(row, kPatternRowHeight);
            table.setText(PlanStockColumn, row, QString::number(pattern.stock));
            table.setText(PlanBarsColumn, row, QString::number(pattern.times));
            table.setText(PlanPiecesColumn, row, piecesText(pattern, times, QStringLiteral(" + ")));
            QStringList owners;
            for (size_t c = 0; c < pattern.cuts.size() && p < group.sources.size(); ++c) {
                QStringList from;
                for (const PieceSource &source : group.sources[p][c]) {
                    const QString owner = pieceOwner(source.mark, source.member);
                    from << (owner.isEmpty() ? QStringLiteral("第%1行").arg(source.row) : owner)
                            + times + QString::number(source.count);
                }
                owners << QString::number(pattern.cuts[c].length) + QStringLiteral("：")
                        + from.join(QStringLiteral("，"));
            }
            table.setText(PlanSourcesColumn, row, owners.join(u'\n'));
            table.setText(PlanOffcutColumn, row, QString::number(pattern.offcut));
            table.setText(PlanOffcutUseColumn, row,
                pattern.offcut == 0 ? QString()
                    : pattern.kept  ? QStringLiteral("保留")
                                    : QStringLiteral("废料"));
            const int picture = table.addPicture(patternDrawing(pattern, 0));
            table.setKind(QRect(PlanDrawingColumn, row, 1, 1), CellKind::Image);
            table.setCellPicture(PlanDrawingColumn, row, picture);
        }
        line(QStringLiteral(
                 "小计：原材 %1 根；需用 %2 kg，原材 %3 kg，保留余料 %4 kg，废料 %5 kg（%6）")
                 .arg(barsText(group.barsPerStock, u'×', QStringLiteral("、")),
                     kg(group.neededKg()), kg(group.stockKg()), kg(group.keptKg()),
                     kg(group.wasteKg()), percent(group.wastePercent())),
            kSubtotalColor, false);
    }
    if (!result.tooLong.empty()) {
        line(QStringLiteral("需要接头的钢筋（长于最长的原材，未列入切割）"), kGroupColor, true);
        for (const auto &[group, piece] : result.tooLong) {
            const int row = table.rowCount();
            table.insertRows(row, 1);
            table.setText(PlanStockColumn, row, result.groupNames.value(group));
            table.setText(PlanBarsColumn, row, QString::number(piece.count));
            table.setText(PlanPiecesColumn, row, QString::number(piece.length));
            table.setText(PlanSourcesColumn, row,
                pieceOwner(piece.mark, piece.member) + QStringLiteral("（第%1行）").arg(piece.row));
        }
    }
    line(QStringLiteral("合计：%1 件；需用 %2 kg，原材 %3 kg，保留余料 %4 kg，废料 %5 kg（%6）")
             .arg(QString::number(result.pieces()), kg(result.neededKg()), kg(result.stockKg()),
                 kg(result.keptKg()), kg(result.wasteKg()), percent(result.wastePercent())),
        kTotalColor, true);
    if (result.markedRows > 0 || result.faultyRows > 0) {
        line(QStringLiteral("未计入：%1 行汇总行，%2 行有错误的行")
                 .arg(result.markedRows)
                 .arg(result.faultyRows),
            Qt::white, false);
    }
    if (result.cancelled)
        line(QStringLiteral("计算已取消，以上只是已完成的部分"), Qt::white, false);
    for (const QString &error : result.error.split(u'\n', Qt::SkipEmptyParts))
        line(QStringLiteral("无法优化：") + error, Qt::white, false);
    fitRowHeights(table, 1, table.rowCount() - 1, kRowHeight);
    table.endUpdate();
}

void setUpPlanLayout(ReportLayout &layout, const GridClass &table, const QString &project)
{
    layout.setGrid(&table);
    layout.documentName = QStringLiteral("钢筋断料优化表");
    layout.paper = QPageSize(QPageSize::A4);
    layout.orientation = QPageLayout::Landscape;
    layout.marginTop = 12;
    layout.marginLeft = 12;
    layout.marginRight = 12;
    layout.marginBottom = 10;
    layout.headerHeight = 20;
    layout.footerHeight = 8;
    layout.range = PrintRange {1, 0, -1, 1, 0};
    layout.extendToPageHeight = false;
    layout.fitToPageWidth = true;
    layout.monochrome = false;
    QFont title(QStringLiteral("黑体"));
    title.setPixelSize(19);
    layout.titles = {ReportTitle {QStringLiteral("钢筋断料优化表"), title, 0, Qt::AlignHCenter}};
    QFont font(table.defaultFontName());
    font.setPointSize(std::max(1, table.defaultFontSize()));
    layout.header = {
        PageLine {QStringLiteral("工程名称：") + project, Qt::AlignLeft, 4, 0, font},
        PageLine {QStringLiteral("第&[Page]页 共&[Pages]页"), Qt::AlignRight, 4, 2, font},
    };
    layout.footer.clear();
}

bool exportPlan(const GridClass &table, const QString &path, QString *error)
{
    const auto fill = [&table](lxw_workbook *workbook, QString *why) {
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Sheet1");
        lxw_format *bold = workbook_add_format(workbook);
        lxw_format *wrap = workbook_add_format(workbook);
        if (!sheet || !bold || !wrap) {
            *why = QString::fromUtf8(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
            return false;
        }
        format_set_bold(bold);
        format_set_text_wrap(wrap);
        format_set_align(wrap, LXW_ALIGN_VERTICAL_TOP);
        // The drawings stay in the printed table.
        const int columns = PlanDrawingColumn;
        for (int c = 0; c < columns; ++c) {
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                workbookColumnWidth(table.columnWidth(c)), nullptr);
        }
        for (int r = 0; r < table.rowCount(); ++r) {
            const QRect merged = table.mergedRangeAt(0, r);
            if (!merged.isEmpty()) {
                const QByteArray text = table.text(0, r).toUtf8();
                const lxw_error fault = worksheet_merge_range(sheet, lxw_row_t(r), 0, lxw_row_t(r),
                    lxw_col_t(columns - 1), text.constData(),
                    table.style(0, r).bold ? bold : nullptr);
                if (fault != LXW_NO_ERROR) {
                    *why = QString::fromUtf8(lxw_strerror(fault));
                    return false;
                }
                continue;
            }
            const bool caption = r < table.fixedRows();
            for (int c = 0; c < columns; ++c) {
                const QString text = table.text(c, r);
                bool written = true;
                const bool numeric = c == PlanBarsColumn || c == PlanOffcutColumn
                    || (c == PlanStockColumn && !text.isEmpty() && text[0].isDigit());
                if (const auto n = numberIn(text); !caption && numeric && n)
                    written = writeNumber(sheet, r, c, *n, nullptr, why);
                else if (!text.isEmpty())
                    written = writeText(sheet, r, c, text, caption ? bold : wrap, why);
                if (!written)
                    return false;
            }
        }
        return true;
    };
    return writeWorkbook(path, fill, error);
}

} // namespace reports
