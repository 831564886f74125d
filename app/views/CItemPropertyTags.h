#pragma once

#include <QString>

// The published MAPI property that carries what an element of an item file holds, found by
// its name in the program's property tables: its tag (or its set and LID, for a named
// property) and the name of its type. Elements without a counterpart give empty texts.
class CItemPropertyTags
{
public:
    struct Tag
    {
        QString tag;
        QString type;
    };

    static Tag OfElement(const QString& element);
    // "PT_UNICODE" for 0x001F and the other types item files hold; the number in hex otherwise.
    static QString TypeName(quint32 type);
};
