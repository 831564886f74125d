/*
 * Lays out an Outlook message as a compound file. Each object (the message, each stored recipient,
 * each attachment) becomes a storage that holds a fixed-width property stream plus one stream per
 * variable-length value. PropertyBag gathers one object's properties, and its Write adds the value
 * streams and then the property stream to a given storage. WriteMessage first adds the recipient
 * and attachment storages, recursing into an embedded message's own storage. Only then does it
 * write the message's own properties, because their header carries the counts it just produced.
 * Write prepares the root and the named-property storage, then serialises the finished tree.
 */
#include "CMsgFileWriter.h"

#include <QBuffer>

#include "CCompoundFileWriter.h"
#include "CWriterMessage.h"
#include "DocumentFormats.h"
#include "WriterLinkProtocol.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

namespace {

// Property tags: number in the high 16 bits, type in the low (0003 long, 000B boolean,
// 000D object, 001F UTF-16 string, 0040 time, 0102 binary).
constexpr quint32 kMessageClass = 0x001A001F;
constexpr quint32 kSubject = 0x0037001F;
constexpr quint32 kSubjectPrefix = 0x003D001F;
constexpr quint32 kNormalizedSubject = 0x0E1D001F;
constexpr quint32 kImportance = 0x00170003;
constexpr quint32 kPriority = 0x00260003;
constexpr quint32 kClientSubmitTime = 0x00390040;
constexpr quint32 kSentRepresentingName = 0x0042001F;
constexpr quint32 kSentRepresentingAddressType = 0x0064001F;
constexpr quint32 kSentRepresentingEmailAddress = 0x0065001F;
constexpr quint32 kTransportMessageHeaders = 0x007D001F;
constexpr quint32 kSenderName = 0x0C1A001F;
constexpr quint32 kSenderAddressType = 0x0C1E001F;
constexpr quint32 kSenderEmailAddress = 0x0C1F001F;
constexpr quint32 kSenderSmtpAddress = 0x5D01001F;
constexpr quint32 kDisplayBcc = 0x0E02001F;
constexpr quint32 kDisplayCc = 0x0E03001F;
constexpr quint32 kDisplayTo = 0x0E04001F;
constexpr quint32 kMessageDeliveryTime = 0x0E060040;
constexpr quint32 kMessageFlags = 0x0E070003;
constexpr quint32 kHasAttachments = 0x0E1B000B;
constexpr quint32 kBody = 0x1000001F;
constexpr quint32 kHtml = 0x10130102;
constexpr quint32 kInternetMessageId = 0x1035001F;
constexpr quint32 kStoreSupportMask = 0x340D0003;
constexpr quint32 kInternetCodepage = 0x3FDE0003;

constexpr quint32 kRecipientType = 0x0C150003;
constexpr quint32 kObjectType = 0x0FFE0003;
constexpr quint32 kRowId = 0x30000003;
constexpr quint32 kDisplayName = 0x3001001F;
constexpr quint32 kAddressType = 0x3002001F;
constexpr quint32 kEmailAddress = 0x3003001F;
constexpr quint32 kDisplayType = 0x39000003;
constexpr quint32 kSmtpAddress = 0x39FE001F;
constexpr quint32 kRecipientDisplayName = 0x5FF6001F;

constexpr quint32 kAttachSize = 0x0E200003;
constexpr quint32 kAttachNumber = 0x0E210003;
constexpr quint32 kAttachDataBinary = 0x37010102;
constexpr quint32 kAttachDataObject = 0x3701000D;
constexpr quint32 kAttachExtension = 0x3703001F;
constexpr quint32 kAttachFilename = 0x3704001F;
constexpr quint32 kAttachMethod = 0x37050003;
constexpr quint32 kAttachLongFilename = 0x3707001F;
constexpr quint32 kRenderingPosition = 0x370B0003;
constexpr quint32 kAttachMimeTag = 0x370E001F;
constexpr quint32 kAttachContentId = 0x3712001F;
constexpr quint32 kAttachContentLocation = 0x3713001F;
constexpr quint32 kAttachmentHidden = 0x7FFE000B;

constexpr quint32 kFlagsReadWrite = 0x00000006;
constexpr quint32 kMessageFlagRead = 0x00000001;
constexpr quint32 kMessageFlagHasAttachment = 0x00000010;
constexpr quint32 kStoreUnicodeOk = 0x00040000;
constexpr quint32 kCodepageUtf8 = 65001;
constexpr quint32 kObjectMailUser = 6;
constexpr quint32 kObjectAttachment = 7;
constexpr quint32 kAttachByValue = 1;
constexpr quint32 kAttachEmbeddedMessage = 5;
// The class of a storage that holds a message.
const QUuid kMessageClassId(0x00020D0B, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

// A prefix followed by eight upper-case hex digits.
QString NumberedName(const char* prefix, quint32 number)
{
    // The number is padded to eight upper-case hex digits, so tag 0x0037001F gives
    // "__substg1.0_0037001F" and recipient 10 gives "__recip_version1.0_#0000000A".
    return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(number, 8, 16, QLatin1Char('0')).toUpper();
}

QString StreamName(quint32 tag)
{
    // A variable-length value's stream is named by its full tag, type included, so the same
    // property number with another type would get another stream.
    return NumberedName("__substg1.0_", tag);
}

QByteArray Utf16(const QString& text)
{
    // The result is little-endian UTF-16 with two bytes per QChar and no terminator; a surrogate
    // pair stays as its two units.
    QByteArray bytes(text.size() * 2, '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 * i);
    return bytes;
}

qint64 FileTime(const QDateTime& when)
{
    // Milliseconds times 10,000 are 100-nanosecond ticks, shifted by the FILETIME value of the
    // Unix epoch.
    return when.toMSecsSinceEpoch() * 10000 + WriterLink::kFileTimeUnixEpoch;
}

// The properties of one object, written as its property stream and value streams.
class PropertyBag
{
public:
    void String(quint32 tag, const QString& value)
    {
        // An empty string is left out entirely rather than stored as a zero-length value. The
        // recorded size counts a two-byte terminator that the stream does not hold, so "Hi" stores
        // 4 bytes and records 6.
        if (!value.isEmpty())
            Variable(tag, Utf16(value), quint32(value.size() * 2 + 2));
    }
    // The source's size is recorded as given and truncated to 32 bits by the cast.
    void Binary(quint32 tag, const CByteSource& value) { Variable(tag, value, quint32(value.Size())); }
    void Long(quint32 tag, quint32 value) { Fixed(tag, value); }
    void Boolean(quint32 tag, bool value) { Fixed(tag, value ? 1 : 0); }
    void Time(quint32 tag, qint64 fileTime)
    {
        // A time of zero or below counts as absent and writes no property at all.
        if (fileTime > 0)
            Fixed(tag, quint64(fileTime));
    }
    // An object entry has no stream of its own and records 0xFFFFFFFF as its value; the caller
    // adds the storage it refers to.
    void Object(quint32 tag) { m_entries.append({tag, 0xFFFFFFFFull, CByteSource(), false}); }

    // header: the bytes before the entries (their count and length depend on the object).
    void Write(CCompoundFileWriter& file, int storage, const QByteArray& header) const
    {
        // The stream is the object-specific header followed by one 16-byte record per entry, in
        // the order the entries were added: tag, read/write flags, then the 8-byte value.
        QByteArray stream = header;
        for (const Entry& entry : m_entries) {
            char bytes[16] = {};
            qToLittleEndian<quint32>(entry.tag, bytes);
            qToLittleEndian<quint32>(kFlagsReadWrite, bytes + 4);
            qToLittleEndian<quint64>(entry.value, bytes + 8);
            stream.append(bytes, 16);
            // A stream-backed entry also gets a stream named by its tag, holding the CByteSource
            // as it was passed.
            if (entry.hasStream)
                file.AddStream(storage, StreamName(entry.tag), entry.data);
        }
        file.AddStream(storage, QStringLiteral("__properties_version1.0"), stream);
    }

private:
    struct Entry
    {
        quint32 tag;
        // A fixed entry holds its value here; a variable entry holds the byte size it recorded.
        quint64 value;
        CByteSource data;
        bool hasStream;
    };
    void Fixed(quint32 tag, quint64 value) { m_entries.append({tag, value, CByteSource(), false}); }
    void Variable(quint32 tag, const CByteSource& data, quint32 size) { m_entries.append({tag, size, data, true}); }

    QList<Entry> m_entries;
};

// The header is `reserved` zero bytes, then, when `counts` is set, four 32-bit numbers
// (recipients, attachments, then both again), then `trailing` zero bytes. Recipients and
// attachments take 8 bytes, an embedded message 8+16 = 24, and the top-level message 8+16+8 = 32.
QByteArray ObjectHeader(int reserved, quint32 recipients = 0, quint32 attachments = 0, bool counts = false,
                        int trailing = 0)
{
    QByteArray header(reserved, '\0');
    if (counts) {
        char numbers[16];
        qToLittleEndian<quint32>(recipients, numbers);
        qToLittleEndian<quint32>(attachments, numbers + 4);
        qToLittleEndian<quint32>(recipients, numbers + 8);
        qToLittleEndian<quint32>(attachments, numbers + 12);
        header.append(numbers, 16);
    }
    return header + QByteArray(trailing, '\0');
}

QString Names(const QList<CWriterAddress>& addresses)
{
    QStringList names;
    // Each address shows its name, or its bare address when the name is empty, and the pieces are
    // joined with "; ", so two named entries give "Ann; Bob".
    for (const CWriterAddress& address : addresses)
        names.append(address.name.isEmpty() ? address.address : address.name);
    return names.join(QStringLiteral("; "));
}

void SplitSubject(const QString& subject, QString& prefix, QString& normalized)
{
    // Only one to four ASCII letters followed by a colon and a space count as a prefix. "RE:
    // Hello" splits into "RE: " and "Hello". "Notes: x" has five letters, so it stays whole with
    // an empty prefix.
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z]{1,4}: )"));
    const QRegularExpressionMatch match = pattern.match(subject);
    prefix = match.hasMatch() ? match.captured(1) : QString();
    normalized = subject.mid(prefix.size());
}

// Importance 0 low, 1 normal, 2 high: from the item's priority (1 highest .. 5 lowest), else
// from the message's own fields.
int ImportanceOf(const CWriterMessage& message, const WriterLink::StatusRecord* status)
{
    // A null status counts as priority 0 and falls through to the message's own importance. A
    // negative importance there gives normal (1), while priority 4 gives low (0) whatever the
    // message says.
    const int priority = status ? status->Priority : 0;
    if (priority == 1 || priority == 2)
        return 2;
    if (priority == 4 || priority == 5)
        return 0;
    if (priority == 3)
        return 1;
    return message.Importance >= 0 ? message.Importance : 1;
}

void AddMessageProperties(PropertyBag& bag, const CWriterMessage& message, const WriterLink::StatusRecord* status)
{
    // Without a status, a default-constructed record supplies the fields that PlainBody and the
    // sent-time fallback read.
    WriterLink::StatusRecord defaults;
    const WriterLink::StatusRecord& record = status ? *status : defaults;
    // Only a top-level status can set the class; an embedded message always becomes "IPM.Note".
    bag.String(kMessageClass,
               status && !status->MessageClass.isEmpty() ? status->MessageClass : QStringLiteral("IPM.Note"));
    const QString subject = status ? DocumentSubject(message, *status) : message.Subject;
    QString prefix;
    QString normalized;
    SplitSubject(subject, prefix, normalized);
    bag.String(kSubject, subject);
    bag.String(kSubjectPrefix, prefix);
    bag.String(kNormalizedSubject, normalized);
    // The same name, address type and address are written twice, once under the sender tags and
    // once under the sent-representing tags. An empty name falls back to the address, and "SMTP"
    // is written only when there is an address.
    for (const auto& [name, type, email] :
         {std::tuple{kSenderName, kSenderAddressType, kSenderEmailAddress},
          std::tuple{kSentRepresentingName, kSentRepresentingAddressType, kSentRepresentingEmailAddress}}) {
        bag.String(name, message.From.name.isEmpty() ? message.From.address : message.From.name);
        if (!message.From.address.isEmpty())
            bag.String(type, QStringLiteral("SMTP"));
        bag.String(email, message.From.address);
    }
    bag.String(kSenderSmtpAddress, message.From.address);
    // The sent time comes from the message's Date when it is valid, otherwise from the record's
    // ItemTime. Delivery prefers a positive status ItemTime and otherwise reuses the sent time.
    const qint64 sent = message.Date.isValid() ? FileTime(message.Date) : record.ItemTime;
    bag.Time(kClientSubmitTime, sent);
    bag.Time(kMessageDeliveryTime, status && status->ItemTime > 0 ? status->ItemTime : sent);
    bag.String(kDisplayTo, Names(message.To));
    bag.String(kDisplayCc, Names(message.Cc));
    bag.String(kDisplayBcc, Names(message.Bcc));
    bag.String(kBody, PlainBody(message, record));
    const QString html = DocumentHtmlBody(message);
    // The HTML body goes in as UTF-8 bytes in a binary property, and code page 65001 names that
    // encoding. Without HTML, neither property is written.
    if (!html.isEmpty()) {
        bag.Binary(kHtml, html.toUtf8());
        bag.Long(kInternetCodepage, kCodepageUtf8);
    }
    bag.String(kTransportMessageHeaders, message.HeaderBlock);
    if (!message.MessageId.isEmpty())
        bag.String(kInternetMessageId, QLatin1Char('<') + message.MessageId + QLatin1Char('>'));
    // The attachment flag follows AttachmentNames(), not the Attachments list that WriteMessage
    // walks.
    const bool hasAttachments = !message.AttachmentNames().isEmpty();
    const bool unread = status && status->ReadState == 2;
    // Only a status with ReadState 2 leaves the read bit clear. A read message with attachments
    // gets 0x01 | 0x10 = 0x11.
    bag.Long(kMessageFlags, (unread ? 0 : kMessageFlagRead) | (hasAttachments ? kMessageFlagHasAttachment : 0));
    bag.Boolean(kHasAttachments, hasAttachments);
    const int importance = ImportanceOf(message, status);
    bag.Long(kImportance, quint32(importance));
    // Priority is importance minus one: high (2) gives 1, normal (1) gives 0, and low (0) gives
    // quint32(-1), which is 0xFFFFFFFF.
    bag.Long(kPriority, quint32(importance - 1));
}

void WriteRecipient(CCompoundFileWriter& file, int parent, int number, const CWriterAddress& address, int type)
{
    // Recipient storages are numbered from zero in the order they are written, and the same number
    // is stored as the row id.
    const int storage = file.AddStorage(parent, NumberedName("__recip_version1.0_#", quint32(number)));
    PropertyBag bag;
    bag.Long(kRecipientType, quint32(type));
    bag.String(kDisplayName, address.name.isEmpty() ? address.address : address.name);
    bag.String(kRecipientDisplayName, address.name.isEmpty() ? address.address : address.name);
    // The address type and both address properties are written only when an address exists; a
    // name-only recipient carries just its names.
    if (!address.address.isEmpty()) {
        bag.String(kAddressType, QStringLiteral("SMTP"));
        bag.String(kEmailAddress, address.address);
        bag.String(kSmtpAddress, address.address);
    }
    bag.Long(kRowId, quint32(number));
    bag.Long(kObjectType, kObjectMailUser);
    bag.Long(kDisplayType, 0);
    // A recipient's property stream begins with 8 reserved zero bytes and carries no counts.
    bag.Write(file, storage, ObjectHeader(8));
}

} // namespace

