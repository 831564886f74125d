#pragma once

#include "CByteSource.h"
#include "CPstBTree.h"
#include "CPstPageSink.h"
#include "CPstWriteBuffer.h"

#include <QFile>
#include <QString>

#include <array>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

// One entry of a subnode tree: a node that lives inside another node.
struct PstSubnode
{
    quint32 nid = 0;
    quint64 bidData = 0;
    quint64 bidSub = 0;
};

// The node and block database of a Unicode store file: blocks, the two B-trees, the allocation
// maps and the header. Everything written goes to space that the last header does not use, and
// Commit makes it current with one header write, so a file cut off between two commits still
// opens in the state of the earlier one. Writes are held and joined until the commit writes them,
// ahead of the header.
class CPstFile : public CPstPageSink
{
public:
    CPstFile();
    ~CPstFile() override;

    CPstFile(const CPstFile&) = delete;
    CPstFile& operator=(const CPstFile&) = delete;

    // Makes a new file; an existing one is never replaced.
    bool Create(const QString& path);
    bool IsOpen() const { return m_file.isOpen(); }
    bool HasFailed() const { return m_failed; }
    QString ErrorString() const { return m_error; }

    // A block of at most kMaxBlockData bytes.
    quint64 WriteBlock(const QByteArray& data, bool internal = false);
    // Data of any size: one block, or data blocks under one or two levels of index blocks.
    quint64 WriteData(const QByteArray& data);
    // The same for data that may lie in a file, read from it a block at a time.
    quint64 WriteData(const CByteSource& data);
    // An index over data blocks already written (one block needs none).
    quint64 WriteBlockTree(const std::vector<quint64>& leaves, const std::vector<quint32>& sizes);
    // The subnode tree of a node; 0 for none.
    quint64 WriteSubnodeTree(std::vector<PstSubnode> entries);

    // The block and all blocks it leads to (index blocks, subnode trees) are no longer used.
    void ReleaseTree(quint64 bid);
    // Only the index blocks of a data tree; its data blocks stay.
    void ReleaseIndex(quint64 bid);
    void ReleaseBlock(quint64 bid);
    // An index or subnode block alone; what it leads to stays.
    void ReleaseShallow(quint64 bid);

    void PutNode(quint32 nid, quint64 bidData, quint64 bidSub, quint32 nidParent);
    quint32 NewNid(quint32 type);

    // Writes the B-trees, the allocation maps and the header.
    bool Commit();
    bool Close();
    // Closes and removes a file that never became a store.
    void Discard();

    // The file's size, as the header gives it.
    quint64 FileSize() const;
    size_t NodeCount() const { return m_nbt.Size(); }
    size_t BlockCount() const { return m_bbt.Size(); }

    PstBlockRef WritePage(const QByteArray& content, quint8 pageType) override;
    void ReleasePage(const PstBlockRef& page) override;

private:
    struct Region
    {
        std::array<quint8, 496> bits{};
        bool dirty = true;
    };

    quint64 Allocate(quint64 size, quint64 align);
    void MarkBits(quint64 ib, quint64 size, bool used);
    void AddFree(quint64 ib, quint64 size);
    void InsertExtent(quint64 ib, quint64 size);
    void EraseExtent(std::map<quint64, quint64>::iterator extent);
    void Release(quint64 ib, quint64 size);
    void ReleasePending();
    bool Grow();
    void WriteMapPage(quint64 ib, const QByteArray& content, quint8 pageType);
    void WriteDListPage();
    QByteArray PageWithTrailer(const QByteArray& content, quint8 pageType, quint64 ib, quint64 bid, bool signed_);
    bool WriteAt(quint64 ib, const QByteArray& bytes);
    bool FlushWrites();
    QByteArray BuildHeader(const PstBlockRef& nbt, const PstBlockRef& bbt) const;
    quint64 FreeBytesInMaps() const;
    void Fail(const QString& error);

    QFile m_file;
    CPstWriteBuffer m_writes;
    bool m_failed = false;
    QString m_error;

    CPstBTree m_nbt;
    CPstBTree m_bbt;
    std::unordered_map<quint64, std::vector<quint64>> m_children; // index and subnode blocks
    quint64 m_bidNextB = 4;
    quint64 m_bidNextP = 4;
    quint32 m_unique = 1;
    std::array<quint32, 32> m_nextNidIndex{};

    std::vector<Region> m_regions;
    std::map<quint64, quint64> m_free;                  // offset -> length
    std::set<std::pair<quint64, quint64>> m_freeBySize; // length and offset, for a best fit
    quint64 m_usedUnits = 0;                            // 64-byte units marked in the maps
    std::vector<std::pair<quint64, quint64>> m_pending;
};
