#include "CItemConverter.h"

#include "AttachmentListText.h"
#include "CBuiltMessage.h"
#include "CDirUtil.h"
#include "CEmailMessage.h"
#include "CEmlBuildArgs.h"
#include "CEmlBuilder.h"
#include "CEntryExtractor.h"
#include "COlmEngine.h"
#include "CPreviewTarget.h"
#include "CRawMessageSource.h"
#include "EmlFileOperations.h"
#include "EngineLog.h"
#include "ItemPreviewText.h"
#include "LargeDataThreshold.h"
#include "NewGuidName.h"
#include "NumericText.h"
#include "OlmDateText.h"
#include "TempFolder.h"
#include "ZipRecords.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <limits>

// What one item gives its message, before the bodies become files.
struct CItemConverter::MessageParts
{
    QString Sender;
    QString To;
    QString Cc;
    QString Bcc;
    QString PlainBody;
    QString HtmlBody;
    QString Subject;
    QString DateText; // UTC display text
    // A large body's UTF-8 bytes in a file, in place of the text.
    CByteSource LargePlainBody;
    CByteSource LargeHtmlBody;

    bool HasHtmlBody() const { return !HtmlBody.isEmpty() || !LargeHtmlBody.IsEmpty(); }
    bool HasPlainBody() const { return !PlainBody.isEmpty() || !LargePlainBody.IsEmpty(); }
    static QString TextOf(const QString& text, const CByteSource& large)
    {
        return large.IsEmpty() ? text : QString::fromUtf8(large.ReadAll());
    }
};

namespace {

using CItemMessageParts = CItemConverter::MessageParts;

const QString kPlaceholderBody = QStringLiteral("\t\t\t\t   ");

CItemMessageParts MailParts(const COlmItemReader& reader)
{
    CItemMessageParts parts{reader.m_strFrom,
                            reader.m_strTo,
                            reader.m_strCc,
                            reader.m_strBcc,
                            QString(),
                            QString(),
                            reader.m_strSubject,
                            reader.m_strReceived,
                            {},
                            {}};
    // HasHTML ("1E0" in real files) picks the body; an item that carries only the other one is
    // built from that, not from the placeholder.
    const bool html = NumericTextEquals(reader.m_strHasHtml, 1);
    const bool onlyHtml = html && reader.HasHtmlBody();
    const bool onlyPlain = !html && reader.HasBody();
    if (!onlyPlain) {
        parts.HtmlBody = reader.m_strHtmlBody;
        parts.LargeHtmlBody = reader.m_largeHtmlBody;
    }
    if (!onlyHtml) {
        parts.PlainBody = reader.m_strBody;
        parts.LargePlainBody = reader.m_largeBody;
    }
    return parts;
}

// A record without sender and recipients; dateText is UTC.
CItemMessageParts RecordParts(const QString& subject, const QString& dateText, const QString& plainBody,
                              const QString& htmlBody)
{
    return {QString(), QString(), QString(), QString(), plainBody, htmlBody, subject, dateText, {}, {}};
}

CItemMessageParts MessagePartsOf(const COlmItemReader& reader)
{
    switch (reader.m_nKind) {
    case ItemKindContacts: {
        const CContactRecord& c = reader.m_contact;
        return RecordParts(c.DisplayName, c.ModDate, c.NotesPlain, c.Notes);
    }
    case ItemKindCalendar: {
        const CCalendarEventRecord& e = reader.m_event;
        return RecordParts(e.Summary, LocalDisplayTextToUtc(e.ModDate), e.DescriptionPlain, e.Description);
    }
    case ItemKindTasks: {
        const CTaskRecord& t = reader.m_task;
        return RecordParts(t.Name, LocalDisplayTextToUtc(t.ModDate), t.NotePlain, t.Note);
    }
    case ItemKindNotes: {
        const CNoteRecord& n = reader.m_note;
        // No element fills a note's HTML text: a note is built from its plain text.
        return RecordParts(n.Title, LocalDisplayTextToUtc(n.ModDate), n.NonHTMLText, QString());
    }
    default:
        return MailParts(reader);
    }
}

// Writes the text as UTF-16LE code units, all of them, without a byte-order mark; a file that
// cannot be written whole is removed.
bool WriteUtf16File(const QString& path, const QString& text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    return CDirUtil::WriteNewFile(path, bytes);
}

std::optional<qint64> ItemTimeOf(const CItemMessageParts& parts)
{
    return FileTimeFromDateTime(ParseDateText(parts.DateText, Qt::UTC));
}

template <typename Record, typename Matches>
const Record* FirstRecord(const QList<Record>& records, Matches matches)
{
    const auto found = std::find_if(records.cbegin(), records.cend(), matches);
    return found == records.cend() ? nullptr : &*found;
}

} // namespace

