/*
 * Tests of how the main frame chooses, opens, lists, stops and closes archives, and how it routes
 * previews and drives the folder navigator. Each test writes archives through the
 * ArchiveBrowseTest fixture and drives the frame with commands, tree clicks and window messages.
 * It then checks the folder tree, the list grid, the engines held by Ops() and the texts that
 * CMessageBox recorded. Several tests connect to the grid model's rowsInserted signal so that they
 * can act while a listing is still running, which is how nested requests, stops and closes are
 * reached mid-operation. Globals such as g_bBusy and g_bListing are read afterwards to show that
 * the busy state has unwound.
 */
#include "ArchiveBrowseFixture.h"

#include "CFolderNavigatorPane.h"
#include "CIconStatic.h"
#include "COlmEngine.h"
#include "CQuensoListView.h"
#include "CQuensoMailPreviewView.h"
#include "CQuensoOtherItemView.h"
#include "OlmItemXml.h"
#include "PreviewItemRecord.h"
#include "WindowMessages.h"

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Compared exactly against CMessageBox::ShownTexts, so any change to the frame's wording must be
// made here too.
const QString kStopFirst = QStringLiteral("Please stop the current process.");
const QString kCloseQuestion = QStringLiteral("Are you sure, you want to close this application ?");

// The first node below the item (depth first) that shows the image.
TreeItem FirstOfImage(const CFolderTreeCtrl& tree, TreeItem item, int image)
{
    // Each child is tested before its own subtree and before its later siblings, so a match deep
    // under an earlier sibling wins over a later sibling that matches directly.
    for (TreeItem child = tree.FirstChild(item); child != 0; child = tree.NextSibling(child)) {
        if (tree.ItemImage(child) == image)
            return child;
        // A nonzero result ends the search at once; 0 means this subtree had no match and the loop
        // moves on to the next sibling.
        if (const TreeItem found = FirstOfImage(tree, child, image))
            return found;
    }
    // 0 serves as "no item", the same value that ends the sibling loop.
    return 0;
}

// Checks only the descendants of item, not item itself, and returns true for an item with no
// children.
bool AllChecked(const CFolderTreeCtrl& tree, TreeItem item)
{
    for (TreeItem child = tree.FirstChild(item); child != 0; child = tree.NextSibling(child)) {
        // Returns false at the first unchecked node, without walking the rest of the tree.
        if (!tree.IsChecked(child) || !AllChecked(tree, child))
            return false;
    }
    return true;
}

// A calendar file with the number of events, each its own.
QList<OlmZipItem> CalendarArchive(int events)
{
    // Builds one calendar entry per event from the sample, changing only the fields that tell
    // events apart.
    QList<OlmItemXml::Event> list;
    for (int i = 0; i < events; ++i) {
        OlmItemXml::Event event = OlmItemXml::SampleEvent();
        event.summary = QStringLiteral("Meeting %1").arg(i);
        // Distinct uuids keep each event a separate item; the minute is zero-padded to two digits,
        // so i = 3 gives "2011-07-01T20:03:10" and 20 events use minutes 00 to 19.
        event.uuid = QStringLiteral("UUID-%1").arg(i);
        event.modDate = QStringLiteral("2011-07-01T20:%1:10").arg(i, 2, 10, QLatin1Char('0'));
        list.append(event);
    }
    // Entries ending in a slash with empty content stand for directories; only the last entry
    // carries the calendar XML.
    return {{QStringLiteral("Local/"), {}},
            {QStringLiteral("Local/Calendar/"), {}},
            {QStringLiteral("Local/Calendar/Calendar.xml"), OlmItemXml::CalendarXml(list)}};
}

} // namespace

