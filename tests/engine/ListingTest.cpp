/*
 * Tests how the engine lists a folder's items into a grid. Mail rows carry read, importance and
 * attachment images, shading and hidden location cells. Calendar, task and note records also give
 * rows, while contacts become cards on the list view. Search and report modes fill the criteria
 * and counters instead of rows. Each test builds an archive from generated item XML, opens it
 * through the ListingTest helpers, lists a folder path with List and inspects the returned
 * CMemoryGrid and the engine's counters. ScratchWatch and StopAtCall hook the engine's stop
 * callback, which is asked during the walk, to look into the scratch folder or to end the walk at
 * a chosen call.
 */
#include "ItemGridRow.h"
#include "ItemTestSupport.h"
#include "ListingTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

// The entry prefix inside the archive. The engine's folder key for the same folder is kInboxPath,
// lower-cased and with backslashes.
const QString kInbox = QStringLiteral("Local/com.microsoft.__Messages/Inbox/");
const QString kInboxPath = QStringLiteral("local\\inbox\\");
const QString kCalendarPath = QStringLiteral("local\\calendar\\");

// The number is zero-padded to five digits: MailName(7) gives ".../Inbox/message_00007.xml".
QString MailName(int n)
{
    return kInbox + QStringLiteral("message_%1.xml").arg(n, 5, 10, QLatin1Char('0'));
}

class Listing : public ListingTest
{
};

// A pump that looks into the scratch folder at each call, between two entries: an item file
// must be gone by then, whether or not it could be read.
struct ScratchWatch
{
    int calls = 0;
    int filesSeen = 0;

    // Counts every file, hidden ones included, below the scratch folder at each call. It returns
    // false, so the walk never stops.
    bool Pump()
    {
        ++calls;
        QDirIterator files(COlmEngine::ScratchFolderPath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        for (; files.hasNext(); files.next())
            ++filesSeen;
        return false;
    }
    void Attach(COlmEngine& engine)
    {
        // The lambda captures this, so the watch must outlive every listing run while it is
        // attached. Attaching replaces any earlier stop hook.
        engine.Hooks().stop = [this] { return Pump(); };
    }
};

} // namespace

