/*
 * Tests the per-process private temporary folder and the CDirUtil file helpers against a private
 * base folder supplied by PrivateTmpDirTest. Cross-process cases start the temp-folder probe
 * program, which prints the folder it took as its first output line. Depending on its mode, the
 * probe ends normally, ends without clean-up, or keeps running until its standard input is closed.
 * That lets a test set up folders whose owner has ended cleanly, has crashed, or is still alive,
 * and then check which of them the next start removes. The file-helper tests check contents, error
 * codes, inode identity, and that a failed write leaves no file behind.
 */
#include "TempFolder.h"
#include "CDirUtil.h"
#include "CProcessTempFolder.h"

#include "FileSizeLimit.h"
#include "PrivateTmpDirTest.h"
#include "TestWait.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Returns the permission, setuid, setgid and sticky bits, with the file-type bits masked off. The
// lstat result is not checked, so a missing path reads as 0 through the zeroed stat, and a link
// reports its own mode rather than its target's.
mode_t ModeOf(const QString& path)
{
    struct stat st = {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Sets a file's or folder's modification time back, past the age a leftover must have.
void Age(const QString& path)
{
    // The first entry, the access time, is left alone by UTIME_OMIT. The second sets the
    // modification time to twice the leftover age in the past, so it is clearly older than the
    // threshold. AT_SYMLINK_NOFOLLOW ages a link itself rather than its target. Because the ASSERT
    // sits in a void helper, a failure returns only from this helper, and the test goes on.
    const timespec old[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 2 * CProcessTempFolder::kLeftoverMinAgeSeconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, AT_SYMLINK_NOFOLLOW), 0);
}

// Fixture that owns every probe process it starts, so that probes in "hold" mode stay alive, and
// their folders stay in use, until the test ends.
class TempFolders : public PrivateTmpDirTest
{
protected:
    void TearDown() override
    {
        // Closing standard input ends the fgets loop of a "hold" probe, so that probe exits.
        // Waiting for each probe before the base TearDown runs means no probe is still using a
        // folder while the base is torn down.
        for (auto& probe : m_probes) {
            probe->closeWriteChannel();
            probe->waitForFinished(TestWait::kHangMs);
        }
        PrivateTmpDirTest::TearDown();
    }

    // Starts the probe and reads the folder it took. handedDown: whether it gets this process's
    // folder in its environment, as the programs the viewer starts do.
    QString StartProbe(const QString& mode, bool handedDown)
    {
        // Kept in m_probes rather than destroyed here, because destroying a QProcess that is still
        // running would kill a held probe and end its ownership of its folder early.
        auto probe = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without the variable, the probe cannot inherit this process's folder and must create one
        // of its own.
        if (!handedDown)
            environment.remove(QString::fromLatin1(CProcessTempFolder::kEnvironmentName));
        probe->setProcessEnvironment(environment);
        probe->start(QStringLiteral(OLM_TEMP_FOLDER_PROBE), mode.isEmpty() ? QStringList() : QStringList{mode});
        EXPECT_TRUE(probe->waitForStarted(TestWait::kHangMs));
        // The probe prints and flushes its folder before doing anything else, so the first line is
        // available even while a "hold" probe keeps running.
        EXPECT_TRUE(probe->waitForReadyRead(TestWait::kHangMs));
        const QString folder = QString::fromLocal8Bit(probe->readLine()).trimmed();
        // A "hold" probe only exits once TearDown closes its input, so waiting for it here would
        // always fail after kHangMs.
        if (mode != QLatin1String("hold")) {
            EXPECT_TRUE(probe->waitForFinished(TestWait::kHangMs));
        }
        m_probes.push_back(std::move(probe));
        return folder;
    }

    std::vector<std::unique_ptr<QProcess>> m_probes;
};

} // namespace

