#include "CEmailMessage.h"
#include "GMimeSupport.h"

#include "CMailAddress.h"
#include "CharsetConversion.h"
#include "KitStringConversion.h"
#include "LargeDataThreshold.h"
#include "NewGuidName.h"
#include "TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringDecoder>

#include <gmime/gmime.h>

#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

GMimeFormatOptions* MessageFormat()
{
    static GMimeFormatOptions* const options = [] {
        GMimeFormatOptions* o = g_mime_format_options_new();
        g_mime_format_options_set_newline_format(o, GMIME_NEWLINE_FORMAT_DOS);
        return o;
    }();
    return options;
}

// Control characters (CR and LF above all) become blanks, so a value stays inside its field.
QString WithoutLineBreaks(const QString& text)
{
    QString clean = text;
    for (QChar& c : clean) {
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return clean;
}

bool IsFieldName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 33 || c.unicode() > 126 || c == QLatin1Char(':'))
            return false;
    }
    return true;
}

bool IsCharsetName(const QString& name)
{
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && !QStringLiteral("-_.:+").contains(c))
            return false;
    }
    return !name.isEmpty();
}

// A content id as the inside of <...>: characters a msg-id cannot hold are percent-encoded.
QByteArray ContentIdFromText(const QString& text)
{
    QString id = text.trimmed();
    if (id.startsWith(QLatin1Char('<')))
        id.remove(0, 1);
    if (id.endsWith(QLatin1Char('>')))
        id.chop(1);
    static const QByteArray allowed("!#$%&'*+-/=?^_`{|}~.@");
    QByteArray out;
    for (const char byte : id.trimmed().toUtf8()) {
        const auto u = static_cast<unsigned char>(byte);
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || allowed.contains(byte))
            out += byte;
        else
            out += '%' + QByteArray::number(u, 16).rightJustified(2, '0').toUpper();
    }
    return out;
}

bool IsHtmlBody(GMimeObject* object)
{
    return IsType(object, "text", "html") || IsType(object, "multipart", "related");
}

QString FileNameOf(GMimeObject* object)
{
    const char* name = g_mime_object_get_content_disposition_parameter(object, "filename");
    if (!name || !*name)
        name = g_mime_object_get_content_type_parameter(object, "name");
    return WithoutLineBreaks(CkToCString(name)).trimmed();
}

bool IsEmptyLeaf(GMimeObject* object)
{
    if (!GMIME_IS_PART(object))
        return false;
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
    if (!content)
        return true;
    GMimeStream* stream = g_mime_data_wrapper_get_stream(content);
    return !stream || g_mime_stream_length(stream) == 0;
}

// Body parts are text without a name; everything else that is not a container is attached.
// Parts after the first of a multipart/related are its related items, not attachments.
bool IsAttachmentPart(GMimeObject* object, bool relatedItem)
{
    if (GMIME_IS_MULTIPART(object))
        return false;
    const char* disposition = g_mime_object_get_disposition(object);
    if (disposition && g_ascii_strcasecmp(disposition, "attachment") == 0)
        return true;
    if (relatedItem)
        return false;
    if (GMIME_IS_MESSAGE_PART(object) || !FileNameOf(object).isEmpty())
        return true;
    return !IsType(object, "text", "*");
}

struct AttachmentSlot
{
    GMimeObject* part;
    GMimeMultipart* parent; // null: the part is the top level
};

void CollectAttachments(GMimeObject* object, GMimeMultipart* parent, bool relatedItem,
                        std::vector<AttachmentSlot>& slots)
{
    if (!object)
        return;
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        const bool related = IsType(object, "multipart", "related");
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            CollectAttachments(g_mime_multipart_get_part(multipart, i), multipart, related && i > 0, slots);
        return;
    }
    if (IsAttachmentPart(object, relatedItem))
        slots.push_back({object, parent});
}

GMimeObject* FindFirst(GMimeObject* object, const char* type, const char* subtype)
{
    if (!object)
        return nullptr;
    if (IsType(object, type, subtype))
        return object;
    if (!GMIME_IS_MULTIPART(object))
        return nullptr;
    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    const int count = g_mime_multipart_get_count(multipart);
    for (int i = 0; i < count; ++i) {
        if (GMimeObject* found = FindFirst(g_mime_multipart_get_part(multipart, i), type, subtype))
            return found;
    }
    return nullptr;
}

QString FirstBodyCharset(GMimeObject* object)
{
    if (!object)
        return {};
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i) {
            const QString charset = FirstBodyCharset(g_mime_multipart_get_part(multipart, i));
            if (!charset.isEmpty())
                return charset;
        }
        return {};
    }
    if (IsAttachmentPart(object, false))
        return {};
    return CkToCString(g_mime_object_get_content_type_parameter(object, "charset"));
}

GRef<GMimeStream> ByteStream(const QByteArray& bytes)
{
    return GRef<GMimeStream>(g_mime_stream_mem_new_with_buffer(bytes.constData(), static_cast<size_t>(bytes.size())));
}

QByteArray StreamBytes(GMimeStream* stream)
{
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return QByteArray(reinterpret_cast<const char*>(array->data), static_cast<qsizetype>(array->len));
}

void SetPartContent(GMimePart* part, const QByteArray& bytes)
{
    GRef<GMimeStream> stream = ByteStream(bytes);
    GRef<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.get());
}

void SetPartContent(GMimePart* part, GMimeStream* stream)
{
    GRef<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.get());
}

