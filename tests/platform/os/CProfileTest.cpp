/*
 * Checks that CProfile keeps integer and text values by section and key in an ini file, and that a
 * new instance on the same file reads them back. Missing or non-numeric values yield the caller's
 * default. The recent file list is read from numbered keys, deletions make a key read as missing,
 * and writes report failure when the file cannot be made.
 */
#include "CProfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(CProfile, KeepsIntegersAndTextsPerSectionAcrossInstances)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profile.ini"));
    {
        CProfile profile(path);
        EXPECT_TRUE(profile.WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("ApplicationLook"), 32833));
        EXPECT_TRUE(profile.WriteProfileInt(QStringLiteral("CQuensoAdvanceSettingDlg3"), QStringLiteral("Check3"), 1));
        // A non-ASCII letter and a blank in the value must survive the round trip.
        EXPECT_TRUE(profile.WriteProfileString(QStringLiteral("Quenso Info 1"), QStringLiteral("Path0"),
                                               QStringLiteral("/home/u/Mail/Ärchiv 1.olm")));
    }
    CProfile reread(path);
    EXPECT_EQ(reread.GetProfileInt(QStringLiteral("Settings"), QStringLiteral("ApplicationLook"), 0), 32833);
    EXPECT_EQ(reread.GetProfileInt(QStringLiteral("CQuensoAdvanceSettingDlg3"), QStringLiteral("Check3"), 0), 1);
    EXPECT_EQ(reread.GetProfileString(QStringLiteral("Quenso Info 1"), QStringLiteral("Path0")),
              QStringLiteral("/home/u/Mail/Ärchiv 1.olm"));
    // Sections do not share keys.
    EXPECT_EQ(reread.GetProfileInt(QStringLiteral("CQuensoAdvanceSettingDlg2"), QStringLiteral("Check3"), 7), 7);
}

TEST(CProfile, AnswersTheDefaultForMissingOrNonNumericValues)
{
    QTemporaryDir dir;
    CProfile profile(dir.filePath(QStringLiteral("profile.ini")));
    EXPECT_EQ(profile.GetProfileInt(QStringLiteral("Ostrel_PS_Printer"), QStringLiteral("Install"), -1), -1);
    EXPECT_EQ(profile.GetProfileString(QStringLiteral("Quenso Info 2"), QStringLiteral("x"), QStringLiteral("d")),
              QStringLiteral("d"));
    profile.WriteProfileString(QStringLiteral("Settings"), QStringLiteral("ApplicationLook"), QStringLiteral("blue"));
    // The text "blue" is not a number, so the default 32839 comes back instead of some parsed
    // value.
    EXPECT_EQ(profile.GetProfileInt(QStringLiteral("Settings"), QStringLiteral("ApplicationLook"), 32839), 32839);
}

TEST(CProfile, ReadsTheRecentFileListWithoutGaps)
{
    QTemporaryDir dir;
    CProfile profile(dir.filePath(QStringLiteral("profile.ini")));
    profile.WriteProfileString(QStringLiteral("Recent File List"), QStringLiteral("File1"), QStringLiteral("/a.olm"));
    profile.WriteProfileString(QStringLiteral("Recent File List"), QStringLiteral("File3"), QStringLiteral("/c.olm"));
    profile.WriteProfileString(QStringLiteral("Recent File List"), QStringLiteral("File5"), QStringLiteral("/e.olm"));
    // With limit 4 only File1 to File4 are looked at. File2 and File4 are missing and skipped, and
    // File5 lies past the limit, so two paths remain.
    EXPECT_EQ(profile.RecentFileList(4), (QStringList{QStringLiteral("/a.olm"), QStringLiteral("/c.olm")}));
}

TEST(CProfile, ReportsAFileThatCannotBeWritten)
{
    QTemporaryDir dir;
    // A folder that is a regular file cannot hold the profile, whoever runs the test.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent "blocker" is a regular file, so the profile file cannot be created and the write
    // returns false.
    CProfile profile(dir.filePath(QStringLiteral("blocker/profile.ini")));
    EXPECT_FALSE(profile.WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("ApplicationLook"), 1));
}

TEST(CProfile, DeletesAValueSoThatItReadsAsMissing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profile.ini"));
    {
        CProfile profile(path);
        profile.WriteProfileString(QStringLiteral("Quenso Info 1"), QStringLiteral("Edb File3"), QStringLiteral("x"));
        profile.WriteProfileString(QStringLiteral("Quenso Info 1"), QStringLiteral("Edb File4"), QStringLiteral("y"));
        // Deleting one key leaves its neighbour in the same section in place.
        EXPECT_TRUE(profile.DeleteProfileValue(QStringLiteral("Quenso Info 1"), QStringLiteral("Edb File3")));
    }
    CProfile reread(path);
    EXPECT_EQ(
        reread.GetProfileString(QStringLiteral("Quenso Info 1"), QStringLiteral("Edb File3"), QStringLiteral("-")),
        QStringLiteral("-"));
    EXPECT_EQ(reread.GetProfileString(QStringLiteral("Quenso Info 1"), QStringLiteral("Edb File4")),
              QStringLiteral("y"));
}
