#pragma once

#include "CFolderTreeTarget.h"

#include <vector>

// A folder tree held in memory, for tests and benchmarks. Item handles are 1-based
// positions in the node table; deleted nodes keep their slot.
class CMemoryFolderTree : public CFolderTreeTarget
{
public:
    TreeItem FirstChild(TreeItem parent) const override;
    TreeItem NextSibling(TreeItem item) const override;
    TreeItem Parent(TreeItem item) const override;
    TreeItem InsertItem(const QString& label, TreeItem parent, int image) override;
    void DeleteItem(TreeItem item) override;
    QString ItemText(TreeItem item) const override;
    int ItemImage(TreeItem item) const override;
    quintptr ItemData(TreeItem item) const override;
    void SetItemData(TreeItem item, quintptr data) override;
    bool IsChecked(TreeItem item) const override;
    void SetChecked(TreeItem item, bool checked) override;
    void Expand(TreeItem item) override;

    bool IsExpanded(TreeItem item) const;
    // Number of live nodes.
    int Count() const;
    // Labels below `below` down to the item, joined by "/" (empty for `below` itself).
    QString LabelPathBelow(TreeItem item, TreeItem below) const;
    // Lets the next insertions fail once `count` more nodes have been inserted; -1 = never.
    void FailInsertionsAfter(int count) { m_insertionsLeft = count; }

private:
    struct Node
    {
        QString text;
        int image = 0;
        quintptr data = 0;
        bool checked = false;
        bool expanded = false;
        bool alive = true;
        TreeItem parent = 0;
        std::vector<TreeItem> children;
    };

    const Node* Find(TreeItem item) const;
    Node* Find(TreeItem item);
    const std::vector<TreeItem>& ChildrenOf(TreeItem parent) const;
    TreeItem ChildAfter(TreeItem parent, TreeItem item) const;
    void MarkDeleted(TreeItem item);

    std::vector<Node> m_nodes;
    std::vector<TreeItem> m_topLevel;
    int m_insertionsLeft = -1;
};
