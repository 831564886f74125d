/*
 * Reads entries of a ZIP archive from a descriptor, a path or a memory block through minizip,
 * whose file callbacks are routed to a private Source that buffers small reads. Callers go through
 * static functions taking a ZipReaderHandle: Open builds the reader, GetEntryInfo describes an
 * entry, ExtractEntry writes it to a file or hands it out in chunks, and Close destroys it. Each
 * of these records its result code as the calling thread's last result. Entry info is cached for
 * the last index read, and since minizip's position only moves forward, MoveTo restarts from the
 * first entry to go back. A chunked memory extraction keeps its stream open across calls; entry
 * info, a file extraction or a chunk of another entry ends it.
 */
#include "CZipEntryReader.h"

#include "CWin32Handle.h"
#include "CZipEntryStream.h"

#include <QDir>
#include <QFile>

#include <minizip/unzip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Name buffer size given to minizip; the buffer holds one byte more and starts zeroed, so the name
// always ends in a zero.
constexpr int kMaxNameBytes = 260;
// Names are cut to this many characters after decoding.
constexpr int kMaxNameChars = 259;
// Output block of a file extraction, 16 KiB.
constexpr qint64 kExtractBlock = 16384;
// Win32 attribute bits, as listed with ZipEntryInfo.
constexpr quint32 kAttrReadOnly = 0x1;
constexpr quint32 kAttrHidden = 0x2;
constexpr quint32 kAttrSystem = 0x4;
constexpr quint32 kAttrDirectory = 0x10;
constexpr quint32 kAttrArchive = 0x20;
constexpr quint32 kAttrNormal = 0x80;

// Per thread, so LastResult reports the calling thread's own last call.
thread_local quint32 t_lastResult = 0;

quint32 Record(quint32 result)
{
    t_lastResult = result;
    return result;
}

// Maps a central-directory external attribute word to Win32 bits: a folder bit restarts the set as
// folder plus normal, and archive, hidden and system are added from the low DOS bits. Example: 0
// lacks the owner-write bit, so it gives normal plus read-only, 0x81.
quint32 AttributesOf(quint32 external)
{
    quint32 attributes = kAttrNormal;
    if (external & 0x40000000u || external & 0x10u)
        attributes = kAttrDirectory | kAttrNormal;
    if (external & 0x20u)
        attributes |= kAttrArchive;
    if (external & 0x2u)
        attributes |= kAttrHidden;
    if (external & 0x1u || !(external & 0x800000u)) // DOS read-only, or no Unix owner-write bit
        attributes |= kAttrReadOnly;
    if (external & 0x4u)
        attributes |= kAttrSystem;
    return attributes;
}

// The DOS date and time as they stand, taken as UTC (no time-zone conversion).
QDateTime DosDateTime(quint32 dos)
{
    // Date word: year since 1980 from bit 9 up, month in bits 5 to 8, day in the low five bits;
    // time word: hours, minutes, then seconds halved, so a seconds field of 29 gives 58. A zero
    // date word has month 0 and day 0, an invalid QDate, so the result is a null QDateTime.
    const int date = int(dos >> 16);
    const int time = int(dos & 0xFFFF);
    const QDate day(1980 + (date >> 9), (date >> 5) & 0xF, date & 0x1F);
    const QTime clock((time >> 11) & 0x1F, (time >> 5) & 0x3F, (time & 0x1F) * 2);
    if (!day.isValid() || !clock.isValid())
        return QDateTime();
    return QDateTime(day, clock, Qt::UTC);
}

// True for a rooted path, a path with ':' second (a drive letter), or a parent step with either
// separator. Example: "a/../b" is caught by "../", a bare ".." and a trailing "/.." by the last
// two tests, while "a..b" passes.
bool ClimbsOrIsAbsolute(const QString& path)
{
    return path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) ||
           (path.size() > 1 && path[1] == QLatin1Char(':')) || path.contains(QLatin1String("../")) ||
           path.contains(QLatin1String("..\\")) || path == QLatin1String("..") || path.endsWith(QLatin1String("/.."));
}

} // namespace

// The byte source under minizip: a descriptor of our own or a memory block. minizip reads
// headers a byte at a time, so file reads go through a block buffer.
struct CZipEntryReader::Source
{
    // Size of the read-ahead block, 64 KiB.
    static constexpr qint64 kBlock = 64 * 1024;