TEST_F(Listing, MailRowsShowReadStateImportanceAndAttachmentAndShadeUnreadMail)
{
    // A fixed zone makes the local date shown in the date cell the same on every machine.
    ScopedTimeZone zone("Asia/Kolkata");
    struct Case
    {
        const char* isRead; // "" leaves the element out
        const char* priority;
        bool attachment;
        int icon;
        int importance;
    };
    // Exponent forms such as "1E0" and "1.0E0" count as numbers. A missing element or text such as
    // "yes" leaves the mail unread. Priority 2 shows high importance and 4 shows low. 1, 3, 5 and
    // "high" show no importance image.
    const Case cases[] = {
        {"1E0", "2E0", true, kImageRead, kImageHighImportance},
        {"0E0", "4", false, kImageUnread, kImageLowImportance},
        {"", "3E0", false, kImageUnread, CGridCell::kNoImage},
        {"1", "1E0", false, kImageRead, CGridCell::kNoImage},
        {"1.0E0", "5E0", false, kImageRead, CGridCell::kNoImage},
        {"yes", "high", false, kImageUnread, CGridCell::kNoImage},
    };
    QList<OlmZipItem> items;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        OlmItemXml::Mail mail = MailFrom(QStringLiteral("Ann Archer"), QStringLiteral("ann@example.com"),
                                         QStringLiteral("Subject %1").arg(i));
        const QString attachment = kInbox + QStringLiteral("com.microsoft.__Attachments/id%1_0000").arg(i);
        if (cases[i].attachment) {
            mail.attachments = {{QStringLiteral("a.bin"), QStringLiteral("application/octet-stream"),
                                 QStringLiteral("bin"), attachment, QString(), 3}};
        }
        // WithElement sets the element's text in the generated XML. An empty string leaves the
        // element out, as the Case comment says.
        QByteArray xml = WithElement(OlmItemXml::MailXml(mail), QStringLiteral("OPFMessageGetIsRead"),
                                     QString::fromLatin1(cases[i].isRead));
        xml = WithElement(xml, QStringLiteral("OPFMessageGetPriority"), QString::fromLatin1(cases[i].priority));
        items.append({MailName(i), xml});
        if (cases[i].attachment)
            items.append({attachment, QByteArray("abc")}); // filed in the folder, never a row
    }
    OpenItems(items);

    const CMemoryGrid& grid = List(kInboxPath);
    ASSERT_EQ(grid.RowCount(), int(std::size(cases)));
    // Rows come in archive order, so row i holds case i.
    for (int i = 0; i < grid.RowCount(); ++i) {
        SCOPED_TRACE(i);
        const Case& expected = cases[i];
        EXPECT_EQ(grid.Image(i, kCellIcon), expected.icon);
        EXPECT_EQ(grid.Image(i, kCellImportance), expected.importance);
        EXPECT_EQ(grid.Image(i, kCellAttachment), expected.attachment ? kImageAttachment : CGridCell::kNoImage);
        EXPECT_EQ(grid.Text(i, kCellFrom), QStringLiteral("Ann Archer<ann@example.com>"));
        EXPECT_EQ(grid.Text(i, kCellSubject), QStringLiteral("Subject %1").arg(i));
        EXPECT_EQ(grid.Text(i, kCellDateTime), QStringLiteral("2011-07-09 02:15:10")); // shown in local time
        EXPECT_EQ(grid.Text(i, kCellFolderName), kInboxPath);
        EXPECT_TRUE(grid.Text(i, kCellMessageId).isEmpty()); // search-only cells
        EXPECT_TRUE(grid.Text(i, kCellArchivePath).isEmpty());
        // Only unread rows are shaded, and only in the cells from kCellIcon through kCellDateTime.
        // Every other cell has no background colour.
        const bool shaded = expected.icon == kImageUnread;
        for (int cell = 0; cell < kMessageListColumns; ++cell) {
            const bool inShadedRange = cell >= kCellIcon && cell <= kCellDateTime;
            EXPECT_EQ(grid.BackgroundColor(i, cell).has_value(), shaded && inShadedRange) << cell;
        }
        EXPECT_EQ(grid.BackgroundColor(i, kCellIcon).value_or(0), shaded ? kShadedCellColor : 0u);

        // The two hidden cells rebuild where the item lies.
        const std::optional<COlmItemLocation> location = Engine().ItemLocationOfRow(grid.Row(i));
        ASSERT_TRUE(location);
        // The offset is that of the mail's own entry, and the folder entry is the one the index
        // holds for the inbox.
        EXPECT_EQ(location->m_offset, OffsetOf(MailName(i)));
        EXPECT_EQ(location->m_pFolderEntry, Engine().m_folderIndex.Find(Engine().TreeItemOfFolderPath(kInboxPath)));
    }
    EXPECT_TRUE(ScratchFolderIsGone());
}

TEST_F(Listing, MailWithoutSenderSubjectAndDatesGivesNoRowInAnyRoad)
{
    // A mail that keeps only its source takes them from the source's header, and has its row.
    OlmItemXml::Mail sourceOnly;
    sourceOnly.sourceOnly = true;
    sourceOnly.source = QStringLiteral("Subject: raw\rFrom: a@b\r\rbody");
    // The empty mail lacks sender, subject and dates, so it gives no row. The second mail keeps
    // its subject without a sender name, and the source-only one parses its header.
    OpenItems({{MailName(0), OlmItemXml::MailXml(OlmItemXml::Mail())},
               {MailName(1), OlmItemXml::MailXml(MailFrom(QString(), QStringLiteral("x@y"), QStringLiteral("kept")))},
               {MailName(2), OlmItemXml::MailXml(sourceOnly)}});
    const CMemoryGrid& rows = List(kInboxPath);
    ASSERT_EQ(rows.RowCount(), 2);
    EXPECT_EQ(rows.Text(1, kCellSubject), QStringLiteral("raw"));
    EXPECT_EQ(rows.Text(1, kCellFrom), QStringLiteral("a@b"));
    CFindCriteria report;
    report.m_nMode = ReportModeItemTypes;
    // The report mode gives no rows but counts both mails with rows under their class.
    EXPECT_EQ(List(kInboxPath, true, &report).RowCount(), 0);
    EXPECT_EQ(report.m_statCounts, QList<int>{2});
    EXPECT_EQ(Engine().m_nFound, 2);
    CFindCriteria search; // nothing set: every mail with a row matches
    EXPECT_EQ(List(kInboxPath, true, &search).RowCount(), 2);
    // The earlier report already counted 2, and m_nFound is not reset between listings, so it
    // reaches 4.
    EXPECT_EQ(Engine().m_nFound, 4);
}

