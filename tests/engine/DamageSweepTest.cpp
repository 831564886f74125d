// Archives damaged the way failing disks and full drives damage them: cut off at many points,
// or with one byte changed at many points. After each damage the archive must open without a
// crash or a hang, every entry the damage did not touch must be indexed and extract whole, and
// no extraction may pass off wrong bytes as the entry.

#include "EngineTestSupport.h"
#include "ZipRecords.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <iostream>

namespace {

// The sanitizer build runs every open many times slower: fewer points there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr int kCutFractions = 50;
constexpr int kSpreadFlips = kSanitized ? 40 : 300;
constexpr quint8 kFlipMasks[] = {0xFF, 0x01, 0x80, 0x20, 0x08, 0x04, 0x40};

// One entry's bytes in the file: local header, name, extra field, data and data descriptor.
struct EntrySpan
{
    qint64 start = 0;
    qint64 nameStart = 0;
    qint64 extraStart = 0;
    qint64 dataStart = 0;
    qint64 dataEnd = 0;
    qint64 end = 0;

    explicit EntrySpan(const OlmFixtureEntry& entry)
        : start(entry.localHeaderOffset), nameStart(start + kZipLocalHeaderSize),
          extraStart(nameStart + entry.name.toUtf8().size()), dataStart(entry.dataOffset),
          dataEnd(entry.dataOffset + entry.compressedSize),
          end(entry.descriptorOffset >= 0 ? entry.descriptorOffset + kZipDataDescriptorSize : dataEnd)
    {
    }

    bool Holds(qint64 offset) const { return offset >= start && offset < end; }
};

// Where to damage inside an entry: its header fields, its name, its extra field, its data and its
// data descriptor (first, middle and last bytes of each part).
QList<qint64> PointsInside(const EntrySpan& span, bool cut)
{
    QList<qint64> points;
    const auto addPart = [&](qint64 from, qint64 to) {
        if (to > from)
            points << from << (from + to) / 2 << to - 1;
    };
    if (cut) {
        points << span.start + 10 << (span.nameStart + span.extraStart) / 2;
        if (span.dataStart > span.extraStart)
            points << (span.extraStart + span.dataStart) / 2;
        if (span.dataEnd > span.dataStart)
            points << (span.dataStart + span.dataEnd) / 2;
        if (span.end > span.dataEnd)
            points << span.dataEnd + 6;
        return points;
    }
    // Signature, version, flags, method, time, CRC, both sizes, both lengths.
    const QList<qint64> fields =
        kSanitized ? QList<qint64>{0, 3, 6, 8, 14, 18, 22, 26, 28}
                   : QList<qint64>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 14, 17, 18, 20, 21, 22, 25, 26, 27, 28, 29};
    for (qint64 field : fields)
        points << span.start + field;
    addPart(span.nameStart, span.extraStart);
    // The ZIP64 field: id, length, the low and high bytes of both sizes.
    for (qint64 at : {0, 2, 4, 11, 12, 19}) {
        if (span.extraStart + at < span.dataStart)
            points << span.extraStart + at;
    }
    addPart(span.dataStart, span.dataEnd);
    for (qint64 at : {0, 4, 8, 12}) {
        if (span.dataEnd + at < span.end)
            points << span.dataEnd + at;
    }
    return points;
}

// Entries worth damaging: the first mail file, an attachment whose data holds every ZIP
// signature, an entry from the middle, an address book and the last file.
QList<const OlmFixtureEntry*> ChosenEntries(const OlmZipLayout& layout)
{
    QList<const OlmFixtureEntry*> chosen;
    const auto pick = [&](const OlmFixtureEntry* entry) {
        if (entry && !chosen.contains(entry))
            chosen.append(entry);
    };
    const auto firstWith = [&](const QString& part) -> const OlmFixtureEntry* {
        for (const OlmFixtureEntry& entry : layout.entries) {
            if (entry.name.contains(part))
                return &entry;
        }
        return nullptr;
    };
    pick(firstWith(QStringLiteral("message_00000.xml")));
    pick(firstWith(QStringLiteral("_0000")));
    pick(&layout.entries[layout.entries.size() / 2]);
    pick(firstWith(QStringLiteral("Local/Address Book/Contacts.xml")));
    for (qsizetype i = layout.entries.size() - 1; i >= 0; --i) {
        if (!layout.entries[i].isDirectory) {
            pick(&layout.entries[i]);
            break;
        }
    }
    return chosen;
}

