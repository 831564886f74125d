#pragma once

#include "CByteSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CWriterMessage;

struct CWriterAddress
{
    QString name;
    QString address;
    // "Name <address>", the name alone or the address alone.
    QString Display() const;
};

struct CWriterAttachment
{
    QString fileName; // never empty: made up from the type when the part names none
    QString mimeType;
    QString contentId; // without angle brackets
    QString contentLocation;
    CByteSource data;                        // the decoded bytes; an attached message's bytes as they stand
    bool inlinePart = false;                 // the HTML body refers to it (by "cid:" and its id, or its location)
    std::unique_ptr<CWriterMessage> message; // set for an attached message
};

// A MIME message as the writer's formats need it: the header values decoded, one plain and one
// HTML body, every other part as an attachment, attached messages parsed in turn.
class CWriterMessage
{
public:
    // Nil with a reason for bytes that are not a MIME message (empty, no header fields). A message
    // in a file is read from it as its parts are needed; large parts are decoded into temporary
    // files, not into memory.
    static std::unique_ptr<CWriterMessage> Parse(const CByteSource& source, QString* reason);
    // Whether Parse takes the bytes, without walking their parts; false with Parse's reason.
    static bool IsMessage(const CByteSource& source, QString* reason);

    // Messages attached deeper than this are kept as plain attachments; parts nested deeper
    // than kMaxPartDepth are left out (a crafted message must not exhaust the stack).
    static constexpr int kMaxMessageDepth = 8;
    static constexpr int kMaxPartDepth = 64;

    // The names of the attachments that are not shown inside the HTML body.
    QStringList AttachmentNames() const;
    // The part that "cid:" + id (or that location) stands for in the HTML body, or null.
    const CWriterAttachment* FindInlinePart(const QString& reference) const;

    CByteSource Raw;     // the message file as it stands
    QString HeaderBlock; // the header fields as they stand, unfolded lines kept
    QString Subject;
    CWriterAddress From;
    QList<CWriterAddress> To;
    QList<CWriterAddress> Cc;
    QList<CWriterAddress> Bcc;
    QDateTime Date; // invalid when the message has none
    QString MessageId;
    QString TextBody;
    QString HtmlBody;
    int Importance = -1; // 0 low, 1 normal, 2 high, -1 not stated
    std::vector<CWriterAttachment> Attachments;
};
