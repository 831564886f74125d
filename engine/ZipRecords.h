#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class CReadAhead;
class CWin32Handle;

inline constexpr quint32 kZipLocalHeaderSignature = 0x04034B50;
inline constexpr quint32 kZipCentralHeaderSignature = 0x02014B50;
inline constexpr quint32 kZipDataDescriptorSignature = 0x08074B50;
inline constexpr quint32 kZipEndOfCentralDirectorySignature = 0x06054B50;
inline constexpr qint64 kZipLocalHeaderSize = 30;
inline constexpr qint64 kZipCentralHeaderSize = 46;
inline constexpr qint64 kZipDataDescriptorSize = 16;
inline constexpr qint64 kZipEndRecordSize = 22;
inline constexpr quint16 kZipFlagDataDescriptor = 0x0008;
inline constexpr quint16 kZipFlagUtf8Name = 0x0800;
inline constexpr quint16 kZipMethodDeflated = 8;
inline constexpr quint32 kZipUnknownSize = 0xFFFFFFFFu;
// Real entry names are a few hundred bytes at most; a header that claims a longer one is
// damage, whatever its other fields say.
inline constexpr quint16 kMaxEntryNameBytes = 4096;

struct ZipLocalHeader
{
    quint32 signature;
    quint16 version;
    quint16 flags;
    quint16 method;
    quint16 time;
    quint16 date;
    quint32 crc;
    quint32 compressedSize;
    quint32 uncompressedSize;
    quint16 nameLength;
    quint16 extraLength;
};

// Fill a record from the first 30 bytes; always true.
bool ParseLocalHeader(ZipLocalHeader& header, const char* bytes);

quint16 ReadLe16(const char* bytes);
quint32 ReadLe32(const char* bytes);
quint64 ReadLe64(const char* bytes);

// A local header, data descriptor or central header signature at the four bytes.
bool IsRecordSignature(const char* bytes);
// The signature of one of the end records: end of central directory, ZIP64 end record and locator.
bool IsEndRecordSignature(const char* bytes);
// A record signature or the signature of one of the end records (end of central directory,
// ZIP64 end record and locator): what a step over a record may land on.
bool IsRecordOrEndSignature(const char* bytes);
// The first index i >= start with i + 4 <= count where a record signature begins; -1 if none.
qint64 FindRecordSignature(const char* bytes, qint64 count, qint64 start);
// Tests every index start <= i < length - 4; on a hit writes i into length and returns true.
bool FindZipSignature(const char* bytes, qint64& length, qint64 start);

// The values of the extra field's ZIP64 block (id 1) for the 32-bit size fields that hold
// 0xFFFFFFFF, in the order of the format; the others keep their 32-bit value. False when
// there is no ZIP64 block or it is too short for what the header needs.
bool ReadZip64Sizes(const char* extra, qint64 extraLength, quint32 uncompressed32, quint32 compressed32,
                    quint64& uncompressed, quint64& compressed);

// A record signature inside the name or extra field of the local header whose bytes these are
// (count of them): its lengths are damaged and reach over the records that follow. The values
// of a ZIP64 field at the start of the extra field are numbers and do not count.
bool HeaderSwallowsRecords(const char* headerBytes, qint64 count, const ZipLocalHeader& header);

// The entry name of a local header: UTF-8 when the header's flags say so, else one
// character per byte; a zero byte ends it early. Moves the offset past the 30-byte header,
// the name and the extra field, to the first data byte.
bool ReadEntryName(QString& name, qint64& offset, const char* headerBytes, qint64 available,
                   const ZipLocalHeader& header);

// One local header as read from the file: the parsed header and its bytes (header, name
// and extra field; zero where the file ended).
struct ZipLocalEntry
{
    qint64 offset = 0;
    ZipLocalHeader header = {};
    QByteArray bytes;

    qint64 HeaderLength() const { return kZipLocalHeaderSize + header.nameLength + header.extraLength; }
    qint64 DataOffset() const { return offset + HeaderLength(); }
    const char* Extra() const { return bytes.constData() + kZipLocalHeaderSize + header.nameLength; }
    QString Name() const;
};

// The parsed header and a pointer to its bytes in the reader's buffer, with `available`
// bytes from there (the whole header, name and extra field unless the file ends first).
const char* ReadLocalHeaderAt(CReadAhead& reader, qint64 offset, ZipLocalHeader& header, qint64& available);
bool ReadLocalEntryAt(CReadAhead& reader, qint64 offset, ZipLocalEntry& entry);
bool ReadLocalEntryAt(const CWin32Handle& file, qint64 offset, ZipLocalEntry& entry);
