/*
 * Builds the store's node and block database on disk. Space comes from free extents kept both by
 * offset and by size, and per-region allocation bitmaps mirror them. Data goes into trailered
 * blocks that are recorded in the block B-tree, and nodes are recorded in the node B-tree. Index
 * and subnode blocks remember their children in m_children so the Release methods can walk a tree,
 * but released space becomes reusable only after the next Commit. Commit flushes both B-trees
 * through this object as their page sink, rewrites dirty allocation maps, flushes the held writes,
 * and only then writes and flushes the header. The first error sets a sticky failure, after which
 * WriteAt does nothing.
 */
#include "CPstFile.h"

#include <QIODevice>

#include "PstBytes.h"
#include "PstChecksum.h"
#include "PstFormat.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcPstFile, "olm.pst.file", QtWarningMsg)

namespace {

// Each fanout is the block body minus its 8-byte header (type, level, count, 4-byte field),
// divided by the entry size: 8-byte bids here.
constexpr int kXBlockFanout = (Pst::kMaxBlockData - 8) / 8;
// Leaf subnode entries are nid, data bid and subnode bid, 8 bytes each.
constexpr int kSlBlockFanout = (Pst::kMaxBlockData - 8) / 24;
// Subnode index entries are nid and bid, 8 bytes each.
constexpr int kSiBlockFanout = (Pst::kMaxBlockData - 8) / 16;
constexpr quint8 kBlockTypeData = 0x01;
constexpr quint8 kBlockTypeSubnode = 0x02;
// Blocks are shared by nothing we write, but readers of the format expect two references.
constexpr quint16 kBlockRefCount = 2;
constexpr quint8 kAMapValid = 0x02;

quint64 AlignUp(quint64 value, quint64 align)
{
    // AlignUp(100, 64) gives 128, and an aligned value is returned unchanged: AlignUp(128, 64)
    // gives 128.
    return (value + align - 1) / align * align;
}

quint64 RegionStart(size_t index)
{
    // Regions lie back to back from the first map offset; passing the region count gives the end
    // of the last region.
    return Pst::kFirstAMapOffset + quint64(index) * Pst::kAMapCoverage;
}

bool HasPMap(size_t index)
{
    // Region 0 always has a page map, then every kAMapsPerPMap-th region.
    return index % Pst::kAMapsPerPMap == 0;
}

bool HasFMap(size_t index)
{
    // The first free map lies in region kAMapsInHeaderFMap, then one every kAMapsPerFMap regions;
    // HasFPMap follows the same pattern with its own constants.
    return index >= size_t(Pst::kAMapsInHeaderFMap) && (index - Pst::kAMapsInHeaderFMap) % Pst::kAMapsPerFMap == 0;
}

bool HasFPMap(size_t index)
{
    return index >= size_t(Pst::kAMapsInHeaderFPMap) && (index - Pst::kAMapsInHeaderFPMap) % Pst::kAMapsPerFPMap == 0;
}

} // namespace

CPstFile::CPstFile() : m_nbt(Pst::PageNbt, 32), m_bbt(Pst::PageBbt, 24)
{
    // Counters are indexed by the low five bits of a NID type, as NewNid reads them; a few types
    // get their own starting index.
    m_nextNidIndex.fill(0x400);
    m_nextNidIndex[Pst::NidTypeNormalFolder] = Pst::kFirstUserFolderIndex;
    m_nextNidIndex[Pst::NidTypeSearchFolder] = 0x4000;
    m_nextNidIndex[Pst::NidTypeNormalMessage] = Pst::kFirstMessageIndex;
    m_nextNidIndex[Pst::NidTypeAssocMessage] = 0x8000;
}

CPstFile::~CPstFile() = default;

void CPstFile::Fail(const QString& error)
{
    // Only the first failure is logged and kept in m_error; later calls just keep the flag set.
    if (!m_failed)
        qCDebug(lcPstFile) << "store file failed:" << error;
    m_failed = true;
    if (m_error.isEmpty())
        m_error = error;
}

