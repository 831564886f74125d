/*
 * Holds the state of one archive and routes the work on it. It opens the file and scans it for ZIP
 * entries, either with its own signature scan or through the kit ZIP reader. It files each item
 * entry under a folder key in the tree and the folder index, and extracts or parses entries on
 * demand. Listing, conversion and export are forwarded to m_lister, m_converter and m_exporter,
 * which call back here for entries and folders. Folder paths and tree keys live in two parallel
 * lists, searched through hashes that SyncFolderLookup fills lazily. OpenArchive must come before
 * ScanArchive: it records the path and, without the kit reader, opens the file the scan reads.
 */
#include "COlmEngine.h"

#include "AttachmentListText.h"
#include "CContactCardGrid.h"
#include "CDirUtil.h"
#include "CEmailMessage.h"
#include "CEmlBuildArgs.h"
#include "CEmlBuilder.h"
#include "CEntryClassifier.h"
#include "CEntryExtractor.h"
#include "CGridTarget.h"
#include "CListViewTarget.h"
#include "CPreviewTarget.h"
#include "CProgressTarget.h"
#include "CReadAhead.h"
#include "CSignatureScanner.h"
#include "CWriterLinkTarget.h"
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
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <type_traits>
#include <utility>

namespace {

// With no temp folder the result is empty, and the constructor and destructor then skip removing
// the file.
QString InTempFolder(const QString& name)
{
    const QString temp = GetTempFolderPath();
    return temp.isEmpty() ? QString() : temp + name;
}

} // namespace

COlmEngine::COlmEngine(const QString& workFolder, CEngineHooks hooks)
    : m_strWorkFolder(workFolder), m_hooks(std::move(hooks)), m_oneEntryZipPath(OneEntryZipPath())
{
    m_reader.m_pEngine = this;
    // The scratch folder and the one-entry ZIP are cleared before anything is extracted into them.
    CDirUtil::DeleteFolderTree(ScratchFolderPath());
    if (!m_oneEntryZipPath.isEmpty())
        QFile::remove(m_oneEntryZipPath);
}

COlmEngine::~COlmEngine()
{
    // The PST writer link, when one was made, is closed before the folders are deleted.
    if (m_pstLink)
        m_pstLink->CloseEngine();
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
    // Each call builds a fresh extractor over the open file, its size and the one-entry ZIP path.
    return CEntryExtractor(m_archiveFile, m_archiveSize, m_oneEntryZipPath);
}

bool COlmEngine::PumpSaysStop()
{
    // A halted export also counts as a stop, so the listing that drives the export ends.
    return m_exporter.Halted() || (m_hooks.stop && m_hooks.stop());
}

CArchiveOpenResult COlmEngine::OpenArchive(const QString& path)
{
    m_strArchivePath = path;
    CArchiveOpenResult result;
    // The kit ZIP path opens the archive itself when it scans.
    if (m_bUseCkZip)
        return result;
    const bool opened = m_archiveFile.OpenExclusiveRead(path);
    // errno is saved right after the open, before another call can change it.
    const int error = errno;
    // A negative size counts as 0, so every later bounds check rejects every offset.
    m_archiveSize = std::max<qint64>(m_archiveFile.Size(), 0);
    if (!opened) {
        result.m_status = CArchiveOpenResult::Status::CannotOpen;
        result.m_strReason =
            error == EWOULDBLOCK ? QStringLiteral("the file is open elsewhere") : qt_error_string(error);
    }
    return result;
}

CArchiveOpenResult COlmEngine::ScanArchive(CFolderTreeTarget* tree, bool forceOwnScan)
{
    m_pTree = tree;
    m_pScanProgress = m_hooks.progress;
    // The kit ZIP reader is used only when it is enabled and forceOwnScan is not set.
    const bool completed = m_bUseCkZip && !forceOwnScan ? ScanKitZip(m_strArchivePath) : ScanSignatures();
    CArchiveOpenResult result;
    // A stopped scan has not seen the rest of the file, which is no damage.
    if (!completed) {
        result.m_status = CArchiveOpenResult::Status::Stopped;
        return result;
    }
    // NoOlmEntries does not skip the damage check, and the recovered count is worked out only for
    // a damaged archive.
    if (!HasOlmEntries())
        result.m_status = CArchiveOpenResult::Status::NoOlmEntries;
    result.m_bDamaged = IsDamaged();
    if (result.m_bDamaged)
        result.m_nRecovered = RecoveredEntryCount();
    return result;
}

