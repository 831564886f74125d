#include "TempFolder.h"

#include "CDirUtil.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString TempBase()
{
    QString base = qEnvironmentVariable("TMPDIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QStringLiteral("/tmp");
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

// Ours: a real folder (not a link), owned by this user, closed to everyone else.
bool IsPrivateFolder(const QByteArray& path)
{
    struct stat st = {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

// When the usual per-user name is taken by someone else, a fresh folder of our own is made
// once per base and kept for the life of the process.
QString FallbackFolder(const QString& base)
{
    static QMutex mutex;
    static QHash<QString, QString> made;
    const QMutexLocker lock(&mutex);
    auto it = made.constFind(base);
    if (it != made.constEnd())
        return it.value();
    QByteArray pattern = QFile::encodeName(base + QStringLiteral("/olmviewer-%1-XXXXXX").arg(::getuid()));
    const char* created = ::mkdtemp(pattern.data());
    const QString folder = created ? QFile::decodeName(created) : QString();
    made.insert(base, folder);
    return folder;
}

// One level made with mode 0700; an existing level is kept, closed to other users.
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

QString GetTempFolderPath()
{
    const QString base = TempBase();
    QString folder = base + QStringLiteral("/olmviewer-%1").arg(::getuid());
    const QByteArray encoded = QFile::encodeName(folder);
    ::mkdir(encoded.constData(), 0700);
    if (!IsPrivateFolder(encoded))
        folder = FallbackFolder(base);
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/');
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
