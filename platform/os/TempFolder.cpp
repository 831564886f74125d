#include "TempFolder.h"

#include "CDirUtil.h"
#include "CProcessTempFolder.h"

#include <QDir>

namespace {

QString TempBase()
{
    QString base = qEnvironmentVariable("TMPDIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QStringLiteral("/tmp");
    return QDir::cleanPath(base);
}

} // namespace

QString GetTempFolderPath()
{
    return CProcessTempFolder::PathBelow(TempBase());
}

QString EnsureTempFolder(const QString& folder)
{
    if (!folder.isEmpty()) {
        CDirUtil::MakeFolderPath(folder);
        return folder;
    }
    const QString temp = GetTempFolderPath();
    if (temp.isEmpty())
        return QString();
    const QString run = temp + QStringLiteral("tempqz32125/");
    CDirUtil::MakeFolderPath(run);
    return run;
}
