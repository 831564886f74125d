/*
 * Checks a date against the mode and the paired ranges, with both ends of each range inclusive.
 */
#include "CDateCriterion.h"

#include <algorithm>

bool CDateCriterion::Matches(const QDateTime& date) const
{
    switch (m_nMode) {
    case 1:
        return InAnyRange(date);
    case 2:
        return !InAnyRange(date);
    // Any mode other than 1 or 2, not only 0, passes every date.
    default:
        return true;
    }
}

bool CDateCriterion::InAnyRange(const QDateTime& date) const
{
    if (!date.isValid())
        return false;
    const qsizetype pairs = std::min(m_starts.size(), m_ends.size());
    for (qsizetype i = 0; i < pairs; ++i) {
        if (m_starts.at(i) <= date && date <= m_ends.at(i))
            return true;
    }
    return false;
}
