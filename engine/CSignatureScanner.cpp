#include "CSignatureScanner.h"

#include "CProgressTarget.h"
#include "CScannedEntries.h"
#include "CWin32Handle.h"
#include "EntryClassification.h"
#include "ZipRecords.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr qint64 kWindowSize = 512;
constexpr qint64 kSlideBlock = 64 * 1024;

} // namespace

CSignatureScanner::CSignatureScanner(const CWin32Handle& file, QList<qint64>& localHeaderOffsets,
                                     QList<qint64>& descriptorOffsets, CScannedEntries* entries)
    : m_file(file), m_localHeaderOffsets(localHeaderOffsets), m_descriptorOffsets(descriptorOffsets),
      m_entries(entries), m_size(std::max<qint64>(file.Size(), 0)), m_reader(file, m_size)
{
}

void CSignatureScanner::SetPump(PumpCallback pump, void* frame)
{
    m_pump = pump;
    m_frame = frame;
}

bool CSignatureScanner::Stopped()
{
    return m_pump && m_pump(m_frame) != 0;
}

qint64 CSignatureScanner::StoredEntrySize(const ZipLocalHeader& header, const char* window, qint64 count) const
{
    if (header.compressedSize != kZipUnknownSize)
        return header.compressedSize;
    // Only a ZIP64 field holds the real size; anything else in the extra field is no size.
    const qint64 extraStart = kZipLocalHeaderSize + header.nameLength;
    const qint64 extraLength = std::clamp<qint64>(count - extraStart, 0, header.extraLength);
    quint64 uncompressed = 0;
    quint64 compressed = 0;
    if (ReadZip64Sizes(window + extraStart, extraLength, header.uncompressedSize, header.compressedSize, uncompressed,
                       compressed) &&
        compressed <= quint64(m_size))
        return qint64(compressed);
    return qint32(header.compressedSize);
}

bool CSignatureScanner::StepZipRecord(const char* window, qint64 count, qint64 position, qint64& next)
{
    if (count < 4 || !IsRecordSignature(window))
        return false;
    const quint32 signature = ReadLe32(window);
    if (signature == kZipDataDescriptorSignature) {
        m_descriptorOffsets.append(position);
        next = position + 12; // lands on the descriptor's last field; the slide then moves on
        return true;
    }
    char head[kZipCentralHeaderSize] = {};
    std::memcpy(head, window, size_t(std::min<qint64>(count, kZipCentralHeaderSize)));
    if (signature == kZipCentralHeaderSignature) {
        // Only the lengths matter: the central directory is stepped over, not read.
        const quint16 nameLength = ReadLe16(head + 28);
        next = position + kZipCentralHeaderSize + nameLength + ReadLe16(head + 30) + ReadLe16(head + 32);
        return nameLength <= kMaxEntryNameBytes && next <= m_size;
    }
    // A name longer than any real one is damage: the header is not recorded.
    const quint16 nameLength = ReadLe16(head + 26);
    if (nameLength > kMaxEntryNameBytes)
        return false;
    m_localHeaderOffsets.append(position);
    if (m_entries)
        KeepEntry(window, count, nameLength, ReadLe16(head + 6));
    // Lengths that reach over other records are not stepped over: the slide finds them.
    ZipLocalHeader header;
    ParseLocalHeader(header, head);
    if (HeaderSwallowsRecords(window, count, header)) {
        if (NamesArchiveEntry(window, count, header))
            ++m_damage.m_nDamagedHeaders;
        return false;
    }
    bool dataKnown = false;
    const qint64 end = LocalRecordEnd(header, window, count, position, dataKnown);
    // A size that runs past the end of the file is not trusted: the slide finds what follows.
    if (end > m_size) {
        m_damage.m_cutEntries.append(position);
        return false;
    }
    if (end < 0)
        return false;
    m_bSteppedOverData = dataKnown;
    next = end;
    return true;
}

