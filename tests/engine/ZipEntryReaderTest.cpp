/*
 * Checks CZipEntryReader, which opens a ZIP from a path, a file descriptor or memory and hands
 * back a ZipReaderHandle for entry lookups and extraction. GetEntryInfo fills a ZipEntryInfo for
 * an index, or the entry count for -1; ExtractEntry writes an entry to a path, a descriptor or a
 * caller's buffer, the last through repeated calls that return kMoreData until done; Close
 * releases the handle. Results are numeric codes with 0 for success, and LastResult gives a failed
 * call's code afterwards. Archives come from OlmZipWriter and are damaged by patching standard ZIP
 * header offsets.
 */
#include "CZipEntryReader.h"

#include "EngineTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

// 45 characters repeated 2000 times, 90000 bytes, so the deflated entry spans many 1000-byte
// chunks.
const QByteArray kText = QByteArray("The quick brown fox jumps over the lazy dog. ").repeated(2000);

class ZipEntryReader : public EngineTest
{
protected:
    // An ordinary ZIP: a deflated text, a stored file and a folder entry.
    QByteArray Zip(OlmZipLayout* layout = nullptr)
    {
        OlmZipOptions options;
        options.style = OlmZipStyle::DeflatedWithSizes;
        // External attributes carrying the Unix mode 0x81A4, octal 100644, a rw-r--r-- regular
        // file, in the upper 16 bits.
        options.fileAttributes = 0x81A40000;
        return OlmZipWriter::Build(options,
                                   {{QStringLiteral("docs/fox.txt"), kText},
                                    {QStringLiteral("Jürgen/empty.bin"), QByteArray()},
                                    {QStringLiteral("folder/"), QByteArray()}},
                                   layout);
    }

    // A one-entry ZIP whose central header carries the given external attributes.
    static QByteArray WithAttributes(QByteArray zip, const OlmZipLayout& layout, quint32 attributes)
    {
        // Offset 38 of a central header holds its 32-bit external attributes; only the first
        // central header is patched, so the ZIP must hold one entry.
        Patch(zip, layout.centralDirectoryOffset + 38, Le32(attributes));
        return zip;
    }
};

// Closes the reader through CZipEntryReader::Close when a test or loop pass ends, so each opened
// handle is released even when an assertion returns early.
struct Handle
{
    std::unique_ptr<ZipReaderHandle> handle;
    explicit Handle(std::unique_ptr<ZipReaderHandle> h) : handle(std::move(h)) {}
    ~Handle() { CZipEntryReader::Close(std::move(handle)); }
    ZipReaderHandle* get() const { return handle.get(); }
};

} // namespace

TEST_F(ZipEntryReader, OpensFromPathHandleAndMemory)
{
    const QByteArray zip = Zip();
    const QString path = WriteFile(QStringLiteral("z.zip"), zip);
    // A descriptor the test owns and closes itself after checking it is still valid.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    const ZipSource sources[] = {ZipSource::FromPath(path), ZipSource::FromHandle(fd),
                                 ZipSource::FromMemory(zip.constData(), zip.size())};
    for (const ZipSource& source : sources) {
        SCOPED_TRACE(source.kind);
        Handle reader(CZipEntryReader::Open(source));
        ASSERT_NE(reader.get(), nullptr);
        ZipEntryInfo info;
        // Index -1 asks for the count: three entries and no name.
        EXPECT_EQ(CZipEntryReader::GetEntryInfo(reader.get(), -1, info), 0u);
        EXPECT_EQ(info.index, 3);
        EXPECT_TRUE(info.name.isEmpty());
        ASSERT_EQ(CZipEntryReader::GetEntryInfo(reader.get(), 0, info), 0u);
        EXPECT_EQ(info.index, 0);
        EXPECT_EQ(info.name, QStringLiteral("docs/fox.txt"));
        EXPECT_EQ(info.uncompressedSize, kText.size());
        EXPECT_LT(info.compressedSize, kText.size());
        // The writer's entry time, 2011-06-21 23:48:10 UTC, is read back; the creation time equals
        // it.
        EXPECT_EQ(info.lastWriteTime, QDateTime(QDate(2011, 6, 21), QTime(23, 48, 10), Qt::UTC));
        EXPECT_EQ(info.creationTime, info.lastWriteTime);
        ASSERT_EQ(CZipEntryReader::GetEntryInfo(reader.get(), 1, info), 0u);
        EXPECT_EQ(info.name, QStringLiteral("Jürgen/empty.bin"));
    }
    // The reader worked on its own duplicate: the caller's descriptor is still open.
    EXPECT_EQ(::fcntl(fd, F_GETFD), 0);
    ::close(fd);
}

