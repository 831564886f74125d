#include "EngineTestSupport.h"

#include "FolderIconKind.h"

#include <QFile>
#include <QtEndian>

#include <zlib.h>

void EngineTest::SetUp()
{
    m_hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
    m_oldTmpDir = qgetenv("TMPDIR");
    m_folder = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_folder->isValid());
    qputenv("TMPDIR", QFile::encodeName(m_folder->path()));
}

void EngineTest::TearDown()
{
    if (m_hadTmpDir)
        qputenv("TMPDIR", m_oldTmpDir);
    else
        qunsetenv("TMPDIR");
    m_folder.reset();
}

QString EngineTest::PathOf(const QString& name) const
{
    return m_folder->path() + QLatin1Char('/') + name;
}

QString EngineTest::WriteFile(const QString& name, const QByteArray& bytes) const
{
    const QString path = PathOf(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

OpenedArchive::OpenedArchive(const QString& workFolder) : engine(std::make_unique<COlmEngine>(workFolder))
{
    root = tree.InsertItem(QStringLiteral("archive.olm"), 0, kIconArchiveRoot);
    engine->m_hRootItem = root;
    engine->m_pProgressBar = &progress;
}

bool OpenedArchive::Open(const QString& path)
{
    return engine->OpenArchive(path);
}

bool OpenedArchive::Scan()
{
    return engine->ScanArchive(&tree, true);
}

QByteArray EntryData(const QByteArray& archive, const OlmFixtureEntry& entry)
{
    return archive.mid(entry.dataOffset, entry.compressedSize);
}

quint32 Crc32(const QByteArray& bytes)
{
    return quint32(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.constData()), size_t(bytes.size())));
}

QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Patch(QByteArray& archive, qint64 offset, const QByteArray& bytes)
{
    archive.replace(offset, bytes.size(), bytes);
}

QByteArray Le32(quint32 value)
{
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
