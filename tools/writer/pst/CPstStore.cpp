/*
 * Builds a personal store file node by node through CPstFile. Create writes the store and name-map
 * nodes, the empty table templates and the four standard folders, then commits. Folders live in
 * m_folders, keyed by nid, each holding its counts, child list and tables, which are rewritten
 * whenever they change. AddFolder links a new folder into its parent and rewrites the parent's
 * properties and hierarchy table. SelectFolder walks or makes the levels below the top of the
 * store and remembers the last one. SaveItem parses and writes a message, then updates the folder
 * and its parent before committing, so every saved item leaves a whole file.
 */
#include "CPstStore.h"

#include "CPstFile.h"
#include "CPstMessageWriter.h"
#include "CPstMimeReader.h"
#include "CPstPropertyContext.h"
#include "CPstTable.h"
#include "LargeDataThreshold.h"
#include "PstFormat.h"
#include "PstTags.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimeZone>
#include <QUuid>

Q_LOGGING_CATEGORY(lcPstStore, "olm.pst.store", QtWarningMsg)

namespace {

constexpr qint32 kValidFolderMask = 0x01 | 0x08 | 0x80; // top of store, deleted items, search root
// FreeFileName tries the suffixes (1) to (9999) before giving up.
constexpr int kMaxNameSuffix = 10000;

// "/" counts as "\"; empty and blank levels are dropped, while the others keep their spaces. For
// example "Inbox//Work \" gives "Inbox" and "Work ".
QStringList FolderLevels(const QString& path)
{
    QString normalized = path;
    normalized.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QStringList levels;
    for (const QString& level : normalized.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        if (!level.trimmed().isEmpty())
            levels << level;
    }
    return levels;
}

} // namespace

// Holds one folder's state in memory. parent is the folder's own nid for the root. The counts feed
// both its property node and its row in the parent's hierarchy table. children lists nids in order
// of making. propertiesBid is the block of the last property write, released when the next one is
// made.
struct CPstStore::Folder
{
    quint32 nid = 0;
    quint32 parent = 0;
    QString name;
    QString containerClass;
    int count = 0;
    int unread = 0;
    std::vector<quint32> children;
    quint64 propertiesBid = 0;
    std::unique_ptr<CPstTable> hierarchy;
    std::unique_ptr<CPstTable> contents;
    std::unique_ptr<CPstTable> associated;
};

CPstStore::CPstStore() : m_file(std::make_unique<CPstFile>()) {}

CPstStore::~CPstStore() = default;

// Logs every failure but keeps only the first message, so ErrorString reports the cause rather
// than later errors it led to. Always returns false, so callers can return its result directly.
bool CPstStore::Fail(const QString& error)
{
    qCDebug(lcPstStore) << error;
    if (m_error.isEmpty())
        m_error = error;
    return false;
}

bool CPstStore::IsOpen() const
{
    return m_file->IsOpen();
}

quint64 CPstStore::FileSize() const
{
    return m_file->FileSize();
}

QString CPstStore::ErrorString() const
{
    // The file's own error shows only when the store recorded none.
    return m_error.isEmpty() ? m_file->ErrorString() : m_error;
}

