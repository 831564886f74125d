/*
 * Tests how archive entry names are filed into folders. ClassifyEntryName maps one name to an
 * indexed flag, a lower-cased backslash folder path, a kind text, an attachment flag and, for
 * attachments only, the lower-cased entry name. CEntryClassifier classifies raw bytes, may keep
 * state between calls, and is checked against ClassifyEntryName for every ordered pair of names.
 * The FolderIndex fixture writes an archive in memory with OlmZipWriter and opens it. The engine's
 * folder paths, keys and per-folder offset, flag and name lists are then compared with the layout
 * the writer reports, including after a stop in the middle of the index pass.
 */
#include "CEntryClassifier.h"
#include "EngineTestSupport.h"
#include "EntryClassification.h"
#include "FolderPathText.h"

namespace {

class FolderIndex : public EngineTest
{
protected:
    // When a layout is passed, Build fills it with what it wrote, such as each entry's local
    // header offset, so a test can compare the engine's lists with real offsets.
    std::unique_ptr<OpenedArchive> Scanned(const QList<OlmZipItem>& items, OlmZipLayout* layout = nullptr)
    {
        return OpenArchiveBytes(OlmZipWriter::Build({}, items, layout));
    }
};

} // namespace

TEST(EntryClassification, FilesEntriesByTheirPath)
{
    struct Case
    {
        const char* name;
        bool indexed;
        const char* folder;
        const char* kind;
        bool attachment;
    };
    // The expected results show these rules: the messages word is dropped from the folder path,
    // and so is the attachments word under a message folder. "Deleted Items" becomes "deleted
    // items_olm", and a trailing digit follows the suffix. A messages word with no folder before
    // it is not indexed. "Kontakte" still gets the kind "address book", matching its Contacts.xml
    // file. Under Address Book the attachments word stays in the path. A folder entry under
    // messages is indexed, while "Local/Tasks/" is not.
    const Case cases[] = {
        {"Local/com.microsoft.__Messages/Inbox/message_1.xml", true, "local\\inbox\\", "", false},
        {"Local/com.microsoft.__Messages/Inbox/com.microsoft.__Attachments/a.pdf", true, "local\\inbox\\", "", true},
        {"Local/com.microsoft.__Messages/Deleted Items/m.xml", true, "local\\deleted items_olm\\", "", false},
        {"Local/com.microsoft.__Messages/Deleted Items2/m.xml", true, "local\\deleted items_olm2\\", "", false},
        {"com.microsoft.__Messages/m.xml", false, "", "", false},
        {"Local/Address Book/contacts.xml", true, "local\\address book\\", "address book", false},
        {"Local/Calendar/calendar.xml", true, "local\\calendar\\", "calendar", false},
        {"Local/Calendars/x/calendar.xml", false, "", "", false},
        {"Local/readme.txt", false, "", "", false},
        {"Accounts/Ann/Tasks/Tasks.xml", true, "accounts\\ann\\tasks\\", "tasks", false},
        {"Local/Notes/notes.xml", true, "local\\notes\\", "notes", false},
        {"Accounts/Ann/Kontakte/Contacts.xml", true, "accounts\\ann\\kontakte\\", "address book", false},
        {"Local/Address Book/com.microsoft.__Attachments/photo", true,
         "local\\address book\\com.microsoft.__attachments\\", "address book", true},
        {"Local/com.microsoft.__Messages/Inbox/", true, "local\\inbox\\", "", false}, // a folder entry
        {"Local/com.microsoft.__Messages/", true, "local\\", "", false},
        {"Local/Tasks/", false, "", "", false},
        {"Accounts/Jürgen Müller/com.microsoft.__Messages/Posteingang/m.xml", true,
         "accounts\\jürgen müller\\posteingang\\", "", false},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        const EntryClassification found = ClassifyEntryName(name);
        EXPECT_EQ(found.indexed, c.indexed);
        EXPECT_EQ(found.folderPath, QString::fromUtf8(c.folder));
        EXPECT_EQ(found.kindText, QString::fromUtf8(c.kind));
        EXPECT_EQ(found.attachment, c.attachment);
        // The entry name is filled only for attachments, as the whole name lower-cased; every
        // other entry expects an empty string.
        EXPECT_EQ(found.entryName, c.attachment ? name.toLower() : QString());
    }
}