bool COlmEngine::ScanSignatures()
{
    ScanRecords();
    // After a stop the index pass ends at its first pump call, so nothing is indexed.
    return IndexEntries(ScratchFolderPath());
}

bool COlmEngine::ScanRecords()
{
    CSignatureScanner scanner(m_archiveFile, m_localHeaderOffsets, m_descriptorOffsets, &m_scannedEntries);
    scanner.SetStop(m_hooks.stop);
    scanner.SetProgress(m_pScanProgress);
    const bool ran = scanner.Run();
    // The damage found is kept for IsDamaged and RecoveredEntryCount.
    m_scanDamage = scanner.Damage();
    return ran;
}

qint64 COlmEngine::RecoveredEntryCount() const
{
    // Indexed items whose offset is in the cut list are left out; for example, 10 indexed items
    // with 2 of them cut give 8.
    const QSet<qint64> cut(m_scanDamage.m_cutEntries.cbegin(), m_scanDamage.m_cutEntries.cend());
    qint64 count = 0;
    for (qsizetype i = 0; i < m_folderIndex.Count(); ++i) {
        for (qint64 offset : std::as_const(m_folderIndex.At(i).m_offsets))
            count += cut.contains(offset) ? 0 : 1;
    }
    return count;
}

bool COlmEngine::StepZipRecord(const char* window, qint64 count, qint64 position, qint64& next)
{
    // The scanner is built only for its record stepping, and no scan runs.
    CSignatureScanner scanner(m_archiveFile, m_localHeaderOffsets, m_descriptorOffsets);
    return scanner.StepZipRecord(window, count, position, next);
}

void COlmEngine::ApplyDataDescriptor(qint64 offset, quint32& crc, quint32& compressedSize, quint32& uncompressedSize)
{
    // The first descriptor after the entry's offset is taken as its own; when none follows, the
    // three values are left unchanged.
    for (qint64 descriptor : std::as_const(m_descriptorOffsets)) {
        if (descriptor <= offset)
            continue;
        char bytes[kZipDataDescriptorSize] = {};
        m_archiveFile.ReadAt(descriptor, bytes, sizeof bytes);
        // Bytes 0 to 3 hold the descriptor signature; the CRC and both sizes follow as
        // little-endian 32-bit values.
        crc = ReadLe32(bytes + 4);
        compressedSize = ReadLe32(bytes + 8);
        uncompressedSize = ReadLe32(bytes + 12);
        return;
    }
}

// State carried from one entry to the next during an index pass, so that consecutive entries of
// one folder skip the key lookup.
struct COlmEngine::IndexState
{
    CEntryClassifier classifier;
    QString lastPath; // the folder path of the entry filed last, and its key
    TreeItem lastKey = 0;
};

bool COlmEngine::IndexEntries(const QString& /*scratchFolder: not used when indexing*/)
{
    if (m_pScanProgress)
        m_pScanProgress->SetPos(0);
    // Checked once before the loop, so a stop already requested indexes nothing.
    bool completed = !PumpSaysStop();
    // Headers whose names the scan did not keep come in file order, so one read-ahead buffer
    // serves the whole pass.
    CReadAhead reader(m_archiveFile, m_archiveSize);
    IndexState state;
    const qint64 count = m_localHeaderOffsets.size();
    int lastPercent = 0;
    for (qint64 i = 1; completed && i <= count; ++i) {
        // For example, header 7 of 40 gives 17; the bar moves only when the whole percent changes.
        const int percent = int(i * 100 / count);
        if (m_pScanProgress && percent != std::exchange(lastPercent, percent))
            m_pScanProgress->SetPos(percent);
        completed = !PumpSaysStop();
        if (completed)
            IndexEntryAt(reader, m_localHeaderOffsets[i - 1], i - 1, state);
    }
    // What the scan kept is dropped whether the pass completed or stopped.
    m_scannedEntries.Clear();
    return completed;
}

