#include "COlmEngine.h"

#include "AttachmentListText.h"
#include "CContactCardGrid.h"
#include "CDirUtil.h"
#include "CEmailMessage.h"
#include "CEmlBuildArgs.h"
#include "CEmlBuilder.h"
#include "CEntryExtractor.h"
#include "CGridTarget.h"
#include "CListViewTarget.h"
#include "CPreviewTarget.h"
#include "CProgressTarget.h"
#include "CReadAhead.h"
#include "CSignatureScanner.h"
#include "CXmlDocument.h"
#include "EmlFileOperations.h"
#include "EntryClassification.h"
#include "FolderIconKind.h"
#include "FolderPathText.h"
#include "ItemGridRow.h"
#include "ItemPreviewText.h"
#include "ItemSearch.h"
#include "KitZipEntryClassification.h"
#include "NewGuidName.h"
#include "NumericText.h"
#include "OlmDateText.h"
#include "OlmFolderClass.h"
#include "TempFolder.h"
#include "ZipRecords.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <type_traits>

namespace {

QString InTempFolder(const QString& name)
{
    const QString temp = GetTempFolderPath();
    return temp.isEmpty() ? QString() : temp + name;
}

} // namespace

COlmEngine::COlmEngine(const QString& workFolder) : m_strWorkFolder(workFolder), m_oneEntryZipPath(OneEntryZipPath())
{
    m_reader.m_pEngine = this;
    CDirUtil::DeleteFolderTree(ScratchFolderPath());
    if (!m_oneEntryZipPath.isEmpty())
        QFile::remove(m_oneEntryZipPath);
}

COlmEngine::~COlmEngine()
{
    CDirUtil::DeleteFolderTree(m_strWorkFolder);
    EnsureTempFolder(m_strWorkFolder);
    CDirUtil::DeleteFolderTree(ScratchFolderPath());
    if (!m_oneEntryZipPath.isEmpty())
        QFile::remove(m_oneEntryZipPath);
}

QString COlmEngine::ScratchFolderPath()
{
    return InTempFolder(QStringLiteral("TempDirMirel/"));
}

QString COlmEngine::OneEntryZipPath()
{
    return InTempFolder(QStringLiteral("temp12temp.zip"));
}

CEntryExtractor COlmEngine::Extractor() const
{
    return CEntryExtractor(m_archiveFile, m_archiveSize, m_oneEntryZipPath);
}

bool COlmEngine::PumpSaysStop()
{
    return m_pfnPump && m_pfnPump(m_pFrame) != 0;
}

bool COlmEngine::OpenArchive(const QString& path)
{
    m_strArchivePath = path;
    // The kit ZIP path opens the archive itself when it scans.
    if (m_bUseCkZip)
        return true;
    const bool opened = m_archiveFile.OpenExclusiveRead(path);
    m_archiveSize = std::max<qint64>(m_archiveFile.Size(), 0);
    return opened;
}

bool COlmEngine::ScanArchive(CFolderTreeTarget* tree, bool forceOwnScan)
{
    m_pTree = tree;
    m_pScanProgress = m_pProgressBar;
    if (m_bUseCkZip && !forceOwnScan)
        return ScanKitZip(m_strArchivePath);
    return ScanSignatures();
}

bool COlmEngine::ScanSignatures()
{
    ScanRecords();
    // After a stop the index pass ends at its first pump call, so nothing is indexed.
    return IndexEntries(ScratchFolderPath());
}

bool COlmEngine::ScanRecords()
{
    CSignatureScanner scanner(m_archiveFile, m_localHeaderOffsets, m_descriptorOffsets);
    scanner.SetPump(m_pfnPump, m_pFrame);
    scanner.SetProgress(m_pScanProgress);
    return scanner.Run();
}

bool COlmEngine::StepZipRecord(const char* window, qint64 count, qint64 position, qint64& next)
{
    CSignatureScanner scanner(m_archiveFile, m_localHeaderOffsets, m_descriptorOffsets);
    return scanner.StepZipRecord(window, count, position, next);
}

void COlmEngine::ApplyDataDescriptor(qint64 offset, quint32& crc, quint32& compressedSize, quint32& uncompressedSize)
{
    for (qint64 descriptor : std::as_const(m_descriptorOffsets)) {
        if (descriptor <= offset)
            continue;
        char bytes[kZipDataDescriptorSize] = {};
        m_archiveFile.ReadAt(descriptor, bytes, sizeof bytes);
        crc = ReadLe32(bytes + 4);
        compressedSize = ReadLe32(bytes + 8);
        uncompressedSize = ReadLe32(bytes + 12);
        return;
    }
}

