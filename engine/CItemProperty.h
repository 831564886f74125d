#pragma once

#include <QList>
#include <QString>

// One field of an item as its file names it: the element and the text the reader made of it.
struct CItemProperty
{
    QString element;
    QString value;
};

using CItemProperties = QList<CItemProperty>;