// Choosing archives only adds unparsed roots; each root opens and gets its engine and work folder
// on its first click.
TEST_F(ArchiveBrowseTest, AChosenListBecomesSortedRootsThatOpenWhenClicked)
{
    const QString a = WriteArchive(QStringLiteral("a.olm"));
    const QString b = WriteArchive(QStringLiteral("b.olm"));
    QDir().mkpath(WorkBase() + QStringLiteral("/TempBkp"));
    CArchiveSelection list;
    list.m_bMultiple = true;
    // Given out of order and with a duplicated, so the check below shows both sorting and
    // de-duplication.
    list.m_archives = {{b, WorkBase()}, {a, WorkBase()}, {a, WorkBase()}};
    m_chooser->m_answer = list;
    // The command asks m_chooser, which hands back the list prepared above.
    ASSERT_TRUE(frame->OnCommand(32863));

    // Two roots, a before b, even though b came first and a came twice.
    EXPECT_EQ(RootTexts(), QStringList({a, b}));
    for (const QString& path : {a, b}) {
        const TreeItem root = RootOf(path);
        EXPECT_TRUE(Tree()->IsChecked(root));
        // Every root starts checked, with image 9 and a lone "TO PARSE" placeholder child.
        EXPECT_EQ(Tree()->ItemImage(root), 9);
        const TreeItem child = Tree()->FirstChild(root);
        EXPECT_EQ(Tree()->ItemText(child), QStringLiteral("TO PARSE"));
        EXPECT_EQ(Tree()->NextSibling(child), 0u);
    }
    // No engine exists until a root is clicked.
    EXPECT_TRUE(Ops().m_engines.empty());

    // "TempBkp" is taken, so the first root opens in "((0))" and the second in "((1))".
    const QStringList expectedWork = {WorkBase() + QStringLiteral("/TempBkp/((0))/"),
                                      WorkBase() + QStringLiteral("/TempBkp/((1))/")};
    for (int i = 0; i < 2; ++i) {
        const QString path = i == 0 ? a : b;
        // The open request goes through the event loop, so processEvents is needed before the work
        // folder can be checked.
        frame->FolderView()->OnClickTree({RootOf(path), CFolderTreeCtrl::HitZone::Label});
        QCoreApplication::processEvents();
        EXPECT_EQ(Ops().m_strWorkFolder, expectedWork.at(i));
        EXPECT_TRUE(QFileInfo(expectedWork.at(i)).isDir());
    }
    EXPECT_EQ(RootTexts(), QStringList({a, b}));
    // One engine per clicked root, and no message box along the way.
    ASSERT_EQ(Ops().m_engines.size(), 2u);
    EXPECT_TRUE(CMessageBox::ShownTexts().isEmpty());

    // Folders with their icons, all checked; a folder listed shows its count.
    const TreeItem root = RootOf(a);
    const QList<QPair<QString, int>> folders = {{QStringLiteral("Local/Inbox"), 3},
                                                {QStringLiteral("Local/Sent Items"), 12},
                                                {QStringLiteral("Local/Drafts"), 2},
                                                {QStringLiteral("Local/Address Book"), 13},
                                                {QStringLiteral("Local/Tasks"), 8},
                                                {QStringLiteral("Local/Notes"), 5},
                                                {QStringLiteral("Local/Inbox/Projekte Übersicht"), 10}};
    // Each listed folder must exist under the first root and carry its expected image.
    for (const auto& [labels, image] : folders) {
        const TreeItem folder = Folder(root, labels);
        ASSERT_NE(folder, 0u) << qPrintable(labels);
        EXPECT_EQ(Tree()->ItemImage(folder), image) << qPrintable(labels);
    }
    // Image 1 marks a calendar folder; the calendar tests below find their folder this way.
    EXPECT_NE(FirstOfImage(*Tree(), root, 1), 0u);
    EXPECT_TRUE(AllChecked(*Tree(), root));

    // Listing runs synchronously within the sent message, so the rows and busy state can be
    // checked straight away.
    SendWindowMessage(frame.get(), WM_LIST_FOLDER, Folder(root, QStringLiteral("Local/Inbox")));
    EXPECT_EQ(Ops().m_nListedRows, 2); // messages 0 and 9 of twelve
    EXPECT_EQ(frame->ListView()->Grid()->GetRowCount(), 2);
    EXPECT_EQ(g_bBusy, 0);

    // An address book lists cards and hides the preview row; the next folder shows it again.
    SendWindowMessage(frame.get(), WM_LIST_FOLDER, Folder(root, QStringLiteral("Local/Address Book")));
    // The card view replaces the row list, so no grid rows are counted.
    EXPECT_EQ(g_bPreviewHidden, 1);
    EXPECT_EQ(Ops().m_nListedRows, 0);
    EXPECT_GT(frame->ListView()->CardGrid()->m_nCardCount, 0);
    // Leaving the address book clears the cards and shows the preview row again.
    SendWindowMessage(frame.get(), WM_LIST_FOLDER, Folder(root, QStringLiteral("Local/Drafts")));
    EXPECT_EQ(g_bPreviewHidden, 0);
    EXPECT_EQ(frame->ListView()->CardGrid()->m_nCardCount, 0);
    EXPECT_EQ(Ops().m_nListedRows, 1);

    // Choosing the same list again adds nothing.
    list.m_archives = {{a, WorkBase()}};
    // Both chosen paths already have roots, so the tree keeps exactly a and b.
    frame->OnCommand(32863);
    EXPECT_EQ(RootTexts(), QStringList({a, b}));
}

