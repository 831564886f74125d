/*
 * Splits and rebuilds backslash-separated folder path texts with plain QString searches for "\".
 * Only CapitalizeWords changes case, upper-casing word starts.
 */
#include "FolderPathText.h"

QString GetFolderPart(const QString& text)
{
    const qsizetype last = text.lastIndexOf(QLatin1Char('\\'));
    if (last < 0)
        return QString();
    QString part = text.left(last);
    // Cuts off the leaf: "a\b\c.xml" and "a\b\" both give "a\b\".
    if (!part.endsWith(QLatin1Char('\\')))
        part += QLatin1Char('\\');
    return part;
}

int GetPathLevelCount(const QString& path)
{
    return int(path.count(QLatin1Char('\\')));
}

QString GetPathLevel(const QString& path, int level)
{
    if (level < 0)
        return QString();
    qsizetype start = 0;
    // For "local\inbox\" at level 1, start lands after the first "\" and the result is "inbox".
    // Level 2 finds no closing "\" and gives empty.
    for (int i = 0; i < level; ++i) {
        const qsizetype slash = path.indexOf(QLatin1Char('\\'), start);
        if (slash < 0)
            return QString();
        start = slash + 1;
    }
    const qsizetype end = path.indexOf(QLatin1Char('\\'), start);
    return end < 0 ? QString() : path.mid(start, end - start);
}

QStringList GetPathLevels(const QString& path)
{
    QStringList levels = path.split(QLatin1Char('\\'));
    // An empty path splits into one empty text, so it yields no levels.
    levels.removeLast(); // the text after the last "\" is never a level
    return levels;
}

QString CapitalizeWords(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (i == 0 || out[i - 1] == QLatin1Char(' '))
            out[i] = out[i].toUpper();
    }
    return out;
}
