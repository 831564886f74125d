/*
 * Keeps a B-tree of fixed-size entries in memory and writes it out as pages through a
 * CPstPageSink. Leaves hold entries sorted by key, and intermediate nodes hold children ordered by
 * their smallest key. Put and Remove mark every node they pass dirty; they split an overfull child
 * on the way back up and drop an emptied one. Flush first gives back the pages of dropped nodes,
 * then writes only dirty nodes, children before parents. Each rewritten node releases its old
 * page, and Flush returns the root's new reference.
 */
#include "CPstBTree.h"

#include "PstBytes.h"
#include "PstFormat.h"

#include <algorithm>
#include <cstring>

namespace {
// The entry bytes fill the first 488 bytes of a page; the count, capacity, entry size and level
// bytes follow at offsets 488 to 491.
constexpr int kEntriesArea = 488;
constexpr int kIntermediateEntrySize = 24;
// 488 / 24 gives 20 children per intermediate page.
constexpr int kIntermediateCapacity = kEntriesArea / kIntermediateEntrySize;
} // namespace

// ref is where the node was last written, with ib 0 before its first write. dirty starts true, so
// every new node gets written.
struct CPstBTree::Node
{
    int level = 0; // 0: leaf
    std::vector<Entry> entries;
    std::vector<std::unique_ptr<Node>> children;
    PstBlockRef ref;
    bool dirty = true;
    quint64 firstKey = 0; // the smallest key below the node, kept as entries come and go
};

// m_leafCapacity is 488 / entrySize rounded down: 20 for 24-byte entries, 15 for 32-byte ones.
CPstBTree::CPstBTree(quint8 pageType, int entrySize)
    : m_pageType(pageType), m_entrySize(entrySize), m_leafCapacity(kEntriesArea / entrySize),
      m_root(std::make_unique<Node>())
{
}

CPstBTree::~CPstBTree() = default;

quint64 CPstBTree::MinKey(const Node& node)
{
    return node.firstKey;
}

void CPstBTree::RefreshFirstKey(Node& node)
{
    // Children are refreshed before their parent, so one level down is enough.
    if (node.level == 0)
        node.firstKey = node.entries.empty() ? 0 : node.entries.front().key;
    else
        node.firstKey = node.children.empty() ? 0 : node.children.front()->firstKey;
}

size_t CPstBTree::Capacity(const Node& node) const
{
    return node.level == 0 ? size_t(m_leafCapacity) : size_t(kIntermediateCapacity);
}