// Folder requests that arrive while a listing runs collapse: only the last one is listed after the
// running one stops.
TEST_F(ArchiveBrowseTest, TheFolderClickedLastIsListedAndNoneBetween)
{
    OlmFixtureOptions options;
    options.messages = 40;
    const QString a = WriteArchive(QStringLiteral("a.olm"), options);
    OpenOne(a);
    const TreeItem root = RootOf(a);
    const TreeItem inbox = Folder(root, QStringLiteral("Local/Inbox"));
    const TreeItem sent = Folder(root, QStringLiteral("Local/Sent Items"));
    const TreeItem drafts = Folder(root, QStringLiteral("Local/Drafts"));
    QList<TreeItem> listed;
    // The observer records each folder whose listing actually starts, so a superseded request
    // never shows up in listed.
    Ops().m_listingObserver = [&listed](TreeItem item) { listed.append(item); };

    // B and C are clicked while A is being listed; A stops at its next step.
    PostWindowMessage(frame.get(), WM_LIST_FOLDER, sent);
    PostWindowMessage(frame.get(), WM_LIST_FOLDER, drafts);
    // Sending inbox starts its listing at once; the two posted requests are pumped during it, and
    // drafts replaces sent before sent can start.
    SendWindowMessage(frame.get(), WM_LIST_FOLDER, inbox);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    EXPECT_EQ(listed, QList<TreeItem>({inbox, drafts}));
    EXPECT_EQ(frame->ListView()->Grid()->GetRowCount(), 4); // messages 5, 14, 23, 32
    // The stop used to cut the inbox listing short is cleared once the queued listing has
    // finished.
    EXPECT_EQ(frame->StopFlag(), 0);
    EXPECT_EQ(g_bBusy, 0);

    // A request for the folder being listed changes nothing.
    listed.clear();
    // The posted inbox request arrives while inbox itself is being listed and is dropped, so inbox
    // starts once and reaches its full 5 rows.
    PostWindowMessage(frame.get(), WM_LIST_FOLDER, inbox);
    SendWindowMessage(frame.get(), WM_LIST_FOLDER, inbox);
    QCoreApplication::processEvents();
    EXPECT_EQ(listed, QList<TreeItem>({inbox}));
    EXPECT_EQ(frame->ListView()->Grid()->GetRowCount(), 5);
}

// With 90 messages a listing takes many steps, which leaves room to stop it part way through.
TEST_F(ArchiveBrowseTest, StopKeepsTheRowsListedSoFar)
{
    OlmFixtureOptions options;
    options.messages = 90;
    const QString a = WriteArchive(QStringLiteral("a.olm"), options);
    OpenOne(a);
    const TreeItem inbox = Folder(RootOf(a), QStringLiteral("Local/Inbox"));
    CItemReportCtrl* grid = frame->ListView()->GridCtrl();
    // Stop, as the list view's button or the "Processing..." window's Cancel give it.
    QObject::connect(grid->model(), &QAbstractItemModel::rowsInserted, grid, [this, grid] {
        // Sent from inside rowsInserted, so the stop lands mid-listing; the listing sees it at its
        // next step and keeps the 3 rows it already has.
        if (grid->Model()->GetRowCount() == 3)
            SendWindowMessage(frame.get(), WM_STOP_PROCESS);
    });

    SendWindowMessage(frame.get(), WM_LIST_FOLDER, inbox);
    EXPECT_EQ(grid->Model()->GetRowCount(), 3);
    EXPECT_EQ(Ops().m_nListedRows, 3);
    EXPECT_EQ(frame->StopFlag(), 0);
    const QString inboxCaption = Tree()->ItemText(inbox);
    // The caption shows the kept count followed by the stopped marker.
    EXPECT_EQ(frame->ListView()->Caption()->Text(),
              inboxCaption + QStringLiteral(" ( 3 )") + CQuensoListView::kStoppedText);

    // With the hook removed, a second listing runs to its end and the caption loses the stopped
    // marker.
    grid->model()->disconnect(grid);
    SendWindowMessage(frame.get(), WM_LIST_FOLDER, inbox);
    EXPECT_EQ(grid->Model()->GetRowCount(), 10);
    EXPECT_EQ(frame->ListView()->Caption()->Text(), inboxCaption + QStringLiteral(" ( 10 )"));
}