bool CPstFile::Create(const QString& path)
{
    m_file.setFileName(path);
    // NewOnly makes the open fail if the path exists; Unbuffered keeps QFile from buffering beside
    // the writes that m_writes makes through the raw handle.
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        Fail(m_file.errorString());
        return false;
    }
    m_writes.SetFile(m_file.handle());
    // The area before the first allocation map is zero-filled, then the first region is added, and
    // the density list page is written only if both steps succeeded.
    if (WriteAt(0, QByteArray(int(Pst::kFirstAMapOffset), '\0')) && Grow())
        WriteDListPage();
    // A file that failed while being created is closed and removed.
    if (m_failed)
        Discard();
    return !m_failed;
}

bool CPstFile::WriteAt(quint64 ib, const QByteArray& bytes)
{
    // After a failure every write is skipped and reports false.
    if (m_failed)
        return false;
    if (!m_writes.Write(ib, bytes)) {
        Fail(m_writes.ErrorString());
        return false;
    }
    return true;
}

bool CPstFile::FlushWrites()
{
    if (!m_failed && !m_writes.Flush())
        Fail(m_writes.ErrorString());
    return !m_failed;
}

QByteArray CPstFile::PageWithTrailer(const QByteArray& content, quint8 pageType, quint64 ib, quint64 bid, bool signed_)
{
    QByteArray page = content;
    // The content is padded with zeros to a full page; the trailer after kPageDataSize holds the
    // type twice, a signature, a CRC over the data part, and the id.
    page.resize(Pst::kPageSize, '\0');
    Pst::PutU8(page, Pst::kPageDataSize, pageType);
    Pst::PutU8(page, Pst::kPageDataSize + 1, pageType);
    // Unsigned pages, the map pages, carry 0 as their signature.
    Pst::PutU16(page, Pst::kPageDataSize + 2, signed_ ? Pst::ComputeSignature(ib, bid) : 0);
    Pst::PutU32(page, Pst::kPageDataSize + 4, Pst::ComputeCrc(QByteArrayView(page).first(Pst::kPageDataSize)));
    Pst::PutU64(page, Pst::kPageDataSize + 8, bid);
    return page;
}

void CPstFile::WriteMapPage(quint64 ib, const QByteArray& content, quint8 pageType)
{
    // Map pages carry their own offset as their id.
    WriteAt(ib, PageWithTrailer(content, pageType, ib, ib, false));
}

void CPstFile::WriteDListPage()
{
    // An empty density list: readers that keep one rebuild it from the allocation maps.
    QByteArray content(Pst::kPageDataSize, '\0');
    // The density list uses its own offset as its id like a map page, but unlike them it is
    // signed.
    WriteAt(Pst::kDListOffset, PageWithTrailer(content, Pst::PageDList, Pst::kDListOffset, Pst::kDListOffset, true));
}

bool CPstFile::Grow()
{
    const size_t index = m_regions.size();
    const quint64 start = RegionStart(index);
    m_regions.push_back(Region{});
    // Each region reserves its allocation map and any extra map pages it hosts; a region with only
    // a page map reserves two pages.
    quint64 reserved = Pst::kPageSize; // the allocation map itself
    if (HasPMap(index)) {
        // Page maps are no longer consulted; all set means "nothing free here".
        WriteMapPage(start + reserved, QByteArray(Pst::kPageDataSize, char(0xFF)), Pst::PagePMap);
        reserved += Pst::kPageSize;
    }
    if (HasFMap(index)) {
        WriteMapPage(start + reserved, QByteArray(Pst::kPageDataSize, '\0'), Pst::PageFMap);
        reserved += Pst::kPageSize;
    }
    if (HasFPMap(index)) {
        WriteMapPage(start + reserved, QByteArray(Pst::kPageDataSize, '\0'), Pst::PageFPMap);
        reserved += Pst::kPageSize;
    }
    // The reserved map pages are marked used, and the rest of the region becomes one free extent,
    // which AddFree merges with a free tail of the previous region.
    MarkBits(start, reserved, true);
    AddFree(start + reserved, Pst::kAMapCoverage - reserved);
    // The file is extended over the whole region, so allocated offsets always lie inside it.
    if (!m_failed && !m_file.resize(qint64(start + Pst::kAMapCoverage)))
        Fail(m_file.errorString());
    return !m_failed;
}

