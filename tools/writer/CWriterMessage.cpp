/*
 * Turns a MIME message, held in memory or in a file, into a CWriterMessage by means of GMime.
 * ParseMessage refuses empty or header-less input and returns the parsed tree. MimeWalker::Fill
 * copies the decoded header values and then lets Walk descend the part tree. Unnamed,
 * non-attachment plain or HTML text outside a related group's tail goes into the two bodies; every
 * other leaf and every attached message goes into Attachments, and attached messages are filled in
 * turn up to kMaxMessageDepth. Once the walk is done, MarkShownParts flags the attachments the
 * HTML refers to, which AttachmentNames leaves out and FindInlinePart looks up.
 */
#include "CWriterMessage.h"
#include "GMimeSupport.h"
#include "LargeDataThreshold.h"
#include "MessageSender.h"
#include "MimePartContent.h"

#include <QMimeDatabase>
#include <QUrl>

#include <gmime/gmime.h>

#include <mutex>

namespace {

// A null C string becomes a null QString, so absent header values read as empty.
QString FromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The lowercased "type/subtype" of a part; the string comparisons below rely on it being
// lowercase.
QString MimeType(GMimeObject* object)
{
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (!type)
        return QStringLiteral("application/octet-stream");
    const GText text(g_mime_content_type_get_mime_type(type));
    return FromUtf8(text.get()).toLower();
}

// Group members are taken in place of the group itself, and groups nested deeper than four levels
// are dropped. Entries with neither a name nor an address are skipped.
void AppendAddresses(InternetAddressList* list, QList<CWriterAddress>& out, int depth = 0)
{
    if (!list || depth > 4)
        return;
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            AppendAddresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out, depth + 1);
            continue;
        }
        CWriterAddress entry;
        entry.name = FromUtf8(internet_address_get_name(address)).trimmed();
        // Only a mailbox carries an address; any other non-group entry keeps just its name.
        if (INTERNET_ADDRESS_IS_MAILBOX(address))
            entry.address = FromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
        if (!entry.name.isEmpty() || !entry.address.isEmpty())
            out.append(entry);
    }
}

QDateTime MessageDate(GMimeMessage* message)
{
    GDateTime* date = g_mime_message_get_date(message);
    if (!date)
        return QDateTime();
    const qint64 seconds = g_date_time_to_unix(date);
    // The GLib offset is in microseconds: +02:00 is 7,200,000,000, giving 7200 seconds. The result
    // keeps the sender's offset, not local time.
    const int offset = int(g_date_time_get_utc_offset(date) / G_TIME_SPAN_SECOND);
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::OffsetFromUTC, offset);
}

// A recognised Importance word wins; otherwise the first digit of X-Priority decides: 1 or 2 high,
// 3 normal, 4 or 5 low. For example "2 (High)" gives 2, and anything else gives -1.
int ImportanceOf(GMimeObject* message)
{
    const QString importance = FromUtf8(g_mime_object_get_header(message, "Importance")).trimmed().toLower();
    if (importance == QLatin1String("high"))
        return 2;
    if (importance == QLatin1String("low"))
        return 0;
    if (importance == QLatin1String("normal"))
        return 1;
    const QString priority = FromUtf8(g_mime_object_get_header(message, "X-Priority")).trimmed();
    if (priority.startsWith(QLatin1Char('1')) || priority.startsWith(QLatin1Char('2')))
        return 2;
    if (priority.startsWith(QLatin1Char('4')) || priority.startsWith(QLatin1Char('5')))
        return 0;
    if (priority.startsWith(QLatin1Char('3')))
        return 1;
    return -1;
}