TEST_F(ArchiveBrowseTest, AnArchivesRootListsNothingUnderItsOwnCaption)
{
    const QString a = WriteArchive(QStringLiteral("a.olm"));
    OpenOne(a);
    SendWindowMessage(frame.get(), WM_LIST_FOLDER, Folder(RootOf(a), QStringLiteral("Local/Inbox")));
    ASSERT_EQ(frame->ListView()->Grid()->GetRowCount(), 2);

    // Clicking an already open root clears the list and titles it with the archive path, without
    // listing any rows.
    frame->FolderView()->OnClickTree({RootOf(a), CFolderTreeCtrl::HitZone::Label});
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->ListView()->Grid()->GetRowCount(), 0);
    EXPECT_EQ(frame->ListView()->Caption()->Text(), a);
    EXPECT_EQ(Ops().m_nListedRows, 0);
    EXPECT_EQ(g_bBusy, 0);
}

// A close requested during an open asks once; No lets the open finish, while Yes closes the frame
// once and the open stops at its next step.
TEST_F(ArchiveBrowseTest, ClosingDuringAnOpenAsksAndClosesOnceWhenTheOpenEnds)
{
    const QString a = WriteArchive(QStringLiteral("a.olm"));
    QSignalSpy closed(frame.get(), &CMainFrame::FrameClosed);

    CMessageBox::SetNextAnswer(CMessageBox::Answer::No);
    // A zero-delay timer fires only when OpenOne pumps events, so the close arrives while the open
    // is running.
    QTimer::singleShot(0, frame.get(), [this] { frame->close(); });
    OpenOne(a);
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList({kCloseQuestion}));
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_NE(Folder(RootOf(a), QStringLiteral("Local/Inbox")), 0u);

    CMessageBox::ClearShownTexts();
    CMessageBox::SetNextAnswer(CMessageBox::Answer::Yes);
    const QString b = WriteArchive(QStringLiteral("b.olm"));
    QTimer::singleShot(0, frame.get(), [this] { frame->close(); });
    OpenOne(b);
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList({kCloseQuestion}));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(frame->isVisible());
    // The open stopped at its next step: no folder of the second archive.
    EXPECT_EQ(Folder(RootOf(b), QStringLiteral("Local/Inbox")), 0u);
    // Pumping again shows that the pending open does not emit a second FrameClosed.
    QCoreApplication::processEvents();
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(ArchiveBrowseTest, TheSameArchiveTwiceGivesSomeErrorAndNoSecondRoot)
{
    const QString a = WriteArchive(QStringLiteral("a.olm"));
    // The second open of the same path fails with one message box, and the first root and engine
    // stay untouched.
    OpenOne(a);
    OpenOne(a);
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList({QStringLiteral("Some Error")}));
    EXPECT_EQ(RootTexts(), QStringList({a}));
    EXPECT_EQ(Ops().m_engines.size(), 1u);
    // The views are ready again after the failure.
    EXPECT_EQ(frame->FolderView()->m_bEnabled, 1);
    EXPECT_TRUE(frame->ListView()->GridCtrl()->isEnabled());
}