TEST_F(ZipEntryReader, MapsExternalAttributes)
{
    struct Case
    {
        quint32 external;
        quint32 attributes;
    };
    // Both halves of the external attributes feed the result, as the case comments show: Unix mode
    // bits in the upper 16 and DOS bits in the low byte. A missing owner-write bit gives the
    // read-only result, and a Unix directory mode gives the directory result even on a file entry.
    const Case cases[] = {
        {0x00000000, 0x81}, // no owner-write bit: read-only
        {0x81A40000, 0x80}, // rw-r--r-- regular file
        {0x00000020, 0xA1}, // archive, and read-only for want of the Unix write bit
        {0x41ED0000, 0x90}, // a Unix directory mode (real OLM archives put it on files too)
        {0x00800010, 0x90}, // DOS directory bit
        {0x00800007, 0x87}, // read-only, hidden, system
    };
    OlmZipLayout layout;
    OlmZipOptions options;
    options.style = OlmZipStyle::DeflatedWithSizes;
    const QByteArray zip = OlmZipWriter::Build(options, {{QStringLiteral("a.txt"), "a"}}, &layout);
    for (const Case& c : cases) {
        const QByteArray patched = WithAttributes(zip, layout, c.external);
        Handle reader(CZipEntryReader::Open(ZipSource::FromMemory(patched.constData(), patched.size())));
        ZipEntryInfo info;
        ASSERT_EQ(CZipEntryReader::GetEntryInfo(reader.get(), 0, info), 0u);
        EXPECT_EQ(info.attributes, c.attributes) << std::hex << c.external;
    }
}

TEST_F(ZipEntryReader, ReadOnlyEntriesBecomeReadOnlyFiles)
{
    OlmZipLayout layout;
    OlmZipOptions options;
    options.style = OlmZipStyle::DeflatedWithSizes;
    const QByteArray zip =
        WithAttributes(OlmZipWriter::Build(options, {{QStringLiteral("a.txt"), "abc"}}, &layout), layout, 0);
    Handle reader(CZipEntryReader::Open(ZipSource::FromMemory(zip.constData(), zip.size())));
    const QString target = PathOf(QStringLiteral("ro.txt"));
    EXPECT_EQ(CZipEntryReader::ExtractEntry(reader.get(), 0, ZipTarget::ToPath(target)), 0u);
    EXPECT_EQ(ReadWholeFile(target), QByteArray("abc"));
    // External attributes 0 lack the owner-write bit, so the extracted file has no owner write
    // permission.
    EXPECT_FALSE(QFileInfo(target).permissions() & QFileDevice::WriteOwner);
}

TEST_F(ZipEntryReader, ExtractsToPathHandleAndMemory)
{
    const QByteArray zip = Zip();
    Handle reader(CZipEntryReader::Open(ZipSource::FromMemory(zip.constData(), zip.size())));

    const QString target = PathOf(QStringLiteral("fox.txt"));
    EXPECT_EQ(CZipEntryReader::ExtractEntry(reader.get(), 0, ZipTarget::ToPath(target)), 0u);
    EXPECT_EQ(ReadWholeFile(target), kText);
    // Extraction to a path also sets the file's modification time to the entry's time.
    EXPECT_EQ(QFileInfo(target).lastModified().toUTC(), QDateTime(QDate(2011, 6, 21), QTime(23, 48, 10), Qt::UTC));

    QFile handleTarget(PathOf(QStringLiteral("by-handle.txt")));
    ASSERT_TRUE(handleTarget.open(QIODevice::WriteOnly));
    EXPECT_EQ(CZipEntryReader::ExtractEntry(reader.get(), 0, ZipTarget::ToHandle(handleTarget.handle())), 0u);
    // Extraction to a handle leaves the caller's file open.
    EXPECT_TRUE(handleTarget.isOpen());
    handleTarget.close();
    EXPECT_EQ(ReadWholeFile(handleTarget.fileName()), kText);

    QByteArray collected;
    char chunk[1000];
    qint64 produced = 0;
    quint32 result = 0;
    int calls = 0;
    // Each call fills chunk with up to 1000 bytes, reports them in produced and returns kMoreData
    // until the last call returns 0; 90000 bytes need at least 90 calls, more than the 50 checked.
    while ((result = CZipEntryReader::ExtractEntry(reader.get(), 0, ZipTarget::ToMemory(chunk, sizeof chunk),
                                                   &produced)) == CZipEntryReader::kMoreData) {
        collected.append(chunk, produced);
        ++calls;
    }
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(collected, kText);
    EXPECT_GT(calls, 50);
}