void CPstFile::MarkBits(quint64 ib, quint64 size, bool used)
{
    // Units are counted from the first map offset, and a range may cross into the next region's
    // bits; unit 10 falls in byte 1 under mask 0x20.
    quint64 unit = (ib - Pst::kFirstAMapOffset) / Pst::kBlockAlign;
    const quint64 end = unit + size / Pst::kBlockAlign;
    const quint64 unitsPerRegion = Pst::kAMapCoverage / Pst::kBlockAlign;
    for (; unit < end; ++unit) {
        Region& region = m_regions[size_t(unit / unitsPerRegion)];
        const quint64 bit = unit % unitsPerRegion;
        // Bits run most significant first within each byte.
        const quint8 mask = quint8(0x80 >> (bit % 8));
        quint8& byte = region.bits[size_t(bit / 8)];
        // The counter changes only when a bit flips, so marking a unit twice counts it once.
        if (used && !(byte & mask))
            ++m_usedUnits;
        else if (!used && (byte & mask))
            --m_usedUnits;
        byte = used ? quint8(byte | mask) : quint8(byte & ~mask);
        region.dirty = true;
    }
}

void CPstFile::InsertExtent(quint64 ib, quint64 size)
{
    // Both indexes must stay in step: m_free by offset for merging neighbours, m_freeBySize for
    // the best fit.
    m_free[ib] = size;
    m_freeBySize.emplace(size, ib);
}

void CPstFile::EraseExtent(std::map<quint64, quint64>::iterator extent)
{
    // The size index is keyed by (length, offset), so its entry is erased before the map entry
    // that supplies those values.
    m_freeBySize.erase({extent->second, extent->first});
    m_free.erase(extent);
}

void CPstFile::AddFree(quint64 ib, quint64 size)
{
    // Merges with a previous extent that ends at ib, then with a next one that starts at the end;
    // freeing 0x1040+0x40 between free 0x1000+0x40 and 0x1080+0x40 leaves one extent 0x1000+0xC0.
    auto next = m_free.lower_bound(ib);
    if (next != m_free.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == ib) {
            ib = prev->first;
            size += prev->second;
            EraseExtent(prev);
        }
    }
    // ib may have moved back to the previous extent's start, so the extent after the merged range
    // is looked up from there.
    next = m_free.lower_bound(ib);
    if (next != m_free.end() && ib + size == next->first) {
        size += next->second;
        EraseExtent(next);
    }
    InsertExtent(ib, size);
}

quint64 CPstFile::Allocate(quint64 size, quint64 align)
{
    // Sizes are rounded to whole 64-byte units so the bitmap marks exactly the bytes handed out.
    size = AlignUp(size, Pst::kBlockAlign);
    for (int attempt = 0; attempt < 2 && !m_failed; ++attempt) {
        // The smallest extent that holds the size at the alignment.
        for (auto bySize = m_freeBySize.lower_bound({size, 0}); bySize != m_freeBySize.end(); ++bySize) {
            // The size index is walked from the smallest extent of at least the size; an extent
            // whose aligned start leaves too little room is skipped.
            const quint64 extentStart = bySize->second;
            const quint64 end = extentStart + bySize->first;
            const quint64 start = AlignUp(extentStart, align);
            if (start + size > end)
                continue;
            EraseExtent(m_free.find(extentStart));
            // The bytes skipped for alignment and the unused tail both stay free.
            if (start > extentStart)
                InsertExtent(extentStart, start - extentStart);
            if (start + size < end)
                InsertExtent(start + size, end - start - size);
            MarkBits(start, size, true);
            return start;
        }
        // If nothing fits, one region is added and the search runs once more; a size above a
        // region minus four map pages could not fit even a fresh region, so it fails at once.
        if (size > Pst::kAMapCoverage - 4 * Pst::kPageSize || !Grow())
            break;
    }
    // Callers treat offset 0 as failure; any real allocation lies past the first map offset.
    Fail(QStringLiteral("no room for %1 bytes").arg(size));
    return 0;
}