    // Own descriptor for source kinds 1 and 2; not read from when data is set.
    CWin32Handle file;
    // Memory of source kind 3, owned by the caller.
    const char* data = nullptr;
    qint64 length = 0;
    // Offset that minizip reads from, tells and seeks.
    qint64 position = 0;
    // Set by any failed pread and kept from then on, for minizip's error callback.
    bool failed = false;
    std::vector<char> block;
    // File offset and byte count the block holds; a count short of kBlock means the file ended
    // there.
    qint64 blockStart = 0;
    qint64 blockLength = 0;

    // Reads at the position from the file, by way of the block for small reads.
    qint64 ReadFile(char* out, qint64 wanted)
    {
        // A read is served from the block only when it lies wholly inside it; a small read that
        // does not refills the block from the position. Example: a 4-byte read at offset 100 with
        // an empty block loads 64 KiB from 100 and copies 4.
        const bool inBlock = position >= blockStart && position + wanted <= blockStart + blockLength;
        if (!inBlock && wanted < kBlock) {
            block.resize(size_t(kBlock));
            blockStart = position;
            blockLength = std::max<qint64>(Pread(block.data(), kBlock), 0);
        }
        // Also serves the front of a read of kBlock bytes or more that starts inside the block,
        // giving a short count.
        if (position >= blockStart && position < blockStart + blockLength) {
            const qint64 count = std::min(wanted, blockStart + blockLength - position);
            std::memcpy(out, block.data() + (position - blockStart), size_t(count));
            return count;
        }
        // Large reads, and small ones at or past the end of the file, go to the descriptor
        // directly.
        return Pread(out, wanted);
    }

    // Reads at the position without moving it; Read advances it. A failure is remembered and
    // counts as zero bytes.
    qint64 Pread(char* out, qint64 wanted)
    {
        const qint64 read = file.ReadAt(position, out, wanted);
        failed = failed || read < 0;
        return std::max<qint64>(read, 0);
    }

    // The stream minizip works on is the Source itself, handed to unzOpen2_64 in place of a file
    // name.
    static voidpf ZCALLBACK Open(voidpf, const void* source, int) { return const_cast<void*>(source); }

    static uLong ZCALLBACK Read(voidpf, voidpf stream, void* buffer, uLong size)
    {
        auto* self = static_cast<Source*>(stream);
        // Clamped to the bytes left, so a read at the end gives 0; memory is copied directly
        // without the block.
        const qint64 wanted = std::min<qint64>(qint64(size), std::max<qint64>(self->length - self->position, 0));
        qint64 done = wanted;
        if (self->data)
            std::memcpy(buffer, self->data + self->position, size_t(wanted));
        else
            done = self->ReadFile(static_cast<char*>(buffer), wanted);
        self->position += done;
        return uLong(done);
    }

    // Writing always fails: the archive is only read.
    static uLong ZCALLBACK Write(voidpf, voidpf, const void*, uLong) { return 0; }

    static ZPOS64_T ZCALLBACK Tell(voidpf, voidpf stream) { return ZPOS64_T(static_cast<Source*>(stream)->position); }

    static long ZCALLBACK Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
    {
        auto* self = static_cast<Source*>(stream);
        qint64 base = 0;
        if (origin == ZLIB_FILEFUNC_SEEK_CUR)
            base = self->position;
        else if (origin == ZLIB_FILEFUNC_SEEK_END)
            base = self->length;
        // Offsets beyond the length are refused, so the position stays within 0 to length.
        const qint64 target = base + qint64(offset);
        if (target < 0 || target > self->length)
            return -1;
        self->position = target;
        return 0;
    }

    static int ZCALLBACK Close(voidpf, voidpf stream)
    {
        // Reached through unzClose, which closes the descriptor here.
        static_cast<Source*>(stream)->file.Close();
        return 0;
    }

    static int ZCALLBACK Error(voidpf, voidpf stream) { return static_cast<Source*>(stream)->failed ? 1 : 0; }
};

CZipEntryReader::CZipEntryReader() = default;

CZipEntryReader::~CZipEntryReader()
{
    // An entry left open by a chunked extraction is closed before its minizip handle.
    CloseOpenEntry();
    if (m_zip)
        unzClose(m_zip);
}

quint32 CZipEntryReader::LastResult()
{
    return t_lastResult;
}

std::unique_ptr<ZipReaderHandle> CZipEntryReader::Open(const ZipSource& source)
{
    auto handle = std::make_unique<ZipReaderHandle>();
    handle->reader.reset(new CZipEntryReader);
    // On failure the handle and its reader are destroyed on return, which closes whatever the
    // reader had opened.
    const quint32 result = Record(handle->reader->OpenSource(source));
    if (result != kOk)
        return nullptr;
    return handle;
}

