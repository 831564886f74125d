/*
 * Feeds the OLM engine empty, foreign, truncated, patched and extreme ZIP data, and checks that it
 * opens, scans and extracts without crashing or hanging and keeps whatever it can.
 * ScanAndExtractAll opens the bytes and extracts every offset in every folder index entry. When a
 * fixture layout is given, it also checks each extracted entry's CRC. Recorded collects the
 * offsets of every local header the scan saw, and Indexed collects those that reached the folder
 * index. Tests compare these sets with the layout's offsets. Later tests probe the entry name cap,
 * very deep and very wide folder trees, damaged size fields and XML nesting depth.
 */
#include "EngineTestSupport.h"
#include "EntryClassification.h"
#include "ZipRecords.h"

#include <QFile>
#include <QSet>

namespace {

class BadInput : public EngineTest
{
protected:
    // Opens and scans the bytes, then extracts every indexed entry: each must either fail
    // cleanly or give the entry's data whole. Returns the scanned engine.
    std::unique_ptr<OpenedArchive> ScanAndExtractAll(const QByteArray& bytes, const OlmZipLayout* layout = nullptr)
    {
        auto archive = OpenArchiveBytes(bytes);
        COlmEngine& engine = *archive->engine;
        for (qsizetype i = 0; i < engine.m_folderIndex.Count(); ++i) {
            for (qint64 offset : std::as_const(engine.m_folderIndex.At(i).m_offsets)) {
                // An empty path means extraction failed, which is allowed. A non-empty path must
                // hold the entry's data in full.
                const QString path = engine.ReadEntryAt(PathOf(QStringLiteral("out/")), offset, 1);
                if (path.isEmpty())
                    continue;
                const QByteArray data = ReadWholeFile(path);
                // Each extracted file is deleted once read.
                QFile::remove(path);
                if (const OlmFixtureEntry* entry = Find(layout, offset)) {
                    // The entry's data must end inside the given bytes. In a truncated archive,
                    // any entry whose data was cut must therefore fail to extract rather than come
                    // back.
                    EXPECT_LE(entry->dataOffset + entry->compressedSize, bytes.size()) << entry->name.toStdString();
                    EXPECT_EQ(Crc32(data), entry->crc) << entry->name.toStdString();
                }
            }
        }
        return archive;
    }

    // Linear search by local header offset. It returns null when there is no layout or no match,
    // and the CRC checks are then skipped.
    static const OlmFixtureEntry* Find(const OlmZipLayout* layout, qint64 offset)
    {
        if (!layout)
            return nullptr;
        for (const OlmFixtureEntry& entry : layout->entries) {
            if (entry.localHeaderOffset == offset)
                return &entry;
        }
        return nullptr;
    }

    static QSet<qint64> Recorded(const COlmEngine& engine)
    {
        return QSet<qint64>(engine.m_localHeaderOffsets.cbegin(), engine.m_localHeaderOffsets.cend());
    }
};

// Assembles the 30-byte fixed local header: signature, version 20, flag 0x0800, the given method,
// zeroed time, date and CRC, the same value for both sizes, then the name and extra lengths. The
// patch offsets below (8, 26, 28) follow this layout.
QByteArray LocalHeader(quint16 method, quint32 compressed, quint16 nameLength, quint16 extraLength)
{
    return QByteArray("PK\x03\x04", 4) + Le16(20) + Le16(0x0800) + Le16(method) + Le32(0) + Le32(0) + Le32(compressed) +
           Le32(compressed) + Le16(nameLength) + Le16(extraLength);
}

} // namespace

TEST_F(BadInput, TinyEmptyAndForeignFilesOpenAndIndexNothing)
{
    // 64 KiB of noise from a linear congruential generator seeded with 99, keeping each state's
    // top byte; the fixed seed gives the same bytes on every run.
    QByteArray noise(65536, '\0');
    quint32 state = 99;
    for (char& c : noise) {
        state = state * 1664525u + 1013904223u;
        c = char(state >> 24);
    }
    // Empty data, partial and bare signatures, a 22-byte end record of zeros, repeated text and
    // noise. Each must leave the folder index empty and the tree holding only the root.
    const QByteArray inputs[] = {
        QByteArray(),
        QByteArray("P"),
        QByteArray("PK"),
        QByteArray("PK\x03", 3),
        QByteArray("PK\x03\x04", 4),
        QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'),
        QByteArray("This is a plain text file, not a ZIP archive at all.\n").repeated(50),
        noise,
    };
    for (const QByteArray& input : inputs) {
        auto archive = ScanAndExtractAll(input);
        EXPECT_EQ(archive->engine->m_folderIndex.Count(), 0) << input.size();
        EXPECT_EQ(archive->tree.Count(), 1);
    }
}

