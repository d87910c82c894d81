#pragma once

// Excel workbooks through libxlsxwriter, which writes only to a path of its own: the
// workbook goes into a new file beside the target and replaces it only when complete.

#include <QString>

#include <xlsxwriter.h>

#include <functional>

namespace reports {

// Fills a new workbook; on failure returns false with the reason in `error`.
using WorkbookFiller = std::function<bool(lxw_workbook *workbook, QString *error)>;

// Writes the workbook that `fill` makes to `path`. On any failure (of `fill`, of
// libxlsxwriter or of the file system) an existing file at `path` stays as it was, no new
// file is left beside it, and `error` names the file and the fault.
bool writeWorkbook(const QString &path, const WorkbookFiller &fill, QString *error = nullptr);

// A cell's text as libxlsxwriter takes it (UTF-8); false with the reason when refused.
bool writeText(lxw_worksheet *sheet, int row, int column, const QString &text, lxw_format *format,
    QString *error);
bool writeNumber(
    lxw_worksheet *sheet, int row, int column, double value, lxw_format *format, QString *error);

// Column widths in pixels as the workbook counts them (characters of the default font).
double workbookColumnWidth(int pixels);

} // namespace reports
