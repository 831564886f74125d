// olm-bench as a user runs it from a shell: each run keeps its temporary files in its own
// private folder, which goes with it or, after a kill, with the next run.
#include "CProcessTempFolder.h"
#include "OlmFixtureBuilder.h"
#include "PrivateTmpDirTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class BenchRunTest : public PrivateTmpDirTest
{
protected:
    // The test's folder holds the archives and outputs; olm-bench's TMPDIR is a folder of its own
    // inside it, so that what a run leaves there is seen.
    void SetUp() override
    {
        PrivateTmpDirTest::SetUp();
        m_tmp = Base() + QStringLiteral("/tmp");
        ASSERT_TRUE(QDir().mkpath(m_tmp));
    }

    // Started as from a shell: not a helper of this process.
    void Start(QProcess& bench, const QStringList& args, std::function<void()> inChild = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QString::fromLatin1(CProcessTempFolder::kEnvironmentName));
        environment.insert(QStringLiteral("TMPDIR"), m_tmp);
        bench.setProcessEnvironment(environment);
        if (inChild)
            bench.setChildProcessModifier(inChild);
        bench.start(QStringLiteral(OLM_BENCH), args);
        ASSERT_TRUE(bench.waitForStarted(60000));
    }
    QString WriteArchive(const QString& name, const OlmFixtureOptions& options) const
    {
        const QString path = Base() + QLatin1Char('/') + name;
        OlmFixtureBuilder builder(options);
        EXPECT_TRUE(builder.WriteTo(path));
        return path;
    }
    QStringList LeftInTmp() const
    {
        return QDir(m_tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QString m_tmp;
};

// Sets a file's modification time back, past the age a leftover must have.
void Age(const QString& path)
{
    const timespec old[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 2 * CProcessTempFolder::kLeftoverMinAgeSeconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace

// A file that outgrows the limit fails its write (the run says so and goes on) instead of ending
// the program with half a message under its final name.
TEST_F(BenchRunTest, AnExportUnderAFileSizeLimitEndsWithItsSummaryAndNoHalfFile)
{
    OlmFixtureOptions options;
    options.messages = 20;
    options.attachments = 10;
    options.attachmentSize = 12000;
    const QString archive = WriteArchive(QStringLiteral("big.olm"), options);
    const QString out = Base() + QStringLiteral("/out");
    constexpr rlim_t kLimit = 16000;
    QProcess bench;
    // As a shell hands it over: the limit, and the signal as the system sets it.
    Start(bench, {QStringLiteral("export"), archive, QStringLiteral("--eml"), out}, [] {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit = {kLimit, kLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    ASSERT_TRUE(bench.waitForFinished(240000));
    const QByteArray output = bench.readAllStandardOutput();
    EXPECT_EQ(bench.exitStatus(), QProcess::NormalExit) << bench.exitCode();
    EXPECT_EQ(bench.exitCode(), 1) << output.constData();
    EXPECT_TRUE(output.contains("\"failed\":")) << output.constData();
    EXPECT_TRUE(output.contains("File too large")) << output.constData();
    int saved = 0;
    QDirIterator files(out, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        EXPECT_LT(file.size(), qint64(kLimit)) << file.filePath().toStdString();
        ++saved;
    }
    EXPECT_GT(saved, 0);
    EXPECT_EQ(LeftInTmp(), QStringList());
}

TEST_F(BenchRunTest, ADamagedArchiveIsToldOf)
{
    const QString whole = WriteArchive(QStringLiteral("whole.olm"), {});
    OlmFixtureOptions cut;
    cut.truncateAt = OlmFixtureOptions::kTruncateMidway;
    const QString damaged = WriteArchive(QStringLiteral("cut.olm"), cut);
    for (const auto& [archive, told] : {std::pair{whole, false}, std::pair{damaged, true}}) {
        SCOPED_TRACE(archive.toStdString());
        for (const char* command : {"scan", "list"}) {
            QProcess bench;
            Start(bench, {QString::fromLatin1(command), archive});
            ASSERT_TRUE(bench.waitForFinished(120000));
            EXPECT_EQ(bench.exitCode(), 0);
            const QByteArray errors = bench.readAllStandardError();
            EXPECT_EQ(errors.contains("olm-bench: the archive is damaged; "), told) << command << errors.constData();
        }
    }
}

// What keeps a run from starting is told with the reason the engine or the IMAP client has.
TEST_F(BenchRunTest, ARunThatCannotStartSaysWhy)
{
    const QString archive = WriteArchive(QStringLiteral("a.olm"), {});
    const QString held = WriteArchive(QStringLiteral("held.olm"), {});
    const QString missing = Base() + QStringLiteral("/missing.olm");
    // Held as an engine holds the archive it has open.
    const int holder = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    // A port that is taken and never listened on: the client is refused at once.
    const int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(taken, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(taken, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const QString refused = QStringLiteral("imap://127.0.0.1:%1").arg(ntohs(address.sin_port));
    struct Case
    {
        QStringList args;
        QString told;    // the start of the one line on standard error
        bool reasonTold; // the line ends with the reason itself, not with the start of it
    };
    const Case cases[] = {
        {{QStringLiteral("scan"), missing},
         QStringLiteral("olm-bench: cannot open ") + missing + QStringLiteral(": ") + qt_error_string(ENOENT),
         true},
        {{QStringLiteral("scan"), held},
         QStringLiteral("olm-bench: cannot open ") + held + QStringLiteral(": the file is open elsewhere"),
         true},
        {{QStringLiteral("export"), archive, QStringLiteral("--imap"), refused},
         QStringLiteral("olm-bench: cannot set up the IMAP account: "),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QProcess bench;
        Start(bench, c.args);
        ASSERT_TRUE(bench.waitForFinished(120000));
        EXPECT_EQ(bench.exitCode(), 1);
        const QString errors = QString::fromLocal8Bit(bench.readAllStandardError());
        const QStringList lines = errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << errors.toStdString();
        if (c.reasonTold)
            EXPECT_EQ(lines[0].toStdString(), c.told.toStdString());
        else
            EXPECT_TRUE(lines[0].startsWith(c.told) && lines[0].size() > c.told.size()) << errors.toStdString();
    }
    ::close(holder);
    ::close(taken);
}

// A run killed midway leaves its private folder and nothing else; the next run removes it.
TEST_F(BenchRunTest, AKilledRunLeavesOnlyItsPrivateFolderWhichTheNextRunRemoves)
{
    OlmFixtureOptions options;
    options.messages = 12;
    options.attachments = 12;
    options.attachmentSize = 20000;
    const QString archive = WriteArchive(QStringLiteral("a.olm"), options);
    // The MBOX file is a pipe that is never read: once the run has written what the pipe holds,
    // far less than the archive's messages, it waits there until it is killed.
    const QString pipe = Base() + QStringLiteral("/out.mbox");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    QProcess killed;
    Start(killed, {QStringLiteral("export"), archive, QStringLiteral("--mbox"), pipe});
    // Its first message shows that it is saving, with its folders made. The bound is only against
    // a run that never gets there.
    pollfd written = {reader, POLLIN, 0};
    ASSERT_EQ(::poll(&written, 1, 240000), 1);
    ASSERT_TRUE(written.revents & POLLIN);
    ::kill(pid_t(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(60000));
    ::close(reader);
    EXPECT_EQ(killed.exitStatus(), QProcess::CrashExit);

    const QStringList left = LeftInTmp();
    ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(left.first().startsWith(CProcessTempFolder::NamePrefix())) << left.first().toStdString();
    Age(m_tmp + QLatin1Char('/') + left.first());

    QProcess next;
    Start(next, {QStringLiteral("scan"), archive});
    ASSERT_TRUE(next.waitForFinished(120000));
    EXPECT_EQ(next.exitCode(), 0);
    EXPECT_EQ(LeftInTmp(), QStringList());
}
