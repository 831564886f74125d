#pragma once

#include "WriterLinkProtocol.h"

#include <QByteArray>
#include <QString>

class CCompoundFileWriter;
class CWriterMessage;
class QIODevice;

// An Outlook message file: the message's properties in a compound file. The top-level message
// takes its class, delivery time, read state and priority from the status record; recipients
// (To, Cc, Bcc) and attachments (by value, attached messages as embedded messages) get
// storages of their own.
class CMsgFileWriter
{
public:
    // The file's bytes; empty with a reason when the message does not fit the format.
    static QByteArray Build(const CWriterMessage& message, const WriterLink::StatusRecord& status, QString* reason);
    // The same written to a device as it is made (a large attachment goes from its file into it);
    // false with a reason when the message does not fit the format or the device fails.
    static bool Write(const CWriterMessage& message, const WriterLink::StatusRecord& status, QIODevice& out,
                      QString* reason);

    // Limits of the format.
    static constexpr int kMaxAttachments = 2048;
    static constexpr int kMaxRecipients = 2048;

private:
    static bool WriteMessage(CCompoundFileWriter& file, int storage, const CWriterMessage& message,
                             const WriterLink::StatusRecord* status, QString* reason);
};
