// The writer link against the writer double: records byte for byte, the start schedule, the
// replies, and a writer that fails in every way a process can. The link's pauses before its
// looks for the writer's socket last until the writer listens, or run on a clock of the test's.
#include "CPstEngineLink.h"
#include "PrivateTmpDirTest.h"
#include "ShortTemporaryDir.h"
#include "TempFolder.h"
#include "TestWait.h"
#include "WriterLinkProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QtEndian>

#include <csignal>
#include <cstring>

namespace {

const char* const kDoubleVariables[] = {
    "OLM_WRITER_DOUBLE_LISTEN_ON_SIGNAL",
    "OLM_WRITER_DOUBLE_ANSWERS",
    "OLM_WRITER_DOUBLE_REPLIES",
    "OLM_WRITER_DOUBLE_STORE_SIZE",
    "OLM_WRITER_DOUBLE_IGNORE_CLOSE",
    "OLM_WRITER_DOUBLE_LOG",
    "OLM_WRITER_DOUBLE_ARGS",
    "OLM_WRITER_DOUBLE_LATE_REPLIES",
    "OLM_WRITER_DOUBLE_ANSWERED",
};

// The link's looks, each after its pause, find the writer once it listens, however long its
// start takes.
void PauseUntilTheWriterListens(int, const QString& socketPath, const QProcess& writer)
{
    TestWait::UntilListening(socketPath, writer);
}

// A field as the writer reads it, built without the protocol's helpers.
QByteArray Field(const QString& text, int units)
{
    QByteArray field(units * 2, '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        field[2 * i] = char(text.at(i).unicode() & 0xff);
        field[2 * i + 1] = char(text.at(i).unicode() >> 8);
    }
    return field;
}

QByteArray UInt32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

struct Frame
{
    quint32 number = 0;
    QByteArray payload;
};

class LinkTest : public PrivateTmpDirTest
{
protected:
    void SetUp() override
    {
        PrivateTmpDirTest::SetUp();
        for (const char* name : kDoubleVariables)
            qunsetenv(name);
        qputenv("OLM_WRITER_DOUBLE_LOG", QFile::encodeName(Path(QStringLiteral("frames.log"))));
        qputenv("OLM_WRITER_DOUBLE_ARGS", QFile::encodeName(Path(QStringLiteral("args.txt"))));
        CPstEngineLink::SetLookPauseForTests(PauseUntilTheWriterListens);
        m_link = std::make_unique<CPstEngineLink>();
        m_link->SetProgramPath(QStringLiteral(OLM_WRITER_DOUBLE));
        m_link->SetStatusSink([this](const QString& text) { m_statuses.append(text); });
        m_link->SetReplySink([this](quint32 number, const QByteArray& bytes) { m_replies.append({number, bytes}); });
    }

    void TearDown() override
    {
        m_link.reset();
        CPstEngineLink::SetLookPauseForTests({});
        for (const char* name : kDoubleVariables)
            qunsetenv(name);
        PrivateTmpDirTest::TearDown();
    }

    QString Path(const QString& name) const { return QDir(Base()).filePath(name); }

    QList<Frame> Frames() const
    {
        QFile file(Path(QStringLiteral("frames.log")));
        QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        QList<Frame> frames;
        Frame frame;
        while (WriterLink::TakeFrame(bytes, frame.number, frame.payload) == 1)
            frames.append(frame);
        EXPECT_TRUE(bytes.isEmpty()) << "a partial frame in the log";
        return frames;
    }

    bool StartDefault() { return m_link->Start(Base(), QStringLiteral("Archive.pst"), {}, {}, 0); }

    // Counts the pauses before looks for the writer from here on: each is a look that failed.
    int* CountPauses()
    {
        m_pauses = 0;
        CPstEngineLink::SetLookPauseForTests([this](int, const QString&, const QProcess&) { ++m_pauses; });
        return &m_pauses;
    }

    // Until the double has sent that many answers in all.
    bool UntilAnswered(int answers) const
    {
        return TestWait::Until(
            [this, answers] { return QFileInfo(Path(QStringLiteral("answered.log"))).size() >= answers; });
    }

    std::unique_ptr<CPstEngineLink> m_link;
    QStringList m_statuses;
    QList<Frame> m_replies;
    int m_pauses = 0;
};

const QStringList kConnectedStatuses = {
    QStringLiteral("Saving Type: Pst File"),
    QStringLiteral("Trying to connect to outlook Services"),
    QStringLiteral("Connected to outlook service"),
    QStringLiteral("Communicating with outlook service "),
};

} // namespace

