/*
 * Stores the card text and also uses it as the cell's value.
 */
#include "CContactCardItem.h"

CContactCardItem::CContactCardItem(const QString& cardText) : m_strCardText(cardText)
{
    SetValue(cardText);
}