// Where an attachment's bytes are: in memory, or in a file that the message reads while it is
// written (so a large one never sits in memory whole).
struct PartData
{
    QByteArray bytes;
    QString path; // set: the bytes are this file's
    bool InFile() const { return !path.isEmpty(); }
};

// A stream over a whole file, for reading; null when it cannot be opened.
GRef<GMimeStream> FileStream(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    return GRef<GMimeStream>(fd < 0 ? nullptr : g_mime_stream_fs_new(fd));
}

// A file of the private temporary folder that has no name (it goes when its stream does), open
// for writing and reading; null when none can be made.
GRef<GMimeStream> AnonymousFileStream()
{
    const QString folder = GetTempFolderPath();
    if (folder.isEmpty())
        return nullptr;
    const QByteArray path = QFile::encodeName(folder + NewGuidName() + QLatin1String(".part"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    ::unlink(path.constData());
    return GRef<GMimeStream>(g_mime_stream_fs_new(fd));
}

// Writes the bytes at the stream's end; false when not all of them could be.
bool WriteBytes(GMimeStream* stream, const char* bytes, qsizetype count)
{
    return count == 0 || g_mime_stream_write(stream, bytes, size_t(count)) == ssize_t(count);
}

// A file attached as a message keeps the bytes it was made from beside the part (any attachment
// made from a file keeps that file's path), so that it can become an ordinary attachment again
// byte for byte when its content type says it is none, and the other way round.
constexpr char kPartDataKey[] = "olm-part-data";

void KeepPartData(GMimeObject* part, const PartData& data)
{
    g_object_set_data_full(G_OBJECT(part), kPartDataKey, new PartData(data),
                           [](gpointer kept) { delete static_cast<PartData*>(kept); });
}

// The attached file's bytes, the decoded bytes of a leaf part, or the whole text of an attached message.
QByteArray PartBytes(GMimeObject* object)
{
    GRef<GMimeStream> stream(g_mime_stream_mem_new());
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage* message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (message)
            g_mime_object_write_to_stream(GMIME_OBJECT(message), MessageFormat(), stream.get());
    } else if (GMIME_IS_PART(object)) {
        if (GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object)))
            g_mime_data_wrapper_write_to_stream(content, stream.get());
    }
    return StreamBytes(stream.get());
}

// What a part was made from: the data kept beside it, else its bytes.
PartData PartSource(GMimeObject* object)
{
    if (const auto* kept = static_cast<const PartData*>(g_object_get_data(G_OBJECT(object), kPartDataKey)))
        return *kept;
    return {PartBytes(object), QString()};
}

// An attached message is carried unencoded (RFC 2046 allows no other encoding for
// message/rfc822), with CR LF line ends so that it reads as a message everywhere.
QByteArray WithCrLfLines(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 32);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// The library keeps a multipart's prologue and epilogue with LF line ends and writes them
// unchanged, while everything around them gets CR LF: they get CR LF as well, so that a message
// loaded and saved again (an attached message inside it above all) keeps its bytes. Nesting
// deeper than the limit is left as it is; a crafted message must not exhaust the stack.
constexpr int kMaxCrLfDepth = 64;

void CrLfMultipartTexts(GMimeObject* object, int depth = 0)
{
    if (!object || depth > kMaxCrLfDepth)
        return;
    if (GMIME_IS_MESSAGE_PART(object)) {
        if (GMimeMessage* message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object)))
            CrLfMultipartTexts(g_mime_message_get_mime_part(message), depth + 1);
        return;
    }
    if (!GMIME_IS_MULTIPART(object))
        return;
    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    if (const char* prologue = g_mime_multipart_get_prologue(multipart))
        g_mime_multipart_set_prologue(multipart, WithCrLfLines(QByteArray(prologue)).constData());
    if (const char* epilogue = g_mime_multipart_get_epilogue(multipart))
        g_mime_multipart_set_epilogue(multipart, WithCrLfLines(QByteArray(epilogue)).constData());
    const int count = g_mime_multipart_get_count(multipart);
    for (int i = 0; i < count; ++i)
        CrLfMultipartTexts(g_mime_multipart_get_part(multipart, i), depth + 1);
}

// The encoding under which bytes with CR LF line ends travel unchanged, fed piece by piece.
class IdentityEncoding
{
public:
    void Feed(const char* bytes, qsizetype count)
    {
        for (qsizetype i = 0; i < count && !m_binary; ++i) {
            const char c = bytes[i];
            if (c == '\0') {
                m_binary = true;
            } else if (c == '\n') {
                m_lineLength = 0;
            } else {
                m_binary = ++m_lineLength > 998;
                m_eightBit = m_eightBit || static_cast<unsigned char>(c) >= 0x80;
            }
        }
    }
    GMimeContentEncoding Encoding() const
    {
        return m_binary     ? GMIME_CONTENT_ENCODING_BINARY
               : m_eightBit ? GMIME_CONTENT_ENCODING_8BIT
                            : GMIME_CONTENT_ENCODING_7BIT;
    }

private:
    bool m_binary = false;
    bool m_eightBit = false;
    qsizetype m_lineLength = 0;
};

GMimeContentEncoding IdentityEncodingFor(const QByteArray& crlfBytes)
{
    IdentityEncoding encoding;
    encoding.Feed(crlfBytes.constData(), crlfBytes.size());
    return encoding.Encoding();
}