bool COlmEngine::IndexEntries(const QString& /*scratchFolder: not used when indexing*/)
{
    if (m_pScanProgress)
        m_pScanProgress->SetPos(0);
    if (PumpSaysStop())
        return false;
    // Headers come in file order, so one read-ahead buffer serves the whole pass.
    CReadAhead reader(m_archiveFile, m_archiveSize);
    const qint64 count = m_localHeaderOffsets.size();
    for (qint64 i = 1; i <= count; ++i) {
        if (m_pScanProgress)
            m_pScanProgress->SetPos(int(i * 100 / count));
        if (PumpSaysStop())
            return false;
        IndexEntryAt(reader, m_localHeaderOffsets[i - 1]);
    }
    return true;
}

bool COlmEngine::ReadLocalEntry(qint64 offset, ZipLocalEntry& entry) const
{
    // The 30-byte header and two more bytes must lie inside the file.
    if (offset < 0 || offset + 32 > m_archiveSize)
        return false;
    CReadAhead reader(m_archiveFile, m_archiveSize, 512);
    // A header whose name or extra field is cut off by the end of the file has no data.
    return ReadLocalEntryAt(reader, offset, entry) && entry.DataOffset() <= m_archiveSize;
}

QString COlmEngine::ReadEntryAt(const QString& folder, qint64 offset, quint8 mode)
{
    if (mode == kExtractEntry) {
        ZipLocalEntry entry;
        return ReadLocalEntry(offset, entry) ? ExtractEntry(entry, folder) : QString();
    }
    CReadAhead reader(m_archiveFile, m_archiveSize, 512);
    IndexEntryAt(reader, offset);
    return QString();
}

void COlmEngine::IndexEntryAt(CReadAhead& reader, qint64 offset)
{
    if (offset < 0 || offset + 32 > reader.FileSize())
        return;
    ZipLocalHeader header;
    qint64 available = 0;
    const char* bytes = ReadLocalHeaderAt(reader, offset, header, available);
    QString name;
    qint64 dataOffset = offset;
    if (!bytes || header.nameLength > kMaxEntryNameBytes || !ReadEntryName(name, dataOffset, bytes, available, header))
        return;
    const EntryClassification found = ClassifyEntryName(name);
    if (found.indexed)
        AddItemToFolder(FolderKeyOf(found.folderPath, found.kindText), offset, found.attachment, found.entryName,
                        QString());
}

// The key of a folder path, adding the path to the tree and the folder lists the first time.
TreeItem COlmEngine::FolderKeyOf(const QString& path, const QString& kindText)
{
    SyncFolderLookup();
    const auto known = m_folderPathPositions.constFind(path);
    if (known != m_folderPathPositions.constEnd())
        return m_folderKeys[known.value()];
    const TreeItem key = AddFolderPath(path, kindText);
    AddFolder(path, key);
    return key;
}

bool COlmEngine::ParseItemAt(const QString& folder, qint64 offset)
{
    ZipLocalEntry entry;
    if (!ReadLocalEntry(offset, entry))
        return false;
    QByteArray xml;
    if (Extractor().ReadStoredEntry(entry, xml, CXmlDocument::Limits().maxBytes))
        return m_reader.ParseItemBytes(std::move(xml));
    const QString path = ExtractEntry(entry, folder);
    if (path.isEmpty())
        return false;
    const bool parsed = m_reader.ParseItemFile(path);
    QFile::remove(path);
    return parsed;
}

QString COlmEngine::ExtractEntry(const ZipLocalEntry& entry, const QString& folder)
{
    CEntryExtractor extractor = Extractor();
    QString name = NewGuidName();
    const bool extracted = entry.header.method == kZipMethodDeflated
                               ? extractor.ExtractDeflatedEntry(name, entry, folder)
                               : extractor.ExtractStoredEntry(name, entry, folder);
    if (!extracted)
        return QString();
    return CDirUtil::FilePath(folder, name);
}

bool COlmEngine::ExtractDeflatedEntry(QString& name, qint64 dataOffset, const ZipLocalHeader& header,
                                      const QString& folder)
{
    ZipLocalEntry entry;
    return ReadLocalEntry(dataOffset - kZipLocalHeaderSize - header.nameLength - header.extraLength, entry) &&
           Extractor().ExtractDeflatedEntry(name, entry, folder);
}

bool COlmEngine::ExtractStoredEntry(QString& name, qint64 dataOffset, const ZipLocalHeader& header,
                                    const QString& folder)
{
    ZipLocalEntry entry;
    return ReadLocalEntry(dataOffset - kZipLocalHeaderSize - header.nameLength - header.extraLength, entry) &&
           Extractor().ExtractStoredEntry(name, entry, folder);
}

bool COlmEngine::IsOlmFolderHeaderAt(qint64 offset)
{
    return Extractor().IsOlmFolderHeaderAt(offset);
}

bool COlmEngine::FindOlmHeaderInBuffer(const char* bytes, qint64& length, qint64 offset)
{
    return Extractor().FindOlmHeaderInBuffer(bytes, length, offset);
}

void COlmEngine::AddFolder(const QString& path, TreeItem key)
{
    m_folderKeys.append(key);
    m_folderPaths.append(path);
}

