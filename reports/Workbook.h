#pragma once

// Excel workbooks through libxlsxwriter, which writes only to a path of its own: the
// workbook goes into a new file beside the target and replaces it only when complete.

#include <QString>

#include <xlsxwriter.h>

#include <functional>
#include <optional>
#include <vector>

namespace grid {
class GridClass;
}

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

// A cell text that reads as a plain decimal number, as the value a workbook calculates
// with and the number format that shows it as the same text: "12.50" is 12.5 in "0.00",
// "1,234" is 1234 in "#,##0". Only texts that a workbook shows unchanged qualify: digits
// with an optional minus sign, point and decimals, commas only between groups of three,
// no leading zero ("01" is a name), no minus on zero, at most 15 digits (what a workbook's
// number keeps exactly). Anything else stays text.
struct CellNumber
{
    double value = 0;
    QByteArray format;
};
std::optional<CellNumber> cellNumber(QStringView text);

// Column widths in pixels as the workbook counts them (characters of the default font).
double workbookColumnWidth(int pixels);

// The widths of a table's columns in pixels as they are now (the user may have dragged
// them), for a workbook of the table.
std::vector<int> columnWidths(const grid::GridClass &table);

// A table as one worksheet "Sheet1": the captions in bold in the first row, the columns as
// wide as on screen, then row by row number cells, text cells and lines across the table.
// The first fault stops the writing; finish() tells it.
class TableWriter
{
public:
    enum class Look {
        Plain,
        Bold,
        Wrapped, // wraps, aligned to the top
    };
    struct Column
    {
        QString caption;
        int width; // pixels
    };

    TableWriter(lxw_workbook *workbook, const std::vector<Column> &columns);

    // Starts the next row.
    void nextRow();
    // The row written to; 0 is the captions' row.
    int row() const { return m_row; }
    // A number a workbook can calculate with; one that is not finite goes in as its text.
    void number(int column, double value, Look look = Look::Plain);
    // Nothing for an empty text.
    void text(int column, const QString &text, Look look = Look::Plain);
    // A new row with `text` across all columns.
    void line(const QString &text, Look look = Look::Plain);

    // True when everything was written, else false with the reason.
    bool finish(QString *error) const;

private:
    bool failed(lxw_error fault);
    lxw_format *format(Look look);

    lxw_workbook *m_workbook;
    lxw_worksheet *m_sheet = nullptr;
    int m_columns = 0;
    int m_row = 0;
    lxw_format *m_bold = nullptr;
    lxw_format *m_wrapped = nullptr;
    QString m_error;
};

} // namespace reports