// The window holds the name as the index pass would read it, unless the file ends first.
void CSignatureScanner::KeepEntry(const char* window, qint64 count, quint16 nameLength, quint16 flags)
{
    const qsizetype position = m_localHeaderOffsets.size() - 1;
    const qint64 offset = m_localHeaderOffsets.last();
    if (kZipLocalHeaderSize + nameLength > count) {
        m_entries->AddUnknown(position, offset);
        return;
    }
    const QByteArrayView name(window + kZipLocalHeaderSize, nameLength);
    m_entries->Add(position, offset, m_classifier.Classify(name, flags & kZipFlagUtf8Name));
}

qint64 CSignatureScanner::LocalRecordEnd(const ZipLocalHeader& header, const char* window, qint64 count,
                                         qint64 position, bool& dataKnown) const
{
    const qint64 dataStart = position + kZipLocalHeaderSize + header.nameLength + header.extraLength;
    if (header.method == kZipMethodDeflated) {
        const qint32 size = qint32(header.compressedSize);
        dataKnown = size > 0;
        return dataStart + (dataKnown ? size : 0);
    }
    const qint64 size = StoredEntrySize(header, window, count);
    dataKnown = size > 0;
    if (dataKnown)
        return dataStart + size;
    // No size, and not even the header whole.
    return dataStart > m_size ? dataStart : -1;
}

bool CSignatureScanner::StartsRecordAt(qint64 position) const
{
    if (position == m_size)
        return true;
    char bytes[4] = {};
    return m_file.ReadAt(position, bytes, 4) == 4 && IsRecordOrEndSignature(bytes);
}

bool CSignatureScanner::IsTrustedLocalHeader(const char* bytes, qint64 available, qint64 position) const
{
    char head[kZipLocalHeaderSize] = {};
    std::memcpy(head, bytes, size_t(std::clamp<qint64>(available, 0, kZipLocalHeaderSize)));
    ZipLocalHeader header;
    ParseLocalHeader(header, head);
    const qint64 dataStart = position + kZipLocalHeaderSize + header.nameLength + header.extraLength;
    if (header.nameLength == 0 || header.nameLength > kMaxEntryNameBytes || dataStart > m_size)
        return false;
    // The header, its name and the start of its extra field (where the ZIP64 field lies), read
    // again only when the block ends first.
    const qint64 needed = kZipLocalHeaderSize + header.nameLength + std::min<qint64>(header.extraLength, 64);
    QByteArray own;
    if (available < needed) {
        own.resize(needed);
        available = std::max<qint64>(m_file.ReadAt(position, own.data(), needed), 0);
        bytes = own.constData();
        if (available < needed)
            return false;
    }
    if (HeaderSwallowsRecords(bytes, available, header))
        return false;
    bool dataKnown = false;
    const qint64 end = LocalRecordEnd(header, bytes, available, position, dataKnown);
    if (dataKnown && end <= m_size && StartsRecordAt(end))
        return true;
    // An entry of unknown size has no step to check: its name must be one of the layout.
    return NamesArchiveEntry(bytes, available, header);
}

bool CSignatureScanner::NamesArchiveEntry(const char* bytes, qint64 available, const ZipLocalHeader& header) const
{
    QString name;
    qint64 unused = 0;
    ReadEntryName(name, unused, bytes, available, header);
    return NameHasOlmFolderWord(name) || ClassifyEntryName(name).indexed;
}

bool CSignatureScanner::NamesArchiveEntryAt(qint64 position)
{
    ZipLocalHeader header;
    qint64 available = 0;
    const char* bytes = ReadLocalHeaderAt(m_reader, position, header, available);
    return bytes && NamesArchiveEntry(bytes, available, header);
}