bool CItemConverter::PassesExportGate(const COlmItemReader& reader) const
{
    return PassesExportGate(reader, ItemTimeOf(MessagePartsOf(reader)));
}

// An item without a date is handed to the gate with an invalid one, not with 1601.
bool CItemConverter::PassesExportGate(const COlmItemReader& reader, std::optional<qint64> itemTime) const
{
    return !m_engine.m_messageFilter ||
           m_engine.m_messageFilter(reader.m_strFrom, reader.m_strTo, reader.m_strSubject,
                                    itemTime ? OleDateFromFileTime(*itemTime) : QDateTime(),
                                    m_engine.m_status.MessageClass);
}

std::optional<CItemConverter::MessageParts> CItemConverter::BeginBuild(COlmItemReader& reader)
{
    m_engine.m_failedAttachments.clear();
    m_engine.m_damagedAttachments.clear();
    m_engine.m_bItemLeftOut = false;
    m_bSourceKept = false;
    CItemMessageParts parts = MessagePartsOf(reader);
    if (reader.m_nKind == ItemKindMail) {
        m_engine.m_strCurTo = parts.To;
        m_engine.m_strCurCc = parts.Cc;
        m_engine.m_strCurBcc = parts.Bcc;
    }
    const std::optional<qint64> itemTime = ItemTimeOf(parts);
    m_engine.m_status.ItemTime = itemTime.value_or(0);
    m_engine.m_status.Sender = parts.Sender;
    if (!m_engine.m_pListGrid && !m_engine.m_bSelectById && !PassesExportGate(reader, itemTime)) {
        qCDebug(lcEngine) << "item" << parts.Subject << "skipped: left out by the export filter";
        m_engine.m_bItemLeftOut = true;
        return std::nullopt;
    }
    m_bSourceKept = KeepsOnlySource(reader);
    return parts;
}

void CItemConverter::SetHeaderArgs(const MessageParts& parts, CEmlBuildArgs& args)
{
    args.DateText = parts.DateText;
    args.From = parts.Sender;
    args.Subject = parts.Subject;
}

QString CItemConverter::BuildItemEml(COlmItemReader& reader, const COlmFolderEntry& folder)
{
    const std::optional<MessageParts> parts = BeginBuild(reader);
    if (!parts)
        return {};
    CEmlBuildArgs args;
    args.Folder = EnsureTempFolder(m_engine.m_strWorkFolder);
    if (args.Folder.isEmpty()) {
        qCDebug(lcEngine) << "item" << parts->Subject << "skipped: the work folder cannot be made";
        return {};
    }
    if (m_bSourceKept) {
        CBuiltMessage source(CRawMessageSource::MessageBytes(reader.m_strSource));
        return WriteMessageFile(source, args.Folder);
    }
    CollectAttachments(reader.m_strAttachmentList, args, folder);
    SetHeaderArgs(*parts, args);
    // A body that cannot be written falls through to the next choice.
    args.UnicodeBody = true;
    args.BodyFile = WriteBodyFile(MessageParts::TextOf(parts->HtmlBody, parts->LargeHtmlBody));
    if (args.BodyFile.isEmpty()) {
        args.BodyFile = WriteBodyFile(MessageParts::TextOf(parts->PlainBody, parts->LargePlainBody));
        args.PlainBody = !args.BodyFile.isEmpty();
    }
    if (args.BodyFile.isEmpty()) {
        args.UnicodeBody = false;
        args.BodyFile = BuildPlaceholderBody(args.Folder);
        if (args.BodyFile.isEmpty()) {
            qCDebug(lcEngine) << "item" << parts->Subject << "skipped: no body file can be written";
            return {};
        }
    }
    CEmlBuilder builder;
    const QString eml = builder.BuildEml(args);
    NoteBuild(builder, parts->Subject, !eml.isEmpty());
    return eml;
}

