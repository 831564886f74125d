/*
 * Collects storages and streams as a directory of entries, then WriteTo lays them out as a
 * compound file in this order: header, FAT sectors, DIFAT sectors, directory, mini FAT, mini
 * stream, and the large streams. Streams under 4096 bytes share the mini stream in 64-byte
 * sectors. Larger streams take 512-byte sectors of their own and are copied from their sources
 * last, so only the part before them is built in memory. Each storage's children become a balanced
 * red-black tree ordered by NameLess. WriteTo works on a copy of the entries, so a writer can be
 * written more than once.
 */
#include "CCompoundFileWriter.h"

#include <QBuffer>

#include <QtEndian>

#include <algorithm>

namespace {

constexpr int kSectorSize = 512;
constexpr int kMiniSectorSize = 64;
constexpr int kMiniStreamCutoff = 4096;
constexpr int kEntrySize = 128;
constexpr int kHeaderDifatEntries = 109;
constexpr int kIdsPerSector = kSectorSize / 4;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;

// Rounds up; for example, CeilDiv(1000, 512) is 2. Expects a non-negative a and a positive b.
qint64 CeilDiv(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

void Put16(QByteArray& out, qsizetype at, quint16 value)
{
    qToLittleEndian<quint16>(value, out.data() + at);
}

void Put32(QByteArray& out, qsizetype at, quint32 value)
{
    qToLittleEndian<quint32>(value, out.data() + at);
}

// Links count sectors from first into one chain of the table.
void Chain(std::vector<quint32>& table, quint32 first, qint64 count)
{
    // The last sector gets the end-of-chain mark; a count of 0 writes nothing. For example, first
    // 5 and count 3 give 5 to 6, 6 to 7, and 7 to the end.
    for (qint64 i = 0; i < count; ++i)
        table[first + i] = i + 1 < count ? quint32(first + i + 1) : kEndOfChain;
}

// Finds the smallest depth d, with the root at 0, whose full tree of 2^(d+1)-1 nodes holds count
// nodes. 1 gives 0, 2 and 3 give 1, and 4 to 7 give 2.
int TreeDepth(int count)
{
    int depth = 0;
    while ((1 << (depth + 1)) - 1 < count)
        ++depth;
    return depth;
}

// A large stream's bytes, then zeros up to the end of its last sector.
bool WriteStream(QIODevice& device, const CByteSource& data, qint64 size)
{
    const std::unique_ptr<QIODevice> in = data.Open();
    if (!in)
        return false;
    // Copies in 1 MiB blocks, so a large source is never held whole.
    constexpr qint64 kBlock = 1024 * 1024;
    qint64 copied = 0;
    while (copied < size) {
        const QByteArray block = in->read(std::min(kBlock, size - copied));
        // A source with fewer bytes than size yields an empty block before the end, which fails
        // the write.
        if (block.isEmpty() || device.write(block) != block.size())
            return false;
        copied += block.size();
    }
    // For example, a size of 5000 takes 10 sectors (5120 bytes), so 120 zero bytes follow.
    const qint64 padding = CeilDiv(size, kSectorSize) * kSectorSize - size;
    return device.write(QByteArray(qsizetype(padding), '\0')) == padding;
}

} // namespace

CCompoundFileWriter::CCompoundFileWriter()
{
    Entry root;
    // The root is the first entry pushed; WriteTo also records the mini stream's start and size in
    // it.
    root.name = QStringLiteral("Root Entry");
    root.type = 5;
    m_entries.push_back(root);
}

int CCompoundFileWriter::AddStorage(int parent, const QString& name)
{
    Entry entry;
    // Names are cut to 31 characters, so a name and its terminator fit the 64 name bytes of a
    // directory slot as UTF-16.
    entry.name = name.left(31);
    entry.type = 1;
    m_entries.push_back(entry);
    const int index = int(m_entries.size()) - 1;
    // parent must be the index of an existing entry, as returned earlier; the root is the first.
    m_entries[parent].children.append(index);
    return index;
}

void CCompoundFileWriter::AddStream(int parent, const QString& name, const CByteSource& data)
{
    Entry entry;
    entry.name = name.left(31);
    entry.type = 2;
    entry.data = data;
    // The size is taken once, here; the source must still hold that many bytes when the file is
    // written.
    entry.size = quint64(data.Size());
    m_entries.push_back(entry);
    m_entries[parent].children.append(int(m_entries.size()) - 1);
}

void CCompoundFileWriter::SetClassId(int storage, const QUuid& classId)
{
    m_entries[size_t(storage)].classId = classId;
}

bool CCompoundFileWriter::NameLess(const QString& a, const QString& b)
{
    // Shorter names come first, then upper-cased UTF-16 units decide. For example, "Zz" sorts
    // before "Abc", and "abc" ties with "ABC".
    if (a.size() != b.size())
        return a.size() < b.size();
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].toUpper().unicode();
        const char16_t y = b[i].toUpper().unicode();
        if (x != y)
            return x < y;
    }
    return false;
}

