#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

// Bytes held in memory, or in a file that is read when they are needed: a large attachment is
// decoded into a temporary file instead of memory. Copies share the file; a temporary file goes
// with the last copy.
class CByteSource
{
public:
    CByteSource() = default;
    CByteSource(QByteArray bytes) : m_bytes(std::move(bytes)) {} // NOLINT: bytes are a source
    // A file that stays where it is.
    static CByteSource FromFile(const QString& path);
    // A file this source removes when its last copy goes.
    static CByteSource FromTemporaryFile(const QString& path);

    bool InFile() const { return m_file != nullptr; }
    QString FilePath() const;
    qint64 Size() const;
    bool IsEmpty() const { return Size() == 0; }
    // The bytes held in memory (empty for a source in a file).
    const QByteArray& Bytes() const { return m_bytes; }
    // All the bytes, read from the file when they are there: only where they must all be held.
    QByteArray ReadAll() const;
    // At most the first `count` bytes.
    QByteArray Head(qint64 count) const;
    // A device reading the bytes from the start; null when the file cannot be opened.
    std::unique_ptr<QIODevice> Open() const;

private:
    struct File;
    static std::shared_ptr<const File> MakeFile(const QString& path, bool temporary);

    QByteArray m_bytes;
    std::shared_ptr<const File> m_file;
};
