/*
 * Runs CFileFinder over a small temporary tree and checks what it reports. The tree holds .olm
 * files in differing case, a folder named like an archive, a plain text file and a symbolic link
 * back to the root. A Recorder callback logs every event and can stop the search after a set
 * number of hits. The tests check the order of hits and folders, stopping partway, how hits add up
 * over repeated searches, size, attribute and time filters, empty or missing base folders, and
 * what CFileFindCriteria::Reset keeps.
 */
#include "CFileFinder.h"

#include "CFileFindCriteria.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

// Creates any missing parent folders first, then fills the file with size bytes of 'x'. The
// default of 4 keeps every file but Archive.OLM out of the 50 to 100 byte range.
void WriteFile(const QString& path, qint64 size = 4)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}

// Collects each callback event with its subject. stopAfterHits stays at -1 to never stop, because
// hits counts up from 1 and can never reach -1.
struct Recorder
{
    std::vector<std::pair<FinderEvent, QString>> events;
    int stopAfterHits = -1;
    int hits = 0;

    static void Callback(CFileFinder* finder, FinderEvent event, void* userValue)
    {
        auto* self = static_cast<Recorder*>(userValue);
        // For FileAccepted the new hit is the last one found, at index GetFileCount() - 1; for any
        // other event the subject is the folder being searched.
        const QString subject = event == FileAccepted ? finder->GetFoundPath(finder->GetFileCount() - 1).GetFullPath()
                                                      : finder->GetSearchingFolder();
        self->events.emplace_back(event, subject);
        if (event == FileAccepted && ++self->hits == self->stopAfterHits)
            finder->StopSearch();
    }
};

class CFileFinderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // root/top.olm, root/a/Archive.OLM, root/a/deep/d.olm, root/a/deep/note.txt,
        // root/b/x.olm/ (a folder), root/b/inner.olm, root/b/up -> root (a loop)
        WriteFile(Root() + QStringLiteral("top.olm"));
        WriteFile(Root() + QStringLiteral("a/Archive.OLM"), 100);
        WriteFile(Root() + QStringLiteral("a/deep/d.olm"));
        WriteFile(Root() + QStringLiteral("a/deep/note.txt"));
        WriteFile(Root() + QStringLiteral("b/inner.olm"));
        // A folder that matches the *.olm mask, which is reported as a hit with a trailing slash.
        QDir().mkpath(Root() + QStringLiteral("b/x.olm"));
        // Links b/up back to the temporary folder, so a search that followed links would loop.
        ASSERT_TRUE(QFile::link(m_dir.path(), Root() + QStringLiteral("b/up")));
    }

    QString Root() const { return m_dir.path() + QLatin1Char('/'); }

    CFileFindCriteria OlmCriteria(const QString& base) const
    {
        CFileFindCriteria criteria;
        criteria.m_strBaseFolder = base;
        criteria.m_strFileMask = QStringLiteral("*.olm");
        criteria.m_bSubFolders = true;
        return criteria;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(CFileFinderTest, FindsArchivesDeepestFirstWithoutFollowingLinks)
{
    CFileFinder finder;
    Recorder recorder;
    finder.SetCallback(&Recorder::Callback, &recorder);
    CFileFindCriteria criteria = OlmCriteria(m_dir.path());
    // Five hits, so the link back to the root is not followed and note.txt is left out; the mask
    // matches Archive.OLM regardless of case.
    ASSERT_EQ(finder.FindFiles(criteria), 5);
    // FindFiles writes the normalised base folder, with its trailing slash, back into the criteria
    // it was given.
    EXPECT_EQ(criteria.m_strBaseFolder, Root());

    QStringList hits;
    for (int i = 0; i < finder.GetFileCount(); ++i)
        hits.append(finder.GetFoundPath(i).GetFullPath());
    // Hits from subfolders come before the files of their parent folder, and sibling folders are
    // taken in name order.
    EXPECT_EQ(hits, (QStringList{Root() + QStringLiteral("a/deep/d.olm"), Root() + QStringLiteral("a/Archive.OLM"),
                                 Root() + QStringLiteral("b/inner.olm"), Root() + QStringLiteral("b/x.olm/"),
                                 Root() + QStringLiteral("top.olm")}));
    // Indexes past either end give an empty path instead of failing.
    EXPECT_TRUE(finder.GetFoundPath(5).GetFullPath().isEmpty());
    EXPECT_TRUE(finder.GetFoundPath(-1).GetFullPath().isEmpty());

    QStringList entered;
    for (const auto& [event, subject] : recorder.events) {
        if (event == FolderEntered)
            entered.append(subject);
    }
    // Folders are reported once their subfolders are done, and b/up never appears because links
    // are not entered.
    EXPECT_EQ(entered, (QStringList{Root() + QStringLiteral("a/deep/"), Root() + QStringLiteral("a/"),
                                    Root() + QStringLiteral("b/x.olm/"), Root() + QStringLiteral("b/"), Root()}));
}

TEST_F(CFileFinderTest, StopKeepsTheHitsFoundSoFar)
{
    CFileFinder finder;
    Recorder recorder;
    recorder.stopAfterHits = 2;
    finder.SetCallback(&Recorder::Callback, &recorder);
    CFileFindCriteria criteria = OlmCriteria(Root());
    EXPECT_EQ(finder.FindFiles(criteria), 2);
    // Once stopped, folders still on the way up report in but look at no entry.
    const auto stop = std::find_if(recorder.events.begin(), recorder.events.end(),
                                   [](const auto& e) { return e.second.endsWith(QStringLiteral("Archive.OLM")); });
    ASSERT_NE(stop, recorder.events.end());
    // After the stop the unwinding still reports FolderEntered events, but no further hits.
    for (auto it = stop + 1; it != recorder.events.end(); ++it)
        EXPECT_EQ(it->first, FolderEntered);
    // A new search starts afresh and adds to the list.
    recorder.stopAfterHits = -1;
    CFileFindCriteria again = OlmCriteria(Root() + QStringLiteral("b"));
    // The 2 hits kept from the stopped run plus b/inner.olm and b/x.olm/ give 4, since FindFiles
    // appends to the list.
    EXPECT_EQ(finder.FindFiles(again), 4);
    finder.RemoveAll();
    EXPECT_EQ(finder.GetFileCount(), 0);
}

TEST_F(CFileFinderTest, AppliesTheSelectedOptions)
{
    CFileFinder finder;
    CFileFindCriteria criteria = OlmCriteria(Root());
    // SizeRange admits only Archive.OLM at 100 bytes, so the bound 100 is inclusive; the 4-byte
    // files fall below 50.
    criteria.m_nOptions = SizeRange;
    criteria.m_nMinSize = 50;
    criteria.m_nMaxSize = 100;
    EXPECT_EQ(finder.FindFiles(criteria), 1);
    EXPECT_EQ(finder.GetFoundPath(0).GetFileName(), QStringLiteral("Archive.OLM"));

    finder.RemoveAll();
    criteria.m_nOptions = Attributes;
    // With only the directory attribute asked for, the x.olm folder is the single hit.
    criteria.m_nAttributes = AttributeDirectory;
    EXPECT_EQ(finder.FindFiles(criteria), 1);
    EXPECT_EQ(finder.GetFoundPath(0).GetFullPath(), Root() + QStringLiteral("b/x.olm/"));

    finder.RemoveAll();
    criteria.m_nOptions = ModifiedRange;
    criteria.m_tModifiedEarliest = 0;
    criteria.m_tModifiedLatest = 1; // 1970: nothing is that old
    EXPECT_EQ(finder.FindFiles(criteria), 0);
}

TEST_F(CFileFinderTest, EmptyOrMissingFoldersYieldNothing)
{
    QTemporaryDir empty;
    CFileFinder finder;
    CFileFindCriteria criteria = OlmCriteria(empty.path());
    EXPECT_EQ(finder.FindFiles(criteria), 0);
    CFileFindCriteria missing = OlmCriteria(empty.path() + QStringLiteral("/none"));
    EXPECT_EQ(finder.FindFiles(missing), 0);
}

TEST(CFileFindCriteria, ResetKeepsOnlyTheTextToFind)
{
    CFileFindCriteria criteria;
    criteria.m_strBaseFolder = QStringLiteral("/x");
    criteria.m_strFileMask = QStringLiteral("*.olm");
    criteria.m_strTextToFind = QStringLiteral("needle");
    criteria.m_bSubFolders = true;
    criteria.m_nOptions = SizeRange | Attributes;
    criteria.m_nMaxSize = 9;
    // Reset clears the folder, options and sizes and sets the mask back to *.*, but keeps the text
    // to find.
    criteria.Reset();
    EXPECT_TRUE(criteria.m_strBaseFolder.isEmpty());
    EXPECT_EQ(criteria.m_strFileMask, QStringLiteral("*.*"));
    EXPECT_EQ(criteria.m_strTextToFind, QStringLiteral("needle"));
    EXPECT_FALSE(criteria.m_bSubFolders);
    EXPECT_EQ(criteria.m_nOptions, 0u);
    EXPECT_EQ(criteria.m_nMaxSize, 0);
    EXPECT_EQ(criteria.m_tCreatedEarliest, criteria.m_tAccessedLatest);
    EXPECT_GT(criteria.m_tModifiedLatest, 0);
}
