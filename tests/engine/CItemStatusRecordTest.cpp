/*
 * Tests three small pieces of the archive engine that turn values into text.
 * CItemStatusRecord::Format writes an item's status as CR LF lines and flattens the subject as it
 * does so. FolderKindFromClass maps a container-class text to a folder kind number. COlmEngine
 * maps a folder's tree icon to a container class and derives a default PST name from the archive
 * path. The engine tests set its members directly and use a minimal tree stub, so no archive is
 * opened.
 */
#include "CItemStatusRecord.h"
#include "COlmEngine.h"
#include "OlmFolderClass.h"

#include <gtest/gtest.h>

#include <QHash>

TEST(CItemStatusRecord, FormatsEightLines)
{
    CItemStatusRecord status;
    // A fresh record formats as type, "NO", item time, message class plus "<SUBJECT>" plus
    // subject, read state, counter and priority, each ending in CR LF, followed by the free text,
    // which is empty here.
    EXPECT_EQ(status.Format(), QStringLiteral("EMAIL\r\nNO\r\n0\r\nIPM.Note<SUBJECT>\r\n0\r\n0\r\n0\r\n"));

    status.Type = QStringLiteral("TASK");
    status.ItemTime = 129546005140000000;
    status.MessageClass = QStringLiteral("IPM.Task");
    status.Subject = QStringLiteral("Line one\r\nline two\nthree");
    status.ReadState = 1;
    status.Priority = 2;
    status.Text = QStringLiteral("<ITEM>DUE DATE : 1</ITEM>\r\n<ITEM>Note : x</ITEM>\r\n");
    // The free text is appended as given, after the three numbers in the order read state 1,
    // counter 0, priority 2.
    EXPECT_EQ(status.Format(), QStringLiteral("TASK\r\nNO\r\n129546005140000000\r\nIPM.Task<SUBJECT>Line one  line two "
                                              "three\r\n1\r\n0\r\n2\r\n<ITEM>DUE DATE : 1</ITEM>\r\n<ITEM>Note : "
                                              "x</ITEM>\r\n"));
    // Format changes Subject itself: CR LF became two spaces and the lone LF one space.
    EXPECT_EQ(status.Subject, QStringLiteral("Line one  line two three"));

    status.Sender = QStringLiteral("ann@example.com");
    // Reset clears every field, Sender included, and restores the "EMAIL" type.
    status.Reset();
    EXPECT_EQ(status.Type, QStringLiteral("EMAIL"));
    EXPECT_TRUE(status.Subject.isEmpty() && status.Text.isEmpty() && status.Sender.isEmpty());
    EXPECT_EQ(status.ItemTime, 0);
    EXPECT_EQ(status.ReadState + status.Counter + status.Priority, 0);
}

TEST(OlmFolderClass, FolderKindFromClass)
{
    struct Case
    {
        const char* containerClass;
        int kind;
    };
    // Matching ignores case and finds the class anywhere in the text; IPF.NOTE is tried first, and
    // empty or unknown text falls back to kind 1.
    const Case cases[] = {
        {"", 1},
        {"IPF.Note", 1},
        {"ipf.appointment", 4},
        {"IPF.StickyNote", 5},
        {"x IPF.TASK IPF.note", 1}, // IPF.NOTE is tested first
        {"IPF.Contact", 3},
        {"IPF.Journal", 6},
        {"IPF.Task", 2},
        {"Something else", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FolderKindFromClass(QString::fromLatin1(c.containerClass)), c.kind) << c.containerClass;
    }
}

namespace {

// Just enough of a folder tree to answer icon questions.
class IconTree : public CFolderTreeTarget
{
public:
    QHash<TreeItem, int> images;

    TreeItem FirstChild(TreeItem) const override { return 0; }
    TreeItem NextSibling(TreeItem) const override { return 0; }
    TreeItem Parent(TreeItem) const override { return 0; }
    TreeItem InsertItem(const QString&, TreeItem, int) override { return 0; }
    void DeleteItem(TreeItem) override {}
    QString ItemText(TreeItem) const override { return {}; }
    // An item not in the map reports image -1.
    int ItemImage(TreeItem item) const override { return images.value(item, -1); }
    quintptr ItemData(TreeItem) const override { return 0; }
    void SetItemData(TreeItem, quintptr) override {}
    bool IsChecked(TreeItem) const override { return false; }
    void SetChecked(TreeItem, bool) override {}
    void Expand(TreeItem) override {}
};

} // namespace

TEST(COlmEngine, ContainerClassFollowsTheFolderIcon)
{
    IconTree tree;
    // Item number to image number; the next array lists, in item order, the class each image must
    // produce, with images 3, 4 and 9 all giving IPF.NOTE.
    tree.images = {{1, 1}, {2, 5}, {3, 8}, {4, 13}, {5, 3}, {6, 4}, {7, 9}};
    COlmEngine engine(QStringLiteral("/nonexistent/"));
    engine.m_pTree = &tree;
    const char* expected[] = {"IPF.APPOINT", "IPF.STICKY", "IPF.TASK", "IPF.CONTACT",
                              "IPF.NOTE",    "IPF.NOTE",   "IPF.NOTE"};
    for (TreeItem item = 1; item <= 7; ++item) {
        EXPECT_EQ(engine.ContainerClassForFolder(item), QString::fromLatin1(expected[item - 1])) << item;
    }
}

TEST(COlmEngine, DefaultPstName)
{
    COlmEngine engine(QStringLiteral("/nonexistent/"));
    engine.m_strArchivePath = QStringLiteral("/home/ann/Archives/My Mail.olm");
    // The archive's base name is upper-cased and its extension becomes ".PST"; in the second case
    // each ".olm" in the name is replaced, not just the last.
    EXPECT_EQ(engine.DefaultPstName(), QStringLiteral("MY MAIL.PST"));
    engine.m_strArchivePath = QStringLiteral("/data/old.olm.backup.olm");
    EXPECT_EQ(engine.DefaultPstName(), QStringLiteral("OLD.PST.BACKUP.PST"));
    // A PST save puts its prefix in front (export runs show it on every part's name).
    const QString prefix = QStringLiteral("Backup_");
    // The prefix is added only when the flag is true and keeps its own case; a backslash path is
    // reduced to its base name as well.
    EXPECT_EQ(DefaultPstNameFor(QStringLiteral("plain.Olm"), true, prefix), QStringLiteral("Backup_PLAIN.PST"));
    EXPECT_EQ(DefaultPstNameFor(QStringLiteral("C:\\Users\\ann\\mail.olm"), true, prefix),
              QStringLiteral("Backup_MAIL.PST"));
    EXPECT_EQ(DefaultPstNameFor(QStringLiteral("plain.Olm"), false, prefix), QStringLiteral("PLAIN.PST"));
}
