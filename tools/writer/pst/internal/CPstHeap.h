#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

class CPstFile;

// The heap on a node: allocations of up to kMaxHeapAllocation bytes, addressed by heap ids, kept
// in pages of one block each. A flush writes only the pages that changed since the last one.
class CPstHeap
{
public:
    explicit CPstHeap(quint8 clientSignature);

    // data: 1 to kMaxHeapAllocation bytes.
    quint32 Allocate(const QByteArray& data);
    // Changes an allocation; when it no longer fits its page it moves and hid changes.
    void Replace(quint32& hid, const QByteArray& data);
    void Free(quint32 hid);
    QByteArray Get(quint32 hid) const;
    void SetUserRoot(quint32 hid);

    // Writes the changed pages and returns the node's data: its one block or an index over them.
    quint64 Flush(CPstFile& file);
    // Every block of the heap is released (the heap is being replaced).
    void Release(CPstFile& file);

private:
    struct Page
    {
        std::vector<QByteArray> allocations; // a freed allocation is empty
        bool dirty = true;
        int fillLevel = -1; // as the page that maps it was last told
        quint64 bid = 0;
    };

    static int HeaderSize(size_t pageIndex);
    static int PageSize(size_t pageIndex, const Page& page);
    static quint8 FillLevel(int freeBytes);
    QByteArray BuildPage(size_t pageIndex) const;
    void MarkChanged(size_t pageIndex);

    quint8 m_client;
    quint32 m_userRoot = 0;
    std::vector<Page> m_pages;
    quint64 m_indexBid = 0;
    bool m_indexDirty = true;
};
