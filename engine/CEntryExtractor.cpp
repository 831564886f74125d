#include "CEntryExtractor.h"

#include "CDirUtil.h"
#include "CReadAhead.h"
#include "CWin32Handle.h"
#include "CZipEntryReader.h"
#include "EntryClassification.h"
#include "NewGuidName.h"
#include "ZipRecords.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <zlib.h>

namespace {

constexpr qint64 kCopyBlock = 65536;
// Extracted files must stay writable and deletable: a regular file with mode 0644.
constexpr quint32 kRebuiltExternalAttributes = 0x81A40000u;

// The first data-descriptor signature at or after `start` with its four bytes in the buffer.
qint64 FindDescriptorSignature(const char* bytes, qint64 count, qint64 start)
{
    for (qint64 i = start; i + 4 <= count; ++i) {
        if (ReadLe32(bytes + i) == kZipDataDescriptorSignature)
            return i;
    }
    return -1;
}

QString WithSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

template <typename T>
void Append(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

quint32 UpdateCrc(quint32 crc, const char* data, qint64 count)
{
    return quint32(crc32_z(crc, reinterpret_cast<const Bytef*>(data), size_t(count)));
}

} // namespace

void MakeEntryParentFolders(const QString& path)
{
    const qsizetype last = path.lastIndexOf(QLatin1Char('/'));
    if (last > 0)
        CDirUtil::MakeFolderPath(path.left(last));
}

bool CopyFileRange(const CWin32Handle& from, qint64 start, qint64 length, CWin32Handle& to, quint32* crc)
{
    QByteArray block(kCopyBlock, Qt::Uninitialized);
    for (qint64 done = 0; done < length;) {
        const qint64 want = std::min(kCopyBlock, length - done);
        const qint64 read = from.ReadAt(start + done, block.data(), want);
        if (read != want || !to.Write(block.constData(), read))
            return false;
        if (crc)
            *crc = UpdateCrc(*crc, block.constData(), read);
        done += read;
    }
    return true;
}

qint64 FindEndOfCentralDirectory(const CWin32Handle& archive, qint64 start)
{
    const qint64 size = archive.Size();
    QByteArray block(kCopyBlock, '\0');
    for (qint64 at = start; at <= size; at += kCopyBlock) {
        block.fill('\0');
        archive.ReadAt(at, block.data(), kCopyBlock);
        for (qint64 i = 0; i <= kCopyBlock - 5; ++i) {
            if (ReadLe32(block.constData() + i) == kZipEndOfCentralDirectorySignature)
                return at + i - 1;
        }
    }
    return start;
}

CEntryExtractor::CEntryExtractor(const CWin32Handle& archive, qint64 archiveSize, QString oneEntryZipPath)
    : m_archive(archive), m_oneEntryZipPath(std::move(oneEntryZipPath)), m_archiveSize(archiveSize)
{
}

bool CEntryExtractor::IsOlmFolderHeaderAt(qint64 offset) const
{
    ZipLocalEntry entry;
    CReadAhead reader(m_archive, m_archiveSize, 512);
    return ReadLocalEntryAt(reader, offset, entry) && NameHasOlmFolderWord(entry.Name());
}

bool CEntryExtractor::FindOlmHeaderInBuffer(const char* bytes, qint64& length, qint64 offset) const
{
    for (qint64 i = 0; i < length - 4; ++i) {
        if (ReadLe32(bytes + i) == kZipLocalHeaderSignature && IsOlmFolderHeaderAt(offset + i)) {
            length = i;
            return true;
        }
    }
    return false;
}

// Sizes and CRC from the header (or its ZIP64 field) when they are there and fit in the
// file; for an entry with a data descriptor, from the descriptor that matches its data.
bool CEntryExtractor::LocateData(const ZipLocalEntry& entry, EntryData& data) const
{
    const ZipLocalHeader& header = entry.header;
    if (header.flags & kZipFlagDataDescriptor)
        return FindMatchingDescriptor(entry, data);
    quint64 uncompressed = header.uncompressedSize;
    quint64 compressed = header.compressedSize;
    if ((compressed == kZipUnknownSize || uncompressed == kZipUnknownSize) &&
        !ReadZip64Sizes(entry.Extra(), header.extraLength, header.uncompressedSize, header.compressedSize, uncompressed,
                        compressed))
        return false;
    if (compressed > quint64(m_archiveSize) || entry.DataOffset() + qint64(compressed) > m_archiveSize)
        return false;
    // Even an empty file deflates to two bytes: a deflated size of 0 is no size.
    if (compressed == 0 && header.method == kZipMethodDeflated)
        return false;
    data.compressedSize = qint64(compressed);
    data.uncompressedSize = uncompressed;
    data.crc = header.crc;
    return true;
}

// The descriptor that ends the data is the first one whose compressed size equals its
// distance from the data's start; signatures inside the data never match that. Entries
// with a ZIP64 field have 8-byte sizes in their descriptor.
bool CEntryExtractor::FindMatchingDescriptor(const ZipLocalEntry& entry, EntryData& data) const
{
    quint64 unused = 0;
    const bool zip64 = ReadZip64Sizes(entry.Extra(), entry.header.extraLength, 0, 0, unused, unused);
    const qint64 dataOffset = entry.DataOffset();
    QByteArray block(kCopyBlock, Qt::Uninitialized);
    for (qint64 at = dataOffset; at + 4 <= m_archiveSize; at += kCopyBlock - 3) {
        const qint64 read = m_archive.ReadAt(at, block.data(), kCopyBlock);
        for (qint64 i = FindDescriptorSignature(block.constData(), read, 0); i >= 0;
             i = FindDescriptorSignature(block.constData(), read, i + 1)) {
            char descriptor[24] = {};
            const quint64 distance = quint64(at + i - dataOffset);
            m_archive.ReadAt(at + i, descriptor, sizeof descriptor);
            const bool narrowMatch = ReadLe32(descriptor + 8) == distance;
            const bool wideMatch = ReadLe64(descriptor + 8) == distance;
            if (!narrowMatch && !wideMatch)
                continue;
            // Where both read the same, the header's ZIP64 field says which form was written.
            const bool wide = wideMatch && (zip64 || !narrowMatch);
            data.crc = ReadLe32(descriptor + 4);
            data.compressedSize = qint64(distance);
            data.uncompressedSize = wide ? ReadLe64(descriptor + 16) : ReadLe32(descriptor + 12);
            data.rewriteHeader = true;
            return true;
        }
        if (read < kCopyBlock)
            return false;
    }
    return false;
}

// The first record signature after `from`, or the end of the file.
qint64 CEntryExtractor::FindNextSignature(qint64 from) const
{
    QByteArray block(kCopyBlock, Qt::Uninitialized);
    for (qint64 at = from; at < m_archiveSize; at += kCopyBlock - 3) {
        const qint64 read = m_archive.ReadAt(at, block.data(), kCopyBlock);
        if (read <= 0)
            break;
        const qint64 hit = FindRecordSignature(block.constData(), read, at == from ? 1 : 0);
        if (hit >= 0)
            return at + hit;
        if (read < kCopyBlock)
            break;
    }
    return m_archiveSize;
}

bool CEntryExtractor::ExtractDeflatedEntry(QString& name, const ZipLocalEntry& entry, const QString& folder)
{
    return ExtractDeflated(name, entry, folder, nullptr);
}

bool CEntryExtractor::ExtractStoredEntry(QString& name, const ZipLocalEntry& entry, const QString& folder)
{
    return ExtractStored(name, entry, folder, nullptr);
}

bool CEntryExtractor::ExtractKeepingDamage(QString& name, const ZipLocalEntry& entry, const QString& folder,
                                           bool& damaged)
{
    damaged = false;
    return entry.header.method == kZipMethodDeflated ? ExtractDeflated(name, entry, folder, &damaged)
                                                     : ExtractStored(name, entry, folder, &damaged);
}

bool CEntryExtractor::ExtractDeflated(QString& name, const ZipLocalEntry& entry, const QString& folder, bool* damaged)
{
    if (folder.isEmpty() || entry.offset < 0 || m_oneEntryZipPath.isEmpty())
        return false;
    const QString target = WithSlash(folder) + name;
    MakeEntryParentFolders(target);
    EntryData data;
    if (!LocateData(entry, data)) {
        // Unknown size and no descriptor: the data runs to the next signature or the end of
        // the file, and the header's CRC and uncompressed size must still be there to check it.
        if (entry.header.flags & kZipFlagDataDescriptor)
            return false;
        quint64 uncompressed = entry.header.uncompressedSize;
        quint64 compressed = 0;
        if (uncompressed == kZipUnknownSize &&
            !ReadZip64Sizes(entry.Extra(), entry.header.extraLength, entry.header.uncompressedSize, 0, uncompressed,
                            compressed))
            return false;
        data.compressedSize = FindNextSignature(entry.offset) - entry.DataOffset();
        data.uncompressedSize = uncompressed;
        data.crc = entry.header.crc;
        data.rewriteHeader = true;
        // Zeros there are a header that expects a descriptor (its flag lost): nothing to check by.
        if (data.compressedSize < 0 || (data.crc == 0 && data.uncompressedSize == 0))
            return false;
    }
    // The one-entry ZIP is read back through the handle it was written with: its name is
    // shared with every other engine of this user, and another process may put a ZIP of its
    // own under that name at any time.
    CWin32Handle zip;
    if (!WriteOneEntryZip(entry, data, name, zip))
        return false;
    if (InflateOneEntryZip(zip, target))
        return true;
    // The entry reader writes what it inflated before the stream broke off or its CRC-32 failed.
    if (damaged && QFileInfo(target).size() > 0) {
        *damaged = true;
        return true;
    }
    QFile::remove(target);
    return false;
}

bool CEntryExtractor::WriteOneEntryZip(const ZipLocalEntry& entry, const EntryData& data, const QString& name,
                                       CWin32Handle& zip) const
{
    const ZipLocalHeader& header = entry.header;
    const qint64 length = entry.HeaderLength() + data.compressedSize;
    // The rebuilt ZIP has 32-bit fields only.
    if (length >= qint64(kZipUnknownSize) || data.uncompressedSize >= kZipUnknownSize)
        return false;
    if (!zip.CreateReadWrite(m_oneEntryZipPath) || !CopyFileRange(m_archive, entry.offset, length, zip))
        return false;
    if (data.rewriteHeader) {
        QByteArray values;
        Append<quint32>(values, data.crc);
        Append<quint32>(values, quint32(data.compressedSize));
        Append<quint32>(values, quint32(data.uncompressedSize));
        if (!zip.WriteAt(14, values.constData(), values.size()))
            return false;
    }
    QByteArray tail;
    Append<quint32>(tail, kZipCentralHeaderSignature);
    Append<quint16>(tail, header.version);
    Append<quint16>(tail, header.version);
    Append<quint16>(tail, header.flags);
    Append<quint16>(tail, header.method);
    Append<quint16>(tail, header.time);
    Append<quint16>(tail, header.date);
    Append<quint32>(tail, data.crc);
    Append<quint32>(tail, quint32(data.compressedSize));
    Append<quint32>(tail, quint32(data.uncompressedSize));
    Append<quint16>(tail, header.nameLength);
    Append<quint16>(tail, 0);
    Append<quint16>(tail, 0);
    Append<quint16>(tail, 0);
    Append<quint16>(tail, 0);
    Append<quint32>(tail, kRebuiltExternalAttributes);
    Append<quint32>(tail, 0);
    // The central name holds the target name, cut or padded with zero bytes to the local length.
    QByteArray centralName = name.toLatin1().left(header.nameLength);
    centralName.append(QByteArray(header.nameLength - centralName.size(), '\0'));
    tail += centralName;
    Append<quint32>(tail, kZipEndOfCentralDirectorySignature);
    Append<quint16>(tail, 0);
    Append<quint16>(tail, 0);
    Append<quint16>(tail, 1);
    Append<quint16>(tail, 1);
    Append<quint32>(tail, quint32(kZipCentralHeaderSize + header.nameLength));
    Append<quint32>(tail, quint32(length));
    Append<quint16>(tail, 0);
    return zip.Write(tail.constData(), tail.size());
}

bool CEntryExtractor::InflateOneEntryZip(const CWin32Handle& zip, const QString& target) const
{
    std::unique_ptr<ZipReaderHandle> reader = CZipEntryReader::Open(ZipSource::FromHandle(zip.Handle()));
    if (!reader)
        return false;
    ZipEntryInfo info;
    bool ok = CZipEntryReader::GetEntryInfo(reader.get(), 0, info) == CZipEntryReader::kOk;
    if (ok) {
        MakeEntryParentFolders(target);
        ok = CZipEntryReader::ExtractEntry(reader.get(), 0, ZipTarget::ToPath(target)) == CZipEntryReader::kOk;
    }
    CZipEntryReader::Close(std::move(reader));
    return ok;
}

bool CEntryExtractor::ExtractStored(QString& name, const ZipLocalEntry& entry, const QString& folder, bool* damaged)
{
    const qint64 dataOffset = entry.DataOffset();
    if (folder.isEmpty() || dataOffset < 0)
        return false;
    const QString base = WithSlash(folder);
    MakeEntryParentFolders(base + name);
    CWin32Handle target;
    if (!target.CreateReadWrite(base + name)) {
        name = NewGuidName();
        if (!target.CreateReadWrite(base + name))
            return false;
    }
    EntryData data;
    quint32 crc = 0;
    bool copied = false;
    bool whole = false;
    if (LocateData(entry, data)) {
        copied = CopyFileRange(m_archive, dataOffset, data.compressedSize, target, &crc);
        whole = crc == data.crc;
    } else if (!(entry.header.flags & kZipFlagDataDescriptor)) {
        // Data cut off by the end of the file is copied as far as it goes.
        copied = CopyStoredUntilNextHeader(dataOffset, target, crc);
        whole = crc == entry.header.crc;
    }
    const qint64 written = target.Size();
    target.Close();
    // A copy that could not be written lost bytes here, not in the archive: that is no damage.
    const bool ok = copied && (whole || (damaged && written > 0));
    if (!ok)
        QFile::remove(base + name);
    else if (damaged)
        *damaged = !whole;
    return ok;
}

bool CEntryExtractor::ReadStoredEntry(const ZipLocalEntry& entry, QByteArray& bytes, qint64 maxBytes) const
{
    EntryData data;
    if (entry.header.method == kZipMethodDeflated || !LocateData(entry, data) || data.compressedSize > maxBytes)
        return false;
    bytes.resize(data.compressedSize);
    if (m_archive.ReadAt(entry.DataOffset(), bytes.data(), data.compressedSize) != data.compressedSize)
        return false;
    return UpdateCrc(0, bytes.constData(), bytes.size()) == data.crc;
}

// For a stored entry of unknown size: copy up to the next local header of an OLM entry. A
// stored ZIP file is copied past its own end record first, so its inner headers do not end it.
bool CEntryExtractor::CopyStoredUntilNextHeader(qint64 dataOffset, CWin32Handle& target, quint32& crc) const
{
    QByteArray block(kCopyBlock, '\0');
    bool first = true;
    for (qint64 at = dataOffset; at < m_archiveSize;) {
        block.fill('\0');
        qint64 count = std::max<qint64>(m_archive.ReadAt(at, block.data(), kCopyBlock), 0);
        if (first) {
            first = false;
            if (count >= 4 && ReadLe32(block.constData()) == kZipLocalHeaderSignature) {
                const qint64 end = FindEndOfCentralDirectory(m_archive, at);
                if (end != at) {
                    if (!CopyFileRange(m_archive, at, end - at, target, &crc))
                        return false;
                    at = end;
                    continue;
                }
            }
        }
        if (count < 1)
            break;
        const bool found = FindOlmHeaderInBuffer(block.constData(), count, at);
        if (!target.Write(block.constData(), count))
            return false;
        crc = UpdateCrc(crc, block.constData(), count);
        if (found)
            break;
        at += count;
    }
    return true;
}
