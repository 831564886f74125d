/*
 * Tests CKitZip on archives built by OlmFixtureBuilder and OlmZipWriter. Each builder returns a
 * layout with the names, kinds, CRCs and offsets to check against. Each archive goes to a new
 * numbered file, and every extraction goes to one output path whose CRC-32 is compared. The cases
 * cover the central-directory walk, damaged data, a missing central directory, and names or sizes
 * the reader refuses.
 */
#include "CKitZip.h"

#include "OlmFixtureBuilder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zlib.h>

namespace {

class KitZip : public ::testing::Test
{
protected:
    QString Write(const QByteArray& bytes)
    {
        // The counter gives every archive a new file name, so reopening one CKitZip on a new
        // archive never reuses an earlier path.
        const QString path = m_dir.filePath(QStringLiteral("archive%1.olm").arg(++m_count));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static quint32 FileCrc(const QString& path)
    {
        QFile file(path);
        const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // This is CRC-32 seeded with 0, the checksum zip entries carry, so it can be compared with
        // the layout's crc; an unreadable file gives the CRC of no bytes.
        return quint32(crc32_z(0, reinterpret_cast<const Bytef*>(data.constData()), size_t(data.size())));
    }

    QString Out() const { return m_dir.filePath(QStringLiteral("out")); }

    QTemporaryDir m_dir;
    int m_count = 0;
};

} // namespace

TEST_F(KitZip, WalksTheCentralDirectoryAndExtractsFilesThatRealArchivesMarkAsFolders)
{
    for (OlmFixtureVariant variant : {OlmFixtureVariant::RealLayout, OlmFixtureVariant::DeflatedWithDescriptors}) {
        SCOPED_TRACE(OlmFixtureBuilder::VariantName(variant).toStdString());
        OlmFixtureBuilder builder(OlmFixtureBuilder::OptionsFor(variant));
        CKitZip zip;
        ASSERT_TRUE(zip.OpenZip(Write(builder.Build())));
        const QList<OlmFixtureEntry>& entries = builder.Layout().entries;
        ASSERT_EQ(zip.NumEntries(), entries.size());

        int walked = 0;
        // The walk follows NextEntry from the first entry while counting, so indexes must run 0,
        // 1, 2 in layout order and stop after the last entry.
        for (auto entry = zip.FirstEntry(); entry; entry = zip.NextEntry(*entry), ++walked) {
            const OlmFixtureEntry& expected = entries[walked];
            EXPECT_EQ(entry->EntryIndex(), walked);
            EXPECT_EQ(entry->FileName(), expected.name); // UTF-8 names stay whole
            EXPECT_EQ(entry->IsDirectory(), expected.isDirectory);
        }
        EXPECT_EQ(walked, entries.size());

        // Every entry carries the attributes of a Unix folder; the files extract as files.
        for (qsizetype i = entries.size() - 1; i >= 0; --i) {
            // Going backwards by index shows that GetEntryByIndex does not depend on walk order;
            // every file goes to the same Out path, so each CRC is read right after its own
            // extraction.
            const bool extracted = zip.GetEntryByIndex(int(i))->ExtractToFile(Out());
            EXPECT_EQ(extracted, !entries[i].isDirectory) << entries[i].name.toStdString();
            if (extracted) {
                EXPECT_EQ(FileCrc(Out()), entries[i].crc) << entries[i].name.toStdString();
            }
        }
        // One past the last index gives no entry.
        EXPECT_EQ(zip.GetEntryByIndex(int(entries.size())), nullptr);
    }
}

TEST_F(KitZip, DamagedDataLeavesNoFileAndAnArchiveWithoutCentralDirectoryDoesNotOpen)
{
    OlmZipLayout layout;
    QByteArray bytes =
        OlmZipWriter::Build({}, {{QStringLiteral("Local/Notes/Notes.xml"), QByteArray("<notes/>")}}, &layout);
    // Changing the stored entry's second data byte spoils its content; the archive still opens,
    // but extraction fails and leaves no partial file.
    bytes[layout.entries[0].dataOffset + 1] = 'X';
    CKitZip zip;
    ASSERT_TRUE(zip.OpenZip(Write(bytes)));
    EXPECT_FALSE(zip.FirstEntry()->ExtractToFile(Out()));
    EXPECT_FALSE(QFileInfo::exists(Out()));

    OlmZipOptions missing;
    missing.central = OlmCentralDirectory::Missing;
    EXPECT_FALSE(zip.OpenZip(Write(OlmZipWriter::Build(missing, {{QStringLiteral("a.xml"), QByteArray("<a/>")}}))));
    // After a failed open, the earlier archive's entries are no longer offered: the count is 0 and
    // there is no first entry.
    EXPECT_EQ(zip.NumEntries(), 0);
    EXPECT_EQ(zip.FirstEntry(), nullptr);
    EXPECT_FALSE(zip.OpenZip(m_dir.filePath(QStringLiteral("missing.olm"))));
}

TEST_F(KitZip, OverlongNamesAndSizesThatDoNotFitAreRefused)
{
    // A central name longer than any real one is damage; the entries around it still read.
    const QString overlong = QStringLiteral("Local/Notes/") + QString(5000, QLatin1Char('n')) + QStringLiteral(".xml");
    OlmZipOptions deflated;
    deflated.style = OlmZipStyle::DeflatedWithSizes;
    OlmZipLayout layout;
    QByteArray bytes = OlmZipWriter::Build(deflated,
                                           {{QStringLiteral("Local/Notes/Notes.xml"), QByteArray(100000, 'z')},
                                            {overlong, QByteArray("<notes/>")},
                                            {QStringLiteral("Local/Tasks/Tasks.xml"), QByteArray("<tasks/>")}},
                                           &layout);
    CKitZip zip;
    ASSERT_TRUE(zip.OpenZip(Write(bytes)));
    ASSERT_EQ(zip.NumEntries(), 3);
    // Only the entry with the overlong name comes back null; the entry after it is still found and
    // extracts.
    EXPECT_EQ(zip.GetEntryByIndex(1), nullptr);
    ASSERT_NE(zip.GetEntryByIndex(2), nullptr);
    EXPECT_TRUE(zip.GetEntryByIndex(2)->ExtractToFile(Out()));
    QFile::remove(Out());

    // A deflated entry that inflates to more than its central header says is not written out.
    const qint64 central = layout.centralDirectoryOffset;
    const char small[4] = {10, 0, 0, 0};
    // Offset 24 in the first central header is the zip format's uncompressed-size field, so
    // setting it to 10 makes the 100000-byte entry inflate past its declared size.
    bytes.replace(central + 24, 4, small, 4);
    ASSERT_TRUE(zip.OpenZip(Write(bytes)));
    EXPECT_FALSE(zip.FirstEntry()->ExtractToFile(Out()));
    EXPECT_FALSE(QFileInfo::exists(Out()));
}
