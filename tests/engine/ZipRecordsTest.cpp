/*
 * Checks the ZIP record helpers against byte buffers the test builds itself: signature search,
 * local header parsing, ZIP64 extra-field sizes and entry name decoding. The helpers in the
 * anonymous namespace assemble little-endian records with Le16 and Le32, so each expected value
 * can be traced back to the bytes written. The case tables run several inputs through one
 * assertion path and stream the case's size and position on failure.
 */
#include "ZipRecords.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Filler 'x' keeps a signature from occurring by chance. A negative position leaves the buffer
// with no signature at all, which the not-found cases rely on.
QByteArray BufferWith(int size, int at, const QByteArray& signature)
{
    QByteArray bytes(size, 'x');
    if (at >= 0)
        bytes.replace(at, signature.size(), signature);
    return bytes;
}

QByteArray LocalHeader(quint16 flags, quint32 compressed, quint32 uncompressed, const QByteArray& name,
                       const QByteArray& extra)
{
    // Fields in local header order: signature, version needed 10, flags, method 0, time, date,
    // CRC, the two sizes, then the name and extra lengths, name and extra bytes. The fixed part is
    // 4+2+2+2+2+2+4+4+4+2+2 = 30 bytes, which the name test's offset check relies on.
    return QByteArray("PK\x03\x04", 4) + Le16(10) + Le16(flags) + Le16(0) + Le16(0x1234) + Le16(0x5678) +
           Le32(0xCAFEBABE) + Le32(compressed) + Le32(uncompressed) + Le16(quint16(name.size())) +
           Le16(quint16(extra.size())) + name + extra;
}

QByteArray Zip64Field(quint64 first, quint64 second)
{
    // Header ID 1 with a data size of 16 holds two 64-bit values, each written low half then high
    // half, so the field is 20 bytes in all.
    QByteArray field = Le16(1) + Le16(16);
    for (quint64 value : {first, second})
        field += Le32(quint32(value)) + Le32(quint32(value >> 32));
    return field;
}

} // namespace

TEST(ZipRecords, FindZipSignatureTestsEveryIndexBeforeTheLastFourBytes)
{
    struct Case
    {
        int size;
        int at;
        QByteArray signature;
        qint64 start;
        bool found;
    };
    // Each case gives the buffer size, the signature's position (-1 for none), the search start
    // and whether a match is expected. With 10 bytes, index 5 is the last that leaves room for
    // four bytes, so index 6 is missed. The 3-byte buffer is shorter than any signature.
    const Case cases[] = {
        {10, 6, QByteArray("PK\x03\x04", 4), 0, false}, // begins in the last four bytes
        {10, 5, QByteArray("PK\x03\x04", 4), 0, true},
        {10, 0, QByteArray("PK\x07\x08", 4), 0, true},
        {10, 2, QByteArray("PK\x01\x02", 4), 0, true},
        {10, 0, QByteArray("PK\x03\x04", 4), 1, false}, // before the start
        {10, 3, QByteArray("PK\x05\x06", 4), 0, false}, // an end record is not looked for
        {10, -1, QByteArray(), 0, false},
        {3, -1, QByteArray(), 0, false},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = BufferWith(c.size, c.at, c.signature);
        qint64 length = bytes.size();
        EXPECT_EQ(FindZipSignature(bytes.constData(), length, c.start), c.found) << c.size << " " << c.at;
        // On a match the length argument is turned into the match's index; otherwise it keeps the
        // buffer size.
        EXPECT_EQ(length, c.found ? c.at : bytes.size());
    }
}

TEST(ZipRecords, ParseLocalHeaderReadsEveryFieldLittleEndian)
{
    const QByteArray bytes = LocalHeader(0x0808, 77, 99, "a/b.xml", QByteArray(3, 'e'));
    ZipLocalHeader header;
    ASSERT_TRUE(ParseLocalHeader(header, bytes.constData()));
    EXPECT_EQ(header.signature, kZipLocalHeaderSignature);
    EXPECT_EQ(header.version, 10);
    EXPECT_EQ(header.flags, 0x0808);
    EXPECT_EQ(header.time, 0x1234);
    EXPECT_EQ(header.date, 0x5678);
    EXPECT_EQ(header.crc, 0xCAFEBABEu);
    EXPECT_EQ(header.compressedSize, 77u);
    EXPECT_EQ(header.uncompressedSize, 99u);
    EXPECT_EQ(header.nameLength, 7);
    EXPECT_EQ(header.extraLength, 3);
}