// A file's bytes with CR LF line ends (as WithCrLfLines gives them) in an anonymous file, read
// and written piece by piece; null when the file cannot be read or the copy written.
GRef<GMimeStream> CrLfFileCopy(const QString& path, GMimeContentEncoding* encoding)
{
    QFile file(path);
    GRef<GMimeStream> copy = AnonymousFileStream();
    if (!copy || !file.open(QIODevice::ReadOnly))
        return nullptr;
    IdentityEncoding identity;
    constexpr qint64 kBlock = 1024 * 1024;
    bool crBefore = false; // the last piece ended in a CR whose LF may start this one
    for (;;) {
        const QByteArray piece = file.read(kBlock);
        if (piece.isEmpty())
            break;
        qsizetype from = crBefore && piece.startsWith('\n') ? 1 : 0;
        crBefore = piece.endsWith('\r');
        // A CR at a piece's end is written as CR LF at once: an LF after it is skipped above.
        const QByteArray lines = WithCrLfLines(QByteArray::fromRawData(piece.constData() + from, piece.size() - from));
        identity.Feed(lines.constData(), lines.size());
        if (!WriteBytes(copy.get(), lines.constData(), lines.size()))
            return nullptr;
    }
    if (file.error() != QFileDevice::NoError || g_mime_stream_flush(copy.get()) != 0)
        return nullptr;
    *encoding = identity.Encoding();
    return copy;
}

GRef<GMimeContentType> ParseContentType(const QString& value)
{
    const QString clean = WithoutLineBreaks(value).trimmed();
    if (!clean.contains(QLatin1Char('/')))
        return nullptr;
    GRef<GMimeContentType> type(g_mime_content_type_parse(nullptr, CStringToCk(clean).constData()));
    if (!type || !*g_mime_content_type_get_media_type(type.get()) ||
        !*g_mime_content_type_get_media_subtype(type.get()))
        return nullptr;
    return type;
}

// An attachment part of the content type holding the data; a message keeps it as it stands (CR LF
// line ends), anything else goes base64. Null when a file's copy cannot be made.
GRef<GMimeObject> MakeAttachmentPart(const QString& contentType, const PartData& data)
{
    GRef<GMimeContentType> type = ParseContentType(contentType);
    if (!type)
        type.reset(g_mime_content_type_new("application", "octet-stream"));
    GMimePart* part = g_mime_part_new_with_type(g_mime_content_type_get_media_type(type.get()),
                                                g_mime_content_type_get_media_subtype(type.get()));
    GRef<GMimeObject> object(GMIME_OBJECT(part));
    const bool message = g_mime_content_type_is_type(type.get(), "message", "rfc822");
    if (data.InFile()) {
        GMimeContentEncoding encoding = GMIME_CONTENT_ENCODING_BASE64;
        GRef<GMimeStream> content = message ? CrLfFileCopy(data.path, &encoding) : FileStream(data.path);
        if (!content)
            return nullptr;
        SetPartContent(part, content.get());
        g_mime_part_set_content_encoding(part, encoding);
        KeepPartData(object.get(), data);
    } else if (message) {
        KeepPartData(object.get(), data);
        const QByteArray crlf = WithCrLfLines(data.bytes);
        SetPartContent(part, crlf);
        g_mime_part_set_content_encoding(part, IdentityEncodingFor(crlf));
    } else {
        SetPartContent(part, data.bytes);
        g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    }
    return object;
}

void SetFileName(GMimeObject* part, const QString& name)
{
    const QByteArray utf8 = CStringToCk(name);
    g_mime_object_set_content_disposition_parameter(part, "filename", utf8.constData());
    g_mime_object_set_content_type_parameter(part, "name", utf8.constData());
}

void CopyAttachmentFields(GMimeObject* from, GMimeObject* to)
{
    if (const char* disposition = g_mime_object_get_disposition(from))
        g_mime_object_set_disposition(to, disposition);
    const QString name = FileNameOf(from);
    if (!name.isEmpty())
        SetFileName(to, name);
    if (const char* id = g_mime_object_get_content_id(from))
        g_mime_object_set_content_id(to, id);
}

bool ReadWholeFile(const QString& path, QByteArray* bytes)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

GRef<GMimeObject> EmptyTextBody()
{
    GRef<GMimeObject> part(GMIME_OBJECT(g_mime_text_part_new_with_subtype("plain")));
    SetPartContent(GMIME_PART(part.get()), QByteArray());
    return part;
}

GRef<GMimeObject> NewMultipart(const char* subtype)
{
    return GRef<GMimeObject>(GMIME_OBJECT(g_mime_multipart_new_with_subtype(subtype)));
}

void ReplaceAt(GMimeMultipart* multipart, int index, GMimeObject* replacement)
{
    if (GMimeObject* previous = g_mime_multipart_replace(multipart, index, replacement))
        g_object_unref(previous);
}

// Every multipart/mixed below holding one part is replaced by that part, an empty one removed.
void CollapseMixedParts(GMimeMultipart* multipart)
{
    for (int i = g_mime_multipart_get_count(multipart) - 1; i >= 0; --i) {
        GMimeObject* child = g_mime_multipart_get_part(multipart, i);
        if (!GMIME_IS_MULTIPART(child))
            continue;
        GMimeMultipart* inner = GMIME_MULTIPART(child);
        CollapseMixedParts(inner);
        if (!IsType(child, "multipart", "mixed"))
            continue;
        const int count = g_mime_multipart_get_count(inner);
        if (count == 0) {
            if (GMimeObject* removed = g_mime_multipart_remove_at(multipart, i))
                g_object_unref(removed);
        } else if (count == 1) {
            GRef<GMimeObject> only(GMIME_OBJECT(g_object_ref(g_mime_multipart_get_part(inner, 0))));
            ReplaceAt(multipart, i, only.get());
        }
    }
}

