/*
 * Walks one folder of the archive by index, parsing each entry into the engine's shared reader and
 * routing what it finds by kind and run. Mail becomes a grid row, a search hit, a report count or,
 * with no grid, a hand-off to the exporter. Contact, calendar, task and note files are unpacked
 * record by record into the reader's current record. The engine owns the state that every step
 * shares: the grid, the found and unread counters, the status record and the reader, whose kind is
 * set back to mail after each entry. CountExportItems follows the same walk but only counts, so
 * that an export's total can be known before any item is converted.
 */
#include "CFolderLister.h"

#include "CContactCardGrid.h"
#include "CDirUtil.h"
#include "CFindCriteria.h"
#include "CGridTarget.h"
#include "CListViewTarget.h"
#include "COlmEngine.h"
#include "EngineLog.h"
#include "EntryClassification.h"
#include "FolderIconKind.h"
#include "ItemGridRow.h"
#include "ItemSearch.h"
#include "KitZipEntryClassification.h"
#include "NumericText.h"
#include "OlmDateText.h"
#include "ZipRecords.h"

#include <limits>
#include <memory>
#include <type_traits>

namespace {

// True only when sender, subject and received text are all empty; such mail gives no row, and an
// export counts it as empty.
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

// The table is indexed by kind minus ItemKindContacts, so its rows must follow the kind values
// from contacts to notes; any other kind, mail included, gives null and EmitItem then does
// nothing.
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

// 4 gives the low image, 2 the high one, any other value none; a task whose Priority reads as 1
// shows no image.
int ImportanceImage(int importance)
{
    if (importance == 4)
        return kImageLowImportance;
    return importance == 2 ? kImageHighImportance : CGridCell::kNoImage;
}

// The entry's offset and its folder's key go into hidden cells of the row; location must carry a
// folder entry, which is dereferenced here.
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

// Events and notes always get importance 1; a task's importance is its Priority text read as a
// number.
RecordRowTexts RowTextsOf(const CCalendarEventRecord& event)
{
    return {event.Summary, event.LocalStartText(), event.UUID, 1};
}

RecordRowTexts RowTextsOf(const CTaskRecord& task)
{
    return {task.Name, task.ModDate, QString(), NumericTextToInt(task.Priority)};
}

RecordRowTexts RowTextsOf(const CNoteRecord& note)
{
    return {note.Title, note.ModDate, QString(), 1};
}

// The property text an event or a task hands to the writers with its message.
QString PropertyTextOf(const CCalendarEventRecord& event)
{
    return event.FormatEventItemList();
}

QString PropertyTextOf(const CTaskRecord& task)
{
    return task.FormatTaskItemList();
}

// The records of a contacts, calendar, tasks or notes file.
int RecordCountOf(const COlmItemReader& reader)
{
    // Counts the record lists the parse filled, not the reader's current record; mail and unknown
    // kinds give 0.
    switch (reader.m_nKind) {
    case ItemKindContacts:
        return int(reader.m_closedContacts.size());
    case ItemKindCalendar:
        return int(reader.m_closedEvents.size());
    case ItemKindTasks:
        return int(reader.m_closedTasks.size());
    case ItemKindNotes:
        return int(reader.m_closedNotes.size());
    default:
        return 0;
    }
}

// Null criteria or mode 0 is a listing or a search; any other mode fills report statistics.
bool IsReport(const CFindCriteria* criteria)
{
    return criteria && criteria->m_nMode != ReportModeSearch;
}

} // namespace

void CFolderLister::ListFolderItems(TreeItem item, CGridTarget* grid, bool search, CFindCriteria* criteria)
{
    // Set before any item is parsed, so that later steps of the run see whether it lists into a
    // grid (a null grid is an export).
    m_engine.m_pListGrid = grid;
    COlmFolderEntry* folder = m_engine.m_folderIndex.Find(item);
    if (!folder)
        return;
    // Every entry of the walk parses into this one folder, which is removed after the loop, also
    // when Stop ended it.
    const QString scratch = COlmEngine::ScratchFolderPath();
    // By index: the pump may run other handlers between two entries.
    for (qsizetype i = 0; i < folder->Count(); ++i) {
        if (m_engine.PumpSaysStop())
            break;
        // Entries whose attachment flag is set are not listed as items.
        if (!folder->m_attachmentFlags[i])
            ListItemAt(COlmItemLocation{folder->m_offsets[i], folder}, scratch, grid, search, criteria);
    }
    CDirUtil::DeleteFolderTree(scratch);
}

