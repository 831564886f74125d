/*
 * Tests the per-user private temporary folder below each test's Base folder, the CDirUtil folder
 * helpers, and the application hand-over folder under XDG_DATA_HOME. Modes are read with lstat, so
 * a link is judged as itself and not by its target.
 */
#include "TempFolder.h"
#include "CDirUtil.h"

#include "PrivateTmpDirTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Masks st_mode with 07777 so it can be compared directly with 0700; if lstat fails, st stays
// zeroed and the result is 0.
mode_t ModeOf(const QString& path)
{
    struct stat st = {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

class TempFolders : public PrivateTmpDirTest
{
};

} // namespace

TEST_F(TempFolders, TheTemporaryFolderIsAPrivateFolderBelowTmpdir)
{
    const QString temp = GetTempFolderPath();
    EXPECT_TRUE(temp.startsWith(Base() + QLatin1Char('/')));
    EXPECT_TRUE(temp.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(temp).isDir());
    EXPECT_EQ(ModeOf(temp), mode_t(0700));
    // A second call returns the same path, so the folder is made once and then reused.
    EXPECT_EQ(GetTempFolderPath(), temp);
}

TEST_F(TempFolders, AFolderOfOursWithLooseModeIsClosed)
{
    const QString expected = Base() + QStringLiteral("/olmviewer-%1").arg(::getuid());
    // The mode given to mkdir is cut down by the umask, so chmod then sets 0777 for certain; the
    // existing folder must be kept and narrowed to 0700, not replaced.
    ASSERT_EQ(::mkdir(QFile::encodeName(expected).constData(), 0777), 0);
    ::chmod(QFile::encodeName(expected).constData(), 0777);
    EXPECT_EQ(GetTempFolderPath(), expected + QLatin1Char('/'));
    EXPECT_EQ(ModeOf(expected), mode_t(0700));
}

TEST_F(TempFolders, ALinkPlantedUnderTheUsualNameIsNotFollowed)
{
    const QString elsewhere = Base() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString usual = Base() + QStringLiteral("/olmviewer-%1").arg(::getuid());
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(usual).constData()), 0);
    // The returned folder must not be the planted link or anything below its target, yet it still
    // lies under Base with mode 0700.
    const QString temp = GetTempFolderPath();
    EXPECT_FALSE(temp.startsWith(usual + QLatin1Char('/')));
    EXPECT_FALSE(temp.startsWith(elsewhere));
    EXPECT_TRUE(temp.startsWith(Base() + QLatin1Char('/')));
    EXPECT_EQ(ModeOf(temp), mode_t(0700));
    EXPECT_FALSE(QFileInfo(temp).isSymLink());
}

TEST_F(TempFolders, EnsureTempFolderMakesEveryLevel)
{
    // An empty argument makes and returns a fixed subfolder of the temporary folder; a given path
    // is made level by level and returned as given.
    const QString run = EnsureTempFolder(QString());
    EXPECT_EQ(run, GetTempFolderPath() + QStringLiteral("tempqz32125/"));
    EXPECT_TRUE(QFileInfo(run).isDir());

    const QString nested = Base() + QStringLiteral("/a/b/c/");
    EXPECT_EQ(EnsureTempFolder(nested), nested);
    EXPECT_TRUE(QFileInfo(nested).isDir());
}

TEST_F(TempFolders, MakeFolderPathNeedsASeparator)
{
    // A name with no separator is refused and nothing is made in the current folder; with a
    // separator, the trailing slash is optional.
    EXPECT_FALSE(CDirUtil::MakeFolderPath(QStringLiteral("plainname")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("plainname")));
    EXPECT_TRUE(CDirUtil::MakeFolderPath(Base() + QStringLiteral("/x/y/")));
    EXPECT_TRUE(QFileInfo(Base() + QStringLiteral("/x/y")).isDir());
    EXPECT_TRUE(CDirUtil::MakeFolderPath(Base() + QStringLiteral("/x/z")));
    EXPECT_TRUE(QFileInfo(Base() + QStringLiteral("/x/z")).isDir());
}

TEST_F(TempFolders, DeleteFolderTreeRemovesDepthFirstAndLeavesLinkTargetsAlone)
{
    // The return is 1 when a tree was removed and 0 for an empty path or a tree that is already
    // gone.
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
    // The link inside the tree is removed as a link, so keep.txt in the folder it points to must
    // survive.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(tree + QStringLiteral("/a/link")).constData()),
              0);

    EXPECT_EQ(CDirUtil::DeleteFolderTree(tree + QLatin1Char('/')), 1);
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
    EXPECT_EQ(CDirUtil::DeleteFolderTree(tree), 0);
}

// The viewer and the writer program, started under other names, meet in the same folder.
TEST_F(TempFolders, TheWritersHandOverFolderIsPrivateAndTheSameForEveryProgram)
{
    // XDG_DATA_HOME and the application name are changed only around the two calls and are put
    // back before the checks, so a failing check cannot leave them changed.
    const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(Base() + QStringLiteral("/data")));
    const QString viewer = GetAppTempFolder();
    const QString oldName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Dravik Outlook Engine"));
    const QString writer = GetAppTempFolder();
    QCoreApplication::setApplicationName(oldName);
    qputenv("XDG_DATA_HOME", oldDataHome);
    EXPECT_EQ(viewer, Base() + QStringLiteral("/data/olmviewer/Temp/"));
    EXPECT_EQ(writer, viewer);
    EXPECT_EQ(ModeOf(Base() + QStringLiteral("/data/olmviewer")), mode_t(0700));
    EXPECT_EQ(ModeOf(viewer), mode_t(0700));
}
