#include "CXmlDocument.h"

#include "CWin32Handle.h"

#include <cerrno>
#include <cstring>

#include <pugixml.hpp>

#include <algorithm>
#include <string_view>

namespace {

// Just after the first occurrence of the text in [p, end), or end.
const char* SkipPast(const char* p, const char* end, std::string_view text)
{
    const char* found = std::search(p, end, text.begin(), text.end());
    return found == end ? end : found + text.size();
}

// After the quoted value that starts at p, or end.
const char* SkipQuoted(const char* p, const char* end)
{
    const void* close = std::memchr(p + 1, *p, size_t(end - p - 1));
    return close ? static_cast<const char*>(close) + 1 : end;
}

// The '>' that ends a tag or a declaration from p on, outside quoted values and (for the
// DOCTYPE) outside its internal subset in brackets; end when there is none.
const char* TagEnd(const char* p, const char* end)
{
    int brackets = 0;
    while (p < end) {
        const char c = *p;
        if (c == '"' || c == '\'') {
            p = SkipQuoted(p, end);
            continue;
        }
        if (c == '[')
            ++brackets;
        else if (c == ']' && brackets > 0)
            --brackets;
        else if (c == '>' && brackets == 0)
            return p;
        ++p;
    }
    return end;
}

const char* PastTagEnd(const char* p, const char* end)
{
    const char* close = TagEnd(p, end);
    return close == end ? end : close + 1;
}

enum class MarkupCheck
{
    Within,
    TooMuch,
    TooDeep
};

// The amount and nesting depth of the markup, read in one pass without building anything and
// without recursion: a start tag opens a level unless it closes itself, an end tag closes one;
// comments, CDATA sections, processing instructions and the DOCTYPE open none. Stops as soon
// as a limit is passed. The text is taken as UTF-8 or another encoding with ASCII markup.
MarkupCheck CheckMarkup(const char* p, const char* end, const CXmlDocument::Limits& limits)
{
    int depth = 0;
    qint64 markup = 0;
    while (p < end) {
        const void* open = std::memchr(p, '<', size_t(end - p));
        if (!open)
            break;
        if (++markup > limits.maxMarkup)
            return MarkupCheck::TooMuch;
        p = static_cast<const char*>(open) + 1;
        const std::string_view rest(p, size_t(std::min<qint64>(end - p, 9)));
        if (rest.starts_with("!--")) {
            p = SkipPast(p + 3, end, "-->");
        } else if (rest.starts_with("![CDATA[")) {
            p = SkipPast(p + 8, end, "]]>");
        } else if (rest.starts_with("?")) {
            p = SkipPast(p + 1, end, "?>");
        } else if (rest.starts_with("!")) {
            p = PastTagEnd(p, end);
        } else if (rest.starts_with("/")) {
            --depth;
            p = PastTagEnd(p, end);
        } else {
            const char* close = TagEnd(p, end);
            const bool closesItself = close < end && close > p && close[-1] == '/';
            if (!closesItself && ++depth > limits.maxDepth)
                return MarkupCheck::TooDeep;
            p = close == end ? end : close + 1;
        }
    }
    return MarkupCheck::Within;
}

// Text in UTF-16 or UTF-32 (a byte-order mark or zero bytes among the first four) has no
// ASCII markup to read ahead; such documents are checked once parsed.
bool HasAsciiMarkup(const QByteArray& text)
{
    const QByteArray head = text.left(4);
    return !head.contains('\0') && !head.startsWith("\xFE\xFF") && !head.startsWith("\xFF\xFE");
}

// Text without ASCII markup (UTF-16, UTF-32) is only counted here; its depth is read once
// parsed.
MarkupCheck CheckBuffer(const QByteArray& text, const CXmlDocument::Limits& limits)
{
    if (HasAsciiMarkup(text))
        return CheckMarkup(text.constData(), text.constData() + text.size(), limits);
    return std::count(text.cbegin(), text.cend(), '<') > limits.maxMarkup ? MarkupCheck::TooMuch : MarkupCheck::Within;
}

} // namespace

