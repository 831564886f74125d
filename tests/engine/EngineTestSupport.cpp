/*
 * EngineTest writes bytes into files of the test's private folder and opens them as archives
 * through OpenedArchive, which pairs a COlmEngine with an in-memory folder tree and progress sink.
 * The engine gets the tree's root item before any scan. The free functions build and inspect
 * archive bytes: slicing an entry's data, a zlib CRC-32, little-endian encodings and in-place
 * patches.
 */
#include "EngineTestSupport.h"

#include "FolderIconKind.h"

#include <QFile>
#include <QtEndian>

#include <zlib.h>

QString EngineTest::PathOf(const QString& name) const
{
    return Base() + QLatin1Char('/') + name;
}

QString EngineTest::WriteFile(const QString& name, const QByteArray& bytes) const
{
    const QString path = PathOf(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

std::unique_ptr<OpenedArchive> EngineTest::OpenArchiveBytes(const QByteArray& bytes, bool scan)
{
    auto archive = std::make_unique<OpenedArchive>(PathOf(QStringLiteral("work/")));
    // The counter gives each archive of a test its own file name (archive1.olm, archive2.olm,
    // ...), so no two archives of one test share a file.
    EXPECT_TRUE(archive->Open(WriteFile(QStringLiteral("archive%1.olm").arg(++m_archives), bytes)));
    if (scan) {
        EXPECT_TRUE(archive->Scan());
    }
    return archive;
}

OpenedArchive::OpenedArchive(const QString& workFolder)
    : engine(std::make_unique<COlmEngine>(workFolder, CEngineHooks{{}, &progress, nullptr}))
{
    root = tree.InsertItem(QStringLiteral("archive.olm"), 0, kIconArchiveRoot);
    engine->m_hRootItem = root;
}

bool OpenedArchive::Open(const QString& path)
{
    return bool(engine->OpenArchive(path));
}

bool OpenedArchive::Scan()
{
    return bool(engine->ScanArchive(&tree, true));
}

void StopAtCall::Attach(COlmEngine& engine)
{
    // The hook returns true from the stopAt-th call on: with stopAt 3, calls 1 and 2 return false
    // and call 3 returns true; with stopAt 0 the first call already stops. It captures this, so
    // the StopAtCall must outlive the engine's use of the hook.
    engine.Hooks().stop = [this] { return ++calls >= stopAt; };
}

QByteArray EntryData(const QByteArray& archive, const OlmFixtureEntry& entry)
{
    return archive.mid(entry.dataOffset, entry.compressedSize);
}

quint32 Crc32(const QByteArray& bytes)
{
    // A seed of 0 gives the standard CRC-32 of the bytes; an empty array gives 0.
    return quint32(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.constData()), size_t(bytes.size())));
}

QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, the same result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Patch(QByteArray& archive, qint64 offset, const QByteArray& bytes)
{
    // Replacing with bytes of the same length keeps every other offset of the archive where it
    // was.
    archive.replace(offset, bytes.size(), bytes);
}

QByteArray Le32(quint32 value)
{
    // Low byte first: Le32(0x01020304) gives the bytes 04 03 02 01, and Le16 works the same way
    // over two bytes.
    QByteArray out(4, Qt::Uninitialized);
    qToLittleEndian(value, out.data());
    return out;
}

QByteArray Le16(quint16 value)
{
    QByteArray out(2, Qt::Uninitialized);
    qToLittleEndian(value, out.data());
    return out;
}
