/*
 * Puts CDirUtil's static methods over POSIX calls, with paths converted by QFile::encodeName. Tree
 * removal walks with opendir, readdir and lstat, so links are unlinked rather than followed. Every
 * file writer takes the same path: CreateNewFile clears the name and opens it with O_EXCL,
 * WriteAll or WriteAllFrom push the bytes, and CloseWritten closes the file and removes it when it
 * is partial. SetError turns errno into text, while ReadWholeFile hands back the raw code through
 * SetCode.
 */
#include "CDirUtil.h"

#include <QFile>
#include <QIODevice>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The result of mkdir is ignored: a folder that already exists and one that cannot be made look
// the same here, and MakeFolderPath does not check afterwards.
void MakeFolder(const QString& path)
{
    if (!path.isEmpty())
        ::mkdir(QFile::encodeName(path).constData(), 0777);
}

// Declared ahead because RemoveContents and RemoveTree call each other, one level per nested
// folder.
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
            // lstat, not stat: a link to a folder reports as a link and is unlinked, so the walk
            // never leaves the tree it was given.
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
    // Gives 1 only when rmdir succeeds, which needs every entry to have been removed above; one
    // entry that could not be removed leaves the folder in place and gives 0.
    return ::rmdir(folder.constData()) == 0 ? 1 : 0;
}

bool SetError(QString* error, int code)
{
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

bool SetCode(int* errorCode, int code)
{
    if (errorCode)
        *errorCode = code;
    return false;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* at = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked; the loop moves on by the count it took and tries
        // again after a signal.
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would loop forever, so it fails with EIO set for the caller's
        // message.
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        at += written;
        left -= written;
    }
    return true;
}

// Closes a file just written (errno still tells why a write failed); one that was not written
// whole is removed.
bool CloseWritten(int fd, const QByteArray& name, bool written, QString* error)
{
    // errno is saved before close can overwrite it: a failed write reports its own cause, and a
    // failed close after a good write reports close's.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (written && closed)
        return true;
    const int code = written ? errno : writeError;
    ::unlink(name.constData());
    return SetError(error, code);
}

QByteArray WithoutTrailingSlashes(const QString& folder)
{
    QByteArray path = QFile::encodeName(folder);
    // A lone "/" is kept so the root stays a path; "a/b//" becomes "a/b". A trailing slash would
    // make lstat look through a link to its target.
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
    // True whether or not each mkdir worked; a folder that could not be made only shows when it is
    // used.
    return true;
}

int CDirUtil::DeleteFolderTree(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    const QByteArray path = WithoutTrailingSlashes(folder);
    struct stat st = {};
    // A link to a folder is not a folder to lstat, so nothing is deleted through it and the result
    // is 0.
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
    // Runs in every case: it remakes the folder after a file or link in its place was unlinked,
    // makes a missing one, and costs one stat for a folder that stays.
    MakeFolderPath(folder);
}

QString CDirUtil::FilePath(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

namespace {

// A new file in place of whatever has the name; -1 with the reason.
int CreateNewFile(const QByteArray& name, QString* error, bool* created)
{
    // created starts false, so every failing return below leaves it false.
    if (created)
        *created = false;
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    int fd = ::open(name.constData(), kFlags, 0666);
    // O_CREAT with O_EXCL fails on any name that exists, a dangling link included, so an open that
    // succeeds has made a new file.
    if (fd < 0 && errno == EEXIST) {
        // The usual case needs no look first: only a name that is taken is cleared.
        if (::unlink(name.constData()) != 0 && errno != ENOENT) {
            SetError(error, errno);
            return -1;
        }
        // ENOENT from unlink means the name went away between the calls; this second open then
        // makes the file or fails with its own reason.
        fd = ::open(name.constData(), kFlags, 0666);
    }
    if (fd < 0) {
        SetError(error, errno);
        return -1;
    }
    if (created)
        *created = true;
    return fd;
}

bool WriteAllFrom(int fd, QIODevice& source)
{
    // One block of 1 MiB is used for every read, so memory stays the same whatever size the device
    // holds.
    constexpr qint64 kBlock = 1024 * 1024;
    QByteArray block(kBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(block.data(), kBlock);
        // QIODevice sets no errno, so a read error is reported as EIO.
        if (got < 0) {
            errno = EIO;
            return false;
        }
        if (got == 0)
            return true;
        // Only the bytes just read are written; the resize below gives the next read the full
        // block again.
        block.truncate(got);
        if (!WriteAll(fd, block))
            return false;
        block.resize(kBlock);
    }
}

} // namespace

bool CDirUtil::WriteNewFile(const QString& path, const QByteArray& bytes, QString* error, bool* created)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = CreateNewFile(name, error, created);
    // CloseWritten runs even when WriteAll failed, so the descriptor is closed and the partial
    // file removed; fd < 0 means CreateNewFile has already set the reason.
    return fd >= 0 && CloseWritten(fd, name, WriteAll(fd, bytes), error);
}

