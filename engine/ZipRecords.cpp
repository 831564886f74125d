/*
 * Reads ZIP local headers and scans raw bytes for record signatures. ReadLocalHeaderAt reads
 * through CReadAhead, first 512 bytes, then the whole header when the name and extra field are
 * longer. ReadLocalEntryAt copies those bytes into a zero-padded ZipLocalEntry. ReadEntryName
 * decodes the name, and ReadZip64Sizes and HeaderSwallowsRecords inspect the extra field.
 * Multi-byte fields are read with Qt's qFromLittleEndian.
 */
#include "ZipRecords.h"

#include "CReadAhead.h"
#include "CWin32Handle.h"

#include <QtEndian>

#include <cstring>

quint16 ReadLe16(const char* bytes)
{
    return qFromLittleEndian<quint16>(bytes);
}

quint32 ReadLe32(const char* bytes)
{
    return qFromLittleEndian<quint32>(bytes);
}

quint64 ReadLe64(const char* bytes)
{
    return qFromLittleEndian<quint64>(bytes);
}

bool ParseLocalHeader(ZipLocalHeader& header, const char* bytes)
{
    // The caller must supply 30 readable bytes. The signature is stored, not checked.
    header.signature = ReadLe32(bytes);
    header.version = ReadLe16(bytes + 4);
    header.flags = ReadLe16(bytes + 6);
    header.method = ReadLe16(bytes + 8);
    header.time = ReadLe16(bytes + 10);
    header.date = ReadLe16(bytes + 12);
    header.crc = ReadLe32(bytes + 14);
    header.compressedSize = ReadLe32(bytes + 18);
    header.uncompressedSize = ReadLe32(bytes + 22);
    header.nameLength = ReadLe16(bytes + 26);
    header.extraLength = ReadLe16(bytes + 28);
    return true;
}

bool IsRecordSignature(const char* bytes)
{
    // "PK" followed by 3,4 marks a local header, 7,8 a data descriptor and 1,2 a central header.
    if (bytes[0] != 'P' || bytes[1] != 'K')
        return false;
    return (bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 7 && bytes[3] == 8) || (bytes[2] == 1 && bytes[3] == 2);
}

bool IsEndRecordSignature(const char* bytes)
{
    const quint32 signature = ReadLe32(bytes);
    return signature == kZipEndOfCentralDirectorySignature || signature == 0x06064B50u || signature == 0x07064B50u;
}

bool IsRecordOrEndSignature(const char* bytes)
{
    return IsRecordSignature(bytes) || IsEndRecordSignature(bytes);
}

qint64 FindRecordSignature(const char* bytes, qint64 count, qint64 start)
{
    // A negative start or fewer than four bytes after it can hold no signature.
    if (start < 0 || count - start < 4)
        return -1;
    // With count 10, p stays below bytes + 7, so the last index tried is 6 and 6 + 4 <= 10.
    const char* end = bytes + count - 3; // a signature needs four bytes
    for (const char* p = bytes + start; p < end; ++p) {
        // memchr jumps straight to the next 'P'; on a miss, the loop's increment steps past it.
        p = static_cast<const char*>(std::memchr(p, 'P', size_t(end - p)));
        if (!p)
            return -1;
        if (IsRecordSignature(p))
            return p - bytes;
    }
    return -1;
}

bool FindZipSignature(const char* bytes, qint64& length, qint64 start)
{
    // A signature that begins in the last four bytes is not found.
    const qint64 hit = FindRecordSignature(bytes, length - 1, start);
    if (hit < 0)
        return false;
    length = hit;
    return true;
}

bool ReadZip64Sizes(const char* extra, qint64 extraLength, quint32 uncompressed32, quint32 compressed32,
                    quint64& uncompressed, quint64& compressed)
{
    uncompressed = uncompressed32;
    compressed = compressed32;
    // Each extra block is a 2-byte id and a 2-byte length followed by its data. A length running
    // past the end is cut, so at stops exactly at extraLength.
    for (qint64 at = 0; at + 4 <= extraLength;) {
        const quint16 id = ReadLe16(extra + at);
        const qint64 length = std::min<qint64>(ReadLe16(extra + at + 2), extraLength - at - 4);
        const char* field = extra + at + 4;
        if (id == 1) {
            qint64 used = 0;
            // Only the sizes stored as 0xFFFFFFFF are read, uncompressed first. With
            // uncompressed32 = 0xFFFFFFFF and compressed32 = 1000, 8 bytes are needed and
            // compressed stays 1000.
            if (uncompressed32 == kZipUnknownSize) {
                if (used + 8 > length)
                    return false;
                uncompressed = ReadLe64(field + used);
                used += 8;
            }
            if (compressed32 == kZipUnknownSize) {
                if (used + 8 > length)
                    return false;
                compressed = ReadLe64(field + used);
            }
            // Only the first id 1 block is read.
            return true;
        }
        at += 4 + length;
    }
    return false;
}

