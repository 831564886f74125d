/*
 * Wraps one POSIX file descriptor that is closed with the object and can be moved but not copied.
 * Reads and writes loop over pread, pwrite or write until the whole count is done or a call fails.
 */
#include "CWin32Handle.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

CWin32Handle::~CWin32Handle()
{
    Close();
}

CWin32Handle::CWin32Handle(CWin32Handle&& other) noexcept : m_fd(other.m_fd)
{
    // The source gives up the descriptor, so only one object closes it.
    other.m_fd = -1;
}

CWin32Handle& CWin32Handle::operator=(CWin32Handle&& other) noexcept
{
    if (this != &other) {
        // The descriptor held before is closed before the other's is taken.
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool CWin32Handle::OpenRead(const QString& path)
{
    Close();
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    return m_fd >= 0;
}

bool CWin32Handle::OpenExclusiveRead(const QString& path)
{
    if (!OpenRead(path))
        return false;
    const int fd = m_fd;
    // flock locks belong to the open file description, so even a second open in this
    // process conflicts with the first.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // The file is closed so the handle is left empty when the lock is refused.
        Close();
        return false;
    }
    return true;
}

bool CWin32Handle::CreateReadWrite(const QString& path)
{
    Close();
    const QByteArray name = QFile::encodeName(path);
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL fails with EEXIST when the name exists. The old file is then unlinked and a new one
    // made, so a reader still holding the old file keeps its old content. Mode 0666 is narrowed by
    // the umask.
    if (m_fd < 0 && errno == EEXIST) {
        ::unlink(name.constData());
        m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    return m_fd >= 0;
}

int CWin32Handle::Release()
{
    // The caller now owns the descriptor and must close it.
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void CWin32Handle::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

qint64 CWin32Handle::Size() const
{
    struct stat st = {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return -1;
    return st.st_size;
}

qint64 CWin32Handle::ReadAt(qint64 offset, void* buffer, qint64 count) const
{
    if (m_fd < 0 || offset < 0 || count < 0)
        return -1;
    auto* out = static_cast<char*>(buffer);
    qint64 done = 0;
    while (done < count) {
        // pread may return fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = ::pread(m_fd, out + done, size_t(count - done), off_t(offset + done));
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        // After a partial read, an error returns the bytes already read rather than -1.
        if (n < 0)
            return done > 0 ? done : -1;
        // Zero bytes means end of file, so the short count is returned.
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool CWin32Handle::WriteAt(qint64 offset, const void* data, qint64 count)
{
    return offset >= 0 && WriteAll(offset, data, count);
}

bool CWin32Handle::Write(const void* data, qint64 count)
{
    return WriteAll(-1, data, count);
}

bool CWin32Handle::WriteAll(qint64 offset, const void* data, qint64 count)
{
    if (m_fd < 0 || count < 0)
        return false;
    const auto* in = static_cast<const char*>(data);
    qint64 done = 0;
    while (done < count) {
        // Offset -1 uses write at the descriptor's position; pwrite leaves that position
        // unchanged.
        const ssize_t n = offset < 0 ? ::write(m_fd, in + done, size_t(count - done))
                                     : ::pwrite(m_fd, in + done, size_t(count - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes also counts as failure, so the loop never repeats a write that
        // made no progress.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