// A key below every first key falls to child 0. For first keys 10, 40 and 70 with key 50: mid 1
// has 40 <= 50, so lo becomes 1; mid 2 has 70 > 50, so hi becomes 2, giving child 1.
size_t CPstBTree::ChildFor(const Node& node, quint64 key) const
{
    // The last child whose first key is not above the key.
    size_t lo = 0, hi = node.children.size();
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (MinKey(*node.children[mid]) <= key)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

void CPstBTree::Put(const Entry& entry)
{
    Insert(*m_root, entry);
    // A node may hold one more than its capacity right after an insert. A root in that state moves
    // under a new root one level up and is split there, so the tree only grows at the top.
    if (m_root->level == 0 ? m_root->entries.size() > Capacity(*m_root) : m_root->children.size() > Capacity(*m_root)) {
        auto root = std::make_unique<Node>();
        root->level = m_root->level + 1;
        root->children.push_back(std::move(m_root));
        m_root = std::move(root);
        SplitChild(*m_root, 0);
        RefreshFirstKey(*m_root);
    }
}

// Inserting an existing key replaces its entry and leaves the size unchanged. Every node on the
// path is marked dirty, which Flush relies on.
void CPstBTree::Insert(Node& node, const Entry& entry)
{
    node.dirty = true;
    if (node.level == 0) {
        auto it = std::lower_bound(node.entries.begin(), node.entries.end(), entry.key,
                                   [](const Entry& e, quint64 k) { return e.key < k; });
        if (it != node.entries.end() && it->key == entry.key) {
            *it = entry;
        } else {
            node.entries.insert(it, entry);
            ++m_size;
        }
        RefreshFirstKey(node);
        return;
    }
    const size_t index = ChildFor(node, entry.key);
    Node& child = *node.children[index];
    Insert(child, entry);
    const size_t count = child.level == 0 ? child.entries.size() : child.children.size();
    // A child left over capacity is split here, one level up, so the node's new child count is
    // checked by its own caller.
    if (count > Capacity(child))
        SplitChild(node, index);
    RefreshFirstKey(node);
}

void CPstBTree::SplitChild(Node& parent, size_t index)
{
    Node& child = *parent.children[index];
    auto sibling = std::make_unique<Node>();
    sibling->level = child.level;
    // Keys arrive mostly in rising order: a split near the end leaves full pages behind.
    if (child.level == 0) {
        // The last child keeps all but one entry; any other child is cut in half. With capacity
        // 20, a last leaf of 21 entries keeps 20 and its sibling gets the 21st.
        const size_t keep = index + 1 == parent.children.size() ? child.entries.size() - 1 : child.entries.size() / 2;
        sibling->entries.assign(child.entries.begin() + qsizetype(keep), child.entries.end());
        child.entries.resize(keep);
    } else {
        const size_t keep = index + 1 == parent.children.size() ? child.children.size() - 1 : child.children.size() / 2;
        for (size_t i = keep; i < child.children.size(); ++i)
            sibling->children.push_back(std::move(child.children[i]));
        child.children.resize(keep);
    }
    child.dirty = true;
    parent.dirty = true;
    // The child keeps its front, so only the new sibling's first key needs working out.
    RefreshFirstKey(*sibling);
    parent.children.insert(parent.children.begin() + qsizetype(index) + 1, std::move(sibling));
}

bool CPstBTree::Remove(quint64 key)
{
    if (!Erase(*m_root, key))
        return false;
    --m_size;
    return true;
}

bool CPstBTree::Erase(Node& node, quint64 key)
{
    if (node.level == 0) {
        auto it = std::lower_bound(node.entries.begin(), node.entries.end(), key,
                                   [](const Entry& e, quint64 k) { return e.key < k; });
        if (it == node.entries.end() || it->key != key)
            return false;
        node.entries.erase(it);
        node.dirty = true;
        RefreshFirstKey(node);
        return true;
    }
    const size_t index = ChildFor(node, key);
    Node& child = *node.children[index];
    if (!Erase(child, key))
        return false;
    node.dirty = true;
    const bool empty = child.level == 0 ? child.entries.empty() : child.children.empty();
    // A node never loses its last child; an emptied root leaf simply stays as an empty leaf.
    if (empty && node.children.size() > 1) {
        // The emptied page's place is given back by the sink when it was written before.
        m_orphans.push_back(child.ref);
        node.children.erase(node.children.begin() + qsizetype(index));
    }
    RefreshFirstKey(node);
    return true;
}

// Descends by ChildFor to a single leaf and binary-searches it. The pointer stays valid only until
// the next change to that leaf.
const CPstBTree::Entry* CPstBTree::Find(quint64 key) const
{
    const Node* node = m_root.get();
    while (node->level > 0)
        node = node->children[ChildFor(*node, key)].get();
    auto it = std::lower_bound(node->entries.begin(), node->entries.end(), key,
                               [](const Entry& e, quint64 k) { return e.key < k; });
    return it != node->entries.end() && it->key == key ? &*it : nullptr;
}

PstBlockRef CPstBTree::Flush(CPstPageSink& sink)
{
    for (const PstBlockRef& orphan : m_orphans) {
        // A dropped node that was never written has ib 0 and no page to give back.
        if (orphan.ib != 0)
            sink.ReleasePage(orphan);
    }
    m_orphans.clear();
    return FlushNode(*m_root, sink);
}

PstBlockRef CPstBTree::FlushNode(Node& node, CPstPageSink& sink)
{
    // A clean node returns its last reference; its whole subtree is clean too, because every
    // change marks the path from the root.
    if (!node.dirty)
        return node.ref;
    QByteArray page(Pst::kPageDataSize, '\0');
    int count = 0;
    if (node.level == 0) {
        for (const Entry& entry : node.entries) {
            const int at = count * m_entrySize;
            Pst::PutU64(page, at, entry.key);
            std::memcpy(page.data() + at + 8, entry.rest.data(), size_t(m_entrySize - 8));
            ++count;
        }
    } else {
        // Children are written first, so each entry records the child's new block id and offset
        // along with its smallest key.
        for (auto& child : node.children) {
            const PstBlockRef ref = FlushNode(*child, sink);
            const int at = count * kIntermediateEntrySize;
            Pst::PutU64(page, at, MinKey(*child));
            Pst::PutU64(page, at + 8, ref.bid);
            Pst::PutU64(page, at + 16, ref.ib);
            ++count;
        }
    }
    Pst::PutU8(page, kEntriesArea, quint8(count));
    Pst::PutU8(page, kEntriesArea + 1, quint8(Capacity(node)));
    Pst::PutU8(page, kEntriesArea + 2, quint8(node.level == 0 ? m_entrySize : kIntermediateEntrySize));
    Pst::PutU8(page, kEntriesArea + 3, quint8(node.level));
    // A node never written before has ib 0 and no old page to release.
    if (node.ref.ib != 0)
        sink.ReleasePage(node.ref);
    node.ref = sink.WritePage(page, m_pageType);
    node.dirty = false;
    return node.ref;
}