CXmlDocument::CXmlDocument() : m_doc(std::make_unique<pugi::xml_document>()) {}

CXmlDocument::~CXmlDocument() = default;

bool CXmlDocument::LoadFile(const QString& path)
{
    m_doc->reset();
    m_buffer.clear();
    // Plain descriptor reads: a listing loads one small file per item, and every system call
    // counts there.
    CWin32Handle file;
    if (!file.OpenRead(path)) {
        return Fail(QStringLiteral("cannot open the file: ") + QString::fromLocal8Bit(std::strerror(errno)));
    }
    const qint64 size = file.Size();
    if (size > m_limits.maxBytes) {
        return Fail(QStringLiteral("the file is larger than the limit"));
    }
    // Read one byte more than the size, so that a file that grew meanwhile is noticed and read
    // on in bounded chunks; a regular file needs a single read.
    m_buffer.resize(std::max<qint64>(size, 0) + 1);
    qint64 got = 0;
    for (qint64 n; (n = file.ReadAt(got, m_buffer.data() + got, m_buffer.size() - got)) > 0;) {
        got += n;
        if (got < m_buffer.size()) {
            break;
        }
        if (got > m_limits.maxBytes) {
            m_buffer.clear();
            return Fail(QStringLiteral("the file is larger than the limit"));
        }
        m_buffer.resize(std::min<qint64>(got + 64 * 1024, m_limits.maxBytes + 1));
    }
    if (got == 0 && size > 0) {
        m_buffer.clear();
        return Fail(QStringLiteral("cannot read the file"));
    }
    m_buffer.resize(got);
    return Parse();
}

bool CXmlDocument::LoadText(QByteArray xml)
{
    m_doc->reset();
    m_buffer.clear();
    if (xml.size() > m_limits.maxBytes) {
        return Fail(QStringLiteral("the text is larger than the limit"));
    }
    m_buffer = std::move(xml);
    m_buffer.detach();
    return Parse();
}

CXmlNode CXmlDocument::Root() const
{
    const pugi::xml_node root = m_doc->document_element();
    return root ? CXmlNode(root.internal_object()) : CXmlNode();
}

bool CXmlDocument::Parse()
{
    // Too much or too deep markup is refused before the parser builds a node of it.
    const MarkupCheck markup = CheckBuffer(m_buffer, m_limits);
    if (markup == MarkupCheck::TooMuch) {
        return Fail(QStringLiteral("the document has more markup than the limit"));
    }
    if (markup == MarkupCheck::TooDeep) {
        return Fail(QStringLiteral("the document is nested deeper than the limit"));
    }
    // Blank text is kept only where it is an element's whole text (a subject of one blank);
    // blanks between child elements are layout. The DOCTYPE is skipped, so entities defined
    // there are never expanded.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result result =
        m_doc->load_buffer_inplace(m_buffer.data(), size_t(m_buffer.size()), options, pugi::encoding_auto);
    if (!result) {
        return Fail(QStringLiteral("%1 at offset %2").arg(QString::fromUtf8(result.description())).arg(result.offset));
    }
    if (!m_doc->document_element()) {
        return Fail(QStringLiteral("the document has no root element"));
    }
    if (!DepthWithinLimit()) {
        return Fail(QStringLiteral("the document is nested deeper than the limit"));
    }
    m_errorText.clear();
    return true;
}

bool CXmlDocument::Fail(const QString& reason)
{
    m_doc->reset();
    m_buffer.clear();
    m_errorText = reason;
    return false;
}

bool CXmlDocument::DepthWithinLimit() const
{
    // Iterative, so that a hostile depth cannot exhaust the stack here.
    const pugi::xml_node top = m_doc->document_element();
    pugi::xml_node node = top;
    int depth = 1;
    while (node) {
        // Text is no level of its own.
        if (depth > m_limits.maxDepth && node.type() == pugi::node_element) {
            return false;
        }
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        while (node && node != top && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (!node || node == top) {
            break;
        }
        node = node.next_sibling();
    }
    return true;
}
