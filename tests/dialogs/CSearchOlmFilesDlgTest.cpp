/*
 * Drives the OLM search dialog over a temporary folder tree that holds archives in mixed case, a
 * plain text file, a folder whose name ends in .olm and a symbolic link back to the root. It then
 * checks the listed rows, the status text, the button states and the chosen path. SetUp builds the
 * tree and shows the dialog. Each test fills the folder field and clicks Search, and reads the
 * results on the very next line, so the click returns only when the search has ended. The stop
 * test instead clicks Stop from a zero-interval timer that fires while the search runs.
 */
#include "CSearchOlmFilesDlg.h"

#include "DialogTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Makes the parent folders, then creates an empty file that closes when `file` leaves scope. An
// ASSERT inside a void helper returns only from the helper, so SetUp goes on even after a failed
// open.
void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

class CSearchOlmFilesDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Touch(Root() + QStringLiteral("top.olm"));
        Touch(Root() + QStringLiteral("a/Archive.OLM"));
        Touch(Root() + QStringLiteral("a/deep/d.olm"));
        Touch(Root() + QStringLiteral("a/deep/note.txt"));
        // This folder only looks like an archive by its name, yet the first test expects it
        // listed, with a trailing slash.
        QDir().mkpath(Root() + QStringLiteral("b/x.olm"));
        // The link points back at the temporary root, so a search that followed it would keep
        // going around the tree. No expected row contains a path through "b/loop".
        ASSERT_TRUE(QFile::link(m_dir.path(), Root() + QStringLiteral("b/loop")));
        dialog.show();
        QCoreApplication::processEvents();
    }

    QString Root() const { return m_dir.path() + QLatin1Char('/'); }

    // Reads column 0 of each top-level item, in the order the list shows them.
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < dialog.m_lstFiles->topLevelItemCount(); ++i)
            rows.append(dialog.m_lstFiles->topLevelItem(i)->text(0));
        return rows;
    }

    void Search(const QString& folder)
    {
        dialog.m_edtFolder->setText(folder);
        dialog.m_btnSearch->click();
    }

    // Members are built in the order they are declared. The scope comes first, so the profile and
    // the test modes are in place before the dialog exists, and it is destroyed last, after the
    // dialog.
    ProfileScope scope;
    QTemporaryDir m_dir;
    CSearchOlmFilesDlg dialog;
};

} // namespace

// The row order is exact, and after the search ends the status line, the button caption, the
// global flag and the busy bar are all back to idle.
TEST_F(CSearchOlmFilesDlgTest, ListsEveryArchiveNewestFirstAndEnds)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Search OLM File(s)"));
    EXPECT_FALSE(dialog.m_wndBusyBar->isVisible());
    Search(m_dir.path());
    EXPECT_EQ(Rows(), (QStringList{Root() + QStringLiteral("top.olm"), Root() + QStringLiteral("b/x.olm/"),
                                   Root() + QStringLiteral("a/Archive.OLM"), Root() + QStringLiteral("a/deep/d.olm")}));
    EXPECT_EQ(
        dialog.m_wndStatus->text(),
        QStringLiteral("Please select the path for searching, using the Browse button and click the Search button"));
    EXPECT_EQ(dialog.m_btnSearch->text(), QStringLiteral("Search"));
    EXPECT_FALSE(g_bFileSearchRunning);
    EXPECT_TRUE(dialog.m_btnOK->isEnabled());
    EXPECT_FALSE(dialog.m_wndBusyBar->isVisible());

    // Row 2 is "a/Archive.OLM" in the expected order, so OK must store that path in m_strPath.
    dialog.m_lstFiles->topLevelItem(2)->setSelected(true);
    dialog.m_btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_strPath, Root() + QStringLiteral("a/Archive.OLM"));
}

// The search is expected to find "a/deep/d.olm" first, because once Stop is clicked on the first
// row only that row remains.
TEST_F(CSearchOlmFilesDlgTest, StopKeepsTheArchivesFoundSoFar)
{
    bool stopClicked = false;
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, &dialog, [&] {
        // Waits for the first row, then acts once; stopClicked keeps later timer ticks from
        // pressing Stop again.
        if (stopClicked || dialog.m_lstFiles->topLevelItemCount() == 0)
            return;
        stopClicked = true;
        EXPECT_EQ(dialog.m_btnSearch->text(), QStringLiteral("Stop"));
        EXPECT_FALSE(dialog.m_btnOK->isEnabled());
        EXPECT_FALSE(dialog.m_edtFolder->isEnabled());
        EXPECT_TRUE(dialog.m_wndBusyBar->isVisible());
        // The window refuses to close while it searches.
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        dialog.m_btnSearch->click();
    });
    watcher.start();
    Search(m_dir.path());
    // Search returns only after the stop, so the timer can be halted here.
    watcher.stop();
    ASSERT_TRUE(stopClicked);
    EXPECT_EQ(Rows(), QStringList{Root() + QStringLiteral("a/deep/d.olm")});
    EXPECT_EQ(dialog.m_btnSearch->text(), QStringLiteral("Search"));
    EXPECT_FALSE(g_bFileSearchRunning);
    dialog.m_lstFiles->topLevelItem(0)->setSelected(true);
    dialog.m_btnOK->click();
    EXPECT_EQ(dialog.m_strPath, Root() + QStringLiteral("a/deep/d.olm"));
}

// An empty folder, a missing folder and OK with nothing selected each record exactly one message,
// in that order, and none of them closes the dialog.
TEST_F(CSearchOlmFilesDlgTest, RefusesMissingFoldersAndAnOkWithoutChoice)
{
    Search(QString());
    Search(Root() + QStringLiteral("none"));
    dialog.m_btnOK->click();
    EXPECT_EQ(CMessageBox::ShownTexts(), (QStringList{QStringLiteral("Please select path using Browse button."),
                                                      QStringLiteral("Please select valid path using Browse button."),
                                                      QStringLiteral("Please select file from list.")}));
    EXPECT_TRUE(dialog.isVisible());

    // A real folder with no archives gives no message, only the status text saying nothing was
    // found.
    QTemporaryDir empty;
    Search(empty.path());
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_EQ(dialog.m_wndStatus->text(),
              QStringLiteral("No file found. Please select different location and click the Search button"));
}

TEST_F(CSearchOlmFilesDlgTest, BrowseFillsTheFolderAndKeysDoNothing)
{
    // With the shell in test mode, the queued answer stands in for the folder picked in Browse.
    CShell::QueueDialogAnswer(Root() + QStringLiteral("a"));
    dialog.findChild<QPushButton*>(QStringLiteral("m_btnBrowse"))->click();
    EXPECT_EQ(dialog.m_edtFolder->text(), Root() + QStringLiteral("a"));
    // Neither Escape nor Return in the folder field closes the dialog or raises a message.
    QTest::keyClick(dialog.m_edtFolder, Qt::Key_Escape);
    QTest::keyClick(dialog.m_edtFolder, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(CMessageBox::ShownTexts().isEmpty());
}

TEST_F(CSearchOlmFilesDlgTest, BusyBarStepsAndStartsAgainAfterItsEnd)
{
    // Starting from 90 in the range 0 to 100, one step lands on 100 and the next step wraps back
    // to 0.
    dialog.m_wndBusyBar->setRange(0, 100);
    dialog.m_wndBusyBar->setValue(90);
    dialog.StepBusyBar();
    EXPECT_EQ(dialog.m_wndBusyBar->value(), 100);
    dialog.StepBusyBar();
    EXPECT_EQ(dialog.m_wndBusyBar->value(), 0);
}
