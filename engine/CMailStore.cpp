/*
 * Builds and fills a Maildir++ store. Open resolves the root, refuses the live ~/Maildir and makes
 * cur/, new/ and tmp/. Folders reads the root's dot-named sub-folders back as a depth-first tree.
 * MakeFolder turns archive levels into dotted names and makes every ancestor. Deliver writes a
 * message into tmp/ under a unique name and renames it into new/. Folders and MakeFolder return
 * nothing until Open has succeeded, because both need the resolved root; Deliver is static and
 * takes a folder path that either of them returned.
 */
#include "CMailStore.h"

#include "CDirUtil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

const QString kSubfolders[] = {QStringLiteral("cur"), QStringLiteral("new"), QStringLiteral("tmp")};

// A level as a Maildir++ name part: dots separate levels, a slash can't be in a name.
QString LevelName(const QString& level)
{
    QString name = level;
    // A level "v1.2" becomes "v1_2" so that it stays one level, and an empty level becomes "_" so
    // that the dotted name keeps its depth.
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name.isEmpty() ? QStringLiteral("_") : name;
}

bool IsInside(const QString& path, const QString& folder)
{
    // The added slash keeps "/home/u/Maildir2" from counting as inside "/home/u/Maildir".
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// The path with links resolved as far as it exists, for comparisons.
QString ResolvedPath(const QString& path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    // Trailing parts that do not exist yet are moved into rest. For example, "/a/b/c" with only /a
    // on disk leaves existing "/a" and rest "/b/c". "/a" is then canonicalised and the rest
    // appended, so a link in the existing part is resolved before any comparison.
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype cut = existing.lastIndexOf(QLatin1Char('/'));
        // No existing ancestor below the top level was found, so the cleaned path is used as
        // given.
        if (cut <= 0)
            return QDir::cleanPath(path);
        rest = existing.mid(cut) + rest;
        existing = existing.left(cut);
    }
    return QFileInfo(existing).canonicalFilePath() + rest;
}

QString UniqueName(qint64 size)
{
    // The counter is shared by every delivery of the process, so two messages in the same
    // millisecond still get different names.
    static std::atomic<quint64> counter{0};
    static const QString host = [] {
        QString name = QSysInfo::machineHostName();
        // A slash in the host name would split the file name and a colon is the Maildir info
        // separator, so both are written as octal escapes.
        name.replace(QLatin1Char('/'), QStringLiteral("\\057"));
        name.replace(QLatin1Char(':'), QStringLiteral("\\072"));
        return name.isEmpty() ? QStringLiteral("localhost") : name;
    }();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The name is seconds, then M with microseconds (milliseconds times 1000), P with the process
    // id, Q with the counter, then the host and S= with the size. For example, 1700000000123 ms,
    // pid 42, first call, host h and 500 bytes give "1700000000.M123000P42Q1.h,S=500".
    return QStringLiteral("%1.M%2P%3Q%4.%5,S=%6")
        .arg(now / 1000)
        .arg((now % 1000) * 1000)
        .arg(::getpid())
        .arg(++counter)
        .arg(host)
        .arg(size);
}

} // namespace

QString CMailStore::DefaultRoot()
{
    // Falls back to ~/.local/share when Qt reports no data location.
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/olm-viewer/Mail Store");
}

bool CMailStore::Open(const QString& root)
{
    m_root.clear();
    // Both sides are resolved, so a link or a relative path leading into ~/Maildir is caught as
    // well.
    const QString resolved = ResolvedPath(root);
    const QString live = ResolvedPath(QDir::homePath() + QStringLiteral("/Maildir"));
    if (root.isEmpty() || IsInside(resolved, live)) {
        m_strError = QStringLiteral("The mail store must not be the live ~/Maildir");
        return false;
    }
    if (!MakeMaildir(resolved)) {
        m_strError = QStringLiteral("Cannot make the mail store ") + resolved;
        return false;
    }
    // m_root stays empty after any failure, and then Folders and MakeFolder return nothing.
    m_root = resolved;
    m_strError.clear();
    return true;
}

bool CMailStore::MakeMaildir(const QString& path)
{
    QDir dir;
    for (const QString& sub : kSubfolders) {
        if (!dir.mkpath(path + QLatin1Char('/') + sub))
            return false;
    }
    return true;
}

