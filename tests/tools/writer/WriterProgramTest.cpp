// The writer program served over its socket end to end: messages that the engine built from a
// fixture archive converted into every format, the store commands' failure, bad input answered
// without ending the program, the close frame, a dropped connection, a kill in the middle of a
// write (the writer stopped there by its test pause), and stale or live socket files.
#include "CMemoryFolderTree.h"
#include "CMemoryGrid.h"
#include "CMemoryListView.h"
#include "CMemoryPreview.h"
#include "COlmEngine.h"
#include "CWriterConversion.h"
#include "ItemGridRow.h"
#include "OlmFixtureBuilder.h"
#include "PrivateTmpDirTest.h"
#include "TempFolder.h"
#include "TestWait.h"
#include "WriterClient.h"
#include "WriterLinkProtocol.h"
#include "WriterTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QUuid>
#include <QtEndian>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace WriterLink;

namespace {

// One message from the engine: the subject shown in the grid, the bytes of the message file and
// the status record.
struct EngineItem
{
    QString subject;
    QByteArray eml;
    QByteArray status;
};

// Messages as the engine builds them for an export, with the status record it fills.
QList<EngineItem> EngineItems(const QString& folder, int wanted)
{
    // A fixture archive of eight messages with embedded parts gives enough items to choose from.
    OlmFixtureOptions options;
    options.messages = 8;
    options.embeddedParts = true;
    const QString archive = folder + QStringLiteral("/fixture.olm");
    EXPECT_TRUE(OlmFixtureBuilder(options).WriteTo(archive));
    COlmEngine engine(folder + QStringLiteral("/work/"));
    CMemoryFolderTree tree;
    EXPECT_TRUE(engine.OpenArchive(archive));
    EXPECT_TRUE(engine.ScanArchive(&tree, true));
    CMemoryListView view;
    CMemoryPreview preview;
    // OpenItem is called with a list view and a preview attached. Both are locals declared after
    // the engine, so they are destroyed first, and the pointers are cleared before return so the
    // engine never holds them past their lifetime.
    engine.m_pListView = &view;
    engine.Hooks().preview = &preview;
    QList<EngineItem> items;
    for (qsizetype f = 0; f < engine.m_folderKeys.size() && items.size() < wanted; ++f) {
        // Each folder gets its own grid, which is attached while its rows are opened and detached
        // before it goes out of scope.
        CMemoryGrid grid(12);
        engine.ListFolderItems(engine.m_folderKeys[f], &grid, false, nullptr);
        engine.m_pListGrid = &grid;
        for (int row = 0; row < grid.RowCount() && items.size() < wanted; ++row) {
            // Rows whose folder cell differs from the path of the folder being listed are skipped.
            if (grid.Text(row, kCellFolderName) != engine.m_folderPaths[f])
                continue;
            const auto location = engine.ItemLocationOfRow(grid.Row(row));
            // OpenItem gives the path of a message file. Items with no location, or whose file
            // cannot be opened, are skipped.
            const QString eml = location ? engine.OpenItem(0, *location) : QString();
            QFile file(eml);
            if (eml.isEmpty() || !file.open(QIODevice::ReadOnly))
                continue;
            const QString status = engine.m_status.Format();
            // The status string is stored as its UTF-16 code units in host byte order, two bytes
            // per unit, so "ab" gives four bytes.
            items.append({grid.Text(row, kCellSubject), file.readAll(),
                          QByteArray(reinterpret_cast<const char*>(status.utf16()), status.size() * 2)});
        }
        engine.m_pListGrid = nullptr;
    }
    engine.m_pListView = nullptr;
    engine.Hooks().preview = nullptr;
    return items;
}

QString NewTitle()
{
    // A new UUID per writer, in braces and upper case after a "<GUID>" prefix, so each test's
    // socket name differs from every other test's.
    return QStringLiteral("<GUID>") + QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

class WriterProgramTest : public PrivateTmpDirTest
{
protected:
    void SetUp() override
    {
        // XDG_DATA_HOME points into the test's private base folder and is restored in TearDown, so
        // anything found through it stays inside that folder.
        PrivateTmpDirTest::SetUp();
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(Base() + QStringLiteral("/data")));
        ASSERT_TRUE(QDir().mkpath(ConversionFolder()));
        ASSERT_TRUE(QDir().mkpath(OutFolder()));
        ASSERT_FALSE(GetTempFolderPath().isEmpty());
    }

    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", m_oldDataHome);
        PrivateTmpDirTest::TearDown();
    }