bool COlmEngine::ReadLocalEntry(qint64 offset, ZipLocalEntry& entry) const
{
    // The 30-byte header and two more bytes must lie inside the file.
    if (offset < 0 || offset + 32 > m_archiveSize)
        return false;
    CReadAhead reader(m_archiveFile, m_archiveSize, 512);
    // A header whose name or extra field is cut off by the end of the file has no data; one
    // whose name is longer than any real one is damage.
    return ReadLocalEntryAt(reader, offset, entry) && entry.DataOffset() <= m_archiveSize &&
           entry.header.nameLength <= kMaxEntryNameBytes;
}

QString COlmEngine::ReadEntryAt(const QString& folder, qint64 offset, quint8 mode)
{
    // kExtractEntry extracts into the folder and returns the file's path. Any other mode files the
    // entry into the index and returns an empty string.
    if (mode == kExtractEntry) {
        ZipLocalEntry entry;
        return ReadLocalEntry(offset, entry) ? ExtractEntry(entry, folder) : QString();
    }
    CReadAhead reader(m_archiveFile, m_archiveSize, 512);
    IndexState state;
    IndexEntryAt(reader, offset, -1, state);
    return QString();
}

QString COlmEngine::ReadEntryKeepingDamage(const QString& folder, qint64 offset, bool& damaged)
{
    // damaged stays false when the header cannot be read; the path is then empty.
    damaged = false;
    ZipLocalEntry entry;
    return ReadLocalEntry(offset, entry) ? ExtractEntry(entry, folder, &damaged) : QString();
}

void COlmEngine::IndexEntryAt(CReadAhead& reader, qint64 offset, qsizetype position, IndexState& state)
{
    // Taken first: what the scan kept is handed over position by position.
    const EntryClassification* kept = m_scannedEntries.Take(position, offset);
    // The same bound as ReadLocalEntry: the 30-byte header and two more bytes must fit in the
    // file.
    if (offset < 0 || offset + 32 > reader.FileSize())
        return;
    if (!kept) {
        ZipLocalHeader header;
        qint64 available = 0;
        const char* bytes = ReadLocalHeaderAt(reader, offset, header, available);
        if (!bytes || header.nameLength > kMaxEntryNameBytes)
            return;
        // The name is cut to the bytes actually read. For example, 50 bytes available with a
        // 30-byte header cut a 40-byte name to 20.
        const QByteArrayView name(bytes + kZipLocalHeaderSize,
                                  std::clamp<qint64>(available - kZipLocalHeaderSize, 0, header.nameLength));
        kept = &state.classifier.Classify(name, header.flags & kZipFlagUtf8Name);
    }
    const EntryClassification& found = *kept;
    if (!found.indexed)
        return;
    // The entries of one folder follow each other: the folder's key is looked up once, and a
    // new folder gets room for the entries the scan found in it.
    if (!SameText(found.folderPath, state.lastPath)) {
        state.lastKey = FolderKeyOf(found.folderPath, found.kindText);
        state.lastPath = found.folderPath;
        m_folderIndex.AddFolder(state.lastKey, m_scannedEntries.CountInFolder(found.folderPath));
    }
    // The key of the previous entry is reused while the folder does not change.
    AddItemToFolder(state.lastKey, offset, found.attachment, found.entryName, QString());
}

