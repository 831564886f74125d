#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

// An item's message as a build made it: its bytes in memory, or, for a message with large parts,
// a file that the object owns and removes when it goes (unless the file was moved on). Outputs
// read it through Open, so a message of gigabytes is never read into memory whole.
class CBuiltMessage
{
public:
    CBuiltMessage() = default;
    explicit CBuiltMessage(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    // Takes the file over.
    static CBuiltMessage FromFile(const QString& path);
    // A file the writer program made: taken over as a file when it is large, else read into
    // memory (and left where it is). Empty when it cannot be read.
    static CBuiltMessage ReadFile(const QString& path);
    ~CBuiltMessage();

    CBuiltMessage(CBuiltMessage&& other) noexcept;
    CBuiltMessage& operator=(CBuiltMessage&& other) noexcept;
    CBuiltMessage(const CBuiltMessage&) = delete;
    CBuiltMessage& operator=(const CBuiltMessage&) = delete;

    bool IsEmpty() const { return m_path.isEmpty() && m_bytes.isEmpty(); }
    bool InFile() const { return !m_path.isEmpty(); }
    // The bytes of a message in memory (empty for one in a file).
    const QByteArray& Bytes() const { return m_bytes; }
    const QString& Path() const { return m_path; }
    qint64 Size() const;

    // A device reading the message from its start; null when its file cannot be opened.
    std::unique_ptr<QIODevice> Open() const;
    // Puts the message at the path in place of whatever is there, whole or not at all: a file
    // is renamed (or copied and removed where it cannot be renamed), bytes are written. False with
    // the reason; the message stays as it was.
    bool MoveTo(const QString& path, QString* error = nullptr);

private:
    void RemoveFile();

    QByteArray m_bytes;
    QString m_path;
};
