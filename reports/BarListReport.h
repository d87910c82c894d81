#pragma once

// A bar list printed as a report: the print copy of its sheet, the titles, header and
// footer from its parameter list, and the page settings of SteelConfig.ini. The program's
// preview and print and the command line's PDF all go through here.

#include "barlist/Parameters.h"
#include "reports/PageSettings.h"
#include "reports/ReportLayout.h"

#include <QStringList>

namespace barlist {
class ProgressSink;
} // namespace barlist
namespace document {
class Document;
}
namespace grid {
class GridClass;
}
namespace settings {
struct AppOptions;
}

namespace reports {

inline constexpr char16_t NothingToPrintMessage[] = u"\"明川钢筋下料软件\"未发现可以打印的内容!";
inline constexpr char16_t PreparingReportStatus[] = u"正在准备报表";
inline constexpr char16_t DefaultDocumentName[] = u"工程量计算表";

// `from` replaced by `to` wherever it stands outside a comment in square brackets.
QString replaceOutsideComments(const QString &text, QChar from, QChar to);

// The fixed settings of a document window's printer.
void setUpBarListLayout(ReportLayout &layout);

// Report title, document name, header and footer lines from the parameters; the lines take
// `sheetFont` until the page settings give them their own.
void layOutTitles(
    ReportLayout &layout, const barlist::DocumentParameters &parameters, const QFont &sheetFont);

// Copies the sheet into `copy` through its stream form, with "*" and "/" printed as "×" and
// "÷" in the formula and bars-per-member columns when `printReplace` is on. Returns the
// row count of the print range: the copy's rows less its trailing empty rows.
int preparePrintCopy(const grid::GridClass &sheet, grid::GridClass &copy, bool printReplace,
    barlist::ProgressSink &progress);

// Margins, orientation, lines and fonts of the layout and the copy from the settings.
void applyPageSettings(ReportLayout &layout, grid::GridClass &copy, const PageSettings &page);

// Everything before painting, in order: the recalculation when the options ask for it,
// titles, the print copy and the page settings read from `iniPath`, with a line in
// `problems` for every page setting that was out of range. False when there is nothing to
// print; `copy` is then empty again.
bool prepareBarListReport(document::Document &document, grid::GridClass &copy, ReportLayout &layout,
    const settings::AppOptions &options, const QString &iniPath, barlist::ProgressSink &progress,
    QStringList *problems = nullptr);

} // namespace reports
