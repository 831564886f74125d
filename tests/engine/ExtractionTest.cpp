/*
 * Tests for reading single entries out of OLM ZIP archives through the engine. Each test builds
 * archive bytes with a known layout (offsets, sizes, CRCs), opens them, extracts entries into a
 * per-test "out/" folder and checks the files against the source data and CRC. Bytes that are
 * damaged, cut off or patched in their headers must give an empty path and leave the folder empty,
 * unless a read that keeps damage is asked for. Further tests cover the header search helpers,
 * reading item files in memory or through a file, and two engines extracting at the same time.
 */
#include "CEntryExtractor.h"
#include "EngineTestSupport.h"
#include "ZipRecords.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <thread>

namespace {

// Fixture whose helpers treat an empty path from ReadEntryAt as "no file was produced", and whose
// OutFolderIsEmpty shows that nothing was left behind.
class Extraction : public EngineTest
{
protected:
    QString Extract(OpenedArchive& archive, qint64 offset)
    {
        return archive.engine->ReadEntryAt(OutFolder(), offset, COlmEngine::kExtractEntry);
    }

    // The trailing slash matters: the tests check that returned paths start with this exact
    // string.
    QString OutFolder() const { return PathOf(QStringLiteral("out/")); }

    bool OutFolderIsEmpty() const
    {
        // Hidden and system entries are counted as well, so leftover temporary files also make the
        // folder non-empty.
        return QDir(OutFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }
};

// Gathers the local header offsets of every folder in the index into one set, which merges
// duplicates; the tests use it to skip fixture entries that the engine never indexed.
QSet<qint64> IndexedOffsets(const COlmEngine& engine)
{
    QSet<qint64> offsets;
    for (qsizetype i = 0; i < engine.m_folderIndex.Count(); ++i) {
        for (qint64 offset : engine.m_folderIndex.At(i).m_offsets)
            offsets.insert(offset);
    }
    return offsets;
}

// Returns a pointer into the layout's own list, so the layout must outlive it; nullptr means that
// no entry name contains the part.
const OlmFixtureEntry* EntryNamed(const OlmZipLayout& layout, const QString& part)
{
    for (const OlmFixtureEntry& entry : layout.entries) {
        if (entry.name.contains(part))
            return &entry;
    }
    return nullptr;
}

// A local header inside data, named like an OLM entry: the kind of bytes that would end a
// copy that searches for the next header.
QByteArray DataWithOlmHeaderInside()
{
    const QByteArray name("Local/com.microsoft.__Messages/Inbox/message_00001.xml");
    // The header is built by hand in ZIP field order: signature, version 10, flags 0x0800, method
    // 0 (stored), a zero time/date word, CRC 0, sizes 5 and 5, name length, no extra field. The 5
    // bytes "hello" follow, then a descriptor signature with CRC 7 and sizes 300, and a central
    // header signature padded by 400 'b'.
    return QByteArray(300, 'a') + QByteArray("PK\x03\x04", 4) + Le16(10) + Le16(0x0800) + Le16(0) + Le32(0) + Le32(0) +
           Le32(5) + Le32(5) + Le16(quint16(name.size())) + Le16(0) + name + "hello" + QByteArray("PK\x07\x08", 4) +
           Le32(7) + Le32(300) + Le32(300) + QByteArray("PK\x01\x02", 4) + QByteArray(400, 'b');
}

} // namespace

TEST_F(Extraction, EveryIndexedEntryOfEveryVariantExtractsWithItsCrc)
{
    for (OlmFixtureVariant variant : OlmFixtureBuilder::AllVariants()) {
        SCOPED_TRACE(OlmFixtureBuilder::VariantName(variant).toStdString());
        OlmFixtureBuilder builder(OlmFixtureBuilder::OptionsFor(variant));
        const QByteArray bytes = builder.Build();
        auto archive = OpenArchiveBytes(bytes);
        const QSet<qint64> indexed = IndexedOffsets(*archive->engine);
        int extracted = 0;
        for (const OlmFixtureEntry& entry : builder.Layout().entries) {
            // Entries the engine did not index have no offset it would be asked to read, so only
            // indexed ones are checked.
            if (!indexed.contains(entry.localHeaderOffset))
                continue;
            SCOPED_TRACE(entry.name.toStdString());
            const QString path = Extract(*archive, entry.localHeaderOffset);
            // An entry counts as whole only when its last data byte lies inside the built bytes;
            // variants that cut the file end fall into the other case.
            const bool whole = entry.dataOffset + entry.compressedSize <= bytes.size();
            if (!whole) {
                EXPECT_TRUE(path.isEmpty()); // cut off: no partial file passes for the entry
                continue;
            }
            ASSERT_FALSE(path.isEmpty());
            EXPECT_TRUE(path.startsWith(OutFolder()));
            // The file name's length is the same whatever the entry name is, so no part of the
            // entry name carries into the file name.
            EXPECT_EQ(QFileInfo(path).fileName().size(), 38);
            const QByteArray data = ReadWholeFile(path);
            EXPECT_EQ(data.size(), entry.uncompressedSize);
            EXPECT_EQ(Crc32(data), entry.crc);
            ++extracted;
            // Each file is removed right away, so the empty-folder check below shows that
            // extraction left nothing else behind.
            QFile::remove(path);
        }
        // Requires more than 15 extracted entries per variant, so a variant cannot pass by
        // extracting almost nothing.
        EXPECT_GT(extracted, 15);
        EXPECT_TRUE(OutFolderIsEmpty());
    }
}

TEST_F(Extraction, ExtractedFilesAreWritableAndDeletable)
{
    for (OlmZipStyle style : {OlmZipStyle::RealLayout, OlmZipStyle::DeflatedWithDescriptors}) {
        OlmZipOptions options;
        options.style = style;
        OlmZipLayout layout;
        const QByteArray bytes = OlmZipWriter::Build(
            options, {{QStringLiteral("Local/com.microsoft.__Messages/Inbox/m.xml"), QByteArray(5000, 'm')}}, &layout);
        auto archive = OpenArchiveBytes(bytes);
        const QString path = Extract(*archive, layout.entries[0].localHeaderOffset);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_TRUE(QFileInfo(path).isWritable());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        file.close();
        EXPECT_TRUE(QFile::remove(path));
    }
}

TEST_F(Extraction, SignaturesInsideDataNeverEndAnEntryOfKnownSize)
{
    for (OlmZipStyle style :
         {OlmZipStyle::RealLayout, OlmZipStyle::DeflatedWithSizes, OlmZipStyle::DeflatedWithDescriptors}) {
        SCOPED_TRACE(int(style));
        OlmZipOptions options;
        options.style = style;
        options.compressionLevel = 0; // keeps the signatures literal inside deflated data
        OlmZipLayout layout;
        const QByteArray data = DataWithOlmHeaderInside();
        const QString name = QStringLiteral("Local/com.microsoft.__Messages/Inbox/com.microsoft.__Attachments/ID_0000");
        const QByteArray bytes = OlmZipWriter::Build(
            options, {{name, data}, {QStringLiteral("Local/com.microsoft.__Messages/Inbox/m.xml"), "<emails/>"}},
            &layout);
        auto archive = OpenArchiveBytes(bytes);
        // Entry 0 is the attachment that holds the fake header; with its size known, the copy must
        // run the full 1100-odd bytes and not stop at the embedded "PK\x03\x04".
        const QString path = Extract(*archive, layout.entries[0].localHeaderOffset);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(ReadWholeFile(path), data);
    }
}

TEST_F(Extraction, StoredZipOfUnknownSizeIsCopiedPastItsOwnHeaders)
{
    OlmFixtureBuilder builder(OlmFixtureBuilder::OptionsFor(OlmFixtureVariant::ZipAttachment));
    QByteArray bytes = builder.Build();
    const OlmFixtureEntry* zip = EntryNamed(builder.Layout(), QStringLiteral("_zip"));
    ASSERT_NE(zip, nullptr);
    const QByteArray original = EntryData(bytes, *zip);
    // The ZIP64 size now points past the end of the file, so the size is unknown.
    const qint64 zip64Compressed = zip->dataOffset - 8;
    // Low word 0xFFFFFF00 and high word 0x7F give 0x7FFFFFFF00, about 549.7 billion bytes, far
    // beyond the built archive.
    Patch(bytes, zip64Compressed, Le32(0xFFFFFF00) + Le32(0x7F));
    auto archive = OpenArchiveBytes(bytes);
    const QString path = Extract(*archive, zip->localHeaderOffset);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(ReadWholeFile(path), original);
}

TEST_F(Extraction, DeflatedEntryOfUnknownSizeRunningToTheEndOfTheFile)
{
    OlmZipOptions options;
    options.style = OlmZipStyle::DeflatedWithSizes;
    options.central = OlmCentralDirectory::Missing;
    OlmZipLayout layout;
    const QByteArray text = QByteArray("to the very end ").repeated(500);
    QByteArray bytes = OlmZipWriter::Build(options, {{QStringLiteral("Local/Calendar/Calendar.xml"), text}}, &layout);
    // Offset 18 of the header at 0 is its 32-bit compressed size (4 signature, 2 version, 2 flags,
    // 2 method, 4 time/date, 4 CRC). With no central directory to fall back on, inflation has to
    // find the end of the data itself.
    Patch(bytes, 18, Le32(0xFFFFFFFF)); // no compressed size, no ZIP64 field, nothing after the data
    auto archive = OpenArchiveBytes(bytes);
    const QString path = Extract(*archive, 0);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(ReadWholeFile(path), text);
}

TEST_F(Extraction, DamagedDataLeavesNoFile)
{
    for (OlmZipStyle style :
         {OlmZipStyle::RealLayout, OlmZipStyle::DeflatedWithSizes, OlmZipStyle::DeflatedWithDescriptors}) {
        SCOPED_TRACE(int(style));
        OlmZipOptions options;
        options.style = style;
        OlmZipLayout layout;
        QByteArray bytes = OlmZipWriter::Build(
            options,
            {{QStringLiteral("Local/com.microsoft.__Messages/Inbox/m.xml"), QByteArray("abcdefgh").repeated(900)}},
            &layout);
        const OlmFixtureEntry& entry = layout.entries[0];
        // XOR with 0x5A changes the byte halfway through the data (e.g. offset dataOffset + 3600
        // for 7200 stored bytes), so the data no longer matches its CRC or stream.
        bytes[entry.dataOffset + entry.compressedSize / 2] =
            char(bytes[entry.dataOffset + entry.compressedSize / 2] ^ 0x5A);
        auto archive = OpenArchiveBytes(bytes);
        EXPECT_TRUE(Extract(*archive, entry.localHeaderOffset).isEmpty());
        EXPECT_TRUE(OutFolderIsEmpty());
    }
}

TEST_F(Extraction, DamagedDataIsKeptAsFarAsItReadsWhenAsked)
{
    // Text that deflates, so that a changed byte breaks the stream rather than a stored block.
    QByteArray text;
    // Numbered lines are added until the text reaches 60000 bytes, enough for the middle of the
    // data to lie well past the first 1000 bytes.
    for (int i = 0; text.size() < 60000; ++i)
        text += "line " + QByteArray::number(i) + " of the attachment\n";
    const QString name = QStringLiteral("Local/com.microsoft.__Messages/Inbox/com.microsoft.__Attachments/a_0000");
    const struct
    {
        const char* what;
        OlmZipStyle style;
        bool cut; // the file ends in the middle of the data, else one byte in the middle is changed
    } cases[] = {
        {"stored, changed", OlmZipStyle::RealLayout, false},
        {"stored, cut", OlmZipStyle::RealLayout, true},
        {"deflated, changed", OlmZipStyle::DeflatedWithSizes, false},
        {"deflated, cut", OlmZipStyle::DeflatedWithSizes, true},
        {"deflated with a descriptor, changed", OlmZipStyle::DeflatedWithDescriptors, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OlmZipOptions options;
        options.style = c.style;
        OlmZipLayout layout;
        QByteArray bytes = OlmZipWriter::Build(options, {{name, text}}, &layout);
        const OlmFixtureEntry& entry = layout.entries[0];
        const qint64 middle = entry.dataOffset + entry.compressedSize / 2;
        // A cut keeps bytes only up to the middle offset, so the file ends inside the data and
        // also loses everything that follows it.
        if (c.cut)
            bytes.truncate(middle);
        else
            bytes[middle] = char(bytes[middle] ^ 0x5A);
        auto archive = OpenArchiveBytes(bytes);
        // Only whole data is taken by default.
        EXPECT_TRUE(Extract(*archive, 0).isEmpty());
        bool damaged = false;
        // The damage-keeping read writes whatever part it could recover and reports through the
        // flag that the data was not whole.
        const QString path = archive->engine->ReadEntryKeepingDamage(OutFolder(), 0, damaged);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_TRUE(damaged);
        const QByteArray kept = ReadWholeFile(path);
        // For stored data, bytes map one to one, so half of compressedSize is intact text. For
        // deflated data, a compressed offset says nothing about the text offset, so only the first
        // 1000 bytes must survive.
        const qsizetype before = c.style == OlmZipStyle::RealLayout ? entry.compressedSize / 2 : 1000;
        ASSERT_GE(kept.size(), before);
        EXPECT_EQ(kept.left(before), text.left(before));
        // The kept file must differ from the text, whether shorter or altered, so damage cannot
        // pass as a full recovery.
        EXPECT_NE(kept, text);
        QFile::remove(path);
    }
    // Whole data is no damage.
    auto archive = OpenArchiveBytes(OlmZipWriter::Build({}, {{name, text}}));
    // The flag starts as true, so the check below proves the read sets it to false for whole data
    // instead of leaving it untouched.
    bool damaged = true;
    EXPECT_EQ(ReadWholeFile(archive->engine->ReadEntryKeepingDamage(OutFolder(), 0, damaged)), text);
    EXPECT_FALSE(damaged);
}

TEST_F(Extraction, DeflatedEntryThatLostItsDescriptorFlagIsNotPassedOffAsEmpty)
{
    // Its header holds zeros for the CRC and both sizes, which an empty file would match.
    OlmZipOptions options;
    options.style = OlmZipStyle::DeflatedWithDescriptors;
    OlmZipLayout layout;
    QByteArray bytes = OlmZipWriter::Build(
        options, {{QStringLiteral("Local/com.microsoft.__Messages/Inbox/m.xml"), QByteArray("abcdefgh").repeated(900)}},
        &layout);
    // Both values have bit 3 (0x0008) clear, so the header claims its zero CRC and sizes are real;
    // 0x08F7 also sets the other low bits. The patches overwrite the same field, so the second
    // replaces the first.
    for (quint16 flags : {quint16(0x0800), quint16(0x08F7)}) {
        SCOPED_TRACE(flags);
        // Offset 6 of a local header is its general purpose flags field.
        Patch(bytes, layout.entries[0].localHeaderOffset + 6, Le16(flags));
        auto archive = OpenArchiveBytes(bytes);
        EXPECT_TRUE(Extract(*archive, layout.entries[0].localHeaderOffset).isEmpty());
        EXPECT_TRUE(OutFolderIsEmpty());
    }
}

TEST_F(Extraction, EntryWithDataDescriptorCutOffBeforeItsDescriptorFails)
{
    OlmZipOptions options;
    options.style = OlmZipStyle::DeflatedWithDescriptors;
    OlmZipLayout layout;
    const QByteArray full = OlmZipWriter::Build(
        options, {{QStringLiteral("Local/com.microsoft.__Messages/Inbox/m.xml"), QByteArray(3000, 'q')}}, &layout);
    // The file ends 2 bytes into the descriptor, so even its signature is incomplete and the sizes
    // and CRC cannot be read.
    auto archive = OpenArchiveBytes(full.left(layout.entries[0].descriptorOffset + 2));
    EXPECT_TRUE(Extract(*archive, 0).isEmpty());
    EXPECT_TRUE(OutFolderIsEmpty());
}

TEST_F(Extraction, OffsetsOutsideTheFileExtractNothing)
{
    const QByteArray bytes = OlmFixtureBuilder().Build();
    auto archive = OpenArchiveBytes(bytes);
    // Both offsets must give an empty path: one 31 bytes before the end and one that is negative.
    EXPECT_TRUE(Extract(*archive, bytes.size() - 31).isEmpty());
    EXPECT_TRUE(Extract(*archive, -1).isEmpty());
}

TEST_F(Extraction, ApplyDataDescriptorTakesTheFirstDescriptorAfterTheOffset)
{
    OlmFixtureBuilder builder(OlmFixtureBuilder::OptionsFor(OlmFixtureVariant::DeflatedWithDescriptors));
    auto archive = OpenArchiveBytes(builder.Build());
    const OlmFixtureEntry* entry = EntryNamed(builder.Layout(), QStringLiteral("Sent Items/message_00000.xml"));
    ASSERT_NE(entry, nullptr);
    quint32 crc = 0, compressed = 0, uncompressed = 0;
    // Starting at the entry's data offset, the first descriptor found must belong to this entry,
    // so its three values equal the layout's.
    archive->engine->ApplyDataDescriptor(entry->dataOffset, crc, compressed, uncompressed);
    EXPECT_EQ(crc, entry->crc);
    EXPECT_EQ(compressed, quint32(entry->compressedSize));
    EXPECT_EQ(uncompressed, quint32(entry->uncompressedSize));

    // Starting at the last recorded descriptor, nothing is applied: the three values of 7 still
    // sum to 21.
    crc = compressed = uncompressed = 7;
    archive->engine->ApplyDataDescriptor(archive->engine->m_descriptorOffsets.last(), crc, compressed, uncompressed);
    EXPECT_EQ(crc + compressed + uncompressed, 21u);
}

TEST_F(Extraction, HeaderSearchHelpers)
{
    OlmZipLayout layout;
    const QByteArray bytes = OlmZipWriter::Build({},
                                                 {{QStringLiteral("Categories.xml"), "c"},
                                                  {QStringLiteral("Local/com.microsoft.__Messages/Inbox/m.xml"), "m"},
                                                  {QStringLiteral("Accounts/A/Kontakte/Contacts.xml"), "k"}},
                                                 &layout);
    auto archive = OpenArchiveBytes(bytes);
    COlmEngine& engine = *archive->engine;
    // Categories.xml lies outside any folder path, while the Inbox message lies under
    // com.microsoft.__Messages.
    EXPECT_FALSE(engine.IsOlmFolderHeaderAt(layout.entries[0].localHeaderOffset));
    EXPECT_TRUE(engine.IsOlmFolderHeaderAt(layout.entries[1].localHeaderOffset));
    EXPECT_FALSE(engine.IsOlmFolderHeaderAt(layout.entries[2].localHeaderOffset)); // "contacts" is no folder word
    qint64 length = bytes.size();
    // The search skips entry 0 and sets length to the offset of the first folder header, which is
    // entry 1.
    EXPECT_TRUE(engine.FindOlmHeaderInBuffer(bytes.constData(), length, 0));
    EXPECT_EQ(length, layout.entries[1].localHeaderOffset);
    // Once the length stops just before entry 1, the buffer holds only entry 0, which is not a
    // folder header, so the search fails.
    length = layout.entries[1].localHeaderOffset;
    EXPECT_FALSE(engine.FindOlmHeaderInBuffer(bytes.constData(), length, 0));

    // End records: found as their offset minus one, or the start when there is none.
    EXPECT_EQ(FindEndOfCentralDirectory(engine.m_archiveFile, 0), layout.endRecordOffset - 1);
    EXPECT_EQ(FindEndOfCentralDirectory(engine.m_archiveFile, layout.endRecordOffset + 1), layout.endRecordOffset + 1);

    const QString folder = PathOf(QStringLiteral("made"));
    // A path without a slash has no parent to create, and nothing appears in the working folder.
    MakeEntryParentFolders(QStringLiteral("nofolder"));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("nofolder")));
    // Only the folders a and b are created, never the file named at the end of the path.
    MakeEntryParentFolders(folder + QStringLiteral("/a/b/file"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/a/b")).isDir());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/a/b/file")));
}