TEST(EntryClassification, RawNamesFileAsTheirTextsWhateverCameBefore)
{
    // Names whose file name or folder could make a folder's result wrong for them: text that
    // lower-cases into the layout's words, "\", zero bytes, broken UTF-8 and surrogate pairs.
    const QByteArray inbox("Local/com.microsoft.__Messages/Inbox/");
    const QByteArray attachments = inbox + "com.microsoft.__Attachments/";
    // The zero-byte name is built with an explicit size of 40 so the zero and the text after it
    // stay in the bytes.
    QList<QByteArray> names = {
        inbox + "message_00000.xml",
        inbox + "MESSAGE_00001.XML",
        attachments + "<id$1@example.com>_0000",
        attachments + "OTHER@X_0001",
        inbox,
        inbox + "x\\y.xml",
        inbox + "com.microsoft.__Attachments_x.xml",
        inbox + "COM.MICROSOFT.__MESSAGES.xml",
        inbox + "com.m\xC4\xB0"
                "crosoft.__attachments",
        inbox + QByteArray("m.xml\0junk/com.microsoft.__Attachments/a", 40),
        "Local/com.microsoft.__Messages/Deleted Items/m.xml",
        "Local/com.microsoft.__Messages/Deleted Items/com.microsoft.__Attachments/a_0000",
        "com.microsoft.__Messages/m.xml",
        "xcom.microsoft.__Messages/m.xml",
        "Local/com.microsoft.__Messages/\xC3\x9C"
        "bersicht/m.xml",
        "Local/com.microsoft.__Messages/\xC4\xB0nbox/m.xml",
        "Local/com.microsoft.__Messages/\xE2\x84\xAA/m.xml",
        "Local/com.microsoft.__Messages/\xF0\x9F\x93\x81/m.xml",
        "Local/com.microsoft.__Messages/\xF0\x9F\x93\x81/com.microsoft.__Attachments/A_0000",
        "Local/com.microsoft.__Messages/\xC4\xB0\xF0\x9F\x93\x81/m.xml",
        "Local/com.microsoft.__Messages/\xC4\xB0\xF0\x9F\x93\x81/com.microsoft.__Attachments/C_0000",
        "Local/com.microsoft.__Messages/\xE4\xB8/m.xml",
        "Local/com.microsoft.__Messages/\xE4\xB8/com.microsoft.__Attachments/B_0000",
        "Local/Address Book/Contacts.xml",
        "Local/Calendar/Calendar.xml",
        "Local/Calendars/x/calendar.xml",
        "Local/readme.txt",
    };
    // The layout's words in a file name at every place in a word of eight bytes: a message
    // folder's file named like the attachments word is no message of that folder.
    for (int shift = 0; shift < 9; ++shift) {
        // For example, shift 3 gives "xxxcom.microsoft.__attachments.xml" directly in inbox, whose
        // expected result comes from ClassifyEntryName like every other name.
        names << inbox + QByteArray(shift, 'x') + "com.microsoft.__attachments.xml";
        names << attachments + QByteArray(shift, 'y') + "COM.MICROSOFT.__MESSAGES";
    }
    // Every name after every other, in both encodings, so that each meets the kept folders of the
    // others.
    CEntryClassifier classifier;
    // With utf8 false, the reference decodes the bytes as Latin-1, so each name is also checked as
    // 8-bit text.
    for (bool utf8 : {true, false}) {
        for (const QByteArray& before : names) {
            for (const QByteArray& name : names) {
                // Classifying another name first leaves whatever the classifier keeps from that
                // call, so the next result must not depend on which name came before.
                classifier.Classify(before, utf8);
                // The same name is classified twice in a row, so a result reused from the previous
                // identical call must match as well.
                for (int twice = 0; twice < 2; ++twice) {
                    // got is a reference returned by Classify, so it is read in full before the
                    // next Classify call.
                    const EntryClassification& got = classifier.Classify(name, utf8);
                    // The reference text stops at the first zero byte. For example,
                    // ".../Inbox/m.xml\0junk/..." must classify like ".../Inbox/m.xml".
                    const QByteArray text = name.left(name.indexOf('\0') < 0 ? name.size() : name.indexOf('\0'));
                    const EntryClassification want =
                        ClassifyEntryName(utf8 ? QString::fromUtf8(text) : QString::fromLatin1(text));
                    SCOPED_TRACE(before.toStdString() + " then " + name.toStdString());
                    EXPECT_EQ(got.indexed, want.indexed);
                    EXPECT_EQ(got.folderPath, want.folderPath);
                    EXPECT_EQ(got.kindText, want.kindText);
                    EXPECT_EQ(got.attachment, want.attachment);
                    EXPECT_EQ(got.entryName, want.entryName);
                }
            }
        }
    }
}