// Selecting a row while a calendar listing runs shows a preview then and there, yet the listing
// still adds every event.
TEST_F(ArchiveBrowseTest, ARowChangeDuringAListingOfEventsKeepsEveryEvent)
{
    const QString path = WriteArchive(QStringLiteral("calendar.olm"), CalendarArchive(20));
    OpenOne(path);
    const TreeItem calendar = FirstOfImage(*Tree(), RootOf(path), 1);
    ASSERT_NE(calendar, 0u);
    CItemReportCtrl* grid = frame->ListView()->GridCtrl();
    int previewsDuringListing = 0;
    QObject::connect(grid->model(), &QAbstractItemModel::rowsInserted, grid, [&] {
        if (grid->Model()->GetRowCount() == 5) {
            grid->SetCurSel(1);
            // g_bListing is 1 only while the listing runs, so this count shows the preview
            // happened inside it.
            previewsDuringListing += g_bListing;
        }
    });

    SendWindowMessage(frame.get(), WM_LIST_FOLDER, calendar);
    EXPECT_EQ(previewsDuringListing, 1);
    EXPECT_EQ(grid->Model()->GetRowCount(), 20);
    EXPECT_EQ(Ops().m_nListedRows, 20);
}

// Previews go to the engine that owns the listed folder, not to the archive under the tree's
// caret.
TEST_F(ArchiveBrowseTest, APreviewIsOpenedByTheEngineThatOwnsTheRowsFolder)
{
    const QString a = WriteArchive(QStringLiteral("a.olm"));
    const QString b = WriteArchive(QStringLiteral("b.olm"));
    OpenOne(a);
    OpenOne(b);
    ASSERT_EQ(Ops().m_engines.size(), 2u);
    COlmEngine& engineA = *Ops().m_engines[0];
    COlmEngine& engineB = *Ops().m_engines[1];
    SendWindowMessage(frame.get(), WM_LIST_FOLDER, Folder(RootOf(a), QStringLiteral("Local/Inbox")));
    // The first row was previewed by the archive it came from.
    EXPECT_FALSE(engineA.m_strCurTo.isEmpty());

    // The tree's caret moves to the other archive; the next row still belongs to the first.
    engineA.m_strCurTo.clear();
    // Moving the caret to b must not change which engine previews a's rows.
    Tree()->SelectItem(Folder(RootOf(b), QStringLiteral("Local/Drafts")));
    frame->ListView()->GridCtrl()->SetCurSel(1);
    EXPECT_FALSE(engineA.m_strCurTo.isEmpty());
    EXPECT_TRUE(engineB.m_strCurTo.isEmpty());
    EXPECT_EQ(frame->FolderView()->m_bEnabled, 1);

    // A row of no open archive does nothing.
    PreviewItemRecord stale{1, 999999, 0};
    // A record that matches no open archive is still answered with 1, and no engine is touched.
    EXPECT_EQ(SendWindowMessage(frame.get(), WM_PREVIEW_ITEM, 0, qintptr(&stale)), 1);
}

TEST_F(ArchiveBrowseTest, RedirectionNeedsBothTheViewAndTheArchive)
{
    const QString a = WriteArchive(QStringLiteral("a.olm"));
    OpenOne(a);
    COlmEngine& engine = *Ops().m_engines[0];
    CPreviewTarget* main = engine.m_pPreview;
    CQuensoMailPreviewView other;
    CQuensoMailPreviewView* saved = nullptr;

    // A redirect needs both a view and the path of an open archive; a null view or an unknown path
    // leaves the engine's preview unchanged.
    frame->RedirectPreview(1, nullptr, &saved, a);
    EXPECT_EQ(Ops().m_bPreviewRedirected, 0);
    frame->RedirectPreview(1, &other, &saved, QStringLiteral("/no/such.olm"));
    EXPECT_EQ(Ops().m_bPreviewRedirected, 0);
    EXPECT_EQ(engine.m_pPreview, main);

    frame->RedirectPreview(1, &other, &saved, a);
    EXPECT_EQ(Ops().m_bPreviewRedirected, 1);
    EXPECT_EQ(engine.m_pPreview, &other);
    // The view that was there before is handed back through saved so that it can be restored
    // later.
    EXPECT_EQ(saved, g_pPreviewView);
    // While redirected, header text goes to the other view.
    frame->ShowPreviewHeader(QStringLiteral("Ann"), QStringLiteral("Hello"), 1, QStringLiteral("2011-06-21"));
    EXPECT_EQ(other.m_strSubject, QStringLiteral("Hello"));

    // Passing 0 with the saved view restores the engine's own target and forgets the redirect
    // engine.
    frame->RedirectPreview(0, saved, nullptr, a);
    EXPECT_EQ(Ops().m_bPreviewRedirected, 0);
    EXPECT_EQ(engine.m_pPreview, main);
    EXPECT_EQ(Ops().m_pRedirectEngine, nullptr);
}