void COlmEngine::SyncFolderLookup() const
{
    const qsizetype count = std::min(m_folderPaths.size(), m_folderKeys.size());
    for (; m_foldersLookedUp < count; ++m_foldersLookedUp) {
        // The first position wins, as a walk of the lists would find it.
        if (!m_folderPathPositions.contains(m_folderPaths[m_foldersLookedUp]))
            m_folderPathPositions.insert(m_folderPaths[m_foldersLookedUp], m_foldersLookedUp);
        if (!m_folderKeyPositions.contains(m_folderKeys[m_foldersLookedUp]))
            m_folderKeyPositions.insert(m_folderKeys[m_foldersLookedUp], m_foldersLookedUp);
    }
}

void COlmEngine::AddItemToFolder(TreeItem key, qint64 offset, bool attachment, const QString& entryName,
                                 const QString& secondName)
{
    m_folderIndex.AddItem(key, offset, attachment, entryName, secondName);
}

QString COlmEngine::FolderPathOfTreeItem(TreeItem key) const
{
    SyncFolderLookup();
    const auto it = m_folderKeyPositions.constFind(key);
    return it == m_folderKeyPositions.constEnd() ? QString() : m_folderPaths[it.value()];
}

TreeItem COlmEngine::TreeItemOfFolderPath(const QString& path) const
{
    SyncFolderLookup();
    const auto it = m_folderPathPositions.constFind(path);
    return it == m_folderPathPositions.constEnd() ? 0 : m_folderKeys[it.value()];
}

int COlmEngine::GetFolderKindOfKey(TreeItem key) const
{
    const QString path = FolderPathOfTreeItem(key);
    static const QLatin1StringView kinds[] = {QLatin1StringView("address book"), QLatin1StringView("calendar"),
                                              QLatin1StringView("task"), QLatin1StringView("note")};
    for (int kind = 0; kind < 4; ++kind) {
        if (path.startsWith(kinds[kind]))
            return kind + 1;
    }
    return 0;
}

TreeItem COlmEngine::AddFolderPath(const QString& path, const QString& kindText)
{
    static const QStringList kindsWithOwnLastLevel = {QStringLiteral("address book"), QStringLiteral("calendar"),
                                                      QStringLiteral("notes"), QStringLiteral("tasks")};
    // One split and one look at the whole path, so that a deep path costs its length, not its
    // length times its depth. The path ends in a backslash: the last piece is no level.
    const QStringList levels = path.split(QLatin1Char('\\'));
    const int count = int(levels.size()) - 1;
    const int pathWordIcon = kindText.isEmpty() ? GetPathWordIconKind(path) : kIconFolder;
    TreeItem parent = m_hRootItem;
    for (int i = 0; i < count; ++i) {
        const QString& level = levels[i];
        int icon = 0;
        if (kindText.isEmpty())
            icon = GetLevelIconKind(level, i, pathWordIcon);
        else if (kindsWithOwnLastLevel.contains(kindText))
            icon = i == count - 1 ? GetKindIconIndex(kindText) : kIconFolder;
        else
            icon = GetKindIconIndex(kindText);
        parent = InsertFolderNode(CapitalizeWords(level), parent, icon, quintptr(icon));
    }
    return parent;
}

TreeItem COlmEngine::InsertFolderNode(const QString& label, TreeItem parent, int image, quintptr data)
{
    if (!m_pTree)
        return 0;
    // Nodes below the archive's root are this engine's own: they are found by parent and label
    // without walking the siblings, which would cost a level of thousands of folders a walk
    // per folder. A node the tree has dropped since is made again.
    const auto known = m_folderNodes.constFind({parent, label});
    if (known != m_folderNodes.constEnd() && m_pTree->Parent(known.value()) == parent &&
        m_pTree->ItemText(known.value()) == label)
        return known.value();
    const TreeItem item = m_pTree->InsertItem(label, parent, image);
    if (item == 0)
        return 0;
    m_folderNodes.insert({parent, label}, item);
    m_pTree->SetItemData(item, data);
    m_pTree->SetChecked(item, true);
    m_pTree->SetChecked(parent, true);
    m_pTree->Expand(parent);
    m_treeItems.append(item);
    return item;
}

QDateTime COlmEngine::ParseOlmDateTime(const QString& text, Qt::TimeSpec zone)
{
    return ParseDateText(text, zone);
}

QString COlmEngine::ContainerClassForFolder(TreeItem item) const
{
    return ContainerClassForImage(m_pTree ? m_pTree->ItemImage(item) : -1);
}

QString COlmEngine::DefaultPstName() const
{
    return DefaultPstNameFor(m_strArchivePath, m_bPstSave, m_strPstNamePrefix);
}

// --- Folder listing ---

