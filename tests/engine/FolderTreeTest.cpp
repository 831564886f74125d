/*
 * Tests how lower-case backslash folder paths become nodes in an in-memory tree. AddFolderPath
 * makes one node per level, labelled by CapitalizeWords, with an icon chosen from the whole path
 * and the kind text. It reuses a node whose label matches exactly under the same parent and
 * records only the nodes it creates in m_treeItems. Each test opens a fresh archive whose engine
 * inserts into that archive's tree. The path helpers and the icon indexes for kind texts and
 * message classes are checked as well.
 */
#include "EngineTestSupport.h"
#include "FolderIconKind.h"
#include "FolderPathText.h"

namespace {

class FolderTree : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_archive = std::make_unique<OpenedArchive>(PathOf(QStringLiteral("work/")));
        // Pointing the engine at the archive's tree is what makes AddFolderPath insert its nodes
        // there.
        m_archive->engine->m_pTree = &m_archive->tree;
    }

    COlmEngine& Engine() { return *m_archive->engine; }
    CMemoryFolderTree& Tree() { return m_archive->tree; }
    TreeItem Root() const { return m_archive->root; }

    // "Label:icon" for every level from below the engine's root down to the item.
    QString Levels(TreeItem item)
    {
        QStringList levels;
        // Walks up the parents until the engine's root or a null item, prepending so the outermost
        // level comes first, as in "Local:10/Inbox:3".
        for (; item != 0 && item != Engine().m_hRootItem; item = Tree().Parent(item))
            levels.prepend(Tree().ItemText(item) + QLatin1Char(':') + QString::number(Tree().ItemImage(item)));
        return levels.join(QLatin1Char('/'));
    }

    std::unique_ptr<OpenedArchive> m_archive;
};

} // namespace

TEST_F(FolderTree, AddFolderPathMakesOneNodePerLevelWithLabelAndIcon)
{
    struct Case
    {
        const char* path;
        const char* kind;
        const char* levels;
    };
    // The icons depend on the whole path and on depth. For example, a "task" or "ipf.journal"
    // level gives every level of that path the same icon. "inbox" gets its own icon only at depth
    // 1. Labels are capitalized only after spaces, as in "Deleted Items_olm".
    const Case cases[] = {
        {"local\\inbox\\", "", "Local:10/Inbox:3"},
        {"inbox\\", "", "Inbox:10"}, // depth 0 is no special depth
        {"local\\deleted items_olm\\", "", "Local:10/Deleted Items_olm:11"},
        {"local\\sent items\\", "", "Local:10/Sent Items:12"},
        {"a\\b\\c\\drafts\\", "", "A:10/B:10/C:10/Drafts:10"}, // depth 3 neither
        {"local\\task\\sub\\", "", "Local:8/Task:8/Sub:8"},
        {"local\\address book\\", "address book", "Local:10/Address Book:13"},
        {"accounts\\ann\\calendar\\work\\", "calendar", "Accounts:10/Ann:10/Calendar:10/Work:1"},
        {"local\\outbox\\", "", "Local:10/Outbox:6"},
        {"local\\archive\\ipf.journal\\", "", "Local:4/Archive:4/Ipf.journal:4"}, // the whole path counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case gets a new engine root, so nodes made for earlier cases are never reused.
        Engine().m_hRootItem = Tree().InsertItem(QString::fromUtf8(c.path), 0, kIconArchiveRoot);
        const TreeItem key = Engine().AddFolderPath(QString::fromUtf8(c.path), QString::fromUtf8(c.kind));
        EXPECT_EQ(Levels(key), QString::fromUtf8(c.levels));
        // Each node's item data holds the same number as its icon.
        EXPECT_EQ(Tree().ItemData(key), quintptr(Tree().ItemImage(key)));
    }
}

// The first path creates "local" and "inbox", and both are recorded. Repeating it creates nothing,
// and "sent items" reuses "local", so only the new node is added. New nodes are checked, their
// ancestors are expanded, and an empty path yields the root.
TEST_F(FolderTree, ExistingNodesAreReusedAndOnlyNewOnesRecorded)
{
    const TreeItem inbox = Engine().AddFolderPath(QStringLiteral("local\\inbox\\"), QString());
    const qsizetype recorded = Engine().m_treeItems.size();
    EXPECT_EQ(recorded, 2);
    EXPECT_EQ(Engine().AddFolderPath(QStringLiteral("local\\inbox\\"), QString()), inbox);
    EXPECT_EQ(Engine().m_treeItems.size(), recorded);
    const TreeItem sent = Engine().AddFolderPath(QStringLiteral("local\\sent items\\"), QString());
    EXPECT_EQ(Tree().Parent(sent), Tree().Parent(inbox));
    EXPECT_EQ(Engine().m_treeItems, (QList<TreeItem>{Tree().Parent(inbox), inbox, sent}));
    EXPECT_TRUE(Tree().IsChecked(inbox));
    EXPECT_TRUE(Tree().IsChecked(Tree().Parent(inbox)));
    EXPECT_TRUE(Tree().IsChecked(Root()));
    EXPECT_TRUE(Tree().IsExpanded(Root()));
    EXPECT_TRUE(Tree().IsExpanded(Tree().Parent(inbox)));
    EXPECT_EQ(Engine().AddFolderPath(QString(), QString()), Root());
}

// The same label under the same parent returns the existing node, while a label differing only in
// case gets a new one.
TEST_F(FolderTree, LabelsAreComparedExactly)
{
    const TreeItem root = Root();
    const TreeItem upper = Engine().InsertFolderNode(QStringLiteral("Inbox"), root, 3, 3);
    EXPECT_EQ(Engine().InsertFolderNode(QStringLiteral("Inbox"), root, 3, 3), upper);
    EXPECT_NE(Engine().InsertFolderNode(QStringLiteral("INBOX"), root, 3, 3), upper);
}

