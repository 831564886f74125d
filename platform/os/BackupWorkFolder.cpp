#include "BackupWorkFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

namespace {

struct MadeFolders
{
    QMutex mutex;
    QStringList paths; // in the order they were made
};

MadeFolders& TheMadeFolders()
{
    static MadeFolders made;
    return made;
}

} // namespace

QString NextBackupWorkFolder(const QString& tempFolder)
{
    QString base = tempFolder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    base += QStringLiteral("TempBkp/");
    if (!QFileInfo::exists(base))
        return base;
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
    MadeFolders& made = TheMadeFolders();
    const QMutexLocker lock(&made.mutex);
    made.paths.append(folder);
    return folder;
}

int RemoveMadeBackupWorkFolders()
{
    MadeFolders& made = TheMadeFolders();
    const QMutexLocker lock(&made.mutex);
    int removed = 0;
    // rmdir removes empty folders only, and never follows a link put in a folder's place.
    for (auto it = made.paths.crbegin(); it != made.paths.crend(); ++it)
        removed += QDir().rmdir(*it) ? 1 : 0;
    made.paths.clear();
    return removed;
}
