#pragma once

#include <QByteArray>
#include <QString>

// A mailbox name as IMAP carries it: modified UTF-7 (printable ASCII as itself, "&" as "&-",
// everything else as "&" + modified base64 of UTF-16BE + "-").
QByteArray EncodeImapMailboxName(const QString& name);

// The name as an IMAP quoted string, with backslash and double quote escaped.
QByteArray QuoteImapString(const QByteArray& text);
