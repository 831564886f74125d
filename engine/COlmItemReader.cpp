/*
 * Reads one item file's XML either into the message fields or into per-kind record lists.
 * ReadDocument resets the record state, then visits every node in document order through
 * WalkItemNode and ReadItemNode: kind tags set m_nKind, record tags close the record being read,
 * and prefixed tags become the current tag. SetMessageField stores values under that tag through
 * the message table or the record tables. CloseFile then hands the closed records to the engine,
 * or completes a mail item from its source and dates. The message fields are not reset per file,
 * so ClearMessageFields must run before each parse.
 */
#include "COlmItemReader.h"

#include "AttachmentListText.h"
#include "CDirUtil.h"
#include "COlmEngine.h"
#include "CRawMessageSource.h"
#include "CXmlDocument.h"
#include "LargeDataThreshold.h"
#include "NewGuidName.h"
#include "OlmDateText.h"
#include "TempFolder.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// How a message field's raw text becomes its stored value; SetMessageField switches on it.
enum class MessageForm
{
    Content,
    DisplayDate,
    Sender,
    Recipients,
    Attachments,
};

// Binds one element name to the message member it fills, through a pointer to member, and to the
// form of its value.
struct MessageField
{
    QString COlmItemReader::*field;
    const char* element;
    MessageForm form;
};

// Order matters: CurrentItemProperties lists a mail item's fields in this order, and
// ClearMessageFields empties every member named here.
const std::array<MessageField, 22> kMessageFields = {{
    {&COlmItemReader::m_strBody, "OPFMessageCopyBody", MessageForm::Content},
    {&COlmItemReader::m_strCc, "OPFMessageCopyCCAddresses", MessageForm::Recipients},
    {&COlmItemReader::m_strBcc, "OPFMessageCopyBCCAddresses", MessageForm::Recipients},
    {&COlmItemReader::m_strFrom, "OPFMessageCopyFromAddresses", MessageForm::Sender},
    {&COlmItemReader::m_strFlagStatus, "OPFMessageCopyGetFlagStatus", MessageForm::Content},
    {&COlmItemReader::m_strHtmlBody, "OPFMessageCopyHTMLBody", MessageForm::Content},
    {&COlmItemReader::m_strModDate, "OPFMessageCopyModDate", MessageForm::DisplayDate},
    {&COlmItemReader::m_strReceived, "OPFMessageCopyReceivedTime", MessageForm::DisplayDate},
    {&COlmItemReader::m_strSent, "OPFMessageCopySentTime", MessageForm::DisplayDate},
    {&COlmItemReader::m_strSubject, "OPFMessageCopySubject", MessageForm::Content},
    {&COlmItemReader::m_strThreadTopic, "OPFMessageCopyThreadTopic", MessageForm::Content},
    {&COlmItemReader::m_strTo, "OPFMessageCopyToAddresses", MessageForm::Recipients},
    {&COlmItemReader::m_strHasRichText, "OPFMessageGetHasRichText", MessageForm::Content},
    {&COlmItemReader::m_strIsRead, "OPFMessageGetIsRead", MessageForm::Content},
    {&COlmItemReader::m_strPriority, "OPFMessageGetPriority", MessageForm::Content},
    {&COlmItemReader::m_strAttachmentList, "OPFMessageCopyAttachmentList", MessageForm::Attachments},
    {&COlmItemReader::m_strHasHtml, "OPFMessageGetHasHTML", MessageForm::Content},
    {&COlmItemReader::m_strDue, "OPFMessageCopyDueDateTime", MessageForm::DisplayDate},
    {&COlmItemReader::m_strStart, "OPFMessageCopyStartDateTime", MessageForm::DisplayDate},
    {&COlmItemReader::m_strCompleted, "OPFMessageCopyCompletedDateTime", MessageForm::DisplayDate},
    {&COlmItemReader::m_strReminder, "OPFMessageCopyReminderDateTime", MessageForm::DisplayDate},
    {&COlmItemReader::m_strSource, "OPFMessageCopySource", MessageForm::Content},
}};