bool CItemConverter::BuildItemMessage(COlmItemReader& reader, const COlmFolderEntry& folder, CBuiltMessage& message,
                                      QStringList* attachmentNames)
{
    const std::optional<MessageParts> parts = BeginBuild(reader);
    if (!parts)
        return false;
    CEmailMessage email;
    if (m_bSourceKept) {
        // The original message is kept byte for byte: its header already names everyone.
        message = CBuiltMessage(CRawMessageSource::MessageBytes(reader.m_strSource));
        if (!email.LoadBytes(message.Bytes()))
            return false;
        if (attachmentNames)
            ListEmlAttachmentNames(email, *attachmentNames);
        return true;
    }
    CEmlBuildArgs args;
    CollectAttachmentData(reader.m_strAttachmentList, args, folder);
    SetHeaderArgs(*parts, args);
    // The same choice as between the body files: the HTML text, the plain text, or the
    // placeholder (taken as HTML).
    args.UnicodeBody = true;
    if (parts->HasHtmlBody()) {
        args.BodyText = parts->HtmlBody;
        args.BodyTextFile = parts->LargeHtmlBody;
    } else if (parts->HasPlainBody()) {
        args.BodyText = parts->PlainBody;
        args.BodyTextFile = parts->LargePlainBody;
        args.PlainBody = true;
    } else {
        args.UnicodeBody = false;
        args.BodyText = kPlaceholderBody;
    }
    CEmlBuilder builder;
    builder.BuildMessage(args, email);
    FinishItemMessage(email);
    if (attachmentNames)
        ListEmlAttachmentNames(email, *attachmentNames);
    message = SaveBuiltMessage(email);
    RemoveLargeFiles();
    NoteBuild(builder, parts->Subject, !message.IsEmpty());
    return !message.IsEmpty();
}

CBuiltMessage CItemConverter::SaveBuiltMessage(CEmailMessage& email)
{
    if (!email.HoldsLargeParts())
        return CBuiltMessage(email.ToBytes());
    const QString scratch = COlmEngine::ScratchFolderPath();
    CDirUtil::MakeFolderPath(scratch);
    const QString path = CDirUtil::FilePath(scratch, NewGuidName() + QLatin1String(".eml"));
    return email.SaveEml(path) ? CBuiltMessage::FromFile(path) : CBuiltMessage();
}

// The large attachments of the build just made were read from the scratch folder; they go.
void CItemConverter::RemoveLargeFiles()
{
    for (const QString& file : std::as_const(m_largeFiles))
        QFile::remove(file);
    m_largeFiles.clear();
}

void CItemConverter::NoteBuild(const CEmlBuilder& builder, const QString& subject, bool built)
{
    m_engine.m_failedAttachments = builder.FailedAttachments();
    m_engine.m_damagedAttachments = builder.DamagedAttachments();
    if (!built) {
        qCDebug(lcEngine) << "item" << subject << "skipped: its message cannot be built";
        return;
    }
    if (!m_engine.m_failedAttachments.isEmpty())
        qCDebug(lcEngine) << "item" << subject << "built without attachments" << m_engine.m_failedAttachments;
    if (!m_engine.m_damagedAttachments.isEmpty())
        qCDebug(lcEngine) << "item" << subject << "built with damaged attachments" << m_engine.m_damagedAttachments;
}

// A mail item without a body of its own whose file keeps the original message: that message is
// the item's, as it was (a rebuilt one would lose its text, its parts and its signature).
bool CItemConverter::KeepsOnlySource(const COlmItemReader& reader)
{
    return reader.m_nKind == ItemKindMail && !reader.m_strSource.isEmpty() && !reader.HasBody() &&
           !reader.HasHtmlBody();
}

QString CItemConverter::WriteMessageFile(CBuiltMessage& message, const QString& folder)
{
    if (folder.isEmpty())
        return {};
    const QString path = CDirUtil::FilePath(folder, NewGuidName() + QLatin1String(".mht"));
    if (!message.MoveTo(path)) {
        QFile::remove(path);
        qCDebug(lcEngine) << "item skipped: its message cannot be written";
        return {};
    }
    return path;
}

// An item without a body text gets four tabs and three blanks.
QString CItemConverter::BuildPlaceholderBody(const QString& folder)
{
    const QString path = CDirUtil::FilePath(folder, NewGuidName() + QLatin1String(".txt"));
    return WriteUtf16File(path, kPlaceholderBody) ? path : QString();
}

