#pragma once

#include <QtGlobal>

#include <vector>

class CWin32Handle;

// A read-ahead buffer over a file for walks that move forward through it: ranges that lie
// in the buffer cost no system call. The block grows while the walk reads every few
// kilobytes and shrinks while it reads more seldom, so archives of small entries are read in
// large sequential blocks and archives of large entries only where their headers lie.
class CReadAhead
{
public:
    CReadAhead(const CWin32Handle& file, qint64 fileSize, qint64 firstBlock = 64 * 1024);

    // The bytes from the offset on; `available` tells how many lie in the buffer, at least
    // `count` unless the file ends first (0 at or beyond the end, or on a failed read).
    const char* Read(qint64 offset, qint64 count, qint64& available);

    qint64 FileSize() const { return m_fileSize; }

private:
    void Fill(qint64 offset, qint64 count);

    const CWin32Handle& m_file;
    qint64 m_fileSize;
    qint64 m_blockSize;
    std::vector<char> m_buffer;
    qint64 m_start = 0;
    qint64 m_length = 0;
    qint64 m_reads = 0; // reads answered from the current block
};
