#pragma once

#include <QString>

// The private folders of one preview: the folder its current message is unpacked into, made
// fresh for each message (the one before is removed, so folders never pile up), and the
// folders of attachment copies handed to other programs, kept while the preview lives. All
// lie below one base folder of the preview's own, removed with the object.
class CPreviewFolders
{
public:
    // An empty base gives a new folder in the user's temporary folder.
    explicit CPreviewFolders(const QString& base = {});
    ~CPreviewFolders();

    CPreviewFolders(const CPreviewFolders&) = delete;
    CPreviewFolders& operator=(const CPreviewFolders&) = delete;

    // A new, empty folder for the next message; the previous message's folder is removed.
    // Empty when it cannot be made.
    QString NewPageFolder();
    // A new, empty folder for one attachment copy. Empty when it cannot be made.
    QString NewCopyFolder();

    QString Base() const { return m_strBase; }
    QString PageFolder() const { return m_strPageFolder; }

private:
    QString NewFolder(const QString& stem);

    QString m_strBase;
    QString m_strPageFolder;
};