bool IsUtf8CharsetName(const QString& name)
{
    return name.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0;
}

// Text in UTF-8 with LF line ends (CR LF and a lone CR both become LF), written into an anonymous
// file piece by piece; the bytes are those of the whole text converted at once.
class Utf8LinesWriter
{
public:
    bool Open()
    {
        m_file = AnonymousFileStream();
        return m_file != nullptr;
    }

    bool Feed(QString piece)
    {
        if (!m_heldSurrogate.isNull()) {
            piece.prepend(m_heldSurrogate);
            m_heldSurrogate = QChar();
        }
        // A surrogate pair is converted whole.
        if (!piece.isEmpty() && piece.back().isHighSurrogate()) {
            m_heldSurrogate = piece.back();
            piece.chop(1);
        }
        // A CR at the end of the piece before was written as LF: an LF after it goes.
        if (m_crBefore && piece.startsWith(QLatin1Char('\n')))
            piece.remove(0, 1);
        if (piece.isEmpty())
            return true;
        m_crBefore = piece.endsWith(QLatin1Char('\r'));
        piece.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        piece.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QByteArray bytes = piece.toUtf8();
        return WriteBytes(m_file.get(), bytes.constData(), bytes.size());
    }

    // The file with every piece; null when it could not be written.
    GRef<GMimeStream> Finish()
    {
        const QString last = m_heldSurrogate.isNull() ? QString() : QString(m_heldSurrogate);
        m_heldSurrogate = QChar();
        if (!m_file || !Feed(last) || g_mime_stream_flush(m_file.get()) != 0)
            return nullptr;
        return std::move(m_file);
    }

private:
    GRef<GMimeStream> m_file;
    QChar m_heldSurrogate;
    bool m_crBefore = false;
};

constexpr qsizetype kTextPiece = 1024 * 1024;

GRef<GMimeStream> Utf8LinesFile(const QString& text)
{
    Utf8LinesWriter writer;
    if (!writer.Open())
        return nullptr;
    for (qsizetype at = 0; at < text.size(); at += kTextPiece) {
        if (!writer.Feed(text.mid(at, kTextPiece)))
            return nullptr;
    }
    return writer.Finish();
}

// The same for UTF-8 bytes in a file, decoded piece by piece as the whole would be.
GRef<GMimeStream> Utf8LinesFile(const CByteSource& utf8)
{
    Utf8LinesWriter writer;
    const std::unique_ptr<QIODevice> in = utf8.Open();
    if (!in || !writer.Open())
        return nullptr;
    QStringDecoder decoder(QStringDecoder::Utf8);
    for (;;) {
        const QByteArray piece = in->read(kTextPiece);
        if (piece.isEmpty())
            break;
        if (!writer.Feed(decoder.decode(piece)))
            return nullptr;
    }
    // An unfinished sequence at the end becomes a replacement character, as for the whole text.
    if (!in->atEnd() || !writer.Feed(decoder.decode(QByteArray())))
        return nullptr;
    return writer.Finish();
}

} // namespace

