#pragma once

#include <QString>
#include <QStringList>

// Helpers on folder path texts inside an archive: lower-cased levels separated by "\",
// ending in "\" ("local\inbox\").

// The text before its last "\", with one "\" appended unless it already ends in one;
// empty when the text holds no "\".
QString GetFolderPart(const QString& text);
// The number of "\" in the text.
int GetPathLevelCount(const QString& path);
// The text between the n-th and the (n+1)-th "\" (n = 0: before the first); empty when the
// path has fewer than n + 1 backslashes. Text after the last "\" is never a level.
QString GetPathLevel(const QString& path, int level);
// Every level of the path in order, as GetPathLevel gives them one at a time.
QStringList GetPathLevels(const QString& path);
// The first character and every character after a blank upper-cased.
QString CapitalizeWords(const QString& text);