TEST_F(BadInput, ImpossibleLengthsAndSizesNeitherCrashNorHang)
{
    const QByteArray name("Local/com.microsoft.__Messages/Inbox/m.xml");
    const QByteArray inputs[] = {
        LocalHeader(0, 10, kMaxEntryNameBytes, 0xFFFF) + name,            // name and extra run past the end
        LocalHeader(8, 0x7FFFFFFF, quint16(name.size()), 0) + name + "x", // deflated size past the end
        LocalHeader(8, 0xFFFFFFFF, quint16(name.size()), 0) + name + "xy",
        LocalHeader(0, 0x80000000, quint16(name.size()), 0) + name + QByteArray(40, 'z'),
        LocalHeader(0, 0xFFFFFFFF, quint16(name.size()), 20) + name + Le16(1) + Le16(16) + QByteArray(16, '\xFF'),
        QByteArray("PK\x01\x02", 4) + QByteArray(24, '\0') + Le16(0xFFFF) + Le16(0xFFFF) + Le16(0xFFFF) +
            QByteArray(100, '\0'),
        QByteArray("PK\x07\x08PK\x07\x08PK\x07\x08", 12),
    };
    for (const QByteArray& input : inputs) {
        auto archive = ScanAndExtractAll(input);
        // Even with impossible fields, a local header at offset 0 is still the first one recorded.
        if (input.startsWith(QByteArray("PK\x03\x04", 4))) {
            EXPECT_EQ(archive->engine->m_localHeaderOffsets.first(), 0);
        }
    }
}

TEST_F(BadInput, TruncatedArchivesIndexEveryHeaderBeforeTheCut)
{
    for (OlmFixtureVariant variant : {OlmFixtureVariant::RealLayout, OlmFixtureVariant::DeflatedWithDescriptors,
                                      OlmFixtureVariant::DeflatedWithSizes}) {
        SCOPED_TRACE(OlmFixtureBuilder::VariantName(variant).toStdString());
        OlmFixtureBuilder builder(OlmFixtureBuilder::OptionsFor(variant));
        const QByteArray whole = builder.Build();
        const OlmZipLayout& layout = builder.Layout();
        // Cuts each variant every 331 bytes, from 1 up to its full size.
        for (qint64 cut = 1; cut < whole.size(); cut += 331) {
            SCOPED_TRACE(cut);
            auto archive = ScanAndExtractAll(whole.left(cut), &layout);
            const QSet<qint64> recorded = Recorded(*archive->engine);
            for (const OlmFixtureEntry& entry : layout.entries) {
                // Only headers whose first 32 bytes survive the cut have to be recorded; headers
                // beyond that may be lost.
                if (entry.localHeaderOffset + 32 <= cut) {
                    EXPECT_TRUE(recorded.contains(entry.localHeaderOffset)) << entry.name.toStdString();
                }
            }
        }
    }
}

TEST_F(BadInput, DamagedHeadersInTheMiddleLoseNoEarlierEntries)
{
    OlmFixtureBuilder builder;
    const QByteArray whole = builder.Build();
    const OlmZipLayout& layout = builder.Layout();
    // Entry 8 takes the damage. Entries before it must survive, and the last entry must be found
    // again.
    const OlmFixtureEntry& victim = layout.entries[8];
    struct Damage
    {
        const char* what;
        qint64 at;
        QByteArray bytes;
    };
    const Damage damages[] = {
        {"impossible ZIP64 size", victim.dataOffset - 8, Le32(0) + Le32(0x40000000)},
        {"huge name length", victim.localHeaderOffset + 26, Le16(0xFFFF)},
        {"huge extra length", victim.localHeaderOffset + 28, Le16(0xFFFF)},
        {"deflated with a size past the end", victim.localHeaderOffset + 8,
         Le16(8) + Le32(0) + Le32(0) + Le32(0x7FFFFFF0)},
        {"signature destroyed", victim.localHeaderOffset, QByteArray("XXXX")},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Each damage is applied to a fresh copy of the whole archive.
        QByteArray bytes = whole;
        Patch(bytes, damage.at, damage.bytes);
        auto archive = ScanAndExtractAll(bytes, nullptr);
        const QSet<qint64> recorded = Recorded(*archive->engine);
        for (const OlmFixtureEntry& entry : layout.entries) {
            if (entry.localHeaderOffset < victim.localHeaderOffset) {
                EXPECT_TRUE(recorded.contains(entry.localHeaderOffset)) << entry.name.toStdString();
            }
        }
        // The slide finds the headers behind the damaged one again.
        EXPECT_TRUE(recorded.contains(layout.entries.last().localHeaderOffset));
    }
}