// A free path is returned as it is. Otherwise the first free name in the same folder is tried:
// with "mail.pst" taken, "mail(1).pst" then "mail(2).pst". A name without a suffix just gets
// "(n)". An empty result means every name up to (9999) exists.
QString CPstStore::FreeFileName(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = info.dir().filePath(info.completeBaseName());
    for (int n = 1; n < kMaxNameSuffix; ++n) {
        const QString candidate = stem + QStringLiteral("(%1)").arg(n) + suffix;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

// Any kind not listed, mail included, gets the mail container class.
QString CPstStore::ContainerClassForKind(int kind)
{
    switch (kind) {
    case KindTasks:
        return QStringLiteral("IPF.Task");
    case KindContacts:
        return QStringLiteral("IPF.Contact");
    case KindCalendar:
        return QStringLiteral("IPF.Appointment");
    case KindNotes:
        return QStringLiteral("IPF.StickyNote");
    case KindJournal:
        return QStringLiteral("IPF.Journal");
    default:
        return QStringLiteral("IPF.Note");
    }
}

// The entry id is four zero bytes, the 16-byte store key, then the nid in little-endian order: nid
// 0x12345678 ends in 78 56 34 12.
QByteArray CPstStore::EntryId(quint32 nid) const
{
    QByteArray id(4, '\0');
    id += m_storeId;
    id.append(char(nid & 0xFF))
        .append(char((nid >> 8) & 0xFF))
        .append(char((nid >> 16) & 0xFF))
        .append(char(nid >> 24));
    return id;
}

bool CPstStore::Create(const QString& path, const QString& displayName)
{
    // A second Create on the same object is refused.
    if (m_file->IsOpen())
        return Fail(QStringLiteral("a store is already open"));
    // The file is opened "new only": a name taken in the meantime fails instead of being replaced.
    m_path = FreeFileName(path);
    if (m_path.isEmpty())
        return Fail(QStringLiteral("no free file name for %1").arg(path));
    if (!m_file->Create(m_path))
        return Fail(m_file->ErrorString());
    // A fresh random key per store, set before the store properties because EntryId puts it into
    // the entry ids written there.
    m_storeId = QUuid::createUuid().toRfc4122();
    WriteStoreProperties(displayName);
    WriteTemplates();
    // The root is its own parent, which AddFolder takes as having no parent to update. A parent
    // must be added before its children, because AddFolder looks the parent up in m_folders: here
    // the top of the store comes before Deleted Items.
    AddFolder(Pst::kNidRootFolder, Pst::kNidRootFolder, QString(), QString());
    AddFolder(Pst::kNidIpmSubtree, Pst::kNidRootFolder, QStringLiteral("Top of Personal Folders"), QString());
    AddFolder(Pst::kNidSearchRoot, Pst::kNidRootFolder, QStringLiteral("Search Root"), QString());
    AddFolder(Pst::kNidDeletedItems, Pst::kNidIpmSubtree, QStringLiteral("Deleted Items"), QStringLiteral("IPF.Note"));
    // All fixed nodes go into the first commit. If it fails, the written blocks are discarded and
    // Create reports false.
    if (!m_file->Commit()) {
        Fail(m_file->ErrorString());
        m_file->Discard();
        return false;
    }
    return true;
}

void CPstStore::WriteStoreProperties(const QString& displayName)
{
    CPstPropertyContext store;
    store.SetBinary(PstTag::RecordKey, m_storeId);
    store.SetString(PstTag::DisplayName, displayName);
    store.SetBinary(PstTag::IpmSubtreeEntryId, EntryId(Pst::kNidIpmSubtree));
    store.SetBinary(PstTag::IpmWastebasketEntryId, EntryId(Pst::kNidDeletedItems));
    store.SetBinary(PstTag::FinderEntryId, EntryId(Pst::kNidSearchRoot));
    store.SetLong(PstTag::ValidFolderMask, kValidFolderMask);
    store.SetLong(PstTag::PstPassword, 0);
    std::vector<PstSubnode> subnodes;
    quint32 next = 0x20;
    m_file->PutNode(Pst::kNidMessageStore, store.Write(*m_file, subnodes, next), m_file->WriteSubnodeTree(subnodes), 0);

    CPstPropertyContext names;
    names.SetLong(PstTag::NameidBucketCount, 251);
    // One named property (the common start time): readers of the format refuse an empty map.
    static const char kCommonSet[] = "\x08\x20\x06\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46";
    constexpr quint32 kCommonStart = 0x8516;
    constexpr quint16 kFirstStreamGuid = 3 << 1; // numbered name, first GUID of the stream
    QByteArray entry;
    // The entry is eight bytes: 0x8516 little-endian in the first four, then the value of
    // kFirstStreamGuid, 6, in the next four.
    entry.append(char(kCommonStart & 0xFF)).append(char(kCommonStart >> 8)).append(2, '\0');
    entry.append(char(kFirstStreamGuid)).append(3, '\0');
    names.SetBinary(PstTag::NameidStreamGuid, QByteArray(kCommonSet, 16));
    names.SetBinary(PstTag::NameidStreamEntry, entry);
    names.SetEmptyBinary(PstTag::NameidStreamString);
    // The bucket comes from the property number and GUID field, modulo the 251 buckets set above.
    // 0x8516 xor 6 is 0x8510, which is 34064; 34064 mod 251 is 179. The property id is therefore
    // 0x1000 + 179 = 0x10B3, of binary type 0x0102.
    const quint32 bucket = 0x1000 + (kCommonStart ^ kFirstStreamGuid) % 251;
    names.SetBinary((bucket << 16) | 0x0102, entry);
    subnodes.clear();
    m_file->PutNode(Pst::kNidNameToIdMap, names.Write(*m_file, subnodes, next), 0, 0);
}

void CPstStore::WriteTemplates()
{
    // Writes a table with only its column set and no rows, under the given fixed nid.
    auto writeEmpty = [this](quint32 nid, std::vector<quint32> columns) {
        CPstTable table(std::move(columns));
        const CPstTable::Written written = table.Flush(*m_file);
        m_file->PutNode(nid, written.bidData, written.bidSub, 0);
    };
    const std::vector<quint32> hierarchy{PstTag::DisplayName, PstTag::ContentCount, PstTag::ContentUnreadCount,
                                         PstTag::Subfolders, PstTag::ContainerClass};
    writeEmpty(Pst::kNidHierarchyTableTemplate, hierarchy);
    writeEmpty(Pst::kNidContentsTableTemplate, CPstMessageWriter::ContentsColumns());
    writeEmpty(Pst::kNidAssocContentsTableTemplate, CPstMessageWriter::ContentsColumns());
    writeEmpty(Pst::kNidSearchContentsTableTemplate, CPstMessageWriter::ContentsColumns());
    writeEmpty(Pst::kNidAttachmentTable, CPstMessageWriter::AttachmentColumns());
    writeEmpty(Pst::kNidRecipientTable, CPstMessageWriter::RecipientColumns());
}

// The folder goes into m_folders before anything is written, because the hierarchy writes look
// folders up there. Then its property node and its empty hierarchy, contents and
// associated-contents tables are written. A folder whose parent is not itself is appended to the
// parent's children, and the parent's properties (subfolder flag) and hierarchy table are
// rewritten. The returned reference stays valid because the map owns the Folder through a
// unique_ptr.
CPstStore::Folder& CPstStore::AddFolder(quint32 nid, quint32 parent, const QString& name, const QString& containerClass)
{
    auto folder = std::make_unique<Folder>();
    folder->nid = nid;
    folder->parent = parent;
    folder->name = name;
    folder->containerClass = containerClass;
    folder->contents = std::make_unique<CPstTable>(CPstMessageWriter::ContentsColumns());
    folder->associated = std::make_unique<CPstTable>(CPstMessageWriter::ContentsColumns());
    Folder& added = *folder;
    m_folders[nid] = std::move(folder);
    WriteFolderProperties(added);
    WriteHierarchyTable(added);
    WriteContentsTable(added);
    const CPstTable::Written associated = added.associated->Flush(*m_file);
    // The associated-contents table stays empty; it is written once here under the folder's nid
    // with the associated-contents type.
    m_file->PutNode(Pst::NidOfType(nid, Pst::NidTypeAssocContentsTable), associated.bidData, associated.bidSub, 0);
    if (parent != nid) {
        Folder& up = *m_folders.at(parent);
        up.children.push_back(nid);
        WriteFolderProperties(up);
        WriteHierarchyTable(up);
    }
    return added;
}

// Rewrites the folder's property node from its in-memory state and files it under the folder's
// parent. The block of the previous write is released first, so repeated rewrites do not leave old
// property blocks allocated.
void CPstStore::WriteFolderProperties(Folder& folder)
{
    CPstPropertyContext pc;
    pc.SetString(PstTag::DisplayName, folder.name);
    pc.SetLong(PstTag::ContentCount, folder.count);
    pc.SetLong(PstTag::ContentUnreadCount, folder.unread);
    pc.SetBool(PstTag::Subfolders, !folder.children.empty());
    pc.SetString(PstTag::ContainerClass, folder.containerClass);
    std::vector<PstSubnode> subnodes;
    quint32 next = 0x20;
    if (folder.propertiesBid != 0)
        m_file->ReleaseTree(folder.propertiesBid);
    folder.propertiesBid = pc.Write(*m_file, subnodes, next);
    m_file->PutNode(folder.nid, folder.propertiesBid, 0, folder.parent);
}

void CPstStore::WriteHierarchyTable(Folder& folder)
{
    // Few rows whose counts change: the table is written anew each time.
    if (folder.hierarchy)
        folder.hierarchy->Release(*m_file);
    // The columns match the hierarchy template written by WriteTemplates; there is one row per
    // child, keyed by the child's nid.
    folder.hierarchy = std::make_unique<CPstTable>(std::vector<quint32>{PstTag::DisplayName, PstTag::ContentCount,
                                                                        PstTag::ContentUnreadCount, PstTag::Subfolders,
                                                                        PstTag::ContainerClass});
    for (quint32 childNid : folder.children) {
        const Folder& child = *m_folders.at(childNid);
        CPstPropertyContext row;
        row.SetString(PstTag::DisplayName, child.name);
        row.SetLong(PstTag::ContentCount, child.count);
        row.SetLong(PstTag::ContentUnreadCount, child.unread);
        row.SetBool(PstTag::Subfolders, !child.children.empty());
        row.SetString(PstTag::ContainerClass, child.containerClass);
        folder.hierarchy->AddRow(childNid, row.Values());
    }
    const CPstTable::Written written = folder.hierarchy->Flush(*m_file);
    m_file->PutNode(Pst::NidOfType(folder.nid, Pst::NidTypeHierarchyTable), written.bidData, written.bidSub, 0);
}

// Rows accumulate in the folder's contents table; each call flushes the table and points the
// contents-table node at the result.
void CPstStore::WriteContentsTable(Folder& folder)
{
    const CPstTable::Written written = folder.contents->Flush(*m_file);
    m_file->PutNode(Pst::NidOfType(folder.nid, Pst::NidTypeContentsTable), written.bidData, written.bidSub, 0);
}

// Matches direct children without regard to case, in order of making. Names that differ only in
// case therefore lead to the same folder.
CPstStore::Folder* CPstStore::FindChild(const Folder& parent, const QString& name)
{
    for (quint32 nid : parent.children) {
        Folder& child = *m_folders.at(nid);
        if (child.name.compare(name, Qt::CaseInsensitive) == 0)
            return &child;
    }
    return nullptr;
}

// Walks down from the top of the store, reusing a child of the same name in any case and making
// each missing level. Once one level is made, every deeper level is new as well. An empty path
// selects the top of the store itself. Only a walk that made folders commits.
bool CPstStore::SelectFolder(const QString& path, int kind)
{
    if (!m_file->IsOpen())
        return Fail(QStringLiteral("no store is open"));
    const QStringList levels = FolderLevels(path);
    Folder* folder = m_folders.at(Pst::kNidIpmSubtree).get();
    bool made = false;
    for (const QString& level : levels) {
        if (Folder* child = FindChild(*folder, level)) {
            folder = child;
            continue;
        }
        // The kind sets the container class only of folders made now; existing folders keep
        // theirs.
        folder = &AddFolder(m_file->NewNid(Pst::NidTypeNormalFolder), folder->nid, level, ContainerClassForKind(kind));
        made = true;
    }
    // The selection changes even when the commit below fails.
    m_selected = folder->nid;
    if (made && !m_file->Commit())
        return Fail(m_file->ErrorString());
    return true;
}

// A non-empty class replaces the parsed one, while the subject only fills a blank one. The
// record's text becomes the plain body only when the message has neither body. Read state 0, and
// priorities 0 and 3, leave the parsed values alone.
void CPstStore::ApplyStatus(PstMessageData& message, const WriterLink::StatusRecord& status)
{
    if (!status.MessageClass.isEmpty())
        message.messageClass = status.MessageClass;
    if (message.subject.isEmpty())
        message.subject = status.Subject;
    // For example kFileTimeUnixEpoch + 10000 gives 1 ms after the Unix epoch in UTC; the division
    // drops any remaining 100-ns ticks. The sent time copies this only when the MIME form gave no
    // valid one.
    if (status.ItemTime > 0) {
        // 100-ns intervals since 1601 to milliseconds since 1970.
        message.received = QDateTime::fromMSecsSinceEpoch((status.ItemTime - WriterLink::kFileTimeUnixEpoch) / 10000,
                                                          QTimeZone::utc());
        if (!message.sent.isValid())
            message.sent = message.received;
    }
    if (status.ReadState == 2)
        message.read = false;
    else if (status.ReadState == 1)
        message.read = true;
    // Priority numbers run from 1 (highest) to 5 (lowest); archives write 2 for high and 4 for low.
    if (status.Priority == 1 || status.Priority == 2)
        message.importance = 2;
    else if (status.Priority == 4 || status.Priority == 5)
        message.importance = 0;
    if (message.bodyText.isEmpty() && message.bodyHtml.IsEmpty())
        message.bodyText = status.Text;
}

// Checks in order for an open store, a selected folder and a file that has not already failed. A
// message that does not parse is refused before anything is written. After that, the message node,
// the contents table, the counts, the folder properties and the parent's hierarchy row are all
// written before a single commit.
bool CPstStore::SaveItem(const CByteSource& mime, const WriterLink::StatusRecord& status)
{
    if (!m_file->IsOpen())
        return Fail(QStringLiteral("no store is open"));
    if (m_selected == 0)
        return Fail(QStringLiteral("no folder is selected"));
    if (m_file->HasFailed())
        return Fail(m_file->ErrorString());
    std::unique_ptr<PstMessageData> message = CPstMimeReader::Read(mime);
    if (!message)
        return Fail(QStringLiteral("the item is not a MIME message"));
    ApplyStatus(*message, status);

    Folder& folder = *m_folders.at(m_selected);
    const quint32 nid = m_file->NewNid(Pst::NidTypeNormalMessage);
    const CPstMessageWriter::Node node = CPstMessageWriter::Write(*m_file, *message);
    m_file->PutNode(nid, node.bidData, node.bidSub, folder.nid);
    folder.contents->AddRow(nid, CPstMessageWriter::ContentsRow(*message));
    WriteContentsTable(folder);
    ++folder.count;
    if (!message->read)
        ++folder.unread;
    WriteFolderProperties(folder);
    // The parent's hierarchy table shows this folder's counts, so it is rewritten too. The parent
    // always exists, since SelectFolder never selects the root.
    WriteHierarchyTable(*m_folders.at(folder.parent));
    // The hook runs after every block of the item is written and before the commit.
    if (m_beforeCommit)
        m_beforeCommit();
    if (!m_file->Commit())
        return Fail(m_file->ErrorString());
    // Only committed items are counted.
    ++m_items;
    return true;
}

// A file above LargeDataThreshold is passed on by path and read as the message's parts are needed;
// a smaller one is read whole into memory. A failed open reports the path and Qt's reason.
bool CPstStore::SaveItemFile(const QString& mimePath, const WriterLink::StatusRecord& status)
{
    QFile file(mimePath);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read %1: %2").arg(mimePath, file.errorString()));
    if (file.size() > LargeDataThreshold())
        return SaveItem(CByteSource::FromFile(mimePath), status);
    return SaveItem(file.readAll(), status);
}

bool CPstStore::Close()
{
    // Closing with no store open succeeds only if no error was recorded.
    if (!m_file->IsOpen())
        return m_error.isEmpty();
    if (!m_file->Close())
        return Fail(m_file->ErrorString());
    return true;
}
