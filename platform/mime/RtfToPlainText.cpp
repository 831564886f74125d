#include "RtfToPlainText.h"

#include "CharsetConversion.h"

#include <QSet>

#include <vector>

namespace {

// Nested groups deeper than this are read as hidden: bounded work on hostile input.
constexpr int kMaxDepth = 512;

bool IsHiddenDestination(const QByteArray& word)
{
    // These destinations are hidden only when their word is the first control of a group, as in
    // "{\fonttbl ...}".
    static const QSet<QByteArray> hidden = {"fonttbl",
                                            "colortbl",
                                            "stylesheet",
                                            "info",
                                            "pict",
                                            "object",
                                            "header",
                                            "footer",
                                            "headerl",
                                            "headerr",
                                            "headerf",
                                            "footerl",
                                            "footerr",
                                            "footerf",
                                            "fldinst",
                                            "listtable",
                                            "listoverridetable",
                                            "rsidtbl",
                                            "generator",
                                            "themedata",
                                            "colorschememapping",
                                            "datastore",
                                            "latentstyles",
                                            "xmlnstbl",
                                            "filetbl",
                                            "revtbl",
                                            "pgdsctbl",
                                            "private",
                                            "operator",
                                            "author",
                                            "title",
                                            "subject",
                                            "keywords",
                                            "comment",
                                            "doccomm",
                                            "company",
                                            "nonshppict",
                                            "bkmkstart",
                                            "bkmkend",
                                            "footnote"};
    return hidden.contains(word);
}

struct GroupState
{
    // Inherited by inner groups, so everything nested in a hidden group stays hidden.
    bool hidden = false;
    int unicodeSkip = 1;
};

class RtfReader
{
public:
    explicit RtfReader(const QByteArray& rtf) : m_rtf(rtf) {}

    QString Read()
    {
        // Raw CR and LF in the source are layout only and produce no text. Only a backslash before
        // them, or \par and similar words, gives a line break.
        while (m_pos < m_rtf.size()) {
            const char c = m_rtf.at(m_pos++);
            switch (c) {
            case '{':
                OpenGroup();
                break;
            case '}':
                CloseGroup();
                break;
            case '\\':
                ReadControl();
                break;
            case '\r':
            case '\n':
                break;
            default:
                AppendByte(static_cast<unsigned char>(c));
            }
        }
        FlushBytes();
        return m_text;
    }

private:
    GroupState& State() { return m_groups.back(); }

    void OpenGroup()
    {
        GroupState inner = m_groups.back();
        // A group opened at depth 512 or more is hidden together with all it holds.
        if (m_groups.size() >= kMaxDepth)
            inner.hidden = true;
        m_groups.push_back(inner);
        m_groupStart = true;
    }

    void CloseGroup()
    {
        // The outermost state is never popped, so an extra '}' leaves State() valid.
        if (m_groups.size() > 1)
            m_groups.pop_back();
        m_groupStart = false;
    }

    void ReadControl()
    {
        // A backslash at the very end of the input is ignored.
        if (m_pos >= m_rtf.size())
            return;
        const char c = m_rtf.at(m_pos);
        if (!IsLetter(c)) {
            ++m_pos;
            ReadSymbol(c);
            m_groupStart = false;
            return;
        }
        QByteArray word;
        while (m_pos < m_rtf.size() && IsLetter(m_rtf.at(m_pos)))
            word.append(m_rtf.at(m_pos++));
        bool hasParameter = false;
        const int parameter = ReadParameter(hasParameter);
        // A single space after a control word is its delimiter and not text.
        if (m_pos < m_rtf.size() && m_rtf.at(m_pos) == ' ')
            ++m_pos;
        // The flag is read before it is cleared, so only the first control after '{' can start a
        // hidden destination.
        const bool atGroupStart = m_groupStart;
        m_groupStart = false;
        ApplyWord(word, hasParameter, parameter, atGroupStart);
    }

    int ReadParameter(bool& hasParameter)
    {
        const qsizetype start = m_pos;
        const bool negative = m_pos < m_rtf.size() && m_rtf.at(m_pos) == '-';
        if (negative)
            ++m_pos;
        const qsizetype digitsStart = m_pos;
        qint64 value = 0;
        while (m_pos < m_rtf.size() && m_rtf.at(m_pos) >= '0' && m_rtf.at(m_pos) <= '9') {
            // Digits past 100000000 are consumed but no longer added, which keeps the value within
            // int.
            if (value < 100000000)
                value = value * 10 + (m_rtf.at(m_pos) - '0');
            ++m_pos;
        }
        hasParameter = m_pos > digitsStart;
        if (!hasParameter) {
            // A lone '-' is no parameter, so the position is put back to let it be read as text.
            m_pos = start;
            return 0;
        }
        return static_cast<int>(negative ? -value : value);
    }