namespace {

bool HasNoRowTexts(const COlmItemReader& reader)
{
    return reader.m_strFrom.isEmpty() && reader.m_strSubject.isEmpty() && reader.m_strReceived.isEmpty();
}

// What a calendar, task or note row and its status record say about the item's kind.
struct KindRow
{
    const char* statusType; // null: the status type stays
    const char* statusClass;
    const char* iconText;
    const char* folderLabel;
};

const KindRow* KindRowOf(int kind)
{
    static const KindRow kRows[] = {
        {"CONTACT", "IPM.Contact", "IPM.CONTACT", "Address Book"},
        {"CALENDER", "IPM.Appointment", "MEETING", "Calendar"},
        {"TASK", "IPM.Task", "IPM.TASK", "Tasks"},
        {nullptr, "IPM.StickyNote", "IPM.STICK", "Notes"},
    };
    return kind >= ItemKindContacts && kind <= ItemKindNotes ? &kRows[kind - ItemKindContacts] : nullptr;
}

int ImportanceImage(int importance)
{
    if (importance == 4)
        return kImageLowImportance;
    return importance == 2 ? kImageHighImportance : CGridCell::kNoImage;
}

void SetLocationCells(CGridRow& row, const COlmItemLocation& location)
{
    SetCellHiddenValue(row, kCellOffset, quint64(location.m_offset));
    SetCellHiddenValue(row, kCellFolderKey, quint64(location.m_pFolderEntry->m_key));
}

// The texts and the importance of a calendar, task or note row; its From text stays empty.
struct RecordRowTexts
{
    QString title;
    QString date;
    QString id;
    int importance = 1;
};

RecordRowTexts RowTextsOf(const CCalendarEventRecord& event)
{
    return {event.Summary, event.ModDate, event.UUID, 1};
}

RecordRowTexts RowTextsOf(const CTaskRecord& task)
{
    return {task.Name, task.ModDate, QString(), NumericTextToInt(task.Priority)};
}

RecordRowTexts RowTextsOf(const CNoteRecord& note)
{
    return {note.Title, note.ModDate, QString(), 1};
}

bool IsReport(const CFindCriteria* criteria)
{
    return criteria && criteria->m_nMode != ReportModeSearch;
}

} // namespace

void COlmEngine::ListFolderItems(TreeItem item, CGridTarget* grid, bool search, CFindCriteria* criteria)
{
    m_pListGrid = grid;
    // An export run converts each item and hands it to the writers; without those steps
    // there is nothing to do for it.
    if (!grid)
        return;
    COlmFolderEntry* folder = m_folderIndex.Find(item);
    if (!folder)
        return;
    const QString scratch = ScratchFolderPath();
    // By index: the pump may run other handlers between two entries.
    for (qsizetype i = 0; i < folder->Count(); ++i) {
        if (PumpSaysStop())
            break;
        if (!folder->m_attachmentFlags[i])
            ListItemAt(COlmItemLocation{folder->m_offsets[i], folder}, scratch, grid, search, criteria);
    }
    CDirUtil::DeleteFolderTree(scratch);
}

void COlmEngine::ListItemAt(const COlmItemLocation& location, const QString& scratchFolder, CGridTarget* grid,
                            bool search, CFindCriteria* criteria)
{
    m_reader.ClearMessageFields();
    // An item that cannot be extracted or read is skipped, whatever it left in the reader.
    if (m_bUseCkZip ? ParseKitZipItem(scratchFolder, location.m_offset) : ParseItemAt(scratchFolder, location.m_offset))
        ProcessFolderItems(m_reader, grid, location, search, criteria);
    m_reader.m_nKind = ItemKindMail;
}

bool COlmEngine::ProcessFolderItems(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                                    bool search, CFindCriteria* criteria)
{
    if (reader.m_nKind == ItemKindMail) {
        if (HasNoRowTexts(reader))
            return false;
        if (IsReport(criteria)) {
            CountItemStatistics(QStringLiteral("IPM.NOTE"), reader, *criteria);
            return true;
        }
        // An export run hands the mail to the writers here.
        if (!grid)
            return false;
        const QString received = DisplayTextToLocalTime(reader.m_strReceived);
        if (criteria && !MatchesFindCriteria(reader, received, *criteria))
            return false;
        if (search) {
            ++m_nFound;
            if (!NumericTextEquals(reader.m_strIsRead, 1))
                ++m_nUnread;
        }
        AddMailRow(reader, *grid, location, received, search);
        return true;
    }
    // A search finds mail only.
    if (!criteria || IsReport(criteria)) {
        switch (reader.m_nKind) {
        case ItemKindContacts:
            ProcessContacts(reader, grid, location, criteria);
            break;
        case ItemKindCalendar:
            ProcessEvents(reader, grid, location, criteria);
            break;
        case ItemKindTasks:
            ProcessTasks(reader, grid, location, criteria);
            break;
        case ItemKindNotes:
            ProcessNotes(reader, grid, location, criteria);
            break;
        default:
            break;
        }
    }
    reader.m_nKind = ItemKindMail;
    return true;
}

