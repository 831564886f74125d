/*
 * Parses MIME bytes with GMime into a PstMessageData. It first reads subject, ids, sender, To, Cc
 * and Bcc recipients, date, importance and the raw header block, then walks the body tree. The
 * walk takes the first plain part and the first HTML part that are not attachments as bodies, and
 * turns every other leaf part into an attachment. An attached message is kept as its serialised
 * bytes and, within kMaxNesting levels, is parsed again by ReadAt into its own PstMessageData.
 * GMime is initialised once, on the first read from any thread.
 */
#include "CPstMimeReader.h"

#include "MessageSender.h"
#include "MimePartContent.h"

#include <gmime/gmime.h>

#include <QLoggingCategory>
#include <QTimeZone>

#include <memory>
#include <mutex>

Q_LOGGING_CATEGORY(lcPstMime, "olm.pst.mime", QtWarningMsg)

namespace {

// Attached messages inside attached messages are followed this deep; deeper ones stay files.
constexpr int kMaxNesting = 8;

std::unique_ptr<PstMessageData> ReadAt(const CByteSource& mime, int depth);

template <typename T>
struct GObjectRef
{
    // Owns one GObject reference and drops it on scope exit; copying is deleted, so it is dropped
    // only once.
    T* p = nullptr;
    explicit GObjectRef(T* object) : p(object) {}
    ~GObjectRef()
    {
        if (p)
            g_object_unref(p);
    }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
};

// Frees a byte array that wraps bytes it does not own, leaving the bytes.
struct BorrowedBytesRelease
{
    void operator()(GByteArray* array) const { g_byte_array_free(array, FALSE); }
};

QString Utf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

void AddAddresses(InternetAddressList* list, PstRecipient::Type type, std::vector<PstRecipient>& out)
{
    if (!list)
        return;
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        // Group members are flattened into the list with the group's recipient type.
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            AddAddresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), type, out);
            continue;
        }
        PstRecipient recipient;
        recipient.type = type;
        recipient.name = Utf8(internet_address_get_name(address));
        recipient.address = Utf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
        // A mailbox with no display name shows its address; one with neither name nor address is
        // dropped.
        if (recipient.name.isEmpty())
            recipient.name = recipient.address;
        if (!recipient.address.isEmpty() || !recipient.name.isEmpty())
            out.push_back(recipient);
    }
}

int ImportanceFromHeaders(GMimeObject* object)
{
    // Importance decides when it says high or low; otherwise the first character of X-Priority
    // does, so "2 (High)" gives 2, and "3" or no header gives 1.
    const QString importance = Utf8(g_mime_object_get_header(object, "Importance")).trimmed().toLower();
    if (importance == u"high")
        return 2;
    if (importance == u"low")
        return 0;
    const QString priority = Utf8(g_mime_object_get_header(object, "X-Priority")).trimmed();
    if (priority.startsWith(u'1') || priority.startsWith(u'2'))
        return 2;
    if (priority.startsWith(u'4') || priority.startsWith(u'5'))
        return 0;
    return 1;
}

class Walker
{
public:
    Walker(PstMessageData& data, int depth) : m_data(data), m_depth(depth) {}

    void Walk(GMimeObject* object)
    {
        // Children are visited in order, depth first, so the first matching body part in document
        // order wins.
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
                Walk(g_mime_multipart_get_part(multipart, i));
        } else if (GMIME_IS_MESSAGE_PART(object)) {
            AddAttachedMessage(GMIME_MESSAGE_PART(object));
        } else if (GMIME_IS_PART(object)) {
            AddPart(GMIME_PART(object));
        }
    }