qint64 CSignatureScanner::FindTrustedLocalHeader(qint64 from, qint64 to)
{
    // Past this many candidates the bytes are no archive any more: the walk slides on instead.
    constexpr int kMaxCandidates = 4096;
    int candidates = 0;
    // Headers that begin before `to` count, though their signature may reach past it.
    for (qint64 at = from; at < to;) {
        qint64 available = 0;
        const char* block = m_reader.Read(at, std::min(kSlideBlock, to - at + 3), available);
        const qint64 count = std::min(available, to - at + 3);
        if (!block || count < 4)
            break;
        // The candidates are checked in the reader's buffer, or with reads of their own.
        for (qint64 hit = FindRecordSignature(block, count, 0); hit >= 0 && at + hit < to;
             hit = FindRecordSignature(block, count, hit + 1)) {
            if (ReadLe32(block + hit) != kZipLocalHeaderSignature)
                continue;
            if (++candidates > kMaxCandidates)
                return -1;
            if (IsTrustedLocalHeader(block + hit, available - hit, at + hit))
                return at + hit;
        }
        at += count - 3; // a signature may straddle two blocks
    }
    return -1;
}

const char* CSignatureScanner::ReadWindow(qint64 position, qint64& count)
{
    // The last two bytes of the file are never part of a window.
    count = std::min(m_size - position - 2, kWindowSize);
    if (count <= 0)
        return nullptr;
    qint64 available = 0;
    const char* window = m_reader.Read(position, count, available);
    if (!window)
        return nullptr;
    count = std::min(count, available);
    if (count < kZipLocalHeaderSize || ReadLe32(window) != kZipLocalHeaderSignature)
        return window;
    // A name or extra field longer than the window is read whole.
    const qint64 headerLength = kZipLocalHeaderSize + ReadLe16(window + 26) + ReadLe16(window + 28);
    const qint64 wanted = std::min(headerLength, m_size - position);
    if (wanted > count) {
        window = m_reader.Read(position, wanted, available);
        count = std::min(wanted, available);
    }
    return window;
}

bool CSignatureScanner::Slide(qint64& position)
{
    qint64 at = position;
    while (at + 4 <= m_size) {
        qint64 available = 0;
        const char* block = m_reader.Read(at, kSlideBlock, available);
        if (available < 4)
            break;
        const qint64 hit = FindRecordSignature(block, available, 0);
        if (hit >= 0) {
            position = at + hit;
            return true;
        }
        at += available - 3; // a signature may straddle two blocks
        if (Stopped())
            return false;
    }
    position = at;
    return true;
}

bool CSignatureScanner::Run()
{
    qint64 position = 0;
    qint64 steppedFrom = -1; // the header or central record whose step led here
    bool steppedOverData = false;
    bool inStep = true;
    int lastPercent = -1;
    for (;;) {
        if (!inStep && !Slide(position))
            return false;
        inStep = true;
        qint64 count = 0;
        const char* window = ReadWindow(position, count);
        if (!window || count <= 0)
            break;
        if (count >= 4 && IsEndRecordSignature(window))
            m_damage.m_bEndRecordsFound = true;
        if (steppedFrom >= 0 && count >= 4 && !IsRecordOrEndSignature(window)) {
            // A step over an entry's data lands on the next record. Bytes inside data, where a
            // step over a header alone lands, and headers found inside data are no damage.
            if (steppedOverData && NamesArchiveEntryAt(steppedFrom))
                ++m_damage.m_nDamagedHeaders;
            // The step landed on no record: its size or a length was damaged and may have
            // skipped headers. The first trustworthy header it skipped is where the walk goes on.
            const qint64 skipped = FindTrustedLocalHeader(steppedFrom + 4, position);
            steppedFrom = -1;
            if (skipped >= 0) {
                position = skipped;
                continue;
            }
        }
        qint64 next = 0;
        steppedFrom = -1;
        m_bSteppedOverData = false;
        if (StepZipRecord(window, count, position, next)) {
            if (ReadLe32(window) != kZipDataDescriptorSignature)
                steppedFrom = position;
            steppedOverData = m_bSteppedOverData && ReadLe32(window) == kZipLocalHeaderSignature;
            position = next;
        } else {
            ++position;
            inStep = false;
        }
        // A position that did not change is not sent again: steps come a few bytes apart.
        if (position != 0 && m_progress) {
            const int percent = int(double(position) * 100.0 / double(m_size - 1));
            if (percent != std::exchange(lastPercent, percent))
                m_progress->SetPos(percent);
        }
        if (Stopped())
            return false;
    }
    return true;
}
