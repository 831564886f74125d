#pragma once

#include "CArchiveOpenResult.h"
#include "CCalendarEventRecord.h"
#include "CContactRecord.h"
#include "CEngineHooks.h"
#include "CExportCounts.h"
#include "CExportSettings.h"
#include "CExportSetup.h"
#include "CFindCriteria.h"
#include "CFolderLister.h"
#include "CFolderTreeTarget.h"
#include "CItemConverter.h"
#include "CItemExporter.h"
#include "CItemStatusRecord.h"
#include "CKitZip.h"
#include "CNoteRecord.h"
#include "COlmFolderIndex.h"
#include "COlmItemLocation.h"
#include "COlmItemReader.h"
#include "CScanDamage.h"
#include "CScannedEntries.h"
#include "CTaskRecord.h"
#include "CWin32Handle.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <QFile>

#include <functional>
#include <memory>
#include <optional>

struct CEmlBuildArgs;
class CEntryExtractor;
class CPdfOutputTarget;
class CGridRow;
class CGridTarget;
class CImapUploadTarget;
class CLabelTarget;
class CListViewTarget;
class CPreviewTarget;
class CProgressTarget;
class CReadAhead;
class CWriterLinkTarget;
struct ZipLocalEntry;
struct ZipLocalHeader;

// One open OLM archive: its file, the offsets its signature scan found, the folder index
// and the folder tree nodes it made, and the UI targets its caller hands it.
class COlmEngine
{
public:
    // Modes of ReadEntryAt.
    static constexpr quint8 kIndexEntry = 0;
    static constexpr quint8 kExtractEntry = 1;

    explicit COlmEngine(const QString& workFolder, CEngineHooks hooks = {});
    ~COlmEngine();

    COlmEngine(const COlmEngine&) = delete;
    COlmEngine& operator=(const COlmEngine&) = delete;

    // Temporary names shared by every engine of the process (below GetTempFolderPath).
    static QString ScratchFolderPath();
    static QString OneEntryZipPath();

    // Opening and scanning.
    // Opened, or CannotOpen with the reason.
    CArchiveOpenResult OpenArchive(const QString& path);
    // Opened, Stopped or NoOlmEntries, with the damage the scan found and the entries it recovered.
    CArchiveOpenResult ScanArchive(CFolderTreeTarget* tree, bool forceOwnScan);
    bool ScanSignatures();
    // The record walk of ScanSignatures without the index pass; false when stopped.
    bool ScanRecords();
    bool StepZipRecord(const char* window, qint64 count, qint64 position, qint64& next);
    void ApplyDataDescriptor(qint64 offset, quint32& crc, quint32& compressedSize, quint32& uncompressedSize);
    bool IndexEntries(const QString& scratchFolder);
    // Mode 0 files the entry in the index and returns an empty text; mode 1 extracts it into
    // the folder and returns the extracted file's path, or an empty text when it failed.
    QString ReadEntryAt(const QString& folder, qint64 offset, quint8 mode);
    // Extracts the entry like mode 1, but keeps data that is damaged in the archive as far as it
    // can be read, and says so in `damaged`. An empty text when nothing can be read.
    QString ReadEntryKeepingDamage(const QString& folder, qint64 offset, bool& damaged);

    // Folder index and keys.
    void AddItemToFolder(TreeItem key, qint64 offset, bool attachment, const QString& entryName,
                         const QString& secondName);
    QString FolderPathOfTreeItem(TreeItem key) const;
    TreeItem TreeItemOfFolderPath(const QString& path) const;
    int GetFolderKindOfKey(TreeItem key) const;

    // Folder tree.
    TreeItem AddFolderPath(const QString& path, const QString& kindText);
    TreeItem InsertFolderNode(const QString& label, TreeItem parent, int image, quintptr data);

    // Single-entry extraction.
    bool ExtractDeflatedEntry(QString& name, qint64 dataOffset, const ZipLocalHeader& header, const QString& folder);
    bool ExtractStoredEntry(QString& name, qint64 dataOffset, const ZipLocalHeader& header, const QString& folder);
    bool IsOlmFolderHeaderAt(qint64 offset);
    bool FindOlmHeaderInBuffer(const char* bytes, qint64& length, qint64 offset);

