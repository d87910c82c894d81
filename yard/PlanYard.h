#pragma once

// The yard and the cutting plan: the offcuts on hand as stock for each group, and what
// committing a plan changes in the yard.

#include "reports/CutPlan.h"
#include "yard/OffcutYard.h"

namespace yard {

// The yard file the settings file names (YardFile of [CutPlan]), else defaultYardPath().
QString configuredYardPath(const QString &iniPath);

// The offcuts, each length of a grade and diameter with its count, as the plan takes them.
reports::YardStock stockOf(const QList<Offcut> &offcuts);

// Committing the plan: the yard's offcuts it cuts taken out, the offcuts it keeps (new and
// from the yard's, at least the keep length) put in with `source` (the list) and `date`.
YardChange changeOf(
    const reports::CutPlanResult &result, const QString &source, const QString &date);

// Offcuts a change takes out and puts in, each counted.
struct ChangeCount
{
    long long used = 0;
    long long added = 0;
};
ChangeCount countOf(const YardChange &change);

} // namespace yard
