#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

class CPstHeap;

// A B-tree on a heap: records of a fixed key and data size, sorted by key. Sync writes the
// records into the heap, changing only the tree pages from the first changed record on, so
// records added at the end cost one leaf.
class CPstBth
{
public:
    CPstBth(int keySize, int dataSize);

    // Adds or replaces the record with this key.
    void Put(quint32 key, const QByteArray& data);
    size_t Size() const { return m_records.size(); }

    // Brings the heap up to date; returns the heap id of the tree's header.
    quint32 Sync(CPstHeap& heap);

private:
    struct Record
    {
        quint32 key;
        QByteArray data;
    };

    void AppendKey(QByteArray& out, quint32 key) const;

    int m_keySize;
    int m_dataSize;
    std::vector<Record> m_records;
    size_t m_firstChanged = 0;
    std::vector<std::vector<quint32>> m_levels;    // heap ids of each level's nodes, leaves first
    std::vector<std::vector<quint32>> m_firstKeys; // the first key of each of those nodes
    quint32 m_header = 0;
};