quint32 CCompoundFileWriter::BuildTree(std::vector<Entry>& entries, const QList<int>& sorted, int lo, int hi, int depth,
                                       int maxDepth) const
{
    if (lo > hi)
        return kNoStream;
    // The middle of the sorted range becomes the node, so the two subtrees differ in size by at
    // most one.
    const int mid = lo + (hi - lo) / 2;
    Entry& node = entries[sorted[mid]];
    // Every path holds the same number of black nodes when only the deepest, partly filled
    // level is red, and a red node never has a red child.
    node.red = depth == maxDepth && depth > 0;
    node.left = BuildTree(entries, sorted, lo, mid - 1, depth + 1, maxDepth);
    entries[sorted[mid]].right = BuildTree(entries, sorted, mid + 1, hi, depth + 1, maxDepth);
    return quint32(sorted[mid]);
}

void CCompoundFileWriter::BuildTrees(std::vector<Entry>& entries) const
{
    for (Entry& storage : entries) {
        if (storage.children.isEmpty())
            continue;
        QList<int> sorted = storage.children;
        std::sort(sorted.begin(), sorted.end(),
                  [&entries](int a, int b) { return NameLess(entries[a].name, entries[b].name); });
        // For example, with 5 children the third name is the root, TreeDepth is 2, and the two
        // nodes at depth 2 are red.
        storage.child = BuildTree(entries, sorted, 0, int(sorted.size()) - 1, 0, TreeDepth(int(sorted.size())));
    }
}

QByteArray CCompoundFileWriter::ToBytes() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return WriteTo(buffer) ? buffer.data() : QByteArray();
}

