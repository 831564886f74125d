#pragma once

#include <QDateTime>
#include <QList>

// A filter criterion over the received date: ranges [start i, end i] from two parallel lists.
// Mode 0 passes everything, 1 passes a date inside a range, 2 one inside none. Lists of unequal
// length are walked to the shorter one; a message without a date lies in no range.
class CDateCriterion
{
public:
    int m_nMode = 0;
    QList<QDateTime> m_starts;
    QList<QDateTime> m_ends;

    bool Matches(const QDateTime& date) const;

private:
    bool InAnyRange(const QDateTime& date) const;
};
