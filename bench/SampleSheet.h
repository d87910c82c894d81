#pragma once

#include "document/Document.h"

namespace bench {

// Fills a new document with `rows` bar entries as real cutting lists have them: every
// system column filled, formulas, Chinese member names, grade symbols, remarks, and a
// shape picture with its parameters on one row in a hundred.
void fillSampleDocument(document::Document &doc, int rows);

// Puts a shape of the shape library at `libraryPath` into every `every`-th row, filled
// in as the shape dialog fills it (its drawing kept as SVG, the row's formula and
// parameters written), in place of the sample's own pictures. False when the library
// cannot be read.
bool addLibraryShapes(document::Document &doc, const QString &libraryPath, int every);

// A sample document of `rows` rows with a library shape in every tenth row, made once per
// size for the whole run of a benchmark.
document::Document &sampleWithShapes(int rows, const QString &libraryPath);

// A bar list for the row calculation: every row named ("L" and its row number), formulas
// using earlier and later rows' lengths, a SUM of a range every 50 rows, a SUMJ subtotal
// every 200 rows, bars-per-member expressions, diameters and unit weights. Nothing is
// computed yet.
void fillCalcSample(document::Document &doc, int rows);

} // namespace bench