TEST_F(ZipEntryReader, FoldersOfRelativeTargetsAreMadeBelowTheFolderCurrentAtOpen)
{
    const QByteArray zip = Zip();
    const QString base = PathOf(QStringLiteral("base"));
    ASSERT_TRUE(QDir().mkpath(base));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(base));
    // The current folder is taken at Open: it is restored right after, yet relative targets still
    // resolve below base.
    Handle reader(CZipEntryReader::Open(ZipSource::FromMemory(zip.constData(), zip.size())));
    QDir::setCurrent(before);

    EXPECT_EQ(CZipEntryReader::ExtractEntry(reader.get(), 0, ZipTarget::ToPath(QStringLiteral("x/y/fox.txt"))), 0u);
    EXPECT_EQ(ReadWholeFile(base + QStringLiteral("/x/y/fox.txt")), kText);

    // Folder entries make their folder; absolute targets get no folders made.
    EXPECT_EQ(CZipEntryReader::ExtractEntry(reader.get(), 2, ZipTarget::ToPath(QStringLiteral("ignored"))), 0u);
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/folder")).isDir());
    // An absolute target whose parent folders are missing fails with kCannotOpenFile, and none of
    // them is created.
    EXPECT_EQ(CZipEntryReader::ExtractEntry(reader.get(), 0, ZipTarget::ToPath(PathOf(QStringLiteral("no/such/f")))),
              CZipEntryReader::kCannotOpenFile);
    EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("no"))));
}

TEST_F(ZipEntryReader, FolderEntriesNeverClimbOutOfTheBaseFolder)
{
    OlmZipOptions options;
    options.style = OlmZipStyle::DeflatedWithSizes;
    // The entry "../escaped/" would resolve beside inner; it fails with kCannotOpenFile and no
    // folder appears there.
    const QByteArray zip = OlmZipWriter::Build(options, {{QStringLiteral("../escaped/"), QByteArray()}});
    const QString base = PathOf(QStringLiteral("inner"));
    ASSERT_TRUE(QDir().mkpath(base));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(base));
    Handle reader(CZipEntryReader::Open(ZipSource::FromMemory(zip.constData(), zip.size())));
    QDir::setCurrent(before);
    EXPECT_EQ(CZipEntryReader::ExtractEntry(reader.get(), 0, ZipTarget::ToPath(QStringLiteral("t"))),
              CZipEntryReader::kCannotOpenFile);
    EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("escaped"))));
}

TEST_F(ZipEntryReader, DamagedStreamsAndCrcMismatchesAreWriteErrors)
{
    OlmZipLayout layout;
    const QByteArray zip = Zip(&layout);
    const OlmFixtureEntry& fox = layout.entries[0];
    QByteArray badStream = zip;
    // Eight 0xFF bytes over the start of the deflate stream.
    Patch(badStream, fox.dataOffset, QByteArray(8, '\xFF'));
    QByteArray badCrc = zip;
    // The CRC is off in its lowest bit in both the local header (offset 14) and the central header
    // (offset 16), so the headers still agree and only the data check fails.
    Patch(badCrc, fox.localHeaderOffset + 14, Le32(fox.crc ^ 1));
    Patch(badCrc, layout.centralDirectoryOffset + 16, Le32(fox.crc ^ 1));
    for (const QByteArray& damaged : {badStream, badCrc}) {
        Handle reader(CZipEntryReader::Open(ZipSource::FromMemory(damaged.constData(), damaged.size())));
        const QString target = PathOf(QStringLiteral("damaged.txt"));
        EXPECT_EQ(CZipEntryReader::ExtractEntry(reader.get(), 0, ZipTarget::ToPath(target)),
                  CZipEntryReader::kWriteFailed);
        // A failed extraction leaves the file without the entry's 2011 time.
        EXPECT_NE(QFileInfo(target).lastModified().date().year(), 2011); // no entry times on a failed file
        char chunk[4096];
        quint32 result = 0;
        while ((result = CZipEntryReader::ExtractEntry(reader.get(), 0, ZipTarget::ToMemory(chunk, sizeof chunk))) ==
               CZipEntryReader::kMoreData) {
        }
        // Buffer extraction ends in kInflateFailed for both damages.
        EXPECT_EQ(result, CZipEntryReader::kInflateFailed);
    }
}