// The folder part runs up to and including the last backslash; a name with no backslash, or an
// empty one, gives an empty string.
TEST(FolderPathText, GetFolderPartCutsAfterTheLastBackslash)
{
    EXPECT_EQ(GetFolderPart(QStringLiteral("local\\inbox\\m.xml")), QStringLiteral("local\\inbox\\"));
    EXPECT_EQ(GetFolderPart(QStringLiteral("local\\inbox\\")), QStringLiteral("local\\inbox\\"));
    EXPECT_EQ(GetFolderPart(QStringLiteral("m.xml")), QString());
    EXPECT_EQ(GetFolderPart(QString()), QString());
}

// Two messages and one attachment in the same folder are filed in file order into one folder
// entry, whose lists run in parallel by position.
TEST_F(FolderIndex, MessagesAndTheirAttachmentShareOneFolderInFileOrder)
{
    OlmZipLayout layout;
    auto archive =
        Scanned({{QStringLiteral("Local/com.microsoft.__Messages/Inbox/message_1.xml"), "<emails/>"},
                 {QStringLiteral("Local/com.microsoft.__Messages/Inbox/message_2.xml"), "<emails/>"},
                 {QStringLiteral("Local/com.microsoft.__Messages/Inbox/com.microsoft.__Attachments/ID_0000"), "data"}},
                &layout);
    COlmEngine& engine = *archive->engine;
    ASSERT_EQ(engine.m_folderPaths, QStringList{QStringLiteral("local\\inbox\\")});
    ASSERT_EQ(engine.m_folderIndex.Count(), 1);
    const COlmFolderEntry& folder = engine.m_folderIndex.At(0);
    // The folder's key matches the key recorded at the same position as its path in m_folderPaths.
    EXPECT_EQ(folder.m_key, engine.m_folderKeys[0]);
    EXPECT_EQ(folder.m_offsets, (QList<qint64>{layout.entries[0].localHeaderOffset, layout.entries[1].localHeaderOffset,
                                               layout.entries[2].localHeaderOffset}));
    // Only the attachment is flagged and given an entry name, its full path lower-cased; no entry
    // here gets a second name.
    EXPECT_EQ(folder.m_attachmentFlags, (QList<quint32>{0, 0, 1}));
    EXPECT_EQ(
        folder.m_entryNames,
        (QStringList{QString(), QString(),
                     QStringLiteral("local/com.microsoft.__messages/inbox/com.microsoft.__attachments/id_0000")}));
    EXPECT_EQ(folder.m_secondNames, (QStringList{QString(), QString(), QString()}));
}

// The folder and messages words differ only in case between the two names, yet both entries land
// in one folder.
TEST_F(FolderIndex, NamesThatDifferOnlyInCaseShareAFolder)
{
    auto archive = Scanned({{QStringLiteral("Local/com.microsoft.__Messages/INBOX/a.xml"), "a"},
                            {QStringLiteral("local/com.microsoft.__messages/inbox/b.xml"), "b"}});
    EXPECT_EQ(archive->engine->m_folderPaths.size(), 1);
    EXPECT_EQ(archive->engine->m_folderIndex.At(0).Count(), 2);
}

