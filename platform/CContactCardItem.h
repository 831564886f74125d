#pragma once

#include "CGridCell.h"

// A cell of the card grid that holds one contact's card text; its value is the same text.
class CContactCardItem : public CGridCell
{
public:
    explicit CContactCardItem(const QString& cardText);

    const QString& CardText() const { return m_strCardText; }

private:
    QString m_strCardText;
};
