/*
 * Checks that CSingleInstanceGuard lets only one holder of a name per folder run at a time. The
 * check covers guards in the same process, a second process started from this test binary, and a
 * process killed without clean-up whose lock file is left behind. A lock folder that cannot be
 * made must not report another instance.
 */
#include "CSingleInstanceGuard.h"
#include "TestWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// One fixed name shared by every guard here, so each test contends for the same lock.
const QString kName = QStringLiteral("71993500-DCC6-49b5-9C61-DE9452108QVW_OLM_V");
}

TEST(CSingleInstanceGuard, TheSecondGuardIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    auto first = std::make_unique<CSingleInstanceGuard>(dir.path(), kName);
    // The first guard claims the lock and leaves a lock file at the path it reports.
    EXPECT_FALSE(first->AnotherInstanceRunning());
    EXPECT_TRUE(QFileInfo::exists(first->LockFilePath()));
    {
        CSingleInstanceGuard second(dir.path(), kName);
        EXPECT_TRUE(second.AnotherInstanceRunning());
    }
    // Destroying the first guard releases the lock, so a later guard is no longer refused.
    first.reset();
    CSingleInstanceGuard third(dir.path(), kName);
    EXPECT_FALSE(third.AnotherInstanceRunning());
}

TEST(CSingleInstanceGuard, AnotherLiveProcessHoldsTheLockAndADeadOneFreesIt)
{
    QTemporaryDir dir;
    QProcess holder;
    // Starts this same test program again with --hold-instance-lock, the folder and the name, then
    // waits for its first output line, which must read "locked".
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-instance-lock"), dir.path(), kName});
    ASSERT_TRUE(holder.waitForReadyRead(TestWait::kHangMs));
    EXPECT_EQ(holder.readLine().trimmed(), QByteArray("locked"));
    {
        CSingleInstanceGuard guard(dir.path(), kName);
        EXPECT_TRUE(guard.AnotherInstanceRunning());
    }
    // Killed without clean-up: the lock file stays behind, naming a dead process.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(TestWait::kHangMs));
    CSingleInstanceGuard guard(dir.path(), kName);
    EXPECT_FALSE(guard.AnotherInstanceRunning());
}

TEST(CSingleInstanceGuard, ALockThatCannotBeMadeDoesNotStopTheProgram)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The lock folder would sit under a regular file and cannot be made; the guard then reports no
    // other instance rather than blocking.
    CSingleInstanceGuard guard(dir.filePath(QStringLiteral("blocker/run")), kName);
    EXPECT_FALSE(guard.AnotherInstanceRunning());
}
