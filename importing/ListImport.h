#pragma once

#include "importing/TableImport.h"

#include <QString>
#include <optional>

namespace document {
class Document;
}
namespace grid {
class GridClass;
}

// A bar list brought in from a spreadsheet file: reading it by its type, and filling a
// document with what the mapping made of it.
namespace importing {

enum class FileType { Unknown, Xlsx, Xls, Csv, Tsv };
FileType fileTypeOf(const QString &path); // by the name's ending
// The filter of the open dialog for the files this can read.
QString importFileFilter();

// Every sheet of the file; empty with the reason (naming the file) when it cannot be read.
std::optional<SourceBook> readSourceFile(const QString &path, QString *error = nullptr);

// The rows into the document's sheet below its captions, as one edit, every row
// calculated; each row's unit weight is the steel table's for its grade and diameter, as a
// pick from the table writes it. Grades and diameters the table lacks are added to the
// report's notes.
void fillDocument(document::Document &doc, const ImportResult &result,
    const grid::GridClass &specTable, ImportReport &report);

} // namespace importing
