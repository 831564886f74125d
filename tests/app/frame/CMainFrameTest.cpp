/*
 * Checks the main window as OnCreate builds it: menus, toolbar, task pane and panes with their
 * control ids, command reachability and handlers, looks and their profile entry, splitter sizing,
 * minimum size, view toggles, the customize dialog, the stop flag and advanced flags read from the
 * profile. Each test gets a fresh profile file in a temporary directory. That profile is made
 * current before the frame exists, and the frame is destroyed before the profile is unset. Command
 * ids are compared as the integers held in each action's data.
 */
#include "CMainFrame.h"
#include "CApplicationLook.h"
#include "CCustomizeDlg.h"
#include "CMessageBox.h"
#include "CProcessingDlg.h"
#include "CProfile.h"
#include "CQuensoFolderView.h"
#include "CQuensoListView.h"
#include "CQuensoMailPreviewViewEX.h"
#include "CQuensoOtherItemView.h"
#include "CShell.h"
#include "CSplashDlg.h"
#include "CTaskPane.h"
#include "CWindowMessageEvent.h"
#include "ControlId.h"
#include "PumpMessagesAndCheckStop.h"
#include "WhenModalShown.h"
#include "WindowMessages.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

namespace {

// One expected menu item: the text as shown, which may carry a tab and a key name, the command id
// held in the action's data, and the shortcut that the action itself holds.
struct MenuEntry
{
    const char* text;
    int id;
    QKeySequence shortcut;
};

class CMainFrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The profile is made current before the frame is built, so the frame reads and writes
        // this test's file.
        m_profile = std::make_unique<CProfile>(m_dir.filePath(QStringLiteral("profile.ini")));
        CProfile::SetCurrent(m_profile.get());
        frame = std::make_unique<CMainFrame>();
        // The height is read before OnCreate, so later splitter checks can use the size the frame
        // had when it was created.
        creationHeight = frame->height();
        ASSERT_EQ(frame->OnCreate(), 0);
    }
    void TearDown() override
    {
        // The frame goes first, so it never outlives the profile it was created with.
        frame.reset();
        CProfile::SetCurrent(nullptr);
    }

    void ShowAt(int width, int height)
    {
        // Events are drained after the resize, so layout and resize handling have run before any
        // size is read.
        frame->show();
        frame->resize(width, height);
        QCoreApplication::processEvents();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CProfile> m_profile;
    std::unique_ptr<CMainFrame> frame;
    int creationHeight = 0;
};

} // namespace

TEST_F(CMainFrameTest, HasTheMenusOfTheFrame)
{
    // Id 0: a separator, or with a text a sub-menu.
    const QList<QPair<QString, QList<MenuEntry>>> expected = {
        {QStringLiteral("&File"),
         {{"&Select File...\tCtrl+R", 32863, {}},
          {"&Save", 32860, QKeySequence(Qt::CTRL | Qt::Key_S)},
          {"", 0, {}},
          {"Load Recovery Snapshot", 31447, {}},
          {"Save Recovery Snapshot", 31446, {}},
          {"", 0, {}},
          {"E&xit", 57665, {}}}},
        {QStringLiteral("&View"),
         {{"&Status Bar", 59393, {}},
          {"Task Bar", 32901, {}},
          {"", 0, {}},
          {"Application &Look", 0, {}},
          {"Customize...", 32770, {}}}},
        {QStringLiteral("Find"), {{"&Find Message", 32879, {}}}},
        {QStringLiteral("&Tools"), {{"Settings", 32869, {}}, {"Advance Settings", 32877, {}}}},
        {QStringLiteral("&Help"), {{"About", 57664, {}}, {"Software &Help\tCtrl+H", 32865, {}}}}};

    // A key name after a tab is text only. Those actions carry no shortcut, so Save is the only
    // item that has one.
    const QList<QAction*> menus = frame->menuBar()->actions();
    EXPECT_EQ(ControlId(frame->menuBar()), 59398);
    ASSERT_EQ(menus.size(), expected.size());
    for (qsizetype m = 0; m < menus.size(); ++m) {
        EXPECT_EQ(menus.at(m)->text(), expected.at(m).first);
        const QList<QAction*> items = menus.at(m)->menu()->actions();
        ASSERT_EQ(items.size(), expected.at(m).second.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const MenuEntry& entry = expected.at(m).second.at(i);
            EXPECT_EQ(items.at(i)->text(), QString::fromLatin1(entry.text));
            EXPECT_EQ(items.at(i)->data().toInt(), entry.id);
            EXPECT_EQ(items.at(i)->shortcut(), entry.shortcut);
            // Separators are exactly the items with id 0 and empty text. "Application &Look" has
            // id 0 with text and is a sub-menu.
            EXPECT_EQ(items.at(i)->isSeparator(), entry.id == 0 && *entry.text == 0);
            if (entry.id != 0) {
                // Each item with an id must be the very action that CommandAction returns for that
                // id.
                EXPECT_EQ(frame->CommandAction(entry.id), items.at(i));
            }
        }
    }
}

