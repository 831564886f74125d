// Export runs over generated archives: every item kind reaches numbered EML files, one MBOX file
// and a Maildir store that standard readers read back whole; the writer program and the IMAP
// account are in-memory fakes that record what reached them.
#include "CMailStore.h"
#include "CMemoryImapUpload.h"
#include "CMemoryWriterLink.h"
#include "CPdfOutputTarget.h"
#include "ExportTestSupport.h"
#include "FileSizeLimit.h"
#include "FullDisk.h"
#include "MessageFileTest.h"
#include "OutputSpace.h"
#include "TempFolder.h"

#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QtEndian>

#include <algorithm>
#include <tuple>

namespace {

// kInbox and kSent are entry folders inside the generated archive; kInboxPath is how the engine
// names the same inbox folder, lower case with backslashes, as SelectFolder and
// TreeItemOfFolderPath receive it.
const QString kInbox = QStringLiteral("Local/com.microsoft.__Messages/Inbox/");
const QString kInboxPath = QStringLiteral("local\\inbox\\");
const QString kSent = QStringLiteral("Local/com.microsoft.__Messages/Sent Items/");

OlmZipItem MailItem(const QString& folder, int n, const OlmItemXml::Mail& mail)
{
    // The index is zero-padded to five digits: n = 1 gives message_00001.xml, the entry name that
    // the test of borrowed setups later opens by its offset.
    return {folder + QStringLiteral("message_%1.xml").arg(n, 5, 10, QLatin1Char('0')), OlmItemXml::MailXml(mail)};
}

// Mails "m0", "m1", ... from Ann in the inbox.
QList<OlmZipItem> InboxMails(int count)
{
    // Mail i gets the subject "m" followed by i, so InboxMails(3) gives the subjects m0, m1 and
    // m2.
    QList<OlmZipItem> items;
    for (int i = 0; i < count; ++i)
        items << MailItem(kInbox, i,
                          MailFrom(QStringLiteral("Ann"), QStringLiteral("ann@x"), QStringLiteral("m%1").arg(i)));
    return items;
}

QStringList SortedSubjects(const QList<QJsonObject>& summaries)
{
    // Sorted so the comparison does not depend on the order in which the message files were found
    // and parsed.
    QStringList subjects;
    for (const QJsonObject& summary : summaries)
        subjects << summary[QLatin1String("subject")].toString();
    std::sort(subjects.begin(), subjects.end());
    return subjects;
}

QByteArray Utf16Le(const QString& text)
{
    // Two bytes per UTF-16 code unit, low byte first: "A" becomes 41 00. The tests use it to find
    // text inside the status file, which they expect in that encoding.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

// A run through the in-memory writer: into its store (a PST save) or its conversions, with the
// output folder below the test's folder.
CExportSetup MemoryWriterSetup(CMemoryWriterLink& link, bool store, const QString& folder)
{
    // m_bPstSave is set in both cases; only m_bSingleStore tells a save into one store apart from
    // conversions into separate files. The slash is added so the folder is passed in the form the
    // other setups use.
    CExportSetup setup;
    setup.m_pWriterLink = &link;
    setup.m_settings.m_bPstSave = true;
    setup.m_settings.m_bSingleStore = store;
    setup.m_settings.m_strOutputFolder = folder + QLatin1Char('/');
    return setup;
}

// Python's mailbox module splits the MBOX file at its separator lines. A body is decoded only for
// single-part messages, and the number of defects tells whether the reader met anything malformed.
const char* const kReadMbox = R"(
import json, mailbox, sys
out = []
for message in mailbox.mbox(sys.argv[1]):
    body = message.get_payload(decode=True) if not message.is_multipart() else b""
    out.append({"subject": str(message["Subject"]), "from_line": message.get_from(),
                "body": (body or b"").decode("utf-8", "replace"), "defects": len(message.defects)})
print(json.dumps(out))
)";

// Reads the top-level Maildir folder and, when a second argument is given, the subfolder of that
// name. The size of each message is taken from the raw bytes so it can be compared with the size
// of its file.
const char* const kReadMaildir = R"(
import json, mailbox, sys
box = mailbox.Maildir(sys.argv[1], create=False)
def read(folder):
    return [{"subdir": m.get_subdir(), "flags": m.get_flags(), "bytes": len(folder.get_bytes(k)),
             "subject": str(m["Subject"])} for k, m in folder.items()]
print(json.dumps({"folders": sorted(box.list_folders()), "inbox": read(box),
                  "sub": read(box.get_folder(sys.argv[2])) if len(sys.argv) > 2 else []}))
)";

} // namespace

TEST_F(ExportTest, EveryItemOfTheFixtureArchiveBecomesANumberedEmlFileThatParsesClean)
{
    OlmFixtureBuilder builder;
    m_archive = OpenArchiveBytes(builder.Build());
    const QString out = PathOf(QStringLiteral("out")) + QLatin1Char('/');
    CExportSetup setup;
    setup.m_settings.m_strOutputFolder = out;
    // A setup with only an output folder set writes numbered EML files.
    const CExportCounts counts = ExportAll(setup);
    ASSERT_TRUE(RanThrough(counts));

    const QStringList expected = builder.ExportedSubjects();
    EXPECT_EQ(counts.m_nSaved, expected.size());
    EXPECT_EQ(counts.m_nFailed, 0) << counts.m_failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(counts.m_nWarned, 0) << counts.m_failures.join(QLatin1Char('\n')).toStdString();
    const QStringList files = NumberedEmlFiles(out);
    ASSERT_EQ(files.size(), expected.size());
    for (qsizetype i = 0; i < files.size(); ++i)
        EXPECT_EQ(QFileInfo(files[i]).fileName(), QStringLiteral("%1.eml").arg(i + 1));
    // Each file lies in the output folder of its archive folder.
    QStringList subfolders;
    // Every folder path the engine knows is mapped through OutputSubfolderOf below the output
    // folder; each written file must lie in one of these directories.
    for (const QString& folder : Engine().m_folderPaths)
        subfolders << out + CItemExporter::OutputSubfolderOf(folder);
    for (const QString& file : files)
        EXPECT_TRUE(subfolders.contains(QFileInfo(file).path() + QLatin1Char('/'))) << file.toStdString();
    EXPECT_EQ(SortedSubjects(ParseMessageFiles(files)), expected);

    // The status label shows one text per saved item.
    EXPECT_EQ(m_label.texts.size(), expected.size());
    for (const QString& text : m_label.texts)
        EXPECT_TRUE(text.startsWith(QStringLiteral("Saving Folder : "))) << text.toStdString();
}

TEST_F(ExportTest, AnMboxOfTwoFoldersReadsBackWithQuotedFromLinesInTheirMessages)
{
    OlmItemXml::Mail quoting = MailFrom(QStringLiteral("Ann"), QStringLiteral("ann@x"), QStringLiteral("quoting"));
    // One body line begins with "From " and one with ">From". The writer must quote both with one
    // more '>', so a reader does not split the message there, as the checks on the read-back body
    // show.
    quoting.body = QStringLiteral("Hello\r\nFrom here on it is mine.\r\n>From the archive\r\nbye");
    OpenItems({MailItem(kInbox, 0, MailFrom(QStringLiteral("Ann"), QStringLiteral("ann@x"), QStringLiteral("one"))),
               MailItem(kInbox, 1, quoting),
               MailItem(kSent, 0, MailFrom(QStringLiteral("Bob"), QStringLiteral("bob@x"), QStringLiteral("three")))});
    CExportSetup setup;
    setup.m_settings.m_nOutputTarget = CExportSettings::kTargetMbox;
    setup.m_strMboxPath = PathOf(QStringLiteral("all.mbox"));
    const QString mbox = setup.m_strMboxPath;
    const CExportCounts counts = ExportAll(setup);
    ASSERT_TRUE(RanThrough(counts));
    EXPECT_EQ(counts.m_nSaved, 3);

    const QByteArray bytes = ReadWholeFile(mbox);
    // The separator line is the same for every message, so a count of three means one separator
    // per message.
    const QByteArray separator = QByteArrayLiteral("From MAILER-DAEMON Fri Jul  8 12:08:34 2011\n");
    ASSERT_EQ(separator.size(), 44);
    EXPECT_TRUE(bytes.startsWith(separator));
    EXPECT_EQ(bytes.count(separator), 3);
    // Each message before the last ends in CR LF ahead of the next separator, and the last one
    // ends the file with CR LF.
    EXPECT_EQ(bytes.count(QByteArray(QByteArray("\r\n") + separator)), 2) << "CR LF ends every message";
    EXPECT_TRUE(bytes.endsWith("\r\n"));

    const QJsonArray messages = RunPython(QString::fromLatin1(kReadMbox), {mbox}).array();
    ASSERT_EQ(messages.size(), 3);
    QStringList subjects;
    for (const QJsonValue& message : messages) {
        subjects << message[QLatin1String("subject")].toString();
        // Zero defects means the Python reader found nothing malformed in the message.
        EXPECT_EQ(message[QLatin1String("defects")].toInt(), 0);
    }
    EXPECT_EQ(subjects, (QStringList{QStringLiteral("one"), QStringLiteral("quoting"), QStringLiteral("three")}));
    const QString body = messages[1][QLatin1String("body")].toString();
    EXPECT_TRUE(body.contains(QStringLiteral(">From here on it is mine."))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral(">>From the archive"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("bye")));
}