QString CItemConverter::WriteBodyFile(const QString& text)
{
    if (text.isEmpty())
        return {};
    const QString folder = EnsureTempFolder(m_engine.m_strWorkFolder);
    if (folder.isEmpty())
        return {};
    const QString path = CDirUtil::FilePath(folder, NewGuidName());
    return WriteUtf16File(path, text) ? path : QString();
}

void CItemConverter::CollectAttachments(const QString& list, CEmlBuildArgs& args, const COlmFolderEntry& folder)
{
    AddAttachmentSources(list, args, folder, false);
}

void CItemConverter::CollectAttachmentData(const QString& list, CEmlBuildArgs& args, const COlmFolderEntry& folder)
{
    AddAttachmentSources(list, args, folder, true);
}

// Each attachment of the list, extracted into the scratch folder or read into memory.
void CItemConverter::AddAttachmentSources(const QString& list, CEmlBuildArgs& args, const COlmFolderEntry& folder,
                                          bool inMemory)
{
    const QString scratch = COlmEngine::ScratchFolderPath();
    for (const QString& element : SplitAngleElements(list)) {
        QStringList names;
        QStringList values;
        ParseOpfAttributes(element, names, values);
        const QString url = LookupAttributeValue(names, values, QStringLiteral("OPFAttachmentURL"));
        if (url.isEmpty())
            continue;
        // A URL that names no entry of the folder is not attached from another entry.
        const std::optional<qint64> offset = folder.FindEntryByUrl(url);
        args.ContentIds << LookupAttributeValue(names, values, QStringLiteral("OPFAttachmentContentID"));
        args.ContentTypes << LookupAttributeValue(names, values, QStringLiteral("OPFAttachmentContentType"));
        args.AttachmentNames << LookupAttributeValue(names, values, QStringLiteral("OPFAttachmentName"));
        bool damaged = false;
        if (inMemory) {
            QString largeFile;
            std::optional<QByteArray> bytes = offset ? ReadEntryBytes(*offset, damaged, largeFile) : std::nullopt;
            // Named as an extracted file is, so that the message is the same.
            args.AttachmentPaths << (bytes ? NewGuidName() : largeFile);
            args.AttachmentData << std::move(bytes);
            if (!largeFile.isEmpty())
                m_largeFiles << largeFile;
        } else {
            args.AttachmentPaths << (offset ? ExtractEntryFile(scratch, *offset, damaged) : QString());
        }
        args.DamagedAttachments << damaged;
    }
}

// A whole stored entry that is not large is read straight from the archive; any other goes
// through a file in the scratch folder, which is gone again at once unless it is large: a large
// attachment is read from its file while the message is written.
std::optional<QByteArray> CItemConverter::ReadEntryBytes(qint64 offset, bool& damaged, QString& largeFile)
{
    damaged = false;
    ZipLocalEntry entry;
    QByteArray bytes;
    if (!m_engine.m_bUseCkZip && m_engine.ReadLocalEntry(offset, entry) &&
        m_engine.Extractor().ReadStoredEntry(entry, bytes, LargeDataThreshold()))
        return bytes;
    const QString path = ExtractEntryFile(COlmEngine::ScratchFolderPath(), offset, damaged);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (file.size() > LargeDataThreshold()) {
        largeFile = path;
        return std::nullopt;
    }
    bool read = file.open(QIODevice::ReadOnly);
    if (read) {
        bytes = file.readAll();
        read = file.error() == QFileDevice::NoError;
    }
    file.close();
    file.remove();
    return read ? std::optional<QByteArray>(bytes) : std::nullopt;
}

QString CItemConverter::ExtractEntryFile(const QString& folder, qint64 offset, bool& damaged)
{
    damaged = false;
    if (folder.isEmpty())
        return {};
    return m_engine.m_bUseCkZip ? m_engine.ExtractKitZipEntry(folder, offset)
                                : m_engine.ReadEntryKeepingDamage(folder, offset, damaged);
}

