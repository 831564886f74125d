#include "CMessageUnpacker.h"
#include "GMimeSupport.h"

#include "CDirUtil.h"
#include "CharsetConversion.h"
#include "LargeDataThreshold.h"
#include "NewGuidName.h"

#include <QFile>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>

#include <gmime/gmime.h>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcUnpack, "olm.platform.unpack", QtWarningMsg)

namespace {

// A message whose lines end in a bare CR (as some archives keep their sources) reads as one
// long header line; it is read with LF line ends instead. A message with any LF is left as it
// is, so binary parts stay intact.
QByteArray WithReadableLineEnds(const QByteArray& message)
{
    if (message.contains('\n') || !message.contains('\r'))
        return message;
    QByteArray lines = message;
    lines.replace('\r', '\n');
    return lines;
}

QString ContentTypeOf(GMimeObject* object)
{
    const GText type(g_mime_content_type_get_mime_type(g_mime_object_get_content_type(object)));
    return type ? QString::fromUtf8(type.get()).toLower() : QString();
}

QByteArray DecodedContent(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content)
        return {};
    const GRef<GMimeStream> stream(g_mime_stream_mem_new());
    if (g_mime_data_wrapper_write_to_stream(content, stream.get()) < 0)
        return {};
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

// A new file at the path written through a stream by `write`; a file that could not be written
// whole is removed. The part's bytes go to the file as they are decoded, never whole in memory.
bool WriteStreamFile(const QString& path, const std::function<bool(GMimeStream*)>& write)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool written = false;
    {
        const GRef<GMimeStream> file(g_mime_stream_fs_new(fd));
        const GRef<GMimeStream> buffered(g_mime_stream_buffer_new(file.get(), GMIME_STREAM_BUFFER_BLOCK_WRITE));
        written = write(buffered.get()) && g_mime_stream_flush(buffered.get()) == 0;
        written = g_mime_stream_close(file.get()) == 0 && written;
    }
    if (!written)
        ::unlink(name.constData());
    return written;
}

// Whether a message file holds a line feed anywhere, read a block at a time; false when it
// cannot be read.
bool FileHasLineFeed(QFile& file)
{
    constexpr qint64 kBlock = 1024 * 1024;
    for (QByteArray block = file.read(kBlock); !block.isEmpty(); block = file.read(kBlock)) {
        if (block.contains('\n'))
            return true;
    }
    return false;
}

QString TextOfPart(GMimeObject* object, const QByteArray& bytes)
{
    const char* declared = g_mime_object_get_content_type_parameter(object, "charset");
    QString charset = declared ? QString::fromLatin1(declared).trimmed() : QString();
    // Without a (usable) name: UTF-8 when the bytes are UTF-8, else the common Western set.
    if (charset.isEmpty() || charset.compare(QLatin1String("us-ascii"), Qt::CaseInsensitive) == 0)
        charset = QString::fromUtf8(bytes).toUtf8() == bytes ? QStringLiteral("utf-8") : QStringLiteral("windows-1252");
    return DecodeCharsetText(bytes, charset);
}

QString NameOf(GMimeObject* object)
{
    const char* name = GMIME_IS_PART(object) ? g_mime_part_get_filename(GMIME_PART(object)) : nullptr;
    if (!name)
        name = g_mime_object_get_content_type_parameter(object, "name");
    QString text = name ? QString::fromUtf8(name) : QString();
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return text.trimmed();
}

bool IsAttachmentDisposition(GMimeObject* object)
{
    const char* disposition = g_mime_object_get_disposition(object);
    return disposition && g_ascii_strcasecmp(disposition, "attachment") == 0;
}

// A short extension for the written file, from the content type alone, so the browser knows
// what an inline image is; letters and digits only.
QString SuffixForType(const QString& contentType)
{
    static const QMimeDatabase database;
    const QString suffix = database.mimeTypeForName(contentType).preferredSuffix();
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,8}$"));
    return plain.match(suffix).hasMatch() ? QLatin1Char('.') + suffix : QStringLiteral(".bin");
}

} // namespace

