/*
 * Tests the engine's kit ZIP path: a classifier that turns an archive entry name into a folder
 * path and an attachment flag, and a scan, switched on by m_bUseCkZip, that files entries into
 * folders by their index in the archive rather than by a local header offset. The fixture opens an
 * archive with the switch set, runs the scan and lists folders through the listing helpers it
 * inherits. One test compares the kit's inbox subjects with those the engine's own scan gives on
 * the same bytes. Others extract one entry by index into a file the engine names, and check how a
 * missing central directory and a stop from the pump end the scan.
 */
#include "ItemGridRow.h"
#include "KitZipEntryClassification.h"
#include "ListingTestSupport.h"

#include <QFileInfo>

namespace {

// Each OpenWithKit call replaces the archive held in m_archive, so KitScan, Subjects and List
// always act on the latest one opened.
class KitZipPath : public ListingTest
{
protected:
    // An engine with the kit ZIP switch set, on the bytes.
    OpenedArchive& OpenWithKit(const QByteArray& bytes)
    {
        // The switch and the list view are set before Open, so the open already runs with the kit
        // switch. The test below expects the engine's own archive file to stay closed afterwards.
        m_archive = std::make_unique<OpenedArchive>(PathOf(QStringLiteral("work/")));
        m_archive->engine->m_bUseCkZip = true;
        m_archive->engine->m_pListView = &m_view;
        // EXPECT rather than ASSERT, so the reference is still returned when the open fails and
        // the caller's own checks report the failure.
        EXPECT_TRUE(m_archive->Open(WriteFile(QStringLiteral("kit.olm"), bytes)));
        return *m_archive;
    }

    // The scan the main frame runs first: the kit path when its switch is set.
    static bool KitScan(OpenedArchive& archive) { return bool(archive.engine->ScanArchive(&archive.tree, false)); }

    QStringList Subjects(const QString& folderPath)
    {
        // The subjects are sorted so that comparisons ignore row order. The kit files the inboxes
        // of several accounts into one folder, and the own scan lists them in other folders and
        // another order.
        const CMemoryGrid& grid = List(folderPath);
        QStringList subjects;
        for (int i = 0; i < grid.RowCount(); ++i)
            subjects.append(grid.Text(i, kCellSubject));
        subjects.sort();
        return subjects;
    }
};

} // namespace

// Folder paths come out lower-cased, with backslashes, and starting at the messages level or at
// the kind word. Deleted Items gets an "_olm" suffix. "Calendars" and "Kontakte" are not filed. A
// null folder means the name is not indexed at all.
TEST(KitZipEntryClassification, FoldersStartAtTheMessagesLevelOrTheKindWord)
{
    struct Case
    {
        const char* name;
        const char* folder; // null: not filed
        bool attachment;
    };
    const Case cases[] = {
        {"Local/com.microsoft.__Messages/Inbox/message_00000.xml", "com.microsoft.__messages\\inbox\\", false},
        {"Accounts/A/com.microsoft.__Messages/Inbox/com.microsoft.__Attachments/id$x@y_0000",
         "com.microsoft.__messages\\inbox\\", true},
        {"Local/com.microsoft.__Messages/Deleted Items/message_00000.xml",
         "com.microsoft.__messages\\deleted items_olm\\", false},
        {"Accounts/A/Calendar/Work Calendar/Calendar.xml", "calendar\\work calendar\\", false},
        {"Local/Calendars/Holidays/Calendar.xml", nullptr, false},
        {"Local/Address Book/Contacts.xml", "address book\\", false},
        {"Local/Tasks/Tasks.xml", "tasks\\", false},
        {"Local/Notes/Notes.xml", "notes\\", false},
        {"Accounts/A/Kontakte/Contacts.xml", nullptr, false},
        {"Categories.xml", nullptr, false},
    };
    for (const Case& c : cases) {
        const EntryClassification found = ClassifyKitZipEntryName(QString::fromUtf8(c.name));
        EXPECT_EQ(found.indexed, c.folder != nullptr) << c.name;
        if (c.folder) {
            EXPECT_EQ(found.folderPath, QString::fromUtf8(c.folder)) << c.name;
            EXPECT_EQ(found.attachment, c.attachment) << c.name;
            // Only attachment entries keep their full name, lower-cased. Item entries leave
            // entryName empty.
            EXPECT_EQ(found.entryName, c.attachment ? QString::fromUtf8(c.name).toLower() : QString()) << c.name;
            EXPECT_TRUE(found.kindText.isEmpty());
        }
    }
}

