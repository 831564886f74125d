#include "CReadAhead.h"

#include "CWin32Handle.h"

#include <algorithm>

namespace {

constexpr qint64 kSmallestBlock = 4096;
// Larger blocks save few reads of a dense archive, but cost fresh memory, and a block that no
// longer stays in the processor's cache makes every copy out of the file slower.
constexpr qint64 kLargestBlock = 256 * 1024;
// A read costs about as much as copying ten kilobytes: where the walk reads less often than
// that, it reads only what it asks for.
constexpr qint64 kDenseStride = 8 * 1024;
constexpr qint64 kSparseStride = 16 * 1024;

} // namespace

CReadAhead::CReadAhead(const CWin32Handle& file, qint64 fileSize, qint64 firstBlock)
    : m_file(file), m_fileSize(std::max<qint64>(fileSize, 0)), m_blockSize(firstBlock)
{
}

const char* CReadAhead::Read(qint64 offset, qint64 count, qint64& available)
{
    available = 0;
    if (offset < 0 || offset >= m_fileSize)
        return nullptr;
    const qint64 wanted = std::min(count, m_fileSize - offset);
    if (offset < m_start || offset + wanted > m_start + m_length)
        Fill(offset, wanted);
    else
        ++m_reads;
    if (offset < m_start || offset >= m_start + m_length)
        return nullptr;
    available = m_start + m_length - offset;
    return m_buffer.data() + (offset - m_start);
}

void CReadAhead::Fill(qint64 offset, qint64 count)
{
    // How far the walk went, on average, from one read to the next in the last block.
    const qint64 walked = offset - m_start;
    if (m_length > 0 && walked >= 0 && walked <= m_reads * kDenseStride)
        m_blockSize = std::min(m_blockSize * 2, kLargestBlock);
    else if (m_length > 0 && walked > m_reads * kSparseStride)
        m_blockSize = std::max(m_blockSize / 2, kSmallestBlock);
    m_reads = 1;
    const qint64 size = std::min(std::max(count, m_blockSize), m_fileSize - offset);
    if (qint64(m_buffer.size()) < size)
        m_buffer.resize(size_t(size));
    const qint64 read = m_file.ReadAt(offset, m_buffer.data(), size);
    m_start = offset;
    m_length = std::max<qint64>(read, 0);
}