// One pass over the message tree: the first HTML and the first text body, and every other
// part written to the folder.
struct CMessageUnpacker::Walk
{
    QString folder;
    QString html;
    QString text;
    bool hasHtml = false;
    bool hasText = false;
    int parts = 0;
    QHash<QString, QString> addressesById;
    QList<Attachment> attachments;

    void Visit(GMimeObject* object, int depth)
    {
        if (!object || depth > kMaxDepth || ++parts > kMaxParts)
            return;
        if (GMIME_IS_MULTIPART_ENCRYPTED(object)) {
            qCDebug(lcUnpack) << "encrypted part not shown";
            return;
        }
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            const int count = g_mime_multipart_get_count(multipart);
            for (int i = 0; i < count; ++i)
                Visit(g_mime_multipart_get_part(multipart, i), depth + 1);
            return;
        }
        if (GMIME_IS_MESSAGE_PART(object)) {
            GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            AddPart(object, QStringLiteral(".eml"), [inner](GMimeStream* stream) {
                return !inner || g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, stream) >= 0;
            });
            return;
        }
        if (!GMIME_IS_PART(object))
            return;
        if (IsBodyPart(object)) {
            TakeAsBody(object, DecodedContent(GMIME_PART(object)));
            return;
        }
        GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
        AddPart(object, SuffixForType(ContentTypeOf(object)), [content](GMimeStream* stream) {
            return !content || g_mime_data_wrapper_write_to_stream(content, stream) >= 0;
        });
    }

    // The first HTML or the first text part that is no attachment.
    bool IsBodyPart(GMimeObject* object) const
    {
        if (IsAttachmentDisposition(object) || !NameOf(object).isEmpty())
            return false;
        return (IsType(object, "text", "html") && !hasHtml) || (IsType(object, "text", "plain") && !hasText);
    }

    void TakeAsBody(GMimeObject* object, const QByteArray& bytes)
    {
        if (IsType(object, "text", "html")) {
            html = TextOfPart(object, bytes);
            hasHtml = true;
        } else {
            text = TextOfPart(object, bytes);
            hasText = true;
        }
    }

    void AddPart(GMimeObject* object, const QString& suffix, const std::function<bool(GMimeStream*)>& write)
    {
        const QString path = CDirUtil::FilePath(folder, NewGuidName() + suffix);
        if (!WriteStreamFile(path, write)) {
            qCDebug(lcUnpack) << "part not written:" << path;
            return;
        }
        const char* id = GMIME_IS_PART(object) ? g_mime_part_get_content_id(GMIME_PART(object))
                                               : g_mime_object_get_content_id(object);
        if (id && *id) {
            const QString key = ContentIdKey(QString::fromUtf8(id));
            if (!addressesById.contains(key))
                addressesById.insert(key, QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
        }
        attachments.append({NameOf(object), path, ContentTypeOf(object)});
    }
};

bool CMessageUnpacker::UnpackFile(const QString& messagePath, const QString& folder)
{
    QFile file(messagePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcUnpack) << "message not readable:" << messagePath;
        return Unpack(QByteArray(), folder);
    }
    // A large message is read from its file as its parts are written out; one without any line
    // feed (a source with bare CR line ends) is read whole, as it must be rewritten.
    if (file.size() <= LargeDataThreshold() || !FileHasLineFeed(file) || !file.seek(0))
        return Unpack(file.readAll(), folder);
    const int fd = ::open(QFile::encodeName(messagePath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Unpack(QByteArray(), folder);
    const GRef<GMimeStream> stream(g_mime_stream_fs_new(fd));
    return UnpackStream(stream.get(), folder);
}

bool CMessageUnpacker::Unpack(const QByteArray& message, const QString& folder)
{
    if (message.isEmpty())
        return UnpackStream(nullptr, folder);
    const QByteArray readable = WithReadableLineEnds(message);
    const GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(readable.constData(), size_t(readable.size())));
    return UnpackStream(stream.get(), folder);
}

