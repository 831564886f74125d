/*
 * Maps an element name of an item file to the tag and type text of a published property. OfElement
 * finds the element in kElementProperties, then looks up the property name in a hash built once
 * from the program's tag rows and named rows. A tag row gives an eight-digit hex tag and takes its
 * type from the tag's low 16 bits. A named row gives its property set, a colon and a four-digit
 * LID, with its own type. TypeName names five type numbers and writes any other in hex.
 */
#include "CItemPropertyTags.h"

#include "CPropertyNameTable.h"

#include <QHash>

namespace {

// One pair of the table below: an element name and the published property name it maps to, both as
// string literals.
struct ElementProperty
{
    const char* element;
    const char* property;
};

// Elements of mail, contact, calendar, task and note files and the published properties that
// hold the same thing.
constexpr ElementProperty kElementProperties[] = {
    {"OPFMessageCopyBody", "PidTagBody"},
    {"OPFMessageCopyHTMLBody", "PidTagHtml"},
    {"OPFMessageCopyToAddresses", "PidTagDisplayTo"},
    {"OPFMessageCopyCCAddresses", "PidTagDisplayCc"},
    {"OPFMessageCopyBCCAddresses", "PidTagDisplayBcc"},
    {"OPFMessageCopyFromAddresses", "PidTagSenderName"},
    {"OPFMessageCopyGetFlagStatus", "PidTagFlagStatus"},
    {"OPFMessageCopyModDate", "PidTagLastModificationTime"},
    {"OPFMessageCopyReceivedTime", "PidTagMessageDeliveryTime"},
    {"OPFMessageCopySentTime", "PidTagClientSubmitTime"},
    {"OPFMessageCopySubject", "PidTagSubject"},
    {"OPFMessageCopyThreadTopic", "PidTagConversationTopic"},
    {"OPFMessageGetIsRead", "PidTagRead"},
    {"OPFContactCopyDisplayName", "PidTagDisplayName"},
    {"OPFContactCopyFirstName", "PidTagGivenName"},
    {"OPFContactCopyMiddleName", "PidTagMiddleName"},
    {"OPFContactCopyLastName", "PidTagSurname"},
    {"OPFContactCopyNickName", "PidTagNickname"},
    {"OPFContactCopyBusinessCompany", "PidTagCompanyName"},
    {"OPFContactCopyBusinessTitle", "PidTagTitle"},
    {"OPFContactCopyBusinessDepartment", "PidTagDepartmentName"},
    {"OPFContactCopyCellPhone", "PidTagMobileTelephoneNumber"},
    {"OPFContactCopyBusinessPhone", "PidTagBusinessTelephoneNumber"},
    {"OPFContactCopyHomePhone", "PidTagHomeTelephoneNumber"},
    {"OPFContactCopyBusinessFax", "PidTagBusinessFaxNumber"},
    {"OPFContactCopyBirthday", "PidTagBirthday"},
    {"OPFContactCopyAnniversary", "PidTagWeddingAnniversary"},
    {"OPFContactCopyHomeWebPage", "PidTagPersonalHomePage"},
    {"OPFContactCopyBusinessHomePage", "PidTagBusinessHomePage"},
    {"OPFContactCopyHomeCity", "PidTagHomeAddressCity"},
    {"OPFContactCopyDefaultEmailAddress", "PidLidEmail1EmailAddress"},
    {"OPFContactCopyIMAddressList", "PidLidInstantMessagingAddress"},
    {"OPFContactCopyModDate", "PidTagLastModificationTime"},
    {"OPFContactCopyNotesPlain", "PidTagBody"},
    {"OPFCalendarEventCopySummary", "PidTagSubject"},
    {"OPFCalendarEventCopyLocation", "PidLidLocation"},
    {"OPFCalendarEventCopyStartTime", "PidLidAppointmentStartWhole"},
    {"OPFCalendarEventCopyEndTime", "PidLidAppointmentEndWhole"},
    {"OPFCalendarEventCopyReminderTime", "PidLidReminderTime"},
    {"OPFCalendarEventCopyModDate", "PidTagLastModificationTime"},
    {"OPFCalendarEventCopyDescriptionPlain", "PidTagBody"},
    {"OPFTaskCopyName", "PidTagSubject"},
    {"OPFTaskCopyStartDateTime", "PidLidTaskStartDate"},
    {"OPFTaskCopyDueDateTime", "PidLidTaskDueDate"},
    {"OPFTaskCopyReminderTime", "PidLidReminderTime"},
    {"OPFTaskCopyModDate", "PidTagLastModificationTime"},
    {"OPFTaskCopyNotePlain", "PidTagBody"},
    {"OPFNoteCopyTitle", "PidTagSubject"},
    {"OPFNoteCopyModDate", "PidTagLastModificationTime"},
    {"OPFNoteCopyNonHTMLText", "PidTagBody"},
};

QString Hex(quint32 number, int digits)
{
    // Writes uppercase hex, padded on the left with zeros to the digit count, so Hex(0x1F, 4)
    // gives "0x001F". Longer numbers keep all their digits, because rightJustified only pads by
    // default.
    return QStringLiteral("0x") + QString::number(number, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// Every published property name with its tag text and type, built once.
const QHash<QString, CItemPropertyTags::Tag>& TagsByName()
{
    // The lambda runs once, on the first call, and every later call shares the function-local
    // static. C++ makes that first initialization thread-safe.
    static const QHash<QString, CItemPropertyTags::Tag> tags = [] {
        QHash<QString, CItemPropertyTags::Tag> byName;
        for (const CPropertyNameTable::TagRow& row : CPropertyNameTable::TagRows())
            byName.insert(row.name, {Hex(row.tag, 8), CItemPropertyTags::TypeName(row.tag & 0xFFFF)});
        // Named rows are inserted after tag rows, and QHash::insert replaces an existing key, so a
        // name found in both tables keeps its named-row entry.
        for (const CPropertyNameTable::NamedRow& row : CPropertyNameTable::NamedRows())
            byName.insert(row.name, {row.propertySet + QLatin1Char(':') + Hex(row.lid, 4),
                                     CItemPropertyTags::TypeName(row.type)});
        return byName;
    }();
    return tags;
}

} // namespace

CItemPropertyTags::Tag CItemPropertyTags::OfElement(const QString& element)
{
    // A linear scan with exact, case-sensitive matching, where the first matching entry wins.
    // Several elements share one property, such as the plain body texts of the different item
    // kinds.
    for (const ElementProperty& entry : kElementProperties) {
        if (element == QLatin1String(entry.element))
            return TagsByName().value(QString::fromLatin1(entry.property));
    }
    return {};
}

QString CItemPropertyTags::TypeName(quint32 type)
{
    switch (type) {
    case 0x0003:
        return QStringLiteral("PT_LONG");
    case 0x000B:
        return QStringLiteral("PT_BOOLEAN");
    case 0x001F:
        return QStringLiteral("PT_UNICODE");
    case 0x0040:
        return QStringLiteral("PT_SYSTIME");
    case 0x0102:
        return QStringLiteral("PT_BINARY");
    default:
        return Hex(type, 4);
    }
}