struct CEmailMessage::Impl
{
    Impl()
    {
        EnsureMimeLibrary();
        message.reset(g_mime_message_new(TRUE));
        // The standard layout keeps places for To and Cc before MIME-Version; without them the
        // recipients come after it, where they land in a message that was saved and loaded
        // before they were added, so one build gives the bytes of that longer road.
        GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message.get()));
        g_mime_header_list_remove(headers, "To");
        g_mime_header_list_remove(headers, "Cc");
    }

    GMimeObject* Root() const { return g_mime_message_get_mime_part(message.get()); }

    bool Load(GMimeStream* stream)
    {
        GRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream));
        // The parts read their content from the stream (a file stays on disk) instead of copies.
        g_mime_parser_set_persist_stream(parser.get(), TRUE);
        GMimeMessage* parsed = g_mime_parser_construct_message(parser.get(), nullptr);
        if (!parsed)
            return false;
        message.reset(parsed);
        GMimeObject* root = Root();
        const char* declared = root ? g_mime_object_get_content_type_parameter(root, "charset") : nullptr;
        charset = declared ? CkToCString(declared) : FirstBodyCharset(root);
        largeParts = g_mime_stream_length(stream) > LargeDataThreshold();
        return true;
    }

    void PrepareForWrite()
    {
        if (!Root()) {
            GRef<GMimeObject> empty = EmptyTextBody();
            SetRoot(empty.get());
        }
        CrLfMultipartTexts(Root());
    }
    void SetRoot(GMimeObject* root) { g_mime_message_set_mime_part(message.get(), root); }

    std::vector<AttachmentSlot> Attachments() const
    {
        std::vector<AttachmentSlot> slots;
        CollectAttachments(Root(), nullptr, false, slots);
        return slots;
    }

    // The body part and, when the top level is a multipart/mixed, that container.
    GMimeObject* Body(GMimeMultipart** mixed) const
    {
        *mixed = nullptr;
        GMimeObject* root = Root();
        if (!root)
            return nullptr;
        if (IsType(root, "multipart", "mixed")) {
            *mixed = GMIME_MULTIPART(root);
            if (g_mime_multipart_get_count(*mixed) == 0)
                return nullptr;
            GMimeObject* first = g_mime_multipart_get_part(*mixed, 0);
            return IsAttachmentPart(first, false) ? nullptr : first;
        }
        return IsAttachmentPart(root, false) ? nullptr : root;
    }

    void ReplaceBody(GMimeObject* body)
    {
        GMimeMultipart* mixed = nullptr;
        GMimeObject* old = Body(&mixed);
        if (mixed) {
            if (old)
                ReplaceAt(mixed, 0, body);
            else
                g_mime_multipart_insert(mixed, 0, body);
            return;
        }
        GMimeObject* root = Root();
        if (!root || old) {
            SetRoot(body);
            return;
        }
        GRef<GMimeObject> container = NewMultipart("mixed"); // the top level is a lone attachment
        g_mime_multipart_add(GMIME_MULTIPART(container.get()), body);
        g_mime_multipart_add(GMIME_MULTIPART(container.get()), root);
        SetRoot(container.get());
    }

    // Puts a plain or an HTML part into the body, keeping a non-empty body of the other kind as
    // its alternative.
    void PutAlternative(GMimeObject* part, bool html)
    {
        GMimeMultipart* mixed = nullptr;
        GMimeObject* body = Body(&mixed);
        if (body && IsType(body, "multipart", "alternative")) {
            GMimeMultipart* alternative = GMIME_MULTIPART(body);
            const int count = g_mime_multipart_get_count(alternative);
            for (int i = 0; i < count; ++i) {
                GMimeObject* child = g_mime_multipart_get_part(alternative, i);
                if (html ? IsHtmlBody(child) : IsType(child, "text", "plain")) {
                    ReplaceAt(alternative, i, part);
                    return;
                }
            }
            if (html)
                g_mime_multipart_add(alternative, part);
            else
                g_mime_multipart_insert(alternative, 0, part);
            return;
        }
        const bool keepOther = body && !IsEmptyLeaf(body) && (html ? IsType(body, "text", "plain") : IsHtmlBody(body));
        if (!keepOther) {
            ReplaceBody(part);
            return;
        }
        GRef<GMimeObject> kept(GMIME_OBJECT(g_object_ref(body)));
        GRef<GMimeObject> alternative = NewMultipart("alternative");
        g_mime_multipart_add(GMIME_MULTIPART(alternative.get()), html ? kept.get() : part);
        g_mime_multipart_add(GMIME_MULTIPART(alternative.get()), html ? part : kept.get());
        ReplaceBody(alternative.get());
    }

    // The decoded text of the first text part of that subtype in the body.
    QString BodyText(const char* subtype) const
    {
        GMimeMultipart* mixed = nullptr;
        GMimeObject* part = FindFirst(Body(&mixed), "text", subtype);
        if (!part || IsAttachmentPart(part, false))
            return {};
        const char* declared = g_mime_object_get_content_type_parameter(part, "charset");
        const QString partCharset = declared ? CkToCString(declared) : QStringLiteral("utf-8");
        return DecodeCharsetText(PartBytes(part), partCharset);
    }

    GMimeMultipart* MixedContainer()
    {
        GMimeObject* root = Root();
        if (root && IsType(root, "multipart", "mixed"))
            return GMIME_MULTIPART(root);
        GRef<GMimeObject> container = NewMultipart("mixed");
        if (root && !IsEmptyLeaf(root))
            g_mime_multipart_add(GMIME_MULTIPART(container.get()), root);
        SetRoot(container.get());
        return GMIME_MULTIPART(container.get());
    }

    GRef<GMimeObject> MakeTextPart(const QString& text, const QString& contentType)
    {
        // A large text in UTF-8 (what every text of the archive's items becomes) goes into a file
        // piece by piece; the bytes are the same as the whole text's would be.
        const bool large = text.size() > LargeDataThreshold() && WritesUtf8();
        GRef<GMimeStream> file = large ? Utf8LinesFile(text) : nullptr;
        if (file)
            return MakeTextPartFrom(file.get(), contentType);
        QString used = charset;
        QString lines = text;
        lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QByteArray bytes;
        if (!IsCharsetName(used) || !EncodeCharsetText(lines, used, &bytes)) {
            used = QStringLiteral("utf-8");
            bytes = lines.toUtf8();
        }
        GRef<GMimeObject> part = NewTextPart(contentType);
        SetPartContent(GMIME_PART(part.get()), bytes);
        return EncodedTextPart(std::move(part), used);
    }

    // The same for a text given as UTF-8 bytes that may lie in a file.
    GRef<GMimeObject> MakeTextPart(const CByteSource& utf8, const QString& contentType)
    {
        GRef<GMimeStream> file = utf8.InFile() && WritesUtf8() ? Utf8LinesFile(utf8) : nullptr;
        if (file)
            return MakeTextPartFrom(file.get(), contentType);
        return MakeTextPart(QString::fromUtf8(utf8.ReadAll()), contentType);
    }

    // Whether texts go out in UTF-8: the message names no usable charset, or UTF-8.
    bool WritesUtf8() const { return !IsCharsetName(charset) || IsUtf8CharsetName(charset); }

    GRef<GMimeObject> MakeTextPartFrom(GMimeStream* utf8Lines, const QString& contentType)
    {
        largeParts = true;
        GRef<GMimeObject> part = NewTextPart(contentType);
        SetPartContent(GMIME_PART(part.get()), utf8Lines);
        return EncodedTextPart(std::move(part), IsCharsetName(charset) ? charset : QStringLiteral("utf-8"));
    }

    static GRef<GMimeObject> NewTextPart(const QString& contentType)
    {
        GRef<GMimeContentType> type = ParseContentType(contentType);
        if (!type)
            type.reset(g_mime_content_type_new("text", "plain"));
        return GRef<GMimeObject>(g_mime_object_new(nullptr, type.get()));
    }

    static GRef<GMimeObject> EncodedTextPart(GRef<GMimeObject> part, const QString& charsetName)
    {
        g_mime_object_set_content_type_parameter(part.get(), "charset", CStringToCk(charsetName).constData());
        g_mime_object_encode(part.get(), GMIME_ENCODING_CONSTRAINT_7BIT);
        return part;
    }

    int AddAttachmentPart(const QString& type, const PartData& data, const QString& fileName,
                          QString* chosenContentType)
    {
        GRef<GMimeObject> part = MakeAttachmentPart(type, data);
        if (!part)
            return -1;
        largeParts = largeParts || data.InFile();
        g_mime_object_set_disposition(part.get(), "attachment");
        SetFileName(part.get(), fileName);
        g_mime_multipart_add(MixedContainer(), part.get());
        if (chosenContentType)
            *chosenContentType = type;
        const std::vector<AttachmentSlot> slots = Attachments();
        for (size_t i = 0; i < slots.size(); ++i) {
            if (slots[i].part == part.get())
                return static_cast<int>(i);
        }
        return -1;
    }

    bool ApplyContentType(const AttachmentSlot& slot, const QString& value)
    {
        GRef<GMimeContentType> type = ParseContentType(value);
        if (!type)
            return false;
        GMimeObject* part = slot.part;
        GRef<GMimeObject> converted;
        const bool wantMessage = g_mime_content_type_is_type(type.get(), "message", "rfc822");
        const bool isMessage = GMIME_IS_MESSAGE_PART(part) || IsType(part, "message", "rfc822");
        if (wantMessage != isMessage) {
            converted = MakeAttachmentPart(CkToCString(GText(g_mime_content_type_get_mime_type(type.get())).get()),
                                           PartSource(part));
            if (!converted)
                return false;
            CopyAttachmentFields(part, converted.get());
            if (slot.parent)
                ReplaceAt(slot.parent, g_mime_multipart_index_of(slot.parent, part), converted.get());
            else
                SetRoot(converted.get());
            part = converted.get();
        }
        const QString name = FileNameOf(part);
        g_mime_object_set_content_type(part, type.get());
        if (!name.isEmpty() && !g_mime_content_type_get_parameter(type.get(), "name"))
            g_mime_object_set_content_type_parameter(part, "name", CStringToCk(name).constData());
        return true;
    }

    static bool ApplyDisposition(GMimeObject* part, const QString& value)
    {
        const QByteArray utf8 = CStringToCk(WithoutLineBreaks(value).trimmed());
        if (utf8.isEmpty())
            return false;
        GRef<GMimeContentDisposition> disposition(g_mime_content_disposition_parse(nullptr, utf8.constData()));
        if (!disposition)
            return false;
        const char* kind = g_mime_content_disposition_get_disposition(disposition.get());
        g_mime_object_set_disposition(part, kind && *kind ? kind : "attachment");
        const QString name =
            WithoutLineBreaks(CkToCString(g_mime_content_disposition_get_parameter(disposition.get(), "filename")))
                .trimmed();
        if (!name.isEmpty())
            SetFileName(part, name);
        return true;
    }

    bool AddAddresses(GMimeAddressType type, const QString& addresses)
    {
        const QByteArray utf8 = CStringToCk(WithoutLineBreaks(addresses).trimmed());
        if (utf8.isEmpty())
            return false;
        GRef<InternetAddressList> parsed(internet_address_list_parse(nullptr, utf8.constData()));
        if (!parsed || internet_address_list_length(parsed.get()) == 0)
            return false;
        // A bare address comes quoted as its own name; it is written without that repetition.
        for (int i = 0; i < internet_address_list_length(parsed.get()); ++i) {
            InternetAddress* address = internet_address_list_get_address(parsed.get(), i);
            if (INTERNET_ADDRESS_IS_MAILBOX(address) && internet_address_get_name(address) &&
                g_strcmp0(internet_address_get_name(address),
                          internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address))) == 0)
                internet_address_set_name(address, nullptr);
        }
        internet_address_list_append(g_mime_message_get_addresses(message.get(), type), parsed.get());
        return true;
    }

    GRef<GMimeMessage> message;
    QString charset;
    bool largeParts = false; // a part reads a large file, or a large text of its own
};