TEST_F(KitZipPath, TheKitScanFilesEntriesByIndexAndListingsReadThemThroughTheKit)
{
    OlmFixtureBuilder builder;
    const QByteArray bytes = builder.Build();
    COlmEngine& engine = *OpenWithKit(bytes).engine;
    EXPECT_FALSE(engine.m_archiveFile.IsOpen()); // the kit reads the archive itself
    ASSERT_TRUE(KitScan(*m_archive));
    // The kit path records no local header offsets. Its m_offsets hold entry indexes, which the
    // loop below uses directly as indexes into the builder's layout.
    EXPECT_TRUE(engine.m_localHeaderOffsets.isEmpty());
    const QString inbox = QStringLiteral("com.microsoft.__messages\\inbox\\");
    const QString calendar = QStringLiteral("calendar\\work calendar\\");
    for (const QString& path :
         {inbox, calendar, QStringLiteral("address book\\"), QStringLiteral("tasks\\"), QStringLiteral("notes\\"),
          QStringLiteral("com.microsoft.__messages\\deleted items_olm\\")})
        EXPECT_TRUE(engine.m_folderPaths.contains(path)) << path.toStdString();
    EXPECT_EQ(engine.GetFolderKindOfKey(engine.TreeItemOfFolderPath(calendar)), ItemKindCalendar);

    // The offsets of the kit path are entry indexes.
    const COlmFolderEntry& folder = *engine.m_folderIndex.Find(engine.TreeItemOfFolderPath(inbox));
    for (qsizetype i = 0; i < folder.Count(); ++i) {
        const OlmFixtureEntry& entry = builder.Layout().entries[folder.m_offsets[i]];
        EXPECT_EQ(bool(folder.m_attachmentFlags[i]), entry.name.contains(QLatin1String("__Attachments")));
        EXPECT_EQ(folder.m_secondNames[i], entry.name);
    }

    // The inboxes of every account share one folder here; the own scan keeps them apart.
    QStringList kitSubjects = Subjects(inbox);
    EXPECT_TRUE(ScratchFolderIsGone());
    EXPECT_EQ(List(calendar).RowCount(), OlmFixtureBuilder::Events().size());
    List(QStringLiteral("address book\\"));
    EXPECT_EQ(m_view.m_cardGrid.m_nCardCount, OlmFixtureBuilder::Contacts().size());

    // Reopening the same bytes without the switch uses the engine's own scan. That scan keeps each
    // account's inbox under its own path, so the two lists are joined and sorted before they are
    // compared with the kit's single inbox.
    m_archive = OpenArchiveBytes(bytes);
    QStringList ownSubjects = Subjects(QStringLiteral("local\\inbox\\")) +
                              Subjects(QStringLiteral("accounts\\jürgen müller (work)\\inbox\\"));
    ownSubjects.sort();
    EXPECT_FALSE(kitSubjects.isEmpty());
    EXPECT_EQ(kitSubjects, ownSubjects);
}

TEST_F(KitZipPath, ExtractedFilesAreNamedByTheEngineNotByTheArchive)
{
    const QByteArray data("<notes elementCount=\"0\"/>");
    COlmEngine& engine =
        *OpenWithKit(OlmZipWriter::Build({}, {{QStringLiteral("../../Notes/Notes.xml"), data}})).engine;
    ASSERT_TRUE(KitScan(*m_archive));
    const QString folder = PathOf(QStringLiteral("out/"));
    const QString path = engine.ExtractKitZipEntry(folder, 0);
    EXPECT_TRUE(path.startsWith(folder + QStringLiteral("UnZippFolder/{"))) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), data);
    // The archive holds one entry, so index 1 and index -1 both give an empty path.
    EXPECT_TRUE(engine.ExtractKitZipEntry(folder, 1).isEmpty());
    EXPECT_TRUE(engine.ExtractKitZipEntry(folder, -1).isEmpty());
    EXPECT_TRUE(engine.ExtractKitZipEntry(QString(), 0).isEmpty()); // no folder: nothing is written anywhere
}

TEST_F(KitZipPath, WithoutCentralDirectoryTheKitScanFailsAndAStopKeepsWhatWasFiled)
{
    OlmFixtureBuilder missing(OlmFixtureBuilder::OptionsFor(OlmFixtureVariant::CentralMissing));
    OpenedArchive& archive = OpenWithKit(missing.Build());
    EXPECT_FALSE(KitScan(archive));
    // The failed scan leaves the tree with a single item and files no folder at all.
    EXPECT_EQ(archive.tree.Count(), 1);
    EXPECT_TRUE(archive.engine->m_folderPaths.isEmpty());

    OlmFixtureBuilder builder;
    OpenedArchive& stopped = OpenWithKit(builder.Build());
    StopAtCall pump;
    // The pump stops on its sixth call. The scan keeps what it filed from the first six entries,
    // and its last progress is the integer part of 6 * 100 / entries. For example, with 12 entries
    // that is int(50.0) = 50.
    pump.stopAt = 6;
    pump.Attach(*stopped.engine);
    EXPECT_TRUE(KitScan(stopped)); // a stop still reports success
    EXPECT_EQ(pump.calls, 6);
    qsizetype filed = 0;
    for (qsizetype i = 0; i < stopped.engine->m_folderIndex.Count(); ++i)
        filed += stopped.engine->m_folderIndex.At(i).Count();
    int expected = 0;
    for (int i = 0; i < 6; ++i)
        expected += ClassifyKitZipEntryName(builder.Layout().entries[i].name).indexed;
    EXPECT_EQ(filed, expected);
    EXPECT_GT(filed, 0);
    EXPECT_EQ(stopped.progress.LastPos(), int(6 * 100.0 / builder.Layout().entries.size()));
}