const QHash<QString, const MessageField*>& MessageFieldsByTag()
{
    // Built once on first use. Each element name maps to its table entry, and the pointer stays
    // valid because the table is static.
    static const QHash<QString, const MessageField*> index = [] {
        QHash<QString, const MessageField*> byTag;
        for (const MessageField& entry : kMessageFields) {
            byTag.insert(QString::fromLatin1(entry.element), &entry);
        }
        return byTag;
    }();
    return index;
}

// The fields of a record that one element fills (several for a typed address list).
template <typename Record>
using RecordFields = std::vector<const ItemField<Record>*>;

template <typename Record>
const QHash<QString, RecordFields<Record>>& RecordFieldsByTag()
{
    // Entries with a null element get no key. A typed address element collects one field per
    // address type, in table order.
    static const QHash<QString, RecordFields<Record>> index = [] {
        QHash<QString, RecordFields<Record>> byTag;
        for (const ItemField<Record>& entry : Record::Fields()) {
            if (entry.element) {
                byTag[QString::fromLatin1(entry.element)].push_back(&entry);
            }
        }
        return byTag;
    }();
    return index;
}

template <typename Record>
CItemProperties RecordProperties(const Record& record)
{
    CItemProperties properties;
    // Fields with no element or with an empty value are left out; the rest follow the record's
    // table order.
    for (const ItemField<Record>& entry : Record::Fields()) {
        const QString& value = record.*entry.field;
        if (entry.element && !value.isEmpty())
            properties.append({QString::fromLatin1(entry.element), value});
    }
    return properties;
}

// Appends in place, so that a long list grows in amortised constant time per entry.
void AppendJoined(QString& field, const QString& separator, const QString& value)
{
    if (field.isEmpty()) {
        field = value;
    } else {
        field += separator;
        field += value;
    }
}

template <typename Record>
void StoreRecordValue(Record& record, const QString& tag, const QString& value)
{
    // A tag that this record's table does not know leaves the record unchanged. SetMessageField
    // offers the same value to every record, so each kind ignores the other kinds' tags.
    const auto found = RecordFieldsByTag<Record>().constFind(tag);
    if (found == RecordFieldsByTag<Record>().constEnd()) {
        return;
    }
    const RecordFields<Record>& fields = found.value();
    const ItemField<Record>* entry = fields.front();
    // A typed address goes to the field whose addressType equals the member's type digit: type "2"
    // fills the field with addressType 2. A member whose type matches no field, or that names none
    // (-1), is dropped.
    if (entry->form == ItemValueForm::TypedAddresses) {
        const int type = COlmItemReader::GetAddressType(value);
        const auto typed = std::find_if(fields.begin(), fields.end(), [type](const ItemField<Record>* candidate) {
            return candidate->addressType == type;
        });
        if (typed == fields.end()) {
            return;
        }
        entry = *typed;
    }
    QString& field = record.*entry->field;
    switch (entry->form) {
    case ItemValueForm::Content:
        field = value;
        break;
    case ItemValueForm::DisplayDate:
        field = OlmDateToDisplayText(value);
        break;
    case ItemValueForm::LocalDate:
        field = DisplayTextToLocalTime(OlmDateToDisplayText(value));
        break;
    case ItemValueForm::Address:
        field = COlmItemReader::FormatAddress(value, 1);
        break;
    // The list forms append: typed addresses join with "; ", attendees with ";" and category names
    // with ",", so repeated elements accumulate in one field.
    case ItemValueForm::TypedAddresses:
        AppendJoined(field, QStringLiteral("; "), COlmItemReader::FormatAddress(value, 1));
        break;
    case ItemValueForm::Attendees:
        AppendJoined(field, QStringLiteral(";"), COlmItemReader::FormatAddress(value, 2));
        break;
    case ItemValueForm::Categories: {
        QString names;
        COlmItemReader::CollectCategoryNames(value, names);
        AppendJoined(field, QStringLiteral(","), names);
        break;
    }
    // NotInFile fields are never filled from the file.
    case ItemValueForm::NotInFile:
        break;
    }
}

bool HasItemPrefix(const QString& tag)
{
    // A case-sensitive prefix test; "OPFM" takes in the OPFMessage elements along with any other
    // tag that starts that way.
    static const std::array<QString, 5> kPrefixes = {
        QStringLiteral("OPFM"),    QStringLiteral("OPFContact"), QStringLiteral("OPFCalendar"),
        QStringLiteral("OPFTask"), QStringLiteral("OPFNote"),
    };
    return std::any_of(kPrefixes.begin(), kPrefixes.end(),
                       [&tag](const QString& prefix) { return tag.startsWith(prefix); });
}

