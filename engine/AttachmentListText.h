#pragma once

#include <QString>
#include <QStringList>

// The steps that read a mail item's attachment list, the XML texts of its attachment members
// as the reader keeps them ("<messageAttachment OPFAttachmentName=\"a.pdf\" .../>").

// From the start of the text, each "<" up to the next ">" (both included) is one element; the
// scan stops at a "<" without a later ">".
QStringList SplitAngleElements(const QString& text);

// Appends the element's attributes whose names hold "OPF" to the two parallel lists: at each
// "=" followed by a double quote, the value runs to the next double quote and the name is the
// text before the "=" from its last "OPF" on. Values are decoded from their XML escapes.
void ParseOpfAttributes(const QString& element, QStringList& names, QStringList& values);

// The value of the first attribute with the name; empty when there is none.
QString LookupAttributeValue(const QStringList& names, const QStringList& values, const QString& name);

// The text with its XML character references decoded (&amp; &lt; &gt; &quot; &apos; and
// numeric ones) in one pass; a reference that is none stays as it stands.
QString DecodeXmlText(const QString& text);
