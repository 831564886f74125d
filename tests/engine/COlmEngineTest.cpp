/*
 * Tests how a COlmEngine manages its files over its lifetime. The scratch folder and the
 * single-entry zip live at fixed names in the private temporary folder. Every constructor deletes
 * both, so a second engine also wipes the first one's scratch files, and the destructor removes
 * them again and empties the work folder while keeping it. OpenArchive records the path even when
 * the open fails, and it refuses a file another engine still holds until that engine is destroyed.
 */
#include "COlmEngine.h"

#include "EngineTestSupport.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

class COlmEngineLifecycle : public EngineTest
{
protected:
    // Writes a fresh fixture archive under one fixed name, so each call overwrites the previous
    // copy.
    QString Archive() { return WriteFile(QStringLiteral("a.olm"), OlmFixtureBuilder().Build()); }
};

// Creates an empty file, or truncates an existing one; returns whether the open succeeded, which
// is all the tests need.
bool Touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

TEST_F(COlmEngineLifecycle, TemporaryNamesLiveInThePrivateTemporaryFolder)
{
    const QString temp = GetTempFolderPath();
    // Both names are fixed and shared by every engine in the process, which the later tests rely
    // on.
    EXPECT_EQ(COlmEngine::ScratchFolderPath(), temp + QStringLiteral("TempDirMirel/"));
    EXPECT_EQ(COlmEngine::OneEntryZipPath(), temp + QStringLiteral("temp12temp.zip"));
}

TEST_F(COlmEngineLifecycle, ConstructorRemovesEarlierScratchFilesAndDestructorLeavesAnEmptyWorkFolder)
{
    const QString scratch = COlmEngine::ScratchFolderPath();
    ASSERT_TRUE(QDir().mkpath(scratch + QStringLiteral("sub")));
    ASSERT_TRUE(Touch(scratch + QStringLiteral("sub/item.xml")));
    ASSERT_TRUE(Touch(COlmEngine::OneEntryZipPath()));
    const QString work = PathOf(QStringLiteral("TempBkp/"));
    ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("inner")));
    ASSERT_TRUE(Touch(work + QStringLiteral("inner/left.eml")));

    // The constructor must remove the leftover scratch folder and zip before anything runs, but it
    // does not clean the work folder.
    auto engine = std::make_unique<COlmEngine>(work);
    EXPECT_FALSE(QFileInfo::exists(scratch));
    EXPECT_FALSE(QFileInfo::exists(COlmEngine::OneEntryZipPath()));

    ASSERT_TRUE(QDir().mkpath(scratch));
    ASSERT_TRUE(Touch(scratch + QStringLiteral("x.xml")));
    ASSERT_TRUE(Touch(COlmEngine::OneEntryZipPath()));
    // Destroying the engine removes the scratch folder and zip again and empties the work folder,
    // hidden and system entries included, while leaving the folder itself.
    engine.reset();
    EXPECT_TRUE(QFileInfo(work).isDir());
    EXPECT_TRUE(QDir(work).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    EXPECT_FALSE(QFileInfo::exists(scratch));
    EXPECT_FALSE(QFileInfo::exists(COlmEngine::OneEntryZipPath()));
}

TEST_F(COlmEngineLifecycle, ASecondEngineEmptiesTheSharedScratchFolder)
{
    COlmEngine first(PathOf(QStringLiteral("w1/")));
    const QString scratch = COlmEngine::ScratchFolderPath();
    ASSERT_TRUE(QDir().mkpath(scratch));
    ASSERT_TRUE(Touch(scratch + QStringLiteral("first.xml")));
    COlmEngine second(PathOf(QStringLiteral("w2/")));
    // Because the scratch path is shared, constructing a second engine deletes what the first
    // engine put there.
    EXPECT_FALSE(QFileInfo::exists(scratch + QStringLiteral("first.xml")));
}

TEST_F(COlmEngineLifecycle, OpenArchiveKeepsThePathAndFailsForAMissingFile)
{
    COlmEngine engine(PathOf(QStringLiteral("w/")));
    const QString missing = PathOf(QStringLiteral("missing.olm"));
    const CArchiveOpenResult result = engine.OpenArchive(missing);
    // The reason is the system's text for "no such file", and the path is stored even though
    // nothing was opened.
    EXPECT_EQ(result.m_status, CArchiveOpenResult::Status::CannotOpen);
    EXPECT_EQ(result.m_strReason, qt_error_string(ENOENT));
    EXPECT_EQ(engine.m_strArchivePath, missing);
    EXPECT_FALSE(engine.m_archiveFile.IsOpen());
}

TEST_F(COlmEngineLifecycle, AnArchiveOpenInOneEngineCannotBeOpenedByAnother)
{
    const QString path = Archive();
    auto first = std::make_unique<COlmEngine>(PathOf(QStringLiteral("w1/")));
    ASSERT_TRUE(first->OpenArchive(path));
    COlmEngine second(PathOf(QStringLiteral("w2/")));
    const CArchiveOpenResult refused = second.OpenArchive(path);
    // While the first engine holds the archive open, the second is refused with a fixed reason;
    // destroying the first frees it.
    EXPECT_EQ(refused.m_status, CArchiveOpenResult::Status::CannotOpen);
    EXPECT_EQ(refused.m_strReason, QStringLiteral("the file is open elsewhere"));
    first.reset();
    EXPECT_TRUE(second.OpenArchive(path));
}

TEST_F(COlmEngineLifecycle, ReopeningClosesTheFirstHandle)
{
    const QString a = Archive();
    const QString b = WriteFile(QStringLiteral("b.olm"), OlmFixtureBuilder().Build());
    COlmEngine engine(PathOf(QStringLiteral("w/")));
    ASSERT_TRUE(engine.OpenArchive(a));
    ASSERT_TRUE(engine.OpenArchive(b));
    COlmEngine other(PathOf(QStringLiteral("w2/")));
    // Opening b must have released a, or the second engine would be refused as in the test above.
    EXPECT_TRUE(other.OpenArchive(a));
}
