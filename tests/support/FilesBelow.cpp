/*
 * Lists every file path under the folder recursively, then sorts them so listings compare
 * deterministically.
 */
#include "FilesBelow.h"

#include <QDir>
#include <QDirIterator>

QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}
