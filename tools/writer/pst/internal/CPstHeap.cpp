/*
 * Keeps a node's heap in memory as pages of allocations, and writes it as one block per page plus,
 * when there is more than one page, a block tree over them. Allocate, Replace and Free edit a page
 * and call MarkChanged. MarkChanged flags that page and, when its fill level moves, also flags
 * page 0 or the bitmap page that records that level. Flush then writes only the flagged pages
 * through BuildPage. A heap id packs the page index and a 1-based slot index, and slots are never
 * removed, so ids stay valid after frees.
 */
#include "CPstHeap.h"

#include "CPstFile.h"
#include "PstBytes.h"
#include "PstFormat.h"

namespace {

constexpr int kFirstHeaderSize = 12;
constexpr int kBitmapHeaderSize = 66;
constexpr int kPageHeaderSize = 2;
constexpr size_t kPagesPerBitmap = 128;
constexpr size_t kFirstBitmapPage = 8;
constexpr int kMaxAllocationsPerPage = 2047; // the index field of a heap id has 11 bits

bool IsBitmapPage(size_t pageIndex)
{
    // Pages 8, 136, 264 and so on (every 128th page from page 8) each carry the fill levels of the
    // 128 pages starting at themselves.
    return pageIndex >= kFirstBitmapPage && (pageIndex - kFirstBitmapPage) % kPagesPerBitmap == 0;
}

quint32 MakeHid(size_t pageIndex, size_t allocationIndex)
{
    // Page index goes in the top 16 bits and slot index plus one in bits 5 to 15: page 1, slot 0
    // gives 0x00010020.
    return quint32(pageIndex << 16) | quint32((allocationIndex + 1) << 5);
}

size_t PageOf(quint32 hid)
{
    return hid >> 16;
}

size_t IndexOf(quint32 hid)
{
    // Undoes MakeHid's +1: for 0x00010020 this gives (0x20 >> 5) - 1 = 0.
    return ((hid >> 5) & 0x7FF) - 1;
}

} // namespace

CPstHeap::CPstHeap(quint8 clientSignature) : m_client(clientSignature)
{
    m_pages.emplace_back();
}

int CPstHeap::HeaderSize(size_t pageIndex)
{
    // Page 0 has the map offset, signature, client, user root and 4 bytes of levels for pages 0 to
    // 7; a bitmap page has 2 + 64 bytes for 128 half-byte levels.
    if (pageIndex == 0)
        return kFirstHeaderSize;
    return IsBitmapPage(pageIndex) ? kBitmapHeaderSize : kPageHeaderSize;
}

int CPstHeap::PageSize(size_t pageIndex, const Page& page)
{
    int size = HeaderSize(pageIndex);
    for (const QByteArray& a : page.allocations)
        size += int(a.size());
    // Data is padded to even length; then come two counts and one offset per allocation plus an
    // end offset. Page 0 with one 5-byte allocation: 17, padded to 18, plus 4 + 4, gives 26.
    size = (size + 1) & ~1;
    return size + 4 + 2 * int(page.allocations.size() + 1);
}

quint8 CPstHeap::FillLevel(int freeBytes)
{
    static const int kLimits[] = {3584, 2560, 2048, 1792, 1536, 1280, 1024, 768, 512, 256, 128, 64, 32, 16, 8};
    // The first limit reached gives the level: 3000 free bytes fail 3584 and pass 2560, giving 1;
    // fewer than 8 gives 15.
    for (quint8 level = 0; level < 15; ++level) {
        if (freeBytes >= kLimits[level])
            return level;
    }
    return 15;
}

void CPstHeap::MarkChanged(size_t pageIndex)
{
    Page& page = m_pages[pageIndex];
    page.dirty = true;
    // The page that holds this page's fill level changes with it, when the level does: a table
    // that grows by a row is not written twice for it.
    const int level = FillLevel(Pst::kMaxBlockData - PageSize(pageIndex, page));
    // fillLevel starts at -1, so a page's first change always flags the page that maps it.
    if (level == page.fillLevel)
        return;
    page.fillLevel = level;
    if (pageIndex < kFirstBitmapPage)
        m_pages[0].dirty = true;
    else
        m_pages[kFirstBitmapPage + (pageIndex - kFirstBitmapPage) / kPagesPerBitmap * kPagesPerBitmap].dirty = true;
}

quint32 CPstHeap::Allocate(const QByteArray& data)
{
    Q_ASSERT(!data.isEmpty() && data.size() <= Pst::kMaxHeapAllocation);
    size_t pageIndex = m_pages.size() - 1;
    Page* page = &m_pages.back();
    // The 3 covers the new offset entry and a possible padding byte.
    if (int(page->allocations.size()) >= kMaxAllocationsPerPage ||
        PageSize(pageIndex, *page) + data.size() + 3 > Pst::kMaxBlockData) {
        m_pages.emplace_back();
        // A new page changes the block list, so the index is rewritten even if no level moves.
        m_indexDirty = true;
        pageIndex = m_pages.size() - 1;
        page = &m_pages.back();
    }
    page->allocations.push_back(data);
    MarkChanged(pageIndex);
    return MakeHid(pageIndex, page->allocations.size() - 1);
}

