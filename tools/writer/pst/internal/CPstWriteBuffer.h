#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

// Writes to one open file, held back and handed to the system in few large writes: runs that
// meet are joined, and everything held is written at Flush, in file order. A write that overlaps
// one still held first flushes what is held, so a later write always wins.
class CPstWriteBuffer
{
public:
    // fd: an open file this buffer writes to with positioned writes; it is not closed here.
    explicit CPstWriteBuffer(int fd = -1) : m_fd(fd) {}

    void SetFile(int fd) { m_fd = fd; }
    // False once a write failed; what failed is in ErrorString.
    bool Write(quint64 ib, const QByteArray& bytes);
    bool Flush();
    // What is held is dropped unwritten.
    void Drop();

    qint64 HeldBytes() const { return m_heldBytes; }
    QString ErrorString() const { return m_error; }

private:
    // Pieces that follow each other in the file, shared with the writer, not copied.
    struct Run
    {
        quint64 size = 0;
        std::vector<QByteArray> pieces;
    };

    bool Overlaps(quint64 ib, quint64 size) const;
    bool WriteRun(quint64 ib, const Run& run);

    int m_fd;
    std::map<quint64, Run> m_runs; // by offset
    qint64 m_heldBytes = 0;
    QString m_error;
};
