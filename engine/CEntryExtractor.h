#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class CWin32Handle;
struct ZipLocalEntry;

// Extracts single entries of an archive into files of their own, without its central
// directory: a stored entry is copied, a deflated one is copied with its header into a
// one-entry ZIP that the entry reader inflates. The data is taken by the size the header
// gives when it fits in the file, else up to the next signature; an extraction whose
// data is cut off or whose CRC-32 does not match leaves no file and reports failure, unless
// the caller asks to keep what can be read of damaged data.
class CEntryExtractor
{
public:
    // oneEntryZipPath: where the one-entry ZIP of a deflated entry is built.
    CEntryExtractor(const CWin32Handle& archive, qint64 archiveSize, QString oneEntryZipPath);

    // Both write folder + name (an empty folder fails); `name` may change when the first
    // name cannot be created.
    bool ExtractDeflatedEntry(QString& name, const ZipLocalEntry& entry, const QString& folder);
    bool ExtractStoredEntry(QString& name, const ZipLocalEntry& entry, const QString& folder);
    // Extracts the entry by its method, but keeps data that is damaged in the archive (a CRC-32
    // that does not match, data cut off by the end of the file, a deflate stream that breaks
    // off) as far as it can be read, and says so in `damaged`. False when not one byte can be
    // read, or the file cannot be written.
    bool ExtractKeepingDamage(QString& name, const ZipLocalEntry& entry, const QString& folder, bool& damaged);

    // Reads a stored entry whose size is known straight into memory, CRC-checked. False when
    // the entry is deflated, of unknown size or larger than maxBytes, or its data is damaged.
    bool ReadStoredEntry(const ZipLocalEntry& entry, QByteArray& bytes, qint64 maxBytes) const;

    // A local header at the offset whose name holds a word of the OLM folder layout.
    bool IsOlmFolderHeaderAt(qint64 offset) const;
    // The first index i < length - 4 with such a header; writes it into length.
    bool FindOlmHeaderInBuffer(const char* bytes, qint64& length, qint64 offset) const;

private:
    struct EntryData
    {
        qint64 compressedSize = 0;
        quint64 uncompressedSize = 0;
        quint32 crc = 0;
        // The local header's CRC and sizes are not the data's: they come from a descriptor, or
        // the data runs to the next signature (or the end of the file) instead.
        bool rewriteHeader = false;
    };

    // `damaged` null: only whole data is extracted.
    bool ExtractDeflated(QString& name, const ZipLocalEntry& entry, const QString& folder, bool* damaged);
    bool ExtractStored(QString& name, const ZipLocalEntry& entry, const QString& folder, bool* damaged);
    bool LocateData(const ZipLocalEntry& entry, EntryData& data) const;
    bool FindMatchingDescriptor(const ZipLocalEntry& entry, EntryData& data) const;
    qint64 FindNextSignature(qint64 from) const;
    bool CopyStoredUntilNextHeader(qint64 dataOffset, CWin32Handle& target, quint32& crc) const;
    bool WriteOneEntryZip(const ZipLocalEntry& entry, const EntryData& data, const QString& name,
                          CWin32Handle& zip) const;
    bool InflateOneEntryZip(const CWin32Handle& zip, const QString& target) const;

    const CWin32Handle& m_archive;
    QString m_oneEntryZipPath;
    qint64 m_archiveSize = 0;
};

// Creates the folders above a file path ("/"-separated); a text without "/" creates nothing.
void MakeEntryParentFolders(const QString& path);
// Copies a byte range of one file to the end of another, in 64 KiB blocks, optionally
// updating a CRC-32 over the bytes. False when the range could not be read or written whole.
bool CopyFileRange(const CWin32Handle& from, qint64 start, qint64 length, CWin32Handle& to, quint32* crc = nullptr);
// The offset of the first end-of-central-directory signature at or after the start, minus 1;
// the start itself when there is none.
qint64 FindEndOfCentralDirectory(const CWin32Handle& archive, qint64 start);