private:
    void AddPart(GMimePart* part)
    {
        GMimeObject* object = GMIME_OBJECT(part);
        GMimeContentType* type = g_mime_object_get_content_type(object);
        const char* disposition = g_mime_object_get_disposition(object);
        // A part counts as an attachment when its disposition says so or when it has a file name,
        // even if it is text/plain.
        const bool attachment = (disposition && g_ascii_strcasecmp(disposition, "attachment") == 0) ||
                                g_mime_part_get_filename(part) != nullptr;
        // Later plain text parts fall through and become attachments.
        if (!attachment && GMIME_IS_TEXT_PART(part) && g_mime_content_type_is_type(type, "text", "plain") &&
            m_data.bodyText.isEmpty()) {
            char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
            m_data.bodyText = Utf8(text);
            g_free(text);
            return;
        }
        if (!attachment && GMIME_IS_TEXT_PART(part) && g_mime_content_type_is_type(type, "text", "html") &&
            m_data.bodyHtml.IsEmpty()) {
            // A large body in UTF-8 is kept as it is decoded, in a temporary file.
            const char* charset = g_mime_object_get_content_type_parameter(object, "charset");
            // A part without a charset is taken as UTF-8.
            const bool utf8 = !charset || g_ascii_strcasecmp(charset, "utf-8") == 0;
            if (utf8 && IsLargePart(object)) {
                m_data.bodyHtml = DecodedPartContent(part);
                return;
            }
            // Other HTML is converted to UTF-8 by GMime and held in memory.
            char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
            m_data.bodyHtml = text ? QByteArray(text) : QByteArray();
            g_free(text);
            return;
        }
        PstAttachment file;
        file.fileName = Utf8(g_mime_part_get_filename(part));
        char* mimeType = g_mime_content_type_get_mime_type(type);
        file.mimeType = Utf8(mimeType);
        g_free(mimeType);
        file.contentId = Utf8(g_mime_object_get_content_id(object));
        // A part is inline when it is not an attachment, or when it has a file name but an
        // explicit inline disposition.
        file.inlinePart = !attachment || (disposition && g_ascii_strcasecmp(disposition, "inline") == 0);
        file.data = DecodedPartContent(part);
        m_data.attachments.push_back(std::move(file));
    }

    void AddAttachedMessage(GMimeMessagePart* part)
    {
        GMimeMessage* inner = g_mime_message_part_get_message(part);
        if (!inner)
            return;
        PstAttachment file;
        file.fileName = Utf8(g_mime_object_get_content_disposition_parameter(GMIME_OBJECT(part), "filename"));
        file.mimeType = QStringLiteral("message/rfc822");
        file.data = SerialisedObject(GMIME_OBJECT(inner));
        // At the depth limit the message stays a plain file attachment with no parsed content.
        if (m_depth < kMaxNesting)
            file.message = ReadAt(file.data, m_depth + 1);
        if (file.fileName.isEmpty())
            file.fileName = (file.message ? file.message->subject : QString()) + QStringLiteral(".eml");
        m_data.attachments.push_back(std::move(file));
    }

    PstMessageData& m_data;
    int m_depth;
};

std::unique_ptr<PstMessageData> ReadAt(const CByteSource& mime, int depth)
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
    // The parser reads the caller's bytes where they are: a stream made from a copy would cost a
    // second copy of every message. The stream does not own them, and only the parser reads them.
    // A message in a file is read from the file, its parts as they are needed.
    const QByteArray& held = mime.Bytes();
    // Declared before the stream, parser and message, so it outlives them all; for a message in a
    // file it is made but never read.
    std::unique_ptr<GByteArray, BorrowedBytesRelease> bytes(
        g_byte_array_new_take(reinterpret_cast<guint8*>(const_cast<char*>(held.constData())), gsize(held.size())));
    GObjectRef<GMimeStream> stream(mime.InFile() ? OpenMessageFileStream(mime.FilePath())
                                                 : g_mime_stream_mem_new_with_byte_array(bytes.get()));
    if (!stream.p) {
        qCDebug(lcPstMime) << "the message file cannot be read:" << mime.FilePath();
        return nullptr;
    }
    if (!mime.InFile())
        g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(stream.p), FALSE);
    GObjectRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.p));
    g_mime_parser_set_persist_stream(parser.p, TRUE);
    GObjectRef<GMimeMessage> message(g_mime_parser_construct_message(parser.p, nullptr));
    if (!message.p) {
        qCDebug(lcPstMime) << "not a MIME message," << mime.Size() << "bytes";
        return nullptr;
    }
    auto data = std::make_unique<PstMessageData>();
    data->subject = Utf8(g_mime_message_get_subject(message.p));
    data->messageId = Utf8(g_mime_message_get_message_id(message.p));
    const MessageSender sender = MessageSender::Of(message.p);
    data->senderName = sender.name.isEmpty() ? sender.address : sender.name;
    data->senderAddress = sender.address;
    AddAddresses(g_mime_message_get_to(message.p), PstRecipient::To, data->recipients);
    AddAddresses(g_mime_message_get_cc(message.p), PstRecipient::Cc, data->recipients);
    AddAddresses(g_mime_message_get_bcc(message.p), PstRecipient::Bcc, data->recipients);
    if (GDateTime* date = g_mime_message_get_date(message.p))
        data->sent = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date), QTimeZone::utc());
    // MIME carries no delivery time, so received copies sent.
    data->received = data->sent;
    data->importance = ImportanceFromHeaders(GMIME_OBJECT(message.p));
    char* headers = g_mime_object_get_headers(GMIME_OBJECT(message.p), nullptr);
    data->headers = Utf8(headers);
    g_free(headers);
    // The size is that of the whole source, not of any decoded content.
    data->size = mime.Size();
    if (GMimeObject* body = g_mime_message_get_mime_part(message.p))
        Walker(*data, depth).Walk(body);
    return data;
}

} // namespace

std::unique_ptr<PstMessageData> CPstMimeReader::Read(const CByteSource& mime)
{
    return ReadAt(mime, 0);
}
