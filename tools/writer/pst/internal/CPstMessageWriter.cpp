/*
 * Turns a PstMessageData into node data: a property context for the message, plus subnodes for the
 * recipient table, the attachment table and each attachment. An attached message is written by
 * calling Write again and hangs under its attachment's node. Each node collects its subnodes
 * first. pc.Write then appends any values too large for the heap to the same list, and only after
 * that is the subnode tree written. ContentsRow filters the same message properties down to
 * ContentsColumns.
 */
#include "CPstMessageWriter.h"

#include "CPstFile.h"
#include "CPstPropertyContext.h"
#include "CPstTable.h"
#include "PstFormat.h"
#include "PstTags.h"

#include <QFileInfo>

namespace {

constexpr qint32 kMessageFlagRead = 0x01;
constexpr qint32 kMessageFlagHasAttachment = 0x10;
constexpr qint32 kAttachByValue = 1;
constexpr qint32 kAttachEmbeddedMessage = 5;
constexpr qint32 kObjectTypeMailUser = 6;
constexpr qint32 kObjectTypeAttachment = 7;
constexpr qint32 kCodePageUtf8 = 65001;
constexpr quint32 kFirstAttachmentIndex = 0x400;
// Each node numbers its value subnodes from this index, apart from the attachment nids built from
// kFirstAttachmentIndex.
constexpr quint32 kFirstValueSubnodeIndex = 0x20;
constexpr quint32 kEmbeddedMessageSubnode = Pst::MakeNid(Pst::NidTypeLtp, 0x10);

QByteArray Utf16Z(const QString& text)
{
    // Includes the terminating null of the UTF-16 buffer: "ab" gives 6 bytes.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), (text.size() + 1) * 2);
}

} // namespace

QString CPstMessageWriter::DisplayList(const PstMessageData& message, PstRecipient::Type type)
{
    QStringList names;
    for (const PstRecipient& r : message.recipients) {
        if (r.type == type)
            names << r.name;
    }
    // Two To recipients give "Ann; Bob"; with none the result is empty and SetString leaves the
    // property out.
    return names.join(QStringLiteral("; "));
}

void CPstMessageWriter::SetMessageProperties(CPstPropertyContext& pc, const PstMessageData& message)
{
    // Each time falls back to the other, so a message with only a Date header gets both; when
    // neither is valid, SetTime writes no time.
    const QDateTime received = message.received.isValid() ? message.received : message.sent;
    const QDateTime sent = message.sent.isValid() ? message.sent : message.received;
    pc.SetString(PstTag::MessageClass, message.messageClass);
    pc.SetString(PstTag::Subject, message.subject);
    pc.SetString(PstTag::ConversationTopic, message.subject);
    pc.SetLong(PstTag::Importance, message.importance);
    pc.SetLong(PstTag::Sensitivity, 0);
    qint32 flags = message.read ? kMessageFlagRead : 0;
    if (!message.attachments.empty())
        flags |= kMessageFlagHasAttachment;
    pc.SetLong(PstTag::MessageFlags, flags);
    // A size above 0x7FFFFFFF is capped rather than wrapped to a negative 32-bit value.
    pc.SetLong(PstTag::MessageSize, qint32(qMin<qint64>(message.size, 0x7FFFFFFF)));
    pc.SetTime(PstTag::ClientSubmitTime, sent);
    pc.SetTime(PstTag::MessageDeliveryTime, received);
    pc.SetTime(PstTag::CreationTime, received);
    pc.SetTime(PstTag::LastModificationTime, received);
    pc.SetString(PstTag::SentRepresentingName, message.senderName);
    pc.SetString(PstTag::SenderName, message.senderName);
    // The sender name is set either way (SetString skips it when empty); the address properties
    // only when there is an address.
    if (!message.senderAddress.isEmpty()) {
        pc.SetString(PstTag::SenderEmailAddress, message.senderAddress);
        pc.SetString(PstTag::SenderAddressType, QStringLiteral("SMTP"));
        pc.SetString(PstTag::SenderSmtpAddress, message.senderAddress);
        pc.SetString(PstTag::SentRepresentingEmailAddress, message.senderAddress);
        pc.SetString(PstTag::SentRepresentingAddressType, QStringLiteral("SMTP"));
        pc.SetString(PstTag::SentRepresentingSmtpAddress, message.senderAddress);
    }
    pc.SetString(PstTag::DisplayTo, DisplayList(message, PstRecipient::To));
    pc.SetString(PstTag::DisplayCc, DisplayList(message, PstRecipient::Cc));
    pc.SetString(PstTag::DisplayBcc, DisplayList(message, PstRecipient::Bcc));
    pc.SetBool(PstTag::HasAttachments, !message.attachments.empty());
    pc.SetString(PstTag::InternetMessageId, message.messageId);
    pc.SetString(PstTag::TransportMessageHeaders, message.headers);
    pc.SetString(PstTag::Body, message.bodyText);
    // The HTML body is kept as bytes, with a code page saying they are UTF-8.
    if (!message.bodyHtml.IsEmpty()) {
        pc.SetBinary(PstTag::Html, message.bodyHtml);
        pc.SetLong(PstTag::InternetCodepage, kCodePageUtf8);
    }
    pc.SetLong(PstTag::MessageCodepage, kCodePageUtf8);
}

