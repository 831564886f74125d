#pragma once

#include "CGridCell.h"

// Where a card's contact lies (the item's offset and its folder's key, as a row's hidden cells
// hold them), the key its preview finds the contact by, and its name.
struct ContactCardKeys
{
    quint64 offset = 0;
    quint64 folderKey = 0;
    QString recordKey;
    QString name;
};

// A cell of the card grid that holds one contact's card text; its value is the same text.
class CContactCardItem : public CGridCell
{
public:
    explicit CContactCardItem(const QString& cardText, ContactCardKeys keys = {});

    const QString& CardText() const { return m_strCardText; }
    const ContactCardKeys& Keys() const { return m_keys; }

private:
    QString m_strCardText;
    ContactCardKeys m_keys;
};
