/*
 * Parses mountinfo text into a list of mount points and file system types in the order the lines
 * come, then names the type that holds a path by the longest mount point containing it. FromSystem
 * reads the live table and passes it to FromText. IsNetworkPath checks for a "//host" prefix first
 * and otherwise looks the type up in a fixed list of lowercase names.
 */
#include "CMountTable.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

CMountTable CMountTable::FromSystem()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return FromText(QString::fromLocal8Bit(file.readAll()));
}

// Lines: id parent major:minor root mount-point options [optional fields] - type source ...
CMountTable CMountTable::FromText(const QString& mountInfo)
{
    CMountTable table;
    const QStringList lines = mountInfo.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The optional fields vary in number, so the type is taken just after the "-" that ends
        // them; the mount point is always field 4. Example: "1 0 8:1 / /data rw - ext4 /dev/sda1
        // rw" has "-" at index 6, which gives mount point "/data" and type "ext4".
        const qsizetype separator = fields.indexOf(QStringLiteral("-"));
        if (fields.size() < 5 || separator < 6 || separator + 1 >= fields.size())
            continue;
        table.m_mounts.append({Unescaped(fields.at(4)), fields.at(separator + 1)});
    }
    return table;
}

// Blanks, tabs, newlines and backslashes in mount points are written as octal escapes.
QString CMountTable::Unescaped(const QString& field)
{
    QString text;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A backslash needs three digits after it: "\040" gives code 32, a blank. A backslash too
        // near the end, or digits that are not octal, stay as they are.
        if (field.at(i) == QLatin1Char('\\') && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                text += QChar(code);
                i += 3;
                continue;
            }
        }
        text += field.at(i);
    }
    return text;
}

QString CMountTable::FileSystemTypeOf(const QString& path) const
{
    // A relative path is made absolute against the working directory; links in it are not
    // resolved.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QString type;
    qsizetype deepest = -1;
    for (const Mount& mount : m_mounts) {
        // A mount on "/" holds every path. Any other mount point must match the whole path or be
        // followed by "/", so "/mnt/a" does not hold "/mnt/ab".
        const bool contains = mount.mountPoint == QStringLiteral("/") || absolute == mount.mountPoint ||
                              absolute.startsWith(mount.mountPoint + QLatin1Char('/'));
        // Later mounts over the same point hide earlier ones, hence ">=".
        if (contains && mount.mountPoint.size() >= deepest) {
            deepest = mount.mountPoint.size();
            type = mount.type;
        }
    }
    return type;
}

bool CMountTable::IsNetworkType(const QString& type)
{
    static const QStringList kNetworkTypes = {
        QStringLiteral("nfs"),
        QStringLiteral("nfs4"),
        QStringLiteral("cifs"),
        QStringLiteral("smb3"),
        QStringLiteral("smbfs"),
        QStringLiteral("9p"),
        QStringLiteral("ceph"),
        QStringLiteral("afs"),
        QStringLiteral("glusterfs"),
        QStringLiteral("lustre"),
        QStringLiteral("ncpfs"),
        QStringLiteral("coda"),
        QStringLiteral("davfs"),
        QStringLiteral("fuse.sshfs"),
        QStringLiteral("fuse.gvfsd-fuse"),
        QStringLiteral("fuse.davfs2"),
        QStringLiteral("fuse.glusterfs"),
        QStringLiteral("fuse.rclone"),
        QStringLiteral("fuse.s3fs"),
        QStringLiteral("fuse.ceph"),
    };
    // Compared in lowercase, and the list holds only lowercase names.
    return kNetworkTypes.contains(type.toLower());
}

bool CMountTable::IsNetworkPath(const QString& path) const
{
    // Only a path that begins with exactly two slashes counts here; "///x" goes on to the mount
    // lookup like any local path.
    if (path.startsWith(QStringLiteral("//")) && !path.startsWith(QStringLiteral("///")))
        return true;
    return IsNetworkType(FileSystemTypeOf(path));
}