// Whatever was added to count before a Stop stays in it; the false return tells the caller the
// total is short.
bool CFolderLister::CountExportItems(TreeItem item, qint64& count)
{
    // The pump is asked now and then: most entries need only their header read.
    constexpr qsizetype kEntriesPerPump = 64;
    COlmFolderEntry* folder = m_engine.m_folderIndex.Find(item);
    if (!folder)
        return true;
    const QString scratch = COlmEngine::ScratchFolderPath();
    bool completed = true;
    for (qsizetype i = 0; i < folder->Count() && completed; ++i) {
        // The pump is asked at entries 0, 64, 128 and so on; a Stop ends the loop before that
        // entry is read.
        if (i % kEntriesPerPump == 0 && m_engine.PumpSaysStop())
            completed = false;
        else if (!folder->m_attachmentFlags[i])
            count += ExportItemsOf(COlmItemLocation{folder->m_offsets[i], folder}, scratch);
    }
    CDirUtil::DeleteFolderTree(scratch);
    return completed;
}

QString CFolderLister::EntryNameAt(const COlmItemLocation& location) const
{
    // On the kit ZIP path the location's offset is an entry index, which must fit in an int;
    // otherwise it is the byte offset of a local header.
    if (m_engine.m_bUseCkZip) {
        const qint64 index = location.m_offset;
        const std::unique_ptr<CKitZipEntry> entry = index >= 0 && index <= std::numeric_limits<int>::max()
                                                        ? m_engine.m_kitZip.GetEntryByIndex(int(index))
                                                        : nullptr;
        return entry ? entry->FileName() : QString();
    }
    ZipLocalEntry entry;
    return m_engine.ReadLocalEntry(location.m_offset, entry) ? entry.Name() : QString();
}

int CFolderLister::ExportItemsOf(const COlmItemLocation& location, const QString& scratchFolder)
{
    const QString name = EntryNameAt(location);
    // A directory entry holds no item.
    if (name.endsWith(QLatin1Char('/')))
        return 0;
    const EntryClassification found = m_engine.m_bUseCkZip ? ClassifyKitZipEntryName(name) : ClassifyEntryName(name);
    // A named, indexed entry with no kind text counts as one item without being parsed.
    if (!name.isEmpty() && found.indexed && found.kindText.isEmpty())
        return 1;
    COlmItemReader& reader = m_engine.m_reader;
    reader.ClearMessageFields();
    const bool parsed = m_engine.m_bUseCkZip ? m_engine.ParseKitZipItem(scratchFolder, location.m_offset)
                                             : m_engine.ParseItemAt(scratchFolder, location.m_offset);
    // A parsed tasks file with 3 records gives 3, an empty contacts file 0; a file that cannot be
    // parsed, or mail, gives 1.
    const int items = parsed && reader.m_nKind != ItemKindMail ? RecordCountOf(reader) : 1;
    // Leaves the shared reader as ListItemAt does, so that the next entry is not taken for a
    // record file.
    reader.m_nKind = ItemKindMail;
    return items;
}

void CFolderLister::ListItemAt(const COlmItemLocation& location, const QString& scratchFolder, CGridTarget* grid,
                               bool search, CFindCriteria* criteria)
{
    // Clearing first keeps the last item's fields from showing through a partial parse.
    m_engine.m_reader.ClearMessageFields();
    // An item that cannot be extracted or read is skipped, whatever it left in the reader.
    if (m_engine.m_bUseCkZip ? m_engine.ParseKitZipItem(scratchFolder, location.m_offset)
                             : m_engine.ParseItemAt(scratchFolder, location.m_offset))
        ProcessFolderItems(m_engine.m_reader, grid, location, search, criteria);
    else if (grid)
        qCDebug(lcEngine) << "item at" << location.m_offset << "skipped: its entry cannot be extracted or read";
    else
        m_engine.m_exporter.CountUnreadableEntry(location);
    // Set back whatever the parse or the processing left, so that the reader is ready for the next
    // entry.
    m_engine.m_reader.m_nKind = ItemKindMail;
}