namespace {

const QString kInboxFolder = QStringLiteral("Local/com.microsoft.__Messages/Inbox/");

// A mail entry name of exactly the byte count, below one folder of a long name.
QString MailNameOfLength(int bytes)
{
    const QString tail = QStringLiteral("/message_00000.xml");
    return kInboxFolder + QString(bytes - kInboxFolder.size() - tail.size(), QLatin1Char('d')) + tail;
}

QSet<qint64> Indexed(const COlmEngine& engine)
{
    QSet<qint64> offsets;
    for (qsizetype i = 0; i < engine.m_folderIndex.Count(); ++i) {
        for (qint64 offset : std::as_const(engine.m_folderIndex.At(i).m_offsets))
            offsets.insert(offset);
    }
    return offsets;
}

} // namespace

TEST_F(BadInput, NamesLongerThanTheCapAreDamageAndTheScanMovesOn)
{
    struct Case
    {
        int nameBytes;
        bool kept;
    };
    // Names of 200 bytes and of exactly the cap are kept; one byte over the cap, or 65535, are
    // dropped. In every case the following entry must still be indexed.
    const Case cases[] = {{200, true}, {kMaxEntryNameBytes, true}, {kMaxEntryNameBytes + 1, false}, {65535, false}};
    const QString next = QStringLiteral("Local/com.microsoft.__Messages/Sent Items/message_00000.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameBytes);
        OlmZipLayout layout;
        const QByteArray bytes = OlmZipWriter::Build(
            {}, {{MailNameOfLength(c.nameBytes), QByteArray("<emails/>")}, {next, QByteArray("<emails/>")}}, &layout);
        auto archive = ScanAndExtractAll(bytes, &layout);
        COlmEngine& engine = *archive->engine;
        const qint64 overlong = layout.entries[0].localHeaderOffset;
        EXPECT_EQ(Recorded(engine).contains(overlong), c.kept);
        EXPECT_EQ(Indexed(engine).contains(overlong), c.kept);
        // Extraction of the overlong entry gives an empty path exactly when the entry was dropped.
        EXPECT_EQ(engine.ReadEntryAt(PathOf(QStringLiteral("out/")), overlong, 1).isEmpty(), !c.kept);
        EXPECT_TRUE(Indexed(engine).contains(layout.entries[1].localHeaderOffset));
    }
}

TEST_F(BadInput, FolderPathsThousandsOfLevelsDeepBuildOneNodePerLevel)
{
    constexpr int kLevels = 2000;
    const QString folder = QStringLiteral("Local/com.microsoft.__Messages/") + QStringLiteral("a/").repeated(kLevels);
    const QByteArray bytes = OlmZipWriter::Build({}, {{folder + QStringLiteral("message_00000.xml"), "<emails/>"},
                                                      {folder + QStringLiteral("message_00001.xml"), "<emails/>"}});
    // 17 is the length of "message_00000.xml", so this asserts that the full name fits under the
    // cap.
    ASSERT_LE(folder.size() + 17, kMaxEntryNameBytes);
    auto archive = OpenArchiveBytes(bytes);
    COlmEngine& engine = *archive->engine;
    ASSERT_EQ(engine.m_folderIndex.Count(), 1);
    const TreeItem key = engine.m_folderIndex.At(0).m_key;
    EXPECT_EQ(engine.m_folderIndex.At(0).Count(), 2);
    // The expected path is lower-cased and separated by backslashes, with
    // "com.microsoft.__Messages" left out.
    EXPECT_EQ(engine.FolderPathOfTreeItem(key), QStringLiteral("local\\") + QStringLiteral("a\\").repeated(kLevels));
    int depth = 0;
    // Walks up from the folder's node, through its parents, until it reaches the root or 0. The
    // 2000 "a" nodes plus "Local" give 2001 steps.
    for (TreeItem item = key; item != archive->root && item != 0; item = archive->tree.Parent(item))
        ++depth;
    EXPECT_EQ(depth, kLevels + 1);
    EXPECT_EQ(archive->tree.Count(), kLevels + 2); // the root, "Local" and one node per level
}

