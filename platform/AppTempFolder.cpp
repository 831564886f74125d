#include "AppTempFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace {

// One level made with mode 0700; an existing level is kept as it is, except the program's own
// folder, which is closed to other users.
bool MakePrivateFolder(const QString& folder)
{
    const QByteArray encoded = QFile::encodeName(folder);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st = {};
    if (::stat(encoded.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return (st.st_mode & 077) == 0 || ::chmod(encoded.constData(), 0700) == 0;
}

} // namespace

QString GetAppTempFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return QString();
    const QString program = data + QStringLiteral("/olmviewer");
    const QString temp = program + QStringLiteral("/Temp");
    if (!MakePrivateFolder(program) || !MakePrivateFolder(temp))
        return QString();
    return temp + QLatin1Char('/');
}