TEST_F(ZipEntryReader, EntryInformationIsCachedPerIndex)
{
    OlmZipLayout layout;
    QByteArray zip = Zip(&layout);
    Handle reader(CZipEntryReader::Open(ZipSource::FromMemory(zip.constData(), zip.size())));
    ZipEntryInfo info;
    ASSERT_EQ(CZipEntryReader::GetEntryInfo(reader.get(), 0, info), 0u);
    // Changing the archive under the reader is not seen while the same index is asked for.
    zip[layout.centralDirectoryOffset + 46] = 'D';
    ASSERT_EQ(CZipEntryReader::GetEntryInfo(reader.get(), 0, info), 0u);
    EXPECT_EQ(info.name, QStringLiteral("docs/fox.txt"));
    // Asking for index 1 replaces what was kept, so index 0 is read again and shows the change.
    ASSERT_EQ(CZipEntryReader::GetEntryInfo(reader.get(), 1, info), 0u);
    ASSERT_EQ(CZipEntryReader::GetEntryInfo(reader.get(), 0, info), 0u);
    EXPECT_EQ(info.name, QStringLiteral("Docs/fox.txt"));
}

TEST_F(ZipEntryReader, ResultCodesForBadArgumentsAndSources)
{
    const QByteArray zip = Zip();
    ZipEntryInfo info;
    EXPECT_EQ(CZipEntryReader::GetEntryInfo(nullptr, 0, info), CZipEntryReader::kBadArguments);
    EXPECT_EQ(CZipEntryReader::ExtractEntry(nullptr, 0, ZipTarget::ToPath(QStringLiteral("x"))),
              CZipEntryReader::kBadArguments);
    EXPECT_EQ(CZipEntryReader::Close(nullptr), CZipEntryReader::kBadArguments);

    Handle reader(CZipEntryReader::Open(ZipSource::FromMemory(zip.constData(), zip.size())));
    // Valid indexes are 0 to 2; -2, the count 3 and 100 are all rejected.
    for (int index : {-2, 3, 100}) {
        EXPECT_EQ(CZipEntryReader::GetEntryInfo(reader.get(), index, info), CZipEntryReader::kBadArguments) << index;
    }
    EXPECT_EQ(CZipEntryReader::ExtractEntry(reader.get(), 3, ZipTarget::ToPath(PathOf(QStringLiteral("x")))),
              CZipEntryReader::kBadArguments);
    EXPECT_EQ(CZipEntryReader::LastResult(), CZipEntryReader::kBadArguments);

    ZipReaderHandle forged;
    // A handle whose kind is not the reader's is refused with kNotReaderHandle.
    forged.kind = 2;
    EXPECT_EQ(CZipEntryReader::GetEntryInfo(&forged, 0, info), CZipEntryReader::kNotReaderHandle);

    ZipSource unknown = ZipSource::FromPath(QStringLiteral("x"));
    // A source of unknown kind opens nothing.
    unknown.kind = 7;
    EXPECT_EQ(CZipEntryReader::Open(unknown), nullptr);
    EXPECT_EQ(CZipEntryReader::LastResult(), CZipEntryReader::kBadArguments);

    EXPECT_EQ(CZipEntryReader::Open(ZipSource::FromPath(PathOf(QStringLiteral("missing.zip")))), nullptr);
    EXPECT_EQ(CZipEntryReader::LastResult(), CZipEntryReader::kCannotOpenFile);

    const QByteArray text("not a zip file at all");
    EXPECT_EQ(CZipEntryReader::Open(ZipSource::FromMemory(text.constData(), text.size())), nullptr);
    EXPECT_EQ(CZipEntryReader::LastResult(), CZipEntryReader::kCorrupt);

    int pipe[2];
    // A pipe's read end is no disk file, so Open refuses it with kNotDiskFile.
    ASSERT_EQ(::pipe(pipe), 0);
    EXPECT_EQ(CZipEntryReader::Open(ZipSource::FromHandle(pipe[0])), nullptr);
    EXPECT_EQ(CZipEntryReader::LastResult(), CZipEntryReader::kNotDiskFile);
    ::close(pipe[0]);
    ::close(pipe[1]);
}

