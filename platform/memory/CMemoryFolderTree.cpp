/*
 * Keeps a folder tree as a flat table of nodes whose 1-based positions are the item handles, with
 * handle 0 standing for the root. Each node records its parent and the ordered list of its
 * children, while top-level items live in a separate list; sibling walks search these lists.
 * Deleting only marks nodes dead and unlinks the top one from its parent, so slots and handles are
 * never reused. Every lookup goes through Find, which rejects dead or out-of-range handles.
 */
#include "CMemoryFolderTree.h"

#include <QStringList>

#include <algorithm>

const CMemoryFolderTree::Node* CMemoryFolderTree::Find(TreeItem item) const
{
    if (item == 0 || item > m_nodes.size() || !m_nodes[item - 1].alive)
        return nullptr;
    return &m_nodes[item - 1];
}

CMemoryFolderTree::Node* CMemoryFolderTree::Find(TreeItem item)
{
    return const_cast<Node*>(std::as_const(*this).Find(item));
}

const std::vector<TreeItem>& CMemoryFolderTree::ChildrenOf(TreeItem parent) const
{
    // Unknown or deleted parents get a shared empty list, so callers can iterate without checking.
    static const std::vector<TreeItem> none;
    if (parent == 0)
        return m_topLevel;
    const Node* node = Find(parent);
    return node ? node->children : none;
}

TreeItem CMemoryFolderTree::ChildAfter(TreeItem parent, TreeItem item) const
{
    const std::vector<TreeItem>& children = ChildrenOf(parent);
    auto it = std::find(children.begin(), children.end(), item);
    // Returns 0 when the item is not among the children or is the last one; the search is linear
    // in the number of siblings.
    if (it == children.end() || ++it == children.end())
        return 0;
    return *it;
}

TreeItem CMemoryFolderTree::FirstChild(TreeItem parent) const
{
    const std::vector<TreeItem>& children = ChildrenOf(parent);
    return children.empty() ? 0 : children.front();
}

TreeItem CMemoryFolderTree::NextSibling(TreeItem item) const
{
    const Node* node = Find(item);
    return node ? ChildAfter(node->parent, item) : 0;
}

TreeItem CMemoryFolderTree::Parent(TreeItem item) const
{
    const Node* node = Find(item);
    return node ? node->parent : 0;
}

TreeItem CMemoryFolderTree::InsertItem(const QString& label, TreeItem parent, int image)
{
    // A count of 0 makes every insertion fail, and a negative count is never decremented, so -1
    // never fails. Example: FailInsertionsAfter(2) lets two inserts through and refuses the third.
    if (m_insertionsLeft == 0 || (parent != 0 && !Find(parent)))
        return 0;
    if (m_insertionsLeft > 0)
        --m_insertionsLeft;
    Node node;
    node.text = label;
    node.image = image;
    node.parent = parent;
    m_nodes.push_back(node);
    // The handle is the table size after the push, which is the new node's 1-based position.
    const TreeItem item = m_nodes.size();
    if (parent == 0)
        m_topLevel.push_back(item);
    else
        Find(parent)->children.push_back(item);
    return item;
}

void CMemoryFolderTree::MarkDeleted(TreeItem item)
{
    Node* node = Find(item);
    if (!node)
        return;
    // Descendants are marked dead depth first. They stay listed under their now dead parents, and
    // Find hides them.
    const std::vector<TreeItem> children = node->children;
    for (TreeItem child : children)
        MarkDeleted(child);
    node->alive = false;
}

void CMemoryFolderTree::DeleteItem(TreeItem item)
{
    Node* node = Find(item);
    if (!node)
        return;
    std::vector<TreeItem>& siblings = node->parent == 0 ? m_topLevel : Find(node->parent)->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    MarkDeleted(item);
}

QString CMemoryFolderTree::ItemText(TreeItem item) const
{
    const Node* node = Find(item);
    return node ? node->text : QString();
}

int CMemoryFolderTree::ItemImage(TreeItem item) const
{
    const Node* node = Find(item);
    return node ? node->image : -1;
}

quintptr CMemoryFolderTree::ItemData(TreeItem item) const
{
    const Node* node = Find(item);
    return node ? node->data : 0;
}

void CMemoryFolderTree::SetItemData(TreeItem item, quintptr data)
{
    if (Node* node = Find(item))
        node->data = data;
}

bool CMemoryFolderTree::IsChecked(TreeItem item) const
{
    const Node* node = Find(item);
    return node && node->checked;
}

void CMemoryFolderTree::SetChecked(TreeItem item, bool checked)
{
    if (Node* node = Find(item))
        node->checked = checked;
}

void CMemoryFolderTree::Expand(TreeItem item)
{
    if (Node* node = Find(item))
        node->expanded = true;
}

bool CMemoryFolderTree::IsExpanded(TreeItem item) const
{
    const Node* node = Find(item);
    return node && node->expanded;
}

int CMemoryFolderTree::Count() const
{
    // Counts only live slots, since deleted nodes stay in the table.
    return int(std::count_if(m_nodes.begin(), m_nodes.end(), [](const Node& node) { return node.alive; }));
}

QString CMemoryFolderTree::LabelPathBelow(TreeItem item, TreeItem below) const
{
    QStringList labels;
    // Walks up the parent links until it reaches below or the root. With A > B > C, the path from
    // C below A is "B/C", and a below that is not an ancestor gives the full path from the top.
    for (const Node* node = Find(item); node && item != below; node = Find(item)) {
        labels.prepend(node->text);
        item = node->parent;
    }
    return labels.join(QLatin1Char('/'));
}