bool CMsgFileWriter::WriteMessage(CCompoundFileWriter& file, int storage, const CWriterMessage& message,
                                  const WriterLink::StatusRecord* status, QString* reason)
{
    // The limit is checked for each message level. An embedded message is checked only when the
    // recursion reaches it, after the outer storages are already in `file`. A false return leaves
    // them there, and Write then writes nothing.
    if (message.Attachments.size() > size_t(kMaxAttachments)) {
        if (reason)
            *reason = QStringLiteral("The message has more attachments than an MSG file can hold");
        return false;
    }
    // Recipients past the format's limit stay in the display lists and the transport headers.
    int recipients = 0;
    // Recipients are numbered across To, then Cc, then Bcc, with types 1, 2 and 3. Once
    // kMaxRecipients have been written the rest are skipped, so `recipients` is the count actually
    // stored.
    for (const auto& [list, type] :
         {std::pair{&message.To, 1}, std::pair{&message.Cc, 2}, std::pair{&message.Bcc, 3}}) {
        for (const CWriterAddress& address : *list) {
            if (recipients < kMaxRecipients)
                WriteRecipient(file, storage, recipients++, address, type);
        }
    }
    int number = 0;
    for (const CWriterAttachment& attachment : message.Attachments) {
        // Attachment storages are numbered from zero in list order, and the same number goes into
        // the attachment-number property.
        const int attach = file.AddStorage(storage, NumberedName("__attach_version1.0_#", quint32(number)));
        PropertyBag bag;
        bag.Long(kAttachNumber, quint32(number));
        bag.Long(kObjectType, kObjectAttachment);
        bag.Long(kRenderingPosition, 0xFFFFFFFF);
        bag.String(kDisplayName, attachment.fileName);
        bag.String(kAttachLongFilename, attachment.fileName);
        bag.String(kAttachFilename, attachment.fileName);
        const QString suffix = QFileInfo(attachment.fileName).suffix();
        // "report.pdf" gives ".pdf"; a name with no suffix gives an empty string, so String writes
        // nothing.
        bag.String(kAttachExtension, suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        bag.String(kAttachMimeTag, attachment.mimeType);
        bag.String(kAttachContentId, attachment.contentId);
        bag.String(kAttachContentLocation, attachment.contentLocation);
        bag.Boolean(kAttachmentHidden, attachment.inlinePart);
        // The size is capped at 0x7FFFFFFF so a larger source does not wrap in the 32-bit
        // property.
        bag.Long(kAttachSize, quint32(qMin<qint64>(attachment.data.Size(), 0x7FFFFFFF)));
        // An embedded message gets an object property and a sub-storage named by the same tag,
        // carrying the message class id. A recursive call fills it without a status, so it gets no
        // status-derived fields, no store-support mask and no trailing header bytes.
        if (attachment.message) {
            bag.Long(kAttachMethod, kAttachEmbeddedMessage);
            bag.Object(kAttachDataObject);
            const int inner = file.AddStorage(attach, StreamName(kAttachDataObject));
            file.SetClassId(inner, kMessageClassId);
            // A failure inside returns at once, and this attachment's own property stream is never
            // written.
            if (!WriteMessage(file, inner, *attachment.message, nullptr, reason))
                return false;
        } else {
            bag.Long(kAttachMethod, kAttachByValue);
            bag.Binary(kAttachDataBinary, attachment.data);
        }
        bag.Write(file, attach, ObjectHeader(8));
        ++number;
    }
    // The message's properties come last because its header needs the final recipient and
    // attachment counts from the loops above.
    PropertyBag bag;
    AddMessageProperties(bag, message, status);
    // Only the top-level call has a status. It alone gets the Unicode store-support mask and 8
    // trailing header bytes, which make its header 32 bytes long.
    const bool topLevel = status != nullptr;
    if (topLevel)
        bag.Long(kStoreSupportMask, kStoreUnicodeOk);
    bag.Write(file, storage, ObjectHeader(8, quint32(recipients), quint32(number), true, topLevel ? 8 : 0));
    return true;
}

QByteArray CMsgFileWriter::Build(const CWriterMessage& message, const WriterLink::StatusRecord& status, QString* reason)
{
    // Build goes through Write into an in-memory buffer, so both paths make the same bytes; on
    // failure it returns an empty array with the reason Write gave.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return Write(message, status, buffer, reason) ? buffer.data() : QByteArray();
}

bool CMsgFileWriter::Write(const CWriterMessage& message, const WriterLink::StatusRecord& status, QIODevice& out,
                           QString* reason)
{
    CCompoundFileWriter file;
    // The root carries the message class id and the named-property storage with its three empty
    // streams; the message's own storages and streams are then added beside them in the root.
    file.SetClassId(CCompoundFileWriter::kRoot, kMessageClassId);
    const int names = file.AddStorage(CCompoundFileWriter::kRoot, QStringLiteral("__nameid_version1.0"));
    for (const char* stream : {"__substg1.0_00020102", "__substg1.0_00030102", "__substg1.0_00040102"})
        file.AddStream(names, QString::fromLatin1(stream), QByteArray());
    if (!WriteMessage(file, CCompoundFileWriter::kRoot, message, &status, reason))
        return false;
    bool tooLarge = false;
    // WriteTo sets tooLarge only for the size limit. A device failure leaves `reason` untouched
    // here, so the caller supplies its own text.
    if (file.WriteTo(out, &tooLarge))
        return true;
    if (tooLarge && reason)
        *reason = QStringLiteral("The message is too large for an MSG file");
    return false;
}