TEST_F(Extraction, EntryWithZip64FieldHasAWideDataDescriptor)
{
    const QByteArray text = QByteArray("wide descriptor ").repeated(300);
    OlmZipOptions deflated;
    deflated.style = OlmZipStyle::DeflatedWithSizes;
    OlmZipLayout layout;
    const QByteArray plain = OlmZipWriter::Build(deflated, {{QStringLiteral("Local/Notes/notes.xml"), text}}, &layout);
    const QByteArray compressed = EntryData(plain, layout.entries[0]);
    const QByteArray name("Local/Notes/notes.xml");
    // The ZIP64 extra field has id 1 and 16 data bytes: both 8-byte sizes, left at zero.
    const QByteArray zip64 = Le16(1) + Le16(16) + QByteArray(16, '\0');
    // Flags 0x0808 set the descriptor and UTF-8 bits with method 8, and both sizes are 0xFFFFFFFF.
    // The descriptor after the data therefore holds 8-byte sizes, each written as a low and a zero
    // high 32-bit word.
    const QByteArray bytes = QByteArray("PK\x03\x04", 4) + Le16(45) + Le16(0x0808) + Le16(8) + Le32(0) + Le32(0) +
                             Le32(0xFFFFFFFF) + Le32(0xFFFFFFFF) + Le16(quint16(name.size())) + Le16(20) + name +
                             zip64 + compressed + QByteArray("PK\x07\x08", 4) + Le32(Crc32(text)) +
                             Le32(quint32(compressed.size())) + Le32(0) + Le32(quint32(text.size())) + Le32(0);
    auto archive = OpenArchiveBytes(bytes);
    const QString path = Extract(*archive, 0);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(ReadWholeFile(path), text);
    // With no output folder the read yields no path.
    EXPECT_TRUE(archive->engine->ReadEntryAt(QString(), 0, COlmEngine::kExtractEntry).isEmpty());
}

