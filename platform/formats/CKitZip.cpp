/*
 * Reads a ZIP archive by its own means once minizip has located each entry's central header.
 * OpenZip walks the directory with minizip, keeps each header's offset and closes minizip again,
 * so later calls read only through m_file. GetEntryByIndex parses a header at a kept offset and
 * applies ZIP64 values where fields are escaped. ExtractEntry follows the local header to the
 * data, which it copies or inflates through CheckedOutput; that caps the length and accumulates
 * the CRC-32. Any failed or mismatched extraction removes the output file.
 */
#include "CKitZip.h"

#include <QFile>
#include <QtEndian>

#include <minizip/unzip.h>
#include <zlib.h>

namespace {

constexpr quint64 kUtf8NameFlag = 0x0800;
constexpr quint64 kEscaped32 = 0xFFFFFFFFu;
constexpr qint64 kBlock = 64 * 1024;
constexpr qint64 kLocalHeaderSize = 30;
constexpr quint32 kLocalHeaderSignature = 0x04034B50;
constexpr qint64 kCentralHeaderSize = 46;
constexpr quint32 kCentralHeaderSignature = 0x02014B50;
// Real entry names are a few hundred bytes at most; a longer one is damage.
constexpr qint64 kMaxNameBytes = 4096;

// The 64-bit values of a ZIP64 extra field (id 1) stand in for the header fields that hold
// 0xFFFFFFFF, in the order uncompressed size, compressed size, local header offset. This
// build of minizip leaves them unapplied on 64-bit systems, and real OLM archives escape
// every entry's fields this way.
void ApplyZip64Field(const QByteArray& extra, quint64& uncompressed, quint64& compressed, quint64& offset)
{
    // Walks the extra field's blocks of id, length and data; a block claiming more bytes than
    // remain is cut at the field's end.
    for (qsizetype at = 0; at + 4 <= extra.size();) {
        const quint16 id = qFromLittleEndian<quint16>(extra.constData() + at);
        const qsizetype length = qFromLittleEndian<quint16>(extra.constData() + at + 2);
        const qsizetype end = std::min(at + 4 + length, extra.size());
        if (id == 1) {
            qsizetype field = at + 4;
            // Only escaped fields take a value, in order; e.g. with uncompressed and offset
            // escaped but compressed at 1000, the first 8 bytes become the uncompressed size and
            // the next 8 the offset.
            for (quint64* value : {&uncompressed, &compressed, &offset}) {
                if (*value != kEscaped32)
                    continue;
                // A block too short for the escaped fields leaves the remaining ones as they were.
                if (field + 8 > end)
                    return;
                *value = qFromLittleEndian<quint64>(extra.constData() + field);
                field += 8;
            }
            return;
        }
        at = end;
    }
}

// Writes the data and keeps its CRC-32 and length; more data than the entry's size is refused,
// so that a small deflated stream cannot fill the disk.
struct CheckedOutput
{
    CWin32Handle& file;
    // The entry's recorded uncompressed size; length never exceeds it, so limit - length cannot
    // wrap.
    quint64 limit = 0;
    quint32 crc = 0;
    quint64 length = 0;

    bool Write(const char* data, qint64 count)
    {
        // E.g. limit 100, 90 already written, 20 more: 20 > 10, so the write is refused before
        // anything reaches the file.
        if (quint64(count) > limit - length)
            return false;
        crc = quint32(crc32_z(crc, reinterpret_cast<const Bytef*>(data), size_t(count)));
        length += quint64(count);
        return file.Write(data, count);
    }
};

bool CopyStored(const CWin32Handle& archive, qint64 from, qint64 count, CheckedOutput& out)
{
    QByteArray block(kBlock, Qt::Uninitialized);
    for (qint64 done = 0; done < count;) {
        const qint64 want = std::min(kBlock, count - done);
        // A short read fails the copy, so a truncated archive is not taken as a whole entry.
        if (archive.ReadAt(from + done, block.data(), want) != want || !out.Write(block.constData(), want))
            return false;
        done += want;
    }
    return true;
}

bool Inflate(const CWin32Handle& archive, qint64 from, qint64 count, CheckedOutput& out)
{
    z_stream stream = {};
    // Negative window bits: ZIP holds raw deflate data without a zlib header.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    QByteArray input(kBlock, Qt::Uninitialized);
    QByteArray output(kBlock, Qt::Uninitialized);
    int status = Z_OK;
    bool ok = true;
    // Input goes in 64 KiB blocks and stops once the stream ends; bytes after its end are not
    // read.
    for (qint64 done = 0; ok && status != Z_STREAM_END && done < count;) {
        const qint64 want = std::min(kBlock, count - done);
        ok = archive.ReadAt(from + done, input.data(), want) == want;
        done += want;
        stream.next_in = reinterpret_cast<Bytef*>(input.data());
        stream.avail_in = uInt(want);
        while (ok && stream.avail_in > 0 && status != Z_STREAM_END) {
            stream.next_out = reinterpret_cast<Bytef*>(output.data());
            stream.avail_out = uInt(output.size());
            status = inflate(&stream, Z_NO_FLUSH);
            ok = (status == Z_OK || status == Z_STREAM_END) &&
                 out.Write(output.constData(), output.size() - qint64(stream.avail_out));
        }
    }
    inflateEnd(&stream);
    // Running out of compressed bytes before the stream's end counts as failure.
    return ok && status == Z_STREAM_END;
}

} // namespace

