#pragma once

// The cutting list as an Excel workbook: one worksheet "钢筋下料明细表" with the title, the
// project name, the sheet's captions and rows, the shape drawings as pictures in column F,
// and the widths, alignments and borders of the printed list.

#include <QString>

namespace barlist {
class ProgressSink;
} // namespace barlist
namespace document {
class Document;
}

namespace reports {

// The worksheet's name and the title in A1, whatever the document's report title says.
inline constexpr char16_t SheetExportTitle[] = u"钢筋下料明细表";

// Writes the workbook of `doc` to `path`. Drawings are rendered, so a QGuiApplication must
// exist. On failure an existing file at `path` stays as it was and `error` names the file
// and the fault.
bool exportSheet(const document::Document &doc, const QString &path, barlist::ProgressSink &progress,
    QString *error = nullptr);

} // namespace reports
