/*
 * Decodes and encodes text in named charsets. UTF-8 and the UTF-16 little-endian names are handled
 * by Qt directly, and any other name goes through one iconv descriptor per call.
 * IconvHandle::Convert converts a whole buffer either strictly or leniently. Decoding is always
 * lenient and falls back to the system's 8-bit code page. Encoding is strict, so any
 * unrepresentable character fails the call.
 */
#include "CharsetConversion.h"

#include <QStringDecoder>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

// The bytes written in lenient mode for each input byte that is no character, and for an
// incomplete sequence at the end.
const QByteArray kReplacementUtf8("\xEF\xBF\xBD");

bool IsUtf8Name(const QString& charset)
{
    return charset.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0 ||
           charset.compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0;
}

bool IsUtf16LeName(const QString& charset)
{
    // Each name is matched case-insensitively, so "UNICODE" and "UTF-16LE" both count.
    static const char* const names[] = {"unicode", "utf-16", "utf-16le", "ucs-2", "ucs-2le"};
    for (const char* name : names) {
        if (charset.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Owns one iconv descriptor.
class IconvHandle
{
public:
    IconvHandle(const QString& to, const QString& from)
        : m_cd(iconv_open(to.toLatin1().constData(), from.toLatin1().constData()))
    {
    }
    ~IconvHandle()
    {
        if (IsOpen())
            iconv_close(m_cd);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input; with lenient set, bytes that are no character become U+FFFD
    // (the output charset is then UTF-8), else the first such byte fails the conversion.
    bool Convert(QByteArray input, bool lenient, QByteArray* output)
    {
        // The input is taken by value because iconv needs a writable char pointer, and data()
        // gives one on this private copy.
        char* in = input.data();
        size_t inLeft = static_cast<size_t>(input.size());
        QByteArray out;
        // Start with four output bytes per input byte plus 16. Any shortfall is met by grow, so a
        // too-small guess only costs a reallocation.
        out.resize(static_cast<qsizetype>(inLeft * 4 + 16));
        char* outStart = out.data();
        char* outPtr = outStart;
        size_t outLeft = static_cast<size_t>(out.size());
        auto grow = [&](size_t extra) {
            // The resize may move the buffer, so the write offset is saved and the pointers are
            // rebased on the new data.
            const qsizetype used = outPtr - outStart;
            out.resize(out.size() + static_cast<qsizetype>(extra));
            outStart = out.data();
            outPtr = outStart + used;
            outLeft += extra;
        };
        while (inLeft > 0) {
            const size_t rc = iconv(m_cd, &in, &inLeft, &outPtr, &outLeft);
            if (rc != static_cast<size_t>(-1)) {
                // A positive count means the converter substituted characters it could not map
                // exactly, which strict mode refuses.
                if (rc > 0 && !lenient)
                    return false; // characters replaced by the converter
                continue;
            }
            if (errno == E2BIG) {
                grow(inLeft * 4 + 16);
                continue;
            }
            if (!lenient)
                return false;
            if (outLeft < static_cast<size_t>(kReplacementUtf8.size()))
                grow(16);
            memcpy(outPtr, kReplacementUtf8.constData(), static_cast<size_t>(kReplacementUtf8.size()));
            outPtr += kReplacementUtf8.size();
            outLeft -= static_cast<size_t>(kReplacementUtf8.size());
            if (errno != EILSEQ)
                break; // an incomplete sequence at the end
            // Step over the one offending byte, so that each bad byte gives one replacement and
            // conversion resumes at the next.
            ++in;
            --inLeft;
        }
        for (;;) {
            // A null input asks iconv to write any bytes that return a stateful output charset to
            // its initial state, growing the buffer when they do not fit.
            if (iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1))
                break;
            if (errno != E2BIG)
                return false;
            grow(16);
        }
        out.resize(outPtr - outStart);
        *output = out;
        return true;
    }

private:
    iconv_t m_cd;
};

} // namespace

QString DecodeUtf16LeText(const QByteArray& bytes)
{
    // An odd size is rounded down by clearing its low bit: 5 bytes decode as 4, and the trailing
    // byte is dropped.
    const qsizetype evenSize = bytes.size() & ~qsizetype(1);
    QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes.constData(), evenSize));
    text.remove(QChar(u'\0'));
    return text;
}

QByteArray EncodeUtf16LeText(const QString& text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    // Each UTF-16 code unit is stored byte-swapped where needed, so size() units fill exactly
    // size() * 2 bytes.
    qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

QString DecodeCharsetText(const QByteArray& bytes, const QString& charset)
{
    if (IsUtf16LeName(charset))
        return DecodeUtf16LeText(bytes);
    if (IsUtf8Name(charset))
        return QString::fromUtf8(bytes);
    IconvHandle handle(QStringLiteral("UTF-8"), charset.trimmed());
    QByteArray utf8;
    // An empty name, a charset iconv does not know, or a failed conversion all fall back to the
    // local 8-bit decoding, so decoding always yields some text.
    if (charset.trimmed().isEmpty() || !handle.IsOpen() || !handle.Convert(bytes, true, &utf8))
        return QString::fromLocal8Bit(bytes);
    return QString::fromUtf8(utf8);
}

bool EncodeCharsetText(const QString& text, const QString& charset, QByteArray* encoded)
{
    if (IsUtf8Name(charset)) {
        *encoded = text.toUtf8();
        return true;
    }
    if (charset.trimmed().isEmpty())
        return false;
    IconvHandle handle(charset.trimmed(), QStringLiteral("UTF-8"));
    // Strict conversion, so *encoded is assigned only when every character converted exactly.
    return handle.IsOpen() && handle.Convert(text.toUtf8(), false, encoded);
}
