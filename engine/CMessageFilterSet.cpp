/*
 * A message passes only when all five criteria match, and && stops at the first one that fails.
 */
#include "CMessageFilterSet.h"

bool CMessageFilterSet::Passes(const QString& from, const QString& to, const QString& subject,
                               const QDateTime& received, const QString& messageClass) const
{
    return m_sender.Matches(from) && m_recipients.Matches(to) && m_subject.Matches(subject) &&
           m_itemType.Matches(messageClass) && m_received.Matches(received);
}
