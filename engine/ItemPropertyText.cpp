/*
 * Writes and reads back tagged property text. The appenders add one tagged or labelled line per
 * non-empty value. The readers count lines by their closing tag, find line n by its n-th opening
 * tag, strip the tags, and split the name from the value at the first " : ". FormatItemTextDates
 * runs these readers over every line to rebuild the text with its date values reformatted.
 */
#include "ItemPropertyText.h"

#include "OlmDateText.h"

#include <QStringList>

namespace {

const QString kOpen = QStringLiteral("<ITEM>");
const QString kClose = QStringLiteral("</ITEM>");
const QString kSeparator = QStringLiteral(" : ");

QString ItemLine(const QString& name, const QString& value)
{
    return kOpen + name + kSeparator + value + kClose + QStringLiteral("\r\n");
}

bool IsDateProperty(const QString& name)
{
    static const QStringList kDateNames = {
        QStringLiteral("START TIME"),          QStringLiteral("END TIME"),
        QStringLiteral("START DATE"),          QStringLiteral("DUE DATE"),
        QStringLiteral("WEDDING_ANNIVERSARY"), QStringLiteral("BIRTHDAY"),
    };
    // The match is exact and case-sensitive, so "Start Time" is not treated as a date property.
    return kDateNames.contains(name);
}

} // namespace

QString AppendItemLine(const QString& text, const QString& value, const QString& name)
{
    return value.isEmpty() ? text : text + ItemLine(name, value);
}

QString AppendLabelLine(const QString& text, const QString& value, const QString& label)
{
    return value.isEmpty() ? text : text + label + kSeparator + value + QStringLiteral("\r\n");
}

int GetItemTextCount(const QString& text)
{
    return int(text.count(kClose));
}

QString GetItemTextLine(const QString& text, int n)
{
    qsizetype pos = -1;
    for (int i = 0; i <= n; ++i) {
        // Each search starts one character past the previous opening tag, so n = 2 lands on the
        // third "<ITEM>". Everything after that tag goes to StripItemTags, which cuts at the next
        // "</ITEM>".
        pos = text.indexOf(kOpen, pos + 1);
        if (pos < 0) {
            return {};
        }
    }
    return StripItemTags(text.mid(pos));
}

QString StripItemTags(const QString& text)
{
    const qsizetype end = text.indexOf(kClose);
    QString line = end >= 0 ? text.left(end) : text;
    line.remove(kOpen);
    line.remove(kClose);
    return line;
}

void SplitItemText(const QString& line, QString& name, QString& value)
{
    name.clear();
    value.clear();
    const qsizetype at = line.indexOf(kSeparator);
    if (at < 0) {
        return;
    }
    name = line.left(at);
    // The value keeps any later " : ": "NOTE : a : b" gives the name "NOTE" and the value "a : b".
    value = line.mid(at + kSeparator.size());
}

QString FormatItemTextDates(const QString& text)
{
    QString result;
    const int count = GetItemTextCount(text);
    for (int i = 0; i < count; ++i) {
        QString name;
        QString value;
        SplitItemText(GetItemTextLine(text, i), name, value);
        if (IsDateProperty(name)) {
            value = FormatFileTimeForDisplay(value);
        }
        // A line without " : " comes back with an empty name and value and is rewritten as "<ITEM>
        // : </ITEM>".
        result += ItemLine(name, value);
    }
    return result;
}
