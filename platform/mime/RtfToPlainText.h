#pragma once

#include <QByteArray>
#include <QString>

// The plain text of an RTF document, as a rich-text box shows it: paragraphs end with CR LF,
// hidden destinations (font and colour tables, pictures, field instructions) are left out,
// and \'hh and \u escapes are decoded. Broken input gives whatever text was readable.
QString RtfToPlainText(const QByteArray& rtf);