void COlmEngine::AddMailRow(const COlmItemReader& reader, CGridTarget& grid, const COlmItemLocation& location,
                            const QString& received, bool search)
{
    std::unique_ptr<CGridRow> row = grid.CreateRow(grid.GetColumnCount());
    // Item files write numbers in floating-point notation: "1E0" is read, "2E0" high.
    const bool read = NumericTextEquals(reader.m_strIsRead, 1);
    if (NumericTextEquals(reader.m_strPriority, 2))
        SetCellImage(*row, kCellImportance, kImageHighImportance);
    else if (NumericTextEquals(reader.m_strPriority, 4))
        SetCellImage(*row, kCellImportance, kImageLowImportance);
    SetCellImage(*row, kCellIcon, read ? kImageRead : kImageUnread);
    if (!reader.m_strAttachmentList.isEmpty())
        SetCellImage(*row, kCellAttachment, kImageAttachment);
    SetCellText(*row, kCellFrom, reader.m_strFrom);
    SetCellText(*row, kCellSubject, reader.m_strSubject);
    SetCellText(*row, kCellDateTime, received);
    SetLocationCells(*row, location);
    SetCellText(*row, kCellFolderName, FolderPathOfTreeItem(location.m_pFolderEntry->m_key));
    if (search) {
        SetCellText(*row, kCellMessageId, received);
        SetCellText(*row, kCellArchivePath, m_strArchivePath);
    }
    if (!read)
        ShadeItemCells(*row);
    grid.AddRow(std::move(row), true);
}

void COlmEngine::EmitItem(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                          const QString& text1, const QString& text2, const QString& text3, const QString& text4,
                          int importance)
{
    const KindRow* kind = KindRowOf(reader.m_nKind);
    if (!kind)
        return;
    if (kind->statusType)
        m_status.Type = QString::fromLatin1(kind->statusType);
    m_status.MessageClass = QString::fromLatin1(kind->statusClass);
    // An export run converts the item and hands it to the writers here.
    if (!grid || (text1.isEmpty() && text2.isEmpty() && text3.isEmpty()))
        return;
    std::unique_ptr<CGridRow> row = grid->CreateRow(grid->GetColumnCount());
    SetCellImage(*row, kCellImportance, ImportanceImage(importance));
    SetCellImage(*row, kCellIcon, GetMessageIconIndex(QString::fromLatin1(kind->iconText)));
    SetCellText(*row, kCellFrom, text1);
    SetCellText(*row, kCellSubject, text2);
    SetCellText(*row, kCellMessageId, text4);
    SetCellText(*row, kCellDateTime, text3);
    SetCellText(*row, kCellFolderName, QString::fromLatin1(kind->folderLabel));
    SetLocationCells(*row, location);
    ShadeItemCells(*row);
    grid->AddRow(std::move(row), true);
}

void COlmEngine::ProcessContacts(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& /*location*/,
                                 CFindCriteria* criteria)
{
    // A copy: the pump may run handlers that read another file.
    const QList<CContactRecord> contacts = reader.m_closedContacts;
    for (const CContactRecord& contact : contacts) {
        if (PumpSaysStop())
            return;
        reader.m_contact.Assign(contact);
        // An export run hands the contact to the writers here.
        if (!grid)
            continue;
        if (IsReport(criteria)) {
            CountItemStatistics(QStringLiteral("IPM.CONTACT"), reader, *criteria);
        } else if (CContactCardGrid* cards = m_pListView ? m_pListView->CardGrid() : nullptr) {
            cards->AddCard(contact.FormatText());
        }
    }
}

template <typename Record>
void COlmEngine::ProcessRecords(const QList<Record>& records, Record& current, const QString& reportClass,
                                COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                                CFindCriteria* criteria)
{
    for (const Record& record : records) {
        if (PumpSaysStop())
            return;
        current.Assign(record);
        const RecordRowTexts texts = RowTextsOf(record);
        if (IsReport(criteria)) {
            CountItemStatistics(reportClass, reader, *criteria);
            continue;
        }
        if constexpr (std::is_same_v<Record, CNoteRecord>)
            m_status.Reset();
        EmitItem(reader, grid, location, QString(), texts.title, texts.date, texts.id, texts.importance);
    }
}

void COlmEngine::ProcessEvents(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                               CFindCriteria* criteria)
{
    const QList<CCalendarEventRecord> events = reader.m_closedEvents;
    ProcessRecords(events, reader.m_event, QStringLiteral("IPM.APPOINTMENT"), reader, grid, location, criteria);
}

void COlmEngine::ProcessTasks(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                              CFindCriteria* criteria)
{
    const QList<CTaskRecord> tasks = reader.m_closedTasks;
    ProcessRecords(tasks, reader.m_task, QStringLiteral("IPM.TASK"), reader, grid, location, criteria);
}

void COlmEngine::ProcessNotes(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                              CFindCriteria* criteria)
{
    const QList<CNoteRecord> notes = reader.m_closedNotes;
    ProcessRecords(notes, reader.m_note, QStringLiteral("IPM.STICKYNOTES"), reader, grid, location, criteria);
}