    QString ConversionFolder() const { return Base() + QStringLiteral("/conv"); }
    QString OutFolder() const { return Base() + QStringLiteral("/out"); }

    // What the viewer does before each save-item: the message and the status file.
    void HandOver(const QByteArray& eml, const QByteArray& status) const
    {
        // The message goes into the conversion folder as EmlFile.Eml and the status into the temp
        // folder under the writer's status file name. Both are truncated and rewritten before
        // every save.
        const QString messagePath = ConversionFolder() + QStringLiteral("/EmlFile.Eml");
        const QString statusPath = GetTempFolderPath() + WriterLink::StatusFileName();
        for (const auto& [path, bytes] : {std::pair{messagePath, eml}, std::pair{statusPath, status}}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
        }
    }

    std::optional<WriterClient::Answer> Save(WriterClient& client, const QString& target, int format)
    {
        // Sends a save-item frame that names the conversion folder, the target and the format.
        return client.Command(kSaveItem, WriterClient::SaveItemRecord(ConversionFolder(), target, format));
    }

private:
    QByteArray m_oldDataHome;
};

} // namespace

TEST_F(WriterProgramTest, ConvertsEngineBuiltMessagesIntoEveryFormat)
{
    // Four items, each converted into seven formats by one running writer.
    const QList<EngineItem> items = EngineItems(Base(), 4);
    ASSERT_EQ(items.size(), 4);
    WriterClient client;
    ASSERT_TRUE(client.Start(NewTitle()));
    const QList<QPair<int, QString>> formats = {
        {WriterLink::Format::kMsg, QStringLiteral("msg")},   {WriterLink::Format::kTxt, QStringLiteral("txt")},
        {WriterLink::Format::kRtf, QStringLiteral("rtf")},   {WriterLink::Format::kDoc, QStringLiteral("doc")},
        {WriterLink::Format::kHtml, QStringLiteral("HTML")}, {WriterLink::Format::kMhtml, QStringLiteral("mht")},
        {WriterLink::Format::kEml, QStringLiteral("eml")}};
    for (int n = 0; n < items.size(); ++n) {
        SCOPED_TRACE(qPrintable(items[n].subject));
        HandOver(items[n].eml, items[n].status);
        for (const auto& [format, suffix] : formats) {
            // Targets are named by item number and suffix; for example, the second item's text
            // output is "2.txt".
            const QString target = OutFolder() + QStringLiteral("/%1.").arg(n + 1) + suffix;
            const auto answer = Save(client, target, format);
            ASSERT_TRUE(answer);
            EXPECT_TRUE(answer->done) << qPrintable(answer->reason);
            EXPECT_GT(QFileInfo(target).size(), 0) << qPrintable(target);
        }
        const QString msgPath = OutFolder() + QStringLiteral("/%1.msg").arg(n + 1);
        // The MSG output is read back by both olefile and msgconvert, and each must report the
        // subject shown in the grid.
        const QJsonObject msg = ReadMsgWithOlefile(msgPath);
        EXPECT_EQ(msg[QStringLiteral("props")][QStringLiteral("0037001F")].toString(), items[n].subject);
        const QJsonObject back = ReadMsgWithMsgconvert(msgPath, Base());
        EXPECT_EQ(back[QStringLiteral("subject")].toString().trimmed(), items[n].subject);
        QFile text(OutFolder() + QStringLiteral("/%1.txt").arg(n + 1));
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(text.readAll()).contains(QStringLiteral("Subject: ") + items[n].subject));
        QFile eml(OutFolder() + QStringLiteral("/%1.eml").arg(n + 1));
        ASSERT_TRUE(eml.open(QIODevice::ReadOnly));
        // The EML output must equal the handed-over message byte for byte.
        EXPECT_EQ(eml.readAll(), items[n].eml);
    }
    // No part file may be left once every save has answered.
    EXPECT_TRUE(QDir(OutFolder()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
    // A close frame ends the writer with exit code 0.
    client.SendClose();
    int code = -1;
    EXPECT_TRUE(client.WaitForExit(TestWait::kHangMs, &code));
    EXPECT_EQ(code, 0);
}

TEST_F(WriterProgramTest, StoreCommandsPutTheItemIntoANewStoreAndReplyItsSize)
{
    WriterClient client;
    ASSERT_TRUE(client.Start(NewTitle()));
    // Records start zeroed at their fixed sizes, and fields are written at their offsets.
    QByteArray open(kOpenStoreSize, '\0');
    PutText(open, OpenStore::kFolderOffset, OpenStore::kFolderUnits, OutFolder());
    PutText(open, OpenStore::kFileNameOffset, OpenStore::kFileNameUnits, QStringLiteral("ARCHIVE.PST"));
    QByteArray select(kSelectFolderSize, '\0');
    PutText(select, SelectFolder::kPathOffset, SelectFolder::kPathUnits, QStringLiteral("local\\inbox\\"));
    PutUInt32(select, SelectFolder::kKindOffset, 1);
    HandOver(RichMessage::Bytes(), WriterLink::EncodeStatus(MailStatus()));
    for (const auto& [number, record] :
         {std::pair{kOpenStore, open}, std::pair{kSelectFolder, select},
          std::pair{kSaveItem, WriterClient::SaveItemRecord(ConversionFolder(), {}, WriterLink::Format::kPstStore)}}) {
        const auto answer = client.Command(number, record);
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->done) << number << " " << answer->reason.toStdString();
        if (number == kSaveItem) {
            // A successful PST save sends exactly one reply before its answer.
            ASSERT_EQ(answer->replies.size(), 1);
            EXPECT_EQ(answer->replies.first().first, kReplyStoreSize);
            // The size is checked first, so the 64-bit little-endian read stays within the
            // payload.
            ASSERT_EQ(answer->replies.first().second.size(), kReplyStoreSizeSize);
            const qint64 size = qFromLittleEndian<qint64>(answer->replies.first().second.constData());
            // The reported value must equal the store file's size on disk.
            EXPECT_EQ(size, QFileInfo(OutFolder() + QStringLiteral("/ARCHIVE.PST")).size());
        }
    }

    // A status file that does not read whole stores nothing and says what it could not read.
    HandOver(RichMessage::Bytes(), WriterLink::EncodeStatus(MailStatus()).left(10));
    const auto refused =
        client.Command(kSaveItem, WriterClient::SaveItemRecord(ConversionFolder(), {}, WriterLink::Format::kPstStore));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->done);
    EXPECT_EQ(refused->reason, QStringLiteral("The status file has fewer than eight lines"));
    EXPECT_TRUE(refused->replies.isEmpty());
}