TEST_F(TempFolders, TheTemporaryFolderIsAFreshPrivateFolderOfThisProcess)
{
    // The first call creates the folder. The path carries a trailing slash, while the environment
    // variable holds the same path without one.
    const QString temp = GetTempFolderPath();
    EXPECT_TRUE(temp.startsWith(Base() + QLatin1Char('/') + CProcessTempFolder::NamePrefix())) << qPrintable(temp);
    EXPECT_TRUE(temp.endsWith(QLatin1Char('/')));
    EXPECT_EQ(ModeOf(temp), mode_t(0700));
    // A second call returns the same folder rather than creating another.
    EXPECT_EQ(GetTempFolderPath(), temp);
    EXPECT_EQ(qEnvironmentVariable(CProcessTempFolder::kEnvironmentName) + QLatin1Char('/'), temp);

    // Gone meanwhile: made again, under a new name.
    ASSERT_EQ(CDirUtil::DeleteFolderTree(temp), 1);
    // After DeleteFolderTree has removed the folder, the next call notices it is gone and creates
    // a fresh one with a different name, not the old path again.
    const QString again = GetTempFolderPath();
    EXPECT_NE(again, temp);
    EXPECT_TRUE(QFileInfo(again).isDir());
}

TEST_F(TempFolders, EveryProcessHasItsOwnFolderAndTheProgramsItStartsShareIt)
{
    const QString ours = GetTempFolderPath();
    // Held, so the other process's folder still exists while the names are compared.
    const QString other = StartProbe(QStringLiteral("hold"), false);
    EXPECT_TRUE(other.startsWith(Base() + QLatin1Char('/') + CProcessTempFolder::NamePrefix())) << qPrintable(other);
    EXPECT_NE(other, ours);
    // A probe that inherits the variable reports this process's folder. After that probe has
    // exited, the folder is still there, because only its creator removes it.
    EXPECT_EQ(StartProbe(QString(), true), ours);
    // The child that shared it leaves it to its owner.
    EXPECT_TRUE(QFileInfo(ours).isDir());

    // A handed-down folder that is not private, or not below the base, is not taken.
    ASSERT_EQ(::chmod(QFile::encodeName(ours).constData(), 0755), 0);
    // Mode 0755 makes the inherited folder non-private, so the probe must reject it and create its
    // own. The mode is restored straight after the probe, before any check, so a failing check
    // cannot leave the folder open for the later steps.
    const QString open = StartProbe(QString(), true);
    ASSERT_EQ(::chmod(QFile::encodeName(ours).constData(), 0700), 0);
    EXPECT_NE(open, ours);
    const QByteArray handed = qgetenv(CProcessTempFolder::kEnvironmentName);
    // With TMPDIR pointing elsewhere, the inherited folder is no longer below the probe's base, so
    // the probe creates its folder under the new TMPDIR. TMPDIR is restored before the checks run.
    qputenv("TMPDIR", QFile::encodeName(Base() + QStringLiteral("/elsewhere")));
    ASSERT_TRUE(QDir().mkpath(Base() + QStringLiteral("/elsewhere")));
    const QString elsewhere = StartProbe(QString(), true);
    qputenv("TMPDIR", QFile::encodeName(Base()));
    // What the probe chose does not change the variable in this process.
    EXPECT_EQ(qgetenv(CProcessTempFolder::kEnvironmentName), handed);
    EXPECT_TRUE(elsewhere.startsWith(Base() + QStringLiteral("/elsewhere/"))) << qPrintable(elsewhere);
}

