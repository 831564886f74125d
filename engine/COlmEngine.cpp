#include "COlmEngine.h"

#include "CContactCardGrid.h"
#include "CDirUtil.h"
#include "CEntryExtractor.h"
#include "CGridTarget.h"
#include "CListViewTarget.h"
#include "CProgressTarget.h"
#include "CReadAhead.h"
#include "CSignatureScanner.h"
#include "CXmlDocument.h"
#include "EntryClassification.h"
#include "FolderIconKind.h"
#include "FolderPathText.h"
#include "ItemGridRow.h"
#include "ItemSearch.h"
#include "KitZipEntryClassification.h"
#include "NewGuidName.h"
#include "NumericText.h"
#include "OlmDateText.h"
#include "OlmFolderClass.h"
#include "TempFolder.h"
#include "ZipRecords.h"

#include <QFile>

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
    if (!bytes || !ReadEntryName(name, dataOffset, bytes, available, header))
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
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + name;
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
    const int count = GetPathLevelCount(path);
    TreeItem parent = m_hRootItem;
    for (int i = 0; i < count; ++i) {
        const QString level = GetPathLevel(path, i);
        int icon = 0;
        if (kindText.isEmpty())
            icon = GetFolderIconKind(path, level, i);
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
    for (TreeItem child = m_pTree->FirstChild(parent); child != 0; child = m_pTree->NextSibling(child)) {
        if (m_pTree->ItemText(child) == label)
            return child;
    }
    const TreeItem item = m_pTree->InsertItem(label, parent, image);
    if (item == 0)
        return 0;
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
    const QString target =
        (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + QStringLiteral("UnZippFolder/");
    CDirUtil::MakeFolderPath(target);
    const std::unique_ptr<CKitZipEntry> entry =
        index >= 0 && index <= std::numeric_limits<int>::max() ? m_kitZip.GetEntryByIndex(int(index)) : nullptr;
    if (!entry || entry->FileName().isEmpty())
        return QString();
    // Entry names come from the archive, so the file gets a name of our own.
    const QString path = target + NewGuidName();
    return entry->ExtractToFile(path) ? path : QString();
}