QString CItemConverter::OpenItem(int /*itemType: not read*/, const COlmItemLocation& location)
{
    QStringList attachmentNames;
    CBuiltMessage message;
    QString eml;
    // A message opened into a file starts from empty folders: the last item's files go.
    if (location.m_pFolderEntry && ConvertItemAt(location, true, message, &attachmentNames))
        eml = WriteMessageFile(message, EnsureTempFolder(m_engine.m_strWorkFolder));
    // An export run goes on with the reader's kind: its walk converts one record after the other.
    if (!m_engine.m_pListGrid)
        return eml;
    // The kind of the file just read says which texts go with the page: the folder kind test
    // knows only the folder texts of the kit ZIP path, which start with the kind's word.
    if (!eml.isEmpty())
        ShowItemPreview(eml, attachmentNames, m_engine.m_reader.m_nKind);
    m_engine.m_reader.m_nKind = ItemKindMail;
    return eml;
}

CBuiltMessage CItemConverter::BuildExportMessage(const COlmItemLocation& location)
{
    CBuiltMessage message;
    // An item read again by its id still goes through the scratch folder.
    const bool emptyFolders = m_engine.m_bSelectById;
    if (!location.m_pFolderEntry || !ConvertItemAt(location, emptyFolders, message, nullptr))
        return {};
    return message;
}

bool CItemConverter::ConvertItemAt(const COlmItemLocation& location, bool emptyFolders, CBuiltMessage& message,
                                   QStringList* attachmentNames)
{
    const QString scratch = emptyFolders ? ResetItemFolders() : COlmEngine::ScratchFolderPath();
    if (m_engine.m_pListGrid || m_engine.m_bSelectById) {
        // An item that cannot be read has no message; an empty one would stand in for it.
        if (!ReadItemAgain(scratch, location.m_offset)) {
            qCDebug(lcEngine) << "item at" << location.m_offset << "skipped: it cannot be read again";
            return false;
        }
    } else if (m_engine.m_reader.m_nKind != ItemKindMail) {
        m_engine.m_reader.ClearMessageFields();
    }
    if (m_engine.m_bSelectById) {
        SelectRecordById(m_engine.m_reader.m_nKind);
    } else if (m_engine.m_pListGrid && m_engine.m_hooks.preview) {
        // The previewed row's record, so that the message is built from it and not from
        // whatever record the file left current.
        SelectRecordByKeys(m_engine.m_reader.m_nKind, m_engine.m_hooks.preview->GetItemKey(),
                           m_engine.m_hooks.preview->GetItemKey2());
    }
    m_engine.m_strCurTo.clear();
    m_engine.m_strCurCc.clear();
    m_engine.m_strCurBcc.clear();
    return BuildItemMessage(m_engine.m_reader, *location.m_pFolderEntry, message, attachmentNames);
}

// Empties the work folder and the scratch folder; returns the latter. (An export builds its
// messages in memory and leaves nothing in either.)
QString CItemConverter::ResetItemFolders()
{
    CDirUtil::EmptyFolder(m_engine.m_strWorkFolder);
    EnsureTempFolder(m_engine.m_strWorkFolder);
    const QString scratch = COlmEngine::ScratchFolderPath();
    CDirUtil::EmptyFolder(scratch);
    return scratch;
}

bool CItemConverter::ReadItemAgain(const QString& scratchFolder, qint64 offset)
{
    m_engine.m_reader.ClearMessageFields();
    return m_engine.m_bUseCkZip ? m_engine.ParseKitZipItem(scratchFolder, offset)
                                : m_engine.ParseItemAt(scratchFolder, offset);
}

// Sets the reader's sender and subject again and adds the recipients. An empty sender or subject
// (items other than mail) leaves the one the build gave.
void CItemConverter::FinishItemMessage(CEmailMessage& email) const
{
    if (!m_engine.m_reader.m_strSubject.isEmpty())
        email.SetSubject(m_engine.m_reader.m_strSubject);
    if (!m_engine.m_reader.m_strFrom.isEmpty())
        email.SetFrom(m_engine.m_reader.m_strFrom);
    ReaddressEml(email, m_engine.m_strCurTo, m_engine.m_strCurCc, m_engine.m_strCurBcc);
}