// Case folding maps one code unit to one, so names of another length never match: the
// length test spares most of the walk's nodes the comparison.
template <qsizetype N>
bool TagIs(const QString& tag, const char (&name)[N])
{
    // N counts the terminating null, so the expected length is N - 1. TagIs(tag, "task") tests
    // length 4: "TASK" matches, while "tasks" fails on length alone.
    const QLatin1StringView expected(name, N - 1);
    return tag.size() == expected.size() && tag.compare(expected, Qt::CaseInsensitive) == 0;
}

// Closes the record being read: a non-empty one joins the list, and reading starts afresh.
template <typename Record>
void CloseRecord(Record& record, QList<Record>& closed)
{
    // A record that reports IsEmpty is dropped rather than listed.
    if (!record.IsEmpty()) {
        closed.append(record);
    }
    record.Clear();
}

// At the end of a file the record being read is closed too, and the engine's list of the
// file's kind takes a copy of every record; the lists of the other kinds keep theirs.
template <typename Record>
void PublishRecords(Record& current, QList<Record>& closed, QList<Record>* engineList)
{
    CloseRecord(current, closed);
    // A null list, when there is no engine, leaves only the reader's own closed lists filled.
    if (engineList) {
        *engineList = closed;
    }
}

// Values are cut from a member's XML text, where "&", "<", ">" and '"' stand escaped: they
// are decoded, so that a name such as "Evans & Sons" reads as the file means it.
QString AttributeValueAt(const QString& text, const QString& name)
{
    // The value starts after the name, "=" and the opening quote.
    const qsizetype at = text.indexOf(name);
    if (at < 0) {
        return {};
    }
    // The value is taken to begin two characters past the name. Example: in X="a&amp;b" the name
    // sits at 0, so the value starts at 0 + 1 + 2 = 3 and ends before the quote at 10, giving
    // "a&amp;b", which is decoded to "a&b".
    const qsizetype start = at + name.size() + 2;
    const qsizetype end = text.indexOf(QLatin1Char('"'), start);
    return end < 0 ? QString() : DecodeXmlText(text.mid(start, end - start));
}

} // namespace

bool COlmItemReader::ParseItemFile(const QString& path)
{
    // Any exception thrown while loading or reading gives false. ReadDocument runs only after the
    // load has succeeded.
    try {
        CXmlDocument document;
        return document.LoadFile(path) && ReadDocument(document);
    } catch (...) {
        return false;
    }
}

bool COlmItemReader::ParseItemBytes(QByteArray xml)
{
    try {
        CXmlDocument document;
        return document.LoadText(std::move(xml)) && ReadDocument(document);
    } catch (...) {
        return false;
    }
}

// A document that fails halfway leaves whatever was stored before; the callers catch.
bool COlmItemReader::ReadDocument(const CXmlDocument& document)
{
    const CXmlNode root = document.Root();
    m_lastFileBytes = document.ByteCount();
    // The budget scales with the file: a 100,000-byte file allows 8 × 100,000 + 1,048,576 =
    // 1,848,576 characters of member XML text.
    m_xmlTextBudget = kXmlTextBudgetPerByte * m_lastFileBytes + kXmlTextBudgetBase;
    StartFile();
    // The root is read like any other node and its subtree is then walked; together this amounts
    // to WalkItemNode(root).
    ReadItemNode(root);
    const int count = root.ChildCount();
    for (int i = 0; i < count; ++i) {
        const CXmlNode child = root.Child(i);
        if (!child.IsNull()) {
            WalkItemNode(child);
        }
    }
    // CloseFile runs only when the walk has finished, so the last record of each file is closed
    // and published there.
    CloseFile();
    return true;
}

void COlmItemReader::ClearMessageFields()
{
    m_strCurrentTag.clear();
    // The large-body sources are reset along with the text fields, so a body from a previous item
    // cannot carry over.
    m_largeBody = CByteSource();
    m_largeHtmlBody = CByteSource();
    for (const MessageField& entry : kMessageFields) {
        (this->*entry.field).clear();
    }
}

