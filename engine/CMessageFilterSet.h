#pragma once

#include "CDateCriterion.h"
#include "CItemTypeCriterion.h"
#include "CTextCriterion.h"

// The five criteria a message must pass to be exported, asked in this order: sender,
// recipients, subject, item type, received date.
class CMessageFilterSet
{
public:
    CTextCriterion m_sender;
    CTextCriterion m_recipients;
    CTextCriterion m_subject;
    CItemTypeCriterion m_itemType;
    CDateCriterion m_received;

    bool Passes(const QString& from, const QString& to, const QString& subject, const QDateTime& received,
                const QString& messageClass) const;
};