void CPstHeap::Replace(quint32& hid, const QByteArray& data)
{
    const size_t pageIndex = PageOf(hid);
    Page& page = m_pages[pageIndex];
    QByteArray& slot = page.allocations[IndexOf(hid)];
    if (slot == data)
        return;
    // Measured with the old slot's bytes swapped for the new, so a value that still fits stays in
    // place and keeps its id.
    if (PageSize(pageIndex, page) - slot.size() + data.size() <= Pst::kMaxBlockData) {
        slot = data;
        MarkChanged(pageIndex);
        return;
    }
    // Otherwise the slot is emptied, the data goes to the last page, and the caller's hid is
    // updated through the reference.
    Free(hid);
    hid = Allocate(data);
}

void CPstHeap::Free(quint32 hid)
{
    const size_t pageIndex = PageOf(hid);
    // Clearing rather than erasing keeps later slots at their indexes; a freed id then reads as
    // empty.
    m_pages[pageIndex].allocations[IndexOf(hid)].clear();
    MarkChanged(pageIndex);
}

QByteArray CPstHeap::Get(quint32 hid) const
{
    return m_pages[PageOf(hid)].allocations[IndexOf(hid)];
}

void CPstHeap::SetUserRoot(quint32 hid)
{
    if (m_userRoot != hid)
        m_pages[0].dirty = true;
    m_userRoot = hid;
}

QByteArray CPstHeap::BuildPage(size_t pageIndex) const
{
    const Page& page = m_pages[pageIndex];
    QByteArray out(HeaderSize(pageIndex), '\0');
    out.reserve(PageSize(pageIndex, page));
    // Two levels per byte, the even page of each pair in the low half; pages past the heap's end
    // leave their half zero.
    auto fillLevels = [this](size_t first, size_t count, QByteArray& bytes, int at) {
        for (size_t i = first; i < first + count && i < m_pages.size(); ++i) {
            const quint8 level = FillLevel(Pst::kMaxBlockData - PageSize(i, m_pages[i]));
            const int byte = at + int((i - first) / 2);
            bytes[byte] = char(quint8(bytes[byte]) | (((i - first) % 2) ? quint8(level << 4) : level));
        }
    };
    if (pageIndex == 0) {
        Pst::PutU8(out, 2, Pst::kHeapSig);
        Pst::PutU8(out, 3, m_client);
        Pst::PutU32(out, 4, m_userRoot);
        fillLevels(0, kFirstBitmapPage, out, 8);
    } else if (IsBitmapPage(pageIndex)) {
        fillLevels(pageIndex, kPagesPerBitmap, out, 2);
    }
    std::vector<quint16> offsets;
    for (const QByteArray& a : page.allocations) {
        offsets.push_back(quint16(out.size()));
        out.append(a);
    }
    // An empty slot gets the same offset as the next one, so its length reads as zero.
    offsets.push_back(quint16(out.size()));
    if (out.size() % 2)
        out.append('\0');
    // Bytes 0 and 1 give where the page map starts, right after the padded data.
    Pst::PutU16(out, 0, quint16(out.size()));
    int freed = 0;
    for (const QByteArray& a : page.allocations)
        freed += a.isEmpty() ? 1 : 0;
    Pst::AppendU16(out, quint16(page.allocations.size()));
    Pst::AppendU16(out, quint16(freed));
    for (quint16 offset : offsets)
        Pst::AppendU16(out, offset);
    return out;
}

quint64 CPstHeap::Flush(CPstFile& file)
{
    bool changed = false;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        Page& page = m_pages[i];
        if (!page.dirty)
            continue;
        if (page.bid != 0)
            file.ReleaseBlock(page.bid);
        page.bid = file.WriteBlock(BuildPage(i));
        page.dirty = false;
        changed = true;
    }
    // With nothing written and no page added, the previous result still stands.
    if (!changed && !m_indexDirty)
        return m_pages.size() == 1 ? m_pages.front().bid : m_indexBid;
    if (m_indexBid != 0)
        file.ReleaseIndex(m_indexBid);
    m_indexBid = 0;
    m_indexDirty = false;
    // A single-page heap is the node data itself and has no index.
    if (m_pages.size() == 1)
        return m_pages.front().bid;
    std::vector<quint64> bids;
    std::vector<quint32> sizes;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        bids.push_back(m_pages[i].bid);
        sizes.push_back(quint32(PageSize(i, m_pages[i])));
    }
    m_indexBid = file.WriteBlockTree(bids, sizes);
    return m_indexBid;
}

void CPstHeap::Release(CPstFile& file)
{
    if (m_indexBid != 0)
        file.ReleaseIndex(m_indexBid);
    for (Page& page : m_pages) {
        if (page.bid != 0)
            file.ReleaseBlock(page.bid);
        page.bid = 0;
        // Flags every page and the index, so the next Flush writes everything to new blocks.
        page.dirty = true;
    }
    m_indexBid = 0;
    m_indexDirty = true;
}