void CPstFile::Release(quint64 ib, quint64 size)
{
    // Offset 0 marks something never allocated. The space is held until the next Commit so that
    // the state the current header describes is left intact.
    if (ib != 0)
        m_pending.emplace_back(ib, AlignUp(size, Pst::kBlockAlign));
}

void CPstFile::ReleasePending()
{
    // Runs only after the header of a commit, when the released space is no longer reachable from
    // it.
    for (const auto& [ib, size] : m_pending) {
        MarkBits(ib, size, false);
        AddFree(ib, size);
    }
    m_pending.clear();
}

PstBlockRef CPstFile::WritePage(const QByteArray& content, quint8 pageType)
{
    PstBlockRef ref;
    // Pages are page-aligned, and their ids come from their own counter in steps of 4, which
    // advances even when allocation fails.
    ref.ib = Allocate(Pst::kPageSize, Pst::kPageSize);
    ref.bid = m_bidNextP;
    m_bidNextP += 4;
    if (ref.ib != 0)
        WriteAt(ref.ib, PageWithTrailer(content, pageType, ref.ib, ref.bid, true));
    return ref;
}

void CPstFile::ReleasePage(const PstBlockRef& page)
{
    Release(page.ib, Pst::kPageSize);
}

quint64 CPstFile::WriteBlock(const QByteArray& data, bool internal)
{
    Q_ASSERT(data.size() <= Pst::kMaxBlockData);
    // Block ids step by 4, and blocks marked internal (index and subnode blocks) also get the 2
    // bit.
    const quint64 bid = m_bidNextB | (internal ? 2 : 0);
    m_bidNextB += 4;
    // The trailer is 16 bytes, so 100 data bytes take 116 bytes, rounded up to 128 with the
    // trailer at 112.
    const quint64 total = AlignUp(quint64(data.size()) + Pst::kBlockTrailerSize, Pst::kBlockAlign);
    const quint64 ib = Allocate(total, Pst::kBlockAlign);
    if (ib == 0)
        return 0;
    QByteArray block = data;
    block.resize(qsizetype(total), '\0');
    const int trailer = int(total) - Pst::kBlockTrailerSize;
    // The trailer holds the unpadded data size, a signature from offset and id, a CRC over the
    // data alone, and the id.
    Pst::PutU16(block, trailer, quint16(data.size()));
    Pst::PutU16(block, trailer + 2, Pst::ComputeSignature(ib, bid));
    Pst::PutU32(block, trailer + 4, Pst::ComputeCrc(data));
    Pst::PutU64(block, trailer + 8, bid);
    WriteAt(ib, block);

    // Block B-tree entry: the id as key, then the offset, the unpadded size and the reference
    // count in the first 16 bytes after the key.
    CPstBTree::Entry entry;
    entry.key = bid;
    QByteArray rest(16, '\0');
    Pst::PutU64(rest, 0, ib);
    Pst::PutU16(rest, 8, quint16(data.size()));
    Pst::PutU16(rest, 10, kBlockRefCount);
    std::copy(rest.cbegin(), rest.cend(), entry.rest.begin());
    m_bbt.Put(entry);
    return bid;
}