void COlmEngine::CountItemStatistics(const QString& classText, const COlmItemReader& reader, CFindCriteria& criteria)
{
    ++m_nFound;
    CountReportNames(classText, reader, criteria);
}

std::optional<COlmItemLocation> COlmEngine::ItemLocationOfValues(quint64 offset, quint64 folderKey) const
{
    COlmFolderEntry* folder = m_folderIndex.Find(TreeItem(folderKey));
    if (!folder)
        return std::nullopt;
    return COlmItemLocation{qint64(offset), folder};
}

std::optional<COlmItemLocation> COlmEngine::ItemLocationOfRow(const CGridRow& row) const
{
    const CGridCell* offset = row.GetItem(kCellOffset);
    const CGridCell* folder = row.GetItem(kCellFolderKey);
    if (!offset || !folder || !offset->HiddenValue() || !folder->HiddenValue())
        return std::nullopt;
    return ItemLocationOfValues(*offset->HiddenValue(), *folder->HiddenValue());
}

// --- Item to message, and item preview ---

namespace {

// What one item gives its message, before the bodies become files.
struct CItemMessageParts
{
    QString Sender;
    QString To;
    QString Cc;
    QString Bcc;
    QString PlainBody;
    QString HtmlBody;
    QString Subject;
    QString DateText; // UTC display text
};

CItemMessageParts MailParts(const COlmItemReader& reader)
{
    CItemMessageParts parts{reader.m_strFrom, reader.m_strTo, reader.m_strCc,      reader.m_strBcc,
                            QString(),        QString(),      reader.m_strSubject, reader.m_strReceived};
    // HasHTML ("1E0" in real files) picks the body; an item that carries only the other one is
    // built from that, not from the placeholder.
    const bool html = NumericTextEquals(reader.m_strHasHtml, 1);
    if (html && !reader.m_strHtmlBody.isEmpty()) {
        parts.HtmlBody = reader.m_strHtmlBody;
    } else if (!html && !reader.m_strBody.isEmpty()) {
        parts.PlainBody = reader.m_strBody;
    } else {
        parts.HtmlBody = reader.m_strHtmlBody;
        parts.PlainBody = reader.m_strBody;
    }
    return parts;
}

// A record without sender and recipients; dateText is UTC.
CItemMessageParts RecordParts(const QString& subject, const QString& dateText, const QString& plainBody,
                              const QString& htmlBody)
{
    return {QString(), QString(), QString(), QString(), plainBody, htmlBody, subject, dateText};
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
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written)
        file.remove();
    return written;
}

template <typename Record, typename Matches>
const Record* FirstRecord(const QList<Record>& records, Matches matches)
{
    const auto found = std::find_if(records.cbegin(), records.cend(), matches);
    return found == records.cend() ? nullptr : &*found;
}

} // namespace

QString COlmEngine::BuildItemEml(COlmItemReader& reader, const COlmFolderEntry& folder)
{
    m_failedAttachments.clear();
    const CItemMessageParts parts = MessagePartsOf(reader);
    if (reader.m_nKind == ItemKindMail) {
        m_strCurTo = parts.To;
        m_strCurCc = parts.Cc;
        m_strCurBcc = parts.Bcc;
    }
    const std::optional<qint64> itemTime = FileTimeFromDateTime(ParseDateText(parts.DateText, Qt::UTC));
    m_status.ItemTime = itemTime.value_or(0);
    m_status.Sender = parts.Sender;
    // An item without a date is handed to the gate with an invalid one, not with 1601.
    if (!m_pListGrid && !m_bSelectById && m_messageFilter &&
        !m_messageFilter(reader.m_strFrom, reader.m_strTo, reader.m_strSubject,
                         itemTime ? OleDateFromFileTime(*itemTime) : QDateTime(), m_status.MessageClass))
        return {};

    CEmlBuildArgs args;
    args.Folder = EnsureTempFolder(m_strWorkFolder);
    if (args.Folder.isEmpty())
        return {};
    CollectAttachments(reader.m_strAttachmentList, args, folder);
    args.DateText = parts.DateText;
    args.From = parts.Sender;
    args.Subject = parts.Subject;
    // A body that cannot be written falls through to the next choice.
    args.UnicodeBody = true;
    args.BodyFile = WriteBodyFile(parts.HtmlBody);
    if (args.BodyFile.isEmpty()) {
        args.BodyFile = WriteBodyFile(parts.PlainBody);
        args.PlainBody = !args.BodyFile.isEmpty();
    }
    if (args.BodyFile.isEmpty()) {
        args.UnicodeBody = false;
        args.BodyFile = BuildPlaceholderBody(args.Folder);
        if (args.BodyFile.isEmpty())
            return {};
    }
    CEmlBuilder builder;
    const QString eml = builder.BuildEml(args);
    m_failedAttachments = builder.FailedAttachments();
    return eml;
}