bool CCompoundFileWriter::WriteTo(QIODevice& device, bool* tooLarge) const
{
    if (tooLarge)
        *tooLarge = false;
    // A copy, so that tree links and start sectors are filled in without changing the writer.
    std::vector<Entry> entries = m_entries;
    BuildTrees(entries);

    // Mini stream: the small streams one after another in 64-byte sectors.
    qint64 miniSectors = 0;
    qint64 bigSectors = 0;
    for (Entry& entry : entries) {
        // Empty streams take no sector at all.
        if (entry.type != 2 || entry.size == 0)
            continue;
        if (entry.size < quint64(kMiniStreamCutoff)) {
            // Mini sectors are handed out in entry order, so each small stream is contiguous in
            // the mini stream.
            entry.start = quint32(miniSectors);
            miniSectors += CeilDiv(qint64(entry.size), kMiniSectorSize);
        } else {
            bigSectors += CeilDiv(qint64(entry.size), kSectorSize);
        }
    }
    const qint64 miniStreamSize = miniSectors * kMiniSectorSize;
    const qint64 miniFatSectors = CeilDiv(miniSectors, kIdsPerSector);
    const qint64 miniStreamSectors = CeilDiv(miniStreamSize, kSectorSize);
    // Four 128-byte entries fit in a sector; for example, 9 entries need 3 directory sectors.
    const qint64 directorySectors = CeilDiv(qint64(entries.size()), kSectorSize / kEntrySize);
    const qint64 contentSectors = directorySectors + miniFatSectors + miniStreamSectors + bigSectors;

    qint64 fatSectors = 0;
    qint64 difatSectors = 0;
    // The FAT must also map its own sectors and the DIFAT sectors, whose count depends on the
    // FAT's size, so the count grows until it covers itself. For example, 300 content sectors need
    // 3 FAT sectors (303 ids out of 384), and 3 is stable.
    for (;;) {
        difatSectors =
            fatSectors > kHeaderDifatEntries ? CeilDiv(fatSectors - kHeaderDifatEntries, kIdsPerSector - 1) : 0;
        const qint64 needed = CeilDiv(contentSectors + fatSectors + difatSectors, kIdsPerSector);
        if (needed <= fatSectors)
            break;
        fatSectors = needed;
    }
    const qint64 totalSectors = fatSectors + difatSectors + contentSectors;
    // The extra sector is the header, which takes one sector-sized block.
    if ((totalSectors + 1) * kSectorSize > kMaxFileSize) {
        if (tooLarge)
            *tooLarge = true;
        return false;
    }

    std::vector<quint32> fat(size_t(fatSectors * kIdsPerSector), kFreeSector);
    quint32 next = 0;
    // FAT and DIFAT sectors are marked with their own values in the FAT, not chained.
    for (qint64 i = 0; i < fatSectors; ++i)
        fat[next++] = kFatSector;
    const quint32 firstDifat = difatSectors > 0 ? next : kEndOfChain;
    for (qint64 i = 0; i < difatSectors; ++i)
        fat[next++] = kDifatSector;
    const quint32 firstDirectory = next;
    Chain(fat, next, directorySectors);
    next += quint32(directorySectors);
    const quint32 firstMiniFat = miniFatSectors > 0 ? next : kEndOfChain;
    Chain(fat, next, miniFatSectors);
    next += quint32(miniFatSectors);
    // The root entry's start and size describe the mini stream, which is itself a chain of regular
    // sectors.
    entries[kRoot].start = miniStreamSectors > 0 ? next : kEndOfChain;
    entries[kRoot].size = quint64(miniStreamSize);
    Chain(fat, next, miniStreamSectors);
    next += quint32(miniStreamSectors);
    std::vector<quint32> miniFat(size_t(miniFatSectors * kIdsPerSector), kFreeSector);
    for (Entry& entry : entries) {
        if (entry.type != 2 || entry.size == 0)
            continue;
        if (entry.size < quint64(kMiniStreamCutoff)) {
            // entry.start is the mini sector assigned above, so the mini FAT chains each small
            // stream where it already lies.
            Chain(miniFat, entry.start, CeilDiv(qint64(entry.size), kMiniSectorSize));
        } else {
            const qint64 count = CeilDiv(qint64(entry.size), kSectorSize);
            // Large streams are placed after the mini stream in entry order, the same order in
            // which their bytes are written at the end.
            entry.start = next;
            Chain(fat, next, count);
            next += quint32(count);
        }
    }

    // Everything before the large streams is made in memory; they follow it, each from its source.
    const qint64 headSectors = totalSectors - bigSectors;
    // The extra sector is the header; every byte not set below stays zero.
    QByteArray out(qsizetype((headSectors + 1) * kSectorSize), '\0');
    // Header.
    const unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(signature, signature + 8, out.data());
    Put16(out, 24, 0x003E);
    Put16(out, 26, 0x0003);
    Put16(out, 28, 0xFFFE);
    Put16(out, 30, 9);
    Put16(out, 32, 6);
    Put32(out, 44, quint32(fatSectors));
    Put32(out, 48, firstDirectory);
    Put32(out, 56, kMiniStreamCutoff);
    Put32(out, 60, firstMiniFat);
    Put32(out, 64, quint32(miniFatSectors));
    Put32(out, 68, firstDifat);
    Put32(out, 72, quint32(difatSectors));
    for (int i = 0; i < kHeaderDifatEntries; ++i)
        Put32(out, 76 + 4 * i, i < fatSectors ? quint32(i) : kFreeSector);

    // Sector n begins after the header, at (n+1)·512 bytes.
    const auto sectorOffset = [](qint64 sector) { return (sector + 1) * kSectorSize; };
    for (qint64 i = 0; i < fatSectors * kIdsPerSector; ++i)
        Put32(out, sectorOffset(0) + 4 * i, fat[size_t(i)]);
    for (qint64 d = 0; d < difatSectors; ++d) {
        const qint64 base = sectorOffset(fatSectors + d);
        for (int i = 0; i < kIdsPerSector - 1; ++i) {
            // DIFAT sector d lists FAT sectors from 109+127·d on; slots past the last FAT sector
            // are marked free.
            const qint64 fatIndex = kHeaderDifatEntries + d * (kIdsPerSector - 1) + i;
            Put32(out, base + 4 * i, fatIndex < fatSectors ? quint32(fatIndex) : kFreeSector);
        }
        // The last slot links to the next DIFAT sector, which directly follows, or ends the chain.
        Put32(out, base + 4 * (kIdsPerSector - 1), d + 1 < difatSectors ? quint32(fatSectors + d + 1) : kEndOfChain);
    }
    // Directory; unused slots of its last sector are empty entries.
    const qint64 directory = sectorOffset(firstDirectory);
    for (qint64 slot = 0; slot < directorySectors * (kSectorSize / kEntrySize); ++slot) {
        const qint64 at = directory + slot * kEntrySize;
        // Every slot first gets no left, right or child link, which unused slots keep.
        Put32(out, at + 68, kNoStream);
        Put32(out, at + 72, kNoStream);
        Put32(out, at + 76, kNoStream);
        if (slot >= qint64(entries.size()))
            continue;
        const Entry& entry = entries[size_t(slot)];
        for (qsizetype i = 0; i < entry.name.size(); ++i)
            Put16(out, at + 2 * i, entry.name[i].unicode());
        // The name length in bytes includes the terminator; for example, "Root Entry" (10 units)
        // gives 22.
        Put16(out, at + 64, quint16((entry.name.size() + 1) * 2));
        out[at + 66] = char(entry.type);
        // 0 marks a red node, 1 a black one.
        out[at + 67] = entry.red ? 0 : 1;
        Put32(out, at + 68, entry.left);
        Put32(out, at + 72, entry.right);
        Put32(out, at + 76, entry.child);
        if (!entry.classId.isNull()) {
            Put32(out, at + 80, entry.classId.data1);
            Put16(out, at + 84, entry.classId.data2);
            Put16(out, at + 86, entry.classId.data3);
            std::copy(entry.classId.data4, entry.classId.data4 + 8, out.data() + at + 88);
        }
        // Storages record no start or size; a stream records its own, and the root records the
        // mini stream's.
        Put32(out, at + 116, entry.type == 1 ? 0 : entry.start);
        Put32(out, at + 120, entry.type == 1 ? 0 : quint32(entry.size));
    }
    // Mini FAT and mini stream, then the large streams.
    for (qint64 i = 0; i < qint64(miniFat.size()); ++i)
        Put32(out, sectorOffset(firstMiniFat) + 4 * i, miniFat[size_t(i)]);
    for (const Entry& entry : entries) {
        if (entry.type != 2 || entry.size == 0 || entry.size >= quint64(kMiniStreamCutoff))
            continue;
        // A small stream's bytes lie at the mini stream's first regular sector plus 64 bytes per
        // mini sector. This works because the mini stream's sectors were chained contiguously
        // above.
        const qint64 at = sectorOffset(entries[kRoot].start) + qint64(entry.start) * kMiniSectorSize;
        const QByteArray data = entry.data.ReadAll();
        std::copy(data.constBegin(), data.constEnd(), out.data() + at);
    }
    // A file made in memory is held whole at once, not grown stream by stream.
    if (auto* buffer = qobject_cast<QBuffer*>(&device))
        buffer->buffer().reserve(qsizetype((totalSectors + 1) * kSectorSize));
    // The head goes out in one piece before any large stream, matching the sector order laid out
    // above.
    if (device.write(out) != out.size())
        return false;
    for (const Entry& entry : entries) {
        if (entry.type != 2 || entry.size < quint64(kMiniStreamCutoff))
            continue;
        if (!WriteStream(device, entry.data, qint64(entry.size)))
            return false;
    }
    return true;
}