// The total that a save shows from its first item on: an entry that holds many items (contacts,
// calendar, tasks, notes) counts each, a directory entry none, an unreadable entry the one that
// fails.
TEST_F(ExportTest, TheItemsCountedBeforeARunAreTheItemsTheRunCounts)
{
    for (const OlmFixtureVariant variant : OlmFixtureBuilder::AllVariants()) {
        SCOPED_TRACE(OlmFixtureBuilder::VariantName(variant).toStdString());
        OlmFixtureBuilder builder(OlmFixtureBuilder::OptionsFor(variant));
        m_archive = OpenArchiveBytes(builder.Build());
        // m_folderKeys covers every folder of the archive, the same folders ExportAll goes
        // through, so the count made before the run can be compared with what the run counts.
        const std::optional<qint64> items = Engine().CountExportItems(Engine().m_folderKeys);
        ASSERT_TRUE(items);
        CExportSetup setup;
        setup.m_settings.m_strOutputFolder = PathOf(QStringLiteral("out/") + OlmFixtureBuilder::VariantName(variant));
        const CExportCounts counts = ExportAll(setup);
        EXPECT_EQ(*items, counts.Done()) << counts.m_failures.join(QLatin1Char('\n')).toStdString();
        // Only the real layout is expected to match the builder's list of exported subjects as
        // well.
        if (variant == OlmFixtureVariant::RealLayout) {
            EXPECT_EQ(*items, builder.ExportedSubjects().size());
        }
    }
    // Stop ends the count, which then says nothing.
    Engine().Hooks().stop = [] { return true; };
    EXPECT_FALSE(Engine().CountExportItems(Engine().m_folderKeys));
}

TEST_F(ExportTest, AnMboxThatFailsInTheMiddleOfAMessageKeepsTheEarlierMessagesWhole)
{
    QList<OlmZipItem> items;
    for (int i = 0; i < 5; ++i) {
        OlmItemXml::Mail mail = MailFrom(QStringLiteral("Ann"), QStringLiteral("ann@x"), QStringLiteral("m%1").arg(i));
        // Every body begins with a "From " line, so every message needs the same quoting; with
        // subjects of one length the messages also have one length.
        mail.body = QStringLiteral("From me %1\r\n").arg(i);
        items << MailItem(kInbox, i, mail);
    }
    OpenItems(items);
    CExportSetup setup;
    setup.m_settings.m_nOutputTarget = CExportSettings::kTargetMbox;
    setup.m_strMboxPath = PathOf(QStringLiteral("whole.mbox"));
    ASSERT_EQ(ExportAll(setup).m_nSaved, 5);
    // The messages of a run differ only in their generated names, which are all of one length.
    const QByteArray whole = ReadWholeFile(setup.m_strMboxPath);
    const QByteArray separator = QByteArrayLiteral("From MAILER-DAEMON Fri Jul  8 12:08:34 2011\n");
    // Searching from offset 1 skips the separator at 0 and finds the second one; searching after
    // that finds the third. Everything before third is therefore exactly two whole messages.
    const qsizetype third = whole.indexOf(separator, whole.indexOf(separator, 1) + 1);
    const qsizetype fourth = whole.indexOf(separator, third + 1);
    ASSERT_GT(third, 0);
    ASSERT_GT(fourth, third);

    // A size limit that takes two whole messages and half of the third: the third fails with the
    // system's reason at once, and the file that every message goes into takes no more.
    setup.m_strMboxPath = PathOf(QStringLiteral("failing.mbox"));
    CExportCounts counts;
    {
        // The limit lies halfway into the third message: with third at 1000 and fourth at 1500 it
        // is 1250, so writing the third message crosses it. The limit lasts only for this block.
        const FileSizeLimit limit(rlim_t(third + (fourth - third) / 2));
        counts = ExportAll(setup);
    }
    // Two saved and three failed: the third message fails and the two after it are counted without
    // being tried.
    EXPECT_EQ(counts.m_nSaved, 2);
    EXPECT_EQ(counts.m_nFailed, 3);
    // The file is cut back to the end of the second message, so no half-written message stays in
    // it.
    EXPECT_EQ(QFileInfo(setup.m_strMboxPath).size(), third);
    // Two reasons for three failures: the third message's own reason, plus one line that stands
    // for the items that were not tried.
    ASSERT_EQ(counts.m_failures.size(), 2) << counts.m_failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(counts.m_failures[0].endsWith(qt_error_string(EFBIG))) << counts.m_failures[0].toStdString();
    EXPECT_TRUE(counts.m_strBroken.startsWith(QStringLiteral("A file grew larger than the disk allows")))
        << counts.m_strBroken.toStdString();

    const QJsonArray read = RunPython(QString::fromLatin1(kReadMbox), {setup.m_strMboxPath}).array();
    // The reader finds exactly the two whole messages, and the second still has its quoted "From "
    // line.
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[1][QLatin1String("subject")].toString(), QStringLiteral("m1"));
    EXPECT_TRUE(read[1][QLatin1String("body")].toString().startsWith(QStringLiteral(">From me 1\r\n")))
        << read[1][QLatin1String("body")].toString().toStdString();

    // Without an open MBOX file nothing is taken: every item fails and is counted, none is
    // reported saved.
    setup.m_strMboxPath.clear();
    // With the path cleared the run has no MBOX file to write to.
    counts = ExportAll(setup);
    EXPECT_EQ(counts.m_nSaved, 0);
    EXPECT_EQ(counts.m_nFailed, 5);
    EXPECT_TRUE(counts.m_failures.value(0).endsWith(QStringLiteral("no MBOX file is open")))
        << counts.m_failures.value(0).toStdString();
}

// A size limit fails a write the way a full disk does: each message file says why, and none is
// left half written.
TEST_F(ExportTest, MessageFilesThatCannotBeWrittenWholeSayWhyAndLeaveNothing)
{
    OpenItems({MailItem(kInbox, 0, MailFrom(QStringLiteral("Ann"), QStringLiteral("ann@x"), QStringLiteral("a"))),
               MailItem(kInbox, 1, MailFrom(QStringLiteral("Ann"), QStringLiteral("ann@x"), QStringLiteral("b")))});
    CMailStore store;
    ASSERT_TRUE(store.Open(PathOf(QStringLiteral("store")))) << store.LastError().toStdString();
    // The Inbox folder is made in the store up front, so the Maildir run below has somewhere to
    // deliver.
    const QString storeFolder = store.MakeFolder({QStringLiteral("Inbox")});
    ASSERT_FALSE(storeFolder.isEmpty());
    CExportSetup numbered;
    numbered.m_settings.m_strOutputFolder = PathOf(QStringLiteral("eml")) + QLatin1Char('/');
    CExportSetup maildir;
    maildir.m_settings.m_bSingleStore = true;
    // Every tree item is mapped to the same store folder.
    maildir.m_storeFolderOf = [&storeFolder](TreeItem) { return storeFolder; };
    // Each tuple gives a name for the trace, a copy of the setup, and the folder that must be left
    // without files after the run.
    for (const auto& [name, setup, folder] : {std::tuple{"numbered", numbered, PathOf(QStringLiteral("eml"))},
                                              std::tuple{"maildir", maildir, storeFolder}}) {
        SCOPED_TRACE(name);
        CExportCounts counts;
        {
            // A 64-byte limit is smaller than any message, so each of the two items fails on its
            // own write.
            const FileSizeLimit limit(64);
            counts = ExportAll(setup);
        }
        EXPECT_EQ(counts.m_nFailed, 2);
        ASSERT_EQ(counts.m_failures.size(), 2);
        for (const QString& reason : counts.m_failures)
            EXPECT_TRUE(reason.endsWith(qt_error_string(EFBIG))) << reason.toStdString();
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        // The search covers subfolders, which takes in the Maildir's tmp, new and cur folders. The
        // streamed message, and with it the call to next(), is evaluated only when the check
        // fails, so it names the first file left behind.
        EXPECT_FALSE(files.hasNext()) << files.next().toStdString();
    }
}