// A pump that never asks to stop and counts its calls: every call of the scan moves on by at
// least one byte, so a count far beyond the file size is a hang.
struct CountingPump
{
    qint64 calls = 0;
};

struct SweepFigures
{
    int cuts = 0;
    int flips = 0;
    qint64 expected = 0;
    qint64 recovered = 0;        // expected entries that came back whole
    qint64 damagedRecovered = 0; // entries the damage touched that still came back whole

    SweepFigures& operator+=(const SweepFigures& other)
    {
        cuts += other.cuts;
        flips += other.flips;
        expected += other.expected;
        recovered += other.recovered;
        damagedRecovered += other.damagedRecovered;
        return *this;
    }
};

class DamageSweep : public EngineTest
{
protected:
    void Sweep(OlmFixtureVariant variant, SweepFigures& figures);

private:
    // Opens and scans the damaged bytes, extracts every indexed entry and checks what came out;
    // returns the offsets of the layout entries that came back whole.
    QSet<qint64> OpenAndExtractAll(const QByteArray& bytes);
    void CheckPoint(const QByteArray& bytes, const std::function<bool(const EntrySpan&)>& untouched,
                    SweepFigures& figures);

    QString OutFolder() const { return PathOf(QStringLiteral("out/")); }

    QHash<qint64, const OlmFixtureEntry*> m_entries; // layout entries by local-header offset
    QList<const OlmFixtureEntry*> m_indexedWhole;    // entries the undamaged archive indexes
};