// Where the first empty line starts (CR LF, LF or CR line ends), or the end: one pass that stops
// there, where a search for each kind of line end would read the whole message.
qsizetype HeaderBlockEnd(QByteArrayView raw)
{
    const qsizetype size = raw.size();
    // i + 1 < size keeps raw[i + 1] in range; the CR LF CR LF case checks i + 3 itself.
    for (qsizetype i = 0; i + 1 < size; ++i) {
        const char c = raw[i];
        if (c != '\r' && c != '\n')
            continue;
        const char next = raw[i + 1];
        // The index returned is where the last header line's own line end starts, so the block
        // excludes it. For "A: b\r\n\r\nbody" the CR LF CR LF test below returns 4.
        if (next == c)
            return i; // "\n\n" or "\r\r"
        if (c == '\r' && next == '\n' && i + 3 < size && raw[i + 2] == '\r' && raw[i + 3] == '\n')
            return i;
    }
    return size;
}

// The header block of a message file: everything before its first empty line (read from the
// file's start only as far as needed).
QString HeaderBlockOf(const CByteSource& raw)
{
    // In memory, the header block is cut from the bytes directly.
    if (!raw.InFile())
        return QString::fromUtf8(raw.Bytes().left(HeaderBlockEnd(raw.Bytes()))) + QLatin1String("\r\n");
    QByteArray head;
    // A file is read as a growing prefix of 64 KiB, then 256 KiB, 1 MiB and so on. It stops when
    // the read comes back short (the file's end), when the prefix holds an empty line, or when the
    // count covers the whole file.
    for (qint64 count = 64 * 1024;; count *= 4) {
        head = raw.Head(count);
        if (head.size() < count || HeaderBlockEnd(head) < head.size() || count >= raw.Size())
            break;
    }
    // The one line end cut off by HeaderBlockEnd is put back as CR LF, whatever line ends the file
    // uses.
    return QString::fromUtf8(head.left(HeaderBlockEnd(head))) + QLatin1String("\r\n");
}