    // Archive and scan results.
    QString m_strWorkFolder;
    QString m_strArchivePath;
    CWin32Handle m_archiveFile;
    QList<qint64> m_localHeaderOffsets; // every local header the scan stepped on, in file order
    QList<qint64> m_descriptorOffsets;  // every data descriptor the scan stepped on, in file order

    // What the last scan gave: at least one entry of an OLM archive filed in a folder; damage
    // that may have cost entries; the filed entries whose data the file holds whole, as far as
    // their headers tell.
    bool HasOlmEntries() const { return m_folderIndex.Count() > 0; }
    bool IsDamaged() const { return m_scanDamage.IsDamaged(); }
    qint64 RecoveredEntryCount() const;

    // Folders: parallel lists of keys (deepest tree node) and folder path texts.
    QList<TreeItem> m_folderKeys;
    QStringList m_folderPaths;
    COlmFolderIndex m_folderIndex;
    QList<TreeItem> m_treeItems; // every tree node this archive inserted, in insertion order

    // UI targets, borrowed from the caller.
    CFolderTreeTarget* m_pTree = nullptr;
    TreeItem m_hRootItem = 0;
    CProgressTarget* m_pScanProgress = nullptr;

    // The stop source, the progress bar and the preview the owner handed over; a preview
    // redirected to another view changes the preview here.
    CEngineHooks& Hooks() { return m_hooks; }
    const CEngineHooks& Hooks() const { return m_hooks; }

    // --- Item reading: the reader, the records of the last item file of each kind, and the
    // status of the current item.

    // A date text (OLM form or display form) as a date-time value read at fixed positions;
    // invalid when the text holds no valid date and time. The caller says which clock the
    // text is on: local for texts shifted by DisplayTextToLocalTime, UTC for the others.
    static QDateTime ParseOlmDateTime(const QString& text, Qt::TimeSpec zone = Qt::LocalTime);

    // The container class of a folder, by its icon in the folder tree.
    QString ContainerClassForFolder(TreeItem item) const;

    // The PST file name for this archive.
    QString DefaultPstName() const;

    // Reads the item file at the local-header offset with m_reader, as a listing does: a
    // stored entry of known size is read straight from the archive; any other entry is
    // extracted into the folder, read and deleted. False when the entry cannot be extracted
    // or its XML cannot be read (a file extracted for it is deleted all the same).
    bool ParseItemAt(const QString& folder, qint64 offset);

    CItemStatusRecord m_status;
    QList<CContactRecord> m_contacts;
    QList<CCalendarEventRecord> m_events;
    QList<CTaskRecord> m_tasks;
    QList<CNoteRecord> m_notes;
    COlmItemReader m_reader;

    // --- Folder listing: rows of a grid for the message list and the Find dialog, cards for
    // contacts, counts for the analysis reports.

    // Lists the folder whose key is the tree item into the grid, one item file at a time
    // through the scratch folder, which is gone afterwards. search: a Find run (matching mail
    // is counted and fills the search-only cells); criteria: the Find dialog's, null from the
    // message list. A key that is not one of this engine's folders gives nothing. A null grid
    // is an export run: each item is converted and handed to the run's output (ExportFolder).
    void ListFolderItems(TreeItem item, CGridTarget* grid, bool search, CFindCriteria* criteria);
    // Handles the item the reader has just read: a mail row, a count, or the item kind's own
    // step. Sets the reader's kind back to mail. False when a mail item was passed over.
    bool ProcessFolderItems(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location, bool search,
                            CFindCriteria* criteria);
    // Adds the row of a calendar event, task or note (the reader's kind says which): texts 1
    // to 4 go to From, Subject, Date/Time and Message Id. No row when texts 1 to 3 are empty.
    void EmitItem(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location, const QString& text1,
                  const QString& text2, const QString& text3, const QString& text4, int importance);
    // Walk the records of the file the reader has just read: cards, rows or counts.
    void ProcessContacts(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                         CFindCriteria* criteria);
    void ProcessEvents(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                       CFindCriteria* criteria);
    void ProcessTasks(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                      CFindCriteria* criteria);
    void ProcessNotes(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                      CFindCriteria* criteria);
    // Counts one item for an analysis report: the found counter and the report's names.
    void CountItemStatistics(const QString& classText, const COlmItemReader& reader, CFindCriteria& criteria);

