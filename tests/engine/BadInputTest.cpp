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
                const QString path = engine.ReadEntryAt(PathOf(QStringLiteral("out/")), offset, 1);
                if (path.isEmpty())
                    continue;
                const QByteArray data = ReadWholeFile(path);
                QFile::remove(path);
                if (const OlmFixtureEntry* entry = Find(layout, offset)) {
                    EXPECT_LE(entry->dataOffset + entry->compressedSize, bytes.size()) << entry->name.toStdString();
                    EXPECT_EQ(Crc32(data), entry->crc) << entry->name.toStdString();
                }
            }
        }
        return archive;
    }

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

QByteArray LocalHeader(quint16 method, quint32 compressed, quint16 nameLength, quint16 extraLength)
{
    return QByteArray("PK\x03\x04", 4) + Le16(20) + Le16(0x0800) + Le16(method) + Le32(0) + Le32(0) + Le32(compressed) +
           Le32(compressed) + Le16(nameLength) + Le16(extraLength);
}

} // namespace

TEST_F(BadInput, TinyEmptyAndForeignFilesOpenAndIndexNothing)
{
    QByteArray noise(65536, '\0');
    quint32 state = 99;
    for (char& c : noise) {
        state = state * 1664525u + 1013904223u;
        c = char(state >> 24);
    }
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
        LocalHeader(0, 10, 0xFFFF, 0xFFFF) + name,                        // name and extra run past the end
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
        for (qint64 cut = 1; cut < whole.size(); cut += 331) {
            SCOPED_TRACE(cut);
            auto archive = ScanAndExtractAll(whole.left(cut), &layout);
            const QSet<qint64> recorded = Recorded(*archive->engine);
            for (const OlmFixtureEntry& entry : layout.entries) {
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

TEST_F(BadInput, EntriesWithOverLongNamesAreNotIndexed)
{
    // Names run to 65535 bytes; one of thousands of levels would make a tree of as many nodes.
    const QString messages = QStringLiteral("Local/com.microsoft.__Messages/");
    const QString atCap =
        messages + QString(kMaxEntryNameBytes - messages.size() - 6, QLatin1Char('a')) + QStringLiteral("/m.xml");
    const QString over = messages + QStringLiteral("b/").repeated(3000) + QStringLiteral("m.xml");
    ASSERT_EQ(atCap.size(), kMaxEntryNameBytes);
    OlmZipLayout layout;
    const QByteArray bytes = OlmZipWriter::Build({}, {{atCap, "<a/>"}, {over, "<b/>"}}, &layout);
    auto archive = ScanAndExtractAll(bytes, &layout);
    COlmEngine& engine = *archive->engine;
    EXPECT_EQ(engine.m_localHeaderOffsets.size(), 2) << "both headers are stepped on";
    ASSERT_EQ(engine.m_folderIndex.Count(), 1);
    EXPECT_EQ(engine.m_folderIndex.At(0).m_offsets, QList<qint64>{layout.entries[0].localHeaderOffset});

    // The kit path files entries by the same rule.
    engine.IndexKitZipEntry(over, 1);
    EXPECT_EQ(engine.m_folderIndex.Count(), 1);
}
