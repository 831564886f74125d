/*
 * Checks that MakeBackupWorkFolder returns the bare TempBkp folder on its first call and numbered
 * ((n)) subfolders after that, always taking the lowest free number. It also checks that a path
 * where the folder cannot be made returns an empty string.
 */
#include "BackupWorkFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(BackupWorkFolder, NumbersFoldersAndReusesGaps)
{
    QTemporaryDir dir;
    const QString temp = dir.path(); // no trailing slash: one is added
    // With no TempBkp folder yet, the call makes TempBkp itself and returns it with a trailing
    // slash.
    EXPECT_EQ(MakeBackupWorkFolder(temp), temp + QStringLiteral("/TempBkp/"));
    EXPECT_EQ(MakeBackupWorkFolder(temp + QLatin1Char('/')), temp + QStringLiteral("/TempBkp/((0))/"));
    EXPECT_EQ(MakeBackupWorkFolder(temp), temp + QStringLiteral("/TempBkp/((1))/"));
    EXPECT_EQ(MakeBackupWorkFolder(temp), temp + QStringLiteral("/TempBkp/((2))/"));
    ASSERT_TRUE(QDir().rmdir(temp + QStringLiteral("/TempBkp/((0))")));
    // Folders ((1)) and ((2)) still exist, so the freed number 0 is taken again instead of 3.
    EXPECT_EQ(MakeBackupWorkFolder(temp), temp + QStringLiteral("/TempBkp/((0))/"));
    EXPECT_TRUE(QFileInfo(temp + QStringLiteral("/TempBkp/((0))")).isDir());
    // Numbers 0 to 2 are all in use now, so 3 is the next one named.
    EXPECT_EQ(NextBackupWorkFolder(temp), temp + QStringLiteral("/TempBkp/((3))/"));
}

TEST(BackupWorkFolder, ReportsAFolderThatCannotBeMade)
{
    QTemporaryDir dir;
    // A file where the folder should go cannot be replaced by it, whoever runs the test.
    QFile blocker(dir.filePath(QStringLiteral("TempBkp")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A file in the way and a parent chain that does not exist both give an empty string instead
    // of a path.
    EXPECT_EQ(MakeBackupWorkFolder(dir.path()), QString());
    EXPECT_EQ(MakeBackupWorkFolder(dir.filePath(QStringLiteral("missing/deeper"))), QString());
}
