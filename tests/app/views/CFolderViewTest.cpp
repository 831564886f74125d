/*
 * Tests the folder tree of the archive browser. It checks handle bookkeeping in CFolderTreeCtrl,
 * and how clicks, keys and opening archives decide which folder is highlighted and listed. Mouse
 * tests find their click points by hit-testing across a row rather than assuming a layout. A
 * MessageLog filter on the frame counts the WM_LIST_FOLDER messages the frame receives.
 * ExpectListedIsHighlighted ties these together: the caret, the single selected item,
 * g_hRequestedFolder and the list's caption must all name the same folder.
 */
#include "ArchiveBrowseFixture.h"

#include "CQuensoListView.h"
#include "WindowMessages.h"

#include <QTest>

namespace {

// A point of the item's row whose zone is the one asked for, found by walking across the row.
QPoint PointOf(const CFolderTreeCtrl& tree, TreeItem item, CFolderTreeCtrl::HitZone zone)
{
    const QRect row = tree.visualItemRect(tree.ItemOf(item));
    // Steps one pixel at a time along the row's vertical centre and returns the first point whose
    // hit is this item in the wanted zone; (-1, -1) means none was found, which callers assert
    // against.
    for (int x = 0; x < tree.viewport()->width(); ++x) {
        const QPoint point(x, row.center().y());
        const CFolderTreeCtrl::Hit hit = tree.HitTest(point);
        if (hit.item == item && hit.zone == zone)
            return point;
    }
    return {-1, -1};
}

// A point of the item's row right of its label's text.
QPoint BesideLabel(const CFolderTreeCtrl& tree, TreeItem item)
{
    const QPoint label = PointOf(tree, item, CFolderTreeCtrl::HitZone::Label);
    QPoint point = label;
    // Walks right from the label's left edge while still on the label, then steps 4 more pixels;
    // the point counts only if it is still this item's row but in no zone.
    while (point.x() < tree.viewport()->width() && tree.HitTest(point).zone == CFolderTreeCtrl::HitZone::Label)
        point.rx() += 1;
    point.rx() += 4;
    const CFolderTreeCtrl::Hit hit = tree.HitTest(point);
    return hit.item == item && hit.zone == CFolderTreeCtrl::HitZone::Nowhere ? point : QPoint(-1, -1);
}

// The folder the list shows is the one the tree highlights.
void ExpectListedIsHighlighted(const CMainFrame& frame, const CFolderTreeCtrl& tree, const char* step)
{
    const TreeItem caret = tree.CaretItem();
    // A caret of 0 means nothing is highlighted, which would make the later checks meaningless, so
    // this step is an ASSERT.
    ASSERT_NE(caret, 0u) << step;
    EXPECT_EQ(g_hRequestedFolder, caret) << step;
    EXPECT_EQ(frame.ListView()->FolderCaption(), tree.ItemText(caret)) << step;
    const QList<QTreeWidgetItem*> selected = tree.selectedItems();
    ASSERT_EQ(selected.size(), 1) << step;
    EXPECT_EQ(tree.HandleOf(selected.first()), caret) << step;
}

} // namespace

TEST(CFolderTreeCtrlTest, HandlesAreNeverReusedAndGoneOnesAreRefused)
{
    CFolderTreeCtrl tree;
    const TreeItem root = tree.InsertItem(QStringLiteral("root"), 0, 9);
    const TreeItem child = tree.InsertItem(QStringLiteral("child"), root, 10);
    const TreeItem grandChild = tree.InsertItem(QStringLiteral("grand"), child, 3);
    tree.SetItemData(grandChild, 3);
    EXPECT_EQ(tree.Parent(grandChild), child);
    EXPECT_EQ(tree.ItemData(grandChild), 3u);

    // Deleting the root removes its whole subtree. Every old handle then reads as absent: empty
    // text, no child, no insert and no select. SetChecked and DeleteItem on it must not fail
    // either.
    tree.DeleteItem(root);
    for (TreeItem gone : {root, child, grandChild}) {
        EXPECT_FALSE(tree.Contains(gone));
        EXPECT_EQ(tree.ItemText(gone), QString());
        EXPECT_EQ(tree.FirstChild(gone), 0u);
        EXPECT_EQ(tree.InsertItem(QStringLiteral("x"), gone, 10), 0u);
        EXPECT_FALSE(tree.SelectItem(gone));
        tree.SetChecked(gone, true);
        tree.DeleteItem(gone);
    }
    const TreeItem next = tree.InsertItem(QStringLiteral("next"), 0, 9);
    // A new handle is larger than every earlier one, so a stale handle can never name the new
    // item.
    EXPECT_GT(next, grandChild);
    EXPECT_EQ(tree.topLevelItemCount(), 1);

    // Roots are placed in alphabetical order, whatever the case.
    tree.InsertSortedRoot(QStringLiteral("/b.olm"), 9);
    tree.InsertSortedRoot(QStringLiteral("/A.olm"), 9);
    QStringList texts;
    // Walking siblings from FirstChild(0) lists the top-level items in their order.
    for (TreeItem item = tree.FirstChild(0); item != 0; item = tree.NextSibling(item))
        texts << tree.ItemText(item);
    EXPECT_EQ(texts, QStringList({QStringLiteral("/A.olm"), QStringLiteral("/b.olm"), QStringLiteral("next")}));
}