TEST_F(LinkTest, CommandsReachTheWriterByteForByteAndCloseEndsIt)
{
    const QString destination = QStringLiteral("/home/ana/PST Files/Kürbis");
    const QString store = QStringLiteral("Outlook 台北.pst");
    ASSERT_TRUE(m_link->Start(destination, store, QStringLiteral("third"), QStringLiteral("fourth"), 7))
        << qPrintable(m_link->LastError());
    EXPECT_EQ(m_statuses, kConnectedStatuses);

    const QString title = m_link->WindowName();
    EXPECT_TRUE(title.startsWith(QStringLiteral("<GUID>{")));
    EXPECT_EQ(title.size(), 44);
    QFile args(Path(QStringLiteral("args.txt")));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), title.toUtf8() + '\n') << "the title is the only argument";

    // The address book's sub-folders go to its top folder; the words further on change nothing.
    EXPECT_TRUE(m_link->SelectFolder(QStringLiteral("All AddressBook Contacts\\Family"), 3));
    EXPECT_TRUE(m_link->SelectFolder(QStringLiteral("Inbox\\All AddressBook Contacts"), 1));

    const QString conversion = Path(QStringLiteral("conv/"));
    QDir().mkpath(conversion);
    QFile item(conversion + QStringLiteral("EmlFile.Eml"));
    ASSERT_TRUE(item.open(QIODevice::WriteOnly));
    item.write("Subject: one\r\n\r\nbody\r\n");
    item.close();
    const QString target = Path(QStringLiteral("3.msg"));
    EXPECT_TRUE(m_link->SaveItem(conversion, target, 9));
    EXPECT_TRUE(m_link->SaveItem(conversion, QString(), 3));
    m_link->CloseEngine();

    QByteArray openStore = Field(destination, 260) + Field(store, 260) + Field(QStringLiteral("third"), 500) +
                           Field(QStringLiteral("fourth"), 500) + QByteArray("\x07\x00", 2);
    const QList<Frame> frames = Frames();
    ASSERT_EQ(frames.size(), 6);
    EXPECT_EQ(frames[0].number, 1124u);
    EXPECT_EQ(frames[0].payload, openStore);
    EXPECT_EQ(frames[1].number, 1125u);
    EXPECT_EQ(frames[1].payload, Field(QStringLiteral("All AddressBook Contacts\\"), 5000) + UInt32(3));
    EXPECT_EQ(frames[2].payload, Field(QStringLiteral("Inbox\\All AddressBook Contacts"), 5000) + UInt32(1));
    EXPECT_EQ(frames[3].number, 1126u);
    EXPECT_EQ(frames[3].payload, Field(conversion, 300) + Field(target, 300) + UInt32(9));
    EXPECT_EQ(frames[4].payload, Field(conversion, 300) + Field(QString(), 300) + UInt32(3));
    EXPECT_EQ(frames[5].number, WriterLink::kClose);
    EXPECT_TRUE(frames[5].payload.isEmpty());

    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("Subject: one\r\n\r\nbody\r\n"));

    // Closed: the name stays, the writer is gone, and commands fail without searching for it.
    EXPECT_EQ(m_link->WindowName(), title);
    const int* pauses = CountPauses();
    EXPECT_FALSE(m_link->SaveItem(conversion, target, 9));
    EXPECT_EQ(*pauses, 0) << "looked for a closed writer";
    EXPECT_EQ(m_link->LastError(), QStringLiteral("Can not comunicate with service"));
}

TEST_F(LinkTest, TextsThatDoNotFitTheirFieldAreRefusedNotCut)
{
    // A field holds its text and a terminator: 299 units fit a 300-unit field, 300 don't.
    ASSERT_TRUE(StartDefault());
    EXPECT_TRUE(m_link->SaveItem(QString(299, QLatin1Char('c')), QString(), 3));
    EXPECT_FALSE(m_link->SaveItem(QString(300, QLatin1Char('c')), QString(), 3));
    EXPECT_FALSE(m_link->SaveItem(Base(), QString(300, QLatin1Char('t')), 9));
    EXPECT_TRUE(m_link->SelectFolder(QString(4999, QLatin1Char('f')), 1));
    EXPECT_FALSE(m_link->SelectFolder(QString(5000, QLatin1Char('f')), 1));
    m_link->CloseEngine();
    const QList<Frame> frames = Frames();
    ASSERT_EQ(frames.size(), 4) << "refused commands are never sent";
    EXPECT_EQ(frames[1].number, 1126u);
    EXPECT_EQ(frames[2].number, 1125u);

    // A store name that doesn't fit starts no writer at all.
    QFile::remove(Path(QStringLiteral("args.txt")));
    EXPECT_FALSE(m_link->Start(Base(), QString(260, QLatin1Char('n')), {}, {}, 0));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("args.txt"))));
}