// The key of a folder path, adding the path to the tree and the folder lists the first time.
TreeItem COlmEngine::FolderKeyOf(const QString& path, const QString& kindText)
{
    // The hashes are brought up to date with the lists before the search.
    SyncFolderLookup();
    const auto known = m_folderPathPositions.constFind(path);
    if (known != m_folderPathPositions.constEnd())
        return m_folderKeys[known.value()];
    // A new path is added to the tree first, and then stored with its key at the same position in
    // both lists.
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
    // When ReadStoredEntry fills xml within the XML size limit, the item is parsed in memory;
    // otherwise it is extracted to a file.
    if (Extractor().ReadStoredEntry(entry, xml, CXmlDocument::Limits().maxBytes))
        return m_reader.ParseItemBytes(std::move(xml));
    const QString path = ExtractEntry(entry, folder);
    if (path.isEmpty())
        return false;
    const bool parsed = m_reader.ParseItemFile(path);
    // The extracted file is removed whether parsing succeeded or not.
    QFile::remove(path);
    return parsed;
}

QString COlmEngine::ExtractEntry(const ZipLocalEntry& entry, const QString& folder, bool* damaged)
{
    CEntryExtractor extractor = Extractor();
    // The file gets a fresh generated name, never the entry's name from the archive.
    QString name = NewGuidName();
    bool extracted = false;
    // When damage is to be reported, the tolerant extraction handles every method; otherwise the
    // method picks deflate or stored extraction.
    if (damaged)
        extracted = extractor.ExtractKeepingDamage(name, entry, folder, *damaged);
    else if (entry.header.method == kZipMethodDeflated)
        extracted = extractor.ExtractDeflatedEntry(name, entry, folder);
    else
        extracted = extractor.ExtractStoredEntry(name, entry, folder);
    // A failed extraction returns an empty path, which callers test.
    if (!extracted)
        return QString();
    return CDirUtil::FilePath(folder, name);
}

bool COlmEngine::ExtractDeflatedEntry(QString& name, qint64 dataOffset, const ZipLocalHeader& header,
                                      const QString& folder)
{
    ZipLocalEntry entry;
    // The header start is recovered from the data offset by subtracting the fixed header, the name
    // and the extra field. For example, data at 1100 with a 30-byte header, a 40-byte name and a
    // 30-byte extra field gives 1000.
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
    // Key and path go in at the same position, and every lookup relies on the two lists staying
    // parallel.
    m_folderKeys.append(key);
    m_folderPaths.append(path);
}

void COlmEngine::SyncFolderLookup() const
{
    // Entries are indexed only up to the shorter list, so a path whose key is not yet appended
    // waits for a later call. The counter persists between calls, so entries already indexed are
    // not visited again, even from const lookups.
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
    // 0 stands for a path with no folder.
    return it == m_folderPathPositions.constEnd() ? 0 : m_folderKeys[it.value()];
}

int COlmEngine::GetFolderKindOfKey(TreeItem key) const
{
    const QString path = FolderPathOfTreeItem(key);
    static const QLatin1StringView kinds[] = {QLatin1StringView("address book"), QLatin1StringView("calendar"),
                                              QLatin1StringView("task"), QLatin1StringView("note")};
    for (int kind = 0; kind < 4; ++kind) {
        // The match is a case-sensitive prefix test: "calendar/Work" gives 2, and a path starting
        // with none of the four words gives 0.
        if (path.startsWith(kinds[kind]))
            return kind + 1;
    }
    return 0;
}

TreeItem COlmEngine::AddFolderPath(const QString& path, const QString& kindText)
{
    // For these kinds only the last level gets the kind's icon and the levels above get the plain
    // folder icon. Any other kind gives every level its icon. With no kind, each icon is worked
    // out from the level, its depth and the path.
    static const QStringList kindsWithOwnLastLevel = {QStringLiteral("address book"), QStringLiteral("calendar"),
                                                      QStringLiteral("notes"), QStringLiteral("tasks")};
    // One pass over the path: hostile names may nest thousands of levels deep.
    const QStringList levels = GetPathLevels(path);
    const int count = int(levels.size());
    const int pathIcon = GetPathWordIconKind(path);
    // Each level is inserted under the one before, starting at the root, and the key of the last
    // level is the folder's key; an empty path gives the root itself.
    TreeItem parent = m_hRootItem;
    for (int i = 0; i < count; ++i) {
        const QString& level = levels[i];
        int icon = 0;
        if (kindText.isEmpty())
            icon = GetFolderIconKind(level, i, pathIcon);
        else if (kindsWithOwnLastLevel.contains(kindText))
            icon = i == count - 1 ? GetKindIconIndex(kindText) : kIconFolder;
        else
            icon = GetKindIconIndex(kindText);
        // The icon also becomes the node's data.
        parent = InsertFolderNode(CapitalizeWords(level), parent, icon, quintptr(icon));
    }
    return parent;
}