quint32 CZipEntryReader::OpenSource(const ZipSource& source)
{
    // A descriptor source is taken only when it is a regular file, and is duplicated with
    // close-on-exec so the caller's descriptor stays the caller's.
    m_source = std::make_unique<Source>();
    struct stat st = {};
    switch (source.kind) {
    case 1:
        if (source.handle < 0 || ::fstat(source.handle, &st) != 0 || !S_ISREG(st.st_mode))
            return kNotDiskFile;
        m_source->file = CWin32Handle(::fcntl(source.handle, F_DUPFD_CLOEXEC, 0));
        if (!m_source->file.IsOpen())
            return kCannotDuplicate;
        m_source->length = st.st_size;
        break;
    case 2:
        m_source->file = CWin32Handle(::open(QFile::encodeName(source.path).constData(), O_RDONLY | O_CLOEXEC));
        if (!m_source->file.IsOpen() || ::fstat(m_source->file.Handle(), &st) != 0)
            return kCannotOpenFile;
        m_source->length = st.st_size;
        break;
    case 3:
        if (!source.data || source.length < 0)
            return kBadArguments;
        m_source->data = source.data;
        m_source->length = source.length;
        break;
    default:
        return kBadArguments;
    }
    // Relative target paths and folder entries are later placed under the working folder as it was
    // at open time.
    m_baseFolder = QDir::currentPath() + QLatin1Char('/');

    zlib_filefunc64_def functions = {};
    functions.zopen64_file = &Source::Open;
    functions.zread_file = &Source::Read;
    functions.zwrite_file = &Source::Write;
    functions.ztell64_file = &Source::Tell;
    functions.zseek64_file = &Source::Seek;
    functions.zclose_file = &Source::Close;
    functions.zerror_file = &Source::Error;
    // minizip reads the central directory through the Source callbacks; a null result means no
    // usable directory.
    m_zip = unzOpen2_64(m_source.get(), &functions);
    if (!m_zip)
        return kCorrupt;
    unz_global_info64 global = {};
    if (unzGetGlobalInfo64(m_zip, &global) != UNZ_OK)
        return kCorrupt;
    // Bounds every index IsValidIndex accepts.
    m_entryCount = global.number_entry;
    return kOk;
}

quint32 CZipEntryReader::Close(std::unique_ptr<ZipReaderHandle> handle)
{
    if (!handle)
        return Record(kBadArguments);
    if (handle->kind != 1 || !handle->reader)
        return Record(kNotReaderHandle);
    // Destroying the handle destroys the reader, whose destructor closes the entry and the
    // archive.
    handle.reset();
    return Record(kOk);
}

void CZipEntryReader::CloseOpenEntry()
{
    // Dropping the stream closes minizip's current entry, so another entry can be opened.
    m_openStream.reset();
    m_openIndex = -1;
}

quint32 CZipEntryReader::MoveTo(int index)
{
    // minizip only steps forward, so a lower index restarts at the first entry; example: from 5 to
    // 3 is a rewind and three steps. m_currentIndex must follow every move made on m_zip.
    if (index < m_currentIndex) {
        if (unzGoToFirstFile(m_zip) != UNZ_OK)
            return kCorrupt;
        m_currentIndex = 0;
    }
    while (m_currentIndex < index) {
        if (unzGoToNextFile(m_zip) != UNZ_OK)
            return kCorrupt;
        ++m_currentIndex;
    }
    return kOk;
}

quint32 CZipEntryReader::GetEntryInfo(ZipReaderHandle* handle, int index, ZipEntryInfo& info)
{
    if (!handle)
        return Record(kBadArguments);
    if (handle->kind != 1 || !handle->reader)
        return Record(kNotReaderHandle);
    CZipEntryReader& self = *handle->reader;
    // Answers without touching the archive, so an open chunked extraction survives it.
    if (index == -1) {
        info = ZipEntryInfo();
        info.index = qint32(self.m_entryCount);
        return Record(kOk);
    }
    if (!self.IsValidIndex(index))
        return Record(kBadArguments);
    // The chunked stream reads through the same minizip handle whose current entry ReadInfo
    // changes, so it is ended first.
    self.CloseOpenEntry();
    return Record(self.ReadInfo(index, info));
}

