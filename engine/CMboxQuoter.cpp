/*
 * Streams mboxrd quoting. At each line start, Feed holds back ">" characters and a growing prefix
 * of "From ". It gives them out with one extra ">" once "From " is complete, or unchanged as soon
 * as a byte breaks the pattern. The rest of each line is copied in one block.
 */
#include "CMboxQuoter.h"

#include <cstring>

namespace {

const QByteArray kFrom = QByteArrayLiteral("From ");

} // namespace

QByteArray CMboxQuoter::Feed(QByteArrayView piece)
{
    QByteArray out;
    out.reserve(piece.size() + 16);
    qsizetype i = 0;
    while (i < piece.size()) {
        if (m_atLineStart) {
            const char c = piece[i];
            // A ">" counts only before any letter of "From ". ">>From x" becomes ">>>From x",
            // while ">Fro\n" passes unchanged.
            if ((c == '>' && m_fromSeen == 0) || c == kFrom[m_fromSeen]) {
                m_held += c;
                ++i;
                if (c != '>' && ++m_fromSeen == kFrom.size()) {
                    out += '>';
                    out += m_held;
                    EndLineStart();
                }
                continue;
            }
            out += m_held;
            EndLineStart();
        }
        // The rest of the line, its line feed included.
        const char* at = piece.data() + i;
        const auto* end = static_cast<const char*>(std::memchr(at, '\n', size_t(piece.size() - i)));
        const qsizetype count = end ? end - at + 1 : piece.size() - i;
        out.append(at, count);
        i += count;
        // A line cut off by the end of the piece is not at a line start, so the next piece
        // continues that line.
        m_atLineStart = end != nullptr;
    }
    return out;
}

QByteArray CMboxQuoter::Finish()
{
    QByteArray out = m_held;
    EndLineStart();
    m_atLineStart = true;
    return out;
}

void CMboxQuoter::EndLineStart()
{
    m_held.clear();
    m_fromSeen = 0;
    m_atLineStart = false;
}

QByteArray CMboxQuoter::Quote(QByteArrayView message)
{
    CMboxQuoter quoter;
    QByteArray out = quoter.Feed(message);
    out += quoter.Finish();
    return out;
}