TEST_F(ArchiveBrowseTest, ALabelClickListsAnIconClickDoesNotAndTheCheckBoxTicksTheSubtree)
{
    const QString a = WriteArchive(QStringLiteral("a.olm"));
    OpenOne(a);
    const TreeItem inbox = Folder(RootOf(a), QStringLiteral("Local/Inbox"));
    const TreeItem sub = Folder(RootOf(a), QStringLiteral("Local/Inbox/Projekte Übersicht"));
    CFolderTreeCtrl* tree = Tree();
    MessageLog log;
    frame->installEventFilter(&log);

    // A click in the icon zone sends no WM_LIST_FOLDER.
    const QPoint icon = PointOf(*tree, inbox, CFolderTreeCtrl::HitZone::Icon);
    ASSERT_GE(icon.x(), 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, icon);
    QCoreApplication::processEvents();
    EXPECT_EQ(log.Count(WM_LIST_FOLDER), 0);

    const QPoint label = PointOf(*tree, inbox, CFolderTreeCtrl::HitZone::Label);
    ASSERT_GT(label.x(), icon.x());
    // The label lies right of the icon; clicking it sends one message carrying the Inbox handle,
    // and the list then shows that folder's 2 rows.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, label);
    QCoreApplication::processEvents();
    ASSERT_EQ(log.Count(WM_LIST_FOLDER), 1);
    EXPECT_EQ(log.m_messages.constFirst().second, inbox);
    EXPECT_EQ(frame->ListView()->Grid()->GetRowCount(), 2);

    ASSERT_TRUE(tree->IsChecked(inbox));
    // Inbox starts checked; one click on its check box unchecks both it and its subfolder.
    const QPoint box = PointOf(*tree, inbox, CFolderTreeCtrl::HitZone::StateIcon);
    ASSERT_GE(box.x(), 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box);
    EXPECT_FALSE(tree->IsChecked(inbox));
    EXPECT_FALSE(tree->IsChecked(sub));
    frame->removeEventFilter(&log);
}

TEST_F(ArchiveBrowseTest, WhileDisabledTheTreeRefusesClicksAndArrowsWithTheWaitText)
{
    const QString a = WriteArchive(QStringLiteral("a.olm"));
    OpenOne(a);
    const TreeItem inbox = Folder(RootOf(a), QStringLiteral("Local/Inbox"));
    CFolderTreeCtrl* tree = Tree();
    tree->SelectItem(inbox);
    const QPoint label = PointOf(*tree, inbox, CFolderTreeCtrl::HitZone::Label);
    MessageLog log;
    frame->installEventFilter(&log);
    // With the folder view disabled, the cancel sets the stop flag to 1, and the inputs below are
    // refused.
    frame->FolderView()->m_bEnabled = 0;
    frame->OnStopProcess(); // the user's Cancel of the running operation

    // A label click, a click near the bottom of the viewport and a Down key together show the wait
    // text exactly twice, list nothing and leave the caret on Inbox.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, label);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(5, tree->viewport()->height() - 3));
    QTest::keyClick(tree, Qt::Key_Down);
    QCoreApplication::processEvents();

    const QString wait = QStringLiteral("Please wait while current process finishes...");
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList({wait, wait}));
    EXPECT_EQ(log.Count(WM_LIST_FOLDER), 0);
    EXPECT_EQ(tree->CaretItem(), inbox);
    EXPECT_EQ(frame->StopFlag(), 1);
    frame->removeEventFilter(&log);
}