TEST_F(WriterProgramTest, BadInputIsAnsweredAndTheWriterKeepsServing)
{
    WriterClient client;
    ASSERT_TRUE(client.Start(NewTitle()));
    const QString target = OutFolder() + QStringLiteral("/1.msg");

    // An unknown command number gets a failed answer that names it.
    auto answer = client.Command(77, QByteArray(12, 'x'));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->done);
    EXPECT_EQ(answer->reason, QStringLiteral("Unknown command 77"));

    // A save record of 1200 bytes, four short of 1204, is refused, and the reason gives both
    // sizes.
    answer = client.Command(kSaveItem, QByteArray(1200, '\0'));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->reason, QStringLiteral("The record of command 1126 has 1200 bytes, not 1204"));

    HandOver(QByteArray(), WriterLink::EncodeStatus(MailStatus()));
    answer = Save(client, target, WriterLink::Format::kMsg);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->done);
    EXPECT_EQ(answer->reason, QStringLiteral("The message file is empty"));

    // Nine bytes of status give an odd byte count.
    HandOver(RichMessage::Bytes(), WriterLink::EncodeStatus(MailStatus()).left(9));
    answer = Save(client, target, WriterLink::Format::kMsg);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->reason.startsWith(QStringLiteral("The status file"))) << qPrintable(answer->reason);

    HandOver(RichMessage::Bytes(), WriterLink::EncodeStatus(MailStatus()));
    answer = Save(client, OutFolder() + QStringLiteral("/no/such/folder/1.msg"), WriterLink::Format::kMsg);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->reason.startsWith(QStringLiteral("The target file cannot be written")))
        << qPrintable(answer->reason);
    // None of the failed saves created the target.
    EXPECT_FALSE(QFile::exists(target));

    // After every refusal, the same writer still serves a valid save.
    answer = Save(client, target, WriterLink::Format::kMsg);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->done) << qPrintable(answer->reason);
    EXPECT_TRUE(QFile::exists(target));
}