TEST_F(CMainFrameTest, HasTheStandardToolBarWithLabelledButtons)
{
    QToolBar* toolBar = frame->ToolBar();
    ASSERT_NE(toolBar, nullptr);
    EXPECT_EQ(toolBar->windowTitle(), QStringLiteral("Standard"));
    EXPECT_EQ(ControlId(toolBar), 59392);
    EXPECT_EQ(toolBar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(toolBar->iconSize(), QSize(16, 16));
    // Three buttons in this order, each with its text beside a 16-pixel icon. Their status tips
    // differ from the button texts.
    const QList<QPair<int, QString>> expected = {
        {32863, QStringLiteral("Select File")}, {32879, QStringLiteral("Find")}, {32865, QStringLiteral("Help")}};
    const QList<QAction*> actions = toolBar->actions();
    ASSERT_EQ(actions.size(), expected.size());
    for (qsizetype i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions.at(i)->data().toInt(), expected.at(i).first);
        auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(actions.at(i)));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), expected.at(i).second);
        EXPECT_FALSE(button->icon().isNull());
    }
    EXPECT_EQ(frame->CommandAction(32863)->statusTip(), QStringLiteral("Select File"));
    EXPECT_EQ(frame->CommandAction(32879)->statusTip(), QStringLiteral("Find Message(s)"));
    EXPECT_EQ(frame->CommandAction(32865)->statusTip(), QStringLiteral("Display Software Help"));
    EXPECT_EQ(ControlId(frame->statusBar()), 59393);
}

TEST_F(CMainFrameTest, HasTheTaskPaneWithTheAnalysisReports)
{
    CTaskPane* pane = frame->TaskPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->windowTitle(), QStringLiteral("Task Pane"));
    EXPECT_EQ(ControlId(pane), 560);
    EXPECT_EQ(pane->allowedAreas(), Qt::AllDockWidgetAreas);
    EXPECT_EQ(frame->dockWidgetArea(pane), Qt::RightDockWidgetArea);
    ASSERT_EQ(pane->GroupCount(), 1);
    EXPECT_EQ(pane->GroupName(0), QStringLiteral("File Analysis Reports"));
    // Each task is a tool button whose default action carries the report's id in its data.
    const QList<QPair<int, QString>> expected = {{5000, QStringLiteral("Total item types")},
                                                 {5001, QStringLiteral("Mail flow density by date")},
                                                 {5002, QStringLiteral("Mail flow density by senders")},
                                                 {5003, QStringLiteral("Interaction between users")}};
    const QList<QToolButton*> tasks = pane->Tasks(0);
    ASSERT_EQ(tasks.size(), expected.size());
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        EXPECT_EQ(tasks.at(i)->defaultAction()->data().toInt(), expected.at(i).first);
        EXPECT_EQ(tasks.at(i)->text(), expected.at(i).second);
        EXPECT_FALSE(tasks.at(i)->icon().isNull());
    }
}

namespace {

// The commands a user reaches from the menus, the toolbar and the task pane.
void CollectReachable(const QList<QAction*>& actions, QMap<int, QAction*>& reached)
{
    // Recurses into each sub-menu and skips items with id 0. A repeated id replaces the earlier
    // action in the map.
    for (QAction* action : actions) {
        if (action->menu() != nullptr)
            CollectReachable(action->menu()->actions(), reached);
        else if (action->data().toInt() != 0)
            reached.insert(action->data().toInt(), action);
    }
}

} // namespace

