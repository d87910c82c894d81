/*
 * Gets a bar list sheet ready for printing. prepareBarListReport runs the steps in order: an
 * optional recalculation, layOutTitles for the title, header and footer, preparePrintCopy for a
 * trimmed print copy, then applyPageSettings for both the layout and the copy, and only then
 * setGrid. layOutTitles gives the header and footer lines the sheet's font, and applyPageSettings
 * then replaces it with the page settings' content font, so that step has to come after
 * layOutTitles. replaceOutsideComments leaves "*" and "/" alone inside square-bracket comments in
 * the formula and bars-per-member columns.
 */
#include "reports/BarListReport.h"

#include "barlist/Columns.h"
#include "barlist/Progress.h"
#include "document/Document.h"
#include "grid/GridClass.h"
#include "settings/AppOptions.h"

#include <QFontMetrics>

using namespace barlist;
using namespace grid;

namespace reports {

namespace {

constexpr int kCaptionFontPoints = 14;
// Subtracted from a column's width before a wrapped caption is measured, and added back to the
// measured height as a margin.
constexpr int kCaptionPadding = 4;
// Rows between two reports of progress, each letting the windows paint.
constexpr int kProgressStep = 4096;

// A row counts as filled if any cell has text, or is an image cell whose picture index is 0 or
// more; an image cell with a negative index counts as empty.
bool rowIsEmpty(const GridClass &grid, int row)
{
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (!grid.textView(c, row).isEmpty())
            return false;
        if (grid.kind(c, row) == CellKind::Image && grid.cellPicture(c, row) >= 0)
            return false;
    }
    return true;
}

PageLine line(
    const QString &caption, Qt::Alignment alignment, int row, int column, const QFont &font)
{
    return PageLine {caption, alignment, row, column, font};
}

} // namespace

// Scans from the end: each "]" raises the depth and each "[" lowers it, so only depth 0 is outside
// comments. Example: "a*[b*c]*d" with '*' to '×' gives "a×[b*c]×d". A "]" with no "[" before it
// keeps the depth above 0 for everything to its left, so "a*b]" is left unchanged.
QString replaceOutsideComments(const QString &text, QChar from, QChar to)
{
    QString out = text;
    int depth = 0;
    // From the end, so that a comment is entered at its "]".
    for (qsizetype i = out.size() - 1; i >= 0; --i) {
        const QChar c = out[i];
        if (c == u']')
            ++depth;
        else if (c == u'[')
            depth = std::max(0, depth - 1); // a "[" that nothing closes opens no comment
        else if (c == from && depth == 0)
            out[i] = to;
    }
    return out;
}

// applyPageSettings later overwrites the orientation, bold border and page-height flag, and
// overwrites lineTwips when the settings give a positive value.
void setUpBarListLayout(ReportLayout &layout)
{
    layout.documentName = QString::fromUtf16(DefaultDocumentName);
    layout.paper = QPageSize(QPageSize::A4);
    layout.orientation = QPageLayout::Landscape;
    layout.range = PrintRange {1, 1, -1, 1, 1};
    layout.boldOuterBorder = true;
    layout.lineTwips = 4;
    layout.extendToPageHeight = true;
    layout.monochrome = true;
}

void layOutTitles(
    ReportLayout &layout, const barlist::DocumentParameters &parameters, const QFont &sheetFont)
{
    // The first title is reused when there is one, so any further titles stay as they are.
    if (layout.titles.isEmpty())
        layout.titles.append(ReportTitle {});
    ReportTitle &title = layout.titles.first();
    title.caption = parameters.title;
    title.font = QFont(QStringLiteral("黑体"));
    title.font.setPointSize(kCaptionFontPoints);
    title.height = 0;
    // Replaces the default document name set by setUpBarListLayout with the list's title.
    layout.documentName = parameters.title;
    layout.fitToPageWidth = true;

    // Cleared first, so calling this again with changed parameters does not pile up duplicate
    // lines.
    layout.header.clear();
    layout.footer.clear();
    if (parameters.printContractor)
        layout.header.append(line(
            QStringLiteral("施工单位：") + parameters.contractor, Qt::AlignLeft, 1, 0, sheetFont));
    // The project line and the page count share header row 2, one aligned left in column 0 and one
    // aligned right in column 2.
    layout.header.append(
        line(QStringLiteral("工程名称：") + parameters.project, Qt::AlignLeft, 2, 0, sheetFont));
    layout.header.append(
        line(QStringLiteral("第&[Page]页 共&[Pages]页"), Qt::AlignRight, 2, 2, sheetFont));
    if (parameters.printPreparer)
        layout.footer.append(line(
            QStringLiteral("编制人：") + parameters.preparedBy, Qt::AlignLeft, 1, 0, sheetFont));
    if (parameters.printDate)
        layout.footer.append(
            line(QStringLiteral("编制日期:&[date]"), Qt::AlignRight, 1, 2, sheetFont));
}