// An item without a body text gets four tabs and three blanks.
QString COlmEngine::BuildPlaceholderBody(const QString& folder)
{
    const QString path = CDirUtil::FilePath(folder, NewGuidName() + QLatin1String(".txt"));
    return WriteUtf16File(path, QStringLiteral("\t\t\t\t   ")) ? path : QString();
}

QString COlmEngine::WriteBodyFile(const QString& text)
{
    if (text.isEmpty())
        return {};
    const QString folder = EnsureTempFolder(m_strWorkFolder);
    if (folder.isEmpty())
        return {};
    const QString path = CDirUtil::FilePath(folder, NewGuidName());
    return WriteUtf16File(path, text) ? path : QString();
}

void COlmEngine::CollectAttachments(const QString& list, CEmlBuildArgs& args, const COlmFolderEntry& folder)
{
    const QString scratch = ScratchFolderPath();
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
        args.AttachmentPaths << (offset ? ExtractEntryFile(scratch, *offset) : QString());
    }
}

QString COlmEngine::ExtractEntryFile(const QString& folder, qint64 offset)
{
    if (folder.isEmpty())
        return {};
    return m_bUseCkZip ? ExtractKitZipEntry(folder, offset) : ReadEntryAt(folder, offset, kExtractEntry);
}

QString COlmEngine::OpenItem(int /*itemType: not read*/, const COlmItemLocation& location)
{
    QStringList attachmentNames;
    const QString eml = location.m_pFolderEntry ? ConvertItemAt(location, attachmentNames) : QString();
    // An export run goes on with the reader's kind: its walk converts one record after the other.
    if (!m_pListGrid)
        return eml;
    // The kind of the file just read says which texts go with the page: the folder kind test
    // knows only the folder texts of the kit ZIP path, which start with the kind's word.
    if (!eml.isEmpty())
        ShowItemPreview(eml, attachmentNames, m_reader.m_nKind);
    m_reader.m_nKind = ItemKindMail;
    return eml;
}

QString COlmEngine::ConvertItemAt(const COlmItemLocation& location, QStringList& attachmentNames)
{
    const QString scratch = ResetItemFolders();
    if (m_pListGrid || m_bSelectById) {
        // An item that cannot be read has no message; an empty one would stand in for it.
        if (!ReadItemAgain(scratch, location.m_offset))
            return {};
    } else if (m_reader.m_nKind != ItemKindMail) {
        m_reader.ClearMessageFields();
    }
    if (m_bSelectById) {
        SelectRecordById(m_reader.m_nKind);
    } else if (m_pListGrid && m_pPreview) {
        // The previewed row's record, so that the message is built from it and not from
        // whatever record the file left current.
        SelectRecordByKeys(m_reader.m_nKind, m_pPreview->GetItemKey(), m_pPreview->GetItemKey2());
    }
    m_strCurTo.clear();
    m_strCurCc.clear();
    m_strCurBcc.clear();
    const QString eml = BuildItemEml(m_reader, *location.m_pFolderEntry);
    if (eml.isEmpty() || !FinishItemMessage(eml, attachmentNames))
        return {};
    return eml;
}

// Every item starts from an empty work folder and an empty scratch folder; returns the latter.
QString COlmEngine::ResetItemFolders()
{
    CDirUtil::EmptyFolder(m_strWorkFolder);
    EnsureTempFolder(m_strWorkFolder);
    const QString scratch = ScratchFolderPath();
    CDirUtil::EmptyFolder(scratch);
    return scratch;
}

bool COlmEngine::ReadItemAgain(const QString& scratchFolder, qint64 offset)
{
    m_reader.ClearMessageFields();
    return m_bUseCkZip ? ParseKitZipItem(scratchFolder, offset) : ParseItemAt(scratchFolder, offset);
}

// Sets the reader's sender and subject again and adds the recipients, in one load and save of
// the built message; the attachment names are read from the same message. An empty sender or
// subject (items other than mail) leaves the one the build gave.
bool COlmEngine::FinishItemMessage(const QString& emlPath, QStringList& attachmentNames)
{
    CEmailMessage email;
    if (!email.LoadEml(emlPath))
        return false;
    if (!m_reader.m_strSubject.isEmpty())
        email.SetSubject(m_reader.m_strSubject);
    if (!m_reader.m_strFrom.isEmpty())
        email.SetFrom(m_reader.m_strFrom);
    ReaddressEml(email, m_strCurTo, m_strCurCc, m_strCurBcc);
    ListEmlAttachmentNames(email, attachmentNames);
    return email.SaveEml(emlPath);
}