TEST_F(Listing, SearchFillsItsOwnCellsAndCountsFoundAndUnreadMailOnly)
{
    OlmItemXml::Mail smith =
        MailFrom(QStringLiteral("John Smith"), QStringLiteral("john@example.com"), QStringLiteral("Plans"));
    smith.isRead = false;
    OlmItemXml::Event event = OlmItemXml::SampleEvent();
    event.summary = QStringLiteral("Smith visit");
    OpenItems(
        {{MailName(0), OlmItemXml::MailXml(smith)},
         {MailName(1), OlmItemXml::MailXml(MailFrom(QStringLiteral("Ann"), QStringLiteral("ann@example.com"),
                                                    QStringLiteral("Smith")))},
         {QStringLiteral("Local/Calendar/Calendar.xml"), OlmItemXml::CalendarXml({event})},
         {QStringLiteral("Local/Address Book/Contacts.xml"), OlmItemXml::ContactsXml({OlmItemXml::SampleContact()})}});

    CFindCriteria criteria;
    criteria.m_strFrom = QStringLiteral("SMITH"); // the dialog stores upper-cased texts
    criteria.m_strFolder = QStringLiteral("Inbox");
    // Only the From criterion is matched here. Ann's mail whose subject is "Smith" is not found.
    const CMemoryGrid& grid = List(kInboxPath, true, &criteria);
    ASSERT_EQ(grid.RowCount(), 1);
    // The "Folder" column shows the searched folder and still holds the item's offset.
    EXPECT_EQ(grid.Text(0, kCellOffset), QStringLiteral("Inbox"));
    EXPECT_TRUE(grid.HiddenValue(0, kCellOffset).has_value());
    EXPECT_EQ(grid.Text(0, kCellSubject), QStringLiteral("Plans"));
    // In a search the message-id cell holds the same text as the date cell.
    EXPECT_EQ(grid.Text(0, kCellMessageId), grid.Text(0, kCellDateTime));
    EXPECT_FALSE(grid.Text(0, kCellDateTime).isEmpty());
    EXPECT_EQ(grid.Text(0, kCellArchivePath), Engine().m_strArchivePath);
    EXPECT_EQ(Engine().m_nFound, 1);
    // Only Smith's mail is unread, so the unread count is 1.
    EXPECT_EQ(Engine().m_nUnread, 1);

    // A search finds mail only: other items of searched folders give no rows and no counts.
    criteria.m_strFrom.clear();
    criteria.m_strSubject = QStringLiteral("SMITH");
    // The event whose summary contains "Smith" is not found, because a search finds mail only.
    EXPECT_EQ(List(kCalendarPath, true, &criteria).RowCount(), 0);
    EXPECT_EQ(List(QStringLiteral("local\\address book\\"), true, &criteria).RowCount(), 0);
    EXPECT_EQ(m_view.m_cardGrid.m_nCardCount, 0);
    EXPECT_EQ(Engine().m_nFound, 1);
    EXPECT_EQ(List(kInboxPath, true, &criteria).RowCount(), 1);
    EXPECT_EQ(Engine().m_nFound, 2); // counters grow until their owner resets them
    EXPECT_EQ(Engine().m_nUnread, 1);
}

