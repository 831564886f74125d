/*
 * Tests reading and writing the snapshot file, a fixed-layout little-endian header with two UTF-16
 * path fields and four numbers. SnapshotBytes builds headers by hand at set offsets, so the reader
 * is checked against a layout built independently, and the writer is checked by reading its output
 * back. A successful read also makes the temporary folder named in the file; every failure comes
 * with a fixed error text.
 */
#include "SnapshotFile.h"

#include "CWin32Handle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Each UTF-16 unit is written as two little-endian bytes from offset, with no terminator; the
// zero-filled buffer ends the text.
void PutField(QByteArray& bytes, int offset, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), bytes.data() + offset + 2 * i);
}

QByteArray SnapshotBytes(const QString& archive, const QString& temp, const char* magic = "ORLP")
{
    // Layout: magic at 0, archive path at 4 and temp folder at 524 (260 units, 520 bytes each), a
    // 64-bit number at 1044, and 32-bit numbers at 1052, 1060 and 1068.
    QByteArray bytes(1076, '\0');
    bytes.replace(0, 4, QByteArray(magic, 4));
    PutField(bytes, 4, archive);
    PutField(bytes, 524, temp);
    qToLittleEndian<qint64>(0x0102030405060708, bytes.data() + 1044);
    qToLittleEndian<quint32>(7, bytes.data() + 1052);
    qToLittleEndian<quint32>(1, bytes.data() + 1060);
    qToLittleEndian<quint32>(9, bytes.data() + 1068);
    return bytes;
}

class SnapshotFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A non-ASCII name checks that the path survives the UTF-16 round trip; the archive only
        // has to exist, so a few bytes are enough.
        m_archive = m_dir.filePath(QStringLiteral("Mail Archive ü.olm"));
        QFile archive(m_archive);
        ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
        archive.write("PK\x03\x04");
    }

    QString Write(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("s.orlonp"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
    QString m_archive;
};

TEST_F(SnapshotFile, AGoodFileGivesItsPathsAndValuesAndMakesTheTemporaryFolder)
{
    const QString temp = m_dir.filePath(QStringLiteral("work/a/b"));
    SnapshotContent content;
    QString error;
    ASSERT_TRUE(ReadSnapshotFile(Write(SnapshotBytes(m_archive, temp)), content, error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(content.archivePath, m_archive);
    // The temp folder comes back with a trailing slash, and its missing levels work/a/b are made
    // by the read.
    EXPECT_EQ(content.tempFolder, temp + QLatin1Char('/'));
    EXPECT_TRUE(QDir(temp).exists());
    EXPECT_EQ(content.value1044, 0x0102030405060708);
    EXPECT_EQ(content.value1052, 7u);
    EXPECT_EQ(content.scanMode, 1u);
    EXPECT_EQ(content.value1068, 9u);
}

TEST_F(SnapshotFile, ChecksFailWithTheirTextsAndAForeignFileMakesNoFolder)
{
    const QString temp = m_dir.filePath(QStringLiteral("made"));
    const QString missing = m_dir.filePath(QStringLiteral("gone.olm"));
    struct Case
    {
        QByteArray bytes;
        QString error;
    };
    // The empty file gives the archive-path text and not the magic's text, so both paths are
    // checked before the magic; every case fails before the temp folder is made.
    const Case cases[] = {
        {SnapshotBytes(missing, temp), QStringLiteral("File ") + missing + QStringLiteral(" not found")},
        {SnapshotBytes(QString(), temp), QStringLiteral("File  not found")},
        {SnapshotBytes(m_archive, QString()), QStringLiteral("Temp path  not found")},
        {SnapshotBytes(m_archive, temp, "PK\x03\x04"), QStringLiteral("invalid snapshot file")},
        {QByteArray(), QStringLiteral("File  not found")},
    };
    for (const Case& c : cases) {
        SnapshotContent content;
        QString error;
        EXPECT_FALSE(ReadSnapshotFile(Write(c.bytes), content, error));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(QDir(temp).exists()) << error.toStdString();
    }
}

TEST_F(SnapshotFile, AFileHeldElsewhereOrMissingCannotBeOpened)
{
    const QString path = Write(SnapshotBytes(m_archive, m_dir.path()));
    CWin32Handle holder;
    // While another handle holds the file for exclusive reading, the read fails with the same text
    // as a missing file; once that handle is closed, the read succeeds.
    ASSERT_TRUE(holder.OpenExclusiveRead(path));
    SnapshotContent content;
    QString error;
    EXPECT_FALSE(ReadSnapshotFile(path, content, error));
    EXPECT_EQ(error, QStringLiteral("Unable to open file"));
    holder.Close();
    EXPECT_TRUE(ReadSnapshotFile(path, content, error));
    EXPECT_FALSE(ReadSnapshotFile(m_dir.filePath(QStringLiteral("none.orlonp")), content, error));
    EXPECT_EQ(error, QStringLiteral("Unable to open file"));
}

TEST_F(SnapshotFile, ShortFilesReadAsZerosAndFieldsStopAtTheirEnd)
{
    const QByteArray good = SnapshotBytes(m_archive, m_dir.path());
    // Cut to 1050 bytes, the archive path is whole, but the numbers at 1052 and 1060 lie past the
    // end and read as 0.
    const SnapshotContent cut = ParseSnapshotBytes(good.left(1050));
    EXPECT_EQ(cut.archivePath, m_archive);
    EXPECT_EQ(cut.value1052, 0u);
    EXPECT_EQ(cut.scanMode, 0u);

    // 64 KiB without a single zero unit: each field is its own 260 units, never more.
    const SnapshotContent full = ParseSnapshotBytes(QByteArray(70000, 'A'));
    // Two 'A' bytes make each unit 0x4141, so both paths are that unit repeated 260 times.
    EXPECT_EQ(full.archivePath, QString(260, QChar(0x4141)));
    EXPECT_EQ(full.tempFolder, QString(260, QChar(0x4141)));
}

} // namespace

TEST_F(SnapshotFile, WhatIsWrittenReadsBackExactly)
{
    SnapshotContent written;
    written.archivePath = m_archive;
    // A trailing slash and non-ASCII characters must come back exactly, and the folder must be
    // made by the read.
    written.tempFolder = m_dir.filePath(QStringLiteral("Temp 邮件/")); // made by the read
    written.value1044 = 0x0102030405060708;
    written.value1052 = 7;
    written.scanMode = 2;
    written.value1068 = 9;
    const QString path = m_dir.filePath(QStringLiteral("round.orlonp"));
    QString error;
    ASSERT_TRUE(WriteSnapshotFile(path, written, error)) << qPrintable(error);
    // The file holds exactly the header and nothing after it.
    EXPECT_EQ(QFileInfo(path).size(), Snapshot::kHeaderSize);

    SnapshotContent read;
    ASSERT_TRUE(ReadSnapshotFile(path, read, error)) << qPrintable(error);
    EXPECT_EQ(read.archivePath, written.archivePath);
    EXPECT_EQ(read.tempFolder, written.tempFolder);
    EXPECT_EQ(read.value1044, written.value1044);
    EXPECT_EQ(read.value1052, written.value1052);
    EXPECT_EQ(read.scanMode, written.scanMode);
    EXPECT_EQ(read.value1068, written.value1068);
}

TEST_F(SnapshotFile, APathThatDoesNotFitItsFieldOrAnUnwritablePlaceWritesNothing)
{
    SnapshotContent content;
    // A slash plus 259 'a' makes 260 units, which leaves no room for the terminating zero unit, so
    // the write is refused and no file is made.
    content.archivePath = QStringLiteral("/") + QString(Snapshot::kFieldUnits - 1, QLatin1Char('a')); // 260 units
    content.tempFolder = m_dir.path();
    const QString path = m_dir.filePath(QStringLiteral("long.orlonp"));
    QString error;
    EXPECT_FALSE(WriteSnapshotFile(path, content, error));
    EXPECT_EQ(error,
              QStringLiteral("The path ") + content.archivePath + QStringLiteral(" is too long for a snapshot file"));
    EXPECT_FALSE(QFile::exists(path));

    content.archivePath.chop(1);
    EXPECT_TRUE(WriteSnapshotFile(path, content, error)) << "259 units fit with the terminator";
    // SnapshotFileBytes gives the same bytes in memory, and they parse back to the 259-unit path.
    EXPECT_EQ(ParseSnapshotBytes(SnapshotFileBytes(content)).archivePath, content.archivePath);
    // The write does not make a missing parent folder; it fails with its own text.
    EXPECT_FALSE(WriteSnapshotFile(m_dir.filePath(QStringLiteral("missing/s.orlonp")), content, error));
    EXPECT_EQ(error, QStringLiteral("Unable to create file"));
}
