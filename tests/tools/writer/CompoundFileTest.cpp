// Compound files beyond the small cases: a stream large enough that the sector table needs
// extension sectors, and a storage with many entries, read back by olefile.
#include "CCompoundFileWriter.h"
#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

TEST(CompoundFileTest, OlefileReadsLargeStreamsAndManyEntries)
{
    CCompoundFileWriter writer;
    // Each byte is (i * 31) >> 3 cut to a char; for example, i = 8 gives 31. The 9 MiB stream is
    // therefore not uniform, and a sector placed wrongly changes its hash.
    QByteArray large(9 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char((i * 31) >> 3);
    writer.AddStream(CCompoundFileWriter::kRoot, QStringLiteral("large"), large);
    const int storage = writer.AddStorage(CCompoundFileWriter::kRoot, QStringLiteral("many"));
    QJsonObject expected;
    expected[QStringLiteral("large")] =
        QString::fromLatin1(QCryptographicHash::hash(large, QCryptographicHash::Sha256).toHex());
    for (int i = 0; i < 150; ++i) {
        // 7919 mod 1000 is 919, which shares no factor with 1000, so the 150 names are distinct
        // and come in scrambled order: i = 1 gives s919 and i = 2 gives s838.
        const QString name = QStringLiteral("s%1").arg(i * 7919 % 1000);
        // Sizes run from 0, an empty stream at i = 0, up to 149 * 37 = 5513 bytes.
        const QByteArray data = QByteArray(i * 37, char('a' + i % 26));
        writer.AddStream(storage, name, data);
        expected[QStringLiteral("many/") + name] =
            QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    }
    const QByteArray bytes = writer.ToBytes();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("c.cfb"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    const QString script =
        QStringLiteral("import hashlib, json, sys, olefile\n"
                       "ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)\n"
                       "print(json.dumps({'/'.join(p): hashlib.sha256(ole.openstream(p).read()).hexdigest()"
                       " for p in ole.listdir()}))\n");
    QByteArray out;
    ASSERT_EQ(RunProgram(DebianPython(), {QStringLiteral("-c"), script, path}, &out), 0);
    // The whole map must match, so a missing or extra stream fails as well as a wrong hash.
    EXPECT_EQ(QJsonDocument::fromJson(out).object(), expected);
}

TEST(CompoundFileTest, NamesSortShorterFirstThenByUpperCase)
{
    EXPECT_TRUE(CCompoundFileWriter::NameLess(QStringLiteral("zz"), QStringLiteral("aaa")));
    EXPECT_TRUE(CCompoundFileWriter::NameLess(QStringLiteral("abc"), QStringLiteral("ABD")));
    // Names that are equal apart from case are not less either way.
    EXPECT_FALSE(CCompoundFileWriter::NameLess(QStringLiteral("ABC"), QStringLiteral("abc")));
}
