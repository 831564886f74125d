/*
 * Produces the content of parsed-message parts as byte sources, in memory or in a temporary file.
 * StoredSize estimates a part's size from its stored streams without reading them. That estimate
 * decides "large", and WrittenBytes runs a write callback into either a file or a memory stream.
 * OpenMessageFileStream gives the parser a file-backed stream, so parts need not be loaded at all.
 */
#include "MimePartContent.h"
#include "GMimeSupport.h"

#include "LargeDataThreshold.h"
#include "NewGuidName.h"
#include "TempFolder.h"

#include <QFile>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

QByteArray MemoryStreamBytes(GMimeStream* stream)
{
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return bytes ? QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len)) : QByteArray();
}

// The bytes `write` puts into a stream: in memory, or, when large, in a new temporary file.
CByteSource WrittenBytes(bool large, const std::function<void(GMimeStream*)>& write)
{
    // Without a temporary folder the large case also falls through to memory.
    const QString folder = large ? GetTempFolderPath() : QString();
    if (!folder.isEmpty()) {
        const QString path = folder + NewGuidName() + QLatin1String(".part");
        const QByteArray name = QFile::encodeName(path);
        // O_EXCL makes the call fail rather than reuse an existing file at that name, and mode
        // 0600 keeps the file to its owner.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            bool written = false;
            {
                // The inner scope releases both streams before the file is handed on. Block
                // buffering turns the library's small writes into whole blocks.
                GRef<GMimeStream> file(g_mime_stream_fs_new(fd));
                GRef<GMimeStream> buffered(g_mime_stream_buffer_new(file.get(), GMIME_STREAM_BUFFER_BLOCK_WRITE));
                write(buffered.get());
                written = g_mime_stream_flush(buffered.get()) == 0;
                // The buffer must be flushed before the file is closed, and both must succeed for
                // the file to be kept.
                written = g_mime_stream_close(file.get()) == 0 && written;
            }
            if (written)
                return CByteSource::FromTemporaryFile(path);
            ::unlink(name.constData());
        }
    }
    // Small, or no file could be made: the bytes are not lost, they are held in memory.
    GRef<GMimeStream> memory(g_mime_stream_mem_new());
    write(memory.get());
    return MemoryStreamBytes(memory.get());
}

// The bytes a part's content streams hold, as far as they can be told without reading them.
qint64 StoredSize(GMimeObject* object, int depth = 0)
{
    // Nesting beyond 64 levels counts as zero, which bounds the recursion on hostile input.
    if (!object || depth > 64)
        return 0;
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage* message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        return message ? StoredSize(GMIME_OBJECT(message), depth + 1) : 0;
    }
    if (GMIME_IS_MESSAGE(object))
        return StoredSize(g_mime_message_get_mime_part(GMIME_MESSAGE(object)), depth + 1);
    if (GMIME_IS_MULTIPART(object)) {
        qint64 size = 0;
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            size += StoredSize(g_mime_multipart_get_part(multipart, i), depth + 1);
        return size;
    }
    if (!GMIME_IS_PART(object))
        return 0;
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
    GMimeStream* stream = content ? g_mime_data_wrapper_get_stream(content) : nullptr;
    // An unknown stream length (negative) counts as zero. The size is that of the content as
    // stored, not after decoding.
    return stream ? std::max<qint64>(g_mime_stream_length(stream), 0) : 0;
}

} // namespace

bool IsLargePart(GMimeObject* object)
{
    // Only sizes strictly above the threshold count as large.
    return StoredSize(object) > LargeDataThreshold();
}

CByteSource DecodedPartContent(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content)
        return CByteSource();
    // The memory-or-file choice rests on the stored size, so the decoded bytes may be larger or
    // smaller than the threshold suggests.
    const bool large = StoredSize(GMIME_OBJECT(part)) > LargeDataThreshold();
    return WrittenBytes(large,
                        [content](GMimeStream* stream) { g_mime_data_wrapper_write_to_stream(content, stream); });
}

CByteSource SerialisedObject(GMimeObject* object)
{
    const bool large = StoredSize(object) > LargeDataThreshold();
    // Null format options leave the library's defaults in force.
    return WrittenBytes(large,
                        [object](GMimeStream* stream) { g_mime_object_write_to_stream(object, nullptr, stream); });
}

GMimeStream* OpenMessageFileStream(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // The fs stream takes the descriptor and closes it when the stream is released.
    return fd < 0 ? nullptr : g_mime_stream_fs_new(fd);
}