TEST_F(FolderTree, DeepAndWidePathsMakeEveryLevelOnce)
{
    // Hostile archives: thousands of levels in one path, thousands of folders on one level.
    QString deep = QStringLiteral("local\\");
    for (int i = 0; i < 2000; ++i)
        deep += QStringLiteral("d%1\\").arg(i);
    const TreeItem bottom = Engine().AddFolderPath(deep, QString());
    // "local" plus 2000 levels gives 2001 labels below the root, so 2000 separators.
    EXPECT_EQ(Tree().LabelPathBelow(bottom, Root()).count(QLatin1Char('/')), 2000);
    EXPECT_EQ(Tree().ItemText(bottom), QStringLiteral("D1999"));
    EXPECT_EQ(Engine().AddFolderPath(deep, QString()), bottom);

    QList<TreeItem> wide;
    for (int i = 0; i < 3000; ++i)
        wide << Engine().AddFolderPath(QStringLiteral("local\\w%1\\").arg(i), QString());
    // Samples the wide folders at 0, 999, 1998 and 2997, each of which must come back as the same
    // node.
    for (int i = 0; i < 3000; i += 999)
        EXPECT_EQ(Engine().AddFolderPath(QStringLiteral("local\\w%1\\").arg(i), QString()), wide[i]);
    // One root, one shared "local", 2000 deep levels and 3000 wide folders make 5002 nodes, so no
    // level was made twice.
    EXPECT_EQ(Tree().Count(), 1 + 1 + 2000 + 3000);
}

// After the tree drops a node, the same path yields a new node with the same labels and icons
// instead of the stale item.
TEST_F(FolderTree, ANodeTheTreeDroppedIsMadeAgain)
{
    const TreeItem inbox = Engine().AddFolderPath(QStringLiteral("local\\inbox\\"), QString());
    Tree().DeleteItem(inbox);
    const TreeItem again = Engine().AddFolderPath(QStringLiteral("local\\inbox\\"), QString());
    EXPECT_NE(again, inbox);
    EXPECT_EQ(Levels(again), QStringLiteral("Local:10/Inbox:3"));
}

TEST_F(FolderTree, AFailedInsertionGivesANullKey)
{
    // Only the first insertion succeeds, so "local" is made and recorded and "inbox" fails, giving
    // key 0 and a list of one.
    Tree().FailInsertionsAfter(1);
    EXPECT_EQ(Engine().AddFolderPath(QStringLiteral("local\\inbox\\"), QString()), 0u);
    EXPECT_EQ(Engine().m_treeItems.size(), 1);
}

TEST(FolderPathText, LevelsCountsAndCapitals)
{
    // Only levels ended by a backslash count, so "local" alone has none, and an index past the
    // last level gives an empty string.
    EXPECT_EQ(GetPathLevelCount(QStringLiteral("local\\inbox\\")), 2);
    EXPECT_EQ(GetPathLevelCount(QStringLiteral("local")), 0);
    EXPECT_EQ(GetPathLevel(QStringLiteral("local\\inbox\\"), 0), QStringLiteral("local"));
    EXPECT_EQ(GetPathLevel(QStringLiteral("local\\inbox\\"), 1), QStringLiteral("inbox"));
    EXPECT_EQ(GetPathLevel(QStringLiteral("local\\inbox\\"), 2), QString());
    EXPECT_EQ(GetPathLevel(QStringLiteral("local\\inbox"), 1), QString()); // text after the last "\" is no level
    EXPECT_EQ(CapitalizeWords(QStringLiteral("sent items")), QStringLiteral("Sent Items"));
    // Spacing is kept as it stands, and letters beyond ASCII are capitalized too.
    EXPECT_EQ(CapitalizeWords(QStringLiteral("a  b")), QStringLiteral("A  B"));
    EXPECT_EQ(CapitalizeWords(QStringLiteral("über uns")), QStringLiteral("Über Uns"));
    EXPECT_EQ(CapitalizeWords(QString()), QString());
}

TEST(FolderIconKind, KindTextsAndMessageClasses)
{
    // The four kind texts each have their own icon, and any other text falls back to the plain
    // folder icon.
    EXPECT_EQ(GetKindIconIndex(QStringLiteral("address book")), kIconAddressBook);
    EXPECT_EQ(GetKindIconIndex(QStringLiteral("tasks")), kIconTasks);
    EXPECT_EQ(GetKindIconIndex(QStringLiteral("calendar")), kIconCalendar);
    EXPECT_EQ(GetKindIconIndex(QStringLiteral("notes")), kIconNotes);
    EXPECT_EQ(GetKindIconIndex(QStringLiteral("other")), kIconFolder);

    struct Case
    {
        const char* messageClass;
        int type;
    };
    const Case cases[] = {
        {"ipm.note", 0},
        {"IPM.Schedule.Meeting.Request", 10},
        {"IPM.MAIL_READ.IPM.MAIL_FLAGGED", 1}, // the first rule wins
        {"IPM.Mail_Flagged", 4},
        {"IPM.Contact", 11},
        {"IPM.DistList", 11},
        {"IPM.Task", 9},
        {"IPM.Appointment", 10},
        {"IPM.Activity", 8},
        {"IPM.StickyNote", 12},
        {"Teams Meeting", 10},
        {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetMessageIconIndex(QString::fromUtf8(c.messageClass)), c.type) << c.messageClass;
    }
}
