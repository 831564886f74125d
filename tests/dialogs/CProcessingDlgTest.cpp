/*
 * Tests the processing dialog the main frame creates, then the About and Settings dialogs' keys.
 * CMessageBox records each shown text and gives a preset answer, and CShell records opened
 * targets, so questions and links are checked with no real prompt or browser. Cancel, Escape and
 * the close box each ask whether to stop; Yes sets the frame's stop flag while the dialog stays
 * shown. Other tests cover hiding on a timer tick, progress clamping, control ids, and Space or
 * Enter typed in the main window not cancelling.
 */
#include "CProcessingDlg.h"
#include "CAboutDlg.h"
#include "CLabelTarget.h"
#include "CLinkButton.h"
#include "CMainFrame.h"
#include "CMessageBox.h"
#include "CProgressBar.h"
#include "CProgressTarget.h"
#include "CQuensoFolderView.h"
#include "CSettingsDlg.h"
#include "CShell.h"
#include "CStaticText.h"
#include "ControlId.h"
#include "TestWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

class CProcessingDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // OnCreate must return 0 before the frame's processing dialog is taken.
        ASSERT_EQ(frame.OnCreate(), 0);
        dialog = frame.ProcessingDialog();
        ASSERT_NE(dialog, nullptr);
        // Earlier texts are cleared so each test sees only the questions it caused.
        CMessageBox::ClearShownTexts();
    }

    void ShowKeptVisible()
    {
        // While m_bKeepVisible is set, a timer tick leaves the dialog shown.
        dialog->m_bKeepVisible = 1;
        dialog->show();
    }

    CMainFrame frame;
    CProcessingDlg* dialog = nullptr;
};

const QString kStopQuestion = QStringLiteral("Do you really want to stop current process?");

} // namespace

TEST_F(CProcessingDlgTest, CancelAsksAndOnNoChangesNothing)
{
    ShowKeptVisible();
    CMessageBox::SetNextAnswer(CMessageBox::Answer::No);
    auto* cancel = FindControl<QPushButton>(dialog, CProcessingDlg::kCancelId);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    // Answering No shows the question once, leaves the stop flag at 0 and keeps the dialog up.
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList{kStopQuestion});
    EXPECT_EQ(frame.StopFlag(), 0);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(CProcessingDlgTest, CancelConfirmedStopsTheFrameAndLeavesTheDialogToIt)
{
    ShowKeptVisible();
    CMessageBox::SetNextAnswer(CMessageBox::Answer::Yes);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList{kStopQuestion});
    // Yes sets the frame's stop flag to 1 without hiding the dialog.
    EXPECT_EQ(frame.StopFlag(), 1);
    EXPECT_TRUE(dialog->isVisible());

    // The window's close box asks the same question.
    CMessageBox::SetNextAnswer(CMessageBox::Answer::No);
    // No refuses the close, so close() returns false; the two texts are the Escape question and
    // this one.
    EXPECT_FALSE(dialog->close());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(CMessageBox::ShownTexts().size(), 2);
}

TEST_F(CProcessingDlgTest, HidesItselfAtTheNextTickWhenShownWithoutTheKeepFlag)
{
    ShowKeptVisible();
    dialog->OnTimer();
    EXPECT_TRUE(dialog->isVisible());
    dialog->m_bKeepVisible = 0;
    // The next tick of its timer, a second apart, hides it.
    EXPECT_TRUE(TestWait::Until([this] { return !dialog->isVisible(); }));
}

TEST_F(CProcessingDlgTest, TheEngineWritesToItsStatusLineAndProgressBar)
{
    dialog->StatusLabel()->SetText(QStringLiteral("Reading Inbox"));
    EXPECT_EQ(dialog->m_wndLine2->text(), QStringLiteral("Reading Inbox"));
    CProgressTarget* progress = dialog->ProgressTarget();
    progress->SetPos(42);
    EXPECT_EQ(dialog->m_progress->value(), 42);
    // SetPos clamps to the bar's range: 250 shows 100 and -3 shows 0.
    progress->SetPos(250);
    EXPECT_EQ(dialog->m_progress->value(), 100);
    progress->SetPos(-3);
    EXPECT_EQ(dialog->m_progress->value(), 0);
    // The bar's id is 1055 and the status line's 1056.
    EXPECT_EQ(ControlId(dialog->m_progress), 1055);
    EXPECT_EQ(ControlId(dialog->m_wndLine2), 1056);
}

