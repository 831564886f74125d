/*
 * Builds the web archive as one GMime message held in memory. A multipart/related container gets
 * the HTML page from MakeHtmlPage as its first part, then each inline attachment, each labelled
 * with a Content-Location the page can resolve. SetHeaders fills subject, sender, recipients and
 * date on the outer message before the container becomes its body. The whole message is written
 * once to a memory stream with DOS line ends and copied into a QByteArray. BinaryPart is shared by
 * the page and the attachments: it wraps bytes held in memory or opens the file that holds them,
 * so large content is only read during that final write.
 */
#include "MhtmlDocument.h"
#include "GMimeSupport.h"

#include "CWriterMessage.h"
#include "DocumentFormats.h"
#include "MimePartContent.h"

#include <gmime/gmime.h>

#include <memory>

namespace {

// The options object is made on first use by the static initializer and kept for the life of the
// program, so every document written shares it.
GMimeFormatOptions* DosFormat()
{
    static GMimeFormatOptions* const options = [] {
        GMimeFormatOptions* o = g_mime_format_options_new();
        g_mime_format_options_set_newline_format(o, GMIME_NEWLINE_FORMAT_DOS);
        return o;
    }();
    return options;
}

// Splits the type at its first slash: "image/png" has its slash at index 5 and gives "image" and
// "png". A type with no slash, like "png", or one starting with a slash falls back to
// application/octet-stream.
GRef<GMimePart> BinaryPart(const QString& mimeType, const CByteSource& data, GMimeContentEncoding encoding)
{
    const QByteArray type = mimeType.toUtf8();
    const qsizetype slash = type.indexOf('/');
    const QByteArray major = slash > 0 ? type.left(slash) : QByteArray("application");
    const QByteArray minor = slash > 0 ? type.mid(slash + 1) : QByteArray("octet-stream");
    GRef<GMimePart> part(g_mime_part_new_with_type(major.constData(), minor.constData()));
    // A part in a file is read from it while the document is written.
    const QByteArray& bytes = data.Bytes();
    GRef<GMimeStream> stream(data.InFile()
                                 ? OpenMessageFileStream(data.FilePath())
                                 : g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    // When the file cannot be opened, an empty memory stream takes its place, so the part is
    // written with no content instead of ending the document.
    if (!stream)
        stream.reset(g_mime_stream_mem_new());
    // The stream is wrapped as not yet encoded, so the transfer encoding set on the next line is
    // applied when the document is written.
    GRef<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part.get(), content.get());
    g_mime_part_set_content_encoding(part.get(), encoding);
    return part;
}

// The message encodes and folds a header's whole list again on every change to it: the mailboxes
// are gathered apart and handed over at once, so a mail to thousands is encoded once, not once
// for each of them. An empty list is not handed over, which would write an empty field.
void AddMailboxes(GMimeMessage* out, GMimeAddressType type, const QList<CWriterAddress>& addresses)
{
    if (addresses.isEmpty())
        return;
    GRef<InternetAddressList> list(internet_address_list_new());
    for (const CWriterAddress& address : addresses) {
        GRef<InternetAddress> mailbox(
            internet_address_mailbox_new(address.name.toUtf8().constData(), address.address.toUtf8().constData()));
        internet_address_list_add(list.get(), mailbox.get());
    }
    // The gathered mailboxes are appended to the message's list for this field in a single call.
    internet_address_list_append(g_mime_message_get_addresses(out, type), list.get());
}

void SetHeaders(GMimeMessage* out, const CWriterMessage& message, const WriterLink::StatusRecord& status)
{
    g_mime_message_set_subject(out, DocumentSubject(message, status).toUtf8().constData(), "utf-8");
    // A sender with neither address nor name is left out, so no empty From field is written.
    if (!message.From.address.isEmpty() || !message.From.name.isEmpty())
        AddMailboxes(out, GMIME_ADDRESS_TYPE_FROM, {message.From});
    AddMailboxes(out, GMIME_ADDRESS_TYPE_TO, message.To);
    AddMailboxes(out, GMIME_ADDRESS_TYPE_CC, message.Cc);
    if (message.Date.isValid()) {
        // The same instant is rebuilt in GLib at the QDateTime's own offset, which is in seconds.
        // For 12:00 at +02:00, the epoch seconds give 10:00 UTC, which is moved into a
        // +7200-second zone, so the header keeps 12:00 and +0200.
        GTimeZone* zone = g_time_zone_new_offset(message.Date.offsetFromUtc());
        GDateTime* utc = g_date_time_new_from_unix_utc(message.Date.toSecsSinceEpoch());
        GDateTime* local = g_date_time_to_timezone(utc, zone);
        g_mime_message_set_date(out, local);
        // The three GLib objects made above are released in reverse order of their making.
        g_date_time_unref(local);
        g_date_time_unref(utc);
        g_time_zone_unref(zone);
    }
}

} // namespace

// Only inline attachments join the archive; the others are skipped by the loop below.
QByteArray MakeMhtmlDocument(const CWriterMessage& message, const WriterLink::StatusRecord& status)
{
    GRef<GMimeMultipart> related(g_mime_multipart_new_with_subtype("related"));
    // The container's type parameter names the type of its root part, the HTML page that is added
    // first.
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(related.get()), "type", "text/html");

    GRef<GMimePart> page = BinaryPart(QStringLiteral("text/html"), MakeHtmlPage(message, status, false),
                                      GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    // The page text comes out of MakeHtmlPage as UTF-8, so the part says so; it travels
    // quoted-printable.
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(page.get()), "charset", "utf-8");
    g_mime_multipart_add(related.get(), GMIME_OBJECT(page.get()));

    for (const CWriterAttachment& attachment : message.Attachments) {
        if (!attachment.inlinePart)
            continue;
        GRef<GMimePart> part = BinaryPart(attachment.mimeType, attachment.data, GMIME_CONTENT_ENCODING_BASE64);
        // With a content id, the part is labelled "cid:" and the id, matching the page's
        // references: id "img1" gives Content-Location "cid:img1". Without an id, the attachment's
        // own content location is used as it stands.
        if (!attachment.contentId.isEmpty()) {
            g_mime_object_set_content_id(GMIME_OBJECT(part.get()), attachment.contentId.toUtf8().constData());
            const QByteArray location = "cid:" + attachment.contentId.toUtf8();
            g_mime_part_set_content_location(part.get(), location.constData());
        } else {
            g_mime_part_set_content_location(part.get(), attachment.contentLocation.toUtf8().constData());
        }
        g_mime_multipart_add(related.get(), GMIME_OBJECT(part.get()));
    }

    GRef<GMimeMessage> out(g_mime_message_new(TRUE));
    SetHeaders(out.get(), message, status);
    // The headers are set first; the related container then becomes the body, so the whole tree is
    // complete before the single write.
    g_mime_message_set_mime_part(out.get(), GMIME_OBJECT(related.get()));
    GRef<GMimeStream> stream(g_mime_stream_mem_new());
    // DosFormat makes every line end CR LF; parts kept in files are read from them at this point.
    g_mime_object_write_to_stream(GMIME_OBJECT(out.get()), DosFormat(), stream.get());
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    // The bytes are copied out of the stream's buffer before the stream reference is dropped on
    // return.
    return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}