bool CMessageUnpacker::UnpackStream(GMimeStream* message, const QString& folder)
{
    EnsureMimeLibrary();
    m_strPagePath.clear();
    m_attachments.clear();

    Walk walk;
    walk.folder = folder;
    if (message) {
        const GRef<GMimeParser> parser(g_mime_parser_new_with_stream(message));
        // Parts are read from the message's stream when they are written, not copied first.
        g_mime_parser_set_persist_stream(parser.get(), TRUE);
        const GRef<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), nullptr));
        if (parsed)
            walk.Visit(g_mime_message_get_mime_part(parsed.get()), 0);
    }
    m_attachments = walk.attachments;

    QString page = walk.hasHtml ? ResolveContentIds(walk.html, walk.addressesById)
                                : TextAsHtml(walk.hasText ? walk.text : QString());
    walk.html.clear();
    walk.text.clear();
    const QString path = CDirUtil::FilePath(folder, NewGuidName() + QLatin1String(".html"));
    if (!WritePage(path, page))
        return false;
    m_strPagePath = path;
    return true;
}

// The page with its preamble, in UTF-8 after a byte-order mark (which outranks any charset the
// message's HTML declares), converted a piece at a time: a large body is not copied whole again.
bool CMessageUnpacker::WritePage(const QString& path, const QString& page)
{
    const qsizetype at = PreambleAt(page);
    return WriteStreamFile(path, [&](GMimeStream* stream) {
        const auto put = [stream](const QByteArray& bytes) {
            return g_mime_stream_write(stream, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
        };
        constexpr qsizetype kPiece = 1024 * 1024;
        bool written = put(QByteArray("\xEF\xBB\xBF")) && put(page.left(at).toUtf8()) && put(PagePreamble().toUtf8());
        for (qsizetype from = at; written && from < page.size();) {
            qsizetype count = std::min(kPiece, page.size() - from);
            if (from + count < page.size() && page.at(from + count - 1).isHighSurrogate())
                --count;
            written = put(QStringView(page).mid(from, count).toUtf8());
            from += count;
        }
        return written;
    });
}

QString CMessageUnpacker::TextAsHtml(const QString& text)
{
    return QStringLiteral("<!DOCTYPE html><html><head><title></title></head><body>"
                          "<pre style=\"white-space: pre-wrap; overflow-wrap: anywhere; font-family: sans-serif;\">") +
           text.toHtmlEscaped() + QStringLiteral("</pre></body></html>");
}

QString CMessageUnpacker::ContentIdKey(const QString& id)
{
    QString key = id.trimmed();
    if (key.startsWith(QLatin1Char('<')))
        key.remove(0, 1);
    if (key.endsWith(QLatin1Char('>')))
        key.chop(1);
    // Ids are compared decoded and without regard to case, as mail programs find them.
    return QUrl::fromPercentEncoding(key.trimmed().toUtf8()).toLower();
}

QString CMessageUnpacker::ResolveContentIds(const QString& html, const QHash<QString, QString>& addresses)
{
    if (addresses.isEmpty())
        return html;
    static const QRegularExpression reference(QStringLiteral("cid:([^\"'\\s>)]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString out;
    out.reserve(html.size());
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = reference.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString id = match.captured(1);
        id.replace(QLatin1String("&amp;"), QLatin1String("&"));
        const auto found = addresses.constFind(ContentIdKey(id));
        if (found == addresses.constEnd())
            continue;
        out += QStringView(html).mid(last, match.capturedStart() - last);
        out += found.value();
        last = match.capturedEnd();
    }
    out += QStringView(html).mid(last);
    return out;
}

const QString& CMessageUnpacker::PagePreamble()
{
    // Defence in depth behind the browser's own settings: no script, no frame, nothing but
    // the unpacked files and inline data.
    static const QString preamble = QStringLiteral(
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src file: data:; "
        "style-src 'unsafe-inline' file: data:; font-src file: data:; media-src file: data:\">");
    return preamble;
}

qsizetype CMessageUnpacker::PreambleAt(const QString& html)
{
    static const QRegularExpression doctype(QStringLiteral("^\\s*<!doctype[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = doctype.match(html);
    return match.hasMatch() ? match.capturedEnd() : 0;
}

QString CMessageUnpacker::WithPagePreamble(const QString& html)
{
    const qsizetype at = PreambleAt(html);
    return html.left(at) + PagePreamble() + html.mid(at);
}
