#pragma once

#include <QList>
#include <QStringList>

// Sorts a report's parallel lists in place: descending by count, equal counts keeping the
// order in which they were first met.
void SortReportCounts(QList<int>& counts, QStringList& names);