TEST_F(WriterProgramTest, FramesThatArriveTogetherOrInPiecesAreEachAnsweredInOrder)
{
    WriterClient client;
    ASSERT_TRUE(client.Start(NewTitle()));
    // Frame 79 is split after five bytes, and the first two frames go together with its head in a
    // single write.
    const QByteArray third = EncodeFrame(79, QByteArray(20, 'z'));
    // The rest of the third frame follows once the writer has answered the two before it, so it
    // has read the start of the third on its own.
    client.Socket().write(EncodeFrame(77, QByteArray(12, 'x')) + EncodeFrame(78, QByteArray()) + third.left(5));
    ASSERT_TRUE(client.Socket().waitForBytesWritten(TestWait::kHangMs));
    for (const quint32 number : {77, 78, 79}) {
        if (number == 79) {
            // The tail is sent only now, so the writer must keep the head buffered while it
            // answers the first two frames.
            client.Socket().write(third.mid(5));
            ASSERT_TRUE(client.Socket().waitForBytesWritten(TestWait::kHangMs));
        }
        const auto answer = client.NextAnswer();
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->done);
        // Each command number is answered in the order it was sent.
        EXPECT_EQ(answer->reason, QStringLiteral("Unknown command %1").arg(number));
    }
    client.SendClose();
    int code = -1;
    EXPECT_TRUE(client.WaitForExit(TestWait::kHangMs, &code));
    EXPECT_EQ(code, 0);
}

TEST_F(WriterProgramTest, StoresAndTargetsOutsideTheFolderTheyNameAreRefused)
{
    WriterClient client;
    ASSERT_TRUE(client.Start(NewTitle()));
    HandOver(RichMessage::Bytes(), WriterLink::EncodeStatus(MailStatus()));
    // Names that climb out of the folder, or an absolute path, are refused when the store is
    // opened.
    for (const QString& name : {QStringLiteral("../OUTSIDE.pst"), QStringLiteral("sub/../../OUTSIDE.pst"),
                                QStringLiteral(".."), QStringLiteral("/tmp/OUTSIDE.pst")}) {
        SCOPED_TRACE(name.toStdString());
        QByteArray open(kOpenStoreSize, '\0');
        PutText(open, OpenStore::kFolderOffset, OpenStore::kFolderUnits, OutFolder());
        PutText(open, OpenStore::kFileNameOffset, OpenStore::kFileNameUnits, name);
        const auto answer = client.Command(kOpenStore, open);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->done);
        EXPECT_TRUE(answer->reason.startsWith(QStringLiteral("The store's name is not a file name of its folder")))
            << qPrintable(answer->reason);
    }
    // Targets whose path leaves the folder they name, or that name no folder at all, are refused
    // at save.
    for (const QString& target :
         QStringList{OutFolder() + QStringLiteral("/../OUTSIDE.msg"), OutFolder() + QStringLiteral("/./../OUTSIDE.msg"),
                     QStringLiteral("OUTSIDE.msg"), QStringLiteral("../OUTSIDE.msg")}) {
        SCOPED_TRACE(target.toStdString());
        const auto answer = Save(client, target, WriterLink::Format::kMsg);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->done);
        EXPECT_TRUE(answer->reason.startsWith(QStringLiteral("The target is not a file in the folder it names")))
            << qPrintable(answer->reason);
    }
    // None of the refused names created a file in the base folder or the output folder.
    EXPECT_EQ(QDir(Base()).entryList({QStringLiteral("OUTSIDE*")}), QStringList());
    EXPECT_EQ(QDir(OutFolder()).entryList(QDir::Files), QStringList());
    // The refusals do not stop a target inside the folder from being saved.
    const auto inside = Save(client, OutFolder() + QStringLiteral("/1.msg"), WriterLink::Format::kMsg);
    ASSERT_TRUE(inside);
    EXPECT_TRUE(inside->done) << qPrintable(inside->reason);
}