QByteArray CPstMessageWriter::OneOffEntryId(const PstRecipient& recipient)
{
    static const char kOneOffProvider[] = "\x81\x2B\x1F\xA4\xBE\xA3\x10\x19\x9D\x6E\x00\xDD\x01\x0F\x54\x02";
    // Four zero bytes, the 16-byte constant, two version bytes and two flag bytes, then name,
    // address type and address, each as null-terminated UTF-16.
    QByteArray id(4, '\0');
    id.append(kOneOffProvider, 16);
    id.append("\x00\x00", 2); // version
    id.append("\x01\x80", 2); // Unicode, no rich text
    id += Utf16Z(recipient.name) + Utf16Z(QStringLiteral("SMTP")) + Utf16Z(recipient.address);
    return id;
}

CPstPropertyContext CPstMessageWriter::RecipientRow(const PstRecipient& recipient)
{
    CPstPropertyContext row;
    row.SetLong(PstTag::RecipientType, recipient.type);
    row.SetBool(PstTag::Responsibility, true);
    row.SetLong(PstTag::ObjectType, kObjectTypeMailUser);
    row.SetLong(PstTag::DisplayType, 0);
    row.SetBool(PstTag::SendRichInfo, false);
    row.SetString(PstTag::DisplayName, recipient.name);
    if (!recipient.address.isEmpty()) {
        row.SetString(PstTag::AddressType, QStringLiteral("SMTP"));
        row.SetString(PstTag::EmailAddress, recipient.address);
        row.SetString(PstTag::SmtpAddress, recipient.address);
        row.SetBinary(PstTag::SearchKey, (QStringLiteral("SMTP:") + recipient.address.toUpper()).toLatin1() + '\0');
    }
    // The entry id is written even without an address, built from the name and an empty address.
    row.SetBinary(PstTag::EntryId, OneOffEntryId(recipient));
    return row;
}

CPstMessageWriter::Node CPstMessageWriter::WriteAttachment(CPstFile& file, const PstAttachment& attachment,
                                                           CPstPropertyContext& row)
{
    CPstPropertyContext pc;
    std::vector<PstSubnode> subnodes;
    quint32 nextSubnode = kFirstValueSubnodeIndex;
    QString name = attachment.fileName;
    if (name.isEmpty() && attachment.message)
        name = attachment.message->subject;
    pc.SetString(PstTag::AttachFilename, name);
    pc.SetString(PstTag::AttachLongFilename, name);
    pc.SetString(PstTag::DisplayName, name);
    // "report.pdf" gives ".pdf"; a name with no suffix sets no extension.
    const QString suffix = QFileInfo(name).suffix();
    if (!suffix.isEmpty())
        pc.SetString(PstTag::AttachExtension, QLatin1Char('.') + suffix);
    pc.SetString(PstTag::AttachMimeTag, attachment.mimeType);
    pc.SetString(PstTag::AttachContentId, attachment.contentId);
    pc.SetLong(PstTag::RenderingPosition, -1);
    pc.SetLong(PstTag::ObjectType, kObjectTypeAttachment);
    pc.SetLong(PstTag::AttachSize, qint32(qMin<qint64>(attachment.data.Size(), 0x7FFFFFFF)));
    // Only an inline part that has a content id is hidden.
    if (attachment.inlinePart && !attachment.contentId.isEmpty())
        pc.SetBool(PstTag::AttachmentHidden, true);
    if (attachment.message) {
        pc.SetLong(PstTag::AttachMethod, kAttachEmbeddedMessage);
        // The inner message gets its own subnode tree; only its two block ids are recorded here.
        const Node inner = Write(file, *attachment.message);
        subnodes.push_back(PstSubnode{kEmbeddedMessageSubnode, inner.bidData, inner.bidSub});
        pc.SetObject(PstTag::AttachDataObject, kEmbeddedMessageSubnode, quint32(attachment.data.Size()));
    } else {
        pc.SetLong(PstTag::AttachMethod, kAttachByValue);
        // An empty file keeps its data, in a node of its own: readers take a missing data
        // property for a damaged attachment, and some skip one whose value has no node.
        if (attachment.data.IsEmpty())
            pc.SetBinaryInNode(PstTag::AttachDataBinary, QByteArray());
        else
            pc.SetBinary(PstTag::AttachDataBinary, attachment.data);
    }
    // The table row copies the values just set for the tags it shows; tags left unset stay out of
    // the row.
    for (quint32 tag : AttachmentColumns()) {
        auto it = pc.Values().find(tag);
        if (it != pc.Values().end())
            row.SetBinary(tag, it->second);
    }
    Node node;
    // pc.Write may append value subnodes, so the subnode tree is written after it.
    node.bidData = pc.Write(file, subnodes, nextSubnode);
    node.bidSub = file.WriteSubnodeTree(subnodes);
    return node;
}

