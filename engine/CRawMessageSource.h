#pragma once

#include <QByteArray>
#include <QString>

// The original MIME source that an archive keeps for some mail items (signed or encrypted
// mail above all), in place of a body, a sender and a subject of their own. Such an item's
// message is its source; its header gives the texts the item lacks.
class CRawMessageSource
{
public:
    // The fields of the source's header in the forms the item reader keeps: addresses as
    // ";"-joined "Name<addr>" entries (the bare address without a name), the date as a UTC
    // display text ("2011-06-21 23:48:10"); empty where the header has none.
    struct Header
    {
        QString From;
        QString To;
        QString Cc;
        QString Subject;
        QString DateText;
    };

    virtual ~CRawMessageSource() = default;

    // The source as message bytes: every line end (a bare CR, as archives keep them, a bare LF
    // or CR LF) becomes CR LF; nothing else changes, so a signature over the text still holds.
    static QByteArray MessageBytes(const QString& source);
    static Header ReadHeader(const QString& source);
};