TEST_F(ArchiveBrowseTest, ArrowKeysListEachFolderReachedAndSpaceTogglesTheSubtree)
{
    const QString a = WriteArchive(QStringLiteral("a.olm"));
    OpenOne(a);
    const TreeItem local = Folder(RootOf(a), QStringLiteral("Local"));
    const TreeItem inbox = Folder(RootOf(a), QStringLiteral("Local/Inbox"));
    const TreeItem sub = Folder(RootOf(a), QStringLiteral("Local/Inbox/Projekte Übersicht"));
    CFolderTreeCtrl* tree = Tree();
    tree->SelectItem(local);
    MessageLog log;
    frame->installEventFilter(&log);

    // Down from Local lands on Inbox and lists it straight away.
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(tree->CaretItem(), inbox);
    ASSERT_EQ(log.Count(WM_LIST_FOLDER), 1);
    EXPECT_EQ(frame->ListView()->Grid()->GetRowCount(), 2);

    // Space unchecks Inbox and its subfolder but leaves the parent Local checked; a second Space
    // checks both again.
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_FALSE(tree->IsChecked(inbox));
    EXPECT_FALSE(tree->IsChecked(sub));
    EXPECT_TRUE(tree->IsChecked(local));
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_TRUE(tree->IsChecked(inbox));
    EXPECT_TRUE(tree->IsChecked(sub));
    frame->removeEventFilter(&log);
}

TEST_F(ArchiveBrowseTest, SpaceOnAPendingRootTicksItButItsPlaceholderGetsNoCheckBox)
{
    QDir().mkpath(WorkBase());
    CArchiveSelection pending;
    // m_bMultiple with one archive opens it as a pending root whose first child is the kToParse
    // placeholder.
    pending.m_bMultiple = true;
    pending.m_archives = {{WriteArchive(QStringLiteral("a.olm")), WorkBase()}};
    frame->OpenChosenArchives(pending);
    CFolderTreeCtrl* tree = Tree();
    const TreeItem root = tree->FirstChild(0);
    const TreeItem placeholder = tree->FirstChild(root);
    ASSERT_EQ(tree->ItemText(placeholder), CQuensoFolderView::kToParse);
    tree->SelectItem(root);

    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_FALSE(tree->IsChecked(root));
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_TRUE(tree->IsChecked(root));
    // The placeholder carries no CheckStateRole data at all, so it has no check box, and Space
    // does not parse the archive.
    EXPECT_FALSE(tree->ItemOf(placeholder)->data(0, Qt::CheckStateRole).isValid());
    EXPECT_EQ(tree->ItemText(tree->FirstChild(root)), CQuensoFolderView::kToParse) << "still waiting for a click";
}

// Only a click on a label moves the highlight, and it lists that folder; a click beside a label,
// on an icon, a check box or an expand button, or with another button, leaves both as they were.
TEST_F(ArchiveBrowseTest, AClickThatListsNothingMovesNoHighlight)
{
    const QString a = WriteArchive(QStringLiteral("a.olm"));
    OpenOne(a);
    const TreeItem sent = Folder(RootOf(a), QStringLiteral("Local/Sent Items"));
    const TreeItem tasks = Folder(RootOf(a), QStringLiteral("Local/Tasks Backlog"));
    const TreeItem inbox = Folder(RootOf(a), QStringLiteral("Local/Inbox"));
    CFolderTreeCtrl* tree = Tree();
    // Clicking the label of Sent Items lists it and sets the baseline that every later case is
    // checked against.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, PointOf(*tree, sent, CFolderTreeCtrl::HitZone::Label));
    QCoreApplication::processEvents();
    ExpectListedIsHighlighted(*frame, *tree, "label");
    ASSERT_EQ(g_hRequestedFolder, sent);

    // The expand button of a folder with sub-folders: the point just left of its icon column.
    const QRect inboxRow = tree->visualItemRect(tree->ItemOf(inbox));
    // Half an indentation left of the row falls in the branch area where the expand button sits.
    const QPoint inboxButton(inboxRow.left() - tree->indentation() / 2, inboxRow.center().y());
    const bool wasExpanded = tree->ItemOf(inbox)->isExpanded();
    struct Case
    {
        const char* what;
        QPoint point;
        Qt::MouseButton button;
    };
    const Case cases[] = {
        {"beside the label", BesideLabel(*tree, tasks), Qt::LeftButton},
        {"on the icon", PointOf(*tree, tasks, CFolderTreeCtrl::HitZone::Icon), Qt::LeftButton},
        {"on the check box", PointOf(*tree, tasks, CFolderTreeCtrl::HitZone::StateIcon), Qt::LeftButton},
        {"on the indentation", PointOf(*tree, tasks, CFolderTreeCtrl::HitZone::Button), Qt::LeftButton},
        {"on an expand button", inboxButton, Qt::LeftButton},
        {"with the right button", PointOf(*tree, tasks, CFolderTreeCtrl::HitZone::Label), Qt::RightButton},
        {"with the middle button", PointOf(*tree, tasks, CFolderTreeCtrl::HitZone::Label), Qt::MiddleButton},
    };
    MessageLog log;
    frame->installEventFilter(&log);
    // Each click must leave the caret on Sent Items and the listed folder as it was.
    for (const Case& c : cases) {
        ASSERT_GE(c.point.x(), 0) << c.what;
        QTest::mouseClick(tree->viewport(), c.button, {}, c.point);
        QCoreApplication::processEvents();
        EXPECT_EQ(tree->CaretItem(), sent) << c.what;
        ExpectListedIsHighlighted(*frame, *tree, c.what);
    }
    // A press on one label dragged onto another row does not carry the highlight along.
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, PointOf(*tree, sent, CFolderTreeCtrl::HitZone::Label));
    QTest::mouseMove(tree->viewport(), BesideLabel(*tree, tasks));
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, BesideLabel(*tree, tasks));
    QCoreApplication::processEvents();
    ExpectListedIsHighlighted(*frame, *tree, "drag");
    frame->removeEventFilter(&log);

    EXPECT_EQ(log.Count(WM_LIST_FOLDER), 1) << "the drag's press was on the listed folder's label";
    EXPECT_FALSE(tree->IsChecked(tasks)) << "the check box still works";
    EXPECT_NE(tree->ItemOf(inbox)->isExpanded(), wasExpanded) << "the expand button still works";
}

