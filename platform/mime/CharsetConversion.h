#pragma once

#include <QByteArray>
#include <QString>

// Text decoded from bytes in a named charset. "UNICODE" (and UTF-16 names without a byte order)
// means UTF-16 little-endian; "ansi" and names the system does not know mean the system's 8-bit
// code page. Bytes that are no character in the charset become U+FFFD.
QString DecodeCharsetText(const QByteArray& bytes, const QString& charset);

// UTF-16 little-endian text of a whole buffer: a trailing odd byte is no character and is dropped,
// and NUL characters are dropped, so the text after an embedded zero is kept.
QString DecodeUtf16LeText(const QByteArray& bytes);

// Every code unit of the text as UTF-16 little-endian, without a byte-order mark.
QByteArray EncodeUtf16LeText(const QString& text);

// The text in a named charset; false (and nothing written) when the charset is unknown or
// cannot represent every character.
bool EncodeCharsetText(const QString& text, const QString& charset, QByteArray* encoded);