TEST_F(TempFolders, AFolderGoesWithItsProcessAndLeftoversOfEndedProcessesGoAtTheNextStart)
{
    // A probe that exits normally removes its folder on the way out.
    EXPECT_FALSE(QFileInfo::exists(StartProbe(QString(), false)));

    // The first two probes are killed without clean-up, so both folders stay behind. Only
    // "crashed" is aged. "young" stays under the age threshold, and "running" is aged but its
    // process is still held alive.
    const QString crashed = StartProbe(QStringLiteral("crash"), false);
    const QString young = StartProbe(QStringLiteral("crash"), false);
    const QString running = StartProbe(QStringLiteral("hold"), false);
    ASSERT_TRUE(QFileInfo(crashed).isDir());
    Age(crashed);
    Age(running);
    // A link under such a name is never followed.
    const QString target = Base() + QStringLiteral("/target");
    ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/keep")));
    // A symbolic link whose name looks like a process folder, pointing at a real folder with
    // content in it.
    const QString link = Base() + QLatin1Char('/') + CProcessTempFolder::NamePrefix() + QStringLiteral("link00");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);

    // Starting another probe triggers the sweep of leftovers. Only the folder that is both old and
    // owned by an ended process goes. The link and the folder it points to both survive.
    StartProbe(QString(), false);
    EXPECT_FALSE(QFileInfo::exists(crashed));
    EXPECT_TRUE(QFileInfo(young).isDir());
    EXPECT_TRUE(QFileInfo(running).isDir());
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/keep")).isDir());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// Ghostscript, the browser engine and whatever else a helper starts keep their own temporary
// files in TMPDIR: for a helper it names the private folder, so they go with it. A program
// started for the user keeps the user's TMPDIR, as this process does: it may outlive the folder.
TEST_F(TempFolders, HelpersGetThePrivateFolderAsTheirTmpdir)
{
    const QString ours = GetTempFolderPath();
    // Runs a shell with the given environment and returns its TMPDIR exactly as the shell sees it.
    const auto tmpDirOf = [](const QProcessEnvironment& environment) {
        QProcess shell;
        shell.setProcessEnvironment(environment);
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf %s \"$TMPDIR\"")});
        EXPECT_TRUE(shell.waitForFinished(TestWait::kHangMs));
        return QString::fromLocal8Bit(shell.readAllStandardOutput());
    };
    // The helper TMPDIR is the private folder without its trailing slash. The process's own
    // environment, and QDir::tempPath, keep the base folder.
    EXPECT_EQ(tmpDirOf(HelperEnvironment()) + QLatin1Char('/'), ours);
    EXPECT_EQ(tmpDirOf(QProcessEnvironment::systemEnvironment()), Base());
    EXPECT_EQ(QDir::tempPath(), Base());

    // A helper of ours takes the same folder, not one inside it, and hands it on the same way.
    auto probe = std::make_unique<QProcess>();
    probe->setProcessEnvironment(HelperEnvironment());
    // In "tmpdir" mode the probe prints the folder it took, and then the TMPDIR it would pass on.
    // Both lines show that the helper reused this process's folder rather than creating a new one
    // inside it.
    probe->start(QStringLiteral(OLM_TEMP_FOLDER_PROBE), {QStringLiteral("tmpdir")});
    ASSERT_TRUE(probe->waitForFinished(TestWait::kHangMs));
    EXPECT_EQ(QString::fromLocal8Bit(probe->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({ours, ours.chopped(1)}));
}

TEST_F(TempFolders, PathsInAnyProcessFolderOfThisUserAreKnownByTheirName)
{
    const QString prefix = CProcessTempFolder::NamePrefix();
    // Only the name of the path is judged, so the paths need not exist, and /tmp and /var/tmp both
    // qualify. Six characters after the prefix are recognised, seven are not, and an empty path is
    // not.
    const std::pair<QString, bool> cases[] = {
        {GetTempFolderPath(), true},
        {QStringLiteral("/tmp/") + prefix + QStringLiteral("a1B2c3/TempBkp/((0))/"), true},
        {QStringLiteral("/var/tmp/") + prefix + QStringLiteral("zzzzzz"), true},
        {QStringLiteral("/tmp/") + prefix + QStringLiteral("toolong/"), false},
        {QStringLiteral("/home/user/temp/"), false},
        {QString(), false},
    };
    for (const auto& [path, inside] : cases)
        EXPECT_EQ(CProcessTempFolder::IsInProcessFolder(path), inside) << path.toStdString();
}

TEST_F(TempFolders, EnsureTempFolderMakesEveryLevel)
{
    // An empty argument gives a fixed-name subfolder of the process folder, created on demand and
    // returned with a trailing slash.
    const QString run = EnsureTempFolder(QString());
    EXPECT_EQ(run, GetTempFolderPath() + QStringLiteral("tempqz32125/"));
    EXPECT_TRUE(QFileInfo(run).isDir());

    // Every missing level is created, and the path comes back unchanged.
    const QString nested = Base() + QStringLiteral("/a/b/c/");
    EXPECT_EQ(EnsureTempFolder(nested), nested);
    EXPECT_TRUE(QFileInfo(nested).isDir());
}

