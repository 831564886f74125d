/*
 * Holds writes in runs keyed by file offset, where pieces that meet are joined. An overlapping
 * write or more than 4 MiB held forces a flush, and each run goes out with positioned gather
 * writes. An error is kept and makes every later Write and Flush fail.
 */
#include "CPstWriteBuffer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <sys/uio.h>
#include <unistd.h>

namespace {
// Beyond this what is held is written out at once: a large attachment's blocks are not all kept
// in memory until the commit.
constexpr qint64 kMaxHeldBytes = 4 * 1024 * 1024;
} // namespace

bool CPstWriteBuffer::Overlaps(quint64 ib, quint64 size) const
{
    // next is the first run starting at or after ib; the only earlier run that can overlap is the
    // one just before it. For example, a run at 100 of 50 bytes overlaps a write at 140, since 150
    // > 140.
    auto next = m_runs.lower_bound(ib);
    if (next != m_runs.end() && next->first < ib + size)
        return true;
    if (next == m_runs.begin())
        return false;
    const auto prev = std::prev(next);
    return prev->first + prev->second.size > ib;
}

bool CPstWriteBuffer::Write(quint64 ib, const QByteArray& bytes)
{
    if (!m_error.isEmpty())
        return false;
    if (bytes.isEmpty())
        return true;
    const quint64 size = quint64(bytes.size());
    // Flushing empties the map, so the new bytes are then held alone and reach the file after the
    // older ones.
    if (Overlaps(ib, size) && !Flush())
        return false;
    auto next = m_runs.lower_bound(ib);
    auto run = next;
    // Bytes that start where the previous run ends extend that run instead of opening a new one.
    if (next != m_runs.begin() && std::prev(next)->first + std::prev(next)->second.size == ib)
        run = std::prev(next);
    else
        run = m_runs.emplace_hint(next, ib, Run{});
    run->second.pieces.push_back(bytes);
    run->second.size += size;
    m_heldBytes += bytes.size();
    // A run that now reaches the next one takes it in.
    if (next != m_runs.end() && run->first + run->second.size == next->first) {
        // For example, with runs at 0 (100 bytes) and 200 (50 bytes), 100 bytes written at 100
        // join the first run, which then reaches 200 and ends as one run of 250.
        Run& joined = run->second;
        joined.size += next->second.size;
        std::move(next->second.pieces.begin(), next->second.pieces.end(), std::back_inserter(joined.pieces));
        m_runs.erase(next);
    }
    return m_heldBytes <= kMaxHeldBytes || Flush();
}

bool CPstWriteBuffer::WriteRun(quint64 ib, const Run& run)
{
    std::vector<iovec> parts;
    parts.reserve(run.pieces.size());
    for (const QByteArray& piece : run.pieces)
        parts.push_back(iovec{const_cast<char*>(piece.constData()), size_t(piece.size())});
    size_t first = 0;
    while (first < parts.size()) {
        // Each call takes at most IOV_MAX parts; an interrupted call is retried, and a call that
        // writes nothing counts as an error.
        const int count = int(std::min(parts.size() - first, size_t(IOV_MAX)));
        const ssize_t written = ::pwritev(m_fd, parts.data() + first, count, off_t(ib));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            m_error = written < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("nothing written");
            return false;
        }
        ib += quint64(written);
        // Past the parts written whole; a part written in half goes on from where it stopped.
        for (size_t left = size_t(written); left > 0;) {
            const size_t taken = std::min(left, parts[first].iov_len);
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + taken;
            parts[first].iov_len -= taken;
            left -= taken;
            if (parts[first].iov_len == 0)
                ++first;
        }
    }
    return true;
}

bool CPstWriteBuffer::Flush()
{
    if (!m_error.isEmpty())
        return false;
    // Stops at the first failing run, but everything held is dropped either way.
    for (const auto& [ib, run] : m_runs) {
        if (!WriteRun(ib, run))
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