CEmailMessage::CEmailMessage() : m_impl(std::make_unique<Impl>()) {}

CEmailMessage::~CEmailMessage() = default;

bool CEmailMessage::LoadEml(const QString& path)
{
    const QFileInfo info(path);
    // A large message is read from its file as its parts are needed, never whole.
    if (!path.isEmpty() && info.isFile() && info.size() > LargeDataThreshold()) {
        GRef<GMimeStream> file = FileStream(path);
        return file && m_impl->Load(file.get());
    }
    QByteArray bytes;
    return ReadWholeFile(path, &bytes) && LoadBytes(bytes);
}

bool CEmailMessage::LoadBytes(const QByteArray& bytes)
{
    GRef<GMimeStream> stream = ByteStream(bytes);
    return m_impl->Load(stream.get());
}

// Written into a new file beside the target, which is renamed over the target once it is
// whole: a failed save leaves the target as it was. Work files need no flush to disk, which
// would cost more than the whole build.
bool CEmailMessage::SaveEml(const QString& path)
{
    m_impl->PrepareForWrite();
    const QByteArray temporary = QFile::encodeName(path + QLatin1Char('.') + NewGuidName() + QLatin1String(".tmp"));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool written = false;
    {
        GRef<GMimeStream> file(g_mime_stream_fs_new(fd));
        GRef<GMimeStream> buffered(g_mime_stream_buffer_new(file.get(), GMIME_STREAM_BUFFER_BLOCK_WRITE));
        written =
            g_mime_object_write_to_stream(GMIME_OBJECT(m_impl->message.get()), MessageFormat(), buffered.get()) > 0 &&
            g_mime_stream_flush(buffered.get()) == 0;
        written = g_mime_stream_close(file.get()) == 0 && written;
    }
    if (written && std::rename(temporary.constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    ::unlink(temporary.constData());
    return false;
}

QByteArray CEmailMessage::ToBytes()
{
    m_impl->PrepareForWrite();
    GRef<GMimeStream> stream(g_mime_stream_mem_new());
    if (g_mime_object_write_to_stream(GMIME_OBJECT(m_impl->message.get()), MessageFormat(), stream.get()) < 0)
        return {};
    return StreamBytes(stream.get());
}

bool CEmailMessage::HoldsLargeParts() const
{
    return m_impl->largeParts;
}

QString CEmailMessage::Charset() const
{
    return m_impl->charset;
}

void CEmailMessage::SetCharset(const QString& charset)
{
    m_impl->charset = charset.trimmed();
}

void CEmailMessage::DropAttachments()
{
    for (const AttachmentSlot& slot : m_impl->Attachments()) {
        if (slot.parent) {
            g_mime_multipart_remove(slot.parent, slot.part);
        } else {
            GRef<GMimeObject> empty = EmptyTextBody();
            m_impl->SetRoot(empty.get());
        }
    }
    GMimeObject* root = m_impl->Root();
    if (!root || !GMIME_IS_MULTIPART(root))
        return;
    CollapseMixedParts(GMIME_MULTIPART(root));
    if (!IsType(root, "multipart", "mixed"))
        return;
    GMimeMultipart* mixed = GMIME_MULTIPART(root);
    const int count = g_mime_multipart_get_count(mixed);
    if (count > 1)
        return;
    GRef<GMimeObject> replacement =
        count == 1 ? GRef<GMimeObject>(GMIME_OBJECT(g_object_ref(g_mime_multipart_get_part(mixed, 0))))
                   : EmptyTextBody();
    m_impl->SetRoot(replacement.get());
}

void CEmailMessage::DropRelatedItems()
{
    GMimeObject* related = FindFirst(m_impl->Root(), "multipart", "related");
    if (!related)
        return;
    GMimeMultipart* multipart = GMIME_MULTIPART(related);
    while (g_mime_multipart_get_count(multipart) > 1) {
        if (GMimeObject* removed = g_mime_multipart_remove_at(multipart, g_mime_multipart_get_count(multipart) - 1))
            g_object_unref(removed);
    }
}

void CEmailMessage::RemoveHeaderField(const QString& name)
{
    if (name.trimmed().compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0) {
        GMimeObject* root = m_impl->Root();
        if (!root)
            return;
        if (GMIME_IS_MULTIPART(root)) {
            GRef<GMimeObject> empty = EmptyTextBody();
            m_impl->SetRoot(empty.get());
        } else {
            GRef<GMimeContentType> plain(g_mime_content_type_new("text", "plain"));
            g_mime_object_set_content_type(root, plain.get());
        }
        return;
    }
    if (!IsFieldName(name.trimmed()))
        return;
    const QByteArray field = CStringToCk(name.trimmed());
    while (g_mime_object_remove_header(GMIME_OBJECT(m_impl->message.get()), field.constData())) {
    }
}

QString CEmailMessage::From() const
{
    InternetAddressList* from = g_mime_message_get_from(m_impl->message.get());
    return CkToCString(GText(internet_address_list_to_string(from, nullptr, FALSE)).get());
}

void CEmailMessage::SetFrom(const QString& address)
{
    internet_address_list_clear(g_mime_message_get_from(m_impl->message.get()));
    const CMailAddress sender = CMailAddress::Parse(address);
    if (sender.IsEmpty())
        return;
    g_mime_message_add_mailbox(m_impl->message.get(), GMIME_ADDRESS_TYPE_FROM,
                               sender.m_name.isEmpty() ? nullptr : CStringToCk(sender.m_name).constData(),
                               CStringToCk(sender.m_address).constData());
}

QString CEmailMessage::Subject() const
{
    return CkToCString(g_mime_message_get_subject(m_impl->message.get()));
}

void CEmailMessage::SetSubject(const QString& subject)
{
    g_mime_message_set_subject(m_impl->message.get(), CStringToCk(WithoutLineBreaks(subject)).constData(), "utf-8");
}

void CEmailMessage::AddPlainTextAlternativeBody(const QString& text)
{
    GRef<GMimeObject> part = m_impl->MakeTextPart(text, QStringLiteral("text/plain"));
    m_impl->PutAlternative(part.get(), false);
}

void CEmailMessage::SetHtmlBody(const QString& html)
{
    GRef<GMimeObject> part = m_impl->MakeTextPart(html, QStringLiteral("text/html"));
    m_impl->PutAlternative(part.get(), true);
}

QString CEmailMessage::TextBody() const
{
    return m_impl->BodyText("plain");
}

QString CEmailMessage::HtmlBody() const
{
    return m_impl->BodyText("html");
}

void CEmailMessage::SetHtmlBody(const CByteSource& utf8)
{
    GRef<GMimeObject> part = m_impl->MakeTextPart(utf8, QStringLiteral("text/html"));
    m_impl->PutAlternative(part.get(), true);
}

void CEmailMessage::SetTextBody(const CByteSource& utf8, const QString& contentType)
{
    GRef<GMimeObject> part = m_impl->MakeTextPart(utf8, contentType);
    m_impl->ReplaceBody(part.get());
}

void CEmailMessage::SetTextBody(const QString& text, const QString& contentType)
{
    GRef<GMimeObject> part = m_impl->MakeTextPart(text, contentType);
    m_impl->ReplaceBody(part.get());
}

void CEmailMessage::SetMbHtmlBody(const QString& charset, const QByteArray& bytes)
{
    GRef<GMimeObject> part = m_impl->MakeTextPart(DecodeCharsetText(bytes, charset), QStringLiteral("text/html"));
    m_impl->PutAlternative(part.get(), true);
}

int CEmailMessage::AddFileAttachment(const QString& path, QString* chosenContentType)
{
    const QFileInfo info(path);
    // A large file stays where it is: the message reads it while it is written.
    if (!path.isEmpty() && info.isFile() && info.size() > LargeDataThreshold()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        // The type comes from the name and the first bytes, as for bytes held in memory.
        const QString type = QMimeDatabase().mimeTypeForFileNameAndData(info.fileName(), &file).name();
        return m_impl->AddAttachmentPart(type, {QByteArray(), path}, info.fileName(), chosenContentType);
    }
    QByteArray bytes;
    if (!ReadWholeFile(path, &bytes))
        return -1;
    return AddAttachment(bytes, info.fileName(), chosenContentType);
}

int CEmailMessage::AddAttachment(const QByteArray& bytes, const QString& fileName, QString* chosenContentType)
{
    const QString type = QMimeDatabase().mimeTypeForFileNameAndData(fileName, bytes).name();
    return m_impl->AddAttachmentPart(type, {bytes, QString()}, fileName, chosenContentType);
}

bool CEmailMessage::AddAttachmentHeader(int index, const QString& name, const QString& value)
{
    const std::vector<AttachmentSlot> slots = m_impl->Attachments();
    if (index < 0 || static_cast<size_t>(index) >= slots.size())
        return false;
    const AttachmentSlot& slot = slots[static_cast<size_t>(index)];
    const QString field = name.trimmed();
    if (field.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0)
        return m_impl->ApplyContentType(slot, value);
    if (field.compare(QLatin1String("Content-ID"), Qt::CaseInsensitive) == 0) {
        const QByteArray id = ContentIdFromText(WithoutLineBreaks(value));
        if (id.isEmpty())
            return false;
        g_mime_object_set_content_id(slot.part, id.constData());
        return true;
    }
    if (field.compare(QLatin1String("Content-Disposition"), Qt::CaseInsensitive) == 0)
        return Impl::ApplyDisposition(slot.part, value);
    if (!IsFieldName(field))
        return false;
    g_mime_object_set_header(slot.part, CStringToCk(field).constData(),
                             CStringToCk(WithoutLineBreaks(value).trimmed()).constData(), "utf-8");
    return true;
}

bool CEmailMessage::AddMultipleTo(const QString& addresses)
{
    return m_impl->AddAddresses(GMIME_ADDRESS_TYPE_TO, addresses);
}

bool CEmailMessage::AddMultipleCC(const QString& addresses)
{
    return m_impl->AddAddresses(GMIME_ADDRESS_TYPE_CC, addresses);
}

bool CEmailMessage::AddMultipleBcc(const QString& addresses)
{
    return m_impl->AddAddresses(GMIME_ADDRESS_TYPE_BCC, addresses);
}

void CEmailMessage::SetDate(const QDateTime& when)
{
    if (!when.isValid())
        return;
    GTimeZone* zone = g_time_zone_new_offset(when.offsetFromUtc());
    GDateTime* utc = g_date_time_new_from_unix_utc(when.toSecsSinceEpoch());
    GDateTime* zoned = utc ? g_date_time_to_timezone(utc, zone) : nullptr;
    if (zoned)
        g_mime_message_set_date(m_impl->message.get(), zoned);
    if (zoned)
        g_date_time_unref(zoned);
    if (utc)
        g_date_time_unref(utc);
    g_time_zone_unref(zone);
}

int CEmailMessage::NumAttachments() const
{
    return static_cast<int>(m_impl->Attachments().size());
}

QString CEmailMessage::GetAttachmentFilename(int index) const
{
    const std::vector<AttachmentSlot> slots = m_impl->Attachments();
    if (index < 0 || static_cast<size_t>(index) >= slots.size())
        return {};
    return FileNameOf(slots[static_cast<size_t>(index)].part);
}

QString CEmailMessage::LoadTextFile(const QString& path, const QString& charset, bool* ok)
{
    QByteArray bytes;
    const bool read = ReadWholeFile(path, &bytes);
    if (ok)
        *ok = read;
    if (!read)
        return {};
    return DecodeCharsetText(bytes, charset.isEmpty() ? QStringLiteral("ansi") : charset);
}
