#pragma once

#include "WriterLinkProtocol.h"

#include <QByteArray>

class CWriterMessage;

// A web archive of the message: a multipart/related message whose first part is the HTML page
// (header block and body, as the HTML output has it) and whose further parts are the pieces the
// page refers to, each found by its Content-Location ("cid:" and its content id, the reference
// the page keeps). Browsers open it; the PDF step renders it. CR LF line ends.
QByteArray MakeMhtmlDocument(const CWriterMessage& message, const WriterLink::StatusRecord& status);
