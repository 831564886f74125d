#pragma once

#include "PstMessageData.h"

#include <QByteArray>

#include <memory>

// Turns a MIME message into what the store keeps of it: headers, sender, recipients, the plain
// and HTML bodies, attachments and attached messages.
class CPstMimeReader
{
public:
    // Null when the bytes are not a message at all.
    static std::unique_ptr<PstMessageData> Read(const QByteArray& mime);
};