quint64 CPstFile::WriteData(const QByteArray& data)
{
    // Larger data is cut into kMaxBlockData pieces with a shorter last one, so 2.5 blocks' worth
    // gives three leaves.
    if (data.size() <= Pst::kMaxBlockData)
        return WriteBlock(data);
    std::vector<quint64> leaves;
    std::vector<quint32> sizes;
    for (qsizetype at = 0; at < data.size(); at += Pst::kMaxBlockData) {
        const QByteArray part = data.mid(at, Pst::kMaxBlockData);
        leaves.push_back(WriteBlock(part));
        sizes.push_back(quint32(part.size()));
    }
    return WriteBlockTree(leaves, sizes);
}

quint64 CPstFile::WriteData(const CByteSource& data)
{
    // File-backed data is read one block at a time instead of being loaded whole.
    if (!data.InFile())
        return WriteData(data.Bytes());
    const std::unique_ptr<QIODevice> in = data.Open();
    if (!in) {
        Fail(QStringLiteral("cannot read %1").arg(data.FilePath()));
        return 0;
    }
    std::vector<quint64> leaves;
    std::vector<quint32> sizes;
    for (qint64 at = 0; at < data.Size(); at += Pst::kMaxBlockData) {
        const QByteArray part = in->read(Pst::kMaxBlockData);
        // An empty read before Size() bytes have been read fails the whole write.
        if (part.isEmpty()) {
            Fail(QStringLiteral("cannot read %1").arg(data.FilePath()));
            return 0;
        }
        leaves.push_back(WriteBlock(part));
        sizes.push_back(quint32(part.size()));
    }
    return WriteBlockTree(leaves, sizes);
}

quint64 CPstFile::WriteBlockTree(const std::vector<quint64>& leaves, const std::vector<quint32>& sizes)
{
    // A single leaf needs no index; its id is the data's id.
    if (leaves.size() == 1)
        return leaves.front();
    // An index block holds type, level, child count, the total data bytes beneath it, then the
    // child ids; m_children records them for the Release methods.
    auto indexBlock = [this](const std::vector<quint64>& bids, quint64 total, quint8 level) {
        QByteArray block;
        Pst::AppendU8(block, kBlockTypeData);
        Pst::AppendU8(block, level);
        Pst::AppendU16(block, quint16(bids.size()));
        Pst::AppendU32(block, quint32(total));
        for (quint64 bid : bids)
            Pst::AppendU64(block, bid);
        const quint64 bid = WriteBlock(block, true);
        m_children[bid] = bids;
        return bid;
    };
    std::vector<quint64> xblocks;
    std::vector<quint64> totals;
    // Level-1 blocks each cover up to kXBlockFanout leaves; if more than one is needed, a level-2
    // block above them becomes the root.
    for (size_t first = 0; first < leaves.size(); first += kXBlockFanout) {
        const size_t last = std::min(leaves.size(), first + kXBlockFanout);
        quint64 total = 0;
        for (size_t i = first; i < last; ++i)
            total += sizes[i];
        xblocks.push_back(indexBlock(
            std::vector<quint64>(leaves.begin() + qsizetype(first), leaves.begin() + qsizetype(last)), total, 1));
        totals.push_back(total);
    }
    if (xblocks.size() == 1)
        return xblocks.front();
    quint64 total = 0;
    for (quint64 t : totals)
        total += t;
    return indexBlock(xblocks, total, 2);
}