// The part's number plus the type's preferred suffix: 3 with "image/png" gives "attachment 3.png".
// message/rfc822 is forced to "eml", and a type with no known suffix gives just "attachment 3".
// The database is built once and shared.
QString MadeUpName(int number, const QString& mimeType)
{
    static const QMimeDatabase database;
    QString suffix = database.mimeTypeForName(mimeType).preferredSuffix();
    if (mimeType == QLatin1String("message/rfc822"))
        suffix = QStringLiteral("eml");
    return QStringLiteral("attachment %1").arg(number) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

// Walks the parts of one message and fills it.
class MimeWalker
{
public:
    // m_messageDepth counts levels of attached messages (0 for the top one); the part depth in
    // Walk is counted on its own.
    MimeWalker(CWriterMessage& message, int messageDepth) : m_message(message), m_messageDepth(messageDepth) {}

    static void Fill(CWriterMessage& out, GMimeMessage* message, const CByteSource& raw, int messageDepth)
    {
        out.Raw = raw;
        out.HeaderBlock = HeaderBlockOf(raw);
        out.Subject = FromUtf8(g_mime_message_get_subject(message));
        const MessageSender sender = MessageSender::Of(message);
        out.From.name = sender.name;
        out.From.address = sender.address;
        AppendAddresses(g_mime_message_get_to(message), out.To);
        AppendAddresses(g_mime_message_get_cc(message), out.Cc);
        AppendAddresses(g_mime_message_get_bcc(message), out.Bcc);
        out.Date = MessageDate(message);
        out.MessageId = FromUtf8(g_mime_message_get_message_id(message));
        out.Importance = ImportanceOf(GMIME_OBJECT(message));
        // Walk runs before MarkShownParts because the marking needs the finished bodies and
        // attachment list.
        MimeWalker(out, messageDepth).Walk(g_mime_message_get_mime_part(message), false, 0);
        MarkShownParts(out);
    }

    void Walk(GMimeObject* object, bool inRelated, int depth)
    {
        // Parts deeper than kMaxPartDepth are dropped with their content: they become neither body
        // text nor attachment.
        if (!object || depth > CWriterMessage::kMaxPartDepth)
            return;
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            // In multipart/related the first child is the root and only the later ones are
            // flagged. The flag is not inherited: a nested multipart works it out again from its
            // own type.
            const bool related = MimeType(object) == QLatin1String("multipart/related");
            for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
                Walk(g_mime_multipart_get_part(multipart, i), related && i > 0, depth + 1);
            return;
        }
        if (GMIME_IS_MESSAGE_PART(object)) {
            AddAttachedMessage(object);
            return;
        }
        // Objects of any other kind are ignored.
        if (GMIME_IS_PART(object))
            AddLeaf(GMIME_PART(object), inRelated);
    }

private:
    void AddLeaf(GMimePart* part, bool inRelated)
    {
        GMimeObject* object = GMIME_OBJECT(part);
        const QString type = MimeType(object);
        const bool attachment = g_mime_part_is_attachment(part);
        const bool named = g_mime_part_get_filename(part) != nullptr;
        // Several qualifying parts of one kind are joined with CR LF, so plain parts "a" and "b"
        // give "a\r\nb". Text of other subtypes falls through and becomes an attachment.
        if (!attachment && !inRelated && GMIME_IS_TEXT_PART(part) && !named) {
            if (type == QLatin1String("text/plain") || type == QLatin1String("text/html")) {
                const GText text(g_mime_text_part_get_text(GMIME_TEXT_PART(part)));
                QString& body = type == QLatin1String("text/html") ? m_message.HtmlBody : m_message.TextBody;
                body += (body.isEmpty() ? QString() : QStringLiteral("\r\n")) + FromUtf8(text.get());
                return;
            }
        }
        CWriterAttachment entry;
        entry.mimeType = type;
        entry.contentId = FromUtf8(g_mime_object_get_content_id(object));
        entry.contentLocation = FromUtf8(g_mime_part_get_content_location(part));
        entry.fileName = FromUtf8(g_mime_part_get_filename(part)).trimmed();
        entry.data = DecodedPartContent(part);
        AddAttachment(std::move(entry));
    }

    void AddAttachedMessage(GMimeObject* object)
    {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        CWriterAttachment entry;
        entry.mimeType = QStringLiteral("message/rfc822");
        entry.contentId = FromUtf8(g_mime_object_get_content_id(object));
        // The name comes from the disposition's filename parameter.
        entry.fileName = FromUtf8(g_mime_object_get_content_disposition_parameter(object, "filename")).trimmed();
        if (inner) {
            entry.data = SerialisedObject(GMIME_OBJECT(inner));
            // At kMaxMessageDepth the attachment keeps the inner message's bytes but gets no
            // parsed message and no name taken from its subject.
            if (m_messageDepth < CWriterMessage::kMaxMessageDepth) {
                entry.message = std::make_unique<CWriterMessage>();
                Fill(*entry.message, inner, entry.data, m_messageDepth + 1);
                // A subject of "Report" gives "Report.eml"; without a subject, AddAttachment falls
                // back to "attachment N.eml".
                if (entry.fileName.isEmpty() && !entry.message->Subject.isEmpty())
                    entry.fileName = entry.message->Subject + QStringLiteral(".eml");
            }
        }
        AddAttachment(std::move(entry));
    }

    void AddAttachment(CWriterAttachment entry)
    {
        // N is the 1-based place the entry is about to take, counting every attachment so far,
        // inline ones included.
        if (entry.fileName.isEmpty())
            entry.fileName = MadeUpName(int(m_message.Attachments.size()) + 1, entry.mimeType);
        m_message.Attachments.push_back(std::move(entry));
    }

    // A part counts as inline only when the HTML body refers to it; any other part, even one
    // of a related group, is an attachment the reader must still be able to reach.
    static void MarkShownParts(CWriterMessage& out)
    {
        // Plain bodies of archived mail often hold the HTML markup themselves.
        const QString& html = out.HtmlBody.isEmpty() ? out.TextBody : out.HtmlBody;
        // A plain substring test that ignores case. An empty id or location never matches, so such
        // a part stays a listed attachment.
        for (CWriterAttachment& attachment : out.Attachments) {
            const bool byId = !attachment.contentId.isEmpty() &&
                              html.contains(QStringLiteral("cid:") + attachment.contentId, Qt::CaseInsensitive);
            const bool byLocation =
                !attachment.contentLocation.isEmpty() && html.contains(attachment.contentLocation, Qt::CaseInsensitive);
            attachment.inlinePart = byId || byLocation;
        }
    }

    CWriterMessage& m_message;
    int m_messageDepth;
};

} // namespace