    void ReadSymbol(char c)
    {
        switch (c) {
        case '*':
            // "\*" marks an ignorable destination, so the rest of the group is hidden whatever
            // word follows.
            State().hidden = true;
            break;
        case '\'':
            ReadHexByte();
            break;
        case '~':
            AppendText(QChar(0x00A0));
            break;
        case '_':
            AppendText(QChar(0x2011));
            break;
        case '\r':
        case '\n':
            AppendText(QStringLiteral("\r\n"));
            break;
        case '\\':
        case '{':
        case '}':
            AppendText(QChar::fromLatin1(c));
            break;
        default:
            break;
        }
    }

    void ReadHexByte()
    {
        // A malformed or truncated \'hh is dropped, and its characters are read on as ordinary
        // text.
        if (m_pos + 2 > m_rtf.size())
            return;
        bool ok = false;
        const int value = m_rtf.mid(m_pos, 2).toInt(&ok, 16);
        if (!ok)
            return;
        m_pos += 2;
        AppendByte(static_cast<unsigned char>(value));
    }

    void ApplyWord(const QByteArray& word, bool hasParameter, int parameter, bool atGroupStart)
    {
        if (atGroupStart && IsHiddenDestination(word)) {
            State().hidden = true;
        } else if (word == "par" || word == "line" || word == "sect" || word == "row") {
            AppendText(QStringLiteral("\r\n"));
        } else if (word == "tab" || word == "cell") {
            AppendText(QChar(u'\t'));
        } else if (word == "u" && hasParameter) {
            AppendText(QChar(static_cast<char16_t>(parameter < 0 ? parameter + 65536 : parameter)));
            m_pendingSkip = State().unicodeSkip;
            return;
        } else if (word == "uc" && hasParameter) {
            State().unicodeSkip = qMax(0, parameter);
        } else if (word == "ansicpg" && hasParameter) {
            // Bytes gathered so far are decoded in the old code page before \ansicpg changes it.
            FlushBytes();
            m_codePage = parameter;
        } else if (word == "bin" && hasParameter) {
            // Skips \bin's raw data bytes, clamped to the end of the input; a negative count skips
            // nothing.
            m_pos = qMin<qsizetype>(m_rtf.size(), m_pos + qMax(0, parameter));
        } else {
            // Control words that are not listed produce no text.
            AppendSpecial(word);
        }
    }

    void AppendSpecial(const QByteArray& word)
    {
        static const QList<QPair<QByteArray, char16_t>> specials = {
            {"emdash", 0x2014},    {"endash", 0x2013},    {"bullet", 0x2022},  {"lquote", 0x2018}, {"rquote", 0x2019},
            {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}};
        for (const auto& special : specials) {
            if (special.first == word) {
                AppendText(QChar(special.second));
                return;
            }
        }
    }

    // A byte of the document's code page; runs of them are decoded together, so that
    // characters of two bytes survive.
    void AppendByte(unsigned char byte)
    {
        if (ConsumeSkip() || State().hidden)
            return;
        m_pendingBytes.append(static_cast<char>(byte));
    }

    void FlushBytes()
    {
        if (m_pendingBytes.isEmpty())
            return;
        // With the default code page 1252 the bytes are decoded as "CP1252". Undecodable bytes
        // become replacement characters.
        m_text.append(DecodeCharsetText(m_pendingBytes, QStringLiteral("CP%1").arg(m_codePage)));
        m_pendingBytes.clear();
    }

    void AppendText(const QString& text)
    {
        if (ConsumeSkip() || State().hidden)
            return;
        // Pending bytes come first so that byte text and direct text stay in document order.
        FlushBytes();
        m_text.append(text);
    }

    // The stand-in characters that follow a \u escape are dropped.
    bool ConsumeSkip()
    {
        if (m_pendingSkip <= 0)
            return false;
        --m_pendingSkip;
        return true;
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    // A reference to the caller's buffer, so a reader must not outlive the input it was given.
    const QByteArray& m_rtf;
    qsizetype m_pos = 0;
    std::vector<GroupState> m_groups{GroupState{}};
    bool m_groupStart = false;
    int m_pendingSkip = 0;
    // Used until the document's \ansicpg sets another.
    int m_codePage = 1252;
    QByteArray m_pendingBytes;
    QString m_text;
};

} // namespace

QString RtfToPlainText(const QByteArray& rtf)
{
    // The reader is used once on a temporary, and the final flush in Read decodes any trailing
    // bytes.
    return RtfReader(rtf).Read();
}