bool CDirUtil::WriteNewFileFrom(const QString& path, QIODevice& source, QString* error, bool* created)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = CreateNewFile(name, error, created);
    return fd >= 0 && CloseWritten(fd, name, WriteAllFrom(fd, source), error);
}

bool CDirUtil::RewriteFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a pipe in its place fails the open instead of waiting for a reader.
    const int fd = ::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A missing name, a link (O_NOFOLLOW fails on it) or a name that cannot be opened for writing
    // all fall back to making a fresh file.
    if (fd < 0)
        return WriteNewFile(path, bytes, error);
    static const uid_t self = ::geteuid(); // the program never changes who it runs as
    struct stat st = {};
    // Only a regular file with one link, owned by the effective user, is written in place;
    // anything else is replaced as a new file, so other names of it keep their old bytes.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != self) {
        ::close(fd);
        return WriteNewFile(path, bytes, error);
    }
    // Cut only what the new bytes leave over: ext4 writes a file cut to nothing out at its close.
    const bool written =
        WriteAll(fd, bytes) && (st.st_size <= bytes.size() || ::ftruncate(fd, off_t(bytes.size())) == 0);
    return CloseWritten(fd, name, written, error);
}

bool CDirUtil::WriteToDescriptor(int fd, const QByteArray& bytes, QString* error)
{
    // SetError always returns false, so the || gives false, and the text is filled in only when a
    // write failed.
    return WriteAll(fd, bytes) || SetError(error, errno);
}

bool CDirUtil::CopyToNewFile(const QString& source, const QString& target, QString* error)
{
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return SetError(error, errno);
    const QByteArray name = QFile::encodeName(target);
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    int out = ::open(name.constData(), kFlags, 0666);
    // A taken name is cleared and the open tried once more, as in CreateNewFile; the target is
    // only touched after the source has opened, so a missing source leaves it as it was.
    if (out < 0 && errno == EEXIST && (::unlink(name.constData()) == 0 || errno == ENOENT))
        out = ::open(name.constData(), kFlags, 0666);
    if (out < 0) {
        const int code = errno;
        ::close(in);
        return SetError(error, code);
    }
    constexpr qsizetype kBlock = 1024 * 1024;
    QByteArray block(kBlock, Qt::Uninitialized);
    bool copied = true;
    for (;;) {
        const ssize_t got = ::read(in, block.data(), size_t(kBlock));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        // fromRawData wraps the first got bytes of the block without copying them.
        if (!WriteAll(out, QByteArray::fromRawData(block.constData(), got))) {
            copied = false;
            break;
        }
    }
    // The loop's errno is kept across the close of the source, so CloseWritten reports why the
    // copy failed and not anything close did.
    const int copyError = errno;
    ::close(in);
    errno = copyError;
    return CloseWritten(out, name, copied, error);
}

bool CDirUtil::ReadWholeFile(const QString& path, qint64 maxSize, QByteArray& bytes, int* errorCode)
{
    // Most hand-off files fit the first read; the read that returns nothing ends the file.
    constexpr qsizetype kFirstRead = 64 * 1024;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return SetCode(errorCode, errno);
    // The buffer never grows past maxSize + 1 bytes, and one byte over is enough to spot a file
    // that is too big. Example: maxSize 100 gives a first buffer of 101; a file of 101 bytes or
    // more fills it, and the next pass sets EFBIG, while a file of 100 reaches its end.
    QByteArray buffer(qsizetype(qMin<qint64>(kFirstRead, maxSize + 1)), Qt::Uninitialized);
    qsizetype used = 0;
    int code = 0;
    for (;;) {
        if (used > maxSize) {
            code = EFBIG;
            break;
        }
        if (used == buffer.size())
            buffer.resize(qsizetype(qMin<qint64>(qint64(buffer.size()) * 2, maxSize + 1)));
        const ssize_t got = ::read(fd, buffer.data() + used, size_t(buffer.size() - used));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            code = errno;
        // Zero means the end of the file and a negative result has set code; either one leaves the
        // loop.
        if (got <= 0)
            break;
        used += got;
    }
    ::close(fd);
    if (code != 0)
        return SetCode(errorCode, code);
    buffer.truncate(used);
    bytes = std::move(buffer);
    return true;
}

bool CDirUtil::SyncFileSystemOf(const QString& path, QString* error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return SetError(error, errno);
    // errno is read before close, so a failed syncfs keeps its own reason; syncfs works on the
    // whole file system that holds the descriptor.
    const bool synced = ::syncfs(fd) == 0;
    const int code = errno;
    ::close(fd);
    return synced || SetError(error, code);
}