    // The location of a row's item from its two hidden values; none when the folder key is
    // not one of this engine's.
    std::optional<COlmItemLocation> ItemLocationOfValues(quint64 offset, quint64 folderKey) const;
    std::optional<COlmItemLocation> ItemLocationOfRow(const CGridRow& row) const;

    CGridTarget* m_pListGrid = nullptr;     // the grid of the running listing, borrowed
    CListViewTarget* m_pListView = nullptr; // the message list view, borrowed: contacts go to its cards
    int m_nFound = 0;                       // mail that matched a search, and items counted by a report
    int m_nUnread = 0;                      // matching mail that is unread

    // --- Item to message, and item preview.

    // The item the reader holds (a mail item, or its current contact, event, task or note) as a
    // MIME message file in the work folder, with the attachments that the item lists from the
    // folder entry extracted into the scratch folder and attached. An empty text when no message
    // could be built, or when the export gate refused the item.
    QString BuildItemEml(COlmItemReader& reader, const COlmFolderEntry& folder);
    // Fills the four attachment lists of the arguments from an attachment-list text: one entry
    // per member with a URL, with the path of its extracted file (empty when the URL names no
    // entry of the folder or the entry cannot be extracted: the builder then notes it as failed).
    void CollectAttachments(const QString& list, CEmlBuildArgs& args, const COlmFolderEntry& folder);
    // The text as UTF-16LE code units without a byte-order mark in a new file of the work
    // folder; an empty text, or a file that cannot be written whole, gives an empty path.
    QString WriteBodyFile(const QString& text);

    // Reads the item at the location again, builds its message with its sender, subject and
    // recipients and, with a list grid (a preview for the screen), shows it in the hooks' preview; the
    // work folder and the scratch folder are emptied first. Without a grid (an export run) the
    // reader already holds the item and it is not read again. Returns the message's path, or an
    // empty text when the item cannot be read or its message cannot be built, the preview then
    // left as it was. A calendar, task or note row is the record whose keys the preview holds
    // (its date text, and an event's UUID as the second key): its message is built from that
    // record and its texts are shown beside the page. The item type is not read.
    QString OpenItem(int itemType, const COlmItemLocation& location);
    // Makes the first listed record of the kind whose keys are m_strCurItemId (and, for events,
    // m_strCurItemId2 as UUID) the reader's current record; an event or a task also gives the
    // status record its property text.
    void SelectRecordById(int kind);
    // The fields of the item at the location, read again: a mail item's, or those of the record
    // that a preview with the keys shows. Empty when the item cannot be read.
    CItemProperties ReadItemProperties(const COlmItemLocation& location, const QString& key, const QString& key2);

    bool m_bSelectById = false;
    QString m_strCurItemId;
    QString m_strCurItemId2;
    // The recipients of the item being previewed or converted.
    QString m_strCurTo;
    QString m_strCurCc;
    QString m_strCurBcc;
    // Names of the attachments the last message was built without (unreadable or missing entries).
    QStringList m_failedAttachments;

    // --- The kit ZIP path: the archive read through its central directory instead of the
    // own scan. Off unless m_bUseCkZip is set; a folder entry's offsets are then entry indexes.

    bool ScanKitZip(const QString& path);
    // Files one entry by its name; returns an empty text.
    QString IndexKitZipEntry(const QString& name, qint64 index);
    // Extracts the entry into the folder's "UnZippFolder" under a new name; the file's path,
    // or an empty text when it cannot be extracted.
    QString ExtractKitZipEntry(const QString& folder, qint64 index);

    bool m_bUseCkZip = false;

    // --- Export: the road without a grid hands each converted item to the outputs.

    // Exports the folders with what the setup lends, which the engine lets go of at the end; the
    // counts say what was saved, left out and failed (with the first reasons), or why the run
    // did not start.
    CExportCounts RunExport(const CExportSetup& setup, const QList<TreeItem>& folders);
    // How many items an export run over the folders reaches, counted before it starts (an entry
    // that holds many, such as a contacts file, is read for it): the run's saved, skipped and
    // failed items add up to this. Empty when the stop source ended the count.
    std::optional<qint64> CountExportItems(const QList<TreeItem>& folders);
    // The counts of the run going on, for its progress; what the last run counted once it ended.
    const CExportCounts& RunningCounts() const { return m_exportCounts; }
    // The size of the current PST part of a PST save, as the writer last reported it; the writer's
    // size reply sets it, and a split compares it with the chosen size.
    qint64 PstSize() const { return m_nPstSize; }
    void SetPstSize(qint64 bytes) { m_nPstSize = bytes; }

private:
    friend class CFolderLister;
    friend class CItemConverter;
    friend class CItemExporter;