bool HeaderSwallowsRecords(const char* headerBytes, qint64 count, const ZipLocalHeader& header)
{
    // The name starts at byte 30. A signature there must end by nameEnd, which is cut to the bytes
    // held.
    const qint64 nameEnd = std::min<qint64>(count, kZipLocalHeaderSize + header.nameLength);
    if (FindRecordSignature(headerBytes, nameEnd, kZipLocalHeaderSize) >= 0)
        return true;
    const qint64 extraEnd = std::min<qint64>(count, nameEnd + header.extraLength);
    qint64 from = nameEnd;
    if (from + 4 <= extraEnd && ReadLe16(headerBytes + from) == 1)
        from += 4 + ReadLe16(headerBytes + from + 2);
    return from < extraEnd && FindRecordSignature(headerBytes, extraEnd, from) >= 0;
}

bool ReadEntryName(QString& name, qint64& offset, const char* headerBytes, qint64 available,
                   const ZipLocalHeader& header)
{
    const char* raw = headerBytes + kZipLocalHeaderSize;
    // The length is limited to the bytes actually held, and is 0 when even the 30-byte header is
    // short.
    qint64 length = std::clamp<qint64>(available - kZipLocalHeaderSize, 0, header.nameLength);
    if (const void* zero = std::memchr(raw, 0, size_t(length)))
        length = static_cast<const char*>(zero) - raw;
    name = (header.flags & kZipFlagUtf8Name) ? QString::fromUtf8(raw, length) : QString::fromLatin1(raw, length);
    // The offset moves by the declared lengths, even when the name was cut by a zero byte or by
    // the bytes held.
    offset += kZipLocalHeaderSize + header.nameLength + header.extraLength;
    return true;
}

QString ZipLocalEntry::Name() const
{
    QString name;
    // The offset is copied, so Name leaves the entry's own offset untouched.
    qint64 dataOffset = offset;
    ReadEntryName(name, dataOffset, bytes.constData(), bytes.size(), header);
    return name;
}

const char* ReadLocalHeaderAt(CReadAhead& reader, qint64 offset, ZipLocalHeader& header, qint64& available)
{
    constexpr qint64 kFirstRead = 512;
    const char* bytes = reader.Read(offset, kFirstRead, available);
    // Zero-filled, so a header cut short by the end of the file parses its missing fields as zero.
    char head[kZipLocalHeaderSize] = {};
    if (bytes)
        std::memcpy(head, bytes, size_t(std::min(available, kZipLocalHeaderSize)));
    ParseLocalHeader(header, head);
    // Long names and extra fields are read whole instead of being cut at 512 bytes.
    const qint64 length = kZipLocalHeaderSize + header.nameLength + header.extraLength;
    // The second read happens only after a successful first one; at the end of the file, available
    // may still be short of length.
    if (bytes && available < length)
        bytes = reader.Read(offset, length, available);
    return bytes;
}

bool ReadLocalEntryAt(CReadAhead& reader, qint64 offset, ZipLocalEntry& entry)
{
    entry.offset = offset;
    qint64 available = 0;
    const char* bytes = ReadLocalHeaderAt(reader, offset, entry.header, available);
    // What lies beyond the end of the file reads as zero bytes.
    const qint64 length = entry.HeaderLength();
    // fill sets the size to the full header length with zeros, so the bytes past available stay
    // zero.
    entry.bytes.fill('\0', length);
    if (bytes)
        std::memcpy(entry.bytes.data(), bytes, size_t(std::min(available, length)));
    return true;
}

bool ReadLocalEntryAt(const CWin32Handle& file, qint64 offset, ZipLocalEntry& entry)
{
    CReadAhead reader(file, file.Size(), 512);
    return ReadLocalEntryAt(reader, offset, entry);
}