quint64 CPstFile::WriteSubnodeTree(std::vector<PstSubnode> entries)
{
    if (entries.empty())
        return 0;
    // Entries are sorted by nid because leaf blocks list them in order and the index block keys
    // each leaf by its first nid.
    std::sort(entries.begin(), entries.end(), [](const PstSubnode& a, const PstSubnode& b) { return a.nid < b.nid; });
    std::vector<std::pair<quint32, quint64>> leaves; // first nid, block
    for (size_t first = 0; first < entries.size(); first += kSlBlockFanout) {
        const size_t last = std::min(entries.size(), first + kSlBlockFanout);
        QByteArray block;
        Pst::AppendU8(block, kBlockTypeSubnode);
        Pst::AppendU8(block, 0);
        Pst::AppendU16(block, quint16(last - first));
        Pst::AppendU32(block, 0);
        std::vector<quint64> children;
        for (size_t i = first; i < last; ++i) {
            Pst::AppendU64(block, entries[i].nid);
            Pst::AppendU64(block, entries[i].bidData);
            Pst::AppendU64(block, entries[i].bidSub);
            // Both the data and the nested subnode tree are recorded as children, so ReleaseTree
            // frees all of a subnode's contents.
            children.push_back(entries[i].bidData);
            if (entries[i].bidSub != 0)
                children.push_back(entries[i].bidSub);
        }
        const quint64 bid = WriteBlock(block, true);
        m_children[bid] = children;
        leaves.emplace_back(entries[first].nid, bid);
    }
    if (leaves.size() == 1)
        return leaves.front().second;
    // Only one index level is written, so all leaf blocks must fit in it.
    Q_ASSERT(leaves.size() <= size_t(kSiBlockFanout));
    QByteArray block;
    Pst::AppendU8(block, kBlockTypeSubnode);
    Pst::AppendU8(block, 1);
    Pst::AppendU16(block, quint16(leaves.size()));
    Pst::AppendU32(block, 0);
    std::vector<quint64> children;
    for (const auto& [nid, bid] : leaves) {
        Pst::AppendU64(block, nid);
        Pst::AppendU64(block, bid);
        children.push_back(bid);
    }
    const quint64 bid = WriteBlock(block, true);
    m_children[bid] = children;
    return bid;
}

void CPstFile::ReleaseBlock(quint64 bid)
{
    // An unknown id is ignored.
    const CPstBTree::Entry* entry = m_bbt.Find(bid);
    if (!entry)
        return;
    const QByteArray rest(entry->rest.data(), 16);
    // The stored size plus the trailer, aligned again in Release, frees the same slot WriteBlock
    // took: 100 + 16 gives 128.
    Release(Pst::GetU64(rest, 0), quint64(Pst::GetU16(rest, 8)) + Pst::kBlockTrailerSize);
    m_bbt.Remove(bid);
}

void CPstFile::ReleaseTree(quint64 bid)
{
    if (bid == 0)
        return;
    auto it = m_children.find(bid);
    if (it != m_children.end()) {
        // The children are moved out and the map entry erased before recursing, so each block is
        // released at most once through this entry.
        const std::vector<quint64> children = std::move(it->second);
        m_children.erase(it);
        for (quint64 child : children)
            ReleaseTree(child);
    }
    ReleaseBlock(bid);
}

void CPstFile::ReleaseIndex(quint64 bid)
{
    // Blocks with no recorded children are data leaves, which are left in place; only index blocks
    // get released.
    auto it = m_children.find(bid);
    if (it == m_children.end())
        return;
    const std::vector<quint64> children = std::move(it->second);
    m_children.erase(it);
    for (quint64 child : children)
        ReleaseIndex(child);
    ReleaseBlock(bid);
}

void CPstFile::ReleaseShallow(quint64 bid)
{
    // The children record is dropped without releasing them.
    m_children.erase(bid);
    ReleaseBlock(bid);
}

void CPstFile::PutNode(quint32 nid, quint64 bidData, quint64 bidSub, quint32 nidParent)
{
    CPstBTree::Entry entry;
    // Node B-tree entry: the nid as key, then data bid, subnode bid and parent nid.
    entry.key = nid;
    QByteArray rest(24, '\0');
    Pst::PutU64(rest, 0, bidData);
    Pst::PutU64(rest, 8, bidSub);
    Pst::PutU32(rest, 16, nidParent);
    std::copy(rest.cbegin(), rest.cend(), entry.rest.begin());
    m_nbt.Put(entry);
}

quint32 CPstFile::NewNid(quint32 type)
{
    // The low five bits of the type select the counter, which advances by one for each new nid.
    return Pst::MakeNid(type, m_nextNidIndex[type & 0x1F]++);
}