TEST_F(ZipEntryReader, LocalHeaderThatDisagreesWithTheCentralOneIsCorrupt)
{
    OlmZipLayout layout;
    QByteArray zip = Zip(&layout);
    // Local header offset 18 is the compressed size; 12345 no longer matches the central header's,
    // so GetEntryInfo reports kCorrupt.
    Patch(zip, layout.entries[0].localHeaderOffset + 18, Le32(12345)); // compressed size
    Handle reader(CZipEntryReader::Open(ZipSource::FromMemory(zip.constData(), zip.size())));
    ZipEntryInfo info;
    EXPECT_EQ(CZipEntryReader::GetEntryInfo(reader.get(), 0, info), CZipEntryReader::kCorrupt);
}

TEST_F(ZipEntryReader, DeflatedDataThatDoesNotEndAtItsDeclaredSizeFails)
{
    // The declared size and CRC-32 are those of a part of the data: the stream goes on past
    // them, so what the size covers is no whole entry. An empty entry whose data is a stream
    // of bytes is the plainest case.
    struct Case
    {
        const char* what;
        qint64 declared;
    };
    const Case cases[] = {{"prefix", 100}, {"empty", 0}, {"all but one byte", kText.size() - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OlmZipLayout layout;
        QByteArray zip = Zip(&layout);
        const OlmFixtureEntry& fox = layout.entries[0];
        // For "prefix" the CRC becomes that of the first 100 bytes, and 100 is written as the
        // uncompressed size at local offset 22 and central offset 24.
        const QByteArray crc = Le32(Crc32(kText.left(c.declared)));
        const QByteArray size = Le32(quint32(c.declared));
        Patch(zip, fox.localHeaderOffset + 14, crc);
        Patch(zip, fox.localHeaderOffset + 22, size);
        Patch(zip, layout.centralDirectoryOffset + 16, crc);
        Patch(zip, layout.centralDirectoryOffset + 24, size);
        Handle reader(CZipEntryReader::Open(ZipSource::FromMemory(zip.constData(), zip.size())));
        EXPECT_EQ(CZipEntryReader::ExtractEntry(reader.get(), 0, ZipTarget::ToPath(PathOf(QStringLiteral("f")))),
                  CZipEntryReader::kWriteFailed);
        char chunk[4096];
        quint32 result = 0;
        qint64 produced = 0;
        qint64 total = 0;
        // Buffer extraction fails as well, having handed out no more than the declared bytes, so
        // nothing at all for "empty".
        while ((result = CZipEntryReader::ExtractEntry(reader.get(), 0, ZipTarget::ToMemory(chunk, sizeof chunk),
                                                       &produced)) == CZipEntryReader::kMoreData)
            total += produced;
        EXPECT_EQ(result, CZipEntryReader::kInflateFailed);
        EXPECT_LE(total, c.declared) << "nothing past the declared size is handed out";
    }
}

TEST_F(ZipEntryReader, DeflatedDataCutBeforeItsEndFails)
{
    OlmZipLayout layout;
    QByteArray zip = Zip(&layout);
    const OlmFixtureEntry& fox = layout.entries[0];
    // The compressed size stops ten bytes short of the stream's end; sizes and CRC stay whole.
    const QByteArray cut = Le32(quint32(fox.compressedSize - 10));
    Patch(zip, fox.localHeaderOffset + 18, cut);
    // Central header offset 20 holds the compressed size, so both headers agree on the shortened
    // value.
    Patch(zip, layout.centralDirectoryOffset + 20, cut);
    Handle reader(CZipEntryReader::Open(ZipSource::FromMemory(zip.constData(), zip.size())));
    EXPECT_EQ(CZipEntryReader::ExtractEntry(reader.get(), 0, ZipTarget::ToPath(PathOf(QStringLiteral("f")))),
              CZipEntryReader::kWriteFailed);
}
