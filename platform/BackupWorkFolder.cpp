/*
 * Picks the first unused backup work folder name below a temporary folder and creates that one
 * level.
 */
#include "BackupWorkFolder.h"

#include <QDir>
#include <QFileInfo>

QString NextBackupWorkFolder(const QString& tempFolder)
{
    QString base = tempFolder;
    // Adds a missing separator, so "/tmp/x" and "/tmp/x/" both lead to "/tmp/x/TempBkp/".
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    base += QStringLiteral("TempBkp/");
    if (!QFileInfo::exists(base))
        return base;
    // E.g. with "TempBkp/" and "TempBkp/((0))/" present, this returns "TempBkp/((1))/".
    for (int n = 0;; ++n) {
        const QString folder = base + QStringLiteral("((%1))/").arg(n);
        if (!QFileInfo::exists(folder))
            return folder;
    }
}

QString MakeBackupWorkFolder(const QString& tempFolder)
{
    const QString folder = NextBackupWorkFolder(tempFolder);
    // One level only: its parent is the temporary folder or an existing "TempBkp/".
    if (!QDir().mkdir(folder))
        return {};
    return folder;
}
