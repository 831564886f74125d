/*
 * Tests the wizard sheet, driven by window-style messages sent through SendWindowMessage or queued
 * through PostWindowMessage. The fixture adds four StepPage pages that count their activations,
 * apply a button value when activated and return their onNext callback's result for Next. Tests
 * cover stepping by page index rather than by pages visited, buttons following posted values,
 * RunModal's result for Finish and Cancel, the help topic chosen from page index and two flags and
 * sent to the main window, and Enter pressing Next or Finish.
 */
#include "CMirelPropSheet.h"

#include "CLinkButton.h"
#include "CMessageTable.h"
#include "CMirelPropPage.h"
#include "CWindowMessageEvent.h"
#include "TestWait.h"
#include "WindowMessages.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// A page whose activation counts itself and applies the button value given at construction, and
// whose Next result comes from onNext, or 0 when none is set.
class StepPage : public CMirelPropPage
{
public:
    explicit StepPage(int buttons) : m_buttons(buttons) {}

    void OnSetActive() override
    {
        ++activations;
        SetWizardButtons(m_buttons);
    }
    int OnWizardNext() override { return onNext ? onNext() : 0; }

    // 0 lets Next move on by one index; -1 keeps the sheet on its page.
    std::function<int()> onNext;
    int activations = 0;

private:
    int m_buttons;
};

// Stands in for the program's main window and records the help topics it is sent.
class HelpWindow : public QMainWindow
{
public:
    HelpWindow()
    {
        // Records the first parameter of each WM_SHOW_HELP_TOPIC as the topic and answers 0.
        m_messages.On(WM_SHOW_HELP_TOPIC, [this](quintptr topic, qintptr) {
            topics.append(int(topic));
            return qintptr(0);
        });
    }
    // Messages in the table are handled here; any event Dispatch does not take goes to
    // QMainWindow.
    bool event(QEvent* event) override { return m_messages.Dispatch(event) || QMainWindow::event(event); }

    QList<int> topics;

private:
    CMessageTable m_messages;
};

class CMirelPropSheetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i) {
            // Pages 0 to 2 get 3 and the last page 5, the value later checked to show Finish
            // instead of Next.
            pages.append(new StepPage(i == 3 ? 5 : 3));
            sheet.AddPage(pages.last());
        }
        sheet.show();
        // Events are processed so the first page's activation has run before a test checks buttons
        // or indexes.
        QCoreApplication::processEvents();
    }

    void Click(QWizard::WizardButton which)
    {
        sheet.button(which)->click();
        // Processes events after each click so the work it queued is done before the next check.
        QCoreApplication::processEvents();
    }

    CMirelPropSheet sheet{QStringLiteral("Recovery selection Wizard")};
    QList<StepPage*> pages;
};

} // namespace

TEST_F(CMirelPropSheetTest, StepsByPageIndexNotByHistory)
{
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Recovery selection Wizard"));
    // Page 0 makes page 1 current and lets Next run: the sheet lands on page 2.
    pages[0]->onNext = [this] {
        // Selecting page 1 inside Next changes the index Next steps from, so the sheet goes from 1
        // to 2 rather than from 0 to 1.
        SendWindowMessage(&sheet, PSM_SETCURSEL, 1, 0);
        return 0;
    };
    Click(QWizard::NextButton);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    // Back goes to page 1, which was never reached by Next.
    Click(QWizard::BackButton);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    Click(QWizard::NextButton);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    // A handler that names no page keeps the user where he is.
    pages[2]->onNext = [] { return -1; };
    Click(QWizard::NextButton);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    pages[2]->onNext = nullptr;
    Click(QWizard::NextButton);
    EXPECT_EQ(sheet.GetActiveIndex(), 3);
    Click(QWizard::BackButton);
    Click(QWizard::BackButton);
    Click(QWizard::BackButton);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    // Three activations: the selection inside page 0's handler and the two Back clicks that
    // reached page 1.
    EXPECT_EQ(pages[1]->activations, 3);
    // A jump forward past pages never seen still steps back one page at a time.
    SendWindowMessage(&sheet, PSM_SETCURSEL, 3, 0);
    // From page 3 each Back lowers the index by one, and on page 0 it stays at 0.
    for (const int expected : {2, 1, 0, 0}) {
        Click(QWizard::BackButton);
        EXPECT_EQ(sheet.GetActiveIndex(), expected);
    }
    // Page 0 was activated at show and by each of the two Backs that reached it; the Back pressed
    // on page 0 adds none.
    EXPECT_EQ(pages[0]->activations, 3);
}