TEST(ZipRecords, Zip64SizesAreTakenOnlyFromAZip64FieldForTheFieldsThatNeedThem)
{
    quint64 uncompressed = 0;
    quint64 compressed = 0;
    const QByteArray zip64 = Zip64Field(500, 300);
    // Both 32-bit sizes are 0xFFFFFFFF, so both come from the field, uncompressed first: 500, then
    // 300.
    EXPECT_TRUE(ReadZip64Sizes(zip64.constData(), zip64.size(), 0xFFFFFFFF, 0xFFFFFFFF, uncompressed, compressed));
    EXPECT_EQ(uncompressed, 500u);
    EXPECT_EQ(compressed, 300u);

    // Only the compressed size is missing: it is the field's first value.
    EXPECT_TRUE(ReadZip64Sizes(zip64.constData(), zip64.size(), 42, 0xFFFFFFFF, uncompressed, compressed));
    // An uncompressed size other than 0xFFFFFFFF passes through unchanged as 42.
    EXPECT_EQ(uncompressed, 42u);
    EXPECT_EQ(compressed, 500u);

    // Another field first, then the ZIP64 one.
    const QByteArray two = Le16(0x5455) + Le16(5) + QByteArray(5, 't') + zip64;
    // The 0x5455 field is stepped over by its own 5-byte size before the ZIP64 field is reached.
    EXPECT_TRUE(ReadZip64Sizes(two.constData(), two.size(), 0xFFFFFFFF, 0xFFFFFFFF, uncompressed, compressed));
    EXPECT_EQ(compressed, 300u);

    const QByteArray other = Le16(0x5455) + Le16(16) + QByteArray(16, 't');
    // Fails when no field has ID 1, when the ID 1 field holds only 8 bytes for two needed values,
    // and on an empty extra area.
    EXPECT_FALSE(ReadZip64Sizes(other.constData(), other.size(), 0xFFFFFFFF, 0xFFFFFFFF, uncompressed, compressed));
    const QByteArray shortField = Le16(1) + Le16(8) + QByteArray(8, '\0');
    EXPECT_FALSE(
        ReadZip64Sizes(shortField.constData(), shortField.size(), 0xFFFFFFFF, 0xFFFFFFFF, uncompressed, compressed));
    EXPECT_FALSE(ReadZip64Sizes(nullptr, 0, 0xFFFFFFFF, 0xFFFFFFFF, uncompressed, compressed));
}

TEST(ZipRecords, ReadEntryNameDecodesByTheUtf8FlagAndMovesToTheData)
{
    const QByteArray utf8 = QStringLiteral("Local/Jürgen/m.xml").toUtf8();
    struct Case
    {
        quint16 flags;
        QByteArray name;
        QString expected;
    };
    // Flag bit 0x0800 selects UTF-8; without it each byte becomes one Latin-1 character. A NUL
    // byte ends the decoded name at "abc", though the offset still skips all 7 name bytes.
    const Case cases[] = {
        {0x0800, utf8, QStringLiteral("Local/Jürgen/m.xml")},
        {0x0000, utf8, QString::fromLatin1(utf8)}, // one character per byte
        {0x0800, QByteArray("abc\0def", 7), QStringLiteral("abc")},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = LocalHeader(c.flags, 0, 0, c.name, QByteArray(4, 'e'));
        ZipLocalHeader header;
        ParseLocalHeader(header, bytes.constData());
        QString name;
        qint64 offset = 1000;
        EXPECT_TRUE(ReadEntryName(name, offset, bytes.constData(), bytes.size(), header));
        EXPECT_EQ(name, c.expected);
        // The offset moves past the 30-byte fixed header, the name and the 4 extra bytes. For the
        // first case the UTF-8 name is 19 bytes (ü takes two), giving 1000 + 30 + 19 + 4.
        EXPECT_EQ(offset, 1000 + 30 + c.name.size() + 4);
    }
}