// A listing reads stored item files straight from the archive and any other entry through a
// file of its own; both roads give the same item and leave nothing behind.
TEST_F(Extraction, ItemFilesReadTheSameFromMemoryAndThroughAFile)
{
    for (OlmFixtureVariant variant : {OlmFixtureVariant::RealLayout, OlmFixtureVariant::DeflatedWithDescriptors}) {
        SCOPED_TRACE(OlmFixtureBuilder::VariantName(variant).toStdString());
        OlmFixtureBuilder builder(OlmFixtureBuilder::OptionsFor(variant));
        auto archive = OpenArchiveBytes(builder.Build());
        COlmEngine& engine = *archive->engine;
        int mailFiles = 0;
        for (const OlmFixtureEntry& entry : builder.Layout().entries) {
            if (!entry.name.endsWith(QLatin1String(".xml")) || !entry.name.contains(QLatin1String("__Messages")))
                continue;
            ++mailFiles;
            // Fields are cleared before each parse, so the subject compared below can only come
            // from that parse.
            engine.m_reader.ClearMessageFields();
            const QString path = Extract(*archive, entry.localHeaderOffset);
            ASSERT_TRUE(engine.m_reader.ParseItemFile(path));
            const QString subject = engine.m_reader.m_strSubject;
            QFile::remove(path);

            engine.m_reader.ClearMessageFields();
            // Here the engine picks its own road, from memory or through a file, and must yield
            // the same subject as the parse of the extracted file.
            ASSERT_TRUE(engine.ParseItemAt(OutFolder(), entry.localHeaderOffset));
            EXPECT_EQ(engine.m_reader.m_strSubject, subject);
            // A non-empty subject keeps both parses from matching just by both finding nothing.
            EXPECT_FALSE(subject.isEmpty());
        }
        EXPECT_GT(mailFiles, 0);
        EXPECT_TRUE(OutFolderIsEmpty());
    }
}

