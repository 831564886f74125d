#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QFile;
class QIODevice;

// A local mail store as a Maildir++ tree that ordinary mail clients read: the root is the inbox,
// every other folder a ".A.B" sub-folder of the root (a level's own dots become "_"), each with
// cur/, new/ and tmp/. Messages are delivered through tmp/ into new/, so they arrive unread.
class CMailStore
{
public:
    struct Folder
    {
        int id = 0;         // 0 is the inbox (the root); the others from 1, depth first
        int parentId = -1;  // -1 for the inbox
        QString name;       // the last level
        QStringList levels; // every level below the inbox
        QString path;       // the folder on disk, with "/"
    };

    // The store of this user when the caller names none: in the user's data folder, never the
    // live ~/Maildir.
    static QString DefaultRoot();

    // Opens (and makes, when missing) the store at the root; false with LastError() when the root
    // is the live ~/Maildir or lies inside it, or cannot be made.
    bool Open(const QString& root);
    QString Root() const { return m_root; }
    QString LastError() const { return m_strError; }

    // Every folder of the store, the inbox first, then depth first with the levels of each
    // parent in name order; ids are positions in this list.
    QList<Folder> Folders() const;
    // The folder of these levels below the inbox, made when missing; an empty path on failure.
    QString MakeFolder(const QStringList& levels);

    // Delivers one message into the folder (a path from Folders or MakeFolder) as a new,
    // unread message; false with the reason in *error.
    static bool Deliver(const QString& folderPath, const QByteArray& message, QString* error);
    // The same for a message of `size` bytes, the rest of the device, read in blocks.
    static bool Deliver(const QString& folderPath, QIODevice& message, qint64 size, QString* error);

private:
    static bool MakeMaildir(const QString& path);
    // Makes the new message file at the path as CDirUtil::WriteNewFile does.
    using NewFileWriter = std::function<bool(const QString& path, QString* why, bool* created)>;
    // Delivers what `write` puts into the new message file.
    static bool DeliverWith(const QString& folderPath, qint64 size, QString* error, const NewFileWriter& write);
    void AddChildren(QList<Folder>& folders, const QStringList& names, int parentId,
                     const QStringList& parentLevels) const;

    QString m_root;
    QString m_strError;
};