// Every command can be reached, and choosing it in its menu runs its handler.
TEST_F(CMainFrameTest, EveryCommandIsReachableAndItsMenuEntryRunsItsHandler)
{
    ShowAt(900, 700);
    QMap<int, QAction*> reached;
    // Ids are gathered from the menu bar, then the toolbar, then the task pane, so a later source
    // overwrites an earlier entry for the same id.
    CollectReachable(frame->menuBar()->actions(), reached);
    CollectReachable(frame->ToolBar()->actions(), reached);
    for (const QToolButton* task : frame->TaskPane()->Tasks(0))
        reached.insert(task->defaultAction()->data().toInt(), task->defaultAction());
    // Looks 32838 to 32841 are one look, which the menu offers once.
    for (int id : {32860, 32863, 57665, 59393, 32901, 57664, 32770, 32865, 32869, 32877, 31446, 31447,
                   32879, 5000,  5001,  5002,  5003,  32833, 32834, 32835, 32836, 32837, 32839, 32842})
        EXPECT_TRUE(reached.contains(id)) << id;

    // Each case arms whatever answers the window the command opens, triggers the reachable action
    // rather than calling OnCommand, and then checks what the handler did.
    struct Case
    {
        int id;
        std::function<void()> answer;   // for the window the command opens, if any
        std::function<bool()> happened; // what the handler did
    };
    QString shownDialog;
    // Records the class name of the next modal dialog, which tells the case which dialog opened,
    // and rejects it so the triggering command can return.
    const auto closeModal = [&shownDialog] {
        WhenModalShown<QDialog>([&shownDialog](QDialog* dialog) {
            shownDialog = QString::fromLatin1(dialog->metaObject()->className());
            dialog->reject();
        });
    };
    // The load case queues a path that cannot exist, so its handler must report that the file
    // could not be opened.
    const Case cases[] = {
        {32869, closeModal, [&] { return shownDialog == QStringLiteral("CSettingsDlg"); }},
        {32877, closeModal, [&] { return shownDialog == QStringLiteral("CAdvanceSettingsDlg"); }},
        {32770, {}, [&] { return frame->findChild<CCustomizeDlg*>() != nullptr; }},
        {31447, [] { CShell::QueueDialogAnswer(QStringLiteral("/nonexistent/recovery.orlonp")); },
         [] { return CMessageBox::ShownTexts() == QStringList{QStringLiteral("Unable to open file")}; }},
        {32835, {}, [&] { return frame->Look() == 32835; }},
    };
    for (const Case& c : cases) {
        // State left by the previous case is cleared, so each check sees only the effects of its
        // own command.
        shownDialog.clear();
        CMessageBox::ClearShownTexts();
        if (c.answer)
            c.answer();
        ASSERT_TRUE(reached.contains(c.id)) << c.id;
        reached.value(c.id)->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(c.happened()) << c.id;
    }
    CMessageBox::ClearShownTexts();
}

TEST_F(CMainFrameTest, EveryCommandHasAHandler)
{
    // Every listed command must be enabled right after creation, including 32871, which no menu
    // offers.
    for (int id : {32860, 32863, 57665, 59393, 32901, 57664, 32770, 32865, 32869, 32871, 32877, 31446, 31447, 32879,
                   5000, 5001, 5002, 5003})
        EXPECT_TRUE(frame->CommandAction(id)->isEnabled()) << id;
    bool ran = false;
    // SetCommandHandler replaces the handler for an id, and OnCommand returns true after running
    // the new one.
    frame->SetCommandHandler(32879, [&ran] { ran = true; });
    EXPECT_TRUE(frame->OnCommand(32879));
    EXPECT_TRUE(ran);
}

TEST_F(CMainFrameTest, HasTheFourPanesAndItsHelperWindows)
{
    // The central widget is a horizontal splitter holding a vertical left column and a vertical
    // right column.
    QSplitter* main = frame->MainSplitter();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(frame->centralWidget(), main);
    EXPECT_EQ(ControlId(main), 59648);
    EXPECT_EQ(main->orientation(), Qt::Horizontal);
    ASSERT_EQ(main->count(), 2);
    EXPECT_EQ(main->widget(0), frame->LeftSplitter());
    EXPECT_EQ(main->widget(1), frame->RightSplitter());
    EXPECT_EQ(frame->LeftSplitter()->orientation(), Qt::Vertical);
    EXPECT_EQ(frame->RightSplitter()->orientation(), Qt::Vertical);
    EXPECT_NE(frame->FolderView(), nullptr);
    EXPECT_NE(frame->OtherItemView(), nullptr);
    EXPECT_NE(frame->ListView(), nullptr);
    ASSERT_NE(frame->PreviewTabView(), nullptr);
    EXPECT_EQ(frame->PreviewTabView()->count(), 1);
    EXPECT_EQ(frame->PreviewTabView()->tabText(0), QStringLiteral("Simple View"));

    ShowAt(900, 700);
    // The processing dialog exists but stays hidden once the frame is shown.
    ASSERT_NE(frame->ProcessingDialog(), nullptr);
    EXPECT_FALSE(frame->ProcessingDialog()->isVisible());
    EXPECT_EQ(frame->ProcessingDialog()->windowTitle(), QStringLiteral("Processing..."));
    // The splash collapses at the frame's first resize.
    ASSERT_NE(frame->Splash(), nullptr);
    EXPECT_EQ(frame->Splash()->size(), QSize(0, 0));
}