TEST_F(BadInput, ThousandsOfSiblingFoldersGetOneNodeEach)
{
    constexpr int kFolders = 3000;
    QList<OlmZipItem> items;
    // Two rounds give each of the 3000 folders two messages. The second message must reuse the
    // node made by the first, so the counts stay at 3000 entries and 3002 nodes.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kFolders; ++i) {
            items.append({QStringLiteral("Local/com.microsoft.__Messages/F%1/message_%2.xml").arg(i).arg(round),
                          QByteArray("<emails/>")});
        }
    }
    auto archive = OpenArchiveBytes(OlmZipWriter::Build({}, items));
    COlmEngine& engine = *archive->engine;
    EXPECT_EQ(engine.m_folderIndex.Count(), kFolders);
    EXPECT_EQ(archive->tree.Count(), kFolders + 2); // the root, "Local" and one node per folder
    const TreeItem local = archive->tree.FirstChild(archive->root);
    // Inserting "F17" again under "Local" must return the existing node, the same one the
    // lower-cased path lookup finds.
    EXPECT_EQ(engine.InsertFolderNode(QStringLiteral("F17"), local, 0, 0),
              engine.TreeItemOfFolderPath(QStringLiteral("local\\f17\\")));
}

TEST_F(BadInput, SizeFieldsNeverDecideWhatIsAllocated)
{
    OlmZipLayout layout;
    const QByteArray mail =
        QByteArray("<emails><email><OPFMessageCopySubject>s</OPFMessageCopySubject></email></emails>");
    const QByteArray whole = OlmZipWriter::Build(
        {}, {{kInboxFolder + QStringLiteral("message_00000.xml"), mail}, {QStringLiteral("Local/"), {}}}, &layout);
    const OlmFixtureEntry& entry = layout.entries[0];
    // The patches assume the entry's two 8-byte ZIP64 sizes sit in the last 16 bytes before its
    // data. pastTheEnd is one more than the bytes from the data start to the end of the file: with
    // 500 bytes and data at 100, it is 401.
    const qint64 zip64Sizes = entry.dataOffset - 16;
    const qint64 pastTheEnd = whole.size() - entry.dataOffset + 1;
    struct Damage
    {
        const char* what;
        qint64 at;
        QByteArray bytes;
    };
    // Writes a 64-bit value little-endian, as the low 32-bit half followed by the high half.
    const auto le64 = [](quint64 value) -> QByteArray { return Le32(quint32(value)) + Le32(quint32(value >> 32)); };
    const Damage damages[] = {
        {"ZIP64 sizes of 2^62", zip64Sizes, le64(1ull << 62) + le64(1ull << 62)},
        {"ZIP64 sizes of 1 TB", zip64Sizes, le64(1ull << 40) + le64(1ull << 40)},
        {"ZIP64 size one byte past the end", zip64Sizes + 8, le64(quint64(pastTheEnd))},
        {"ZIP64 sizes of all ones", zip64Sizes, le64(~0ull) + le64(~0ull)},
        {"deflated with a 2 GB size", entry.localHeaderOffset + 8, Le16(8) + Le32(0) + Le32(0) + Le32(0x7FFFFFFF)},
        {"no ZIP64 field for the unknown sizes", entry.localHeaderOffset + 28, Le16(0)},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        QByteArray bytes = whole;
        Patch(bytes, damage.at, damage.bytes);
        auto archive = ScanAndExtractAll(bytes, &layout);
        COlmEngine& engine = *archive->engine;
        // Read as an item file: either the entry's own bytes or nothing.
        if (engine.ParseItemAt(COlmEngine::ScratchFolderPath(), entry.localHeaderOffset)) {
            EXPECT_EQ(engine.m_reader.m_strSubject, QStringLiteral("s"));
        }
    }
}

TEST_F(BadInput, ItemFilesNestedDeeperThanTheCapAreNotRead)
{
    // Puts `depth` nested x elements ahead of the subject. Depth 10 must parse, while 300 and
    // 200000 must be refused.
    const auto nested = [](int depth) -> QByteArray {
        return QByteArray("<emails><email>") + QByteArray("<x>").repeated(depth) + QByteArray("</x>").repeated(depth) +
               "<OPFMessageCopySubject>s</OPFMessageCopySubject></email></emails>";
    };
    struct Case
    {
        int depth;
        bool read;
    };
    for (const Case c : {Case{10, true}, Case{300, false}, Case{200000, false}}) {
        SCOPED_TRACE(c.depth);
        const QString name = kInboxFolder + QStringLiteral("message_00000.xml");
        OlmZipLayout layout;
        auto archive = OpenArchiveBytes(OlmZipWriter::Build({}, {{name, nested(c.depth)}}, &layout));
        EXPECT_EQ(archive->engine->ParseItemAt(COlmEngine::ScratchFolderPath(), layout.entries[0].localHeaderOffset),
                  c.read);
    }
}
