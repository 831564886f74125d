/*
 * Tests CShell's conversion of bar-separated file filters and its test mode, in which opening a
 * target is only recorded and file dialogs return queued answers instead of blocking. Its
 * file-type lookups go by the name alone.
 */
#include "CShell.h"

#include <gtest/gtest.h>

TEST(CShell, TurnsBarSeparatedFiltersIntoQtFilters)
{
    // Text before each bar is a description and text after it is a pattern. Semicolons between
    // patterns become spaces, pairs are joined with ";;", and the double bar ends the list. An
    // empty filter stays empty.
    EXPECT_EQ(CShell::QtFilter(QStringLiteral("OLM File(*.OLM)|*.OLM||")), QStringLiteral("OLM File(*.OLM) (*.OLM)"));
    EXPECT_EQ(CShell::QtFilter(QStringLiteral("Text|*.txt;*.log|All files|*.*||")),
              QStringLiteral("Text (*.txt *.log);;All files (*.*)"));
    EXPECT_EQ(CShell::QtFilter(QString()), QString());
}

TEST(CShell, InTestModeRecordsOpenedTargetsAndAnswersDialogsFromTheQueue)
{
    // The recorded targets and the dialog queue are static, so the recorded list is cleared first.
    CShell::ClearOpenedTargets();
    EXPECT_TRUE(CShell::Open(QStringLiteral("mailto:support@example.org")));
    EXPECT_EQ(CShell::OpenedTargets(), QStringList{QStringLiteral("mailto:support@example.org")});

    // Answers are consumed in order by any dialog call, and the queued empty string reads as a
    // cancelled dialog.
    CShell::QueueDialogAnswer(QStringLiteral("/data/a.olm"));
    CShell::QueueDialogAnswer(QString());
    EXPECT_EQ(CShell::BrowseForOpenFile(nullptr, QStringLiteral("Open"), QStringLiteral("OLM|*.olm||")),
              QStringLiteral("/data/a.olm"));
    EXPECT_EQ(CShell::BrowseForFolder(nullptr, QStringLiteral("Select the Location")), QString());
    // Nothing queued: cancelled, and no dialog blocks the test.
    EXPECT_EQ(CShell::BrowseForFolder(nullptr, QStringLiteral("Select the Location")), QString());
}

TEST(CShell, KnowsFileTypesByNameAlone)
{
    // The files do not exist, so the key depends on the extension alone. Names without an
    // extension share one key, and an unknown extension still gets an icon.
    EXPECT_EQ(CShell::FileTypeKey(QStringLiteral("missing.txt")), CShell::FileTypeKey(QStringLiteral("other.txt")));
    EXPECT_EQ(CShell::FileTypeKey(QStringLiteral("noextension")), CShell::FileTypeKey(QStringLiteral("Inventory")));
    EXPECT_NE(CShell::FileTypeKey(QStringLiteral("a.txt")), CShell::FileTypeKey(QStringLiteral("a.pdf")));
    EXPECT_FALSE(CShell::FileTypeIcon(QStringLiteral("a.unknownextension")).isNull());
}