TreeItem COlmEngine::InsertFolderNode(const QString& label, TreeItem parent, int image, quintptr data)
{
    // Without a tree no node is made, and every level then gets 0.
    if (!m_pTree)
        return 0;
    QHash<QString, TreeItem>& children = ChildrenByLabel(parent);
    const auto known = children.constFind(label);
    // A node deleted meanwhile (its parent gone) is made again.
    if (known != children.constEnd() && m_pTree->Parent(known.value()) == parent)
        return known.value();
    const TreeItem item = m_pTree->InsertItem(label, parent, image);
    // A failed insert is not cached, so a later call tries again.
    if (item == 0)
        return 0;
    // The new child goes into the cached map, so later lookups find it without walking the tree.
    children.insert(label, item);
    m_pTree->SetItemData(item, data);
    // A new node and its parent start checked, and the parent is expanded.
    m_pTree->SetChecked(item, true);
    m_pTree->SetChecked(parent, true);
    m_pTree->Expand(parent);
    m_treeItems.append(item);
    return item;
}

// The children of the node by label, the first of each label as a walk finds it. A parent is
// walked once: a hostile archive may give one folder tens of thousands of sub-folders.
QHash<QString, TreeItem>& COlmEngine::ChildrenByLabel(TreeItem parent)
{
    // The cache belongs to one tree, and a different tree starts it afresh.
    if (m_childrenTree != m_pTree) {
        m_childrenByLabel.clear();
        m_childrenTree = m_pTree;
    }
    const auto known = m_childrenByLabel.find(parent);
    if (known != m_childrenByLabel.end())
        return *known;
    QHash<QString, TreeItem> children;
    for (TreeItem child = m_pTree->FirstChild(parent); child != 0; child = m_pTree->NextSibling(child)) {
        const QString text = m_pTree->ItemText(child);
        if (!children.contains(text))
            children.insert(text, child);
    }
    return *m_childrenByLabel.insert(parent, children);
}

QDateTime COlmEngine::ParseOlmDateTime(const QString& text, Qt::TimeSpec zone)
{
    return ParseDateText(text, zone);
}

QString COlmEngine::ContainerClassForFolder(TreeItem item) const
{
    // Without a tree the image passed on is -1.
    return ContainerClassForImage(m_pTree ? m_pTree->ItemImage(item) : -1);
}

QString COlmEngine::DefaultPstName() const
{
    return DefaultPstNameFor(m_strArchivePath, m_export.m_bPstSave, m_export.m_strPstNamePrefix);
}

// --- Folder listing ---

void COlmEngine::ListFolderItems(TreeItem item, CGridTarget* grid, bool search, CFindCriteria* criteria)
{
    m_lister.ListFolderItems(item, grid, search, criteria);
}

bool COlmEngine::ProcessFolderItems(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                                    bool search, CFindCriteria* criteria)
{
    return m_lister.ProcessFolderItems(reader, grid, location, search, criteria);
}

void COlmEngine::EmitItem(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                          const QString& text1, const QString& text2, const QString& text3, const QString& text4,
                          int importance)
{
    m_lister.EmitItem(reader, grid, location, text1, text2, text3, text4, importance);
}

void COlmEngine::ProcessContacts(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                                 CFindCriteria* criteria)
{
    m_lister.ProcessContacts(reader, grid, location, criteria);
}