// Every report counts mail, and unread mail for the summary; contacts, events, tasks and notes
// only count by their class: they have no date, sender or recipients to be keyed by.
TEST_F(Listing, ReportsCountMailAndUnreadMailAndOtherKindsOnlyByClass)
{
    OlmItemXml::Mail read = MailFrom(QStringLiteral("Ann"), QStringLiteral("a@x"), QStringLiteral("one"));
    read.isRead = true;
    OlmItemXml::Mail unread = MailFrom(QStringLiteral("Ann"), QStringLiteral("a@x"), QStringLiteral("two"));
    unread.isRead = false;
    OlmItemXml::Task task = OlmItemXml::SampleTask();
    OpenItems({{MailName(0), OlmItemXml::MailXml(read)},
               {MailName(1), OlmItemXml::MailXml(unread)},
               {QStringLiteral("Local/Address Book/Contacts.xml"),
                OlmItemXml::ContactsXml({OlmItemXml::SampleContact(), OlmItemXml::SampleContact()})},
               {QStringLiteral("Local/Calendar/Calendar.xml"),
                OlmItemXml::CalendarXml({OlmItemXml::SampleEvent(), OlmItemXml::SampleEvent()})},
               {QStringLiteral("Local/Tasks/Tasks.xml"), OlmItemXml::TasksXml({task, task, task})},
               {QStringLiteral("Local/Notes/Notes.xml"), OlmItemXml::NotesXml({OlmItemXml::SampleNote()})}});
    struct Case
    {
        int mode;
        QStringList names;
        QList<int> counts;
        int found;
    };
    // Only the item-types report names every class: 2 mails, 2 contacts, 2 events, 3 tasks and 1
    // note give 10 found. The other modes key and count the 2 mails only.
    const Case cases[] = {
        {ReportModeItemTypes,
         {QStringLiteral("IPM.NOTE"), QStringLiteral("IPM.CONTACT"), QStringLiteral("IPM.APPOINTMENT"),
          QStringLiteral("IPM.TASK"), QStringLiteral("IPM.STICKYNOTES")},
         {2, 2, 2, 3, 1},
         10},
        {ReportModeFlowByDate, {QStringLiteral("2011-07-08")}, {2}, 2},
        {ReportModeFlowBySender, {QStringLiteral("ann<a@x>")}, {2}, 2},
        {ReportModeInteraction, {QStringLiteral("ann<a@x> -> bob baker<bob@example.com>")}, {2}, 2},
    };
    for (const Case& c : cases) {
        CFindCriteria report;
        report.m_nMode = c.mode;
        // The counters grow across listings, so each mode starts them at zero.
        Engine().m_nFound = 0;
        Engine().m_nUnread = 0;
        for (const QString& path : {kInboxPath, QStringLiteral("local\\address book\\"), kCalendarPath,
                                    QStringLiteral("local\\tasks\\"), QStringLiteral("local\\notes\\")})
            EXPECT_EQ(List(path, true, &report).RowCount(), 0) << path.toStdString();
        EXPECT_EQ(report.m_statNames, c.names) << c.mode;
        EXPECT_EQ(report.m_statCounts, c.counts) << c.mode;
        EXPECT_EQ(Engine().m_nFound, c.found) << c.mode;
        // Every mode counts the one unread mail.
        EXPECT_EQ(Engine().m_nUnread, 1) << c.mode;
    }
    EXPECT_EQ(m_view.m_cardGrid.m_nCardCount, 0);
    EXPECT_EQ(Engine().m_reader.m_nKind, ItemKindMail);
}