void COlmItemReader::StartFile()
{
    // Only record state is reset per file. m_nKind is left to the caller and to the kind tags, and
    // the message fields are left to ClearMessageFields.
    m_closedContacts.clear();
    m_closedEvents.clear();
    m_closedTasks.clear();
    m_closedNotes.clear();
    m_contact.Clear();
    m_event.Clear();
    m_task.Clear();
    m_note.Clear();
}

void COlmItemReader::CloseFile()
{
    switch (m_nKind) {
    case ItemKindContacts:
        PublishRecords(m_contact, m_closedContacts, m_pEngine ? &m_pEngine->m_contacts : nullptr);
        break;
    case ItemKindCalendar:
        PublishRecords(m_event, m_closedEvents, m_pEngine ? &m_pEngine->m_events : nullptr);
        break;
    case ItemKindTasks:
        PublishRecords(m_task, m_closedTasks, m_pEngine ? &m_pEngine->m_tasks : nullptr);
        break;
    case ItemKindNotes:
        PublishRecords(m_note, m_closedNotes, m_pEngine ? &m_pEngine->m_notes : nullptr);
        break;
    default:
        break;
    }
    // A mail item that kept its MIME source takes any missing sender, recipients, subject and date
    // from the source's header, before the date fallback below.
    if (m_nKind == ItemKindMail && !m_strSource.isEmpty())
        FillFromSource();
    // Runs whatever the kind: an empty received date takes the sent date, else the modification
    // date, which may also be empty.
    if (m_strReceived.isEmpty()) {
        m_strReceived = m_strSent.isEmpty() ? m_strModDate : m_strSent;
    }
}

void COlmItemReader::FillFromSource()
{
    const CRawMessageSource::Header header = CRawMessageSource::ReadHeader(m_strSource);
    // Only empty fields are filled, so values read from the item's own elements win over the
    // header.
    const auto fill = [](QString& field, const QString& value) {
        if (field.isEmpty())
            field = value;
    };
    fill(m_strFrom, header.From);
    fill(m_strTo, header.To);
    fill(m_strCc, header.Cc);
    fill(m_strSubject, header.Subject);
    // The header date fills the received date only when there is no sent date; otherwise CloseFile
    // copies the sent date in afterwards.
    if (m_strSent.isEmpty())
        fill(m_strReceived, header.DateText);
}

void COlmItemReader::WalkItemNode(const CXmlNode& node)
{
    // Pre-order: a node is read before its children, so a record tag closes the previous record
    // before the new record's fields arrive.
    ReadItemNode(node);
    const int count = node.ChildCount();
    for (int i = 0; i < count; ++i) {
        const CXmlNode child = node.Child(i);
        if (!child.IsNull()) {
            WalkItemNode(child);
        }
    }
}

void COlmItemReader::ReadItemNode(const CXmlNode& node)
{
    const QString tag = node.Tag();
    // Kind and record nodes are structure: they set the kind or close a record, and their
    // own text (a whole record) is never stored as a value.
    if (TagIs(tag, "CONTACTS")) {
        // Tags compare case-insensitively. "CONTACTS" and "CONTACT" differ only in length, which
        // TagIs checks first.
        m_nKind = ItemKindContacts;
    } else if (TagIs(tag, "appointments")) {
        m_nKind = ItemKindCalendar;
    } else if (TagIs(tag, "tasks")) {
        m_nKind = ItemKindTasks;
    } else if (TagIs(tag, "notes")) {
        m_nKind = ItemKindNotes;
    } else if (TagIs(tag, "CONTACT")) {
        CloseRecord(m_contact, m_closedContacts);
    } else if (TagIs(tag, "appointment")) {
        CloseRecord(m_event, m_closedEvents);
    } else if (TagIs(tag, "task")) {
        CloseRecord(m_task, m_closedTasks);
    } else if (TagIs(tag, "note")) {
        CloseRecord(m_note, m_closedNotes);
    } else if (HasItemPrefix(tag)) {
        // An element with empty content only becomes the current tag: its members follow.
        m_strCurrentTag = tag;
        // Body elements are tried first. When KeepLargeBody has written the bytes to a temporary
        // file, the node's content is not also stored as a field string.
        if (ReadsValueUnder(tag) && !KeepLargeBody(tag, node)) {
            const QString content = node.Content();
            if (!content.isEmpty()) {
                SetMessageField(content);
            }
        }
    } else if (ReadsValueUnder(m_strCurrentTag)) {
        // A list member: its data sits in attributes, so its value is its XML text.
        const QString content = node.Content();
        if (!content.isEmpty()) {
            SetMessageField(content);
        } else if (m_xmlTextBudget > 0) {
            // Member XML text is serialised only while the budget is positive. One serialisation
            // can take it below zero, and after that, members with empty content are skipped for
            // the rest of the file.
            const QString xml = node.XmlText();
            m_xmlTextBudget -= xml.size();
            SetMessageField(xml);
        }
    }
}

