#pragma once

#include <QString>

// What a widget lays out of a text that comes from an archive. A subject, an address list or an
// attachment name can run to megabytes; laying out such a text on every paint freezes the window
// for seconds, while no window can show more than a few thousand characters of one line. The
// texts themselves stay whole where they are kept: outputs, properties and searches use them.

// Longer texts are cut to this many characters, an ellipsis added.
inline constexpr qsizetype kMaxShownChars = 4096;

// The text, or its first maxChars characters and an ellipsis; a character pair (surrogates) is
// never cut in two.
QString ShownText(const QString& text, qsizetype maxChars = kMaxShownChars);
// Every line of the text bounded as ShownText bounds a text; the line breaks stay.
QString ShownLines(const QString& text, qsizetype maxLineChars = kMaxShownChars);
