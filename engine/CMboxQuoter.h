#pragma once

#include <QByteArray>
#include <QByteArrayView>

// mboxrd quoting of a message read piece by piece: every line that starts with any number of ">"
// and "From " gets one more ">", so that a reader takes no line of the message for a separator
// and can take the quoting off again. However the message is cut into pieces, the output is the
// same as for the whole message.
class CMboxQuoter
{
public:
    // The quoted bytes of the piece that can be given out so far.
    QByteArray Feed(QByteArrayView piece);
    // What is still held back at the end of the message.
    QByteArray Finish();

    // The whole message at once.
    static QByteArray Quote(QByteArrayView message);

private:
    void EndLineStart();

    // The start of a line that may still turn out to be ">...>From ": its ">"s and the part of
    // "From " seen so far.
    QByteArray m_held;
    qsizetype m_fromSeen = 0; // characters of "From " in m_held
    bool m_atLineStart = true;
};
