#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Folder helpers shared by the engine and its neighbours. Paths use "/" as separator.
class CDirUtil
{
public:
    virtual ~CDirUtil() = default;

    // Creates every folder of a path, outermost first; existing folders are fine. False,
    // creating nothing, when the path holds no "/". Text after the last "/" is a level too.
    static bool MakeFolderPath(const QString& path);
    // Deletes a folder with everything below it; symbolic links are removed, never
    // followed. 1 when the folder itself was removed, 0 otherwise (an empty text included).
    static int DeleteFolderTree(const QString& folder);
    // Removes what a folder holds and keeps the folder, or makes it when it is missing. A link
    // or file in its place is removed, never followed. Cheaper than deleting and making the
    // folder again on file systems that discard freed blocks at once.
    static void EmptyFolder(const QString& folder);
    // The path of a name inside a folder, with one "/" between them.
    static QString FilePath(const QString& folder, const QString& name);

    // Writes the bytes as a new file at the path, in place of whatever was there (a file or a
    // link, never followed; another name of an old file keeps its bytes). A file that could not
    // be written whole is removed. False with the system's reason; created tells whether the
    // file could be made at all.
    static bool WriteNewFile(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                             bool* created = nullptr);
    // The same with the bytes that remain to be read from the device, in blocks: a file of
    // gigabytes never sits in memory. A device that fails to read fails the write.
    static bool WriteNewFileFrom(const QString& path, QIODevice& source, QString* error = nullptr,
                                 bool* created = nullptr);
    // Writes the bytes over the file at the path and keeps that file: where one file is handed over
    // again and again, making and removing a file each time costs the file system far more than
    // the bytes (ext4 looks past every recently removed file before it makes a new one). Only a
    // plain file of this user with no other name is written over; anything else (nothing, a link,
    // a file with another name) is replaced as WriteNewFile does. A file that could not be written
    // whole is removed. False with the system's reason.
    static bool RewriteFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);
    // Writes all the bytes at the descriptor's position (or end, when it appends), going on after
    // a short write, so that a full disk or a size limit shows as its own error. False with the
    // system's reason; what was written stays.
    static bool WriteToDescriptor(int fd, const QByteArray& bytes, QString* error = nullptr);
    // Copies a file as a new file at the target (as WriteNewFile makes it), block by block; a copy
    // that could not be written whole is removed. False with the system's reason.
    static bool CopyToNewFile(const QString& source, const QString& target, QString* error = nullptr);
    // Reads a whole file with one open and no look at it first. False with the system's error
    // code: ENOENT for a missing file, EFBIG for one of more than maxSize bytes.
    static bool ReadWholeFile(const QString& path, qint64 maxSize, QByteArray& bytes, int* errorCode = nullptr);
    // Asks the file system that holds the path to put everything it keeps in memory on the disk;
    // false with the system's reason when it could not.
    static bool SyncFileSystemOf(const QString& path, QString* error = nullptr);
};
