#pragma once

#include "PstMessageData.h"

#include <QByteArray>

#include <memory>

// Turns a MIME message into what the store keeps of it: headers, sender, recipients, the plain
// and HTML bodies, attachments and attached messages.
class CPstMimeReader
{
public:
    // Null when the bytes are not a message at all. A message in a file is read from it as its
    // parts are needed; large parts are decoded into temporary files.
    static std::unique_ptr<PstMessageData> Read(const CByteSource& mime);
};