TEST_F(Extraction, DamagedStoredItemFileIsNotRead)
{
    OlmFixtureBuilder builder;
    QByteArray bytes = builder.Build();
    const OlmFixtureEntry* mail = EntryNamed(builder.Layout(), QStringLiteral("message_"));
    ASSERT_NE(mail, nullptr);
    // A '#' written in the middle of the stored message data makes it differ from the entry that
    // was built.
    bytes[mail->dataOffset + mail->compressedSize / 2] = '#';
    auto archive = OpenArchiveBytes(bytes);
    // The item must not be parsed, and no file from the attempt may remain.
    EXPECT_FALSE(archive->engine->ParseItemAt(OutFolder(), mail->localHeaderOffset));
    EXPECT_TRUE(OutFolderIsEmpty());
}

// Every engine of a user builds its one-entry ZIP under the same name, so another process of
// that user (a second viewer, a benchmark) may replace the file between its writing and its
// reading. Two engines on two threads stand for two processes here: neither may ever take the
// other's entry for its own; an extraction may only fail.
TEST_F(Extraction, EnginesSharingTheOneEntryZipNeverTakeEachOthersData)
{
    struct Run
    {
        OlmZipLayout layout;
        std::unique_ptr<OpenedArchive> archive;
        QString out;
        int extracted = 0;
        int wrong = 0;
    };
    OlmZipOptions options;
    options.style = OlmZipStyle::DeflatedWithSizes;
    // Each run owns its archive, layout and output folder, and only the counters that its own
    // thread touches.
    Run runs[2];
    for (int r = 0; r < 2; ++r) {
        QList<OlmZipItem> items;
        for (int i = 0; i < 40; ++i) {
            // The letter A or B and the index make every entry's data, and so its CRC, differ
            // between the two archives and within each one.
            items.append({QStringLiteral("Local/com.microsoft.__Messages/Inbox/m%1.xml").arg(i),
                          QByteArray("archive ") + char('A' + r) + " entry " + QByteArray::number(i) + ' '});
            items.last().data = items.last().data.repeated(100);
        }
        runs[r].archive = OpenArchiveBytes(OlmZipWriter::Build(options, items, &runs[r].layout));
        // Separate output folders keep the two runs from removing each other's extracted files.
        runs[r].out = PathOf(QStringLiteral("out%1/").arg(r));
    }
    // Ten rounds over 40 entries give each run 400 extractions that can overlap with the other
    // thread.
    auto extractAll = [](Run& run) {
        for (int round = 0; round < 10; ++round) {
            for (const OlmFixtureEntry& entry : std::as_const(run.layout.entries)) {
                const QString path =
                    run.archive->engine->ReadEntryAt(run.out, entry.localHeaderOffset, COlmEngine::kExtractEntry);
                // A failed extraction is allowed, since the shared file may have been replaced;
                // only a wrong result counts against the run.
                if (path.isEmpty())
                    continue;
                ++run.extracted;
                // A CRC that differs from this run's entry means the file held the other engine's
                // data.
                if (Crc32(ReadWholeFile(path)) != entry.crc)
                    ++run.wrong;
                QFile::remove(path);
            }
        }
    };
    // The second run goes on its own thread while this thread runs the first, and join waits for
    // it before the counters are read.
    std::thread other(extractAll, std::ref(runs[1]));
    extractAll(runs[0]);
    other.join();
    for (const Run& run : runs) {
        EXPECT_EQ(run.wrong, 0);
        EXPECT_GT(run.extracted, 0);
    }
}