TEST_F(CMirelPropSheetTest, ButtonsFollowThePostedFlagsAfterTheWizardsOwnUpdate)
{
    // Page 0 asks for Back and Next.
    EXPECT_TRUE(sheet.button(QWizard::BackButton)->isEnabled());
    EXPECT_TRUE(sheet.button(QWizard::NextButton)->isVisible());
    EXPECT_FALSE(sheet.button(QWizard::FinishButton)->isVisible());
    // Posted, so the value takes effect only when events are processed, after the wizard's own
    // button update.
    PostWindowMessage(&sheet, PSM_SETWIZBUTTONS, 0, 2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet.button(QWizard::BackButton)->isEnabled());
    EXPECT_TRUE(sheet.button(QWizard::NextButton)->isEnabled());
    PostWindowMessage(&sheet, PSM_SETWIZBUTTONS, 0, 4);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet.button(QWizard::NextButton)->isVisible());
    EXPECT_TRUE(sheet.button(QWizard::FinishButton)->isVisible());
    EXPECT_TRUE(sheet.button(QWizard::FinishButton)->isEnabled());

    SendWindowMessage(&sheet, PSM_SETCURSEL, 3, 0);
    QCoreApplication::processEvents();
    // Selecting page 3 runs its activation, whose 5 replaces the 4 posted before.
    EXPECT_EQ(sheet.WizardButtons(), 5);
    EXPECT_TRUE(sheet.button(QWizard::BackButton)->isEnabled());
    EXPECT_TRUE(sheet.button(QWizard::FinishButton)->isVisible());
    EXPECT_FALSE(sheet.button(QWizard::NextButton)->isVisible());
}

TEST_F(CMirelPropSheetTest, FinishEndsTheRunWithTheFinishCommand)
{
    SendWindowMessage(&sheet, PSM_SETCURSEL, 3, 0);
    // The click is queued before RunModal, which returns only when the sheet ends.
    QTimer::singleShot(0, &sheet, [this] {
        QCoreApplication::processEvents();
        sheet.button(QWizard::FinishButton)->click();
    });
    EXPECT_EQ(sheet.RunModal(), CMirelPropSheet::kFinishId);
    QTimer::singleShot(0, &sheet, [this] { sheet.button(QWizard::CancelButton)->click(); });
    // The same sheet can run again; this time Cancel ends it with kCancelId.
    EXPECT_EQ(sheet.RunModal(), CMirelPropSheet::kCancelId);
}

TEST(CMirelPropSheetHelp, ChoosesTheTopicByPageAndFlags)
{
    struct Case
    {
        int page;
        bool flag1;
        bool flag2;
        int topic;
    };
    // Index 0 gives 1203 whatever the flags; at index 1 flag1 gives 1204 and flag2 alone 1207;
    // index 5 gives 1209.
    const Case cases[] = {{0, true, true, 1203},  {0, false, false, 1203}, {1, true, false, 1204},
                          {1, true, true, 1204},  {1, false, true, 1207},  {2, true, true, 1205},
                          {3, true, false, 1206}, {2, false, true, 1208},  {5, false, false, 1209}};
    for (const Case& c : cases)
        EXPECT_EQ(CMirelPropSheet::HelpTopic(c.page, c.flag1, c.flag2), c.topic) << c.page << c.flag1 << c.flag2;
}

TEST_F(CMirelPropSheetTest, HelpLinkSendsTheTopicToTheMainWindow)
{
    HelpWindow mainWindow;
    CLinkButton* link = sheet.m_wndHelpLink;
    EXPECT_EQ(link->text(), QStringLiteral("To know more about this step, please click here."));
    EXPECT_TRUE(link->isVisibleTo(&sheet)) << "the main window answers with the step's help page";
    // Page 0 with flag1 gives 1203, page 1 with flag1 gives 1204, and page 2 with only flag2 gives
    // 1208.
    sheet.m_bTopicFlag1 = 1;
    link->click();
    Click(QWizard::NextButton);
    link->click();
    sheet.m_bTopicFlag1 = 0;
    sheet.m_bTopicFlag2 = 1;
    Click(QWizard::NextButton);
    link->click();
    EXPECT_EQ(mainWindow.topics, (QList<int>{1203, 1204, 1208}));
}

// Enter in a field presses the button the page shows: Next, and Finish on the last page, also
// after Finish was shown once and the user went back.
TEST_F(CMirelPropSheetTest, EnterPressesNextAndOnTheLastPageFinish)
{
    auto* field = new QLineEdit(pages[0]);
    (new QVBoxLayout(pages[0]))->addWidget(field);
    auto* lastField = new QLineEdit(pages[3]);
    (new QVBoxLayout(pages[3]))->addWidget(lastField);
    sheet.activateWindow();
    // Key clicks need an active window; the wait is bounded by kHangMs.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet, TestWait::kHangMs));

    // Enter clicks the step button as a press that the eye can see: the step comes with the release.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.GetActiveIndex(), 1);

    // Finish has now been shown once, and the three Backs return to page 0 before Enter is tried
    // again.
    SendWindowMessage(&sheet, PSM_SETCURSEL, 3, 0);
    QCoreApplication::processEvents();
    Click(QWizard::BackButton);
    Click(QWizard::BackButton);
    Click(QWizard::BackButton);
    ASSERT_EQ(sheet.GetActiveIndex(), 0);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.GetActiveIndex(), 1);

    // The spy records the dialog's result without a modal run.
    QSignalSpy finished(&sheet, &QDialog::finished);
    SendWindowMessage(&sheet, PSM_SETCURSEL, 3, 0);
    QCoreApplication::processEvents();
    lastField->setFocus();
    QTest::keyClick(lastField, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(finished.size(), 1);
    // Enter on the last page ends the sheet as Accepted.
    EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
}