TEST_F(Listing, CalendarTaskAndNoteRowsAreShadedAndCarryTheirFileLocation)
{
    ScopedTimeZone zone("Asia/Kolkata");
    QList<OlmItemXml::Event> events;
    for (int i = 0; i < 3; ++i) {
        OlmItemXml::Event event = OlmItemXml::SampleEvent();
        event.summary = QStringLiteral("Event %1").arg(i);
        event.uuid = QStringLiteral("UUID-%1").arg(i);
        events.append(event);
    }
    OlmItemXml::Event empty; // no summary and no mod date: no row
    events.append(empty);
    QList<OlmItemXml::Task> tasks;
    for (int priority : {2, 4, 7}) {
        OlmItemXml::Task task = OlmItemXml::SampleTask();
        task.name = QStringLiteral("Task %1").arg(priority);
        task.priority = priority;
        tasks.append(task);
    }
    // Priorities as real files may write them: "2", "4E0", and one that is not a number.
    const QByteArray tag = "<OPFTaskGetPriority xml:space=\"preserve\">";
    QByteArray tasksXml = OlmItemXml::TasksXml(tasks);
    // The sample priorities 2 and 7 are rewritten as "2" and "x". The importance checks below then
    // expect high, low and no image for "2", "4E0" and "x".
    tasksXml.replace(QByteArray(tag + "2E0<"), QByteArray(tag + "2<"));
    tasksXml.replace(QByteArray(tag + "7E0<"), QByteArray(tag + "x<"));
    OpenItems({{QStringLiteral("Local/Calendar/Calendar.xml"), OlmItemXml::CalendarXml(events)},
               {QStringLiteral("Local/Tasks/Tasks.xml"), tasksXml},
               {QStringLiteral("Local/Notes/Notes.xml"), OlmItemXml::NotesXml({OlmItemXml::SampleNote()})}});

    const CMemoryGrid& calendar = List(kCalendarPath);
    // The fourth, empty event is read but gives no row.
    ASSERT_EQ(calendar.RowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calendar.Text(i, kCellSubject), QStringLiteral("Event %1").arg(i));
        EXPECT_TRUE(calendar.Text(i, kCellFrom).isEmpty());
        EXPECT_EQ(calendar.Text(i, kCellMessageId), QStringLiteral("UUID-%1").arg(i));
        EXPECT_EQ(calendar.Text(i, kCellDateTime), QStringLiteral("2011-07-08 19:30:00")); // start, local
        EXPECT_EQ(calendar.Text(i, kCellFolderName), QStringLiteral("Calendar"));
        EXPECT_EQ(calendar.Image(i, kCellIcon), 10);
        EXPECT_EQ(calendar.Image(i, kCellImportance), CGridCell::kNoImage);
        EXPECT_EQ(calendar.Image(i, kCellAttachment), CGridCell::kNoImage);
        for (int cell = kCellIcon; cell <= kCellDateTime; ++cell)
            EXPECT_EQ(calendar.BackgroundColor(i, cell), kShadedCellColor);
        const std::optional<COlmItemLocation> location = Engine().ItemLocationOfRow(calendar.Row(i));
        ASSERT_TRUE(location);
        EXPECT_EQ(location->m_offset, OffsetOf(QStringLiteral("Local/Calendar/Calendar.xml")));
    }
    EXPECT_EQ(Engine().m_status.MessageClass, QStringLiteral("IPM.Appointment"));
    EXPECT_EQ(Engine().m_reader.m_event.Summary, QString()); // the last record read was the empty one

    const CMemoryGrid& taskRows = List(QStringLiteral("local\\tasks\\"));
    ASSERT_EQ(taskRows.RowCount(), 3);
    EXPECT_EQ(taskRows.Image(0, kCellImportance), kImageHighImportance);
    EXPECT_EQ(taskRows.Image(1, kCellImportance), kImageLowImportance);
    EXPECT_EQ(taskRows.Image(2, kCellImportance), CGridCell::kNoImage);
    EXPECT_EQ(taskRows.Image(0, kCellIcon), 9);
    EXPECT_EQ(taskRows.Text(0, kCellFolderName), QStringLiteral("Tasks"));
    // Task rows show a local date, fixed by the zone set above.
    EXPECT_EQ(taskRows.Text(0, kCellDateTime), QStringLiteral("2011-07-02 15:45:00"));

    const CMemoryGrid& notes = List(QStringLiteral("local\\notes\\"));
    ASSERT_EQ(notes.RowCount(), 1);
    EXPECT_EQ(notes.Image(0, kCellIcon), 12);
    EXPECT_EQ(notes.Text(0, kCellFolderName), QStringLiteral("Notes"));
}