// Every key that moves the highlight lists the folder it lands on, at the key's release.
TEST_F(ArchiveBrowseTest, EveryKeyThatMovesTheHighlightListsItsFolder)
{
    const QString a = WriteArchive(QStringLiteral("a.olm"));
    OpenOne(a);
    const TreeItem local = Folder(RootOf(a), QStringLiteral("Local"));
    const TreeItem notes = Folder(RootOf(a), QStringLiteral("Local/Notes"));
    CFolderTreeCtrl* tree = Tree();
    tree->setFocus();
    tree->SelectItem(Folder(RootOf(a), QStringLiteral("Local/Sent Items")));
    struct Case
    {
        const char* what;
        QString keys; // type-ahead text, else one key
        Qt::Key key;
    };
    const Case cases[] = {
        {"End", {}, Qt::Key_End},
        {"Home", {}, Qt::Key_Home},
        {"Page Down", {}, Qt::Key_PageDown},
        {"Page Up", {}, Qt::Key_PageUp},
        {"Down", {}, Qt::Key_Down},
        {"Right", {}, Qt::Key_Right},
        {"type-ahead", QStringLiteral("N"), Qt::Key_unknown},
    };
    // Each key must move the caret somewhere new and list the folder it lands on; before holds the
    // previous caret.
    TreeItem before = tree->CaretItem();
    for (const Case& c : cases) {
        if (c.keys.isEmpty())
            QTest::keyClick(tree, c.key);
        else
            QTest::keyClicks(tree, c.keys);
        QCoreApplication::processEvents();
        EXPECT_NE(tree->CaretItem(), before) << c.what << " moves the highlight";
        ExpectListedIsHighlighted(*frame, *tree, c.what);
        before = tree->CaretItem();
    }
    // The sequence ends on Notes, reached by typing N.
    EXPECT_EQ(tree->CaretItem(), notes);
    // Left from a folder steps to its parent.
    QTest::keyClick(tree, Qt::Key_Left);
    EXPECT_EQ(tree->CaretItem(), local);
    ExpectListedIsHighlighted(*frame, *tree, "Left");
}

// Opening another archive empties the list, and no folder stays highlighted as if listed.
TEST_F(ArchiveBrowseTest, OpeningAnArchiveClearsTheHighlightWithTheList)
{
    const QString a = WriteArchive(QStringLiteral("a.olm"));
    OpenOne(a);
    CFolderTreeCtrl* tree = Tree();
    const TreeItem sent = Folder(RootOf(a), QStringLiteral("Local/Sent Items"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, PointOf(*tree, sent, CFolderTreeCtrl::HitZone::Label));
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->ListView()->FolderCaption(), QStringLiteral("Sent Items"));

    // Opening b.olm clears the list caption, the caret and the selection, so no folder looks
    // listed.
    OpenOne(WriteArchive(QStringLiteral("b.olm")));
    EXPECT_TRUE(frame->ListView()->FolderCaption().isEmpty());
    EXPECT_EQ(tree->CaretItem(), 0u);
    EXPECT_TRUE(tree->selectedItems().isEmpty());
}