quint64 CPstFile::FileSize() const
{
    return RegionStart(m_regions.size());
}

quint64 CPstFile::FreeBytesInMaps() const
{
    // Free bytes are all region bytes minus marked units; map pages count as used.
    return quint64(m_regions.size()) * Pst::kAMapCoverage - m_usedUnits * Pst::kBlockAlign;
}

QByteArray CPstFile::BuildHeader(const PstBlockRef& nbt, const PstBlockRef& bbt) const
{
    // The header carries the page id counter, the commit counter, the 32 nid counters, the file
    // size, the last region's start, the free byte count and both B-tree roots.
    QByteArray h(Pst::kHeaderSize, '\0');
    h.replace(0, 4, "!BDN");
    Pst::PutU16(h, 8, 0x4D53); // "SM"
    Pst::PutU16(h, 10, 23);    // Unicode
    Pst::PutU16(h, 12, 19);
    Pst::PutU8(h, 14, 1);
    Pst::PutU8(h, 15, 1);
    Pst::PutU64(h, 32, m_bidNextP);
    Pst::PutU32(h, 40, m_unique);
    for (int i = 0; i < 32; ++i)
        Pst::PutU32(h, 44 + 4 * i, m_nextNidIndex[size_t(i)]);
    Pst::PutU64(h, 184, FileSize());
    Pst::PutU64(h, 192, RegionStart(m_regions.size() - 1));
    Pst::PutU64(h, 200, FreeBytesInMaps());
    Pst::PutU64(h, 208, 0);
    Pst::PutU64(h, 216, nbt.bid);
    Pst::PutU64(h, 224, nbt.ib);
    Pst::PutU64(h, 232, bbt.bid);
    Pst::PutU64(h, 240, bbt.ib);
    Pst::PutU8(h, 248, kAMapValid);
    h.replace(256, 256, QByteArray(256, char(0xFF))); // the old free maps, no longer used
    Pst::PutU8(h, 512, 0x80);
    Pst::PutU8(h, 513, 0); // no encoding of block data
    Pst::PutU64(h, 516, m_bidNextB);
    // Both CRCs are computed after every field they cover has been set.
    Pst::PutU32(h, 4, Pst::ComputeCrc(QByteArrayView(h).sliced(8, 471)));
    Pst::PutU32(h, 524, Pst::ComputeCrc(QByteArrayView(h).sliced(8, 516)));
    return h;
}

bool CPstFile::Commit()
{
    if (m_failed || !m_file.isOpen())
        return false;
    // The trees allocate and write their pages through this object, so they must flush before the
    // allocation maps are written.
    const PstBlockRef nbt = m_nbt.Flush(*this);
    const PstBlockRef bbt = m_bbt.Flush(*this);
    for (size_t i = 0; i < m_regions.size(); ++i) {
        Region& region = m_regions[i];
        if (!region.dirty)
            continue;
        // A region's allocation map is its first page; only regions whose bits changed, or that
        // are new, are rewritten.
        WriteMapPage(RegionStart(i), QByteArray(reinterpret_cast<const char*>(region.bits.data()), 496), Pst::PageAMap);
        region.dirty = false;
    }
    ++m_unique;
    // The header goes last: until it is written the previous state stays whole.
    if (FlushWrites() && WriteAt(0, BuildHeader(nbt, bbt)))
        FlushWrites();
    // Space released since the last commit becomes reusable only after the new header is out.
    ReleasePending();
    return !m_failed;
}

bool CPstFile::Close()
{
    if (!m_file.isOpen())
        return !m_failed;
    // Close always commits and flushes first, and closes the file even if either step fails.
    const bool committed = Commit();
    const bool flushed = m_file.flush();
    m_file.close();
    return committed && flushed && !m_failed;
}

void CPstFile::Discard()
{
    if (!m_file.isOpen())
        return;
    // Held writes are dropped so nothing more reaches a file that is about to be removed.
    m_writes.Drop();
    m_file.close();
    m_file.remove();
}
