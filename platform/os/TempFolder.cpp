/*
 * Finds the process's private temporary folder, creates folders on demand, and builds helper
 * environments that point their temporary files into that folder.
 */
#include "TempFolder.h"

#include "CDirUtil.h"
#include "CProcessTempFolder.h"

QString GetTempFolderPath()
{
    return CProcessTempFolder::PathBelow(CProcessTempFolder::BaseOf(qEnvironmentVariable("TMPDIR")));
}

QString EnsureTempFolder(const QString& folder)
{
    if (!folder.isEmpty()) {
        CDirUtil::MakeFolderPath(folder);
        return folder;
    }
    // An empty path means the private folder could not be made, so no per-run folder is made
    // either.
    const QString temp = GetTempFolderPath();
    if (temp.isEmpty())
        return QString();
    // The temporary path already ends in "/", so the name is appended directly.
    const QString run = temp + QStringLiteral("tempqz32125/");
    CDirUtil::MakeFolderPath(run);
    return run;
}

QProcessEnvironment HelperEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString folder = GetTempFolderPath();
    if (!folder.isEmpty()) {
        // chopped(1) drops the trailing "/", so both variables name the folder without it; when
        // the folder is empty the system environment is returned unchanged.
        environment.insert(QString::fromLatin1(CProcessTempFolder::kEnvironmentName), folder.chopped(1));
        environment.insert(QStringLiteral("TMPDIR"), folder.chopped(1));
    }
    return environment;
}
