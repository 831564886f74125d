#include "CDirUtil.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void MakeFolder(const QString& path)
{
    if (!path.isEmpty())
        ::mkdir(QFile::encodeName(path).constData(), 0777);
}

int RemoveTree(const QByteArray& folder);

void RemoveContents(const QByteArray& folder)
{
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            const QByteArray path = folder + '/' + name;
            struct stat st = {};
            if (::lstat(path.constData(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode))
                RemoveTree(path);
            else
                ::unlink(path.constData());
        }
        ::closedir(dir);
    }
}

int RemoveTree(const QByteArray& folder)
{
    RemoveContents(folder);
    return ::rmdir(folder.constData()) == 0 ? 1 : 0;
}

QByteArray WithoutTrailingSlashes(const QString& folder)
{
    QByteArray path = QFile::encodeName(folder);
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

} // namespace

bool CDirUtil::MakeFolderPath(const QString& path)
{
    if (!path.contains(QLatin1Char('/')))
        return false;
    // The usual case, a folder that is already there, costs one call.
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    for (qsizetype i = path.indexOf(QLatin1Char('/'), 1); i > 0; i = path.indexOf(QLatin1Char('/'), i + 1))
        MakeFolder(path.left(i));
    if (!path.endsWith(QLatin1Char('/')))
        MakeFolder(path);
    return true;
}

int CDirUtil::DeleteFolderTree(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    const QByteArray path = WithoutTrailingSlashes(folder);
    struct stat st = {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return 0;
    return RemoveTree(path);
}

void CDirUtil::EmptyFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    const QByteArray path = WithoutTrailingSlashes(folder);
    struct stat st = {};
    if (::lstat(path.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            RemoveContents(path);
        else
            ::unlink(path.constData());
    }
    MakeFolderPath(folder);
}

QString CDirUtil::FilePath(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}