// Every fixture entry that ClassifyEntryName indexes must be found at its local header offset in
// the folder for its path, with a matching attachment flag. Summing all folders must give exactly
// that count, so no extra entry is filed.
TEST_F(FolderIndex, TheDefaultArchiveFilesEveryKnownEntry)
{
    OlmFixtureBuilder builder;
    auto archive = OpenArchiveBytes(builder.Build());
    COlmEngine& engine = *archive->engine;
    int expected = 0;
    for (const OlmFixtureEntry& entry : builder.Layout().entries) {
        const EntryClassification found = ClassifyEntryName(entry.name);
        if (!found.indexed)
            continue;
        ++expected;
        // The folder index is searched by tree item, so the path is first turned into its key.
        const COlmFolderEntry* folder = engine.m_folderIndex.Find(engine.TreeItemOfFolderPath(found.folderPath));
        ASSERT_NE(folder, nullptr) << entry.name.toStdString();
        const qsizetype at = folder->m_offsets.indexOf(entry.localHeaderOffset);
        ASSERT_GE(at, 0) << entry.name.toStdString();
        EXPECT_EQ(folder->m_attachmentFlags[at], found.attachment ? 1u : 0u);
    }
    qsizetype filed = 0;
    for (qsizetype i = 0; i < engine.m_folderIndex.Count(); ++i)
        filed += engine.m_folderIndex.At(i).Count();
    EXPECT_EQ(filed, expected);
    // Folder paths keep non-ASCII letters and parentheses, lower-cased.
    EXPECT_TRUE(engine.m_folderPaths.contains(QStringLiteral("accounts\\jürgen müller (work)\\inbox\\")));
    EXPECT_TRUE(
        engine.m_folderPaths.contains(QStringLiteral("accounts\\jürgen müller (work)\\calendar\\work calendar\\")));
}

// Path-to-key and key-to-path lookups must round-trip. The expected kinds differ by place:
// "address book\" expects 1 but "local\address book\" expects 0.
TEST_F(FolderIndex, KeyAndPathLookUpsAndFolderKinds)
{
    auto archive = Scanned({{QStringLiteral("Address Book/contacts.xml"), "c"},
                            {QStringLiteral("Local/Address Book/contacts.xml"), "c"},
                            {QStringLiteral("Tasks/tasks.xml"), "t"},
                            {QStringLiteral("Notes/notes.xml"), "n"},
                            {QStringLiteral("Calendar/calendar.xml"), "e"}});
    COlmEngine& engine = *archive->engine;
    struct Case
    {
        const char* path;
        int kind;
    };
    const Case cases[] = {
        {"address book\\", 1}, {"local\\address book\\", 0}, {"tasks\\", 3}, {"notes\\", 4}, {"calendar\\", 2}};
    for (const Case& c : cases) {
        const TreeItem key = engine.TreeItemOfFolderPath(QString::fromUtf8(c.path));
        ASSERT_NE(key, 0u) << c.path;
        EXPECT_EQ(engine.FolderPathOfTreeItem(key), QString::fromUtf8(c.path));
        EXPECT_EQ(engine.GetFolderKindOfKey(key), c.kind) << c.path;
    }
    // An unknown key gives an empty path and an unknown path gives key 0.
    EXPECT_EQ(engine.FolderPathOfTreeItem(9999), QString());
    EXPECT_EQ(engine.TreeItemOfFolderPath(QStringLiteral("nowhere\\")), 0u);
    EXPECT_EQ(engine.TreeItemOfFolderPath(QStringLiteral("TASKS\\")), 0u); // exact comparison
}

TEST_F(FolderIndex, StopDuringTheIndexPassKeepsWhatWasFiled)
{
    // With false passed here, the test itself points the engine at the tree and calls ScanRecords,
    // so the index pass can then run alone under StopAtCall.
    auto archive =
        OpenArchiveBytes(OlmZipWriter::Build({}, {{QStringLiteral("Local/com.microsoft.__Messages/Inbox/1.xml"), "1"},
                                                  {QStringLiteral("Local/com.microsoft.__Messages/Inbox/2.xml"), "2"},
                                                  {QStringLiteral("Local/com.microsoft.__Messages/Inbox/3.xml"), "3"}}),
                         false);
    COlmEngine& engine = *archive->engine;
    engine.m_pTree = &archive->tree;
    ASSERT_TRUE(engine.ScanRecords());
    StopAtCall stop{0, 4}; // the pass's first call, then one per entry: stop before the third
    stop.Attach(engine);
    // A stopped pass reports false, yet the two entries filed before the stop remain in the one
    // folder.
    EXPECT_FALSE(engine.IndexEntries(COlmEngine::ScratchFolderPath()));
    ASSERT_EQ(engine.m_folderIndex.Count(), 1);
    EXPECT_EQ(engine.m_folderIndex.At(0).Count(), 2);
}
