#pragma once

// What every spreadsheet reader promises, checked by its fuzz target: a refusal says why,
// and a book read has sheets within the limits of SourceTable.h.
#include "importing/SourceTable.h"

#include <cstdlib>
#include <optional>

inline void checkBook(const std::optional<importing::SourceBook> &book, const QString &error)
{
    if (!book) {
        if (error.isEmpty())
            std::abort();
        return;
    }
    if (book->sheets.empty())
        std::abort();
    qint64 cells = 0;
    for (const importing::SourceSheet &sheet : book->sheets) {
        if (sheet.rows.size() > size_t(importing::MaxRows))
            std::abort();
        for (const QStringList &row : sheet.rows) {
            if (row.size() > importing::MaxColumns)
                std::abort();
            cells += row.size();
        }
    }
    if (cells > importing::MaxCells)
        std::abort();
}
