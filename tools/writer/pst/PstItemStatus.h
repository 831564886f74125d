#pragma once

#include <QString>
#include <QtGlobal>

// What the viewer's status record says of the item being stored: eight lines, CR LF between
// them: type, name, time (a FILETIME number), "<class><SUBJECT><subject>", read state (1 read,
// 2 unread, 0 not known), a counter, the priority (1 highest to 5 lowest), then the item's text.
struct PstItemStatus
{
    QString type;
    QString messageClass;
    QString subject;
    qint64 itemTime = 0;
    int readState = 0;
    int priority = 0;
    QString text;

    // Lenient: missing lines stay empty or 0.
    static PstItemStatus Parse(const QString& statusText);
};