TEST_F(TempFolders, MakeFolderPathNeedsASeparator)
{
    // A name with no slash is refused, and nothing is created in the current folder.
    EXPECT_FALSE(CDirUtil::MakeFolderPath(QStringLiteral("plainname")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("plainname")));
    EXPECT_TRUE(CDirUtil::MakeFolderPath(Base() + QStringLiteral("/x/y/")));
    EXPECT_TRUE(QFileInfo(Base() + QStringLiteral("/x/y")).isDir());
    // Without a trailing slash, the last component is still created as a folder.
    EXPECT_TRUE(CDirUtil::MakeFolderPath(Base() + QStringLiteral("/x/z")));
    EXPECT_TRUE(QFileInfo(Base() + QStringLiteral("/x/z")).isDir());
}

TEST_F(TempFolders, DeleteFolderTreeRemovesDepthFirstAndLeavesLinkTargetsAlone)
{
    // An empty path removes nothing and returns 0, as does a missing path at the end of the test.
    // A successful removal returns 1.
    EXPECT_EQ(CDirUtil::DeleteFolderTree(QString()), 0);
    const QString outside = Base() + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    QFile keep(outside + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();

    const QString tree = Base() + QStringLiteral("/tree");
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/a/b/c")));
    QFile file(tree + QStringLiteral("/a/b/file.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The link inside the tree is removed as a link. The folder it points to, outside the tree,
    // keeps its file.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(tree + QStringLiteral("/a/link")).constData()),
              0);

    EXPECT_EQ(CDirUtil::DeleteFolderTree(tree + QLatin1Char('/')), 1);
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
    EXPECT_EQ(CDirUtil::DeleteFolderTree(tree), 0);
}

TEST_F(TempFolders, ReadWholeFileReadsAnySizeUpToTheLimitAndTellsWhyNot)
{
    // 200 KiB of varying bytes, so a read that drops or repeats part of the data would no longer
    // compare equal.
    QByteArray large(200 * 1024, '\0');
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 7);
    const struct
    {
        const char* name;
        QByteArray bytes; // written to the file unless null
        qint64 maxSize;
        // The expected errno on failure. The call should return true exactly when this is 0.
        int code; // 0: read
    } cases[] = {
        {"missing", QByteArray(), 10, ENOENT},
        {"empty", QByteArray(""), 10, 0},
        {"at the limit", QByteArray(10, 'x'), 10, 0},
        {"over the limit", QByteArray(11, 'x'), 10, EFBIG},
        {"larger than one read", large, 1024 * 1024, 0},
        {"larger than one read, over the limit", large, 100 * 1024, EFBIG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Base() + QLatin1Char('/') + QString::fromLatin1(c.name);
        // The "missing" case uses a null QByteArray and is never written. "empty" uses
        // QByteArray(""), which is not null, so an empty file is created.
        if (!c.bytes.isNull()) {
            ASSERT_TRUE(CDirUtil::WriteNewFile(path, c.bytes));
        }
        // The preset contents show that a failed read leaves the output buffer untouched.
        QByteArray read("before");
        int code = 0;
        EXPECT_EQ(CDirUtil::ReadWholeFile(path, c.maxSize, read, &code), c.code == 0);
        if (c.code == 0) {
            EXPECT_EQ(read, c.bytes);
        } else {
            EXPECT_EQ(code, c.code);
            EXPECT_EQ(read, QByteArray("before"));
        }
    }
    QByteArray read;
    int code = 0;
    // Reading a folder fails with EISDIR.
    EXPECT_FALSE(CDirUtil::ReadWholeFile(Base(), 10, read, &code));
    EXPECT_EQ(code, EISDIR);
}

TEST_F(TempFolders, RewriteFileKeepsAPlainFileAndReplacesAnythingElse)
{
    // The inode number tells whether RewriteFile changed the existing file or put a new one in its
    // place.
    const auto inode = [](const QString& path) {
        struct stat st = {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        return st.st_ino;
    };
    const auto contents = [](const QString& path) {
        QByteArray bytes;
        CDirUtil::ReadWholeFile(path, 1024, bytes);
        return bytes;
    };
    const QString path = Base() + QStringLiteral("/handed-over");
    // Writing the longer text first, then a shorter one, shows that the rewrite truncates.
    // Otherwise the tail of the first text would remain after "shorter".
    ASSERT_TRUE(CDirUtil::RewriteFile(path, "first, the longer text"));
    const ino_t kept = inode(path);
    ASSERT_TRUE(CDirUtil::RewriteFile(path, "shorter"));
    EXPECT_EQ(contents(path), QByteArray("shorter"));
    ASSERT_TRUE(CDirUtil::RewriteFile(path, "longer once more"));
    EXPECT_EQ(contents(path), QByteArray("longer once more"));
    // A plain regular file keeps its inode through rewrites in both directions.
    EXPECT_EQ(inode(path), kept);

    const QString target = Base() + QStringLiteral("/target");
    ASSERT_TRUE(CDirUtil::WriteNewFile(target, "target"));
    const QString link = Base() + QStringLiteral("/link");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    const QString otherName = Base() + QStringLiteral("/other-name");
    // A hard link gives the target a second name, so the file has a link count of 2.
    ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(otherName).constData()), 0);
    const QString pipe = Base() + QStringLiteral("/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A symbolic link, a second hard-link name and a FIFO are each replaced by a new regular file.
    // The target shared by the link and the second name keeps "target".
    for (const QString& replaced : {link, otherName, pipe}) {
        SCOPED_TRACE(replaced.toStdString());
        ASSERT_TRUE(CDirUtil::RewriteFile(replaced, "new"));
        EXPECT_FALSE(QFileInfo(replaced).isSymLink());
        EXPECT_EQ(contents(replaced), QByteArray("new"));
    }
    EXPECT_EQ(contents(target), QByteArray("target"));
}

// A file size limit fails writes the way a full disk does.
TEST_F(TempFolders, RewriteFileThatCannotBeWrittenWholeLeavesNoFile)
{
    const QString path = Base() + QStringLiteral("/handed-over");
    ASSERT_TRUE(CDirUtil::RewriteFile(path, "older"));
    QString error;
    bool written = true;
    {
        // Writes above 4096 bytes fail for as long as the limit is in scope, and the scope closes
        // before the checks run. The 8192-byte write fails, RewriteFile reports the EFBIG message,
        // and the earlier "older" file is gone as well.
        const FileSizeLimit limit(4096);
        written = CDirUtil::RewriteFile(path, QByteArray(8192, 'x'), &error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(TempFolders, ACopyThatCannotBeWrittenWholeLeavesNoFileAndSaysWhy)
{
    const QString source = Base() + QStringLiteral("/source");
    // Just over 3 MiB with a varying pattern, so a chunked copy has to get every boundary right.
    QByteArray bytes(3 * 1024 * 1024 + 5, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 13);
    ASSERT_TRUE(CDirUtil::WriteNewFile(source, bytes));
    const QString target = Base() + QStringLiteral("/target");
    ASSERT_TRUE(CDirUtil::WriteNewFile(target, "older"));
    QString error;
    // The copy overwrites a target that already exists.
    ASSERT_TRUE(CDirUtil::CopyToNewFile(source, target, &error)) << error.toStdString();
    QByteArray copied;
    ASSERT_TRUE(CDirUtil::ReadWholeFile(target, bytes.size(), copied));
    EXPECT_TRUE(copied == bytes);

    bool written = true;
    {
        // With a 1 MiB limit, the 3 MiB copy fails partway through. The partial target is removed,
        // and the error text is EFBIG's.
        const FileSizeLimit limit(1024 * 1024);
        written = CDirUtil::CopyToNewFile(source, target, &error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_FALSE(QFileInfo::exists(target));
    // A missing source reports ENOENT and creates no target.
    EXPECT_FALSE(CDirUtil::CopyToNewFile(Base() + QStringLiteral("/missing"), target, &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_FALSE(QFileInfo::exists(target));
}
