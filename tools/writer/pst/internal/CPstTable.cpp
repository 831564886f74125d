/*
 * Builds a table context in memory and writes it out a piece at a time. The constructor fixes the
 * row layout from the column tags and reserves the table description as the heap's first
 * allocation. AddRow packs each row into the last page, puts variable cells on the heap and
 * records the row's position in the row-id B-tree. Flush writes the rows, then syncs the index,
 * rewrites the description with both references and flushes the heap. The rows stay on the heap
 * while one small page holds them, else they go out as blocks under a subnode. Release hands every
 * block back and marks all pages dirty, so the next Flush writes everything again.
 */
#include "CPstTable.h"

#include "CPstFile.h"
#include "PstBytes.h"
#include "PstFormat.h"

#include <algorithm>

namespace {

constexpr quint32 kTagRowId = 0x67F20003;
constexpr quint32 kTagRowVersion = 0x67F30003;
// The one subnode that holds the row pages once they leave the heap: MakeNid(0x1F, 1) = 0x3F.
constexpr quint32 kRowsSubnode = Pst::MakeNid(Pst::NidTypeLtp, 1);
// Cells are summaries: a text longer than this is cut, so a cell never needs a subnode.
constexpr int kMaxCellBytes = 2048;

// Width of a fixed cell by property type; variable-size types fall to the default and hold a
// 4-byte heap id.
int CellSize(quint16 type)
{
    switch (type) {
    case Pst::PtI8:
    case Pst::PtSysTime:
        return 8;
    case Pst::PtShort:
        return 2;
    case Pst::PtBoolean:
        return 1;
    default:
        return 4; // 32-bit values and heap references
    }
}

bool IsVariable(quint16 type)
{
    return type == Pst::PtUnicode || type == Pst::PtString8 || type == Pst::PtBinary;
}

} // namespace

CPstTable::CPstTable(std::vector<quint32> columnTags) : m_heap(Pst::kClientTable), m_rowIndex(4, 4)
{
    // Both are removed before being put first, so a caller that passes them does not get them
    // twice.
    std::erase(columnTags, kTagRowId);
    std::erase(columnTags, kTagRowVersion);
    // Row id and version first, then the cells by size, largest first.
    std::vector<quint32> ordered{kTagRowId, kTagRowVersion};
    // Grouping by width keeps cells of one width together, which the end offsets below rely on.
    // For example, id, version, one PtI8 and one PtBoolean lie at 0, 4, 8 and 16.
    for (int size : {8, 4, 2, 1}) {
        for (quint32 tag : columnTags) {
            if (CellSize(Pst::TypeOfTag(tag)) == size)
                ordered.push_back(tag);
        }
    }
    int offset = 0;
    quint8 bit = 0;
    for (quint32 tag : ordered) {
        const int size = CellSize(Pst::TypeOfTag(tag));
        m_columns.push_back(Column{tag, quint16(offset), quint8(size), bit++});
        offset += size;
        // Row id and version are 4 bytes and come first, so this ends just past the last cell of 8
        // or 4 bytes.
        if (size >= 4)
            m_endOf4 = offset;
    }
    // With no 2-byte cells the 2-byte end equals the 4-byte end; else the loop ends on the last
    // 2-byte column, which is still in layout order because sorting comes later.
    m_endOf2 = m_endOf4;
    m_endOf1 = offset;
    for (const Column& c : m_columns) {
        if (c.size == 2)
            m_endOf2 = c.offset + 2;
    }
    // The existence bitmap follows the cells, one bit per column rounded up to whole bytes. In the
    // example above, 17 bytes of cells plus 1 bitmap byte give 18, and 8176 / 18 = 454 rows per
    // page.
    m_rowSize = offset + (int(m_columns.size()) + 7) / 8;
    m_rowsPerPage = Pst::kMaxBlockData / m_rowSize;
    // Offsets and bits are already fixed, so sorting by tag only changes the order in which
    // columns are described and visited.
    std::sort(m_columns.begin(), m_columns.end(), [](const Column& a, const Column& b) { return a.tag < b.tag; });
    // The table description is the heap's first allocation and keeps its size.
    m_tableInfo = m_heap.Allocate(TableInfo(0, 0));
    m_heap.SetUserRoot(m_tableInfo);
}

// Layout: signature, column count, the three end offsets, row size, row index heap id, rows
// reference, a zero word, then 8 bytes per column. That is 22 + 8 × columns bytes, which depends
// only on the columns.
QByteArray CPstTable::TableInfo(quint32 rowIndexHid, quint32 rowsReference) const
{
    QByteArray info;
    Pst::AppendU8(info, Pst::kClientTable);
    Pst::AppendU8(info, quint8(m_columns.size()));
    Pst::AppendU16(info, quint16(m_endOf4));
    Pst::AppendU16(info, quint16(m_endOf2));
    Pst::AppendU16(info, quint16(m_endOf1));
    Pst::AppendU16(info, quint16(m_rowSize));
    Pst::AppendU32(info, rowIndexHid);
    Pst::AppendU32(info, rowsReference);
    Pst::AppendU32(info, 0);
    for (const Column& c : m_columns) {
        Pst::AppendU32(info, c.tag);
        Pst::AppendU16(info, c.offset);
        Pst::AppendU8(info, c.size);
        Pst::AppendU8(info, c.bit);
    }
    return info;
}