bool COlmItemReader::KeepLargeBody(const QString& tag, const CXmlNode& node)
{
    // Only the plain and HTML body elements are kept this way; any other tag returns false at
    // once.
    CByteSource* large = tag == QLatin1String("OPFMessageCopyBody")       ? &m_largeBody
                         : tag == QLatin1String("OPFMessageCopyHTMLBody") ? &m_largeHtmlBody
                                                                          : nullptr;
    if (!large)
        return false;
    // The last value of the element counts, as for any text.
    *large = CByteSource();
    const QByteArray bytes = node.ContentBytes();
    // A body of at most LargeDataThreshold bytes stays a text, which the caller reads from the
    // node's content.
    if (bytes.size() <= LargeDataThreshold())
        return false;
    const QString folder = GetTempFolderPath();
    // Without a temporary folder, or when the file cannot be written, the body falls back to being
    // held as text.
    if (folder.isEmpty())
        return false;
    const QString path = folder + NewGuidName() + QLatin1String(".txt");
    if (!CDirUtil::WriteNewFile(path, bytes))
        return false;
    *large = CByteSource::FromTemporaryFile(path);
    (this->*(large == &m_largeBody ? &COlmItemReader::m_strBody : &COlmItemReader::m_strHtmlBody)).clear();
    // Returns true only once the file exists and the matching text field is empty, so HasBody and
    // HasHtmlBody see the body through the byte source.
    return true;
}

// Tags that no setter stores under are skipped before their value is built, which spares
// serialising whole records and unknown elements.
bool COlmItemReader::ReadsValueUnder(const QString& tag) const
{
    // The union of every element name known to the message table and the four record tables, built
    // once.
    static const QSet<QString> kStoredTags = [] {
        QSet<QString> tags;
        for (const auto& byTag : {MessageFieldsByTag().keys(), RecordFieldsByTag<CContactRecord>().keys(),
                                  RecordFieldsByTag<CCalendarEventRecord>().keys(),
                                  RecordFieldsByTag<CTaskRecord>().keys(), RecordFieldsByTag<CNoteRecord>().keys()}) {
            for (const QString& name : byTag) {
                tags.insert(name);
            }
        }
        return tags;
    }();
    // An empty current tag, as after ClearMessageFields, stores nothing.
    return !tag.isEmpty() && kStoredTags.contains(tag);
}

void COlmItemReader::SetMessageField(const QString& value)
{
    if (m_strCurrentTag.isEmpty()) {
        return;
    }
    // Message elements are stored only in message fields. Any other tag is offered to all four
    // records, and each record keeps the value only if its own table names the tag.
    const MessageField* entry = MessageFieldsByTag().value(m_strCurrentTag);
    if (!entry) {
        SetContactField(value);
        SetEventField(value);
        SetTaskField(value);
        SetNoteField(value);
        return;
    }
    QString& field = this->*entry->field;
    switch (entry->form) {
    case MessageForm::Content:
        field = value;
        break;
    case MessageForm::DisplayDate:
        field = OlmDateToDisplayText(value);
        break;
    case MessageForm::Sender:
        field = FormatAddress(value, 0);
        break;
    case MessageForm::Recipients:
        // A recipient already listed is not repeated; one whose address merely contains
        // another's is a different recipient and is kept.
        AppendUniqueEntry(m_strCurrentTag, field, FormatAddress(value, 0), QStringLiteral(";"));
        break;
    case MessageForm::Attachments:
        // Attachment members are joined with no separator, so the field holds their XML texts back
        // to back; a member that is already listed is skipped.
        AppendUniqueEntry(m_strCurrentTag, field, value, QString());
        break;
    }
}