QString CWriterAddress::Display() const
{
    if (name.isEmpty())
        return address;
    if (address.isEmpty() || address.compare(name, Qt::CaseInsensitive) == 0)
        return name;
    return name + QStringLiteral(" <") + address + QLatin1Char('>');
}

namespace {

// The parsed message; nil with a reason for bytes that are not a MIME message. A message in a file
// is read from the file as its parts are needed.
GRef<GMimeMessage> ParseMessage(const CByteSource& source, QString* reason)
{
    // Sets the reason only when a pointer was given, and returns a null message.
    const auto fail = [reason](const char* text) {
        if (reason)
            *reason = QString::fromLatin1(text);
        return GRef<GMimeMessage>();
    };
    // A message file of more than the threshold is no empty one.
    if (!source.InFile() && source.Bytes().trimmed().isEmpty())
        return fail("The message file is empty");
    EnsureMimeLibrary();
    const QByteArray& bytes = source.Bytes();
    GRef<GMimeStream> stream(source.InFile()
                                 ? OpenMessageFileStream(source.FilePath())
                                 : g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    if (!stream)
        return fail("The message file cannot be read");
    GRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    // With a persistent stream, parts refer to ranges of the stream instead of copying their
    // content, which is what lets a message in a file be read as its parts are needed.
    g_mime_parser_set_persist_stream(parser.get(), TRUE);
    GRef<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!message)
        return fail("The message file is not a MIME message");
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message.get()));
    // A message with no header fields is refused just as one that GMime cannot build.
    if (!headers || g_mime_header_list_get_count(headers) == 0)
        return fail("The message file has no header fields: it is not a MIME message");
    return message;
}

} // namespace

bool CWriterMessage::IsMessage(const CByteSource& source, QString* reason)
{
    // The parsed tree is thrown away at once; Parse builds it again when it is called.
    return ParseMessage(source, reason) != nullptr;
}

std::unique_ptr<CWriterMessage> CWriterMessage::Parse(const CByteSource& source, QString* reason)
{
    const GRef<GMimeMessage> message = ParseMessage(source, reason);
    if (!message)
        return nullptr;
    auto parsed = std::make_unique<CWriterMessage>();
    // The top message starts at depth 0 and keeps the source as its Raw bytes.
    MimeWalker::Fill(*parsed, message.get(), source, 0);
    return parsed;
}

QStringList CWriterMessage::AttachmentNames() const
{
    QStringList names;
    for (const CWriterAttachment& attachment : Attachments) {
        if (!attachment.inlinePart)
            names.append(attachment.fileName);
    }
    return names;
}

const CWriterAttachment* CWriterMessage::FindInlinePart(const QString& reference) const
{
    QString id = reference;
    // For "cid:img%401" the prefix is cut, ignoring case, and the rest is percent-decoded to
    // "img@1", which must then equal a content id exactly. Any other reference must equal a
    // location exactly. The first match wins.
    const bool byId = id.startsWith(QLatin1String("cid:"), Qt::CaseInsensitive);
    if (byId)
        id = QUrl::fromPercentEncoding(id.mid(4).toUtf8());
    for (const CWriterAttachment& attachment : Attachments) {
        if (byId && !attachment.contentId.isEmpty() && attachment.contentId == id)
            return &attachment;
        if (!byId && !attachment.contentLocation.isEmpty() && attachment.contentLocation == reference)
            return &attachment;
    }
    return nullptr;
}