QSet<qint64> DamageSweep::OpenAndExtractAll(const QByteArray& bytes)
{
    QSet<qint64> whole;
    OpenedArchive archive(PathOf(QStringLiteral("work/")));
    CountingPump pump;
    archive.engine->Hooks().stop = [&pump] {
        ++pump.calls;
        return false;
    };
    EXPECT_TRUE(archive.Open(WriteFile(QStringLiteral("damaged.olm"), bytes)));
    EXPECT_TRUE(archive.Scan());
    EXPECT_LE(pump.calls, 2 * bytes.size() + 100);
    COlmEngine& engine = *archive.engine;
    for (qsizetype i = 0; i < engine.m_folderIndex.Count(); ++i) {
        for (qint64 offset : std::as_const(engine.m_folderIndex.At(i).m_offsets)) {
            const QString path = engine.ReadEntryAt(OutFolder(), offset, COlmEngine::kExtractEntry);
            if (path.isEmpty())
                continue;
            const QByteArray data = ReadWholeFile(path);
            QFile::remove(path);
            const OlmFixtureEntry* entry = m_entries.value(offset);
            if (!entry)
                continue; // a header found inside data: its bytes have no true value to compare
            // An extraction that succeeds must give the entry's own bytes.
            EXPECT_EQ(Crc32(data), entry->crc) << entry->name.toStdString();
            EXPECT_EQ(data.size(), entry->uncompressedSize) << entry->name.toStdString();
            if (Crc32(data) == entry->crc && data.size() == entry->uncompressedSize)
                whole.insert(offset);
        }
    }
    // A failed extraction leaves nothing behind.
    EXPECT_TRUE(QDir(OutFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    return whole;
}

void DamageSweep::CheckPoint(const QByteArray& bytes, const std::function<bool(const EntrySpan&)>& untouched,
                             SweepFigures& figures)
{
    const QSet<qint64> whole = OpenAndExtractAll(bytes);
    for (const OlmFixtureEntry* entry : std::as_const(m_indexedWhole)) {
        const bool expected = untouched(EntrySpan(*entry));
        const bool recovered = whole.contains(entry->localHeaderOffset);
        if (expected) {
            ++figures.expected;
            figures.recovered += recovered ? 1 : 0;
            EXPECT_TRUE(recovered) << entry->name.toStdString();
        } else {
            figures.damagedRecovered += recovered ? 1 : 0;
        }
    }
}

void DamageSweep::Sweep(OlmFixtureVariant variant, SweepFigures& figures)
{
    OlmFixtureBuilder builder(OlmFixtureBuilder::OptionsFor(variant));
    const QByteArray intact = builder.Build();
    const OlmZipLayout& layout = builder.Layout();
    m_entries.clear();
    for (const OlmFixtureEntry& entry : layout.entries)
        m_entries.insert(entry.localHeaderOffset, &entry);

    // What the undamaged archive gives: every indexed entry extracts whole.
    m_indexedWhole.clear();
    const QSet<qint64> intactWhole = OpenAndExtractAll(intact);
    for (const OlmFixtureEntry& entry : layout.entries) {
        if (intactWhole.contains(entry.localHeaderOffset))
            m_indexedWhole.append(&entry);
    }
    ASSERT_GT(m_indexedWhole.size(), 20);

    const QList<const OlmFixtureEntry*> chosen = ChosenEntries(layout);
    const qint64 size = intact.size();

    QList<qint64> cuts;
    for (int k = 0; k < kCutFractions; ++k)
        cuts << size * k / kCutFractions;
    for (const OlmFixtureEntry* entry : chosen)
        cuts << PointsInside(EntrySpan(*entry), true);
    for (qint64 cut : std::as_const(cuts)) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        CheckPoint(
            intact.left(cut), [cut](const EntrySpan& span) { return span.end <= cut; }, figures);
        ++figures.cuts;
        if (HasFatalFailure())
            return;
    }

    // Spread points rotate through the masks; points inside the chosen entries have every bit
    // changed, and outside the sanitizer build one single bit more.
    QList<std::pair<qint64, quint8>> flips;
    const qsizetype masks = qsizetype(std::size(kFlipMasks));
    for (int k = 0; k < kSpreadFlips; ++k)
        flips.append({(size * k / kSpreadFlips + k % 7) % size, kFlipMasks[k % masks]});
    for (const OlmFixtureEntry* entry : chosen) {
        for (qint64 at : PointsInside(EntrySpan(*entry), false)) {
            flips.append({at, 0xFF});
            if (!kSanitized)
                flips.append({at, kFlipMasks[1 + flips.size() % (masks - 1)]});
        }
    }
    for (const auto& flip : std::as_const(flips)) {
        const auto at = flip.first;
        const auto mask = flip.second;
        SCOPED_TRACE("byte " + std::to_string(at) + " flipped with " + std::to_string(mask));
        QByteArray damaged = intact;
        damaged[at] = char(quint8(damaged[at]) ^ mask);
        CheckPoint(
            damaged, [at](const EntrySpan& span) { return !span.Holds(at); }, figures);
        ++figures.flips;
        if (HasFatalFailure())
            return;
    }
}

} // namespace

TEST_F(DamageSweep, CutsAndFlippedBytesLoseOnlyTheEntriesTheyTouch)
{
    SweepFigures total;
    for (OlmFixtureVariant variant : {OlmFixtureVariant::RealLayout, OlmFixtureVariant::DeflatedWithSizes,
                                      OlmFixtureVariant::DeflatedWithDescriptors}) {
        const std::string name = OlmFixtureBuilder::VariantName(variant).toStdString();
        SCOPED_TRACE(name);
        SweepFigures figures;
        Sweep(variant, figures);
        std::cout << "damage sweep " << name << ": cuts " << figures.cuts << ", flips " << figures.flips
                  << ", entries expected " << figures.expected << ", recovered " << figures.recovered << " (and "
                  << figures.damagedRecovered << " touched entries recovered whole)" << std::endl;
        RecordProperty(name + "_cuts", figures.cuts);
        RecordProperty(name + "_flips", figures.flips);
        RecordProperty(name + "_expected", int(figures.expected));
        RecordProperty(name + "_recovered", int(figures.recovered));
        total += figures;
    }
    std::cout << "damage sweep total: cuts " << total.cuts << ", flips " << total.flips << ", entries expected "
              << total.expected << ", recovered " << total.recovered << std::endl;
}