void COlmItemReader::AppendUniqueEntry(const QString& tag, QString& field, const QString& entry,
                                       const QString& separator)
{
    // The set mirrors the entries of the field, so a long list is checked in constant time.
    QSet<QString>& listed = m_listedEntries[tag];
    if (field.isEmpty()) {
        listed = {entry};
        field = entry;
    } else if (!entry.isEmpty() && !listed.contains(entry)) {
        listed.insert(entry);
        AppendJoined(field, separator, entry);
    }
}

void COlmItemReader::SetContactField(const QString& value)
{
    StoreRecordValue(m_contact, m_strCurrentTag, value);
}

void COlmItemReader::SetEventField(const QString& value)
{
    StoreRecordValue(m_event, m_strCurrentTag, value);
}

void COlmItemReader::SetTaskField(const QString& value)
{
    StoreRecordValue(m_task, m_strCurrentTag, value);
}

void COlmItemReader::SetNoteField(const QString& value)
{
    StoreRecordValue(m_note, m_strCurrentTag, value);
}

QString COlmItemReader::FormatAddress(const QString& text, int mode)
{
    QString member = text;
    if (mode == 0) {
        // Mode 0 reads only from the first "emailAddress" onward, so attributes before it are
        // ignored; a text without it gives an empty result.
        const qsizetype at = text.indexOf(QLatin1String("emailAddress"));
        if (at < 0) {
            return {};
        }
        member = text.mid(at);
    }
    const QString address = AttributeValueAt(member, QStringLiteral("OPFContactEmailAddressAddress"));
    if (mode != 0) {
        return address;
    }
    const QString name = AttributeValueAt(member, QStringLiteral("OPFContactEmailAddressName"));
    // Example: name "Ann" and address "ann@x" give "Ann<ann@x>" with no space. Without a name the
    // result is the bare address, which may be empty.
    return name.isEmpty() ? address : name + QLatin1Char('<') + address + QLatin1Char('>');
}

int COlmItemReader::GetAddressType(const QString& text)
{
    static const QString kName = QStringLiteral("OPFContactEmailAddressType");
    const qsizetype at = text.indexOf(kName);
    // The digit sits past the attribute name, "=" and the opening quote.
    // OPFContactEmailAddressType="3" gives 3, and a non-digit in that place gives 0.
    const qsizetype digit = at + kName.size() + 2;
    if (at < 0 || digit >= text.size()) {
        return -1;
    }
    const QChar c = text.at(digit);
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : 0;
}

void COlmItemReader::CollectCategoryNames(const QString& text, QString& list)
{
    static const QString kName = QStringLiteral("OPFCategoryCopyName");
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(kName, from);
        if (at < 0 || at == from) {
            return;
        }
        const qsizetype equals = text.indexOf(QLatin1Char('='), at);
        if (equals < 0) {
            return;
        }
        // Each value runs to the next quote, or to the end of the text when that quote is missing;
        // the search then resumes past that quote.
        const qsizetype start = equals + 2; // past "=" and the opening quote
        const qsizetype quote = text.indexOf(QLatin1Char('"'), start);
        // Each name is appended even when it is empty, joined with "," to whatever the list
        // already holds.
        AppendJoined(list, QStringLiteral(","),
                     DecodeXmlText(quote < 0 ? text.mid(start) : text.mid(start, quote - start)));
        if (quote < 0) {
            return;
        }
        from = quote + 1;
    }
}

CItemProperties COlmItemReader::CurrentItemProperties() const
{
    // The record kinds report their current record through that record's own field table.
    switch (m_nKind) {
    case ItemKindContacts:
        return RecordProperties(m_contact);
    case ItemKindCalendar:
        return RecordProperties(m_event);
    case ItemKindTasks:
        return RecordProperties(m_task);
    case ItemKindNotes:
        return RecordProperties(m_note);
    default:
        break;
    }
    // Any other kind, mail included, reports its non-empty message fields in kMessageFields order,
    // each under its element name.
    CItemProperties properties;
    for (const MessageField& entry : kMessageFields) {
        const QString& value = this->*entry.field;
        if (!value.isEmpty())
            properties.append({QString::fromLatin1(entry.element), value});
    }
    return properties;
}