int preparePrintCopy(
    const GridClass &sheet, GridClass &copy, bool printReplace, barlist::ProgressSink &progress)
{
    progress.setStatusText(QString::fromUtf16(PreparingReportStatus));
    progress.processEvents();
    copy.beginUpdate();
    // Cells, styles, widths and hidden columns come along.
    copy.copyContentsFrom(sheet);
    const int rows = copy.rowCount();
    // The shape column becomes image cells below the caption row; the rows > 1 check keeps the
    // rectangle from having zero or negative height.
    if (copy.columnCount() > ColShape && rows > 1)
        copy.setKind(QRect(ColShape, 1, 1, rows - 1), CellKind::Image);
    // The range matches the replacement loop, which counts rows from 1.
    progress.showProgress(0, std::max(0, sheet.rowCount() - 1));
    if (printReplace) {
        for (int r = 1; r < rows; ++r) {
            for (int c : {int(ColFormula), int(ColBarsPerMember)}) {
                if (c >= copy.columnCount())
                    continue;
                const QStringView text = copy.textView(c, r);
                // Cells with neither sign are skipped, which saves two string copies per cell.
                if (!text.contains(u'*') && !text.contains(u'/'))
                    continue;
                QString printed = replaceOutsideComments(text.toString(), u'*', u'×');
                copy.setText(c, r, replaceOutsideComments(printed, u'/', u'÷'));
            }
            if (r % kProgressStep == 0) {
                progress.setProgress(r);
                progress.processEvents();
            }
        }
    }
    // Counts trailing empty rows from the bottom but never reaches row 0. Example: 10 rows with
    // rows 7 to 9 empty returns 7.
    int empty = 0;
    for (int r = rows - 1; r > 0 && rowIsEmpty(copy, r); --r)
        ++empty;
    progress.hideProgress();
    copy.endUpdate();
    progress.setStatusText(QString());
    return rows - empty;
}

void applyPageSettings(ReportLayout &layout, GridClass &copy, const PageSettings &page)
{
    layout.marginTop = page.up;
    layout.marginBottom = page.down;
    layout.marginLeft = page.left;
    layout.marginRight = page.right;
    layout.headerHeight = page.header;
    layout.footerHeight = page.footer;
    layout.centerHorizontally = page.centerHorizontally;
    layout.centerVertically = page.centerVertically;
    layout.orientation = page.portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
    layout.boldOuterBorder = page.boldOuterBorder;
    layout.extendToPageHeight = page.extendToPageHeight;
    // A zero or negative value keeps the layout's current line width.
    if (page.lineTwips > 0)
        layout.lineTwips = page.lineTwips;
    if (!layout.titles.isEmpty()) {
        QFont &font = layout.titles.first().font;
        font.setFamily(page.captionFont);
        font.setPointSize(std::max(1, page.captionSize));
    }

    copy.beginUpdate();
    copy.setDefaultFont(page.contentFont, std::max(1, page.contentSize));
    for (QList<PageLine> *lines : {&layout.header, &layout.footer}) {
        for (PageLine &l : *lines) {
            l.font.setFamily(page.contentFont);
            l.font.setPointSize(std::max(1, page.contentSize));
        }
    }
    const int columns = copy.columnCount();
    if (columns > 0 && copy.rowCount() > 0) {
        copy.changeStyle(QRect(0, 0, columns, 1), [&page](CellStyle &s) {
            s.fontName = page.headFont;
            s.fontSize = std::max(1, page.headSize);
        });
        // The caption row is as high as the settings say, and higher when a wrapped caption
        // needs it: a cut caption would leave a column unnamed on paper.
        QFont head(page.headFont);
        head.setPointSize(std::max(1, page.headSize));
        const QFontMetrics metrics(head);
        int height = page.headRowHeight;
        for (int c = 0; c < columns; ++c) {
            // Only visible, non-zero-width caption cells that wrap can need more height.
            if (!copy.isColumnVisible(c) || copy.columnWidth(c) <= 0 || !copy.style(c, 0).wrap)
                continue;
            // A zero height lets the text grow downward. Example: a column 80 wide is measured at
            // 76, and two lines of 14 give 28 + 4 = 32, which wins if that is more than
            // headRowHeight.
            const QRect need
                = metrics.boundingRect(QRect(0, 0, copy.columnWidth(c) - kCaptionPadding, 0),
                    Qt::TextWordWrap | Qt::TextWrapAnywhere, copy.text(c, 0));
            height = std::max(height, need.height() + kCaptionPadding);
        }
        copy.setRowHeight(0, std::clamp(height, 1, GridClass::MaxSize));
    }
    copy.setDefaultRowHeight(std::clamp(page.contentHeight, 1, GridClass::MaxSize));
    copy.endUpdate();
}

bool prepareBarListReport(document::Document &document, GridClass &copy, ReportLayout &layout,
    const settings::AppOptions &options, const QString &iniPath, barlist::ProgressSink &progress,
    QStringList *problems)
{
    // Runs before the sheet is read, so the copy carries the recalculated sums.
    if (options.recalcOn())
        document.calculator().RecalcSums(progress);
    const GridClass &sheet = document.sheet();
    QFont sheetFont(sheet.defaultFontName());
    sheetFont.setPointSize(std::max(1, sheet.defaultFontSize()));
    layOutTitles(layout, document.parameters, sheetFont);
    const int rows = preparePrintCopy(sheet, copy, options.printReplace(), progress);
    // One row or none means only the caption row is left, so there is nothing to print.
    if (rows <= 1) {
        copy.clear();
        return false;
    }
    // The print range starts after the caption row and ends at the last row that is not empty.
    layout.range.top = 1;
    layout.range.rows = rows - 1;
    applyPageSettings(layout, copy, PageSettings::load(iniPath, problems));
    layout.setGrid(&copy);
    return true;
}

} // namespace reports
