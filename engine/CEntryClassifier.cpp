#include "CEntryClassifier.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// "com.microsoft.__" starts both words of the layout that a message entry's file name could
// hold ("com.microsoft.__messages", "com.microsoft.__attachments").
constexpr char kLayoutWordStart[] = "com.microsoft.__";

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

bool ContainsLayoutWord(QByteArrayView text)
{
    const qsizetype length = qsizetype(sizeof kLayoutWordStart) - 1;
    for (qsizetype at = 0; at + length <= text.size(); ++at) {
        qsizetype i = 0;
        while (i < length && AsciiLower(text[at + i]) == kLayoutWordStart[i])
            ++i;
        if (i == length)
            return true;
    }
    return false;
}

constexpr quint64 kEveryByte(quint8 byte)
{
    return 0x0101010101010101ull * byte;
}

// The high bit of each zero byte of the word, and maybe of a byte above one: never one where
// the word has no zero byte.
constexpr quint64 ZeroBytes(quint64 word)
{
    return (word - kEveryByte(0x01)) & ~word & kEveryByte(0x80);
}

bool IsPlainByte(char c)
{
    const auto u = uchar(c);
    return u < 0x80 && u != '/' && u != '\\' && u != 0;
}

// A file name that is filed the same way in every folder: ASCII (so its text is its bytes,
// and no other character lower-cases into a letter of the layout's words), without "/", "\"
// or a word of the layout (whose "__" real file names rarely hold). Checked eight bytes at a
// time, as every entry of an archive is; a "__" seen where there is none only costs the exact
// search.
bool IsPlainLeaf(QByteArrayView leaf)
{
    const char* p = leaf.data();
    const char* end = p + leaf.size();
    bool underscores = false;
    bool underscoreBefore = false; // the byte before the current one is "_"
    for (; end - p >= 8; p += 8) {
        // Byte i of the name is byte i of the word, counted from the lowest.
        const auto word = qFromLittleEndian<quint64>(p);
        if ((word & kEveryByte(0x80)) ||
            (ZeroBytes(word) | ZeroBytes(word ^ kEveryByte('/')) | ZeroBytes(word ^ kEveryByte('\\'))))
            return false;
        const quint64 marks = ZeroBytes(word ^ kEveryByte('_'));
        underscores = underscores || (marks & (marks >> 8)) || (underscoreBefore && (marks & 0x80));
        underscoreBefore = marks >> 63;
    }
    for (; p != end; ++p) {
        if (!IsPlainByte(*p))
            return false;
        underscores = underscores || (underscoreBefore && *p == '_');
        underscoreBefore = *p == '_';
    }
    return !underscores || !ContainsLayoutWord(leaf);
}

qsizetype LastSlash(QByteArrayView name)
{
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        if (name[i] == '/')
            return i;
    }
    return -1;
}

bool HasSurrogates(const QString& text)
{
    for (QChar c : text) {
        if (c.isSurrogate())
            return true;
    }
    return false;
}

} // namespace

const EntryClassification& CEntryClassifier::Classify(QByteArrayView name, bool utf8)
{
    if (const void* zero = std::memchr(name.data(), 0, size_t(name.size())))
        name = name.first(static_cast<const char*>(zero) - name.data());
    if (ClassifyInKeptFolder(name, utf8))
        return m_result;
    const QString decoded = utf8 ? QString::fromUtf8(name) : QString::fromLatin1(name);
    m_result = ClassifyEntryName(decoded);
    m_resultFolder = nullptr;
    KeepFolderOf(name, utf8, decoded);
    return m_result;
}

bool CEntryClassifier::ClassifyInKeptFolder(QByteArrayView name, bool utf8)
{
    const qsizetype slash = LastSlash(name);
    if (slash < 0)
        return false;
    const auto kept = std::find_if(m_folders.cbegin(), m_folders.cend(), [&](const KeptFolder& folder) {
        return folder.bytes.size() == slash + 1 && folder.utf8 == utf8 &&
               std::memcmp(folder.bytes.constData(), name.data(), size_t(slash + 1)) == 0;
    });
    const QByteArrayView leaf = name.sliced(slash + 1);
    if (kept == m_folders.cend() || !IsPlainLeaf(leaf))
        return false;
    // The folder's texts are shared, not copied; they stand already when the last name was filed
    // in the same folder.
    const KeptFolder* folder = &*kept;
    if (m_resultFolder != folder) {
        m_result.indexed = folder->result.indexed;
        m_result.folderPath = folder->result.folderPath;
        m_result.kindText = folder->result.kindText;
        m_result.attachment = folder->result.attachment;
        m_resultFolder = folder;
    }
    m_result.entryName.clear();
    if (m_result.attachment) {
        const QString& folder = kept->lowerText;
        QString lower(folder.size() + leaf.size(), Qt::Uninitialized);
        QChar* out = lower.data();
        std::memcpy(out, folder.constData(), size_t(folder.size()) * sizeof(QChar));
        out += folder.size();
        for (char c : leaf)
            *out++ = QLatin1Char(AsciiLower(c));
        m_result.entryName = std::move(lower);
    }
    return true;
}

// Keeps the folder of a message entry whose result its folder part alone decides: the file
// name is plain, and the name has no surrogate pairs (whose lower-casing works on the whole
// text at once).
void CEntryClassifier::KeepFolderOf(QByteArrayView name, bool utf8, const QString& decoded)
{
    const qsizetype slash = LastSlash(name);
    if (!m_result.indexed || !m_result.kindText.isEmpty() || slash < 0 || !IsPlainLeaf(name.sliced(slash + 1)) ||
        HasSurrogates(decoded))
        return;
    // The plain file name is the same text at the end of the decoded name.
    const qsizetype leafLength = name.size() - slash - 1;
    KeptFolder& kept = m_folders[m_nextFolder];
    m_nextFolder = (m_nextFolder + 1) % m_folders.size();
    if (m_resultFolder == &kept)
        m_resultFolder = nullptr;
    kept.bytes = name.first(slash + 1).toByteArray();
    kept.utf8 = utf8;
    kept.lowerText = LowerCasedEntryName(decoded.first(decoded.size() - leafLength));
    kept.result = m_result;
    kept.result.entryName.clear();
}
