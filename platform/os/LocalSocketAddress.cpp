#include "LocalSocketAddress.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <fcntl.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A descriptor of each folder that an address was made for, open for the life of the process:
// a socket that listens at "/proc/self/fd/N/name" is removed through the same address.
int FolderDescriptor(const QString& folder)
{
    static QMutex mutex;
    static QHash<QString, int> descriptors;
    const QMutexLocker lock(&mutex);
    if (const auto it = descriptors.constFind(folder); it != descriptors.cend())
        return *it;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        descriptors.insert(folder, fd);
    return fd;
}

constexpr qsizetype kSunPathBytes = sizeof(sockaddr_un::sun_path);

// Whether Qt can listen and connect at the path itself. It keeps room for a leading and a
// trailing zero byte (an abstract name has both), so a path holds at most 106 bytes; and a
// server with access options binds first at "<folder>/.XXXXXX/s" and then renames the socket
// into place, which must fit as well.
bool FitsSocketAddress(const QFileInfo& info)
{
    constexpr qsizetype kLongestPath = kSunPathBytes - 2;
    constexpr qsizetype kBindingName = sizeof("/.XXXXXX/s") - 1;
    return QFile::encodeName(info.filePath()).size() <= kLongestPath &&
           QFile::encodeName(info.path()).size() + kBindingName < kSunPathBytes;
}

} // namespace

QString LocalSocketAddress(const QString& path)
{
    const QFileInfo info(path);
    if (FitsSocketAddress(info))
        return path;
    const int fd = FolderDescriptor(info.path());
    // Without the folder the long path is kept, and listening or connecting reports it.
    if (fd < 0)
        return path;
    return QStringLiteral("/proc/self/fd/%1/%2").arg(fd).arg(info.fileName());
}