    TreeItem FolderKeyOf(const QString& path, const QString& kindText);
    bool ParseKitZipItem(const QString& folder, qint64 index);
    bool PumpSaysStop();
    CEntryExtractor Extractor() const;
    bool ReadLocalEntry(qint64 offset, ZipLocalEntry& entry) const;
    // What the index pass carries from one entry to the next: entries of one folder follow
    // each other.
    struct IndexState;
    // Files the entry whose local header is at the offset as the scan found it filed at that
    // position of m_localHeaderOffsets, else by its name read from the file.
    void IndexEntryAt(CReadAhead& reader, qint64 offset, qsizetype position, IndexState& state);
    QString ExtractEntry(const ZipLocalEntry& entry, const QString& folder, bool* damaged = nullptr);
    void AddFolder(const QString& path, TreeItem key);
    QHash<QString, TreeItem>& ChildrenByLabel(TreeItem parent);
    void SyncFolderLookup() const;

    CEngineHooks m_hooks;
    CScanDamage m_scanDamage; // what the last scan found wrong with the archive
    // Names of the attachments of the last message whose data is damaged in the archive: they
    // hold only what could be read. Named as the message names them.
    QStringList m_damagedAttachments;
    // The export filter left the item out (set by BuildItemEml).
    bool m_bItemLeftOut = false;
    qint64 m_archiveSize = 0;         // the archive is read-only and locked while open
    CScannedEntries m_scannedEntries; // how the last scan found entries filed, until the index pass
    QString m_oneEntryZipPath;        // fixed per engine: the temporary folder is looked up once

    // Look-ups over m_folderPaths and m_folderKeys (first position of each), caught up with
    // the lists whenever they have grown.
    mutable QHash<QString, qsizetype> m_folderPathPositions;
    mutable QHash<TreeItem, qsizetype> m_folderKeyPositions;
    mutable qsizetype m_foldersLookedUp = 0;

    // Tree nodes by parent and label, for the tree they were read from.
    QHash<TreeItem, QHash<QString, TreeItem>> m_childrenByLabel;
    CFolderTreeTarget* m_childrenTree = nullptr;

    CKitZip m_kitZip; // the archive's central directory, on the kit ZIP path

    // --- What an export run keeps while it goes on, filled from the run's setup; RunExport lets
    // go of what the owner lent at its end.

    // The export gate, asked for each item of an export run (no list grid, no selection by id)
    // with its sender, recipients, subject, local date and message class; false leaves the item
    // out. Unset, every item passes.
    CExportSetup::MessageFilter m_messageFilter;
    CExportSettings m_export;
    CExportCounts m_exportCounts;
    int m_nSavedItems = 0; // items handed to an output in this run, the number of "%d.eml"
    qint64 m_nPstSize = 0; // the size of the current PST part, as the writer last reported it
    // The MBOX file of the run, opened by the run from the setup's path.
    std::unique_ptr<QFile> m_mboxFile;
    // The mail store folder items go into (a path from CMailStore); empty: none.
    QString m_strStoreFolder;
    // The "Saving Folder : " line of the run's progress dialog; borrowed.
    CLabelTarget* m_pStatusLabel = nullptr;
    // Turns the writer's MHTML file into the PDF file of a PDF run; borrowed. Unset, a PDF run
    // does not start.
    CPdfOutputTarget* m_pPdfOutput = nullptr;
    // The writer link of a PST save or a conversion run; closed by the destructor when set. Not owned.
    CWriterLinkTarget* m_pstLink = nullptr;
    // The connected IMAP account of an upload run. Not owned.
    CImapUploadTarget* m_pImap = nullptr;

    CFolderLister m_lister{*this};
    CItemConverter m_converter{*this};
    CItemExporter m_exporter{*this};
};
