/*
 * Drives item opening the way a click in the list grid does. It checks what reaches the in-memory
 * preview and what the built message file holds, read back with the independent parser. Most tests
 * open a fixture archive, list a folder into the grid and open a row. For calendar, task and note
 * rows the preview's two keys are set first, as the frame does, because the engine picks the
 * record whose keys match them. Other tests set the grid pointer to null so the reader's record is
 * converted without any preview call, check that the work and scratch folders are emptied for each
 * item without following links, and check the plain text formatters for zoned times and details.
 */
#include "CCalendarEventRecord.h"
#include "CDirUtil.h"
#include "CTaskRecord.h"
#include "ItemEmlTestSupport.h"
#include "ItemGridRow.h"
#include "ItemPreviewText.h"
#include "ItemTestSupport.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The archive entry of the calendar file; kCalendarPath is the folder under which List finds it,
// in the lower-case, backslash form that the listing takes.
const QString kCalendar = QStringLiteral("Local/Calendar/Calendar.xml");
const QString kCalendarPath = QStringLiteral("local\\calendar\\");

// Builds one details line as the formatters are expected to write it: label, " : ", value, then
// CRLF. For example Line("DUE DATE", "x") gives "DUE DATE : x\r\n".
QString Line(const char* label, const QString& value)
{
    return QString::fromLatin1(label) + QStringLiteral(" : ") + value + QStringLiteral("\r\n");
}

class ItemPreview : public ItemEmlTest
{
protected:
    // Hands the preview the keys of a calendar, task or note row, as the frame does before a request.
    void SetKeysOfRow(int row)
    {
        // The date-time cell and the message-id cell of the row become the two keys. The engine
        // opens the record whose keys match, so a test that skips this step gets only the page and
        // the attachment list.
        m_preview.m_strItemKey = m_grid->Text(row, kCellDateTime);
        m_preview.m_strItemKey2 = m_grid->Text(row, kCellMessageId);
    }

    // Turns C names into a QStringList so the recorded sequence in m_calls can be compared in one
    // check, order included.
    static QStringList Calls(std::initializer_list<const char*> names)
    {
        QStringList calls;
        for (const char* name : names)
            calls << QString::fromLatin1(name);
        return calls;
    }
};

// A sample event with a new summary and uuid. Its plain description is the summary plus " notes",
// so the item text shown tells which record was picked.
OlmItemXml::Event EventNamed(const QString& summary, const QString& uuid)
{
    OlmItemXml::Event event = OlmItemXml::SampleEvent();
    event.summary = summary;
    event.uuid = uuid;
    event.descriptionPlain = summary + QStringLiteral(" notes");
    return event;
}

} // namespace

