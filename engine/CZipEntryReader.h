#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <memory>

// What a caller learns about one entry.
struct ZipEntryInfo
{
    qint32 index = 0;
    QString name; // at most 259 characters
    quint32 attributes =
        0; // Win32 attribute bits: 0x1 read-only, 0x2 hidden, 0x4 system, 0x10 folder, 0x20 archive, 0x80 normal
    QDateTime lastAccessTime;
    QDateTime creationTime;
    QDateTime lastWriteTime;
    qint64 compressedSize = 0;
    qint64 uncompressedSize = 0;
};

// Where a ZIP is read from: 1 an open file descriptor (the reader works on a duplicate),
// 2 a path, 3 a memory block the caller keeps alive while the reader is open.
struct ZipSource
{
    int kind = 0;
    int handle = -1;
    QString path;
    const char* data = nullptr;
    qint64 length = 0;

    static ZipSource FromHandle(int handle) { return {1, handle, {}, nullptr, 0}; }
    static ZipSource FromPath(const QString& path) { return {2, -1, path, nullptr, 0}; }
    static ZipSource FromMemory(const char* data, qint64 length) { return {3, -1, {}, data, length}; }
};

// Where an entry is extracted to: 1 an open file descriptor (left open), 2 a path, 3 a
// memory buffer filled chunk by chunk.
struct ZipTarget
{
    int kind = 0;
    int handle = -1;
    QString path;
    char* buffer = nullptr;
    qint64 length = 0;

    static ZipTarget ToHandle(int handle) { return {1, handle, {}, nullptr, 0}; }
    static ZipTarget ToPath(const QString& path) { return {2, -1, path, nullptr, 0}; }
    static ZipTarget ToMemory(char* buffer, qint64 length) { return {3, -1, {}, buffer, length}; }
};

class CWin32Handle;
class CZipEntryReader;
class CZipEntryStream;

// A reader handle: a kind word (1 = entry reader) and the reader it owns.
struct ZipReaderHandle
{
    quint32 kind = 1;
    std::unique_ptr<CZipEntryReader> reader;
};

// A small reader of ordinary ZIP files (through their central directory) on minizip.
// Every operation gives a result code and stores it as the last result.
class CZipEntryReader
{
public:
    enum Result : quint32
    {
        kOk = 0,
        kCannotDuplicate = 0x100,
        kCannotOpenFile = 0x200,
        kWriteFailed = 0x400,
        kMoreData = 0x600,
        kCorrupt = 0x700,
        kReadFailed = 0x800,
        kBadArguments = 0x10000,
        kNotReaderHandle = 0x80000,
        kAlreadyOpen = 0x1000000,
        kNotDiskFile = 0x2000000,
        kInflateFailed = 0x5000000,
    };

    ~CZipEntryReader();

    // Null on failure; LastResult() then tells why.
    static std::unique_ptr<ZipReaderHandle> Open(const ZipSource& source);
    // Index -1 reports the number of entries as the index.
    static quint32 GetEntryInfo(ZipReaderHandle* handle, int index, ZipEntryInfo& info);
    // Memory targets are read in chunks: kMoreData while data follows, kOk at the end; the
    // byte count of each chunk goes to `produced`.
    static quint32 ExtractEntry(ZipReaderHandle* handle, int index, const ZipTarget& target,
                                qint64* produced = nullptr);
    static quint32 Close(std::unique_ptr<ZipReaderHandle> handle);
    static quint32 LastResult();

private:
    struct Source;

    CZipEntryReader();
    quint32 OpenSource(const ZipSource& source);
    quint32 ReadInfo(int index, ZipEntryInfo& info);
    quint32 MoveTo(int index);
    quint32 ExtractToFile(int index, const ZipTarget& target);
    quint32 ExtractToMemory(int index, const ZipTarget& target, qint64* produced);
    quint32 CreateTarget(const ZipTarget& target, const ZipEntryInfo& info, CWin32Handle& file) const;
    void CloseOpenEntry();
    bool IsValidIndex(int index) const { return index >= 0 && quint64(index) < m_entryCount; }

    void* m_zip = nullptr; // minizip's unzFile
    std::unique_ptr<Source> m_source;
    quint64 m_entryCount = 0;
    int m_currentIndex = 0;
    int m_openIndex = -1;
    std::unique_ptr<CZipEntryStream> m_openStream; // of the entry a memory target reads in chunks
    ZipEntryInfo m_cachedInfo;
    int m_cachedIndex = -1;
    QString m_baseFolder;
};

// Creates the folders of a relative path below the base folder, outermost first.
void MakeParentFolders(const QString& baseFolder, const QString& relativePath);