void COlmEngine::ShowItemPreview(const QString& emlPath, const QStringList& attachmentNames, int kind)
{
    if (!m_pPreview)
        return;
    m_pPreview->ShowPage(emlPath);
    m_pPreview->SetAttachmentList(attachmentNames);
    switch (kind) {
    case ItemKindMail:
        m_pPreview->SetRecipients(m_reader.m_strTo, m_reader.m_strCc, m_reader.m_strBcc);
        break;
    case ItemKindCalendar:
        if (const CCalendarEventRecord* event = FindEvent(m_pPreview->GetItemKey(), m_pPreview->GetItemKey2())) {
            m_pPreview->SetRecipients(event->AttendeeList, QString(), QString());
            m_pPreview->SetDetailsText(FormatCalendarText(*event));
            m_pPreview->ShowItemText(event->DescriptionPlain);
        }
        break;
    case ItemKindTasks:
        if (const CTaskRecord* task = FindTask(m_pPreview->GetItemKey())) {
            m_pPreview->SetDetailsText(FormatTaskText(*task));
            m_pPreview->ShowItemText(task->NotePlain);
        }
        break;
    case ItemKindNotes:
        if (const CNoteRecord* note = FindNote(m_pPreview->GetItemKey()))
            m_pPreview->ShowItemText(note->NonHTMLText);
        break;
    default:
        break; // the contact's text travels in the message body
    }
}

void COlmEngine::SelectRecordById(int kind)
{
    SelectRecordByKeys(kind, m_strCurItemId, m_strCurItemId2);
}

void COlmEngine::SelectRecordByKeys(int kind, const QString& key, const QString& key2)
{
    switch (kind) {
    case ItemKindContacts:
        if (const CContactRecord* contact =
                FirstRecord(m_contacts, [&](const CContactRecord& c) { return c.ModDate == key; }))
            m_reader.m_contact.Assign(*contact);
        break;
    case ItemKindCalendar:
        if (const CCalendarEventRecord* event = FindEvent(key, key2)) {
            m_status.Text = event->FormatEventItemList();
            m_reader.m_event.Assign(*event);
        }
        break;
    case ItemKindTasks:
        if (const CTaskRecord* task = FindTask(key)) {
            m_status.Text = task->FormatTaskItemList();
            m_reader.m_task.Assign(*task);
        }
        break;
    case ItemKindNotes:
        if (const CNoteRecord* note = FindNote(key))
            m_reader.m_note.Assign(*note);
        break;
    default:
        break;
    }
}

const CCalendarEventRecord* COlmEngine::FindEvent(const QString& modDate, const QString& uuid) const
{
    return FirstRecord(m_events, [&](const CCalendarEventRecord& e) { return e.ModDate == modDate && e.UUID == uuid; });
}

const CTaskRecord* COlmEngine::FindTask(const QString& modDate) const
{
    return FirstRecord(m_tasks, [&](const CTaskRecord& t) { return t.ModDate == modDate; });
}

const CNoteRecord* COlmEngine::FindNote(const QString& modDate) const
{
    return FirstRecord(m_notes, [&](const CNoteRecord& n) { return n.ModDate == modDate; });
}

// --- Kit ZIP path ---

bool COlmEngine::ScanKitZip(const QString& path)
{
    if (path.isEmpty() || !m_kitZip.OpenZip(path))
        return false;
    const int total = m_kitZip.NumEntries();
    // By index, so that one unreadable header does not end the walk.
    for (int i = 0; i < total; ++i) {
        const std::unique_ptr<CKitZipEntry> entry = m_kitZip.GetEntryByIndex(i);
        if (entry && !entry->FileName().isEmpty())
            IndexKitZipEntry(entry->FileName(), i);
        if (m_pScanProgress)
            m_pScanProgress->SetPos(int((i + 1) * 100.0 / total));
        if (PumpSaysStop())
            break;
    }
    return true;
}

QString COlmEngine::IndexKitZipEntry(const QString& name, qint64 index)
{
    if (name.size() > kMaxEntryNameBytes)
        return QString();
    const EntryClassification found = ClassifyKitZipEntryName(name);
    if (found.indexed)
        AddItemToFolder(FolderKeyOf(found.folderPath, QString()), index, found.attachment, found.entryName, name);
    return QString();
}

bool COlmEngine::ParseKitZipItem(const QString& folder, qint64 index)
{
    const QString path = ExtractKitZipEntry(folder, index);
    if (path.isEmpty())
        return false;
    const bool parsed = m_reader.ParseItemFile(path);
    QFile::remove(path);
    return parsed;
}

QString COlmEngine::ExtractKitZipEntry(const QString& folder, qint64 index)
{
    if (folder.isEmpty())
        return QString();
    const QString target = CDirUtil::FilePath(folder, QStringLiteral("UnZippFolder/"));
    CDirUtil::MakeFolderPath(target);
    const std::unique_ptr<CKitZipEntry> entry =
        index >= 0 && index <= std::numeric_limits<int>::max() ? m_kitZip.GetEntryByIndex(int(index)) : nullptr;
    if (!entry || entry->FileName().isEmpty())
        return QString();
    // Entry names come from the archive, so the file gets a name of our own.
    const QString path = target + NewGuidName();
    return entry->ExtractToFile(path) ? path : QString();
}