void CItemConverter::ShowItemPreview(const QString& emlPath, const QStringList& attachmentNames, int kind)
{
    if (!m_engine.m_hooks.preview)
        return;
    m_engine.m_hooks.preview->ShowPage(emlPath);
    m_engine.m_hooks.preview->SetAttachmentList(attachmentNames, m_engine.m_damagedAttachments);
    switch (kind) {
    case ItemKindMail:
        m_engine.m_hooks.preview->SetRecipients(m_engine.m_reader.m_strTo, m_engine.m_reader.m_strCc,
                                                m_engine.m_reader.m_strBcc);
        break;
    case ItemKindCalendar:
        if (const CCalendarEventRecord* event =
                FindEvent(m_engine.m_hooks.preview->GetItemKey(), m_engine.m_hooks.preview->GetItemKey2())) {
            m_engine.m_hooks.preview->SetRecipients(event->AttendeeList, QString(), QString());
            m_engine.m_hooks.preview->SetDetailsText(FormatCalendarText(*event));
            m_engine.m_hooks.preview->ShowItemText(event->DescriptionPlain);
        }
        break;
    case ItemKindTasks:
        if (const CTaskRecord* task = FindTask(m_engine.m_hooks.preview->GetItemKey())) {
            m_engine.m_hooks.preview->SetDetailsText(FormatTaskText(*task));
            m_engine.m_hooks.preview->ShowItemText(task->NotePlain);
        }
        break;
    case ItemKindNotes:
        if (const CNoteRecord* note = FindNote(m_engine.m_hooks.preview->GetItemKey()))
            m_engine.m_hooks.preview->ShowItemText(note->NonHTMLText);
        break;
    case ItemKindContacts:
        // The pane beside the page would otherwise keep the text of the item shown before.
        if (const CContactRecord* contact =
                FindContact(m_engine.m_hooks.preview->GetItemKey(), m_engine.m_hooks.preview->GetItemKey2()))
            m_engine.m_hooks.preview->SetDetailsText(contact->FormatText());
        break;
    default:
        break;
    }
}

CItemProperties CItemConverter::ReadItemProperties(const COlmItemLocation& location, const QString& key,
                                                   const QString& key2)
{
    const QString scratch = ResetItemFolders();
    CItemProperties properties;
    if (ReadItemAgain(scratch, location.m_offset)) {
        SelectRecordByKeys(m_engine.m_reader.m_nKind, key, key2);
        properties = m_engine.m_reader.CurrentItemProperties();
    }
    m_engine.m_reader.m_nKind = ItemKindMail;
    return properties;
}

void CItemConverter::SelectRecordById(int kind)
{
    SelectRecordByKeys(kind, m_engine.m_strCurItemId, m_engine.m_strCurItemId2);
}

void CItemConverter::SelectRecordByKeys(int kind, const QString& key, const QString& key2)
{
    switch (kind) {
    case ItemKindContacts:
        if (const CContactRecord* contact = FindContact(key, key2))
            m_engine.m_reader.m_contact.Assign(*contact);
        break;
    case ItemKindCalendar:
        if (const CCalendarEventRecord* event = FindEvent(key, key2)) {
            m_engine.m_status.Text = event->FormatEventItemList();
            m_engine.m_reader.m_event.Assign(*event);
        }
        break;
    case ItemKindTasks:
        if (const CTaskRecord* task = FindTask(key)) {
            m_engine.m_status.Text = task->FormatTaskItemList();
            m_engine.m_reader.m_task.Assign(*task);
        }
        break;
    case ItemKindNotes:
        if (const CNoteRecord* note = FindNote(key))
            m_engine.m_reader.m_note.Assign(*note);
        break;
    default:
        break;
    }
}

// Contacts saved together share their date: a name given as the second key tells them apart.
const CContactRecord* CItemConverter::FindContact(const QString& modDate, const QString& name) const
{
    return FirstRecord(m_engine.m_contacts, [&](const CContactRecord& c) {
        return c.ModDate == modDate && (name.isEmpty() || c.DisplayName == name);
    });
}

const CCalendarEventRecord* CItemConverter::FindEvent(const QString& start, const QString& uuid) const
{
    return FirstRecord(m_engine.m_events,
                       [&](const CCalendarEventRecord& e) { return e.LocalStartText() == start && e.UUID == uuid; });
}

const CTaskRecord* CItemConverter::FindTask(const QString& modDate) const
{
    return FirstRecord(m_engine.m_tasks, [&](const CTaskRecord& t) { return t.ModDate == modDate; });
}

const CNoteRecord* CItemConverter::FindNote(const QString& modDate) const
{
    return FirstRecord(m_engine.m_notes, [&](const CNoteRecord& n) { return n.ModDate == modDate; });
}