CPstMessageWriter::Node CPstMessageWriter::Write(CPstFile& file, const PstMessageData& message)
{
    std::vector<PstSubnode> subnodes;
    quint32 nextSubnode = kFirstValueSubnodeIndex;

    // The recipient table is written even when there are no recipients; rows are keyed by
    // position.
    CPstTable recipients(RecipientColumns());
    for (size_t i = 0; i < message.recipients.size(); ++i)
        recipients.AddRow(quint32(i), RecipientRow(message.recipients[i]).Values());
    const CPstTable::Written recipientTable = recipients.Flush(file);
    subnodes.push_back(PstSubnode{Pst::kNidRecipientTable, recipientTable.bidData, recipientTable.bidSub});

    if (!message.attachments.empty()) {
        CPstTable attachments(AttachmentColumns());
        for (size_t i = 0; i < message.attachments.size(); ++i) {
            // Attachment i gets nid index 0x400 + i, and the same nid keys its table row, tying
            // the row to its subnode.
            const quint32 nid = Pst::MakeNid(Pst::NidTypeAttachment, kFirstAttachmentIndex + quint32(i));
            CPstPropertyContext row;
            const Node node = WriteAttachment(file, message.attachments[i], row);
            subnodes.push_back(PstSubnode{nid, node.bidData, node.bidSub});
            attachments.AddRow(nid, row.Values());
        }
        const CPstTable::Written attachmentTable = attachments.Flush(file);
        subnodes.push_back(PstSubnode{Pst::kNidAttachmentTable, attachmentTable.bidData, attachmentTable.bidSub});
    }

    CPstPropertyContext pc;
    SetMessageProperties(pc, message);
    Node node;
    // Written last, so large values join the subnodes already listed before the tree is built.
    node.bidData = pc.Write(file, subnodes, nextSubnode);
    node.bidSub = file.WriteSubnodeTree(subnodes);
    return node;
}

std::map<quint32, QByteArray> CPstMessageWriter::ContentsRow(const PstMessageData& message)
{
    // Builds every message property, then keeps only the ContentsColumns tags that have a value,
    // so empty strings and unset times stay out.
    CPstPropertyContext pc;
    SetMessageProperties(pc, message);
    std::map<quint32, QByteArray> row;
    for (quint32 tag : ContentsColumns()) {
        auto it = pc.Values().find(tag);
        if (it != pc.Values().end())
            row[tag] = it->second;
    }
    return row;
}

std::vector<quint32> CPstMessageWriter::ContentsColumns()
{
    return {PstTag::Importance,       PstTag::MessageClass,         PstTag::Sensitivity,       PstTag::Subject,
            PstTag::ClientSubmitTime, PstTag::SentRepresentingName, PstTag::ConversationTopic, PstTag::DisplayCc,
            PstTag::DisplayTo,        PstTag::MessageDeliveryTime,  PstTag::MessageFlags,      PstTag::MessageSize,
            PstTag::MessageStatus,    PstTag::LastModificationTime};
}

std::vector<quint32> CPstMessageWriter::RecipientColumns()
{
    return {PstTag::RecipientType, PstTag::Responsibility, PstTag::ObjectType,   PstTag::EntryId,
            PstTag::DisplayName,   PstTag::AddressType,    PstTag::EmailAddress, PstTag::SearchKey,
            PstTag::DisplayType,   PstTag::SmtpAddress,    PstTag::SendRichInfo};
}

std::vector<quint32> CPstMessageWriter::AttachmentColumns()
{
    return {PstTag::AttachSize, PstTag::AttachFilename, PstTag::AttachMethod, PstTag::RenderingPosition,
            PstTag::AttachLongFilename};
}
