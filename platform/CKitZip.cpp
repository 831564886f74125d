/*
 * Reads a ZIP archive through minizip. OpenZip walks the central directory once and keeps each
 * entry's directory position. GetEntryByIndex jumps to a kept position and reads the entry's name.
 * ExtractEntry jumps there again and streams the entry's data into a new file in 64 KiB blocks.
 * The minizip handle and the positions are shared by all calls, and CloseZip clears them together.
 */
#include "CKitZip.h"

#include "CWin32Handle.h"

#include <QFile>

#include <minizip/unzip.h>

namespace {

// General-purpose flag bit 11: the entry's name is stored as UTF-8.
constexpr quint64 kUtf8NameFlag = 0x0800;
constexpr unsigned kReadBlock = 64 * 1024;

} // namespace

CKitZip::CKitZip() = default;

CKitZip::~CKitZip()
{
    CloseZip();
}

bool CKitZip::OpenZip(const QString& path)
{
    // Any earlier archive and its positions are dropped first, so a failed open leaves the object
    // closed.
    CloseZip();
    if (path.isEmpty())
        return false;
    m_zip = unzOpen64(QFile::encodeName(path).constData());
    if (!m_zip)
        return false;
    // One walk of the central directory gives every entry's place, so that entries can be
    // reached by index without walking again.
    for (int status = unzGoToFirstFile(m_zip); status == UNZ_OK; status = unzGoToNextFile(m_zip)) {
        unz64_file_pos position = {};
        // A position that cannot be read ends the walk; the entries found before it stay
        // reachable.
        if (unzGetFilePos64(m_zip, &position) != UNZ_OK)
            break;
        m_positions.push_back({quint64(position.pos_in_zip_directory), quint64(position.num_of_file)});
    }
    return true;
}

void CKitZip::CloseZip()
{
    if (m_zip)
        unzClose(m_zip);
    m_zip = nullptr;
    m_positions.clear();
}

std::unique_ptr<CKitZipEntry> CKitZip::FirstEntry()
{
    return GetEntryByIndex(0);
}

std::unique_ptr<CKitZipEntry> CKitZip::NextEntry(const CKitZipEntry& entry)
{
    return GetEntryByIndex(entry.m_index + 1);
}

bool CKitZip::GoTo(int index)
{
    // Moves minizip's current entry, which the info and read calls that follow then act on.
    if (!m_zip || index < 0 || index >= NumEntries())
        return false;
    const Position& at = m_positions[size_t(index)];
    unz64_file_pos position = {};
    position.pos_in_zip_directory = at.directoryOffset;
    position.num_of_file = at.fileNumber;
    return unzGoToFilePos64(m_zip, &position) == UNZ_OK;
}

std::unique_ptr<CKitZipEntry> CKitZip::GetEntryByIndex(int index)
{
    if (!GoTo(index))
        return nullptr;
    unz_file_info64 info = {};
    // This first call only learns the name's length, which sizes the buffer for the second call.
    if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return nullptr;
    // One byte more than the name, then cut back to the name's exact length.
    QByteArray name(qsizetype(info.size_filename) + 1, '\0');
    if (unzGetCurrentFileInfo64(m_zip, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
        return nullptr;
    name.truncate(qsizetype(info.size_filename));
    const QString text = (info.flag & kUtf8NameFlag) ? QString::fromUtf8(name) : QString::fromLatin1(name);
    return std::unique_ptr<CKitZipEntry>(new CKitZipEntry(*this, index, text));
}

bool CKitZip::ExtractEntry(int index, const QString& path)
{
    unz_file_info64 info = {};
    if (!GoTo(index) || unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    CWin32Handle file;
    if (!file.CreateReadWrite(path))
        return false;
    bool ok = unzOpenCurrentFile(m_zip) == UNZ_OK;
    if (ok) {
        QByteArray block(kReadBlock, Qt::Uninitialized);
        quint64 total = 0;
        int read = 0;
        // Stops at the end of the entry (0), on a read error (negative) or on a failed write.
        while (ok && (read = unzReadCurrentFile(m_zip, block.data(), kReadBlock)) > 0) {
            ok = file.Write(block.constData(), read);
            total += quint64(read);
        }
        // Closing the entry checks its CRC-32 once all of it was read.
        const int closed = unzCloseCurrentFile(m_zip);
        // Success needs a clean end of data, a passing close and as many bytes as the header
        // records.
        ok = ok && read == 0 && closed == UNZ_OK && total == info.uncompressed_size;
    }
    file.Close();
    // A partial or failed file is not left behind.
    if (!ok)
        QFile::remove(path);
    return ok;
}

bool CKitZipEntry::ExtractToFile(const QString& path) const
{
    return !IsDirectory() && m_zip.ExtractEntry(m_index, path);
}