quint32 CZipEntryReader::ReadInfo(int index, ZipEntryInfo& info)
{
    // A one-entry cache: asking again for the same index skips minizip, the header check below
    // included.
    if (index == m_cachedIndex) {
        info = m_cachedInfo;
        return kOk;
    }
    if (const quint32 moved = MoveTo(index); moved != kOk)
        return moved;
    unz_file_info64 central = {};
    char name[kMaxNameBytes + 1] = {};
    if (unzGetCurrentFileInfo64(m_zip, &central, name, kMaxNameBytes, nullptr, 0, nullptr, 0) != UNZ_OK)
        return kCorrupt;
    // Opening the entry checks its local header against the central one.
    const int opened = unzOpenCurrentFile(m_zip);
    if (opened != UNZ_OK)
        return opened == UNZ_BADZIPFILE ? kCorrupt : kReadFailed;
    // 65535 bytes, the most a 16-bit extra-field length can give; a negative count reports a read
    // failure.
    QByteArray localExtra(65535, Qt::Uninitialized);
    const int extraRead = unzGetLocalExtrafield(m_zip, localExtra.data(), unsigned(localExtra.size()));
    // Closed again at once: the entry is opened here only for the checks, and extraction opens it
    // afresh.
    unzCloseCurrentFile(m_zip);
    if (extraRead < 0)
        return kReadFailed;

    const qint64 nameLength = qint64(std::strlen(name));
    info.index = index;
    // Bit 11 (0x0800) of the general-purpose flag marks a UTF-8 name in the ZIP format; other
    // names are taken as Latin-1.
    info.name = ((central.flag & 0x0800) ? QString::fromUtf8(name, nameLength) : QString::fromLatin1(name, nameLength))
                    .left(kMaxNameChars);
    info.attributes = AttributesOf(quint32(central.external_fa));
    info.lastWriteTime = DosDateTime(quint32(central.dosDate));
    // The DOS time is the only time read, so all three times get it.
    info.lastAccessTime = info.lastWriteTime;
    info.creationTime = info.lastWriteTime;
    info.compressedSize = qint64(central.compressed_size);
    info.uncompressedSize = qint64(central.uncompressed_size);
    // The cache is set only after every step succeeded.
    m_cachedInfo = info;
    m_cachedIndex = index;
    return kOk;
}

quint32 CZipEntryReader::ExtractEntry(ZipReaderHandle* handle, int index, const ZipTarget& target, qint64* produced)
{
    if (!handle)
        return Record(kBadArguments);
    if (handle->kind != 1 || !handle->reader)
        return Record(kNotReaderHandle);
    CZipEntryReader& self = *handle->reader;
    // Memory targets are checked inside ExtractToMemory; kinds 1 and 2 go to a file and any other
    // kind is refused.
    if (target.kind == 3)
        return Record(self.ExtractToMemory(index, target, produced));
    if (target.kind != 1 && target.kind != 2)
        return Record(kBadArguments);
    return Record(self.ExtractToFile(index, target));
}

