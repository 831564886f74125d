#include "CPstWriteBuffer.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
// Beyond this the runs are written out before the next one is taken: a large attachment is not
// held in memory twice.
constexpr qint64 kMaxHeldBytes = 4 * 1024 * 1024;
} // namespace

bool CPstWriteBuffer::Overlaps(quint64 ib, quint64 size) const
{
    auto next = m_runs.lower_bound(ib);
    if (next != m_runs.end() && next->first < ib + size)
        return true;
    if (next == m_runs.begin())
        return false;
    const auto prev = std::prev(next);
    return prev->first + quint64(prev->second.size()) > ib;
}

bool CPstWriteBuffer::Write(quint64 ib, const QByteArray& bytes)
{
    if (!m_error.isEmpty())
        return false;
    if (bytes.isEmpty())
        return true;
    if (Overlaps(ib, quint64(bytes.size())) && !Flush())
        return false;
    auto next = m_runs.lower_bound(ib);
    if (next != m_runs.begin()) {
        auto prev = std::prev(next);
        if (prev->first + quint64(prev->second.size()) == ib)
            prev->second.append(bytes);
        else
            m_runs.emplace_hint(next, ib, bytes);
    } else {
        m_runs.emplace_hint(next, ib, bytes);
    }
    m_heldBytes += bytes.size();
    // A run that now reaches the next one takes it in.
    next = m_runs.upper_bound(ib);
    if (next != m_runs.end()) {
        auto run = std::prev(next);
        if (run->first + quint64(run->second.size()) == next->first) {
            run->second.append(next->second);
            m_runs.erase(next);
        }
    }
    return m_heldBytes <= kMaxHeldBytes || Flush();
}

bool CPstWriteBuffer::WriteRun(quint64 ib, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = ::pwrite(m_fd, data, left, off_t(ib));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            m_error = written < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("nothing written");
            return false;
        }
        data += written;
        ib += quint64(written);
        left -= size_t(written);
    }
    return true;
}

bool CPstWriteBuffer::Flush()
{
    if (!m_error.isEmpty())
        return false;
    for (const auto& [ib, bytes] : m_runs) {
        if (!WriteRun(ib, bytes))
            break;
    }
    Drop();
    return m_error.isEmpty();
}

void CPstWriteBuffer::Drop()
{
    m_runs.clear();
    m_heldBytes = 0;
}
