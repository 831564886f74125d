/*
 * Checks the signature scan that walks an OLM archive's raw bytes for ZIP local headers and data
 * descriptors. ScanRecords fills m_localHeaderOffsets and m_descriptorOffsets; StepZipRecord
 * decides from one record's bytes whether the walk may jump to a known next position or must slide
 * on; IsDamaged and RecoveredEntryCount judge the archive from what was found; Scan runs the scan
 * and then an index pass that fills m_folderIndex and reports progress. Fixtures come from
 * OlmFixtureBuilder variants or bytes built by hand, and found offsets are compared with the
 * layout the builder records.
 */
#include "EngineTestSupport.h"
#include "EntryClassification.h"
#include "ZipRecords.h"

#include <QList>

namespace {

class SignatureScan : public EngineTest
{
protected:
    // Opens with false as OpenArchiveBytes's second argument, unlike the tests that call
    // OpenArchiveBytes directly.
    std::unique_ptr<OpenedArchive> OpenBytes(const QByteArray& bytes) { return OpenArchiveBytes(bytes, false); }
};

// The layout's local header offsets that start before end, in layout order; passing the file size
// keeps each header the bytes hold.
QList<qint64> HeadersBefore(const OlmZipLayout& layout, qint64 end)
{
    QList<qint64> offsets;
    for (const OlmFixtureEntry& entry : layout.entries) {
        if (entry.localHeaderOffset < end)
            offsets.append(entry.localHeaderOffset);
    }
    return offsets;
}

// The same for data descriptors; an entry without one has a negative descriptorOffset and is left
// out.
QList<qint64> DescriptorsBefore(const OlmZipLayout& layout, qint64 end)
{
    QList<qint64> offsets;
    for (const OlmFixtureEntry& entry : layout.entries) {
        if (entry.descriptorOffset >= 0 && entry.descriptorOffset < end)
            offsets.append(entry.descriptorOffset);
    }
    return offsets;
}

// Builds a local header: signature, version 45, flags, method, zero time, date and CRC, the two
// sizes, the name and extra lengths, then name and extra. Its fixed part is 30 bytes, so the
// compressed size sits at 18, the name length at 26 and the extra length at 28, the offsets the
// damage cases below patch.
QByteArray StoredHeader(quint16 method, quint32 compressed, quint32 uncompressed, const QByteArray& name,
                        const QByteArray& extra)
{
    return QByteArray("PK\x03\x04", 4) + Le16(45) + Le16(0x0800) + Le16(method) + Le16(0) + Le16(0) + Le32(0) +
           Le32(compressed) + Le32(uncompressed) + Le16(quint16(name.size())) + Le16(quint16(extra.size())) + name +
           extra;
}

// A ZIP64 extra field: id 1, length 16, then the 64-bit uncompressed and compressed sizes, 20
// bytes in all.
QByteArray Zip64(quint64 uncompressed, quint64 compressed)
{
    return Le16(1) + Le16(16) + Le32(quint32(uncompressed)) + Le32(quint32(uncompressed >> 32)) +
           Le32(quint32(compressed)) + Le32(quint32(compressed >> 32));
}

} // namespace

// Every variant, damaged ones included, yields exactly the header and descriptor offsets the
// builder wrote inside the file.
TEST_F(SignatureScan, FindsEveryLocalHeaderAndDescriptorOfEveryVariant)
{
    for (OlmFixtureVariant variant : OlmFixtureBuilder::AllVariants()) {
        SCOPED_TRACE(OlmFixtureBuilder::VariantName(variant).toStdString());
        OlmFixtureBuilder builder(OlmFixtureBuilder::OptionsFor(variant));
        const QByteArray bytes = builder.Build();
        auto archive = OpenBytes(bytes);
        EXPECT_TRUE(archive->engine->ScanRecords());
        EXPECT_EQ(archive->engine->m_localHeaderOffsets, HeadersBefore(builder.Layout(), bytes.size()));
        EXPECT_EQ(archive->engine->m_descriptorOffsets, DescriptorsBefore(builder.Layout(), bytes.size()));
    }
}

