/*
 * Turns a mail item's kept MIME source into CR LF message bytes, and parses only its header block
 * with GMime into the display texts of Header. ReadHeader first calls MessageBytes, cuts the
 * result at the first blank line, and hands that to a GMime memory stream and parser. Local
 * helpers turn address lists into ";"-joined "Name<addr>" text and the date into zero-padded UTC
 * text. EnsureMimeLibrary runs before any GMime call.
 */
#include "CRawMessageSource.h"
#include "GMimeSupport.h"

#include <QStringList>

#include <gmime/gmime.h>

#include <memory>
#include <mutex>

namespace {

// A null pointer gives an empty string; otherwise the text is decoded as UTF-8 and trimmed at both
// ends.
QString Utf8(const char* text)
{
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

void AppendMailboxes(InternetAddressList* list, QStringList& entries, int depth = 0)
{
    const int count = list ? internet_address_list_length(list) : 0;
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            // A group's members are the recipients; a group inside a group is malformed.
            if (depth == 0)
                AppendMailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), entries, 1);
            continue;
        }
        const QString addr = Utf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
        const QString name = Utf8(internet_address_get_name(address));
        // An entry with neither address nor name is dropped; a name without an address still gives
        // "Name<>".
        if (addr.isEmpty() && name.isEmpty())
            continue;
        // Example: name "Ann" with address "a@x" gives "Ann<a@x>", and no name gives "a@x".
        entries << (name.isEmpty() ? addr : name + QLatin1Char('<') + addr + QLatin1Char('>'));
    }
}

QString AddressText(InternetAddressList* list)
{
    QStringList entries;
    AppendMailboxes(list, entries);
    return entries.join(QLatin1Char(';'));
}

QString UtcDisplayText(GDateTime* date)
{
    if (!date)
        return {};
    // The date is converted to UTC first, so 01:30 at +02:00 shows as 23:30 of the previous day;
    // the converted copy is released after formatting.
    GDateTime* utc = g_date_time_to_utc(date);
    if (!utc)
        return {};
    const QString text = QStringLiteral("%1-%2-%3 %4:%5:%6")
                             .arg(g_date_time_get_year(utc), 4, 10, QLatin1Char('0'))
                             .arg(g_date_time_get_month(utc), 2, 10, QLatin1Char('0'))
                             .arg(g_date_time_get_day_of_month(utc), 2, 10, QLatin1Char('0'))
                             .arg(g_date_time_get_hour(utc), 2, 10, QLatin1Char('0'))
                             .arg(g_date_time_get_minute(utc), 2, 10, QLatin1Char('0'))
                             .arg(g_date_time_get_second(utc), 2, 10, QLatin1Char('0'));
    g_date_time_unref(utc);
    return text;
}

} // namespace

QByteArray CRawMessageSource::MessageBytes(const QString& source)
{
    const QByteArray bytes = source.toUtf8();
    QByteArray out;
    // One extra byte per 32 is reserved as room for the CRs that get added.
    out.reserve(bytes.size() + bytes.size() / 32);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        // Example: "a\rb\r\nc\n" becomes "a\r\nb\r\nc\r\n"; the LF right after a CR is skipped, so
        // CR LF is never doubled.
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

CRawMessageSource::Header CRawMessageSource::ReadHeader(const QString& source)
{
    EnsureMimeLibrary();
    // The header block alone: the body can be large and is not needed here.
    QByteArray bytes = MessageBytes(source);
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    // Cutting at end + 2 keeps the last header line's CR LF, and the appended CR LF then gives the
    // parser the blank line that ends the header. Without a blank line, the whole source is kept.
    if (end >= 0)
        bytes.truncate(end + 2);
    bytes += "\r\n";
    const GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    const GRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    const GRef<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    // A failed parse gives an all-empty Header.
    if (!message)
        return {};
    Header header;
    header.From = AddressText(g_mime_message_get_from(message.get()));
    header.To = AddressText(g_mime_message_get_to(message.get()));
    header.Cc = AddressText(g_mime_message_get_cc(message.get()));
    header.Subject = Utf8(g_mime_message_get_subject(message.get()));
    header.DateText = UtcDisplayText(g_mime_message_get_date(message.get()));
    return header;
}
