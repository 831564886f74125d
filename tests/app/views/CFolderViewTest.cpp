#include "ArchiveBrowseFixture.h"

#include "CQuensoListView.h"
#include "WindowMessages.h"

#include <QTest>

namespace {

// A point of the item's row whose zone is the one asked for, found by walking across the row.
QPoint PointOf(const CFolderTreeCtrl& tree, TreeItem item, CFolderTreeCtrl::HitZone zone)
{
    const QRect row = tree.visualItemRect(tree.ItemOf(item));
    for (int x = 0; x < tree.viewport()->width(); ++x) {
        const QPoint point(x, row.center().y());
        const CFolderTreeCtrl::Hit hit = tree.HitTest(point);
        if (hit.item == item && hit.zone == zone)
            return point;
    }
    return {-1, -1};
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
    EXPECT_GT(next, grandChild);
    EXPECT_EQ(tree.topLevelItemCount(), 1);

    // Roots are placed in alphabetical order, whatever the case.
    tree.InsertSortedRoot(QStringLiteral("/b.olm"), 9);
    tree.InsertSortedRoot(QStringLiteral("/A.olm"), 9);
    QStringList texts;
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

    const QPoint icon = PointOf(*tree, inbox, CFolderTreeCtrl::HitZone::Icon);
    ASSERT_GE(icon.x(), 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, icon);
    QCoreApplication::processEvents();
    EXPECT_EQ(log.Count(WM_LIST_FOLDER), 0);

    const QPoint label = PointOf(*tree, inbox, CFolderTreeCtrl::HitZone::Label);
    ASSERT_GT(label.x(), icon.x());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, label);
    QCoreApplication::processEvents();
    ASSERT_EQ(log.Count(WM_LIST_FOLDER), 1);
    EXPECT_EQ(log.m_messages.constFirst().second, inbox);
    EXPECT_EQ(frame->ListView()->Grid()->GetRowCount(), 2);

    ASSERT_TRUE(tree->IsChecked(inbox));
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
    frame->FolderView()->m_bEnabled = 0;
    frame->OnStopProcess(); // the user's Cancel of the running operation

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

    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(tree->CaretItem(), inbox);
    ASSERT_EQ(log.Count(WM_LIST_FOLDER), 1);
    EXPECT_EQ(frame->ListView()->Grid()->GetRowCount(), 2);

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
    EXPECT_FALSE(tree->ItemOf(placeholder)->data(0, Qt::CheckStateRole).isValid());
    EXPECT_EQ(tree->ItemText(tree->FirstChild(root)), CQuensoFolderView::kToParse) << "still waiting for a click";
}
