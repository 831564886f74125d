#pragma once

#include "WriterLinkProtocol.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class CWriterMessage;

// The message's subject, else the one of the status record.
QString DocumentSubject(const CWriterMessage& message, const WriterLink::StatusRecord& status);

// The HTML body (or a plain body that holds HTML markup), declared as UTF-8; empty when none.
QString DocumentHtmlBody(const CWriterMessage& message);

// The header block every document format starts with: From, Sent, To, Cc (when there is one),
// Subject and Attachments (when there are some), label and value.
QList<QPair<QString, QString>> HeaderBlock(const CWriterMessage& message, const WriterLink::StatusRecord& status);

// The body as plain text: the text body, else the text of the HTML body, else the item's text
// from the status record.
QString PlainBody(const CWriterMessage& message, const WriterLink::StatusRecord& status);

// UTF-8 text with a byte-order mark, CR LF line ends: the header block, an empty line, the body.
QByteArray MakeTextDocument(const CWriterMessage& message, const WriterLink::StatusRecord& status);

// An RTF document of the same content; every character outside ASCII is a \u escape, so any
// script survives whatever code page a reader assumes. Also what the ".doc" output holds.
QByteArray MakeRtfDocument(const CWriterMessage& message, const WriterLink::StatusRecord& status);

// One HTML page: the header block as an escaped table above the HTML body (or the escaped text
// body). With embedImages the parts the body refers to by "cid:" become data: URIs, so the file
// stands alone; without, the references are left for a multipart/related container.
QByteArray MakeHtmlPage(const CWriterMessage& message, const WriterLink::StatusRecord& status, bool embedImages);

// Text escaped for RTF (exposed for the tests of the escapes).
QByteArray RtfEscape(const QString& text);