TEST_F(CMainFrameTest, LookCommandsSwitchStyleAndPaletteAndAreRemembered)
{
    // Every start applies the program's own look, whatever was stored.
    EXPECT_EQ(frame->Look(), 32839);
    EXPECT_EQ(QApplication::style()->objectName(), QStringLiteral("Mirel2007"));

    // Each look sets its own style by name and the palette that CApplicationLook gives for its id.
    const QList<QPair<int, QString>> looks = {
        {32833, QStringLiteral("Windows")},   {32834, QStringLiteral("Fusion")},
        {32835, QStringLiteral("Fusion")},    {32836, QStringLiteral("Windows")},
        {32837, QStringLiteral("Fusion")},    {32838, QStringLiteral("Mirel2007")},
        {32839, QStringLiteral("Mirel2007")}, {32840, QStringLiteral("Mirel2007")},
        {32841, QStringLiteral("Mirel2007")}, {32842, QStringLiteral("Fusion")}};
    QSet<QRgb> windowColours;
    for (const auto& [id, style] : looks) {
        ASSERT_TRUE(frame->OnCommand(id)) << id;
        EXPECT_EQ(frame->Look(), id);
        EXPECT_EQ(QApplication::style()->objectName(), style) << id;
        EXPECT_EQ(QApplication::palette().color(QPalette::Window),
                  CApplicationLook::Palette(id).color(QPalette::Window));
        EXPECT_TRUE(frame->CommandAction(id)->isChecked());
        // Each look is also written under Settings/ApplicationLook in the profile.
        EXPECT_EQ(m_profile->GetProfileInt(QStringLiteral("Settings"), QStringLiteral("ApplicationLook"), 0), id);
        windowColours.insert(QApplication::palette().color(QPalette::Window).rgb());
    }
    // Six looks of their own and the program's look, each recognisable.
    EXPECT_EQ(windowColours.size(), 7);
    int checked = 0;
    // Exactly one checked action across 32833 to 32842 shows that the looks exclude one another.
    for (int id = 32833; id <= 32842; ++id)
        checked += frame->CommandAction(id)->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);

    frame.reset();
    // The restarted frame uses the same current profile, which still holds the last look chosen
    // above.
    CMainFrame restarted;
    ASSERT_EQ(restarted.OnCreate(), 0);
    EXPECT_EQ(restarted.Look(), 32839);
    EXPECT_EQ(m_profile->GetProfileInt(QStringLiteral("Settings"), QStringLiteral("ApplicationLook"), 0), 32839);
}