TEST_F(ExportTest, AMaildirStoreReadsBackEveryItemUnreadByteForByte)
{
    OlmFixtureBuilder builder;
    m_archive = OpenArchiveBytes(builder.Build());
    CMailStore store;
    const QString root = PathOf(QStringLiteral("store"));
    ASSERT_TRUE(store.Open(root)) << store.LastError().toStdString();
    // The dot in the second level's name becomes an underscore in the levels checked below, since
    // a Maildir++ store uses dots to separate folder levels.
    ASSERT_FALSE(store.MakeFolder({QStringLiteral("Archive"), QStringLiteral("2011.06")}).isEmpty());
    ASSERT_FALSE(store.MakeFolder({QStringLiteral("Clients")}).isEmpty());
    const QList<CMailStore::Folder> folders = store.Folders();
    // Four folders: the store's root at index 0, the Archive level made as a parent, its child
    // (whose parentId 1 points back to Archive), and Clients.
    ASSERT_EQ(folders.size(), 4);
    EXPECT_EQ(folders[1].levels, QStringList{QStringLiteral("Archive")});
    EXPECT_EQ(folders[2].levels, (QStringList{QStringLiteral("Archive"), QStringLiteral("2011_06")}));
    EXPECT_EQ(folders[2].parentId, 1);
    EXPECT_EQ(folders[3].name, QStringLiteral("Clients"));

    CExportSetup setup;
    setup.m_settings.m_bSingleStore = true;
    // Every item goes into the child folder made under Archive.
    setup.m_storeFolderOf = [&folders](TreeItem) { return folders[2].path; };
    const CExportCounts counts = ExportAll(setup);
    ASSERT_TRUE(RanThrough(counts));
    const int items = int(builder.ExportedSubjects().size());
    EXPECT_EQ(counts.m_nSaved, items);

    const QJsonObject read =
        RunPython(QString::fromLatin1(kReadMaildir), {root, QStringLiteral("Archive.2011_06")}).object();
    // The reader lists Archive, its child and Clients, while the root inbox stays empty because
    // nothing was delivered there.
    EXPECT_EQ(read[QLatin1String("folders")].toArray().size(), 3);
    EXPECT_TRUE(read[QLatin1String("inbox")].toArray().isEmpty());
    const QJsonArray messages = read[QLatin1String("sub")].toArray();
    ASSERT_EQ(messages.size(), items);
    QStringList subjects;
    for (const QJsonValue& message : messages) {
        // Unread delivery: each message lies in new and has no flags.
        EXPECT_EQ(message[QLatin1String("subdir")].toString(), QStringLiteral("new")) << "delivered unread";
        EXPECT_EQ(message[QLatin1String("flags")].toString(), QString());
        subjects << message[QLatin1String("subject")].toString();
    }
    // The bytes the reader got are those of the files, whose names carry their sizes.
    const QDir delivered(folders[2].path + QStringLiteral("/new"));
    qint64 named = 0;
    for (const QFileInfo& file : delivered.entryInfoList(QDir::Files)) {
        // A file in new has no flag suffix, so everything after ",S=" is the size: a name ending
        // in ",S=1234" gives 1234, which must equal the file's size.
        EXPECT_EQ(file.fileName().section(QStringLiteral(",S="), 1).toLongLong(), file.size());
        named += file.size();
    }
    qint64 readBytes = 0;
    for (const QJsonValue& message : messages)
        readBytes += message[QLatin1String("bytes")].toInteger();
    EXPECT_EQ(readBytes, named);
    // Delivery leaves nothing in tmp.
    EXPECT_TRUE(QDir(folders[2].path + QStringLiteral("/tmp")).isEmpty());

    // No store folder: every item fails and is counted.
    setup.m_storeFolderOf = [](TreeItem) { return QString(); };
    const CExportCounts without = ExportAll(setup);
    EXPECT_EQ(without.m_nSaved, 0);
    EXPECT_EQ(without.m_nFailed, items);
}

TEST_F(ExportTest, TheLiveMaildirIsNeverAStore)
{
    CMailStore store;
    // The store refuses the user's live Maildir and any folder below it, whichever way the path is
    // written, and says why.
    EXPECT_FALSE(store.Open(QDir::homePath() + QStringLiteral("/Maildir")));
    EXPECT_FALSE(store.Open(QDir::homePath() + QStringLiteral("/Maildir/.Sub/")));
    EXPECT_FALSE(store.LastError().isEmpty());
    EXPECT_FALSE(CMailStore::DefaultRoot().startsWith(QDir::homePath() + QStringLiteral("/Maildir")));
}

TEST_F(ExportTest, ConversionByTheWriterHandsOverTheItemsMessageAndStatusFile)
{
    OpenItems({MailItem(kInbox, 0, MailFrom(QStringLiteral("Ann"), QStringLiteral("ann@x"), QStringLiteral("one"))),
               MailItem(kInbox, 1, MailFrom(QStringLiteral("Bob"), QStringLiteral("bob@x"), QStringLiteral("two"))),
               MailItem(kInbox, 2, MailFrom(QStringLiteral("Cy"), QStringLiteral("cy@x"), QStringLiteral("three")))});
    CMemoryWriterLink link;
    // The in-memory writer set up for MSG conversion into separate files, not into one store.
    CExportSetup setup = MemoryWriterSetup(link, false, PathOf(QStringLiteral("out")));
    setup.m_settings.m_nOutputFormat = CExportSettings::kFormatMsg;
    const QString out = setup.m_settings.m_strOutputFolder;
    const CExportCounts counts = ExportAll(setup);
    ASSERT_TRUE(RanThrough(counts));

    const QList<CMemoryWriterLink::Call> saves = link.Calls(QStringLiteral("SaveItem"));
    ASSERT_EQ(saves.size(), 3);
    const CMemoryWriterLink::Call& third = saves[2];
    // texts[1] is the target: the output folder, the item's subfolder, its number and the .msg
    // extension. texts[0] is a folder path ending in a slash.
    EXPECT_EQ(third.texts[1], out + QStringLiteral("Local/Inbox/3.msg"));
    EXPECT_EQ(third.number, 9);
    EXPECT_TRUE(third.texts[0].endsWith(QLatin1Char('/')));
    // The conversion file handed to the writer is the item's message itself.
    EXPECT_TRUE(third.conversionFile.contains("Subject: three")) << third.conversionFile.toStdString();
    const QByteArray status = third.statusFile;
    // The status file is UTF-16LE: it starts with the item kind and NO, and further on holds the
    // message class joined to the subject, followed by the read state.
    EXPECT_TRUE(status.startsWith(Utf16Le(QStringLiteral("EMAIL\r\nNO\r\n"))));
    EXPECT_TRUE(status.contains(Utf16Le(QStringLiteral("\r\nIPM.Note<SUBJECT>three\r\n1\r\n"))))
        << "read state 1 from \"1E0\"";
    EXPECT_TRUE(saves[0].conversionFile.contains("Subject: one"));
    EXPECT_EQ(counts.m_nSaved, 3);
}

namespace {

// What a run through the in-memory writer gave, as bytes that a child process can hand back.
struct WriterRunOutcome
{
    // The counts are carried as bytes so that a run in a child process can hand them back. Only
    // the five values written here cross; every other field of the unpacked counts keeps its
    // default.
    CExportCounts counts;
    qsizetype handedOver = 0; // items the writer was asked to save

    QByteArray Packed() const
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The order here must match the order Unpacked reads in, or the values land in the wrong
        // fields.
        out << counts.m_nSaved << counts.m_nFailed << counts.m_strBroken << counts.m_failures << handedOver;
        return bytes;
    }
    static WriterRunOutcome Unpacked(const QByteArray& bytes)
    {
        WriterRunOutcome outcome;
        // A QDataStream built on a const QByteArray reads from it.
        QDataStream in(bytes);
        in >> outcome.counts.m_nSaved >> outcome.counts.m_nFailed >> outcome.counts.m_strBroken >>
            outcome.counts.m_failures >> outcome.handedOver;
        return outcome;
    }
};

} // namespace

