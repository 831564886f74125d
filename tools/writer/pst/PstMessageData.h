#pragma once

#include "CByteSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

// What the store keeps of one message, taken from its MIME form and its status record.
struct PstRecipient
{
    enum Type
    {
        To = 1,
        Cc = 2,
        Bcc = 3,
    };
    QString name;
    QString address;
    Type type = To;
};

struct PstMessageData;

struct PstAttachment
{
    QString fileName;
    QString mimeType;
    QString contentId;
    CByteSource data; // a large attachment's bytes lie in a temporary file
    bool inlinePart = false;
    std::unique_ptr<PstMessageData> message; // an attached message, stored as one
};

struct PstMessageData
{
    QString messageClass = QStringLiteral("IPM.Note");
    QString subject;
    QString senderName;
    QString senderAddress;
    QString messageId;
    QString headers;
    QString bodyText;
    CByteSource bodyHtml; // UTF-8; a large one lies in a temporary file
    QDateTime sent;
    QDateTime received;
    int importance = 1; // 0 low, 1 normal, 2 high
    bool read = true;
    qint64 size = 0;
    std::vector<PstRecipient> recipients;
    std::vector<PstAttachment> attachments;
};