// While a listing runs, opening a root and choosing archives are both refused with kStopFirst, and
// the listing carries on.
TEST_F(ArchiveBrowseTest, NothingStartsAnotherOperationInsideAListing)
{
    OlmFixtureOptions options;
    options.messages = 40;
    const QString a = WriteArchive(QStringLiteral("a.olm"), options);
    const QString pending = WriteArchive(QStringLiteral("pending.olm"));
    OpenOne(a);
    CArchiveSelection list;
    list.m_bMultiple = true;
    list.m_archives = {{pending, WorkBase()}};
    frame->OpenChosenArchives(list);
    const TreeItem pendingRoot = RootOf(pending);

    CItemReportCtrl* grid = frame->ListView()->GridCtrl();
    QObject::connect(grid->model(), &QAbstractItemModel::rowsInserted, grid, [&] {
        if (grid->Model()->GetRowCount() != 2)
            return;
        // A "TO PARSE" click (the view removes the placeholder and the request arrives
        // through the pump) and Select File while the listing runs.
        Tree()->DeleteItem(Tree()->FirstChild(pendingRoot));
        SendWindowMessage(frame.get(), WM_PARSE_FILE_ROOT, pendingRoot);
        frame->OnCommand(32863);
    });
    SendWindowMessage(frame.get(), WM_LIST_FOLDER, Folder(RootOf(a), QStringLiteral("Local/Inbox")));

    EXPECT_EQ(grid->Model()->GetRowCount(), 5);
    // One refusal for the parse request and one for the command; the chooser is never asked.
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList({kStopFirst, kStopFirst}));
    EXPECT_EQ(m_chooser->m_nCalls, 0);
    EXPECT_EQ(Ops().m_engines.size(), 1u);
    // The refused root keeps its placeholder and opens on a later click.
    EXPECT_EQ(Tree()->ItemText(Tree()->FirstChild(pendingRoot)), QStringLiteral("TO PARSE"));
    grid->model()->disconnect(grid);
    frame->FolderView()->OnClickTree({pendingRoot, CFolderTreeCtrl::HitZone::Label});
    QCoreApplication::processEvents();
    EXPECT_EQ(Ops().m_engines.size(), 2u);
}

TEST_F(ArchiveBrowseTest, AWorkFolderThatCannotBeMadeIsReported)
{
    const QString a = WriteArchive(QStringLiteral("a.olm"));
    CArchiveSelection list;
    list.m_bMultiple = true;
    // The work base lies under a directory that does not exist, so the work folder cannot be
    // created when the root is clicked.
    list.m_archives = {{a, m_dir.filePath(QStringLiteral("missing/base"))}};
    frame->OpenChosenArchives(list);
    const TreeItem root = RootOf(a);
    frame->FolderView()->OnClickTree({root, CFolderTreeCtrl::HitZone::Label});
    QCoreApplication::processEvents();

    // The failure is reported, no engine is kept and the placeholder comes back.
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList({QStringLiteral("Some Error")}));
    EXPECT_TRUE(Ops().m_engines.empty());
    EXPECT_EQ(Tree()->ItemText(Tree()->FirstChild(root)), QStringLiteral("TO PARSE"));
}

