#pragma once

#include <QString>
#include <QtGlobal>

// Holder of one open file descriptor. Reads and writes take explicit offsets where they
// can, so several users of one descriptor never fight over a shared file position.
class CWin32Handle
{
public:
    CWin32Handle() = default;
    explicit CWin32Handle(int fd) : m_fd(fd) {}
    virtual ~CWin32Handle();

    CWin32Handle(const CWin32Handle&) = delete;
    CWin32Handle& operator=(const CWin32Handle&) = delete;
    CWin32Handle(CWin32Handle&& other) noexcept;
    CWin32Handle& operator=(CWin32Handle&& other) noexcept;

    // Opens an existing file read-only and takes an exclusive lock without waiting, so that
    // a second open of the same file fails, from this process too. Any handle held before
    // is closed first. False (and no handle) when the file is missing, unreadable or locked.
    bool OpenExclusiveRead(const QString& path);
    // Opens an existing file read-only, without a lock.
    bool OpenRead(const QString& path);
    // Creates a new, empty file for reading and writing in place of any file of that name.
    // An old file is removed rather than truncated: on ext4 a file truncated and written again
    // is flushed to disk when it is closed, which costs a disk write per extraction.
    bool CreateReadWrite(const QString& path);
    void Close();
    // Gives up the descriptor without closing it.
    int Release();

    bool IsOpen() const { return m_fd >= 0; }
    int Handle() const { return m_fd; }
    // The file's size in bytes; -1 when there is no handle.
    qint64 Size() const;

    // Reads up to count bytes at the offset; the result is short only at the end of the
    // file. -1 on a failed read.
    qint64 ReadAt(qint64 offset, void* buffer, qint64 count) const;
    bool WriteAt(qint64 offset, const void* data, qint64 count);
    // Writes at the current position.
    bool Write(const void* data, qint64 count);

private:
    // Writes at the offset, or at the current position for offset -1.
    bool WriteAll(qint64 offset, const void* data, qint64 count);

    int m_fd = -1;
};