// The conversion file lies in the work folder, not in the output. Beyond a size limit it fails
// its own item with the system's reason and the run goes on, into a PST store too (whose file is
// not the one that grew); on a full disk it names that folder, and no later item is tried.
TEST_F(ExportTest, AConversionFileThatCannotBeWrittenNamesItsCause)
{
    OpenItems(InboxMails(3));
    const QString work = PathOf(QStringLiteral("work-disk"));
    ASSERT_TRUE(QDir().mkpath(work));
    // A work folder inside the test's folder, so the full-disk run can fill the disk that holds
    // it.
    Engine().m_strWorkFolder = work + QLatin1Char('/');
    const QString cannot = QStringLiteral("the conversion file cannot be written: ");
    // On a full disk the run's broken reason names the work folder, not the output folder.
    const QString full = QStringLiteral("The disk is full (") + work + QLatin1Char(')');
    struct Case
    {
        const char* name;
        bool fullDisk;
        QStringList reasons; // the ends of the run's reasons
        QString broken;
    };
    // Under the size limit each of the three items fails with its own EFBIG reason and nothing
    // breaks the run. On a full disk the first item fails with ENOSPC, one further line stands for
    // the two untried items, and the run is marked broken.
    const Case cases[] = {
        {"size limit",
         false,
         {cannot + qt_error_string(EFBIG), cannot + qt_error_string(EFBIG), cannot + qt_error_string(EFBIG)},
         QString()},
        {"full disk",
         true,
         {cannot + qt_error_string(ENOSPC), full + QStringLiteral(": the items after it were not saved")},
         full},
    };
    for (const Case& c : cases) {
        // Both cases are run for separate MSG files and for a PST store.
        for (const bool store : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (store ? ", PST store" : ", MSG files"));
            // The lambda builds its own writer and setup so it can run whole inside the child
            // process of RunOnFullDisk, returning its outcome as packed bytes.
            const auto exportAll = [this, store] {
                CMemoryWriterLink link;
                CExportSetup setup = MemoryWriterSetup(link, store, PathOf(QStringLiteral("out")));
                setup.m_settings.m_nOutputFormat = CExportSettings::kFormatMsg;
                const CExportCounts counts = ExportAll(setup);
                return WriterRunOutcome{counts, link.Calls(QStringLiteral("SaveItem")).size()}.Packed();
            };
            QByteArray packed;
            if (c.fullDisk) {
                const FullDiskRun run = RunOnFullDisk(work, exportAll);
                // The test is skipped where no full disk can be made, rather than failed.
                if (run.end == FullDiskRun::End::NoFullDisk)
                    GTEST_SKIP() << "no full disk can be made here: " << run.why.toStdString();
                ASSERT_EQ(run.end, FullDiskRun::End::Ran) << run.why.toStdString();
                packed = run.bytes;
            } else {
                // 64 bytes is below the size of any conversion file, so each item's conversion
                // file fails.
                const FileSizeLimit limit(64);
                packed = exportAll();
            }
            const WriterRunOutcome outcome = WriterRunOutcome::Unpacked(packed);
            const QString reasons = outcome.counts.m_failures.join(QLatin1Char('\n'));
            // No item reaches the writer when its conversion file cannot be written.
            EXPECT_EQ(outcome.handedOver, 0);
            EXPECT_EQ(outcome.counts.m_nSaved, 0);
            EXPECT_EQ(outcome.counts.m_nFailed, 3);
            EXPECT_EQ(outcome.counts.m_strBroken.toStdString(), c.broken.toStdString());
            ASSERT_EQ(outcome.counts.m_failures.size(), c.reasons.size()) << reasons.toStdString();
            for (qsizetype i = 0; i < c.reasons.size(); ++i)
                EXPECT_TRUE(outcome.counts.m_failures[i].endsWith(c.reasons[i])) << reasons.toStdString();
        }
    }
}

TEST_F(ExportTest, AStatusFileThatCannotBeReplacedNeverReachesTheWriter)
{
    OpenItems({MailItem(kInbox, 0, MailFrom(QStringLiteral("Ann"), QStringLiteral("ann@x"), QStringLiteral("one"))),
               MailItem(kInbox, 1, MailFrom(QStringLiteral("Bob"), QStringLiteral("bob@x"), QStringLiteral("two")))});
    CMemoryWriterLink link;
    CExportSetup setup = MemoryWriterSetup(link, false, PathOf(QStringLiteral("out")));
    // A folder where the status file goes: the previous item's file would stand in for it.
    ASSERT_TRUE(QDir().mkpath(GetTempFolderPath() + QStringLiteral("11comtextqz.t/x")));
    CExportCounts counts = ExportAll(setup);
    EXPECT_TRUE(link.Calls(QStringLiteral("SaveItem")).isEmpty());
    EXPECT_EQ(counts.m_nFailed, 2);
    EXPECT_TRUE(counts.m_failures.value(0).endsWith(QStringLiteral("the status file cannot be written: ") +
                                                    qt_error_string(EISDIR)))
        << counts.m_failures.value(0).toStdString();

    // No writer, or a writer that says no: failed, with the writer's reason.
    QDir(GetTempFolderPath() + QStringLiteral("11comtextqz.t")).removeRecursively();
    setup.m_pWriterLink = nullptr;
    EXPECT_EQ(ExportAll(setup).m_nFailed, 2);
    setup.m_pWriterLink = &link;
    // The writer refuses every save, and each item's failure ends with the writer's last error;
    // the second failure is checked.
    link.m_bSaveResult = false;
    link.m_strLastError = QStringLiteral("Can not comunicate with service");
    counts = ExportAll(setup);
    EXPECT_EQ(counts.m_nSaved, 0);
    EXPECT_TRUE(counts.m_failures.value(1).endsWith(QStringLiteral("Can not comunicate with service")))
        << counts.m_failures.join(QLatin1Char('\n')).toStdString();
    // A target path longer than the writer's field is refused, never cut.
    link.m_bSaveResult = true;
    // Two levels of 150 characters each push the target path past the writer's field.
    setup.m_settings.m_strOutputFolder =
        PathOf(QString(150, QLatin1Char('d')) + QLatin1Char('/') + QString(150, QLatin1Char('d'))) + QLatin1Char('/');
    counts = ExportAll(setup);
    // The two calls are those of the refused run above; this run adds none, because the too-long
    // path is refused before any save.
    EXPECT_EQ(link.Calls(QStringLiteral("SaveItem")).size(), 2);
    EXPECT_TRUE(counts.m_failures.value(0).contains(QStringLiteral("too long")));
}

namespace {

// The PDF chain as the engine sees it: the page is "printed" by copying it.
class CFakePdfOutput : public CPdfOutputTarget
{
public:
    bool BeginPdfRun() override
    {
        // The counters record how often each step was asked for; the ready flags make the run or
        // the queue fail to start.
        ++m_nRuns;
        return m_bRunReady;
    }
    bool BeginPdfOutput(const QString&) override
    {
        ++m_nOutputs;
        return m_bQueueReady;
    }
    bool PreparePdfPrint() override { return true; }
    // The page is the chain's from here on; a page may also fail after it was taken over.
    bool HtmlToPdf(const QString& html, const QString& pdf) override
    {
        // Pages are counted from 1. At the stop page the HTML is removed, every page still on its
        // way moves to the late list marked as stopped, and the stop flag is raised that the
        // engine's stop hook reads in the stop test.
        m_bLastStopped = ++m_nPages == m_nStopAtPage;
        if (m_bLastStopped) {
            // Stop came while this page and those before it were still printing.
            QFile::remove(html);
            for (const QString& taken : std::exchange(m_onTheirWay, {}))
                m_late << FailedPage{taken, QStringLiteral("stopped"), true};
            m_bStopRequested = true;
            return false;
        }
        // Printing is a copy of the HTML to the PDF path; the HTML is removed whether or not the
        // copy worked.
        const bool printed = m_bPrints && QFile::copy(html, pdf);
        QFile::remove(html);
        // A printed page goes to exactly one list: failing later, held on its way until a stop
        // comes, or printed.
        if (printed && m_bFailsLater)
            m_late << FailedPage{pdf, QStringLiteral("the page never came out")};
        else if (printed && m_nStopAtPage > 0)
            m_onTheirWay << pdf;
        else if (printed)
            m_printed << pdf;
        return printed;
    }
    void FinishPdfPages() override { ++m_nFinished; }
    // std::exchange hands the list over and leaves it empty, so each page is reported once.
    QStringList TakePrintedPages() override { return std::exchange(m_printed, {}); }
    QList<FailedPage> TakeFailedPages() override { return std::exchange(m_late, {}); }
    QString LastError() const override { return QStringLiteral("fake chain says no"); }
    bool LastWasStopped() const override { return m_bLastStopped; }