TEST_F(SignatureScan, TellsDamagedVariantsFromWholeOnes)
{
    const struct
    {
        OlmFixtureVariant variant;
        bool damaged;
    } cases[] = {
        {OlmFixtureVariant::RealLayout, false},
        {OlmFixtureVariant::DeflatedWithSizes, false},
        {OlmFixtureVariant::DeflatedWithDescriptors, false},
        {OlmFixtureVariant::ZipAttachment, false},
        // Only the end records point wrong; every entry is where it was written.
        {OlmFixtureVariant::DamagedZip64Locator, false},
        {OlmFixtureVariant::CentralCutOff, true},
        {OlmFixtureVariant::CentralMissing, true},
        {OlmFixtureVariant::Truncated, true},
        {OlmFixtureVariant::GarbageBetweenEntries, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(OlmFixtureBuilder::VariantName(c.variant).toStdString());
        OlmFixtureBuilder builder(OlmFixtureBuilder::OptionsFor(c.variant));
        const QByteArray bytes = builder.Build();
        auto archive = OpenArchiveBytes(bytes);
        const COlmEngine& engine = *archive->engine;
        EXPECT_EQ(engine.IsDamaged(), c.damaged);
        EXPECT_TRUE(engine.HasOlmEntries());
        // Recovered: the filed entries whose data the file holds whole.
        qint64 whole = 0;
        for (const OlmFixtureEntry& entry : builder.Layout().entries) {
            const bool filed = ClassifyEntryName(entry.name).indexed;
            whole += filed && entry.dataOffset + entry.compressedSize <= bytes.size() ? 1 : 0;
        }
        EXPECT_EQ(engine.RecoveredEntryCount(), whole);
    }
}

TEST_F(SignatureScan, FilesWithoutArchiveEntriesHaveNone)
{
    // A fixed byte pattern, (i * 7919 + 13) % 251 for each index, so the bytes vary yet are the
    // same on every run.
    QByteArray random(4096, Qt::Uninitialized);
    for (qsizetype i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    const QByteArray foreignZip = OlmZipWriter::Build({}, {{QStringLiteral("docs/readme.txt"), "hello"}});
    // Empty bytes, a bare "PK", the pattern and a ZIP holding only docs/readme.txt all give no OLM
    // entries and nothing recovered.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("PK"), random, foreignZip}) {
        auto archive = OpenArchiveBytes(bytes);
        EXPECT_FALSE(archive->engine->HasOlmEntries());
        EXPECT_EQ(archive->engine->RecoveredEntryCount(), 0);
    }
}

TEST_F(SignatureScan, StepRuleByRecordKind)
{
    // A file large enough for every size below, so only the record decides.
    auto archive = OpenBytes(QByteArray(10000, '\0'));
    COlmEngine& engine = *archive->engine;
    const QByteArray name("dir/entry.bin");
    const qint64 p = 100;
    // 30 fixed header bytes plus the 13-byte name put the data at 143 when the header is at 100.
    const qint64 dataStart = p + 30 + name.size();
    struct Case
    {
        const char* what;
        QByteArray window;
        bool steps;
        qint64 next;
    };
    // From 143, a stored entry jumps its 20-byte ZIP64 field plus 700 data bytes to 863; with a
    // 12-byte other field it uses the 32-bit size, 143 + 12 + 300 = 455; a deflated entry with
    // size 50 lands at 193. A central header steps its 46 fixed bytes plus name, extra and comment
    // lengths 10 + 20 + 5. Sizes found only outside a ZIP64 field, sizes past the 10000-byte file,
    // a zero-size stored entry, an end record and a three-byte window give no step.
    const Case cases[] = {
        {"stored, ZIP64 field", StoredHeader(0, 0xFFFFFFFF, 0xFFFFFFFF, name, Zip64(700, 700)), true,
         dataStart + 20 + 700},
        // Without a ZIP64 field the bytes after the extra field's header are no size.
        {"stored, 32-bit size", StoredHeader(0, 300, 300, name, Le16(0x5455) + Le16(8) + Le32(5000) + Le32(0)), true,
         dataStart + 12 + 300},
        {"stored, other field and unknown size",
         StoredHeader(0, 0xFFFFFFFF, 0xFFFFFFFF, name, Le16(0x5455) + Le16(16) + Zip64(40, 40).mid(4)), false, 0},
        {"stored, ZIP64 size beyond the file", StoredHeader(0, 0xFFFFFFFF, 0xFFFFFFFF, name, Zip64(1, 20000)), false,
         0},
        {"stored, size 0 (folder)", StoredHeader(0, 0, 0, name + '/', QByteArray()), false, 0},
        {"stored, 32-bit size beyond the file", StoredHeader(0, 9990, 9990, name, QByteArray()), false, 0},
        {"deflated with size", StoredHeader(8, 50, 90, name, QByteArray()), true, dataStart + 50},
        {"deflated, size in descriptor", StoredHeader(8, 0, 0, name, QByteArray()), true, dataStart},
        {"deflated, ZIP64 size", StoredHeader(8, 0xFFFFFFFF, 0xFFFFFFFF, name, Zip64(90, 50)), true, dataStart + 20},
        {"data descriptor", QByteArray("PK\x07\x08", 4) + Le32(1) + Le32(2) + Le32(3), true, p + 12},
        {"central header",
         QByteArray("PK\x01\x02", 4) + QByteArray(24, '\0') + Le16(10) + Le16(20) + Le16(5) + QByteArray(12, '\0'),
         true, p + 46 + 35},
        {"end record", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'), false, 0},
        {"three bytes", QByteArray("PK\x03", 3), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each local header window is recorded whether or not the walk can step past it; other
        // records add no header offset.
        const qsizetype headersBefore = engine.m_localHeaderOffsets.size();
        qint64 next = -1;
        // A deflated entry whose size is in a descriptor or only in a ZIP64 field steps just to
        // its data start, extra field included, and slides on from there.
        EXPECT_EQ(engine.StepZipRecord(c.window.constData(), c.window.size(), p, next), c.steps);
        if (c.steps) {
            EXPECT_EQ(next, c.next);
        }
        const bool isLocal = c.window.startsWith(QByteArray("PK\x03\x04", 4));
        EXPECT_EQ(engine.m_localHeaderOffsets.size(), headersBefore + (isLocal ? 1 : 0));
    }
    // Only the data descriptor case records a descriptor offset, at p.
    EXPECT_EQ(engine.m_descriptorOffsets, QList<qint64>{p});
}

TEST_F(SignatureScan, StoredEntryWithoutZip64FieldIsSteppedByItsOwnSize)
{
    // Its first data bytes read as a small 64-bit number: taking them as the size would land
    // inside the data, on the fake header, and lose the real one after it.
    QByteArray fake = StoredHeader(0, 0, 0, "x", QByteArray());
    // The data begins with eight bytes that read as the 64-bit number 40, and 8 + 32 bytes in, at
    // exactly data offset 40, sits the fake header.
    QByteArray data = Le32(40) + Le32(0) + QByteArray(32, 'd') + fake + QByteArray(20, 'd');
    // The real first header has a 5-byte name and a 4-byte extra field of id 0xCAFE with zero
    // length, so no ZIP64 field gives a size and only the 32-bit size of the whole data may be
    // used.
    QByteArray first = QByteArray("PK\x03\x04", 4) + Le16(10) + Le16(0x0800) + Le16(0) + Le32(0) + Le32(Crc32(data)) +
                       Le32(quint32(data.size())) + Le32(quint32(data.size())) + Le16(5) + Le16(4) + "a.bin" +
                       Le16(0xCAFE) + Le16(0);
    const QByteArray second = StoredHeader(0, 3, 3, "b.bin", QByteArray()) + "xyz";
    auto archive = OpenBytes(first + data + second + QByteArray(8, '\0'));
    archive->engine->ScanRecords();
    // Only the real headers: at 0 and right after the first entry's data; the fake one inside the
    // data must not appear.
    EXPECT_EQ(archive->engine->m_localHeaderOffsets, (QList<qint64>{0, first.size() + data.size()}));
}

TEST_F(SignatureScan, NamesLongerThanTheWindowAreSteppedExactly)
{
    OlmZipLayout layout;
    // A name of over 600 characters, and data that starts like a local header: the scan must step
    // over the name by its length and over the data by its size.
    const QString longName = QStringLiteral("Local/com.microsoft.__Messages/") + QString(600, QLatin1Char('n')) +
                             QStringLiteral("/message_00000.xml");
    const QByteArray data = QByteArray("PK\x03\x04", 4) + QByteArray(100, 'z'); // a header-like start inside the data
    const QByteArray bytes = OlmZipWriter::Build({}, {{longName, data}, {QStringLiteral("Local/Notes/"), {}}}, &layout);
    auto archive = OpenBytes(bytes);
    archive->engine->ScanRecords();
    EXPECT_EQ(archive->engine->m_localHeaderOffsets, HeadersBefore(layout, bytes.size()));
}

TEST_F(SignatureScan, SlidesThroughDeflatedDataInBlocksWithFewPumpCalls)
{
    OlmZipOptions options;
    options.style = OlmZipStyle::DeflatedWithDescriptors;
    options.compressionLevel = 0; // stored deflate blocks keep the data's size
    // 4 MiB of lowercase letters from a linear congruential generator; no byte is 'P', so the data
    // holds no signature and the scan must slide through all of it to find the descriptor after
    // it.
    QByteArray noise(4 << 20, '\0');
    quint32 state = 12345;
    for (char& c : noise) {
        state = state * 1103515245u + 12345u;
        c = char('a' + (state >> 16) % 26); // holds no signature
    }
    OlmZipLayout layout;
    const QByteArray bytes = OlmZipWriter::Build(
        options, {{QStringLiteral("Local/com.microsoft.__Messages/Inbox/com.microsoft.__Attachments/big"), noise}},
        &layout);
    auto archive = OpenBytes(bytes);
    StopAtCall neverStop{0, 1 << 30};
    neverStop.Attach(*archive->engine);
    EXPECT_TRUE(archive->engine->ScanRecords());
    EXPECT_EQ(archive->engine->m_descriptorOffsets, QList<qint64>{layout.entries[0].descriptorOffset});
    // StopAtCall counts the engine's calls; fewer than 200 for 4 MiB shows the data is slid
    // through in blocks.
    EXPECT_LT(neverStop.calls, 200); // per byte it would be millions

    // A stop asked for while sliding ends the scan there.
    auto stopped = OpenBytes(bytes);
    StopAtCall stopSoon{0, 3};
    stopSoon.Attach(*stopped->engine);
    // The scan returns false and, stopped inside the data, has recorded no descriptor.
    EXPECT_FALSE(stopped->engine->ScanRecords());
    EXPECT_TRUE(stopped->engine->m_descriptorOffsets.isEmpty());
}

TEST_F(SignatureScan, StopEndsTheScanAndNothingIsIndexed)
{
    auto archive = OpenBytes(OlmFixtureBuilder().Build());
    StopAtCall stop{0, 5};
    stop.Attach(*archive->engine);
    EXPECT_FALSE(archive->Scan());
    // The stopped scan keeps the five headers it had found, indexes no folder and leaves the tree
    // at a count of 1.
    EXPECT_EQ(archive->engine->m_localHeaderOffsets.size(), 5);
    EXPECT_EQ(archive->engine->m_folderIndex.Count(), 0);
    EXPECT_EQ(archive->tree.Count(), 1);
}

TEST_F(SignatureScan, ReportsProgressOfTheScanAndThenOfTheIndexPass)
{
    auto archive = OpenBytes(OlmFixtureBuilder().Build());
    EXPECT_TRUE(archive->Scan());
    const std::vector<int>& positions = archive->progress.Positions();
    // The index pass restarts at 0; searching from the second position skips the scan's own
    // starting 0. Both passes must rise, the scan reaching at least 99 before the restart, and the
    // last report is 100.
    const auto indexStart = std::find(positions.begin() + 1, positions.end(), 0);
    ASSERT_NE(indexStart, positions.end());
    EXPECT_TRUE(std::is_sorted(positions.begin(), indexStart));
    EXPECT_GE(*(indexStart - 1), 99);
    EXPECT_TRUE(std::is_sorted(indexStart, positions.end()));
    EXPECT_EQ(positions.back(), 100);
}

TEST_F(SignatureScan, ASecondScanAppendsTheSameOffsetsAgain)
{
    auto archive = OpenBytes(OlmFixtureBuilder().Build());
    archive->Scan();
    const QList<qint64> once = archive->engine->m_localHeaderOffsets;
    const qsizetype inboxEntries = archive->engine->m_folderIndex.At(1).Count();
    const qsizetype folders = archive->engine->m_folderPaths.size();
    archive->Scan();
    EXPECT_EQ(archive->engine->m_localHeaderOffsets, once + once);
    // The second index pass walks the whole list again, the first scan's offsets included.
    EXPECT_EQ(archive->engine->m_folderIndex.At(1).Count(), 3 * inboxEntries);
    EXPECT_EQ(archive->engine->m_folderPaths.size(), folders);
}

TEST_F(SignatureScan, ADamagedSizeOrLengthSkipsNoOtherHeader)
{
    struct Damage
    {
        const char* what;
        OlmFixtureVariant variant;
        const char* entry;
        // A negative offset reaches back from the entry's data start instead of forward from its
        // header.
        qint64 at; // from the entry's local header; negative: from its data
        QByteArray bytes;
        bool add; // the bytes are added to the little-endian value there, else they replace it
        // The walk tells: the damage costs the entry. A stored size that cannot be true is no
        // step at all, and the entry's data still extracts whole up to the next entry.
        bool told = true;
    };
    // 28 is the extra length and 26 the name length in the local header, 18 its compressed size;
    // -8 patches the last eight bytes before the data. The third case writes 0x100 into the upper
    // half, a size of 2^40, past the end of the file.
    const Damage damages[] = {
        {"extra length one too long", OlmFixtureVariant::RealLayout, "Inbox/message_00000.xml", 28, Le16(1), true},
        {"ZIP64 size 128 too large", OlmFixtureVariant::RealLayout, "Inbox/message_00000.xml", -8, Le16(128), true},
        {"ZIP64 size past the end, data with signatures", OlmFixtureVariant::RealLayout, "_0000", -8,
         Le32(0) + Le32(0x100), false, false},
        {"deflated size 300 too large", OlmFixtureVariant::DeflatedWithSizes, "Sent Items/message_00000.xml", 18,
         Le16(300), true},
        {"name length 2048 too long, size in a descriptor", OlmFixtureVariant::DeflatedWithDescriptors,
         "Local/Address Book/Contacts.xml", 26, Le16(0x800), true},
        // Here the header's end lands right on a later header.
        {"name length 2048 too long, landing on a header", OlmFixtureVariant::DeflatedWithDescriptors,
         "Deleted Items/message_00000.xml", 26, Le16(0x800), true},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        OlmFixtureBuilder builder(OlmFixtureBuilder::OptionsFor(damage.variant));
        QByteArray bytes = builder.Build();
        const OlmFixtureEntry* victim = nullptr;
        for (const OlmFixtureEntry& entry : builder.Layout().entries) {
            if (!victim && entry.name.contains(QLatin1String(damage.entry)))
                victim = &entry;
        }
        ASSERT_NE(victim, nullptr);
        const qint64 at = damage.at >= 0 ? victim->localHeaderOffset + damage.at : victim->dataOffset + damage.at;
        QByteArray value = damage.bytes;
        if (damage.add) {
            // Adds the little-endian 16-bit value found there and the damage value, keeping the
            // low 16 bits; the 31-character name "Local/Address Book/Contacts.xml" gets length 31
            // + 2048 = 2079.
            const quint16 sum = quint16(ReadLe16(bytes.constData() + at) + ReadLe16(damage.bytes.constData()));
            value = Le16(sum);
        }
        Patch(bytes, at, value);
        auto archive = OpenBytes(bytes);
        EXPECT_TRUE(archive->engine->ScanRecords());
        QList<qint64> expected = HeadersBefore(builder.Layout(), bytes.size());
        QList<qint64> recorded = archive->engine->m_localHeaderOffsets;
        // What the scan finds inside the damaged entry is its own affair.
        const qint64 end = victim->dataOffset + victim->compressedSize;
        // Offsets strictly after the victim's header and before the end of its data are dropped
        // from both lists; the victim's own header and every header after its data must still
        // match.
        const auto inVictim = [&](qint64 offset) { return offset > victim->localHeaderOffset && offset < end; };
        recorded.removeIf(inVictim);
        expected.removeIf(inVictim);
        EXPECT_EQ(recorded, expected);
        EXPECT_EQ(archive->engine->IsDamaged(), damage.told);
    }

    // Data slid through (its size is unknown) holds a central header whose lengths reach past
    // the end of the file: stepping there would end the walk.
    const QByteArray data = QByteArray(100, 'd') + QByteArray("PK\x01\x02", 4) + QByteArray(24, '\0') + Le16(0xFFFF) +
                            Le16(0xFFFF) + Le16(0xFFFF) + QByteArray(200, 'd');
    OlmZipLayout layout;
    QByteArray bytes = OlmZipWriter::Build({},
                                           {{QStringLiteral("Local/com.microsoft.__Messages/Inbox/m.xml"), data},
                                            {QStringLiteral("Local/Notes/Notes.xml"), QByteArray("<notes/>")}},
                                           &layout);
    // Overwrites the four bytes just before the first entry's data with 0x100; the walk must still
    // reach the second entry's header beyond the fake central header, whose 0xFFFF lengths add up
    // to more than the file holds.
    Patch(bytes, layout.entries[0].dataOffset - 4, Le32(0x100));
    auto archive = OpenBytes(bytes);
    archive->engine->ScanRecords();
    EXPECT_TRUE(archive->engine->m_localHeaderOffsets.contains(layout.entries[1].localHeaderOffset));
}
