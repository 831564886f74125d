#include "SortReportCounts.h"

#include <algorithm>
#include <numeric>
#include <vector>

// A stable sort of positions: reports of many thousand senders stay fast.
void SortReportCounts(QList<int>& counts, QStringList& names)
{
    const qsizetype size = std::min(counts.size(), names.size());
    if (size < 2)
        return;
    std::vector<qsizetype> order(static_cast<std::size_t>(size));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&counts](qsizetype a, qsizetype b) { return counts[a] > counts[b]; });
    QList<int> sortedCounts;
    QStringList sortedNames;
    sortedCounts.reserve(counts.size());
    sortedNames.reserve(names.size());
    for (qsizetype at : order) {
        sortedCounts.append(counts[at]);
        sortedNames.append(names[at]);
    }
    // What lies beyond the shorter list stays where it was.
    sortedCounts.append(counts.mid(size));
    sortedNames.append(names.mid(size));
    counts = std::move(sortedCounts);
    names = std::move(sortedNames);
}