void CPstTable::AddRow(quint32 rowId, const std::map<quint32, QByteArray>& values)
{
    QByteArray row(m_rowSize, '\0');
    // Bit 0 is the top bit of the first bitmap byte, so bit 9 sets 0x40 in byte m_endOf1 + 1.
    auto setBit = [&row, this](quint8 bit) {
        const int at = m_endOf1 + bit / 8;
        row[at] = char(quint8(row[at]) | quint8(0x80 >> (bit % 8)));
    };
    for (const Column& c : m_columns) {
        QByteArray value;
        if (c.tag == kTagRowId) {
            Pst::AppendU32(value, rowId);
        } else if (c.tag == kTagRowVersion) {
            Pst::AppendU32(value, 0);
        } else {
            auto it = values.find(c.tag);
            // A skipped cell stays zero and its bit stays clear.
            if (it == values.end() || it->second.isEmpty())
                continue;
            value = it->second;
        }
        if (IsVariable(Pst::TypeOfTag(c.tag))) {
            // A variable cell puts at most 2048 bytes on the heap and keeps the 4-byte heap id in
            // the row.
            QByteArray cell = value.left(kMaxCellBytes);
            value.clear();
            Pst::AppendU32(value, m_heap.Allocate(cell));
        }
        // Pads short values with zeros and cuts long ones to the cell width.
        value.resize(c.size, '\0');
        row.replace(c.offset, c.size, value);
        setBit(c.bit);
    }
    // A new page starts once the last one holds m_rowsPerPage rows; only the last page changes
    // after that, so earlier pages stay clean.
    if (m_pages.empty() || m_pages.back().rows.size() / m_rowSize >= m_rowsPerPage)
        m_pages.emplace_back();
    m_pages.back().rows += row;
    m_pages.back().dirty = true;
    QByteArray index;
    // The index maps the row id to the row's zero-based number in order of addition.
    Pst::AppendU32(index, quint32(m_rowCount));
    m_rowIndex.Put(rowId, index);
    ++m_rowCount;
}

// Returns 0 when there are no rows, the rows' heap id when one page of at most 3580 bytes holds
// them, and otherwise the rows subnode id.
quint32 CPstTable::FlushRows(CPstFile& file)
{
    if (m_rowCount == 0)
        return 0;
    const bool fitsHeap = m_pages.size() == 1 && m_pages.front().rows.size() <= Pst::kMaxHeapAllocation;
    if (fitsHeap) {
        if (m_rowsHid == 0)
            m_rowsHid = m_heap.Allocate(m_pages.front().rows);
        else
            m_heap.Replace(m_rowsHid, m_pages.front().rows);
        return m_rowsHid;
    }
    // Once the rows outgrow the heap, their heap copy is freed, because they now live only in
    // blocks.
    if (m_rowsHid != 0) {
        m_heap.Free(m_rowsHid);
        m_rowsHid = 0;
    }
    for (RowPage& page : m_pages) {
        if (!page.dirty)
            continue;
        // A rewritten page gives back its old block first.
        if (page.bid != 0)
            file.ReleaseBlock(page.bid);
        page.bid = file.WriteBlock(page.rows);
        page.dirty = false;
        m_rowsTreeDirty = true;
    }
    // The block tree and the one-entry subnode tree are rebuilt only when some page block changed.
    if (m_rowsTreeDirty) {
        if (m_rowsTree != 0)
            file.ReleaseIndex(m_rowsTree);
        std::vector<quint64> bids;
        std::vector<quint32> sizes;
        for (const RowPage& page : m_pages) {
            bids.push_back(page.bid);
            sizes.push_back(quint32(page.rows.size()));
        }
        m_rowsTree = file.WriteBlockTree(bids, sizes);
        if (m_subnodeTree != 0)
            file.ReleaseShallow(m_subnodeTree);
        m_subnodeTree = file.WriteSubnodeTree({PstSubnode{kRowsSubnode, m_rowsTree, 0}});
        m_rowsTreeDirty = false;
    }
    return kRowsSubnode;
}

CPstTable::Written CPstTable::Flush(CPstFile& file)
{
    // The order matters: the rows and the index may allocate on the heap, the description needs
    // both references, and the heap is flushed last so it carries all of them.
    const quint32 rows = FlushRows(file);
    const quint32 index = m_rowIndex.Sync(m_heap);
    m_heap.Replace(m_tableInfo, TableInfo(index, rows));
    Written written;
    written.bidData = m_heap.Flush(file);
    // A subnode tree is reported only while the rows live in blocks.
    written.bidSub = m_rowsHid == 0 ? m_subnodeTree : 0;
    return written;
}

void CPstTable::Release(CPstFile& file)
{
    m_heap.Release(file);
    if (m_subnodeTree != 0)
        file.ReleaseShallow(m_subnodeTree);
    if (m_rowsTree != 0)
        file.ReleaseIndex(m_rowsTree);
    for (RowPage& page : m_pages) {
        if (page.bid != 0)
            file.ReleaseBlock(page.bid);
        // Every page and the tree are marked dirty, so a following Flush writes all of them anew.
        page.bid = 0;
        page.dirty = true;
    }
    m_subnodeTree = 0;
    m_rowsTree = 0;
    m_rowsTreeDirty = true;
}
