#include "CProcessTempFolder.h"

#include "CDirUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// mkdtemp's six random characters.
constexpr int kRandomChars = 6;

struct Folder
{
    QString path;    // without a trailing "/"
    int lockFd = -1; // holds the shared lock while this process runs
    bool owned = false;
};

// The folders of this process, by base. The process's own folders go when it ends; the ones it
// took from the program that started it are only let go.
class Registry
{
public:
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    ~Registry()
    {
        for (const Folder& folder : std::as_const(m_folders)) {
            if (folder.owned)
                CDirUtil::DeleteFolderTree(folder.path);
            if (folder.lockFd >= 0)
                ::close(folder.lockFd);
        }
    }

    QMutex m_mutex;
    QHash<QString, Folder> m_folders;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// A real folder of this user (not a link) that nobody else may enter.
bool IsPrivateFolder(const QString& path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// Opens the folder and takes the shared lock on it; -1 when either fails.
int LockShared(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The folder that the program which started this one handed down, when it lies below the same
// base and is private to this user.
bool AdoptHandedDown(const QString& base, Folder& folder)
{
    const QString handed = qEnvironmentVariable(CProcessTempFolder::kEnvironmentName);
    if (handed.isEmpty() || !QDir::isAbsolutePath(handed))
        return false;
    const QString path = QDir::cleanPath(handed);
    const QFileInfo info(path);
    if (info.path() != base || !info.fileName().startsWith(CProcessTempFolder::NamePrefix()) || !IsPrivateFolder(path))
        return false;
    const int fd = LockShared(path);
    if (fd < 0)
        return false;
    folder = {path, fd, false};
    // A helper keeps its own temporary files, and those of the programs it starts, there too.
    qputenv("TMPDIR", QFile::encodeName(path));
    return true;
}

bool MakeOwn(const QString& base, Folder& folder)
{
    QByteArray pattern =
        QFile::encodeName(base + QLatin1Char('/') + CProcessTempFolder::NamePrefix()) + QByteArray(kRandomChars, 'X');
    if (!::mkdtemp(pattern.data()))
        return false;
    const QString path = QFile::decodeName(pattern);
    const int fd = LockShared(path);
    if (fd < 0) {
        CDirUtil::DeleteFolderTree(path);
        return false;
    }
    folder = {path, fd, true};
    // The programs this one starts from now on take the same folder.
    qputenv(CProcessTempFolder::kEnvironmentName, pattern);
    return true;
}

// A folder old enough not to be in the middle of being made, whose lock nobody holds. The
// exclusive lock is kept in lockFd while the caller removes the folder.
bool IsLeftover(const QString& path, int& lockFd)
{
    struct stat st = {};
    const QByteArray encoded = QFile::encodeName(path);
    if (::lstat(encoded.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        std::time(nullptr) - st.st_mtime < CProcessTempFolder::kLeftoverMinAgeSeconds)
        return false;
    lockFd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lockFd >= 0 && ::flock(lockFd, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (lockFd >= 0)
        ::close(lockFd);
    lockFd = -1;
    return false;
}

int RemoveLeftoversExcept(const QString& base, const QSet<QString>& own)
{
    DIR* dir = ::opendir(QFile::encodeName(base).constData());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!CProcessTempFolder::IsFolderName(name))
            continue;
        const QString path = base + QLatin1Char('/') + name;
        if (own.contains(path))
            continue;
        int lockFd = -1;
        if (IsLeftover(path, lockFd))
            removed += CDirUtil::DeleteFolderTree(path);
        if (lockFd >= 0)
            ::close(lockFd);
    }
    ::closedir(dir);
    return removed;
}

QSet<QString> OwnPaths(const Registry& registry)
{
    QSet<QString> paths;
    for (const Folder& folder : registry.m_folders)
        paths.insert(folder.path);
    return paths;
}

} // namespace

QString CProcessTempFolder::NamePrefix()
{
    return QStringLiteral("olmviewer-%1-").arg(::getuid());
}

QString CProcessTempFolder::BaseOf(const QString& tmpDir)
{
    if (tmpDir.isEmpty() || !QDir::isAbsolutePath(tmpDir))
        return QStringLiteral("/tmp");
    const QFileInfo base(QDir::cleanPath(tmpDir));
    // TMPDIR names the folder of this process or of the one that started it: the folders lie
    // beside it, never one inside another.
    return IsFolderName(base.fileName()) ? base.path() : base.filePath();
}

bool CProcessTempFolder::IsFolderName(const QString& name)
{
    const QString prefix = NamePrefix();
    return name.size() == prefix.size() + kRandomChars && name.startsWith(prefix);
}

bool CProcessTempFolder::IsInProcessFolder(const QString& path)
{
    const QStringList levels = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::any_of(levels.cbegin(), levels.cend(), &IsFolderName);
}

QString CProcessTempFolder::PathBelow(const QString& base)
{
    Registry& registry = TheRegistry();
    const QMutexLocker lock(&registry.m_mutex);
    auto it = registry.m_folders.find(base);
    if (it != registry.m_folders.end()) {
        if (IsPrivateFolder(it->path))
            return it->path + QLatin1Char('/');
        // Removed under us (a test's base went away): let it go and make another.
        if (it->lockFd >= 0)
            ::close(it->lockFd);
        registry.m_folders.erase(it);
    }
    Folder folder;
    if (!AdoptHandedDown(base, folder)) {
        RemoveLeftoversExcept(base, OwnPaths(registry));
        if (!MakeOwn(base, folder))
            return QString();
    }
    registry.m_folders.insert(base, folder);
    return folder.path + QLatin1Char('/');
}
