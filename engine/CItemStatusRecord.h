#pragma once

#include <QString>

// What the PST writer is told about the item being converted: rendered by Format as the
// eight lines of its status file.
class CItemStatusRecord
{
public:
    CItemStatusRecord() { Reset(); }

    // Type "EMAIL", texts empty, numbers 0.
    void Reset();

    // The eight lines, CR LF between them and none after the last (Text, which may hold
    // lines of its own). Line breaks in Subject become blanks, in the record too.
    QString Format();

    QString Type;
    QString Name;
    qint64 ItemTime = 0; // FILETIME, UTC
    QString MessageClass;
    qint32 ReadState = 0; // 1 read, 2 unread, 0 not known
    QString Subject;
    QString Text;
    QString Sender; // not rendered
    qint32 Counter = 0;
    qint32 Priority = 0;
};