TEST_F(Listing, ContactsBecomeCardsOnTheListViewsCardGrid)
{
    QList<OlmItemXml::Contact> contacts;
    for (int i = 0; i < 4; ++i) {
        OlmItemXml::Contact contact = OlmItemXml::SampleContact();
        contact.displayName = QStringLiteral("Contact %1").arg(i);
        contacts.append(contact);
    }
    OpenItems({{QStringLiteral("Local/Address Book/Contacts.xml"), OlmItemXml::ContactsXml(contacts)}});
    // Contacts give no rows in the grid. They only add cards to the view's card grid.
    EXPECT_EQ(List(QStringLiteral("local\\address book\\")).RowCount(), 0);
    EXPECT_EQ(m_view.m_cardGrid.m_nCardCount, 4);
    ASSERT_EQ(m_view.m_cards.RowCount(), 2);
    EXPECT_TRUE(m_view.m_cards.Text(1, 0).startsWith(QStringLiteral("CONTACT 3\r\n\n")));
    // The last card's text is the reader's last contact, formatted.
    EXPECT_EQ(m_view.m_cards.Text(1, 0), Engine().m_reader.m_contact.FormatText());

    Engine().m_pListView = nullptr; // no view: nothing to show the cards on
    EXPECT_EQ(List(QStringLiteral("local\\address book\\")).RowCount(), 0);
    // Without a view the card count is neither raised nor reset.
    EXPECT_EQ(m_view.m_cardGrid.m_nCardCount, 4);
}

TEST_F(Listing, AStopEndsTheWalkAndKeepsTheRowsAddedBefore)
{
    QList<OlmZipItem> items;
    for (int i = 0; i < 5; ++i) {
        items.append({MailName(i), OlmItemXml::MailXml(MailFrom(QStringLiteral("Ann"), QStringLiteral("a@x"),
                                                                QStringLiteral("Mail %1").arg(i)))});
    }
    items.append(
        {QStringLiteral("Local/Calendar/Calendar.xml"),
         OlmItemXml::CalendarXml({OlmItemXml::SampleEvent(), OlmItemXml::SampleEvent(), OlmItemXml::SampleEvent()})});
    items.append({QStringLiteral("Local/Address Book/Contacts.xml"),
                  OlmItemXml::ContactsXml({OlmItemXml::SampleContact(), OlmItemXml::SampleContact()})});
    OpenItems(items);

    struct Case
    {
        QString folder;
        int stopAt; // the pump is asked once per entry and once per record of a file
        int rows;
        int cards;
    };
    // Each mail entry takes one call, so a stop on call 3 comes before the third mail and leaves
    // two rows. For the calendar, call 1 is the entry and call 2 the first record, which is added.
    // Call 3 then stops before the second record, leaving one row. The address book works the same
    // way: a stop on call 2 leaves no card, and one on call 3 leaves one.
    const Case cases[] = {
        {kInboxPath, 3, 2, 0},
        {kInboxPath, 1, 0, 0},
        {kCalendarPath, 3, 1, 0},
        {QStringLiteral("local\\address book\\"), 2, 0, 0},
        {QStringLiteral("local\\address book\\"), 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString() + " stop at " + std::to_string(c.stopAt));
        StopAtCall pump;
        pump.stopAt = c.stopAt;
        pump.Attach(Engine());
        // The card count carries over between listings, so it is cleared before each case.
        m_view.m_cards.RemoveAllRows();
        m_view.m_cardGrid.ResetCards();
        EXPECT_EQ(List(c.folder).RowCount(), c.rows);
        EXPECT_EQ(m_view.m_cardGrid.m_nCardCount, c.cards);
        EXPECT_EQ(pump.calls, c.stopAt);
        EXPECT_TRUE(ScratchFolderIsGone());
    }
}

TEST_F(Listing, ItemsThatCannotBeReadAreSkippedAndNoFileIsLeftBehind)
{
    for (OlmZipStyle style : {OlmZipStyle::RealLayout, OlmZipStyle::DeflatedWithDescriptors}) {
        SCOPED_TRACE(int(style));
        OlmZipOptions options;
        options.style = style;
        const QByteArray good =
            OlmItemXml::MailXml(MailFrom(QStringLiteral("Ann"), QStringLiteral("a@x"), QStringLiteral("good")));
        QByteArray archive = OlmZipWriter::Build(options,
                                                 {{MailName(0), good},
                                                  {MailName(1), QByteArray("<emails><email>cut off")},
                                                  {MailName(2), good},
                                                  {MailName(3), good}},
                                                 &m_layout);
        // The third item's data no longer matches its CRC-32.
        archive[m_layout.entries[2].dataOffset + m_layout.entries[2].compressedSize / 2] ^= 0x55;
        m_archive = OpenArchiveBytes(archive);
        ScratchWatch watch;
        watch.Attach(Engine());
        const CMemoryGrid& grid = List(kInboxPath);
        // Mails 0 and 3 are listed. Mail 1 has cut-off XML and mail 2 fails its CRC, and both are
        // skipped.
        EXPECT_EQ(grid.RowCount(), 2);
        // The pump is asked once for each of the four entries.
        EXPECT_EQ(watch.calls, 4);
        EXPECT_EQ(watch.filesSeen, 0); // each item file is deleted before the next entry
        EXPECT_EQ(Engine().m_reader.m_nKind, ItemKindMail);
        EXPECT_TRUE(ScratchFolderIsGone());
        // No item XML was written next to the test's files either.
        EXPECT_TRUE(QDir(Base()).entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty());
    }
}