quint32 CZipEntryReader::CreateTarget(const ZipTarget& target, const ZipEntryInfo& info, CWin32Handle& file) const
{
    // The descriptor is wrapped, not duplicated; ExtractToFile releases it afterwards.
    if (target.kind == 1) {
        file = CWin32Handle(target.handle); // the caller's: released, not closed, at the end
        return file.IsOpen() ? kOk : kBadArguments;
    }
    QString path = target.path;
    // The part before the last separator of either kind is the folder; it is created below the
    // base folder unless it climbs out or is absolute.
    const qsizetype separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (separator >= 0) {
        const QString folder = path.left(separator);
        if (!ClimbsOrIsAbsolute(folder))
            MakeParentFolders(m_baseFolder, folder);
    }
    // Relative paths are resolved against the base folder, not the working folder of the moment.
    if (!QDir::isAbsolutePath(path))
        path = m_baseFolder + path;
    // A read-only entry is created without write bits; the process umask still applies.
    const mode_t mode = (info.attributes & kAttrReadOnly) ? 0444 : 0666;
    // O_TRUNC: an existing file is overwritten from the start.
    file = CWin32Handle(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    return file.IsOpen() ? kOk : kCannotOpenFile;
}

quint32 CZipEntryReader::ExtractToFile(int index, const ZipTarget& target)
{
    // A file extraction ends any chunked one, whatever its index.
    CloseOpenEntry();
    if (!IsValidIndex(index))
        return kBadArguments;
    ZipEntryInfo info;
    if (const quint32 read = ReadInfo(index, info); read != kOk)
        return read;
    // A folder entry makes folders, not a file; a descriptor target gets nothing.
    if (info.attributes & kAttrDirectory) {
        if (target.kind == 1)
            return kOk;
        // Entry names come from outside: a folder entry never reaches above the base folder.
        if (ClimbsOrIsAbsolute(info.name))
            return kCannotOpenFile;
        // Example: "docs/" makes base plus "docs", and the mkdir of "docs/" itself then fails as
        // existing, which MakeParentFolders ignores.
        MakeParentFolders(m_baseFolder, info.name);
        return kOk;
    }
    CWin32Handle file;
    if (const quint32 created = CreateTarget(target, info, file); created != kOk)
        return created;

    // The stream checks that the data ends at the declared size and matches its CRC-32.
    bool failed = MoveTo(index) != kOk;
    if (!failed) {
        CZipEntryStream stream(m_zip);
        failed = !stream.Open();
        QByteArray block(kExtractBlock, Qt::Uninitialized);
        // Reads 16 KiB at a time until the stream gives 0; a negative read or a short write stops
        // the loop.
        for (qint64 n; !failed && (n = stream.Read(block.data(), block.size())) != 0;)
            failed = n < 0 || !file.Write(block.constData(), n);
        // Complete is needed even after a clean end: it confirms the size and the CRC-32.
        failed = failed || !stream.Complete();
    }
    struct stat st = {};
    // The timestamp is set only on success and only on a regular file, to the DOS time in whole
    // seconds, for both access and modification.
    if (!failed && info.lastWriteTime.isValid() && ::fstat(file.Handle(), &st) == 0 && S_ISREG(st.st_mode)) {
        const timespec stamp = {time_t(info.lastWriteTime.toSecsSinceEpoch()), 0};
        const timespec times[2] = {stamp, stamp};
        ::futimens(file.Handle(), times);
    }
    // Release keeps the caller's descriptor open when the wrapper is destroyed.
    if (target.kind == 1)
        file.Release();
    // Any failure, read or write, is reported as kWriteFailed.
    return failed ? kWriteFailed : kOk;
}

quint32 CZipEntryReader::ExtractToMemory(int index, const ZipTarget& target, qint64* produced)
{
    // produced stays 0 unless a chunk is handed out.
    if (produced)
        *produced = 0;
    if (!target.buffer || target.length <= 0)
        return kBadArguments;
    // Consecutive calls with the same index continue the open stream; another index starts over at
    // its first byte. Example: a 10-byte entry read into a 4-byte buffer gives kMoreData with 4, 4
    // and 2, then kOk with 0.
    if (index != m_openIndex) {
        CloseOpenEntry();
        if (!IsValidIndex(index))
            return kBadArguments;
        ZipEntryInfo info;
        // Any failure to reach the entry is reported as kInflateFailed here.
        if (ReadInfo(index, info) != kOk || MoveTo(index) != kOk)
            return kInflateFailed;
        m_openStream = std::make_unique<CZipEntryStream>(m_zip);
        if (!m_openStream->Open()) {
            m_openStream.reset();
            return kInflateFailed;
        }
        m_openIndex = index;
    }
    // The stream caps a read at 1 GiB, so a larger buffer gets at most that per chunk.
    const qint64 n = m_openStream->Read(target.buffer, target.length);
    if (n > 0) {
        if (produced)
            *produced = n;
        return kMoreData;
    }
    const bool complete = n == 0 && m_openStream->Complete();
    // The stream is closed at the end and on failure, so a further call with this index reads the
    // entry again from its start.
    CloseOpenEntry();
    return complete ? kOk : kInflateFailed;
}

void MakeParentFolders(const QString& baseFolder, const QString& relativePath)
{
    if (relativePath.isEmpty())
        return;
    const qsizetype separator =
        std::max(relativePath.lastIndexOf(QLatin1Char('/')), relativePath.lastIndexOf(QLatin1Char('\\')));
    // A separator at 0 is not a parent, so recursion stops there. Example: "a/b/c" makes "a", then
    // "a/b", then "a/b/c" under the base folder; mkdir's result is ignored, so existing folders
    // are passed over.
    if (separator > 0)
        MakeParentFolders(baseFolder, relativePath.left(separator));
    ::mkdir(QFile::encodeName(baseFolder + relativePath).constData(), 0777);
}
