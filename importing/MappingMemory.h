#pragma once

#include "importing/TableImport.h"

#include <QString>

#include <optional>

// The mapping a user chose for a table, remembered in the settings file by the table's
// captions, so that the next list with the same header comes in the same way without
// choosing again.
namespace importing {

// The captions of the header row, normalised (no spaces or line breaks, full-width forms as
// half-width ones, trailing empty cells dropped) and joined with '|'; empty without a header.
QString captionsText(const SourceSheet &sheet, int headerRow);

// The remembered mapping for those captions, the header row set to `headerRow`; nothing
// when none is stored or the stored text cannot be read.
std::optional<Mapping> rememberedMapping(const QString &iniPath, const QString &captions, int headerRow);
// Stores the mapping's fields and unit for the captions; false with the reason on a fault.
// Nothing is stored for empty captions.
bool rememberMapping(const QString &iniPath, const QString &captions, const Mapping &mapping,
    QString *error = nullptr);

// The stored form, "mark,member,none,length;mm", and back.
QString mappingText(const Mapping &mapping);
std::optional<Mapping> mappingFromText(const QString &text);

} // namespace importing
