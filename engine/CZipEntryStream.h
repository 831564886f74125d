#pragma once

#include <QtGlobal>

#include <memory>

// The data of the current entry of a minizip reader (an unzFile), read raw and inflated here,
// so that a damaged entry never passes for a good one: the data must end exactly at the size
// the entry declares (a deflate stream at its end marker, stored data at its compressed size)
// and match the declared CRC-32. Output beyond the declared size fails at once, which also
// bounds what a hostile stream can make us write.
class CZipEntryStream
{
public:
    explicit CZipEntryStream(void* zip);
    ~CZipEntryStream();

    CZipEntryStream(const CZipEntryStream&) = delete;
    CZipEntryStream& operator=(const CZipEntryStream&) = delete;

    // Opens the reader's current entry; false when it cannot be opened or its method is
    // neither stored nor deflated.
    bool Open();
    // Up to `capacity` bytes of data; 0 at its end, -1 when it is damaged or longer than declared.
    // A deflate stream that breaks off first gives what it inflated before the break, and -1 at
    // the next read.
    qint64 Read(char* out, qint64 capacity);
    // True when every byte was read and the data ended at the declared size and CRC-32.
    bool Complete() const;

private:
    struct Inflater;

    qint64 ReadStored(char* out, qint64 capacity);
    qint64 Inflate(char* out, qint64 capacity);
    qint64 BrokenOff(qint64 produced);

    void* m_zip = nullptr;
    bool m_open = false;
    bool m_ended = false;
    bool m_failed = false;
    bool m_brokenOff = false; // the deflate stream broke off; what it gave before is read
    quint64 m_expectedSize = 0;
    quint32 m_expectedCrc = 0;
    quint64 m_produced = 0;
    quint32 m_crc = 0;
    std::unique_ptr<Inflater> m_inflater; // deflated entries only
};