// The link looks for the writer's socket after half a second and then three more times a second
// apart. The test's clock runs on the link's pauses, and the writer is told to listen once the
// clock has reached the time.
TEST_F(LinkTest, AWriterListeningAfterTwoSecondsIsFoundOneAfterFourIsNot)
{
    qputenv("OLM_WRITER_DOUBLE_LISTEN_ON_SIGNAL", "1");
    // The double starts with the signal blocked, as this thread has it: sent before the double
    // is ready for it, the signal waits instead of ending it.
    sigset_t listenSignal;
    sigemptyset(&listenSignal);
    sigaddset(&listenSignal, SIGUSR1);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &listenSignal, &before);
    const struct
    {
        int listensAtMs;
        bool found;
        QList<int> pauses;
    } cases[] = {{2000, true, {500, 1000, 1000}}, {4000, false, {500, 1000, 1000, 1000}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listensAtMs);
        QList<int> pauses;
        int clockMs = 0;
        bool told = false;
        CPstEngineLink::SetLookPauseForTests([&](int milliseconds, const QString& socketPath, const QProcess& writer) {
            pauses.append(milliseconds);
            clockMs += milliseconds;
            if (clockMs >= c.listensAtMs && !told) {
                told = true;
                ::kill(pid_t(writer.processId()), SIGUSR1);
                EXPECT_TRUE(TestWait::UntilListening(socketPath, writer));
            }
        });
        m_statuses.clear();
        EXPECT_EQ(StartDefault(), c.found) << qPrintable(m_link->LastError());
        EXPECT_EQ(pauses, c.pauses);
        if (c.found) {
            EXPECT_EQ(m_statuses.value(2), QStringLiteral("Connected to outlook service"));
        } else {
            EXPECT_EQ(m_link->LastError(), QStringLiteral("Can not comunicate with service"));
            EXPECT_EQ(m_statuses, QStringList({QStringLiteral("Saving Type: Pst File"),
                                               QStringLiteral("Trying to connect to outlook Services"),
                                               QStringLiteral("Can not comunicate with outlook service")}));
        }
        m_link->CloseEngine();
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

TEST_F(LinkTest, AMissingProgramFailsAtOnceWithoutStatus)
{
    QFile plain(Path(QStringLiteral("not a program")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("#!/bin/sh\n");
    plain.close();
    for (const QString& program : {Path(QStringLiteral("no such writer")), Base(), plain.fileName()}) {
        SCOPED_TRACE(qPrintable(program));
        m_statuses.clear();
        m_link->SetProgramPath(program);
        EXPECT_FALSE(StartDefault());
        EXPECT_EQ(m_link->LastError(), QStringLiteral("Unable to open outlook engne"));
        EXPECT_TRUE(m_statuses.isEmpty());
        EXPECT_TRUE(m_link->WindowName().startsWith(QStringLiteral("<GUID>{")));
    }
}

TEST_F(LinkTest, OnlyRepliesOfTheirExactSizeReachTheSink)
{
    qputenv("OLM_WRITER_DOUBLE_REPLIES", "3:8,4:1204,4:1200,4:1205,3:7,3:9,5:8");
    qputenv("OLM_WRITER_DOUBLE_STORE_SIZE", "1610612736");
    ASSERT_TRUE(StartDefault());
    EXPECT_TRUE(m_link->SaveItem(Base(), QString(), 3));
    m_link->CloseEngine();

    ASSERT_EQ(m_replies.size(), 4) << "two well-formed replies before each of two answers";
    for (qsizetype i = 0; i < m_replies.size(); i += 2) {
        EXPECT_EQ(m_replies[i].number, 3u);
        ASSERT_EQ(m_replies[i].payload.size(), 8);
        EXPECT_EQ(qFromLittleEndian<quint64>(m_replies[i].payload.constData()), 1610612736ull);
        EXPECT_EQ(m_replies[i + 1].number, 4u);
        ASSERT_EQ(m_replies[i + 1].payload.size(), 1204);
        EXPECT_EQ(WriterLink::GetText(m_replies[i + 1].payload, 0, 300), QStringLiteral("first-%1").arg(i / 2 + 1));
        EXPECT_EQ(WriterLink::GetText(m_replies[i + 1].payload, 600, 300), QStringLiteral("second-%1").arg(i / 2 + 1));
    }
}

TEST_F(LinkTest, RepliesBetweenCommandsReachTheSinkFromTheEventLoop)
{
    qputenv("OLM_WRITER_DOUBLE_LATE_REPLIES", "4:1204");
    ASSERT_TRUE(StartDefault());
    ASSERT_TRUE(TestWait::Until([this] { return !m_replies.isEmpty(); }));
    ASSERT_EQ(m_replies.size(), 1) << "the reply after the open-store answer";
    EXPECT_EQ(WriterLink::GetText(m_replies[0].payload, 0, 300), QStringLiteral("first-1"));
    EXPECT_TRUE(m_link->SaveItem(Base(), QString(), 3)) << "the reply is not taken for an answer";
    m_link->CloseEngine();
    EXPECT_EQ(m_replies.size(), 2);
}

TEST_F(LinkTest, ARefusalFailsTheCommandWithTheWritersReason)
{
    qputenv("OLM_WRITER_DOUBLE_ANSWERS", "1,0,1");
    ASSERT_TRUE(StartDefault());
    m_link->SetErrorText(QStringLiteral("earlier"));
    EXPECT_FALSE(m_link->SaveItem(Base(), QString(), 3));
    EXPECT_EQ(m_link->LastError(), QStringLiteral("Refused by the double"));
    EXPECT_FALSE(m_link->HasEnded());
    EXPECT_TRUE(m_link->SaveItem(Base(), QString(), 3)) << "the connection stays usable";
}

// A save sent ahead is answered later, after the event loop ran while the next item was built:
// the answer that came meanwhile is still the command's own, refusal and reason included.
TEST_F(LinkTest, AnAnswerTakenLaterIsTheCommandsOwn)
{
    qputenv("OLM_WRITER_DOUBLE_ANSWERS", "1,0,1");
    qputenv("OLM_WRITER_DOUBLE_ANSWERED", QFile::encodeName(Path(QStringLiteral("answered.log"))));
    ASSERT_TRUE(StartDefault());
    // The answer is on its way once the double has sent it; the event loop then takes it in.
    const auto answerComesMeanwhile = [this](int answers) {
        ASSERT_TRUE(UntilAnswered(answers));
        QCoreApplication::processEvents();
    };
    ASSERT_TRUE(m_link->SendSaveItem(Base(), QString(), 3));
    answerComesMeanwhile(2);
    EXPECT_FALSE(m_link->AwaitSaveItem());
    EXPECT_EQ(m_link->LastError(), QStringLiteral("Refused by the double"));
    ASSERT_TRUE(m_link->SendSaveItem(Base(), QString(), 3));
    answerComesMeanwhile(3);
    EXPECT_TRUE(m_link->AwaitSaveItem()) << qPrintable(m_link->LastError());
    EXPECT_FALSE(m_link->AwaitSaveItem()) << "no command waits for an answer";
    EXPECT_FALSE(m_link->HasEnded());
}

TEST_F(LinkTest, AWriterThatFailsInTheMiddleOfACommandGivesFalseWithoutHanging)
{
    struct Case
    {
        const char* answer;
        const char* what;
        const char* error;
    };
    const Case cases[] = {
        {"kill", "killed", "The writer program ended unexpectedly"},
        {"drop", "connection dropped", "Can not comunicate with service"},
        {"short", "answer too short", "Can not comunicate with service"},
        {"hang", "no answer within the time limit", "Can not comunicate with service"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("OLM_WRITER_DOUBLE_ANSWERS", QByteArray("1,") + c.answer);
        // Only the writer that hangs is left to the time limit; the others end the wait themselves.
        const bool hangs = std::strcmp(c.answer, "hang") == 0;
        // The start's own commands get all the time they need, whatever the case.
        m_link->SetCommandTimeout(TestWait::kHangMs);
        ASSERT_TRUE(StartDefault());
        m_link->SetCommandTimeout(hangs ? 1000 : TestWait::kHangMs);
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(m_link->SaveItem(Base(), QString(), 3));
        if (!hangs) {
            EXPECT_LT(timer.elapsed(), TestWait::kHangMs) << "waited out the time limit";
        }
        EXPECT_EQ(m_link->LastError(), QLatin1String(c.error));
        m_link->CloseEngine();
    }

    // A dead writer is not searched for again.
    qputenv("OLM_WRITER_DOUBLE_ANSWERS", "1,kill");
    m_link->SetCommandTimeout(TestWait::kHangMs);
    ASSERT_TRUE(StartDefault());
    EXPECT_FALSE(m_link->SaveItem(Base(), QString(), 3));
    EXPECT_TRUE(m_link->HasEnded());
    const int* pauses = CountPauses();
    EXPECT_FALSE(m_link->SaveItem(Base(), QString(), 3));
    EXPECT_EQ(*pauses, 0) << "looked for a dead writer";
}

TEST_F(LinkTest, AWriterThatIgnoresTheCloseFrameIsEnded)
{
    qputenv("OLM_WRITER_DOUBLE_IGNORE_CLOSE", "1");
    m_link->SetCloseTimeout(300);
    ASSERT_TRUE(StartDefault());
    const QString socketPath = WriterLink::WriterSocketPath(m_link->WindowName());
    m_link->CloseEngine();
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    // A socket that still listened would take the connection at once; one that is gone refuses it.
    EXPECT_FALSE(probe.waitForConnected(TestWait::kHangMs));
    // Whether the double read the close frame before it was ended depends on the machine's load;
    // that the frame is sent is seen where the writer takes it.
}

namespace {

// The writer program shipped with the viewer, when the build has it.
QString ShippedWriter()
{
#ifdef OLM_SHIPPED_WRITER
    return QStringLiteral(OLM_SHIPPED_WRITER);
#else
    return qEnvironmentVariable("OLM_SHIPPED_WRITER");
#endif
}

} // namespace

// It must speak the link.
TEST_F(LinkTest, TheShippedWriterConvertsAnItemOverTheLink)
{
    const QString program = ShippedWriter();
    if (program.isEmpty())
        GTEST_SKIP() << "no writer program in this build";
    m_link->SetProgramPath(program);
    m_link->Start(Base(), QStringLiteral("Archive.pst"), {}, {}, 0);
    ASSERT_NE(m_link->LastError(), QStringLiteral("Unable to open outlook engne"));
    ASSERT_NE(m_link->LastError(), QStringLiteral("Can not comunicate with service"));

    const QString conversion = Path(QStringLiteral("conv/"));
    QDir().mkpath(conversion);
    QFile item(conversion + QStringLiteral("EmlFile.Eml"));
    ASSERT_TRUE(item.open(QIODevice::WriteOnly));
    item.write("From: ana@example.com\r\nTo: bo@example.com\r\nSubject: over the link\r\n"
               "Content-Type: text/plain; charset=utf-8\r\n\r\nbody\r\n");
    item.close();
    const QString target = Path(QStringLiteral("1.eml"));
    EXPECT_TRUE(m_link->SaveItem(conversion, target, 1024)) << qPrintable(m_link->LastError());
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("over the link"));
    m_link->CloseEngine();
}

// The writer listens in the private temporary folder, whose path grows with TMPDIR: the link
// reaches it at every length of its socket's path around what a socket address holds.
TEST_F(LinkTest, TheShippedWriterIsReachedWhateverTheLengthOfTmpdir)
{
    const QString program = ShippedWriter();
    if (program.isEmpty())
        GTEST_SKIP() << "no writer program in this build";
    const std::unique_ptr<QTemporaryDir> base = MakeShortTemporaryDir();
    ASSERT_TRUE(base->isValid());
    constexpr qsizetype kTitleUnits = 44;
    // The socket's path: TMPDIR, the private folder's name, the title.
    const qsizetype privateName = QFile::encodeName(GetTempFolderPath()).size() - Base().size();
    int tried = 0;
    for (qsizetype length = 96; length <= 116; ++length) {
        const qsizetype padding = length - kTitleUnits - privateName - base->path().size() - 1;
        if (padding <= 0)
            continue; // the test's own folder is longer than that
        SCOPED_TRACE(length);
        const QString tmpdir = base->path() + QLatin1Char('/') + QString(padding, QLatin1Char('t'));
        ASSERT_TRUE(QDir().mkpath(tmpdir));
        qputenv("TMPDIR", QFile::encodeName(tmpdir));
        ASSERT_EQ(QFile::encodeName(GetTempFolderPath()).size() + kTitleUnits, length);
        CPstEngineLink link;
        link.SetProgramPath(program);
        EXPECT_TRUE(link.Start(Base(), QStringLiteral("Archive %1.pst").arg(length), {}, {}, 0))
            << qPrintable(link.LastError());
        EXPECT_EQ(link.WindowName().size(), kTitleUnits);
        link.CloseEngine();
        ++tried;
    }
    qputenv("TMPDIR", QFile::encodeName(Base()));
    EXPECT_GT(tried, 10) << "the test's folder is too deep to try the lengths around the limit";
}