TEST_F(Listing, FolderKeysThatAreNotTheEnginesListNothing)
{
    OpenItems({{MailName(0),
                OlmItemXml::MailXml(MailFrom(QStringLiteral("Ann"), QStringLiteral("a@x"), QStringLiteral("one")))}});
    CMemoryGrid grid(kMessageListColumns);
    Engine().ListFolderItems(m_archive->root, &grid, false, nullptr); // the archive's root lists no entries
    // An unknown key lists nothing as well.
    Engine().ListFolderItems(TreeItem(0xDEAD), &grid, false, nullptr);
    EXPECT_EQ(grid.RowCount(), 0);
    // The grid is recorded even when nothing was listed.
    EXPECT_EQ(Engine().m_pListGrid, &grid);
    // Values naming an unknown folder give no location.
    EXPECT_FALSE(Engine().ItemLocationOfValues(0, 0xDEAD));
}

TEST_F(Listing, EveryReadableVariantOfTheFixtureArchiveListsAllItsItems)
{
    for (OlmFixtureVariant variant : OlmFixtureBuilder::AllVariants()) {
        // The truncated variant is skipped, since not all of its items can be read.
        if (variant == OlmFixtureVariant::Truncated)
            continue;
        SCOPED_TRACE(OlmFixtureBuilder::VariantName(variant).toStdString());
        OlmFixtureBuilder builder(OlmFixtureBuilder::OptionsFor(variant));
        m_archive = OpenArchiveBytes(builder.Build());
        Engine().m_pListView = &m_view;
        m_view.m_cards.RemoveAllRows();
        m_view.m_cardGrid.ResetCards();
        int rows = 0;
        int read = 0;
        int highImportance = 0;
        int attachments = 0;
        // Each folder key of the engine is listed into a fresh grid, and the images are tallied
        // over all rows.
        for (TreeItem key : std::as_const(Engine().m_folderKeys)) {
            CMemoryGrid grid(kMessageListColumns);
            Engine().ListFolderItems(key, &grid, false, nullptr);
            rows += grid.RowCount();
            for (int i = 0; i < grid.RowCount(); ++i) {
                read += grid.Image(i, kCellIcon) == kImageRead;
                highImportance += grid.Image(i, kCellImportance) == kImageHighImportance;
                attachments += grid.Image(i, kCellAttachment) == kImageAttachment;
            }
        }
        const OlmFixtureOptions options = OlmFixtureBuilder::OptionsFor(variant);
        int readMail = 0;
        int highMail = 0;
        for (int message = 0; message < options.messages; ++message) {
            readMail += OlmFixtureBuilder::MailFor(message).isRead;
            highMail += OlmFixtureBuilder::MailFor(message).priority == 2;
        }
        const int events = int(OlmFixtureBuilder::Events().size());
        const int tasks = int(OlmFixtureBuilder::Tasks().size());
        const int notes = int(OlmFixtureBuilder::Notes().size());
        // Every message, event, task and note gives one row. Contacts give cards, counted below.
        EXPECT_EQ(rows, options.messages + events + tasks + notes);
        EXPECT_EQ(read, readMail);
        EXPECT_EQ(highImportance, highMail + 1); // and the sample task
        EXPECT_EQ(attachments, options.attachments);
        EXPECT_EQ(m_view.m_cardGrid.m_nCardCount, 5); // the two address books
        EXPECT_TRUE(ScratchFolderIsGone());
    }
}