CKitZip::CKitZip() = default;

CKitZip::~CKitZip()
{
    CloseZip();
}

bool CKitZip::OpenZip(const QString& path)
{
    CloseZip();
    // The file is opened first; it is the only handle used once this function returns.
    if (path.isEmpty() || !m_file.OpenRead(path))
        return false;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip) {
        m_file.Close();
        return false;
    }
    // One walk of the central directory gives every entry's header, so that entries can be
    // reached by index without walking again.
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip))
        m_headerOffsets.push_back(qint64(unzGetOffset64(zip)));
    // minizip is needed only to find the central headers; their offsets are all that is kept.
    unzClose(zip);
    return true;
}

void CKitZip::CloseZip()
{
    m_file.Close();
    m_headerOffsets.clear();
}

std::unique_ptr<CKitZipEntry> CKitZip::FirstEntry()
{
    return GetEntryByIndex(0);
}

std::unique_ptr<CKitZipEntry> CKitZip::NextEntry(const CKitZipEntry& entry)
{
    return GetEntryByIndex(entry.m_index + 1);
}

std::unique_ptr<CKitZipEntry> CKitZip::GetEntryByIndex(int index)
{
    if (index < 0 || index >= NumEntries())
        return nullptr;
    // The header is read here: minizip found it, and the local header offset is not among
    // the fields it hands out.
    const qint64 at = m_headerOffsets[size_t(index)];
    char header[kCentralHeaderSize];
    if (m_file.ReadAt(at, header, kCentralHeaderSize) != kCentralHeaderSize ||
        qFromLittleEndian<quint32>(header) != kCentralHeaderSignature)
        return nullptr;
    const qint64 nameLength = qFromLittleEndian<quint16>(header + 28);
    const qint64 extraLength = qFromLittleEndian<quint16>(header + 30);
    if (nameLength > kMaxNameBytes)
        return nullptr;
    QByteArray variable(nameLength + extraLength, Qt::Uninitialized);
    if (m_file.ReadAt(at + kCentralHeaderSize, variable.data(), variable.size()) != variable.size())
        return nullptr;

    std::unique_ptr<CKitZipEntry> entry(new CKitZipEntry(*this));
    entry->m_index = index;
    const QByteArray name = variable.left(nameLength);
    // Bit 11 of the general-purpose flags at 8 marks a UTF-8 name.
    const bool utf8 = qFromLittleEndian<quint16>(header + 8) & kUtf8NameFlag;
    entry->m_name = utf8 ? QString::fromUtf8(name) : QString::fromLatin1(name);
    entry->m_method = qFromLittleEndian<quint16>(header + 10);
    entry->m_crc = qFromLittleEndian<quint32>(header + 16);
    entry->m_compressedSize = qFromLittleEndian<quint32>(header + 20);
    entry->m_uncompressedSize = qFromLittleEndian<quint32>(header + 24);
    entry->m_localHeaderOffset = qFromLittleEndian<quint32>(header + 42);
    // The extra field follows the name; escaped sizes and the offset are replaced by their 64-bit
    // values.
    ApplyZip64Field(variable.mid(nameLength), entry->m_uncompressedSize, entry->m_compressedSize,
                    entry->m_localHeaderOffset);
    return entry;
}

bool CKitZip::ExtractEntry(const CKitZipEntry& entry, const QString& path) const
{
    char header[kLocalHeaderSize];
    // Clamped to the file size, so a huge offset cannot turn into a negative qint64; the header
    // read at the end then fails.
    const qint64 offset = qint64(std::min<quint64>(entry.m_localHeaderOffset, quint64(m_file.Size())));
    if (m_file.ReadAt(offset, header, kLocalHeaderSize) != kLocalHeaderSize ||
        qFromLittleEndian<quint32>(header) != kLocalHeaderSignature)
        return false;
    // The local header carries its own name and extra lengths, which may differ from the central
    // ones, so the data starts after those.
    const qint64 dataOffset =
        offset + kLocalHeaderSize + qFromLittleEndian<quint16>(header + 26) + qFromLittleEndian<quint16>(header + 28);
    // Clamped like the offset before the range test, so the sum below stays within range.
    const qint64 count = qint64(std::min<quint64>(entry.m_compressedSize, quint64(m_file.Size())));
    // Only stored (0) and deflate are handled; a stored entry must have equal sizes.
    if (dataOffset + count > m_file.Size() || (entry.m_method != 0 && entry.m_method != Z_DEFLATED) ||
        (entry.m_method == 0 && entry.m_compressedSize != entry.m_uncompressedSize))
        return false;
    CWin32Handle file;
    if (!file.CreateReadWrite(path))
        return false;
    // The cap is the uncompressed size, so both copy paths refuse output beyond it.
    CheckedOutput out{file, entry.m_uncompressedSize};
    const bool copied =
        entry.m_method == 0 ? CopyStored(m_file, dataOffset, count, out) : Inflate(m_file, dataOffset, count, out);
    file.Close();
    // The output can stop short of the cap, so the length is compared as well as the CRC.
    const bool ok = copied && out.crc == entry.m_crc && out.length == entry.m_uncompressedSize;
    if (!ok)
        QFile::remove(path);
    return ok;
}

bool CKitZipEntry::ExtractToFile(const QString& path) const
{
    // Directory entries are refused before any file is made.
    return !IsDirectory() && m_zip.ExtractEntry(*this, path);
}