// Returns false only for mail that is skipped (empty, or not matching the search); record files
// always give true.
bool CFolderLister::ProcessFolderItems(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                                       bool search, CFindCriteria* criteria)
{
    if (reader.m_nKind == ItemKindMail) {
        if (HasNoRowTexts(reader)) {
            qCDebug(lcEngine) << "mail at" << location.m_offset << "skipped: no sender, subject or date";
            // The empty count is kept only in an export run: no grid and no criteria.
            if (!grid && !criteria)
                ++m_engine.m_exportCounts.m_nEmpty;
            return false;
        }
        // A report is checked before the grid, so that report mail never becomes a row.
        if (IsReport(criteria)) {
            CountItemStatistics(QStringLiteral("IPM.NOTE"), reader, *criteria);
            return true;
        }
        if (!grid) {
            m_engine.m_exporter.HandOffMail(reader, location);
            return true;
        }
        // Converted once: the criteria match, the date cell and a hit's Message-Id cell all use
        // this local text.
        const QString received = DisplayTextToLocalTime(reader.m_strReceived);
        if (criteria && !MatchesFindCriteria(reader, received, *criteria))
            return false;
        if (search) {
            ++m_engine.m_nFound;
            // Mail is unread unless IsRead reads as 1.
            if (!NumericTextEquals(reader.m_strIsRead, 1))
                ++m_engine.m_nUnread;
        }
        AddMailRow(reader, *grid, location, received, search, criteria ? criteria->m_strFolder : QString());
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

void CFolderLister::AddMailRow(const COlmItemReader& reader, CGridTarget& grid, const COlmItemLocation& location,
                               const QString& received, bool search, const QString& folderText)
{
    // One cell per grid column, so every kCell index used below must be below the grid's column
    // count.
    std::unique_ptr<CGridRow> row = grid.CreateRow(grid.GetColumnCount());
    // Item files write numbers in floating-point notation: "1E0" is read, "2E0" high.
    const bool read = NumericTextEquals(reader.m_strIsRead, 1);
    // Priority 2 shows the high image and 4 the low one; any other value leaves the cell without
    // an image.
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
    SetCellText(*row, kCellFolderName, m_engine.FolderPathOfTreeItem(location.m_pFolderEntry->m_key));
    if (search) {
        // In a hit the Message-Id cell holds the local received text.
        SetCellText(*row, kCellMessageId, received);
        SetCellText(*row, kCellArchivePath, m_engine.m_strArchivePath);
        // The hit's "Folder" column shows the searched folder over the hidden offset.
        if (CGridCell* cell = row->GetItem(kCellOffset))
            cell->SetShownText(folderText);
    }
    // Only unread mail is shaded; record rows are always shaded.
    if (!read)
        ShadeItemCells(*row);
    grid.AddRow(std::move(row), true);
}

void CFolderLister::EmitItem(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                             const QString& text1, const QString& text2, const QString& text3, const QString& text4,
                             int importance)
{
    // Status type and class are set before the export hand-off, so that the export gate reads this
    // item's message class; a note keeps the type it had.
    const KindRow* kind = KindRowOf(reader.m_nKind);
    if (!kind)
        return;
    if (kind->statusType)
        m_engine.m_status.Type = QString::fromLatin1(kind->statusType);
    m_engine.m_status.MessageClass = QString::fromLatin1(kind->statusClass);
    if (!grid) {
        m_engine.m_exporter.HandOffItem(location);
        return;
    }
    // Callers pass an empty text1, so a record row needs a title or a date; text4 alone does not
    // keep it.
    if (text1.isEmpty() && text2.isEmpty() && text3.isEmpty()) {
        qCDebug(lcEngine) << "record in the item at" << location.m_offset << "skipped: no title or date";
        return;
    }
    std::unique_ptr<CGridRow> row = grid->CreateRow(grid->GetColumnCount());
    SetCellImage(*row, kCellImportance, ImportanceImage(importance));
    SetCellImage(*row, kCellIcon, GetMessageIconIndex(QString::fromLatin1(kind->iconText)));
    SetCellText(*row, kCellFrom, text1);
    SetCellText(*row, kCellSubject, text2);
    SetCellText(*row, kCellMessageId, text4);
    SetCellText(*row, kCellDateTime, text3);
    SetCellText(*row, kCellFolderName, QString::fromLatin1(kind->folderLabel));
    SetLocationCells(*row, location);
    // Every record row is shaded, unlike mail rows, which are shaded only when unread.
    ShadeItemCells(*row);
    grid->AddRow(std::move(row), true);
}

void CFolderLister::ProcessContacts(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                                    CFindCriteria* criteria)
{
    // A copy: the pump may run handlers that read another file.
    const QList<CContactRecord> contacts = reader.m_closedContacts;
    for (const CContactRecord& contact : contacts) {
        // Checked for each record: a Stop can end the walk in the middle of a file.
        if (m_engine.PumpSaysStop())
            return;
        // Made current before the branches, so that an export, a report and a card all use this
        // contact.
        reader.m_contact.Assign(contact);
        if (!grid) {
            // In an export the status is rebuilt for each contact, with its property list as text,
            // before the hand-off.
            m_engine.m_exporter.ShowSavingStatus(contact.DisplayName);
            m_engine.m_status.Reset();
            m_engine.m_status.Text = contact.FormatItemList();
            EmitItem(reader, nullptr, location, QString(), QString(), QString(), QString(), 1);
            continue;
        }
        // Contacts never become grid rows: a listing gives cards, and only when the list view has
        // a card grid.
        if (IsReport(criteria)) {
            CountItemStatistics(QStringLiteral("IPM.CONTACT"), reader, *criteria);
        } else if (CContactCardGrid* cards = m_engine.m_pListView ? m_engine.m_pListView->CardGrid() : nullptr) {
            // The card's date and name are the pair FindContact compares, next to the same offset
            // and folder key as a row.
            cards->AddCard(contact.FormatText(), {quint64(location.m_offset), quint64(location.m_pFolderEntry->m_key),
                                                  contact.ModDate, contact.DisplayName});
        }
    }
}

template <typename Record>
void CFolderLister::ProcessRecords(const QList<Record>& records, Record& current, const QString& reportClass,
                                   COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                                   CFindCriteria* criteria)
{
    // Each record becomes current in turn, so a report, an export hand-off or a row always reads
    // the record being walked.
    for (const Record& record : records) {
        if (m_engine.PumpSaysStop())
            return;
        current.Assign(record);
        const RecordRowTexts texts = RowTextsOf(record);
        // A report only counts; it neither hands the record off nor makes a row.
        if (IsReport(criteria)) {
            CountItemStatistics(reportClass, reader, *criteria);
            continue;
        }
        if (!grid) {
            m_engine.m_exporter.ShowSavingStatus(texts.title);
            // if constexpr keeps PropertyTextOf from being needed for notes, which have no
            // property text.
            if constexpr (!std::is_same_v<Record, CNoteRecord>) {
                m_engine.m_status.Reset();
                m_engine.m_status.Text = PropertyTextOf(record);
            }
        }
        // A note's status is reset in listings and exports alike, leaving its text empty.
        if constexpr (std::is_same_v<Record, CNoteRecord>)
            m_engine.m_status.Reset();
        EmitItem(reader, grid, location, QString(), texts.title, texts.date, texts.id, texts.importance);
    }
}

void CFolderLister::ProcessEvents(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                                  CFindCriteria* criteria)
{
    const QList<CCalendarEventRecord> events = reader.m_closedEvents;
    // The copy is walked while reader.m_event becomes each record in turn.
    ProcessRecords(events, reader.m_event, QStringLiteral("IPM.APPOINTMENT"), reader, grid, location, criteria);
}

void CFolderLister::ProcessTasks(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                                 CFindCriteria* criteria)
{
    const QList<CTaskRecord> tasks = reader.m_closedTasks;
    ProcessRecords(tasks, reader.m_task, QStringLiteral("IPM.TASK"), reader, grid, location, criteria);
}

void CFolderLister::ProcessNotes(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                                 CFindCriteria* criteria)
{
    const QList<CNoteRecord> notes = reader.m_closedNotes;
    ProcessRecords(notes, reader.m_note, QStringLiteral("IPM.STICKYNOTES"), reader, grid, location, criteria);
}

// Only the item-type report counts contacts, events, tasks and notes: the others key mail by its
// date, sender and recipients, which those items do not have.
void CFolderLister::CountItemStatistics(const QString& classText, const COlmItemReader& reader, CFindCriteria& criteria)
{
    // Each counted item adds 1 to m_nFound; only mail can add to m_nUnread, so an item-types
    // report over a file of 2 tasks adds 2 found and 0 unread.
    const bool mail = reader.m_nKind == ItemKindMail;
    if (!mail && criteria.m_nMode != ReportModeItemTypes)
        return;
    ++m_engine.m_nFound;
    if (mail && !NumericTextEquals(reader.m_strIsRead, 1))
        ++m_engine.m_nUnread;
    CountReportNames(classText, reader, criteria);
}
