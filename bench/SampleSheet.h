#pragma once

#include "document/Document.h"

namespace bench {

// Fills a new document with `rows` bar entries as real cutting lists have them: every
// system column filled, formulas, Chinese member names, grade symbols, remarks, and a
// shape picture with its parameters on one row in a hundred.
void fillSampleDocument(document::Document &doc, int rows);

} // namespace bench
