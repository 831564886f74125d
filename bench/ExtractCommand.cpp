// olm-bench extract ARCHIVE: extracts every indexed entry and checks each file's CRC-32
// against the CRC the archive records for it (local header, or its data descriptor).
#include "BenchSupport.h"

#include "ZipRecords.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <zlib.h>

namespace {

// The recorded CRC of every local header: from the header, or for an entry written with a
// data descriptor, from the first descriptor after its data.
QHash<qint64, quint32> RecordedCrcs(COlmEngine& engine)
{
    // The offsets are copied and sorted so that upper_bound below can find, for each header, the
    // nearest descriptor after its data.
    QList<qint64> headers = engine.m_localHeaderOffsets;
    QList<qint64> descriptors = engine.m_descriptorOffsets;
    std::sort(headers.begin(), headers.end());
    std::sort(descriptors.begin(), descriptors.end());
    QHash<qint64, quint32> crcs;
    for (qint64 offset : std::as_const(headers)) {
        ZipLocalEntry entry;
        ReadLocalEntryAt(engine.m_archiveFile, offset, entry);
        quint32 crc = entry.header.crc;
        if (entry.header.flags & kZipFlagDataDescriptor) {
            // upper_bound on DataOffset() - 1 gives the first descriptor at or after the data
            // start: with data at 100 and descriptors at 50, 100 and 400, it picks 100.
            const auto next = std::upper_bound(descriptors.cbegin(), descriptors.cend(), entry.DataOffset() - 1);
            // The buffer starts zeroed, and the CRC is taken four bytes into the descriptor only
            // when the read returned bytes.
            char bytes[kZipDataDescriptorSize] = {};
            if (next != descriptors.cend() && engine.m_archiveFile.ReadAt(*next, bytes, sizeof bytes) > 0)
                crc = ReadLe32(bytes + 4);
        }
        // Without the descriptor flag, or when no descriptor is found or read, the header's own
        // CRC stands.
        crcs.insert(offset, crc);
    }
    return crcs;
}

// Streams the file in 64 KiB blocks through zlib's running crc32_z from 0 and adds each block's
// length to size; false only when the file cannot be opened.
bool FileCrc(const QString& path, quint32& crc, qint64& size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    crc = 0;
    size = 0;
    QByteArray block(1 << 16, Qt::Uninitialized);
    // The loop ends at end of file (0) or on a read error (-1).
    for (qint64 n; (n = file.read(block.data(), block.size())) > 0; size += n)
        crc = quint32(crc32_z(crc, reinterpret_cast<const Bytef*>(block.constData()), size_t(n)));
    return true;
}

} // namespace

int RunExtract(const QStringList& args)
{
    BenchArchive archive;
    if (const int failed = OpenArchiveArgument(args, "extract", archive))
        return failed;
    COlmEngine& engine = archive.Engine();
    archive.Scan();
    const QHash<qint64, quint32> recorded = RecordedCrcs(engine);
    QTemporaryDir output;

    qint64 extracted = 0, failed = 0, mismatched = 0, bytes = 0, nanoseconds = 0;
    QElapsedTimer timer;
    // Only entries listed in the folder index are extracted, not every local header.
    for (qsizetype i = 0; i < engine.m_folderIndex.Count(); ++i) {
        for (qint64 offset : std::as_const(engine.m_folderIndex.At(i).m_offsets)) {
            // Only ReadEntryAt is timed, so CRC and removal are left out of the rate.
            timer.start();
            const QString path = engine.ReadEntryAt(output.path(), offset, COlmEngine::kExtractEntry);
            nanoseconds += timer.nsecsElapsed();
            quint32 crc = 0;
            qint64 size = 0;
            if (path.isEmpty() || !FileCrc(path, crc, size)) {
                ++failed;
                continue;
            }
            ++extracted;
            bytes += size;
            // An offset missing from the recorded table compares against 0, which QHash::value
            // gives for an absent key.
            if (crc != recorded.value(offset))
                ++mismatched;
            QFile::remove(path);
        }
    }
    const double seconds = double(nanoseconds) / 1e9;
    JsonLine()
        .Add("extracted", extracted)
        .Add("failed", failed)
        .Add("crc_mismatch", mismatched)
        .Add("bytes", bytes)
        .Add("seconds", seconds)
        .Add("mb_per_s", MegabytesPerSecond(bytes, seconds))
        .Print();
    // Failures and mismatches appear in the counts only, and the exit code stays 0.
    return 0;
}
