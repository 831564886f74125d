#pragma once

#include "CWin32Handle.h"

#include <QString>

#include <memory>
#include <vector>

class CKitZipEntry;

// A ZIP archive read through its central directory, the way the mail kit's ZIP object
// reads one: entries by index or one after another, each extracted on its own.
class CKitZip
{
public:
    CKitZip();
    ~CKitZip();

    CKitZip(const CKitZip&) = delete;
    CKitZip& operator=(const CKitZip&) = delete;

    // Reads the central directory of the file; false when there is none that can be read.
    // An archive opened before is closed first.
    bool OpenZip(const QString& path);
    void CloseZip();

    int NumEntries() const { return int(m_headerOffsets.size()); }
    // Null past the last entry.
    std::unique_ptr<CKitZipEntry> FirstEntry();
    std::unique_ptr<CKitZipEntry> NextEntry(const CKitZipEntry& entry);
    std::unique_ptr<CKitZipEntry> GetEntryByIndex(int index);

private:
    friend class CKitZipEntry;

    bool ExtractEntry(const CKitZipEntry& entry, const QString& path) const;

    CWin32Handle m_file;                 // the central headers, found by minizip, and the data
    std::vector<qint64> m_headerOffsets; // of each entry's central header
};

// One entry of a CKitZip as its central directory header describes it; valid while its
// archive stays open.
class CKitZipEntry
{
public:
    int EntryIndex() const { return m_index; }
    // The name as stored, "/"-separated: UTF-8 when the entry says so, else Latin-1.
    const QString& FileName() const { return m_name; }
    bool IsDirectory() const { return m_name.endsWith(QLatin1Char('/')); }

    // Writes the entry's data into a new file at the path, in place of any file of that
    // name. False, leaving no file, for a directory entry, an unknown method, or data that
    // cannot be read whole or fails its CRC-32.
    bool ExtractToFile(const QString& path) const;

private:
    friend class CKitZip;

    explicit CKitZipEntry(const CKitZip& zip) : m_zip(zip) {}

    const CKitZip& m_zip;
    int m_index = 0;
    QString m_name;
    int m_method = 0;
    quint32 m_crc = 0;
    quint64 m_compressedSize = 0;
    quint64 m_uncompressedSize = 0;
    quint64 m_localHeaderOffset = 0;
};