    bool m_bRunReady = true;
    bool m_bQueueReady = true;
    bool m_bPrints = true;
    bool m_bFailsLater = false;
    int m_nRuns = 0;
    int m_nOutputs = 0;
    int m_nFinished = 0;
    QList<FailedPage> m_late;
    QStringList m_printed;
    // The page at which the user stops the save (0: never), and what the stop source then says.
    int m_nStopAtPage = 0;
    bool m_bStopRequested = false;
    int m_nPages = 0;
    bool m_bLastStopped = false;
    QStringList m_onTheirWay;
};

} // namespace

TEST_F(ExportTest, APdfRunKeepsThePdfAndDropsTheWritersMhtmlFile)
{
    OpenItems({MailItem(kInbox, 0, MailFrom(QStringLiteral("Ann"), QStringLiteral("ann@x"), QStringLiteral("one")))});
    CMemoryWriterLink link;
    CFakePdfOutput pdf;
    CExportSetup setup = MemoryWriterSetup(link, false, PathOf(QStringLiteral("out")));
    setup.m_pPdfOutput = &pdf;
    setup.m_settings.m_nOutputFormat = CExportSettings::kFormatPdf;
    const QString folder = PathOf(QStringLiteral("out")) + QStringLiteral("/Local/Inbox/");
    ASSERT_TRUE(RanThrough(ExportAll(setup)));
    // The PDF run asks the writer for an MHTML file, which the chain then prints to PDF.
    EXPECT_EQ(link.Calls(QStringLiteral("SaveItem")).value(0).number, 10);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("1.pdf")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("1.MHT")));
    EXPECT_EQ(pdf.m_nRuns, 1);

    // No MHTML file from the writer, or a PDF step that fails: failed, nothing deleted.
    QDir(folder).removeRecursively();
    // The writer makes no MHTML file, so there is nothing to print and the item fails.
    link.m_bWriteTargets = false;
    EXPECT_EQ(ExportAll(setup).m_nFailed, 1);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("1.pdf")));
    link.m_bWriteTargets = true;
    // The chain refuses to print: the failure carries the chain's LastError, and the MHTML file is
    // removed as well, leaving the folder empty.
    pdf.m_bPrints = false;
    CExportCounts counts = ExportAll(setup);
    EXPECT_EQ(counts.m_nFailed, 1);
    EXPECT_TRUE(counts.m_failures.value(0).contains(QStringLiteral("fake chain says no")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("1.MHT")));
    EXPECT_TRUE(QDir(folder).isEmpty());

    // A page that fails after the chain took it over is counted failed, not saved.
    pdf.m_bPrints = true;
    // The page prints but is reported failed later, so it counts as failed, and the pages were
    // still finished.
    pdf.m_bFailsLater = true;
    counts = ExportAll(setup);
    EXPECT_EQ(counts.m_nSaved, 0);
    EXPECT_EQ(counts.m_nFailed, 1);
    EXPECT_TRUE(counts.m_failures.value(0).contains(QStringLiteral("never came out")));
    EXPECT_GT(pdf.m_nFinished, 0);
}

// Pages that Stop catches on their way to a PDF did not fail: they are interrupted, and the
// items after them are never reached.
TEST_F(ExportTest, PdfPagesCaughtByStopAreInterruptedNotFailed)
{
    OpenItems(InboxMails(4));
    CMemoryWriterLink link;
    CFakePdfOutput pdf;
    // The second page stops the save while the first is still on its way, so both are interrupted;
    // the third and fourth items are never reached.
    pdf.m_nStopAtPage = 2;
    // The engine stops when the fake chain says the user asked to stop.
    Engine().Hooks().stop = [&pdf] { return pdf.m_bStopRequested; };
    CExportSetup setup = MemoryWriterSetup(link, false, PathOf(QStringLiteral("out")));
    setup.m_pPdfOutput = &pdf;
    setup.m_settings.m_nOutputFormat = CExportSettings::kFormatPdf;
    const CExportCounts counts = ExportAll(setup);
    EXPECT_TRUE(counts.m_bStopped);
    EXPECT_EQ(counts.m_nSaved, 0);
    EXPECT_EQ(counts.m_nFailed, 0) << counts.m_failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(counts.m_nInterrupted, 2);
    EXPECT_EQ(counts.Done(), 0) << "a page that never printed is not done";
    EXPECT_EQ(pdf.m_nPages, 2) << "no page after the stop";
}

TEST_F(ExportTest, ABrokenPdfChainStopsTryingAndCountsEveryLaterItemOnce)
{
    OpenItems(InboxMails(3));
    CMemoryWriterLink link;
    CFakePdfOutput pdf;
    CExportSetup setup = MemoryWriterSetup(link, false, PathOf(QStringLiteral("out")));
    setup.m_settings.m_nOutputFormat = CExportSettings::kFormatPdf;

    // No chain at all, or one that is not ready: the run does not start.
    CExportCounts counts = ExportAll(setup);
    // Without a PDF output the run does not start and says why.
    EXPECT_FALSE(RanThrough(counts));
    EXPECT_EQ(counts.m_strNotStarted, QStringLiteral("no PDF converter is set"));
    setup.m_pPdfOutput = &pdf;
    // The run cannot be made ready: BeginPdfRun is asked once, and no item is handed to the writer
    // or counted.
    pdf.m_bRunReady = false;
    counts = ExportAll(setup);
    EXPECT_FALSE(RanThrough(counts));
    EXPECT_EQ(pdf.m_nRuns, 1);
    EXPECT_TRUE(link.Calls(QStringLiteral("SaveItem")).isEmpty());
    EXPECT_EQ(counts.Done(), 0);

    // A queue that breaks during the run: the first item fails, the others are not tried but
    // counted, under one reason.
    pdf.m_bRunReady = true;
    // The queue breaks on the first item: BeginPdfOutput is asked once, that item fails, and the
    // other two are counted as failed without being tried.
    pdf.m_bQueueReady = false;
    counts = ExportAll(setup);
    EXPECT_TRUE(RanThrough(counts));
    EXPECT_EQ(counts.m_nFailed, 3);
    EXPECT_EQ(counts.m_nSaved, 0);
    EXPECT_EQ(pdf.m_nOutputs, 1);
    EXPECT_TRUE(counts.m_strBroken.startsWith(QStringLiteral("the PDF printer cannot be made ready")));
    // Two reasons for three failures: the first item's own, plus one line standing for the items
    // after it.
    EXPECT_EQ(counts.m_failures.size(), 2);
    EXPECT_TRUE(link.Calls(QStringLiteral("SaveItem")).isEmpty());
}

