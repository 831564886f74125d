/*
 * The constructor records which of the data and work folders do not exist yet. The destructor
 * removes only those, job* subfolders first, then the work folder, then the data folder, so a
 * parent emptied by its children can go too.
 */
#include "CPdfWorkFolderScope.h"

#include "PdfPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

QString MissingFolder(const QString& path)
{
    // A path that exists, or is a dangling link, counts as existing and is left alone.
    return !path.isEmpty() && !QFileInfo::exists(path) && !QFileInfo(path).isSymLink() ? path : QString();
}

// rmdir removes only an empty folder and never follows a link.
void RemoveIfEmpty(const QString& folder)
{
    ::rmdir(QFile::encodeName(folder).constData());
}

} // namespace

CPdfWorkFolderScope::CPdfWorkFolderScope()
    : m_strDataFolder(MissingFolder(PdfDataFolderLocation())), m_strWorkFolder(MissingFolder(PdfWorkFolderLocation()))
{
}

CPdfWorkFolderScope::~CPdfWorkFolderScope()
{
    if (!m_strWorkFolder.isEmpty()) {
        const QStringList jobs =
            QDir(m_strWorkFolder).entryList({QStringLiteral("job*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString& job : jobs)
            RemoveIfEmpty(m_strWorkFolder + QLatin1Char('/') + job);
        RemoveIfEmpty(m_strWorkFolder);
    }
    if (!m_strDataFolder.isEmpty())
        RemoveIfEmpty(m_strDataFolder);
}
