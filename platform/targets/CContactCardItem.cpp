/*
 * The card text is kept as the card's copy and also shown as the cell's value.
 */
#include "CContactCardItem.h"

#include <utility>

CContactCardItem::CContactCardItem(const QString& cardText, ContactCardKeys keys)
    : m_strCardText(cardText), m_keys(std::move(keys))
{
    SetValue(cardText);
}
