/*
 * Keeps records sorted by key in memory and lays them out in a heap as a tree of fixed-capacity
 * nodes. Put inserts or replaces a record and lowers m_firstChanged to the index it touched. Sync
 * rebuilds, level by level, only the nodes from that index on, until a level has a single node,
 * which becomes the root. The heap ids and first keys of every level are kept between syncs, so
 * nodes before the change keep their ids. Sync then writes or replaces a small header that names
 * the root, and returns that header's heap id.
 */
#include "CPstBth.h"

#include "CPstHeap.h"
#include "PstBytes.h"
#include "PstFormat.h"

#include <algorithm>

CPstBth::CPstBth(int keySize, int dataSize) : m_keySize(keySize), m_dataSize(dataSize) {}

void CPstBth::AppendKey(QByteArray& out, quint32 key) const
{
    // The key is laid out little-endian and only its low m_keySize bytes are appended, so a 2-byte
    // key keeps the lowest two bytes.
    char bytes[4];
    qToLittleEndian(key, bytes);
    out.append(bytes, m_keySize);
}

void CPstBth::Put(quint32 key, const QByteArray& data)
{
    // Binary search for the first record whose key is not less than the new one; Sync relies on
    // m_records staying sorted.
    auto it =
        std::lower_bound(m_records.begin(), m_records.end(), key, [](const Record& r, quint32 k) { return r.key < k; });
    const size_t index = size_t(it - m_records.begin());
    if (it != m_records.end() && it->key == key)
        it->data = data;
    else
        m_records.insert(it, Record{key, data});
    // An insert shifts every later record into a new slot, so everything from this index on must
    // be rebuilt; taking the minimum keeps the earliest change since the last Sync.
    m_firstChanged = std::min(m_firstChanged, index);
}

quint32 CPstBth::Sync(CPstHeap& heap)
{
    // Every level is cut into nodes of a fixed capacity, so only the nodes from the first changed
    // entry on are built again.
    quint32 root = 0;
    int indexLevels = 0;
    size_t firstUnit = m_firstChanged;
    size_t level = 0;
    while (!m_records.empty()) {
        const bool leaves = level == 0;
        // Leaf entries are key plus data, and index entries are key plus a 4-byte heap id; with a
        // 4-byte key and 8-byte data a leaf holds kMaxHeapAllocation / 12 records.
        const size_t capacity = size_t(Pst::kMaxHeapAllocation / (m_keySize + (leaves ? m_dataSize : 4)));
        const size_t units = leaves ? m_records.size() : m_levels[level - 1].size();
        const size_t nodes = (units + capacity - 1) / capacity;
        // Nodes before the one that holds the first changed unit contain the same units as before,
        // so their heap ids and first keys are kept.
        const size_t firstNode = firstUnit / capacity;
        if (m_levels.size() <= level) {
            m_levels.emplace_back();
            m_firstKeys.emplace_back();
        }
        std::vector<quint32>& hids = m_levels[level];
        std::vector<quint32>& keys = m_firstKeys[level];
        keys.resize(nodes);
        for (size_t node = firstNode; node < nodes; ++node) {
            const size_t last = std::min(units, (node + 1) * capacity);
            QByteArray bytes;
            bytes.reserve(qsizetype((last - node * capacity) * (m_keySize + (leaves ? m_dataSize : 4))));
            for (size_t u = node * capacity; u < last; ++u) {
                if (leaves) {
                    AppendKey(bytes, m_records[u].key);
                    bytes += m_records[u].data;
                } else {
                    AppendKey(bytes, m_firstKeys[level - 1][u]);
                    Pst::AppendU32(bytes, m_levels[level - 1][u]);
                }
            }
            // The parent level indexes each node by its first key, taken from the record or from
            // the child node at its start.
            keys[node] = leaves ? m_records[node * capacity].key : m_firstKeys[level - 1][node * capacity];
            // Replacing in place keeps the node's heap id, so parent entries for this position
            // stay right.
            if (node < hids.size())
                heap.Replace(hids[node], bytes);
            else
                hids.push_back(heap.Allocate(bytes));
        }
        // Nodes beyond the new count are freed from the heap.
        while (hids.size() > nodes) {
            heap.Free(hids.back());
            hids.pop_back();
        }
        // With a single node this level is the root, and its level number is the count of index
        // levels above the leaves: 0 when the leaves fit in one node.
        if (nodes == 1) {
            root = hids.front();
            indexLevels = int(level);
            break;
        }
        // A rebuilt node k is unit k of the level above, so that level is rebuilt from its entry k
        // onward.
        firstUnit = firstNode;
        ++level;
    }
    // Levels above the root are gone.
    const size_t kept = m_records.empty() ? 0 : level + 1;
    while (m_levels.size() > kept) {
        for (quint32 hid : m_levels.back())
            heap.Free(hid);
        m_levels.pop_back();
        m_firstKeys.pop_back();
    }
    // Header layout: client signature, key size, data size, index level count, root heap id.
    QByteArray header;
    Pst::AppendU8(header, Pst::kClientBth);
    Pst::AppendU8(header, quint8(m_keySize));
    Pst::AppendU8(header, quint8(m_dataSize));
    Pst::AppendU8(header, quint8(indexLevels));
    Pst::AppendU32(header, root);
    if (m_header == 0)
        m_header = heap.Allocate(header);
    else
        heap.Replace(m_header, header);
    // Nothing is pending after a sync; the next Put lowers this again.
    m_firstChanged = m_records.size();
    return m_header;
}
