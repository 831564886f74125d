/*
 * Decides whether one message text passes a criterion by a case-blind substring search over the
 * listed texts, inverted in mode 2.
 */
#include "CTextCriterion.h"

namespace {

// An empty list gives false, so mode 1 then passes nothing and mode 2 passes everything.
bool ContainsAny(const QString& value, const QStringList& texts)
{
    for (const QString& text : texts) {
        if (value.contains(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

bool CTextCriterion::Matches(const QString& value) const
{
    switch (m_nMode) {
    case 1:
        return ContainsAny(value, m_texts);
    case 2:
        return !ContainsAny(value, m_texts);
    default:
        return true;
    }
}
