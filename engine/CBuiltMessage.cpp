/*
 * Holds a built message either as bytes or as a file path it owns; an empty path means the bytes
 * hold the message. Moves hand the path over and clear it in the source, so only the object that
 * holds the path removes the file, in its destructor or when it is assigned over.
 */
#include "CBuiltMessage.h"

#include "CDirUtil.h"
#include "LargeDataThreshold.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

CBuiltMessage CBuiltMessage::FromFile(const QString& path)
{
    CBuiltMessage message;
    message.m_path = path;
    return message;
}

CBuiltMessage CBuiltMessage::ReadFile(const QString& path)
{
    const QFileInfo info(path);
    // A missing path or a directory gives an empty message.
    if (!info.isFile())
        return {};
    // The size is tested before any reading, so a large file is never loaded; ReadWholeFile is
    // given the same limit.
    if (info.size() > LargeDataThreshold())
        return FromFile(path);
    QByteArray bytes;
    if (!CDirUtil::ReadWholeFile(path, LargeDataThreshold(), bytes))
        return {};
    return CBuiltMessage(std::move(bytes));
}

CBuiltMessage::~CBuiltMessage()
{
    RemoveFile();
}

CBuiltMessage::CBuiltMessage(CBuiltMessage&& other) noexcept
    : m_bytes(std::move(other.m_bytes)), m_path(std::exchange(other.m_path, QString()))
{
}

CBuiltMessage& CBuiltMessage::operator=(CBuiltMessage&& other) noexcept
{
    if (this != &other) {
        // The file this object held is removed before it takes over the other's.
        RemoveFile();
        m_bytes = std::move(other.m_bytes);
        m_path = std::exchange(other.m_path, QString());
    }
    return *this;
}

void CBuiltMessage::RemoveFile()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_path.clear();
}

qint64 CBuiltMessage::Size() const
{
    return InFile() ? QFileInfo(m_path).size() : m_bytes.size();
}

std::unique_ptr<QIODevice> CBuiltMessage::Open() const
{
    std::unique_ptr<QIODevice> device;
    if (InFile())
        device = std::make_unique<QFile>(m_path);
    else
        device = std::make_unique<QBuffer>(const_cast<QByteArray*>(&m_bytes));
    if (!device->open(QIODevice::ReadOnly))
        return nullptr;
    return device;
}

bool CBuiltMessage::MoveTo(const QString& path, QString* error)
{
    if (!InFile())
        return CDirUtil::WriteNewFile(path, m_bytes, error);
    // After a rename the path is cleared, so the destructor leaves the moved file alone.
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(path).constData()) == 0) {
        m_path.clear();
        return true;
    }
    // Another file system: copied whole, then the message's own file goes.
    QFile source(m_path);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = source.errorString();
        return false;
    }
    // If the copy fails, the source file stays owned and in place.
    if (!CDirUtil::WriteNewFileFrom(path, source, error))
        return false;
    RemoveFile();
    return true;
}
