/*
 * Reads the current entry of a minizip handle in raw mode and inflates deflated data itself with
 * zlib, keeping a running byte count and CRC-32 that Complete compares with the central
 * directory's size and CRC. Open must come first; Read is then called until it gives 0, and
 * Complete decides whether the data was whole. Stored entries pass through minizip as they are.
 */
#include "CZipEntryStream.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

namespace {

// Caps one Read, 1 GiB, so the count fits zlib's and minizip's unsigned sizes.
constexpr qint64 kMaxChunk = 1 << 30;
constexpr size_t kInputBlock = 16384;

} // namespace

struct CZipEntryStream::Inflater
{
    z_stream stream = {};
    bool initialised = false;
    bool inputDone = false;
    // Raw compressed input, refilled 16 KiB at a time.
    std::vector<char> input = std::vector<char>(kInputBlock);

    ~Inflater()
    {
        if (initialised)
            inflateEnd(&stream);
    }
};

CZipEntryStream::CZipEntryStream(void* zip) : m_zip(zip) {}

CZipEntryStream::~CZipEntryStream()
{
    // The zlib state is freed first, then the entry opened by Open is closed.
    m_inflater.reset();
    if (m_open)
        unzCloseCurrentFile(m_zip);
}

bool CZipEntryStream::Open()
{
    unz_file_info64 info = {};
    if (m_open || unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        return false;
    int method = 0;
    int level = 0;
    // Raw mode (last argument 1): minizip hands out the entry's stored bytes without inflating or
    // checking them, leaving both to this class.
    if (unzOpenCurrentFile2(m_zip, &method, &level, 1) != UNZ_OK)
        return false;
    m_open = true;
    m_expectedSize = info.uncompressed_size;
    m_expectedCrc = quint32(info.crc);
    if (method == Z_DEFLATED) {
        m_inflater = std::make_unique<Inflater>();
        // Negative window bits: raw deflate data with no zlib header or trailer.
        m_inflater->initialised = inflateInit2(&m_inflater->stream, -MAX_WBITS) == Z_OK;
        return m_inflater->initialised;
    }
    return true;
}

qint64 CZipEntryStream::Read(char* out, qint64 capacity)
{
    // Once failed or broken off, every further read gives -1.
    if (!m_open || m_failed || m_brokenOff) {
        m_failed = true;
        return -1;
    }
    const qint64 wanted = std::clamp<qint64>(capacity, 0, kMaxChunk);
    const qint64 n = m_inflater ? Inflate(out, wanted) : ReadStored(out, wanted);
    // A read that would pass the declared size fails the whole stream before its bytes are
    // counted.
    if (n < 0 || m_produced + quint64(n) > m_expectedSize) {
        m_failed = true;
        return -1;
    }
    m_produced += quint64(n);
    // Running CRC over everything handed out, compared in Complete.
    m_crc = quint32(crc32_z(m_crc, reinterpret_cast<const Bytef*>(out), size_t(n)));
    return n;
}

bool CZipEntryStream::Complete() const
{
    return m_open && m_ended && !m_failed && !m_brokenOff && m_produced == m_expectedSize && m_crc == m_expectedCrc;
}

qint64 CZipEntryStream::ReadStored(char* out, qint64 capacity)
{
    // For stored data the raw bytes are the data; 0 means minizip reached the entry's end.
    const int n = unzReadCurrentFile(m_zip, out, unsigned(capacity));
    if (n == 0)
        m_ended = true;
    return n;
}

qint64 CZipEntryStream::Inflate(char* out, qint64 capacity)
{
    z_stream& z = m_inflater->stream;
    z.next_out = reinterpret_cast<Bytef*>(out);
    z.avail_out = uInt(capacity);
    // Fills the output until it is full or the deflate stream reaches its end marker.
    while (z.avail_out > 0 && !m_ended) {
        if (z.avail_in == 0 && !m_inflater->inputDone) {
            const int n = unzReadCurrentFile(m_zip, m_inflater->input.data(), unsigned(m_inflater->input.size()));
            if (n < 0)
                return BrokenOff(capacity - qint64(z.avail_out));
            // A zero-byte read marks the input exhausted; inflate then gets one more try on what
            // it holds.
            m_inflater->inputDone = n == 0;
            z.next_in = reinterpret_cast<Bytef*>(m_inflater->input.data());
            z.avail_in = uInt(n);
        }
        const int result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            m_ended = true;
        // No progress without more input: a stream cut off before its end marker.
        else if (result == Z_BUF_ERROR && m_inflater->inputDone)
            return BrokenOff(capacity - qint64(z.avail_out));
        else if (result != Z_OK && result != Z_BUF_ERROR)
            return BrokenOff(capacity - qint64(z.avail_out));
    }
    return capacity - qint64(z.avail_out);
}

qint64 CZipEntryStream::BrokenOff(qint64 produced)
{
    m_brokenOff = true;
    // Bytes already inflated in this call are still handed out, and the flag makes the next Read
    // give -1; with none, -1 comes at once.
    return produced > 0 ? produced : -1;
}
