// The store's held writes: what reaches the file after a flush, in which order, and how a
// failed write is reported.
#include "CPstWriteBuffer.h"
#include "PrivateTmpDirTest.h"

#include <QFile>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

class PstWriteBufferTest : public PrivateTmpDirTest
{
protected:
    // Opens out.bin in the private temporary directory with Unbuffered, so anything
    // CPstWriteBuffer writes through the handle is not held back by QFile; if the open fails, the
    // assertion ends the test here.
    void SetUp() override
    {
        PrivateTmpDirTest::SetUp();
        m_file.setFileName(Base() + QStringLiteral("/out.bin"));
        ASSERT_TRUE(m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    }

    // Reads through a second QFile, so the result shows only bytes that reached the file and
    // nothing still held by the buffer.
    QByteArray OnDisk()
    {
        QFile reader(m_file.fileName());
        EXPECT_TRUE(reader.open(QIODevice::ReadOnly));
        return reader.readAll();
    }

    QFile m_file;
};

TEST_F(PstWriteBufferTest, HeldWritesReachTheFileOnlyAtTheFlushWithTheLaterWriteWinning)
{
    CPstWriteBuffer writes(m_file.handle());
    ASSERT_TRUE(writes.Write(8, "CCCC"));
    ASSERT_TRUE(writes.Write(0, "AAAA"));
    ASSERT_TRUE(writes.Write(4, "BBBB")); // joins the runs before and after it
    ASSERT_TRUE(writes.Write(20, "EE"));
    // 14 is the joined run at 0..11 (AAAABBBBCCCC, 12 bytes) plus the separate 2-byte run at 20.
    EXPECT_EQ(writes.HeldBytes(), 14);
    EXPECT_TRUE(OnDisk().isEmpty());

    // Overlapping what is held: the earlier bytes go out first, then these replace part of them.
    ASSERT_TRUE(writes.Write(2, "xxxx"));
    ASSERT_TRUE(writes.Write(16, "DDDD"));
    ASSERT_TRUE(writes.Flush());
    EXPECT_EQ(writes.HeldBytes(), 0);
    // Bytes 12..15 were never written, so once DDDD at 16 extends the file past them they read
    // back as zeros.
    EXPECT_EQ(OnDisk(), QByteArray("AAxxxxBBCCCC") + QByteArray(4, '\0') + "DDDDEE");
}

TEST_F(PstWriteBufferTest, DroppedWritesNeverReachTheFile)
{
    CPstWriteBuffer writes(m_file.handle());
    ASSERT_TRUE(writes.Write(0, "kept"));
    ASSERT_TRUE(writes.Flush());
    ASSERT_TRUE(writes.Write(0, "gone"));
    // Discards the held "gone", so the second Flush has nothing to write.
    writes.Drop();
    ASSERT_TRUE(writes.Flush());
    EXPECT_EQ(OnDisk(), "kept");
}

TEST_F(PstWriteBufferTest, AWriteBeyondTheFileSizeLimitFailsAndEveryLaterOneToo)
{
    // The file size limit is set only in the child, so the parent test process keeps no limit.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, going past the limit makes the write fail with an error instead of
        // killing the child.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        CPstWriteBuffer writes(m_file.handle());
        // 4000 + 200 = 4200 exceeds 4096, yet Write only holds the bytes and succeeds; the failure
        // must come at Flush.
        const bool held = writes.Write(4000, QByteArray(200, 'x'));
        const bool flushed = writes.Flush();
        // later is true if either the new Write or the Flush succeeds.
        const bool later = writes.Write(0, "a") || writes.Flush();
        // The exit code carries the result to the parent; _exit skips atexit handlers and static
        // destructors in the forked copy.
        _exit(held && !flushed && !later && !writes.ErrorString().isEmpty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