TEST_F(WriterProgramTest, ADroppedConnectionEndsTheWriterAndFreesTheName)
{
    const QString title = NewTitle();
    WriterClient client;
    ASSERT_TRUE(client.Start(title));
    // Dropping the connection without a close frame still ends the writer with code 0 and removes
    // its socket file.
    client.Socket().abort();
    int code = -1;
    EXPECT_TRUE(client.WaitForExit(TestWait::kHangMs, &code));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(QFile::exists(WriterSocketPath(title)));
}

TEST_F(WriterProgramTest, AStaleSocketFileIsReplacedAndALiveOneIsLeftAlone)
{
    const QString stale = NewTitle();
    const QByteArray path = QFile::encodeName(WriterSocketPath(stale));
    // Binding a Unix socket creates the socket file, and closing it without listening leaves a
    // file on which no one accepts connections.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The path must fit with a byte to spare, since the zero-initialised address supplies the
    // terminating NUL.
    ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
    std::copy(path.constBegin(), path.constEnd(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd); // the file stays, nobody listens
    WriterClient client;
    // Start succeeds only if the writer replaced the stale file and listens there.
    EXPECT_TRUE(client.Start(stale));

    const QString live = NewTitle();
    QLocalServer server;
    // A live server holds this name, so the writer must exit with code 1 and leave the file in
    // place.
    ASSERT_TRUE(server.listen(WriterSocketPath(live)));
    QProcess writer;
    writer.start(QStringLiteral(OLM_WRITER_PROGRAM), {live});
    ASSERT_TRUE(writer.waitForFinished(TestWait::kHangMs));
    EXPECT_EQ(writer.exitCode(), 1);
    EXPECT_TRUE(QFile::exists(WriterSocketPath(live)));
}

// Stopped with its part file written and the target not yet in place: a writer killed there
// leaves no file named as the target; one let go on puts the whole target in place.
TEST_F(WriterProgramTest, AWriterKilledInTheMiddleLeavesNoTargetAndOneLetGoOnTheWholeOne)
{
    const QByteArray eml = "From: a@example.com\r\nSubject: stopped\r\nMIME-Version: 1.0\r\n"
                           "Content-Type: text/plain\r\n\r\nThe whole body.\r\n";
    HandOver(eml, WriterLink::EncodeStatus(MailStatus()));
    const QString target = OutFolder() + QStringLiteral("/1.eml");
    const QString part = target + QStringLiteral(".part");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With this variable set, the writer stops after writing the part file, prints "paused" with
    // the part path, and waits for a line on its standard input.
    environment.insert(QStringLiteral("OLM_WRITER_TEST_PAUSE"), QStringLiteral("1"));
    for (const bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed" : "let go on");
        // Removes a target left by the previous round, so the checks see only this round's output.
        QFile::remove(target);
        WriterClient client;
        client.Process().setProcessEnvironment(environment);
        ASSERT_TRUE(client.Start(NewTitle()));
        client.Socket().write(
            EncodeFrame(kSaveItem, WriterClient::SaveItemRecord(ConversionFolder(), target, WriterLink::Format::kEml)));
        // The printed part path shows where the writer stopped: the part file exists and the
        // target does not yet.
        ASSERT_EQ(TestWait::OutputLine(client.Process()), "paused " + QFile::encodeName(part) + '\n');
        EXPECT_TRUE(QFile::exists(part));
        EXPECT_FALSE(QFile::exists(target));
        if (killed) {
            ::kill(pid_t(client.Process().processId()), SIGKILL);
            ASSERT_TRUE(client.WaitForExit());
            EXPECT_FALSE(QFile::exists(target));
            continue;
        }
        // The writer resumes, finishes the save and answers; the part file is then gone and the
        // target holds the whole message.
        client.Process().write("go on\n");
        ASSERT_TRUE(client.Process().waitForBytesWritten(TestWait::kHangMs));
        const auto answer = client.NextAnswer();
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->done) << qPrintable(answer->reason);
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), eml);
        EXPECT_FALSE(QFile::exists(part));
    }
}
