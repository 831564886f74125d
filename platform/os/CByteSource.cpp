/*
 * Keeps bytes either in a QByteArray or in a shared File record, and every reader checks m_file
 * first before it falls back to the bytes in memory. MakeFile builds the File record once, and all
 * copies of a source share it. The record's destructor removes a temporary file, so the file goes
 * when the last copy lets go.
 */
#include "CByteSource.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

struct CByteSource::File
{
    QString path;
    qint64 size = 0;
    bool temporary = false;

    ~File()
    {
        if (temporary)
            QFile::remove(path);
    }
};

std::shared_ptr<const CByteSource::File> CByteSource::MakeFile(const QString& path, bool temporary)
{
    auto file = std::make_shared<CByteSource::File>();
    file->path = path;
    // The size is taken once, when the source is made, so Size does not follow later changes to
    // the file; QFileInfo gives 0 for a file it cannot find.
    file->size = QFileInfo(path).size();
    file->temporary = temporary;
    return file;
}

CByteSource CByteSource::FromFile(const QString& path)
{
    CByteSource source;
    source.m_file = MakeFile(path, false);
    return source;
}

CByteSource CByteSource::FromTemporaryFile(const QString& path)
{
    CByteSource source;
    source.m_file = MakeFile(path, true);
    return source;
}

QString CByteSource::FilePath() const
{
    return m_file ? m_file->path : QString();
}

qint64 CByteSource::Size() const
{
    return m_file ? m_file->size : m_bytes.size();
}

QByteArray CByteSource::ReadAll() const
{
    if (!m_file)
        return m_bytes;
    QFile file(m_file->path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray CByteSource::Head(qint64 count) const
{
    if (!m_file)
        return m_bytes.left(count);
    QFile file(m_file->path);
    return file.open(QIODevice::ReadOnly) ? file.read(count) : QByteArray();
}

std::unique_ptr<QIODevice> CByteSource::Open() const
{
    std::unique_ptr<QIODevice> device;
    if (m_file)
        device = std::make_unique<QFile>(m_file->path);
    else
        device = std::make_unique<QBuffer>(const_cast<QByteArray*>(&m_bytes));
    if (!device->open(QIODevice::ReadOnly))
        return nullptr;
    return device;
}
