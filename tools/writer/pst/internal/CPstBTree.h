#pragma once

#include "CPstPageSink.h"

#include <array>
#include <memory>
#include <vector>

// One of the two B-trees of the file (nodes or blocks), held in memory and written page by page:
// only pages whose entries changed since the last flush are written again, each to a new place.
class CPstBTree
{
public:
    struct Entry
    {
        quint64 key = 0;
        std::array<char, 24> rest{}; // the entry after its 8-byte key
    };

    // entrySize: 32 for node entries, 24 for block entries.
    CPstBTree(quint8 pageType, int entrySize);
    ~CPstBTree();

    CPstBTree(const CPstBTree&) = delete;
    CPstBTree& operator=(const CPstBTree&) = delete;

    // Inserts the entry or replaces the one with its key.
    void Put(const Entry& entry);
    bool Remove(quint64 key);
    const Entry* Find(quint64 key) const;
    size_t Size() const { return m_size; }

    // Writes the changed pages, children before parents; returns the root page.
    PstBlockRef Flush(CPstPageSink& sink);

private:
    struct Node;

    static quint64 MinKey(const Node& node);
    static void RefreshFirstKey(Node& node);
    size_t ChildFor(const Node& node, quint64 key) const;
    void Insert(Node& node, const Entry& entry);
    bool Erase(Node& node, quint64 key);
    void SplitChild(Node& parent, size_t index);
    PstBlockRef FlushNode(Node& node, CPstPageSink& sink);
    size_t Capacity(const Node& node) const;

    quint8 m_pageType;
    int m_entrySize;
    int m_leafCapacity;
    std::unique_ptr<Node> m_root;
    size_t m_size = 0;
    std::vector<PstBlockRef> m_orphans; // pages of emptied nodes, given back at the next flush
};
