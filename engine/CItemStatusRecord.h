#pragma once

#include "WriterLinkProtocol.h"

#include <QString>

// What the PST writer is told about the item being converted: the writer link's status record,
// rendered by Format as the eight lines of its status file, plus the sender the engine keeps
// beside it.
class CItemStatusRecord : public WriterLink::StatusRecord
{
public:
    CItemStatusRecord() { Reset(); }

    // Type "EMAIL", texts empty, numbers 0.
    void Reset();

    // The eight lines, CR LF between them and none after the last (Text, which may hold
    // lines of its own). Line breaks in Subject become blanks, in the record too.
    QString Format();

    QString Sender; // not rendered
};
