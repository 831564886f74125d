/*
 * Bounds how much of a long text a widget has to lay out. ShownText cuts the whole text once;
 * ShownLines cuts each line alone and keeps the line breaks. Both return the input untouched when
 * it is short enough.
 */
#include "ShownText.h"

namespace {

const QChar kEllipsis(0x2026);

// Where a text cut at most maxChars long ends, not between the two halves of a character pair.
qsizetype CutPoint(QStringView text, qsizetype maxChars)
{
    qsizetype end = qMax<qsizetype>(0, maxChars);
    // Example: with maxChars 3, a high surrogate at index 2 and its low half at 3, the cut moves
    // back to 2.
    if (end > 0 && end < text.size() && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        --end;
    return end;
}

void AppendShown(QString& out, QStringView text, qsizetype maxChars)
{
    if (text.size() <= maxChars) {
        out += text;
        return;
    }
    out += text.left(CutPoint(text, maxChars));
    out += kEllipsis;
}

} // namespace

QString ShownText(const QString& text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    QString shown;
    AppendShown(shown, text, maxChars);
    return shown;
}

QString ShownLines(const QString& text, qsizetype maxLineChars)
{
    // A text no longer than the limit has no line longer than it.
    if (text.size() <= maxLineChars)
        return text;
    QString shown;
    shown.reserve(qMin(text.size(), qsizetype(64) * maxLineChars));
    qsizetype start = 0;
    // Using <= lets a text ending in "\n" get its empty last line, so the final break is kept.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        QStringView line = QStringView(text).mid(start, end - start);
        // A "\r" before "\n" is taken off before cutting and put back after, so a cut line keeps
        // its CRLF ending.
        const bool carriageReturn = line.endsWith(QLatin1Char('\r'));
        if (carriageReturn)
            line.chop(1);
        AppendShown(shown, line, maxLineChars);
        if (carriageReturn)
            shown += QLatin1Char('\r');
        if (end < text.size())
            shown += QLatin1Char('\n');
        start = end + 1;
    }
    return shown;
}