// A mail row hands the preview its page, its attachment names and its recipients. Opening the next
// row deletes the first message file, so the test copies it out before that open.
TEST_F(ItemPreview, MailShowsItsMessageAttachmentsAndRecipients)
{
    // A PDF header followed by 3000 filler bytes; the parsed message part must give back exactly
    // these bytes.
    const QByteArray pdf = QByteArray("%PDF-1.4\n") + QByteArray(3000, 'p');
    OlmItemXml::Mail mail = OlmItemXml::SampleMail();
    // The attachment's url is the archive entry added just below, so the engine can read the
    // attachment's data from it.
    mail.attachments = {{QStringLiteral("figures.pdf"), QStringLiteral("application/pdf"), QStringLiteral("pdf"),
                         kInboxAttachments + QStringLiteral("id@x_0000"), QString(), 1}};
    OlmItemXml::Mail second = MailFrom(QStringLiteral("Eve"), QStringLiteral("eve@example.com"), QStringLiteral("2nd"));
    OpenItemsForPreview({{InboxMail(0), OlmItemXml::MailXml(mail)},
                         {kInboxAttachments + QStringLiteral("id@x_0000"), pdf},
                         {InboxMail(1), OlmItemXml::MailXml(second)}});
    ASSERT_EQ(List(kInboxPath).RowCount(), 2);

    const QString first = OpenRow(0);
    ASSERT_FALSE(first.isEmpty());
    // For a mail, exactly these three calls in this order: no details text and no item text.
    EXPECT_EQ(m_preview.m_calls, Calls({"ShowPage", "SetAttachmentList", "SetRecipients"}));
    EXPECT_EQ(m_preview.m_strPage, first);
    EXPECT_EQ(m_preview.m_attachments, QStringList{QStringLiteral("figures.pdf")});
    // The preview gets each recipient as name<address>, with no space before "<", joined by ";".
    // The parser further down reports the same people as "name <address>".
    EXPECT_EQ(m_preview.m_strTo, QStringLiteral("Bob Baker<bob@example.com>;carl@example.org"));
    EXPECT_EQ(m_preview.m_strCc, QStringLiteral("Dora Dale<dora@example.com>"));
    EXPECT_TRUE(m_preview.m_strBcc.isEmpty());
    EXPECT_EQ(Engine().m_reader.m_nKind, ItemKindMail);
    // The copy keeps the first message readable after the next open clears the folders.
    const QString firstCopy = PathOf(QStringLiteral("first.eml"));
    ASSERT_TRUE(QFile::copy(first, firstCopy));

    // Each item starts from empty folders: the last item's files are gone; a stored attachment
    // is read into the message without a file of its own.
    const QString scratch = COlmEngine::ScratchFolderPath();
    EXPECT_TRUE(QDir(scratch).entryList(QDir::Files).isEmpty());
    m_preview.m_calls.clear();
    const QString next = OpenRow(1);
    ASSERT_FALSE(next.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QDir(scratch).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(m_preview.m_attachments.isEmpty());

    // Both files are parsed in one call, and the test reads the summaries in the order of the
    // paths.
    const QList<QJsonObject> summaries = ParseMessageFiles({firstCopy, next});
    ASSERT_EQ(summaries.size(), 2);
    const QJsonObject& summary = summaries[0];
    EXPECT_EQ(Addresses(summary, "from"), QStringList{QStringLiteral("Ann Archer <ann@example.com>")});
    EXPECT_EQ(Addresses(summary, "to"),
              (QStringList{QStringLiteral("Bob Baker <bob@example.com>"), QStringLiteral("carl@example.org")}));
    EXPECT_EQ(Addresses(summary, "cc"), QStringList{QStringLiteral("Dora Dale <dora@example.com>")});
    EXPECT_EQ(summary[QLatin1String("subject")].toString(), mail.subject);
    // The sample mail's time as UTC epoch seconds, compared as a number against the parser's date.
    EXPECT_EQ(summary[QLatin1String("date")].toDouble(), UtcEpoch(2011, 6, 21, 23, 48, 10));
    EXPECT_EQ(PythonMimeParser::PartData(PythonMimeParser::PartNamed(summary, QStringLiteral("figures.pdf"))), pdf);
    // The second message has only its own single recipient, so the first mail's recipients do not
    // carry over into the next build.
    EXPECT_EQ(Addresses(summaries[1], "to"), QStringList{QStringLiteral("Bob Baker <bob@example.com>")});
}

TEST_F(ItemPreview, EachItemEmptiesTheWorkAndScratchFoldersWithoutFollowingLinks)
{
    OpenItemsForPreview({{InboxMail(0), OlmItemXml::MailXml(OlmItemXml::SampleMail())}});
    ASSERT_EQ(List(kInboxPath).RowCount(), 1);
    const QString outside = PathOf(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    // A file outside both folders that one of the links points at. It must still exist after the
    // folders are cleared.
    const QString kept = WriteFile(QStringLiteral("outside/kept.txt"), "not ours");
    const QString work = Engine().m_strWorkFolder;
    const QString scratch = COlmEngine::ScratchFolderPath();
    // Each folder gets a subfolder holding a file, a link to a folder and a link to a file.
    for (const QString& folder : {work, scratch}) {
        ASSERT_TRUE(QDir().mkpath(CDirUtil::FilePath(folder, QStringLiteral("sub"))));
        ASSERT_TRUE(QFile::link(outside, CDirUtil::FilePath(folder, QStringLiteral("link"))));
        ASSERT_TRUE(QFile::link(kept, CDirUtil::FilePath(folder, QStringLiteral("file-link"))));
        QFile old(CDirUtil::FilePath(folder, QStringLiteral("sub/old.txt")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    ASSERT_FALSE(OpenRow(0).isEmpty());
    for (const QString& folder : {work, scratch}) {
        // QDir::System also lists links whose target cannot be seen, so none of the planted
        // entries can hide from this check.
        const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        EXPECT_FALSE(left.contains(QStringLiteral("sub")) || left.contains(QStringLiteral("link")) ||
                     left.contains(QStringLiteral("file-link")))
            << left.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(kept)) << "a link is removed, not followed";

    // A scratch folder that is a link to another folder is replaced by a folder of its own.
    CDirUtil::DeleteFolderTree(scratch);
    // The link is made at the folder's own path, so the trailing slashes are cut first; "a/b/"
    // becomes "a/b".
    QString linkPath = scratch;
    while (linkPath.endsWith(QLatin1Char('/')))
        linkPath.chop(1);
    ASSERT_TRUE(QFile::link(outside, linkPath));
    ASSERT_FALSE(OpenRow(0).isEmpty());
    // The open must put a real folder in place of the link and write nothing into the folder the
    // link pointed at.
    EXPECT_FALSE(QFileInfo(linkPath).isSymLink());
    EXPECT_TRUE(QFileInfo(linkPath).isDir());
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{QStringLiteral("kept.txt")});
}

TEST_F(ItemPreview, CalendarRowShowsTheEventOfItsKeysWithDetailsAndPlainText)
{
    // Fixes the local zone so that the event times in the details do not depend on the machine
    // that runs the test.
    ScopedTimeZone zone("Asia/Kolkata");
    // The second and third events share summary and uuid, and so share keys. Only the description
    // differs, so the item text shows which one was opened.
    OlmItemXml::Event twin = EventNamed(QStringLiteral("Twin"), QStringLiteral("UUID-1"));
    twin.descriptionPlain = QStringLiteral("the second twin");
    OpenItemsForPreview(
        {{kCalendar, OlmItemXml::CalendarXml({EventNamed(QStringLiteral("First"), QStringLiteral("UUID-0")),
                                              EventNamed(QStringLiteral("Twin"), QStringLiteral("UUID-1")), twin})}});
    ASSERT_EQ(List(kCalendarPath).RowCount(), 3);

    // Row 1's keys are also those of row 2. The expected result is the first of the two, whose
    // text is "Twin notes".
    SetKeysOfRow(1);
    const QString eml = OpenRow(1);
    ASSERT_FALSE(eml.isEmpty());
    // A calendar row adds the details text and the item text after the recipients, five calls in
    // all.
    EXPECT_EQ(m_preview.m_calls,
              Calls({"ShowPage", "SetAttachmentList", "SetRecipients", "SetDetailsText", "ShowItemText"}));
    const CCalendarEventRecord& shown = Engine().m_events[1]; // of two with the same keys, the first
    EXPECT_EQ(m_preview.m_strItemText, QStringLiteral("Twin notes"));
    EXPECT_EQ(m_preview.m_strDetails, FormatCalendarText(shown));
    // The event's attendee list goes into the To field as it stands, and Cc stays empty.
    EXPECT_EQ(m_preview.m_strTo, shown.AttendeeList);
    EXPECT_TRUE(m_preview.m_strCc.isEmpty());
    // After an open through the grid, the reader's kind is mail again. The grid-less test below
    // expects the calendar kind to stay instead.
    EXPECT_EQ(Engine().m_reader.m_nKind, ItemKindMail);
    // The message is the previewed event's, not that of the record the file left current.
    const QJsonObject summary = ParseMessageFile(eml);
    EXPECT_EQ(summary[QLatin1String("subject")].toString(), QStringLiteral("Twin"));
    EXPECT_EQ(MessageBodyText(summary, "html"), QStringLiteral("<p>Bring the figures.</p>"));

    // Keys that match no event: the page and the attachments only.
    m_preview = CMemoryPreview();
    m_preview.m_strItemKey = m_grid->Text(0, kCellDateTime);
    EXPECT_FALSE(OpenRow(0).isEmpty());
    EXPECT_EQ(m_preview.m_calls, Calls({"ShowPage", "SetAttachmentList"}));
}

// A task row gets details and item text. A note row gets only item text, so its sequence has no
// SetDetailsText.
TEST_F(ItemPreview, TaskAndNoteRowsShowTheirTexts)
{
    OlmItemXml::Task task = OlmItemXml::SampleTask();
    OlmItemXml::Note note = OlmItemXml::SampleNote();
    OpenItemsForPreview({{QStringLiteral("Local/Tasks/Tasks.xml"), OlmItemXml::TasksXml({task})},
                         {QStringLiteral("Local/Notes/Notes.xml"), OlmItemXml::NotesXml({note})}});

    ASSERT_EQ(List(QStringLiteral("local\\tasks\\")).RowCount(), 1);
    SetKeysOfRow(0);
    ASSERT_FALSE(OpenRow(0).isEmpty());
    // No SetRecipients for a task, unlike a calendar event.
    EXPECT_EQ(m_preview.m_calls, Calls({"ShowPage", "SetAttachmentList", "SetDetailsText", "ShowItemText"}));
    EXPECT_EQ(m_preview.m_strDetails, FormatTaskText(Engine().m_tasks[0]));
    // Guards against both sides being empty, which would let the equality check above pass with
    // nothing shown.
    EXPECT_FALSE(m_preview.m_strDetails.isEmpty());
    EXPECT_EQ(m_preview.m_strItemText, task.notePlain);

    // The preview is reset so the note's calls and texts are checked on their own.
    m_preview = CMemoryPreview();
    ASSERT_EQ(List(QStringLiteral("local\\notes\\")).RowCount(), 1);
    SetKeysOfRow(0);
    ASSERT_FALSE(OpenRow(0).isEmpty());
    EXPECT_EQ(m_preview.m_calls, Calls({"ShowPage", "SetAttachmentList", "ShowItemText"}));
    EXPECT_EQ(m_preview.m_strItemText, note.text);
}

TEST_F(ItemPreview, AnItemThatCannotBeReadGivesNoMessageAndLeavesThePreview)
{
    // The second entry is cut-off XML, and the listing leaves it out, so only one row appears.
    OpenItemsForPreview({{InboxMail(0), OlmItemXml::MailXml(OlmItemXml::SampleMail())},
                         {InboxMail(1), QByteArray("<emails><email>cut off")}});
    ASSERT_EQ(List(kInboxPath).RowCount(), 1);
    COlmFolderEntry* inbox = Engine().m_folderIndex.Find(Engine().TreeItemOfFolderPath(kInboxPath));
    // An unreadable entry, an offset with no entry and a location without a folder each make
    // OpenItem return an empty path, and none of them calls the preview.
    EXPECT_TRUE(Engine().OpenItem(1, COlmItemLocation{OffsetOf(InboxMail(1)), inbox}).isEmpty());
    EXPECT_TRUE(Engine().OpenItem(1, COlmItemLocation{1, inbox}).isEmpty()) << "no entry at that offset";
    EXPECT_TRUE(Engine().OpenItem(1, COlmItemLocation{OffsetOf(InboxMail(0)), nullptr}).isEmpty());
    EXPECT_TRUE(m_preview.m_calls.isEmpty());
    // The failed opens leave the reader's kind at mail.
    EXPECT_EQ(Engine().m_reader.m_nKind, ItemKindMail);
}

TEST_F(ItemPreview, WithoutAGridTheReadersItemIsConvertedWithoutAPreview)
{
    // The last two events have the same summary and uuid, so both carry the keys set below.
    OpenItemsForPreview(
        {{kCalendar, OlmItemXml::CalendarXml({EventNamed(QStringLiteral("One"), QStringLiteral("UUID-1")),
                                              EventNamed(QStringLiteral("Two"), QStringLiteral("UUID-2")),
                                              EventNamed(QStringLiteral("Two"), QStringLiteral("UUID-2"))})}});
    COlmEngine& engine = Engine();
    ASSERT_EQ(List(kCalendarPath).RowCount(), 3);
    const std::optional<COlmItemLocation> location = engine.ItemLocationOfRow(m_grid->Row(0));
    ASSERT_TRUE(location);
    // The location is taken while the grid still exists. Setting the grid pointer to null then
    // makes OpenItem convert the item without any preview call.
    engine.m_pListGrid = nullptr;

    // Selection by id: the file is read again and the first record with the keys becomes current.
    engine.m_bSelectById = true;
    // The keys are event 1's local start text and its uuid. Event 2 has the same keys, and the
    // first record with them becomes current.
    engine.m_strCurItemId = engine.m_events[1].LocalStartText();
    engine.m_strCurItemId2 = QStringLiteral("UUID-2");
    QString eml = engine.OpenItem(0, *location);
    ASSERT_FALSE(eml.isEmpty());
    EXPECT_EQ(engine.m_reader.m_event.Summary, QStringLiteral("Two"));
    // Selection by id also puts the chosen event's list text into the status text.
    EXPECT_EQ(engine.m_status.Text, engine.m_events[1].FormatEventItemList());
    EXPECT_EQ(engine.m_reader.m_nKind, ItemKindCalendar) << "an export walk goes on with its kind";
    const QString first = PathOf(QStringLiteral("selected.eml"));
    ASSERT_TRUE(QFile::copy(eml, first));

    // An export walk: the reader's current record is converted as it stands; the gate decides.
    engine.m_bSelectById = false;
    // With selection off, the reader's record is converted as it stands. Setting it to event 0
    // makes the second message's subject "One".
    engine.m_reader.m_event.Assign(engine.m_events[0]);
    eml = engine.OpenItem(0, *location);
    ASSERT_FALSE(eml.isEmpty());
    const QString second = PathOf(QStringLiteral("walked.eml"));
    ASSERT_TRUE(QFile::copy(eml, second));
    // In an export run the gate decides for each record; a refused one builds and shows nothing.
    CExportSetup setup;
    setup.m_settings.m_strOutputFolder = PathOf(QStringLiteral("out")) + QLatin1Char('/');
    // A filter that refuses every record, so all three events are counted as left out, none is
    // saved, and nothing reaches the preview.
    setup.m_filter = [](const QString&, const QString&, const QString&, const QDateTime&, const QString&) {
        return false;
    };
    const CExportCounts counts = engine.RunExport(setup, {engine.TreeItemOfFolderPath(kCalendarPath)});
    EXPECT_EQ(counts.m_nLeftOut, 3);
    EXPECT_EQ(counts.m_nSaved, 0);
    EXPECT_TRUE(m_preview.m_calls.isEmpty());

    const QList<QJsonObject> summaries = ParseMessageFiles({first, second});
    ASSERT_EQ(summaries.size(), 2);
    EXPECT_EQ(summaries[0][QLatin1String("subject")].toString(), QStringLiteral("Two"));
    EXPECT_EQ(summaries[1][QLatin1String("subject")].toString(), QStringLiteral("One"));
}

// For contacts, tasks and notes, records 1 and 2 share a modification date. Opening with that date
// as the key must make record 1 current and build its message.
TEST_F(ItemPreview, SelectionByIdMakesTheFirstRecordWithTheKeyCurrentForEveryKind)
{
    QList<OlmItemXml::Contact> contacts;
    QList<OlmItemXml::Task> tasks;
    QList<OlmItemXml::Note> notes;
    // Since the last two records share a date, the subject of the built message, "Second" or
    // "Second twin", tells which was picked.
    const char* const names[] = {"First", "Second", "Second twin"};
    const char* const modDates[] = {"2011-07-01T08:00:00", "2011-07-02T09:00:00", "2011-07-02T09:00:00"};
    for (int i = 0; i < 3; ++i) {
        OlmItemXml::Contact contact = OlmItemXml::SampleContact();
        contact.displayName = QString::fromLatin1(names[i]);
        contact.modDate = QString::fromLatin1(modDates[i]);
        contacts << contact;
        OlmItemXml::Task task = OlmItemXml::SampleTask();
        task.name = QString::fromLatin1(names[i]);
        task.modDate = QString::fromLatin1(modDates[i]);
        tasks << task;
        OlmItemXml::Note note = OlmItemXml::SampleNote();
        note.title = QString::fromLatin1(names[i]);
        note.modDate = QString::fromLatin1(modDates[i]);
        notes << note;
    }
    const QString contactsFile = QStringLiteral("Local/Address Book/Contacts.xml");
    const QString tasksFile = QStringLiteral("Local/Tasks/Tasks.xml");
    const QString notesFile = QStringLiteral("Local/Notes/Notes.xml");
    COlmEngine& engine = OpenItemsForPreview({{contactsFile, OlmItemXml::ContactsXml(contacts)},
                                              {tasksFile, OlmItemXml::TasksXml(tasks)},
                                              {notesFile, OlmItemXml::NotesXml(notes)}});
    // No grid means no preview calls; with selection by id on, the record is chosen by
    // m_strCurItemId.
    engine.m_pListGrid = nullptr;
    engine.m_bSelectById = true;

    struct Case
    {
        QString file;
        QString folder;
        int kind;
    };
    const Case cases[] = {
        {contactsFile, QStringLiteral("local\\address book\\"), ItemKindContacts},
        {tasksFile, QStringLiteral("local\\tasks\\"), ItemKindTasks},
        {notesFile, QStringLiteral("local\\notes\\"), ItemKindNotes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        COlmFolderEntry* folder = engine.m_folderIndex.Find(engine.TreeItemOfFolderPath(c.folder));
        ASSERT_TRUE(folder);
        const COlmItemLocation location{OffsetOf(c.file), folder};
        // The keys are the record's date text as the engine keeps it, read from the file first.
        ASSERT_TRUE(engine.ParseItemAt(COlmEngine::ScratchFolderPath(), location.m_offset));
        // Record 1's date, which record 2 shares.
        const QString second = c.kind == ItemKindContacts ? engine.m_contacts.value(1).ModDate
                               : c.kind == ItemKindTasks  ? engine.m_tasks.value(1).ModDate
                                                          : engine.m_notes.value(1).ModDate;
        ASSERT_FALSE(second.isEmpty());

        engine.m_strCurItemId = second;
        // A marker value that shows whether the open overwrote the status text.
        engine.m_status.Text = QStringLiteral("before");
        const QString eml = engine.OpenItem(0, location);
        ASSERT_FALSE(eml.isEmpty());
        EXPECT_EQ(engine.m_reader.m_nKind, c.kind);
        EXPECT_EQ(ParseMessageFile(eml)[QLatin1String("subject")].toString(), QStringLiteral("Second"))
            << "of two records with the key, the first";
        // Only a task writes its list text into the status. Contacts and notes leave the marker.
        if (c.kind == ItemKindTasks)
            EXPECT_EQ(engine.m_status.Text, engine.m_tasks[1].FormatTaskItemList());
        else
            EXPECT_EQ(engine.m_status.Text, QStringLiteral("before"));

        // A key that no record has leaves the record the file left current, and the status text.
        engine.m_strCurItemId = QStringLiteral("2000-01-01 00:00:00");
        EXPECT_FALSE(engine.OpenItem(0, location).isEmpty());
        EXPECT_EQ(engine.m_status.Text,
                  c.kind == ItemKindTasks ? engine.m_tasks[1].FormatTaskItemList() : QStringLiteral("before"));
    }
    EXPECT_TRUE(m_preview.m_calls.isEmpty()) << "no grid: no preview";
}

TEST_F(ItemPreview, KitZipPathOpensItemsAndTheirAttachmentsByEntryIndex)
{
    OlmItemXml::Mail mail = OlmItemXml::SampleMail();
    // The attachment's raw bytes, compared byte for byte after parsing; sizeof minus one leaves
    // out the terminating zero.
    static const char kSheet[] = "PK\x03\x04 a spreadsheet";
    const QByteArray sheet(kSheet, sizeof kSheet - 1);
    // The archive is opened by hand rather than through OpenItems so the flag and the preview hook
    // are set before scanning.
    m_archive = std::make_unique<OpenedArchive>(PathOf(QStringLiteral("work/")));
    m_archive->engine->m_bUseCkZip = true;
    m_archive->engine->Hooks().preview = &m_preview;
    ASSERT_TRUE(m_archive->Open(WriteFile(
        QStringLiteral("kit.olm"),
        OlmZipWriter::Build({}, {{InboxMail(0), OlmItemXml::MailXml(mail)}, {mail.attachments[0].url, sheet}}))));
    ASSERT_TRUE(m_archive->engine->ScanArchive(&m_archive->tree, false));
    // In this archive the folder path starts with com.microsoft.__messages, not local.
    ASSERT_EQ(List(QStringLiteral("com.microsoft.__messages\\inbox\\")).RowCount(), 1);

    const QString eml = OpenRow(0);
    ASSERT_FALSE(eml.isEmpty());
    EXPECT_EQ(m_preview.m_attachments, QStringList{mail.attachments[0].name});
    // No attachment failed to load through this zip path.
    EXPECT_TRUE(Engine().m_failedAttachments.isEmpty());
    EXPECT_EQ(PythonMimeParser::PartData(PythonMimeParser::PartNamed(ParseMessageFile(eml), mail.attachments[0].name)),
              sheet);
}

// A time is shifted by the UTC offset written in the zone name, and the date moves with it: +05:30
// turns 22:45:10 into 04:15:10 of the next day. An empty zone, a zone without an offset, an empty
// time or an unreadable time leaves the text unchanged.
TEST(ItemPreviewText, ZonedTimesShiftByTheOffsetTheZoneNames)
{
    struct Case
    {
        const char* zone;
        const char* time;
        const char* shown;
    };
    const Case cases[] = {
        {"(UTC+05:30) Chennai, Kolkata", "2011-07-08 22:45:10", "2011-07-09 04:15:10"}, // the date moves too
        {"(UTC-03:30) Newfoundland", "2011-07-08 01:10:00", "2011-07-07 21:40:00"},
        {"(UTC-05:00) Eastern Time (US & Canada)", "2011-12-31 23:00:00", "2011-12-31 18:00:00"},
        {"", "2011-07-08 22:45:10", "2011-07-08 22:45:10"},
        {"Europe/Berlin", "2011-07-08 22:45:10", "2011-07-08 22:45:10"}, // names no offset
        {"(UTC+01:00)", "", ""},
        {"(UTC+01:00)", "not a time", "not a time"},
    };
    for (const Case& c : cases) {
        CCalendarEventRecord event;
        event.TimeZone = QString::fromLatin1(c.zone);
        EXPECT_EQ(FormatZonedTime(event, QString::fromLatin1(c.time)), QString::fromLatin1(c.shown)) << c.zone;
    }
}

// Calendar details are one CRLF line per field in a fixed order. The start time is shifted by the
// zone's offset, 14:00 at UTC-05:00 becoming 09:00, and flags are shown as Yes or No.
TEST(ItemPreviewText, CalendarAndTaskDetails)
{
    CCalendarEventRecord event;
    event.StartTime = QStringLiteral("2011-07-08 14:00:00");
    event.TimeZone = QStringLiteral("(UTC-05:00) Eastern Time");
    event.AttendeeList = QStringLiteral("Bob Baker<bob@example.com>");
    // The flags hold numbers in exponent form: 1E0 is shown as Yes and 0E0 as No.
    event.IsAllDayEvent = QStringLiteral("1E0");
    event.IsRecurring = QStringLiteral("0E0");
    EXPECT_EQ(FormatCalendarText(event),
              Line("START TIME", QStringLiteral("2011-07-08 09:00:00")) + Line("TIME ZONE", event.TimeZone) +
                  Line("ALL ATTENDIES", event.AttendeeList) + Line("ALL DAY EVENT", QStringLiteral("Yes")) +
                  Line("PRIVATE EVENT", QStringLiteral("Yes")) + Line("RECURRING EVENT", QStringLiteral("No")));
    EXPECT_EQ(GetYesNoText(QStringLiteral("0")), QStringLiteral("No"));
    EXPECT_EQ(GetYesNoText(QStringLiteral("1")), QStringLiteral("Yes"));

    CTaskRecord task;
    // An empty task gives no lines at all, and setting only the due date gives just that line.
    EXPECT_TRUE(FormatTaskText(task).isEmpty());
    task.DueDateTime = QStringLiteral("2011-07-08 17:00:00");
    EXPECT_EQ(FormatTaskText(task), Line("DUE DATE", task.DueDateTime));
}

// Contacts saved together share their date: a card's keys name its contact by the name as well.
// The properties are the fields of the item the keys name, read from its file again.
TEST_F(ItemPreview, ACardsKeysFindItsContactAndThePropertiesAreThoseOfTheKeyedItem)
{
    // The second contact is a copy of the first, so both share a date. Only the names differ, and
    // the display name as second key tells them apart.
    OlmItemXml::Contact ann = OlmItemXml::SampleContact();
    ann.displayName = QStringLiteral("Ann Lee");
    OlmItemXml::Contact ben = ann;
    ben.displayName = QStringLiteral("Ben Ode");
    ben.firstName = QStringLiteral("Ben");
    const QString contactsFile = QStringLiteral("Local/Address Book/Contacts.xml");
    const OlmItemXml::Mail mail = OlmItemXml::SampleMail();
    COlmEngine& engine = OpenItemsForPreview(
        {{InboxMail(0), OlmItemXml::MailXml(mail)}, {contactsFile, OlmItemXml::ContactsXml({ann, ben})}});
    List(QStringLiteral("local\\address book\\"));
    COlmFolderEntry* contacts =
        engine.m_folderIndex.Find(engine.TreeItemOfFolderPath(QStringLiteral("local\\address book\\")));
    ASSERT_TRUE(contacts);
    const COlmItemLocation location{OffsetOf(contactsFile), contacts};
    const QString modDate = QStringLiteral("2011-06-21 23:48:10");

    m_preview.m_strItemKey = modDate;
    m_preview.m_strItemKey2 = ben.displayName;
    // A stale details text that the open must replace with the keyed contact's fields.
    m_preview.m_strDetails = QStringLiteral("the text of the item shown before");
    const QString eml = engine.OpenItem(11, location);
    ASSERT_FALSE(eml.isEmpty());
    EXPECT_EQ(ParseMessageFile(eml)[QLatin1String("subject")].toString(), ben.displayName);
    EXPECT_EQ(m_preview.m_strDetails, engine.m_contacts.value(1).FormatText())
        << "the contact's fields beside its page";

    // True when any property has both the given element name and the given value.
    const auto has = [](const CItemProperties& properties, const char* element, const QString& value) {
        return std::any_of(properties.begin(), properties.end(), [&](const CItemProperty& property) {
            return property.element == QLatin1String(element) && property.value == value;
        });
    };
    // The properties are read again from the file by location and both keys. They belong to the
    // keyed contact only, so the other contact's name is absent.
    const CItemProperties contact = engine.ReadItemProperties(location, modDate, ben.displayName);
    EXPECT_TRUE(has(contact, "OPFContactCopyDisplayName", ben.displayName));
    EXPECT_TRUE(has(contact, "OPFContactCopyFirstName", ben.firstName));
    EXPECT_TRUE(has(contact, "OPFContactCopyEmailAddressList", QStringLiteral("erin@evans.example")));
    EXPECT_FALSE(has(contact, "OPFContactCopyDisplayName", ann.displayName));

    ASSERT_EQ(List(kInboxPath).RowCount(), 1);
    const std::optional<COlmItemLocation> mailLocation = engine.ItemLocationOfRow(m_grid->Row(0));
    ASSERT_TRUE(mailLocation);
    // A mail needs no keys, and none of the properties read for it has an empty value.
    const CItemProperties fields = engine.ReadItemProperties(*mailLocation, QString(), QString());
    EXPECT_TRUE(has(fields, "OPFMessageCopySubject", mail.subject));
    EXPECT_TRUE(std::none_of(fields.begin(), fields.end(), [](const CItemProperty& p) { return p.value.isEmpty(); }));
    EXPECT_TRUE(engine.ReadItemProperties(COlmItemLocation{1, contacts}, modDate, QString()).isEmpty())
        << "no entry at that offset";
    // Reading properties leaves the reader's kind at mail.
    EXPECT_EQ(engine.m_reader.m_nKind, ItemKindMail);
}