TEST_F(ArchiveBrowseTest, NavigatorListsTheCalendarsOfEveryArchiveAndIgnoresStaleRows)
{
    const QString a = WriteArchive(QStringLiteral("a.olm"));
    const QString b = WriteArchive(QStringLiteral("b.olm"));
    OpenOne(a);
    OpenOne(b);
    CFolderNavigatorPane* navigator = frame->OtherItemView()->m_pNavigator;
    // The navigator list stays hidden until a kind button is clicked.
    EXPECT_FALSE(navigator->List()->isVisible());
    navigator->KindButton(1034)->click();

    QTreeWidget* list = navigator->List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(navigator->EmptyText()->isVisible());
    const TreeItem calendarA = FirstOfImage(*Tree(), RootOf(a), 1);
    const TreeItem calendarB = FirstOfImage(*Tree(), RootOf(b), 1);
    // The second archive's first: rows go in at the top.
    EXPECT_EQ(list->topLevelItem(0)->data(0, Qt::UserRole).toULongLong(), calendarB);
    EXPECT_EQ(list->topLevelItem(1)->data(0, Qt::UserRole).toULongLong(), calendarA);
    // Row text and GetFolderPath give folder paths with backslashes and a trailing backslash.
    EXPECT_TRUE(list->topLevelItem(0)->text(0).endsWith(QStringLiteral("\\Calendar\\Work Calendar\\")));
    EXPECT_EQ(navigator->GetFolderPath(Folder(RootOf(a), QStringLiteral("Local/Inbox"))),
              QStringLiteral("Local\\Inbox\\"));

    MessageLog log;
    frame->installEventFilter(&log);
    // Clicking a row moves the tree caret to that folder and sends exactly one listing request.
    navigator->OnClickList(list->topLevelItem(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(Tree()->CaretItem(), calendarA);
    EXPECT_EQ(log.Count(WM_LIST_FOLDER), 1);

    // The row of a folder that has left the tree does nothing.
    log.m_messages.clear();
    // Once b's root is deleted, its row refers to a folder that is no longer in the tree, so
    // clicking it neither lists nor moves the caret.
    Tree()->DeleteItem(RootOf(b));
    navigator->OnClickList(list->topLevelItem(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(log.Count(WM_LIST_FOLDER), 0);
    EXPECT_EQ(Tree()->CaretItem(), calendarA);
    frame->removeEventFilter(&log);

    // A kind with no folder shows the empty text; Up/Down alternates after a kind button.
    navigator->KindButton(1037)->click();
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(navigator->EmptyText()->isVisible());
    const int expandedRow = frame->LeftSplitter()->sizes().at(0);
    // The first Up/Down after a kind button leaves the splitter as it is and sets the tooltip to
    // "Down"; the second sets "Up" and enlarges the top pane.
    navigator->OnUpDown();
    EXPECT_EQ(navigator->UpDownButton()->toolTip(), QStringLiteral("Down"));
    EXPECT_EQ(frame->LeftSplitter()->sizes().at(0), expandedRow);
    navigator->OnUpDown();
    EXPECT_EQ(navigator->UpDownButton()->toolTip(), QStringLiteral("Up"));
    EXPECT_GT(frame->LeftSplitter()->sizes().at(0), expandedRow);
}

// A close accepted during a listing waits for the outermost operation, even when a nested folder
// request finishes first.
TEST_F(ArchiveBrowseTest, ACloseDuringAListingWaitsForTheOutermostOperation)
{
    OlmFixtureOptions options;
    options.messages = 90;
    const QString a = WriteArchive(QStringLiteral("a.olm"), options);
    OpenOne(a);
    const TreeItem inbox = Folder(RootOf(a), QStringLiteral("Local/Inbox"));
    const TreeItem sent = Folder(RootOf(a), QStringLiteral("Local/Sent Items"));
    QSignalSpy closed(frame.get(), &CMainFrame::FrameClosed);
    CItemReportCtrl* grid = frame->ListView()->GridCtrl();
    int closedInsideNestedRequest = -1;
    QObject::connect(grid->model(), &QAbstractItemModel::rowsInserted, grid, [&] {
        if (grid->Model()->GetRowCount() != 2)
            return;
        CMessageBox::SetNextAnswer(CMessageBox::Answer::Yes);
        frame->close();
        // A folder request handled inside the listing ends its own busy scope first.
        SendWindowMessage(frame.get(), WM_LIST_FOLDER, sent);
        // Records FrameClosed right after the nested request, which is still 0 because the outer
        // listing keeps the frame busy.
        closedInsideNestedRequest = int(closed.count());
    });

    SendWindowMessage(frame.get(), WM_LIST_FOLDER, inbox);
    EXPECT_EQ(closedInsideNestedRequest, 0);
    // The frame closes exactly once, after the outer listing stops at 2 rows, and leaves the busy
    // count at 0.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(grid->Model()->GetRowCount(), 2);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(g_bBusy, 0);
}