void COlmEngine::ProcessEvents(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                               CFindCriteria* criteria)
{
    m_lister.ProcessEvents(reader, grid, location, criteria);
}

void COlmEngine::ProcessTasks(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                              CFindCriteria* criteria)
{
    m_lister.ProcessTasks(reader, grid, location, criteria);
}

void COlmEngine::ProcessNotes(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                              CFindCriteria* criteria)
{
    m_lister.ProcessNotes(reader, grid, location, criteria);
}

void COlmEngine::CountItemStatistics(const QString& classText, const COlmItemReader& reader, CFindCriteria& criteria)
{
    m_lister.CountItemStatistics(classText, reader, criteria);
}

std::optional<COlmItemLocation> COlmEngine::ItemLocationOfValues(quint64 offset, quint64 folderKey) const
{
    COlmFolderEntry* folder = m_folderIndex.Find(TreeItem(folderKey));
    if (!folder)
        return std::nullopt;
    // Only the folder key is checked; the offset is taken as given.
    return COlmItemLocation{qint64(offset), folder};
}

std::optional<COlmItemLocation> COlmEngine::ItemLocationOfRow(const CGridRow& row) const
{
    const CGridCell* offset = row.GetItem(kCellOffset);
    const CGridCell* folder = row.GetItem(kCellFolderKey);
    // Both cells must exist and hold hidden values, or there is no location.
    if (!offset || !folder || !offset->HiddenValue() || !folder->HiddenValue())
        return std::nullopt;
    return ItemLocationOfValues(*offset->HiddenValue(), *folder->HiddenValue());
}

// --- Item to message, and item preview ---

QString COlmEngine::BuildItemEml(COlmItemReader& reader, const COlmFolderEntry& folder)
{
    return m_converter.BuildItemEml(reader, folder);
}

void COlmEngine::CollectAttachments(const QString& list, CEmlBuildArgs& args, const COlmFolderEntry& folder)
{
    m_converter.CollectAttachments(list, args, folder);
}

QString COlmEngine::WriteBodyFile(const QString& text)
{
    return m_converter.WriteBodyFile(text);
}

QString COlmEngine::OpenItem(int itemType, const COlmItemLocation& location)
{
    return m_converter.OpenItem(itemType, location);
}

void COlmEngine::SelectRecordById(int kind)
{
    m_converter.SelectRecordById(kind);
}

CItemProperties COlmEngine::ReadItemProperties(const COlmItemLocation& location, const QString& key,
                                               const QString& key2)
{
    return m_converter.ReadItemProperties(location, key, key2);
}

// --- Export ---

CExportCounts COlmEngine::RunExport(const CExportSetup& setup, const QList<TreeItem>& folders)
{
    return m_exporter.Run(setup, folders);
}

std::optional<qint64> COlmEngine::CountExportItems(const QList<TreeItem>& folders)
{
    qint64 count = 0;
    for (TreeItem folder : folders) {
        // One folder that cannot be counted makes the whole count unknown.
        if (!m_lister.CountExportItems(folder, count))
            return std::nullopt;
    }
    return count;
}

// --- Kit ZIP path ---

bool COlmEngine::ScanKitZip(const QString& path)
{
    // An empty path or a ZIP that will not open returns false, which ScanArchive reports as
    // Stopped.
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
    // Kit ZIP items are filed under their entry index instead of a file offset, with the full
    // entry name as the second name.
    if (found.indexed)
        AddItemToFolder(FolderKeyOf(found.folderPath, QString()), index, found.attachment, found.entryName, name);
    return QString();
}

bool COlmEngine::ParseKitZipItem(const QString& folder, qint64 index)
{
    const QString path = ExtractKitZipEntry(folder, index);
    if (path.isEmpty())
        return false;
    // The item always goes through a file, which is removed after parsing.
    const bool parsed = m_reader.ParseItemFile(path);
    QFile::remove(path);
    return parsed;
}

QString COlmEngine::ExtractKitZipEntry(const QString& folder, qint64 index)
{
    // An empty folder extracts nothing.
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
