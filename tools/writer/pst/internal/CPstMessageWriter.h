#pragma once

#include "PstMessageData.h"

#include <QByteArray>

#include <map>
#include <vector>

class CPstFile;
class CPstPropertyContext;

// Writes one message as a node: its properties, its recipient and attachment tables, and each
// attachment (an attached message with its own recipients and attachments) as subnodes.
class CPstMessageWriter
{
public:
    struct Node
    {
        quint64 bidData = 0;
        quint64 bidSub = 0;
    };

    static Node Write(CPstFile& file, const PstMessageData& message);

    // The message's row in its folder's contents table.
    static std::map<quint32, QByteArray> ContentsRow(const PstMessageData& message);
    static std::vector<quint32> ContentsColumns();
    static std::vector<quint32> RecipientColumns();
    static std::vector<quint32> AttachmentColumns();

private:
    static void SetMessageProperties(CPstPropertyContext& pc, const PstMessageData& message);
    static CPstPropertyContext RecipientRow(const PstRecipient& recipient);
    static QByteArray OneOffEntryId(const PstRecipient& recipient);
    static Node WriteAttachment(CPstFile& file, const PstAttachment& attachment, CPstPropertyContext& row);
    static QString DisplayList(const PstMessageData& message, PstRecipient::Type type);
};
