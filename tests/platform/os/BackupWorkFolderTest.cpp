#include "BackupWorkFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(BackupWorkFolder, NumbersFoldersAndReusesGaps)
{
    QTemporaryDir dir;
    const QString temp = dir.path(); // no trailing slash: one is added
    EXPECT_EQ(MakeBackupWorkFolder(temp), temp + QStringLiteral("/TempBkp/"));
    EXPECT_EQ(MakeBackupWorkFolder(temp + QLatin1Char('/')), temp + QStringLiteral("/TempBkp/((0))/"));
    EXPECT_EQ(MakeBackupWorkFolder(temp), temp + QStringLiteral("/TempBkp/((1))/"));
    EXPECT_EQ(MakeBackupWorkFolder(temp), temp + QStringLiteral("/TempBkp/((2))/"));
    ASSERT_TRUE(QDir().rmdir(temp + QStringLiteral("/TempBkp/((0))")));
    EXPECT_EQ(MakeBackupWorkFolder(temp), temp + QStringLiteral("/TempBkp/((0))/"));
    EXPECT_TRUE(QFileInfo(temp + QStringLiteral("/TempBkp/((0))")).isDir());
    EXPECT_EQ(NextBackupWorkFolder(temp), temp + QStringLiteral("/TempBkp/((3))/"));
}

TEST(BackupWorkFolder, ReportsAFolderThatCannotBeMade)
{
    QTemporaryDir dir;
    // A file where the folder should go cannot be replaced by it, whoever runs the test.
    QFile blocker(dir.filePath(QStringLiteral("TempBkp")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(MakeBackupWorkFolder(dir.path()), QString());
    EXPECT_EQ(MakeBackupWorkFolder(dir.filePath(QStringLiteral("missing/deeper"))), QString());
}

TEST(BackupWorkFolder, RemovesOnlyTheEmptyFoldersItMade)
{
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("own"));
    const QString held = dir.filePath(QStringLiteral("held"));
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_TRUE(QDir().mkpath(held + QStringLiteral("/TempBkp")));
    QFile kept(held + QStringLiteral("/TempBkp/keep.txt"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    RemoveMadeBackupWorkFolders(); // whatever earlier tests left remembered

    // "TempBkp/" and "((0))/" inside it are made here; the newer goes first. The held
    // "TempBkp/" was there before and keeps its file; a made folder that holds a file stays.
    MakeBackupWorkFolder(own);
    MakeBackupWorkFolder(own);
    const QString inHeld = MakeBackupWorkFolder(held);
    const QString filled = MakeBackupWorkFolder(held);
    QFile data(filled + QStringLiteral("data"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.close();

    EXPECT_EQ(RemoveMadeBackupWorkFolders(), 3);
    EXPECT_EQ(QDir(own).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_FALSE(QFileInfo::exists(inHeld));
    EXPECT_TRUE(QFileInfo::exists(held + QStringLiteral("/TempBkp/keep.txt")));
    EXPECT_TRUE(QFileInfo::exists(filled + QStringLiteral("data")));
    EXPECT_EQ(RemoveMadeBackupWorkFolders(), 0) << "all forgotten";
}
