#pragma once

#include <QList>
#include <QString>

// The mounts of this process as /proc/self/mountinfo lists them, to tell which file
// system a path lives on.
class CMountTable
{
public:
    // Reads /proc/self/mountinfo; an empty table when it cannot be read.
    static CMountTable FromSystem();
    static CMountTable FromText(const QString& mountInfo);

    // The type of the file system holding the path ("ext4", "nfs4", "fuse.sshfs"); the
    // deepest mount point that contains the path wins. Empty when no mount contains it.
    QString FileSystemTypeOf(const QString& path) const;

    static bool IsNetworkType(const QString& type);
    // A "//host/share" path, or one on a network file system of this table.
    bool IsNetworkPath(const QString& path) const;

private:
    struct Mount
    {
        QString mountPoint;
        QString type;
    };
    static QString Unescaped(const QString& field);

    QList<Mount> m_mounts;
};