QList<CMailStore::Folder> CMailStore::Folders() const
{
    QList<Folder> folders;
    if (m_root.isEmpty())
        return folders;
    // The inbox is the root itself, with id 0 and no levels.
    folders.append({0, -1, QStringLiteral("Inbox"), {}, m_root});
    QStringList names;
    for (const QString& entry : QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // Only hidden entries with a name after the dot are folders, so cur, new and tmp are never
        // listed.
        if (entry.size() > 1 && entry.startsWith(QLatin1Char('.')))
            names << entry.mid(1);
    }
    // The names are sorted so that each parent's children come out in name order.
    std::sort(names.begin(), names.end());
    AddChildren(folders, names, 0, {});
    return folders;
}

// Adds the folders one level below the parent, each followed by its own sub-folders.
void CMailStore::AddChildren(QList<Folder>& folders, const QStringList& names, int parentId,
                             const QStringList& parentLevels) const
{
    // For parent levels ["A","B"] the prefix is "A.B.". "A.B.C" yields the child "C", while
    // "A.B.C.D" is skipped here and added when C is walked.
    const QString prefix = parentLevels.isEmpty() ? QString() : parentLevels.join(QLatin1Char('.')) + QLatin1Char('.');
    for (const QString& name : names) {
        if (!name.startsWith(prefix))
            continue;
        const QString level = name.mid(prefix.size());
        if (level.isEmpty() || level.contains(QLatin1Char('.')))
            continue;
        // The id is the position the folder takes in the list.
        const int id = int(folders.size());
        // The path uses the full dotted name, such as root/.A.B.C, the same one MakeFolder builds.
        folders.append({id, parentId, level, parentLevels + QStringList{level}, m_root + QStringLiteral("/.") + name});
        AddChildren(folders, names, id, parentLevels + QStringList{level});
    }
}

QString CMailStore::MakeFolder(const QStringList& levels)
{
    if (m_root.isEmpty())
        return {};
    if (levels.isEmpty())
        return m_root;
    QStringList names;
    for (const QString& level : levels)
        names << LevelName(level);
    // Every parent exists too, so that a client shows the whole tree.
    for (qsizetype depth = 1; depth <= names.size(); ++depth) {
        // For levels A, B, C this makes .A, .A.B and .A.B.C in turn; any failure returns an empty
        // path.
        if (!MakeMaildir(m_root + QStringLiteral("/.") + names.mid(0, depth).join(QLatin1Char('.'))))
            return {};
    }
    return m_root + QStringLiteral("/.") + names.join(QLatin1Char('.'));
}

bool CMailStore::Deliver(const QString& folderPath, const QByteArray& message, QString* error)
{
    // The whole message is in memory, and its length goes into the unique name.
    return DeliverWith(folderPath, message.size(), error, [&message](const QString& path, QString* why, bool* created) {
        return CDirUtil::WriteNewFile(path, message, why, created);
    });
}

bool CMailStore::Deliver(const QString& folderPath, QIODevice& message, qint64 size, QString* error)
{
    // Here the size only goes into the unique name; the writer reads the device from its current
    // position.
    return DeliverWith(folderPath, size, error, [&message](const QString& path, QString* why, bool* created) {
        return CDirUtil::WriteNewFileFrom(path, message, why, created);
    });
}

bool CMailStore::DeliverWith(const QString& folderPath, qint64 size, QString* error, const NewFileWriter& write)
{
    const QString name = UniqueName(size);
    const QString temporary = folderPath + QStringLiteral("/tmp/") + name;
    // A message not written whole is removed; the system's reason names the cause (a full disk).
    QString why;
    bool created = false;
    // created picks the wording of the error: "cannot create" when no file appeared, "cannot
    // write" when the file was made but the write failed.
    if (!write(temporary, &why, &created)) {
        *error = (created ? QStringLiteral("cannot write ") : QStringLiteral("cannot create ")) + temporary +
                 QStringLiteral(": ") + why;
        return false;
    }
    // Only a whole message moves into new/, under a name no other delivery uses.
    const QString delivered = folderPath + QStringLiteral("/new/") + name;
    // Both paths lie under the same folder, so the rename is atomic: a reader of new/ sees either
    // no file or the whole message.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(delivered).constData()) != 0) {
        *error = QStringLiteral("cannot deliver into ") + folderPath + QStringLiteral(": ") + qt_error_string(errno);
        // The temporary file is removed so that tmp/ keeps no leftover.
        QFile::remove(temporary);
        return false;
    }
    return true;
}
