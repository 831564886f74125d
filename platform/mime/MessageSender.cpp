#include "MessageSender.h"

#include "CMailAddress.h"

#include <gmime/gmime.h>

namespace {

// Groups inside groups are malformed; a few levels are followed all the same.
constexpr int kMaxGroupDepth = 4;

QString Utf8(const char* text)
{
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

// The first mailbox of the list, a group's members included; else the name of its first group.
MessageSender FirstOf(InternetAddressList* list, int depth = 0)
{
    MessageSender groupName;
    const int count = list && depth <= kMaxGroupDepth ? internet_address_list_length(list) : 0;
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            const MessageSender member =
                FirstOf(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), depth + 1);
            if (!member.IsEmpty())
                return member;
            if (groupName.IsEmpty())
                groupName.name = Utf8(internet_address_get_name(address));
            continue;
        }
        MessageSender mailbox;
        mailbox.name = Utf8(internet_address_get_name(address));
        mailbox.address = Utf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
        if (!mailbox.IsEmpty())
            return mailbox;
    }
    return groupName;
}

MessageSender FromField(GMimeMessage* message, InternetAddressList* list, const char* field)
{
    MessageSender sender = FirstOf(list);
    if (!sender.IsEmpty())
        return sender;
    // The library drops a mailbox without an address ("Name <>") from the list; the field's
    // text still holds the name.
    const CMailAddress written = CMailAddress::Parse(Utf8(g_mime_object_get_header(GMIME_OBJECT(message), field)));
    sender.name = written.m_name;
    return sender;
}

} // namespace

MessageSender MessageSender::Of(GMimeMessage* message)
{
    if (!message)
        return {};
    const MessageSender from = FromField(message, g_mime_message_get_from(message), "From");
    return from.IsEmpty() ? FromField(message, g_mime_message_get_sender(message), "Sender") : from;
}