TEST_F(CMainFrameTest, SplitterRowsFollowTheWindowHeight)
{
    ShowAt(1000, 700);
    QSplitter* left = frame->LeftSplitter();
    QSplitter* right = frame->RightSplitter();
    EXPECT_EQ(frame->MainSplitter()->sizes().at(0), CMainFrame::kLeftColumnWidth);
    // Half the creation height less 60; a creation height of 600 would give 240.
    EXPECT_EQ(right->sizes().at(0), creationHeight / 2 - 60);
    // The navigator keeps its rows of the left column, not of the window with its bars.
    EXPECT_EQ(left->sizes().at(1), CMainFrame::kNavigatorCompactSpace);

    // The expanded space holds through a resize, and collapsing returns both the row and the
    // navigator's own height to the compact space.
    frame->ExpandNavigatorPane();
    EXPECT_EQ(left->sizes().at(1), CMainFrame::kNavigatorExpandedSpace);
    frame->resize(1100, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(left->sizes().at(1), CMainFrame::kNavigatorExpandedSpace);
    frame->CollapseNavigatorPane();
    EXPECT_EQ(left->sizes().at(1), CMainFrame::kNavigatorCompactSpace);
    EXPECT_EQ(frame->OtherItemView()->height(), CMainFrame::kNavigatorCompactSpace);

    // The list row and the left column keep their sizes; the panes beside them take the rest.
    EXPECT_EQ(frame->MainSplitter()->sizes().at(0), CMainFrame::kLeftColumnWidth);
    EXPECT_EQ(right->sizes().at(0), creationHeight / 2 - 60);

    frame->HidePreviewPane();
    // Hiding the preview sets g_bPreviewHidden to 1 and its row to 0.
    EXPECT_EQ(g_bPreviewHidden, 1);
    EXPECT_EQ(right->sizes().at(1), 0);
    frame->ShowPreviewPane();
    EXPECT_EQ(g_bPreviewHidden, 0);
    // Showing the preview again recomputes the list row from the current height: 800 / 2 - 100 =
    // 300.
    EXPECT_EQ(right->sizes().at(0), 800 / 2 - 100);
}

TEST_F(CMainFrameTest, RefusesToShrinkBelowItsMinimumSize)
{
    ShowAt(800, 600);
    frame->resize(300, 200);
    // A resize below the minimum stops at kMinWidth by kMinHeight.
    EXPECT_EQ(frame->size(), QSize(CMainFrame::kMinWidth, CMainFrame::kMinHeight));
}

TEST_F(CMainFrameTest, ViewCommandsToggleTheTaskPaneAndTheStatusBar)
{
    ShowAt(900, 700);
    // The Task Bar action is checkable and follows the pane's visibility both ways.
    QAction* taskBar = frame->CommandAction(32901);
    ASSERT_TRUE(frame->TaskPane()->isVisible());
    EXPECT_TRUE(taskBar->isCheckable());
    EXPECT_TRUE(taskBar->isChecked());
    frame->OnCommand(32901);
    EXPECT_FALSE(frame->TaskPane()->isVisible());
    EXPECT_FALSE(taskBar->isChecked());
    frame->OnCommand(32901);
    EXPECT_TRUE(frame->TaskPane()->isVisible());
    EXPECT_TRUE(taskBar->isChecked());
    // Closing the pane directly still unchecks the action, so the next toggle shows the pane
    // again.
    frame->TaskPane()->close(); // the pane's own close button
    EXPECT_FALSE(taskBar->isChecked());
    frame->OnCommand(32901);
    EXPECT_TRUE(frame->TaskPane()->isVisible());

    ASSERT_TRUE(frame->statusBar()->isVisible());
    // The status bar command hides the bar and unchecks its action.
    frame->OnCommand(59393);
    EXPECT_FALSE(frame->statusBar()->isVisible());
    EXPECT_FALSE(frame->CommandAction(59393)->isChecked());
}

TEST_F(CMainFrameTest, CustomizeOpensAModelessToolBarDialog)
{
    ShowAt(900, 700);
    ASSERT_TRUE(frame->OnCommand(32770));
    auto* dialog = frame->findChild<CCustomizeDlg*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    auto* findButton = dialog->findChild<QCheckBox*>(QStringLiteral("Find"));
    ASSERT_NE(findButton, nullptr);
    // Unticking Find takes the action off the toolbar only; the Find menu keeps it.
    findButton->setChecked(false);
    EXPECT_FALSE(frame->ToolBar()->actions().contains(frame->CommandAction(32879)));
    EXPECT_EQ(frame->ToolBar()->actions().size(), 2);
    EXPECT_TRUE(frame->menuBar()->actions().at(2)->menu()->actions().contains(frame->CommandAction(32879)));
    findButton->setChecked(true);
    // Ticking Find again puts it back at index 1, between Select File and Help.
    EXPECT_EQ(frame->ToolBar()->actions().at(1), frame->CommandAction(32879));
    // Running the command again reuses the open dialog instead of adding a second one.
    frame->OnCommand(32770);
    EXPECT_EQ(frame->findChildren<CCustomizeDlg*>().size(), 1);
}

TEST_F(CMainFrameTest, StopProcessSetsTheStopFlagThatThePumpReturns)
{
    // The pump returns 0 until a stop is requested. WM_STOP_PROCESS then returns 1, sets StopFlag,
    // and the next pump call returns 1.
    EXPECT_EQ(PumpMessagesAndCheckStop(frame->PumpArgument()), 0);
    EXPECT_EQ(SendWindowMessage(frame.get(), WM_STOP_PROCESS), 1);
    EXPECT_EQ(frame->StopFlag(), 1);
    EXPECT_EQ(PumpMessagesAndCheckStop(frame->PumpArgument()), 1);
}

TEST_F(CMainFrameTest, ReadsTheAdvancedSettingFlagsFromTheProfile)
{
    // A second frame built on the same profile reads these at creation. Check2 holding 5 turns
    // flag 1 on, Check4 holding 0 leaves flag 3 off, and flag 0, never written here, reads as off.
    m_profile->WriteProfileInt(QStringLiteral("CQuensoAdvanceSettingDlg2"), QStringLiteral("Check2"), 5);
    m_profile->WriteProfileInt(QStringLiteral("CQuensoAdvanceSettingDlg4"), QStringLiteral("Check4"), 0);
    CMainFrame other;
    ASSERT_EQ(other.OnCreate(), 0);
    EXPECT_FALSE(other.SettingFlag(0));
    EXPECT_TRUE(other.SettingFlag(1));
    EXPECT_FALSE(other.SettingFlag(3));
}