TEST_F(ExportTest, APstPartThatReachedItsSplitSizeIsFollowedByANewPartOnce)
{
    OpenItems(InboxMails(4));
    CMemoryWriterLink link;
    COlmEngine& engine = Engine();
    engine.m_strArchivePath = QStringLiteral("/archives/My Mail.olm");
    CExportSetup setup = MemoryWriterSetup(link, true, PathOf(QStringLiteral("pst")));
    setup.m_settings.m_nPstSplit = 2;
    setup.m_settings.m_strPstNamePrefix = QStringLiteral("Backup_");
    // The writer reports the size of its store while it saves the second item.
    link.m_onSaveItem = [&](const CMemoryWriterLink::Call&) {
        if (link.Calls(QStringLiteral("SaveItem")).size() == 2)
            engine.SetPstSize(1'610'612'736);
    };
    CExportCounts counts = ExportAll(setup);
    ASSERT_TRUE(RanThrough(counts));
    QStringList commands;
    for (const CMemoryWriterLink::Call& call : link.m_calls)
        commands << call.command;
    EXPECT_EQ(commands,
              (QStringList{QStringLiteral("Start"), QStringLiteral("SelectFolder"), QStringLiteral("SaveItem"),
                           QStringLiteral("SaveItem"), QStringLiteral("CloseEngine"), QStringLiteral("Start"),
                           QStringLiteral("SelectFolder"), QStringLiteral("SaveItem"), QStringLiteral("SaveItem"),
                           QStringLiteral("CloseEngine")}));
    const QList<CMemoryWriterLink::Call> starts = link.Calls(QStringLiteral("Start"));
    // The prefix stands in front of every part's name as it was given.
    EXPECT_EQ(starts[0].texts[1], QStringLiteral("Backup_MY MAIL.PST"));
    EXPECT_EQ(starts[1].texts[1], QStringLiteral("Backup_MY MAIL_2.PST"));
    // Both parts go into the same destination folder.
    EXPECT_EQ(starts[1].texts[0], starts[0].texts[0]);
    const QList<CMemoryWriterLink::Call> selects = link.Calls(QStringLiteral("SelectFolder"));
    // The new part selects the inbox again before its first save.
    EXPECT_EQ(selects[1].texts[0], kInboxPath);
    EXPECT_EQ(selects[1].number, 1);
    EXPECT_EQ(link.Calls(QStringLiteral("SaveItem"))[3].number, 3);
    EXPECT_EQ(counts.m_nSaved, 4);

    // A new part that cannot be started ends the saving at once: the item before it is in the
    // store, the later ones are counted as failed, each once.
    link.m_calls.clear();
    // Every save now reports a size past the split and makes the next Start fail, so the first
    // item is saved and the part that should follow it cannot start.
    link.m_onSaveItem = [&](const CMemoryWriterLink::Call&) {
        engine.SetPstSize(2'000'000'000);
        link.m_bStartResult = false;
        link.m_strLastError = QStringLiteral("No such destination folder");
    };
    link.m_bStartResult = true;
    counts = ExportAll(setup);
    EXPECT_TRUE(RanThrough(counts));
    EXPECT_EQ(link.Calls(QStringLiteral("SaveItem")).size(), 1);
    EXPECT_EQ(counts.m_nSaved, 1);
    // The three items after the failed start are counted as failed, each once, under the broken
    // reason.
    EXPECT_EQ(counts.m_nFailed, 3);
    EXPECT_EQ(counts.m_strBroken, QStringLiteral("Some problem occurs while saving: No such destination folder"));
}

TEST_F(ExportTest, ImapUploadKeepsTheSubjectOfItemsWhoseStatusHasNone)
{
    OlmItemXml::Contact contact;
    contact.displayName = QStringLiteral("Ann Lee");
    contact.modDate = QStringLiteral("2010-01-05T08:00:00");
    OpenItems({MailItem(kInbox, 0, MailFrom(QStringLiteral("Ann"), QStringLiteral("ann@x"), QStringLiteral("one"))),
               {QStringLiteral("Local/Address Book/Contacts.xml"), OlmItemXml::ContactsXml({contact})}});
    CMemoryImapUpload imap;
    CExportSetup setup;
    setup.m_pImap = &imap;
    setup.m_settings.m_nSaveType = CExportSettings::kSaveTypeImap;
    ASSERT_TRUE(RanThrough(ExportAll(setup)));
    ASSERT_EQ(imap.m_messages.size(), 2);
    QStringList mailboxes;
    QStringList subjects;
    for (qsizetype i = 0; i < imap.m_messages.size(); ++i) {
        mailboxes << imap.m_messages[i].first;
        // Each uploaded message is written to a file and parsed to read its subject.
        subjects << ParseMessageFile(WriteFile(QStringLiteral("up%1.eml").arg(i),
                                               imap.m_messages[i].second))[QLatin1String("subject")]
                        .toString();
    }
    EXPECT_TRUE(mailboxes.contains(QStringLiteral("Local/Inbox")));
    EXPECT_TRUE(subjects.contains(QStringLiteral("one")));
    // The contact's subject is built from its kind and display name, since its status has no
    // subject of its own.
    EXPECT_TRUE(subjects.contains(QStringLiteral("CONTACT:Ann Lee")));

    // Through the writer: it makes the temporary message that is uploaded, which goes again.
    CMemoryWriterLink link;
    // With a writer set, the writer makes the message that is uploaded.
    setup.m_pWriterLink = &link;
    imap.m_messages.clear();
    ASSERT_TRUE(RanThrough(ExportAll(setup)));
    const QList<CMemoryWriterLink::Call> saves = link.Calls(QStringLiteral("SaveItem"));
    ASSERT_EQ(saves.size(), 2);
    EXPECT_EQ(saves[0].number, 1024);
    // The temporary message goes to a fixed name inside the folder given as texts[0] and is gone
    // once it has been uploaded.
    EXPECT_EQ(saves[1].texts[1], saves[1].texts[0] + QStringLiteral("ORL00894332.eml"));
    EXPECT_FALSE(QFileInfo::exists(saves[1].texts[1]));
    EXPECT_EQ(imap.m_messages.size(), 2);

    // A failed append and a missing account fail the item, counted with the reason.
    imap.m_bAppendResult = false;
    CExportCounts counts = ExportAll(setup);
    EXPECT_EQ(counts.m_nFailed, 2);
    EXPECT_TRUE(counts.m_failures.value(0).endsWith(QStringLiteral("Quota exceeded")));
    // Without an account both items fail and none is saved.
    setup.m_pImap = nullptr;
    counts = ExportAll(setup);
    EXPECT_EQ(counts.m_nFailed, 2);
    EXPECT_EQ(counts.m_nSaved, 0);
}

TEST_F(ExportTest, AnAttachmentWithDamagedDataKeepsWhatCanBeReadAndWarns)
{
    // The damage starts 8000 bytes into the attachment's data and covers 4096 bytes, all set to
    // 0x5A.
    const qint64 damageAt = 8000;
    for (OlmZipStyle style : {OlmZipStyle::RealLayout, OlmZipStyle::DeflatedWithSizes}) {
        SCOPED_TRACE(int(style));
        OlmFixtureOptions options;
        options.zip.style = style;
        options.messages = 2;
        options.attachments = 2;
        options.attachmentSize = 20000;
        OlmFixtureBuilder builder(options);
        QByteArray bytes = builder.Build();
        // The second mail's attachment is random bytes, which do not deflate.
        const OlmFixtureMail& mail = builder.Mails()[1];
        const QString attachment = mail.mail.attachments.first().name;
        for (const OlmFixtureEntry& entry : builder.Layout().entries) {
            if (entry.name == mail.mail.attachments.first().url)
                bytes.replace(entry.dataOffset + damageAt, 4096, QByteArray(4096, '\x5A'));
        }
        m_archive = OpenArchiveBytes(bytes);
        const QString out = PathOf(QStringLiteral("out-%1").arg(int(style))) + QLatin1Char('/');
        CExportSetup setup;
        setup.m_settings.m_strOutputFolder = out;
        const CExportCounts counts = ExportAll(setup);
        ASSERT_TRUE(RanThrough(counts));

        // The damage costs no item: all are saved, none fails, and exactly one warning is given.
        EXPECT_EQ(counts.m_nSaved, builder.ExportedSubjects().size());
        EXPECT_EQ(counts.m_nFailed, 0);
        ASSERT_EQ(counts.m_nWarned, 1);
        ASSERT_EQ(counts.m_failures.size(), 1);
        EXPECT_TRUE(counts.m_failures.first().contains(attachment)) << counts.m_failures.first().toStdString();
        EXPECT_TRUE(counts.m_failures.first().contains(QStringLiteral("damaged")));

        // The message keeps the attachment with the bytes that could be read: all of them where
        // the data is stored, those before the damage where the stream breaks off.
        QJsonObject part;
        for (const QJsonObject& summary : ParseMessageFiles(NumberedEmlFiles(out))) {
            if (summary[QLatin1String("subject")].toString() == mail.mail.subject)
                part = PythonMimeParser::PartNamed(summary, attachment);
        }
        ASSERT_FALSE(part.isEmpty());
        const QByteArray kept = PythonMimeParser::PartData(part);
        const QByteArray original = mail.attachmentData.first();
        if (style == OlmZipStyle::RealLayout) {
            // Stored data is copied as it lies, so the kept bytes are the original ones with the
            // damaged span in place.
            EXPECT_EQ(kept, original.left(damageAt) + QByteArray(4096, '\x5A') + original.mid(damageAt + 4096));
        } else {
            EXPECT_EQ(kept.size(), original.size());
            // Compressed and uncompressed offsets differ by a few bytes even for data that does
            // not deflate, so only the bytes up to 100 before the damage are compared; the size is
            // kept and the content differs.
            EXPECT_EQ(kept.left(damageAt - 100), original.left(damageAt - 100));
            EXPECT_NE(kept, original);
        }
    }
}

// The writer answers an item while the next one is built: the warning of an item with a damaged
// attachment still names that item, counted once when its answer comes.
TEST_F(ExportTest, AWarningOfAnItemTheWriterAnswersLaterNamesThatItem)
{
    OlmFixtureOptions options;
    options.messages = 30; // a few in each folder: the damaged one is not its folder's last
    options.attachments = 3;
    OlmFixtureBuilder builder(options);
    QByteArray bytes = builder.Build();
    // A mail with an attachment that another mail of its folder follows.
    const QList<OlmFixtureMail>& mails = builder.Mails();
    const auto folderOf = [](const OlmFixtureMail& each) { return QFileInfo(each.entryName).path(); };
    qsizetype damaged = 0;
    // Stops at the first mail that has an attachment and is followed by a mail of its own folder;
    // the assertion after the loop makes sure one was found.
    while (damaged + 1 < mails.size() &&
           (mails[damaged].mail.attachments.isEmpty() || folderOf(mails[damaged]) != folderOf(mails[damaged + 1])))
        ++damaged;
    ASSERT_LT(damaged + 1, mails.size());
    const OlmFixtureMail& mail = mails[damaged];
    for (const OlmFixtureEntry& entry : builder.Layout().entries) {
        if (entry.name == mail.mail.attachments.first().url)
            bytes[entry.dataOffset] = char(bytes[entry.dataOffset] ^ 0x5A);
    }
    m_archive = OpenArchiveBytes(bytes);
    CMemoryWriterLink link;
    const CExportCounts counts = ExportAll(MemoryWriterSetup(link, true, PathOf(QStringLiteral("pst"))));
    ASSERT_TRUE(RanThrough(counts));

    EXPECT_EQ(counts.m_nSaved, builder.ExportedSubjects().size());
    // Every saved item had its answer awaited from the writer.
    EXPECT_EQ(link.m_nAwaited, counts.m_nSaved);
    ASSERT_EQ(counts.m_nWarned, 1);
    ASSERT_EQ(counts.m_failures.size(), 1);
    const QString warning = counts.m_failures.first();
    // The warning names the damaged mail's subject in quotes, not the subject of the item that was
    // being built when the answer came.
    EXPECT_TRUE(warning.contains(QLatin1Char('"') + mail.mail.subject + QLatin1Char('"'))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(mail.mail.attachments.first().name)) << warning.toStdString();
}

TEST_F(ExportTest, ItemsTheFilterLeavesOutAreCountedApart)
{
    OpenItems({MailItem(kInbox, 0, MailFrom(QStringLiteral("Ann"), QStringLiteral("ann@x"), QStringLiteral("keep"))),
               MailItem(kInbox, 1, MailFrom(QStringLiteral("Bob"), QStringLiteral("bob@x"), QStringLiteral("drop")))});
    CExportSetup setup;
    setup.m_settings.m_strOutputFolder = PathOf(QStringLiteral("out")) + QLatin1Char('/');
    // Only the subject is used, so the mail with the subject "drop" is left out.
    setup.m_filter = [](const QString&, const QString&, const QString& subject, const QDateTime&, const QString&) {
        return subject != QLatin1String("drop");
    };
    const CExportCounts counts = ExportAll(setup);
    ASSERT_TRUE(RanThrough(counts));
    EXPECT_EQ(counts.m_nSaved, 1);
    // A left-out item is neither saved nor failed.
    EXPECT_EQ(counts.m_nLeftOut, 1);
    EXPECT_EQ(counts.m_nFailed, 0);
}

TEST_F(ExportTest, ARunBorrowsItsSetupOnlyWhileItRuns)
{
    OpenItems({MailItem(kInbox, 0, MailFrom(QStringLiteral("Ann"), QStringLiteral("ann@x"), QStringLiteral("keep"))),
               MailItem(kInbox, 1, MailFrom(QStringLiteral("Bob"), QStringLiteral("bob@x"), QStringLiteral("drop"))),
               MailItem(kSent, 0, MailFrom(QStringLiteral("Cy"), QStringLiteral("cy@x"), QStringLiteral("sent")))});
    COlmEngine& engine = Engine();
    CMailStore store;
    ASSERT_TRUE(store.Open(PathOf(QStringLiteral("store"))));
    QStringList asked;
    QStringList storeFolders;
    CExportSetup setup;
    setup.m_settings.m_bSingleStore = true;
    setup.m_pStatusLabel = &m_label;
    // Asked once per folder and in run order; each answer is a new store folder named by the count
    // of folders asked so far.
    setup.m_storeFolderOf = [&](TreeItem folder) {
        asked << engine.FolderPathOfTreeItem(folder);
        storeFolders << store.MakeFolder({QString::number(asked.size())});
        return storeFolders.last();
    };
    int filterCalls = 0;
    setup.m_filter = [&filterCalls](const QString&, const QString&, const QString& subject, const QDateTime&,
                                    const QString&) {
        ++filterCalls;
        return subject != QLatin1String("drop");
    };
    const QList<TreeItem> folders = {engine.TreeItemOfFolderPath(kInboxPath),
                                     engine.TreeItemOfFolderPath(QStringLiteral("local\\sent items\\"))};
    // RunExport is called directly with the inbox and sent folders.
    const CExportCounts counts = engine.RunExport(setup, folders);
    EXPECT_TRUE(counts.m_strNotStarted.isEmpty());
    EXPECT_EQ(counts.m_nSaved, 2);
    EXPECT_EQ(counts.m_nLeftOut, 1);
    EXPECT_EQ(asked, (QStringList{kInboxPath, QStringLiteral("local\\sent items\\")}));
    for (const QString& folder : std::as_const(storeFolders))
        EXPECT_EQ(QDir(folder + QStringLiteral("/new")).entryList(QDir::Files).size(), 1) << qPrintable(folder);
    EXPECT_FALSE(m_label.texts.isEmpty());
    // The filter is asked once for each of the three items.
    EXPECT_EQ(filterCalls, 3);
    // Nothing of the owner's stays with the engine: an item it converts after the run (without a
    // grid, as a run does) asks no filter and shows no status.
    const qsizetype labelTexts = m_label.texts.size();
    COlmFolderEntry* inbox = engine.m_folderIndex.Find(folders[0]);
    // Opening an item after the run converts it without the run's filter or status label.
    EXPECT_FALSE(
        engine.OpenItem(0, COlmItemLocation{OffsetOf(kInbox + QStringLiteral("message_00001.xml")), inbox}).isEmpty());
    EXPECT_EQ(filterCalls, 3);
    EXPECT_EQ(m_label.texts.size(), labelTexts);

    // An MBOX file that cannot be opened: the run does not start, and says why.
    setup = CExportSetup();
    setup.m_settings.m_nOutputTarget = CExportSettings::kTargetMbox;
    // The folder of this path does not exist, so the MBOX file cannot be opened.
    setup.m_strMboxPath = PathOf(QStringLiteral("missing/all.mbox"));
    const CExportCounts refused = engine.RunExport(setup, folders);
    EXPECT_TRUE(refused.m_strNotStarted.startsWith(setup.m_strMboxPath)) << refused.m_strNotStarted.toStdString();
    EXPECT_EQ(refused.Done(), 0);

    // The writer a run borrowed is not reached once the run is over, not even when the engine
    // goes.
    CMemoryWriterLink link;
    // A fresh setup has no filter, so all three items reach the writer.
    ASSERT_EQ(engine.RunExport(MemoryWriterSetup(link, false, PathOf(QStringLiteral("out"))), folders).m_nSaved, 3);
    const qsizetype calls = link.m_calls.size();
    // Destroying the archive destroys its engine, which makes no further call on the writer.
    m_archive.reset();
    EXPECT_EQ(link.m_calls.size(), calls);
}

TEST_F(ExportTest, OutputFoldersInsideTheWorkOrScratchFolderAreRefused)
{
    OpenItems({MailItem(kInbox, 0, MailFrom(QStringLiteral("Ann"), QStringLiteral("ann@x"), QStringLiteral("one")))});
    COlmEngine& engine = Engine();
    const QString notInside = QStringLiteral("The output must not lie inside the work folder");
    CExportSetup setup;
    // A folder inside the work folder, one inside the scratch folder, and the work folder itself
    // are all refused before anything is done.
    for (const QString& inside :
         QStringList{engine.m_strWorkFolder + QStringLiteral("out/"),
                     COlmEngine::ScratchFolderPath() + QStringLiteral("out/"), engine.m_strWorkFolder}) {
        setup.m_settings.m_strOutputFolder = inside;
        const CExportCounts counts = ExportAll(setup);
        EXPECT_TRUE(counts.m_strNotStarted.startsWith(notInside)) << inside.toStdString();
        EXPECT_EQ(counts.Done(), 0);
    }
    setup.m_settings.m_strOutputFolder.clear();
    setup.m_settings.m_bSingleStore = true;
    // A store folder inside the work folder is refused the same way.
    const QString store = engine.m_strWorkFolder + QStringLiteral("store");
    setup.m_storeFolderOf = [&store](TreeItem) { return store; };
    const CExportCounts intoStore = ExportAll(setup);
    EXPECT_TRUE(intoStore.m_strNotStarted.startsWith(notInside)) << intoStore.m_strNotStarted.toStdString();
    EXPECT_EQ(intoStore.Done(), 0);

    setup = CExportSetup();
    setup.m_settings.m_nOutputTarget = CExportSettings::kTargetMbox;
    // The scratch folder is made, so the refusal comes from the rule and not from a folder that is
    // missing.
    ASSERT_TRUE(QDir().mkpath(COlmEngine::ScratchFolderPath()));
    setup.m_strMboxPath = COlmEngine::ScratchFolderPath() + QStringLiteral("all.mbox");
    const CExportCounts intoMbox = ExportAll(setup);
    EXPECT_TRUE(intoMbox.m_strNotStarted.startsWith(notInside)) << intoMbox.m_strNotStarted.toStdString();
    EXPECT_EQ(intoMbox.m_nSaved, 0);
}

TEST(ExportOutputSubfolder, ArchiveFolderNamesCannotLeaveTheOutputFolder)
{
    // Levels are split at backslashes and get a capital first letter. A leading dot, '/', ':' and
    // DEL become '_', and a level of only blanks is dropped: "..\\" gives "_./" and "c:d" gives
    // "C_d". An empty path gives an empty subfolder.
    const struct
    {
        const char* folderPath;
        const char* subfolder;
    } cases[] = {
        {"local\\inbox\\", "Local/Inbox/"},
        {"local\\..\\..\\etc\\", "Local/_./_./Etc/"},
        {"local\\a/b\\.hidden\\", "Local/A_b/_hidden/"},
        {"local\\ \\c:d\\", "Local/C_d/"},
        {"local\\a\x7f\\", "Local/A_/"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CItemExporter::OutputSubfolderOf(QString::fromUtf8(c.folderPath)), QString::fromUtf8(c.subfolder))
            << c.folderPath;
}

// The writer ends in the middle of a PST save: the item in flight has no answer and is not in
// the store; later items and later folders are not tried, and still each is counted once.
TEST_F(ExportTest, AWriterThatEndsStopsTheTriesAndEveryItemIsStillCountedOnce)
{
    QList<OlmZipItem> items;
    for (int i = 0; i < 4; ++i) {
        // Items 0 to 2 go to the inbox and item 3 to the sent folder.
        const QString folder = i < 3 ? kInbox : kSent;
        items << MailItem(folder, i,
                          MailFrom(QStringLiteral("Ann"), QStringLiteral("ann@x"), QStringLiteral("m%1").arg(i)));
    }
    OpenItems(items);
    CMemoryWriterLink link;
    // The engine's folder order may put either folder first: the writer ends at the second item.
    link.m_onSaveItem = [&](const CMemoryWriterLink::Call&) {
        if (link.Calls(QStringLiteral("SaveItem")).size() == 2) {
            link.m_bSaveResult = false;
            link.m_bEnded = true;
            link.m_strLastError = QStringLiteral("The writer program ended unexpectedly");
        }
    };
    const CExportCounts counts = ExportAll(MemoryWriterSetup(link, true, PathOf(QStringLiteral("pst"))));
    ASSERT_TRUE(RanThrough(counts));
    EXPECT_EQ(link.Calls(QStringLiteral("SaveItem")).size(), 2);
    EXPECT_EQ(link.Calls(QStringLiteral("SelectFolder")).size(), 1) << "no folder is selected in a writer that ended";
    // One saved; the second item in flight fails, and the two after it are counted as failed
    // without being tried.
    EXPECT_EQ(counts.m_nSaved, 1);
    EXPECT_EQ(counts.m_nFailed, 3);
    EXPECT_EQ(counts.m_strBroken, QStringLiteral("The writer program ended unexpectedly"));
    EXPECT_FALSE(counts.m_bStopped);
    // Two reasons for three failures: the second item's own, plus one line standing for the
    // untried ones.
    ASSERT_EQ(counts.m_failures.size(), 2);
    EXPECT_TRUE(counts.m_failures[0].endsWith(QStringLiteral("The writer program ended unexpectedly")));
}

// A folder the store refuses: its items are counted as failed under the store's reason, and the
// run goes on with the next folder.
TEST_F(ExportTest, AFolderTheStoreRefusesCountsItsItemsAndTheRunGoesOn)
{
    OpenItems({MailItem(kInbox, 0, MailFrom(QStringLiteral("Ann"), QStringLiteral("ann@x"), QStringLiteral("a"))),
               MailItem(kInbox, 1, MailFrom(QStringLiteral("Ann"), QStringLiteral("ann@x"), QStringLiteral("b"))),
               MailItem(kSent, 2, MailFrom(QStringLiteral("Ann"), QStringLiteral("ann@x"), QStringLiteral("c")))});
    CMemoryWriterLink link;
    // The writer refuses every folder selection, so both folders' items fail under its reason, and
    // the run itself is not marked broken.
    link.m_bSelectResult = false;
    link.m_strLastError = QStringLiteral("The folder name is not allowed");
    const CExportCounts counts = ExportAll(MemoryWriterSetup(link, true, PathOf(QStringLiteral("pst"))));
    ASSERT_TRUE(RanThrough(counts));
    EXPECT_EQ(counts.m_nFailed, 3);
    EXPECT_EQ(counts.m_nSaved, 0);
    EXPECT_TRUE(counts.m_strBroken.isEmpty());
    EXPECT_TRUE(counts.m_failures.value(0).contains(QStringLiteral("The folder name is not allowed")));
    EXPECT_TRUE(link.Calls(QStringLiteral("SaveItem")).isEmpty());
    // A PST save makes no folders beside the store.
    EXPECT_EQ(QDir(PathOf(QStringLiteral("pst"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST(OutputSpace, WritesThatFailForWantOfRoomAreToldApart)
{
    // A real failed write to a device that is always full.
    QFile full(QStringLiteral("/dev/full"));
    // /dev/full fails every write with ENOSPC; Unbuffered sends the byte straight to the device,
    // so the write fails at once.
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    EXPECT_EQ(full.write("x", 1), -1);
    const QString noSpace = QStringLiteral("cannot write /out/3.eml: ") + full.errorString();
    struct Case
    {
        QString failure;
        bool singleFile;
        QString cause;
    };
    // Running out of room (ENOSPC, EDQUOT) names the disk as full. EFBIG is blamed on the disk
    // only when every item goes into one file. Any other error gives no cause.
    const Case cases[] = {
        {noSpace, false, QStringLiteral("The disk is full (/out)")},
        {QStringLiteral("The target file cannot be written: x: ") + qt_error_string(EDQUOT), false,
         QStringLiteral("The disk is full (/out)")},
        {QStringLiteral("PST: ") + qt_error_string(EFBIG), true,
         QStringLiteral("A file grew larger than the disk allows (/out)")},
        // One message file too large for the disk is that item's failure alone.
        {QStringLiteral("MSG: ") + qt_error_string(EFBIG), false, QString()},
        {QStringLiteral("cannot write: ") + qt_error_string(EACCES), true, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutOfSpaceCause(c.failure, QStringLiteral("/out"), c.singleFile), c.cause) << qPrintable(c.failure);
}