TEST(CAboutDlg, NamesTheProductAndOpensItsLinks)
{
    CAboutDlg about(nullptr);
    EXPECT_TRUE(about.windowTitle().startsWith(QStringLiteral("About OLM Viewer - Version ")));
    // The window system appends the program's name after a blank of its own.
    EXPECT_FALSE(about.windowTitle().endsWith(QLatin1Char(' ')));
    EXPECT_EQ(about.m_linkHomePage->text(), QStringLiteral("Software Homepage"));
    EXPECT_EQ(ControlId(about.m_linkHomePage), 1095);
    EXPECT_TRUE(about.m_wndInfo->text().contains(QStringLiteral("OLM Viewer")));

    about.show();
    CShell::ClearOpenedTargets();
    // Clicked in order; CShell records a web address for the first link and mail addresses for the
    // other two.
    for (CLinkButton* link : {about.m_linkHomePage, about.m_linkSales, about.m_linkSupport})
        QTest::mouseClick(link, Qt::LeftButton);
    const QStringList opened = CShell::OpenedTargets();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_TRUE(opened.at(0).startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(opened.at(1).startsWith(QStringLiteral("mailto:")));
    EXPECT_TRUE(opened.at(2).startsWith(QStringLiteral("mailto:")));
}

// The "Processing..." window comes up while the user works in the main window: a Space or Enter
// typed then never presses its Cancel, wherever the window system puts the keyboard.
TEST_F(CProcessingDlgTest, SpaceOrEnterTypedAfterItAppearsDoNotCancel)
{
    // The frame is shown and its folder tree focused before the dialog appears, as when the user
    // is working in the tree.
    frame.show();
    frame.activateWindow();
    frame.FolderView()->Tree()->setFocus();
    QCoreApplication::processEvents();

    ShowKeptVisible();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialog->isVisible());
    // Each key goes to the widget with focus, or to the active window if none has it, wherever the
    // window system put the keyboard.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr)
            target = QApplication::activeWindow();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key);
    }
    // No question was shown, so neither key reached Cancel, and the stop flag stays 0.
    EXPECT_TRUE(CMessageBox::ShownTexts().isEmpty());
    EXPECT_EQ(frame.StopFlag(), 0);
}

// Enter presses a window's OK and Escape its Cancel, wherever the keyboard is when it opens.
TEST(DialogKeys, EnterIsOkAndEscapeIsCancel)
{
    struct Case
    {
        const char* window;
        std::function<std::unique_ptr<QDialog>()> make;
        Qt::Key key;
        QDialog::DialogCode result;
    };
    const auto about = [] { return std::make_unique<CAboutDlg>(nullptr); };
    const auto settings = [] { return std::make_unique<CSettingsDlg>(nullptr); };
    const Case cases[] = {
        {"About", about, Qt::Key_Return, QDialog::Accepted},
        {"About", about, Qt::Key_Escape, QDialog::Rejected},
        {"Settings", settings, Qt::Key_Return, QDialog::Accepted},
        {"Settings", settings, Qt::Key_Escape, QDialog::Rejected},
    };
    CShell::SetTestMode(true);
    for (const Case& c : cases) {
        CShell::ClearOpenedTargets();
        std::unique_ptr<QDialog> window = c.make();
        window->show();
        window->activateWindow();
        QCoreApplication::processEvents();
        // The key goes to whatever has focus once the window opens, and that widget must belong to
        // this window.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << c.window;
        ASSERT_EQ(target->window(), window.get()) << c.window;
        QTest::keyClick(target, c.key);
        EXPECT_FALSE(window->isVisible()) << c.window << " " << c.key;
        EXPECT_EQ(window->result(), c.result) << c.window << " " << c.key;
        // The key must close the window without opening any link target.
        EXPECT_TRUE(CShell::OpenedTargets().isEmpty()) << c.window << " opened a link";
    }
}
