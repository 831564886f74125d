/*
 * Encodes mailbox names in IMAP's modified UTF-7 and quotes them. Printable ASCII passes through,
 * '&' becomes '&-', and each run of other characters becomes one shifted base64 block.
 */
#include "ImapMailboxName.h"

namespace {

bool IsDirectChar(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() <= 0x7e;
}

QByteArray EncodeShiftedRun(const QString& run)
{
    QByteArray utf16;
    utf16.reserve(run.size() * 2);
    for (const QChar c : run) {
        utf16.append(char(c.unicode() >> 8));
        utf16.append(char(c.unicode() & 0xff));
    }
    // Each character is two big-endian bytes. Trailing '=' is dropped and '/' becomes ',', as
    // modified base64 requires; for example 'é' (0x00E9) gives bytes 00 E9, base64 "AOk", and so
    // "&AOk-".
    QByteArray base64 = utf16.toBase64(QByteArray::OmitTrailingEquals);
    base64.replace('/', ',');
    return '&' + base64 + '-';
}

} // namespace

QByteArray EncodeImapMailboxName(const QString& name)
{
    QByteArray encoded;
    qsizetype i = 0;
    while (i < name.size()) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('&')) {
            encoded.append("&-");
            ++i;
        } else if (IsDirectChar(c)) {
            encoded.append(char(c.unicode()));
            ++i;
        } else {
            qsizetype end = i;
            while (end < name.size() && !IsDirectChar(name.at(end)))
                ++end;
            encoded.append(EncodeShiftedRun(name.mid(i, end - i)));
            i = end;
        }
    }
    return encoded;
}

QByteArray QuoteImapString(const QByteArray& text)
{
    QByteArray quoted("\"");
    for (const char c : text) {
        if (c == '\\' || c == '"')
            quoted.append('\\');
        quoted.append(c);
    }
    quoted.append('"');
    return quoted;
}
