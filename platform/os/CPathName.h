#pragma once

#include "CPathSwitch.h"

#include <QList>
#include <QString>
#include <QStringList>

// Splits a path, optionally followed by command-line arguments, into folder, file title and
// extension, and rebuilds path texts from the parts. Paths are the system's: "/" is the only
// separator, there are no drive letters, and "//host/share/" is the network form.
class CPathName
{
public:
    CPathName() = default;
    CPathName(const QString& text, bool folderOnly, bool withArguments);
    virtual ~CPathName() = default;

    void Parse(const QString& text, bool folderOnly, bool withArguments);

    // The given text, or folder + file name; with arguments, the argument text appended.
    QString GetPath(bool withArguments, bool givenText);
    QString GetFullPath();
    QString GetDriveAndFolder() const;
    QString GetFileName() const;
    QString GetExtensionWithDot() const;
    QString GetDrive() const { return m_strDrive; }
    QString GetTitle() const { return m_strTitle; }
    QString GetExtension() const { return m_strExtension; }
    bool IsRelative() const { return m_bRelative; }

    // Always false here: paths have no drive.
    bool IsAbsoluteWithDrive() const;
    bool HasFileName() const;

    int GetFolderCount();
    // A negative index gives the whole folder, an index past the end an empty text.
    QString GetFolder(int index);

    int GetSwitchCount();
    // The switch's name (or value); a negative index gives the whole argument text.
    QString GetSwitch(int index, bool nameWanted);

    // The text with "/" appended unless it is empty or already ends with one.
    static QString AddTrailingSlash(const QString& text);

private:
    void SplitFolders();
    void ParseSwitches();
    void AddSwitch(CPathSwitch& pending);
    static QString TakeArguments(QString& text);
    void SplitPath(const QString& path, QString& title, QString& extension);

    QString m_strGiven;
    QString m_strDrive;
    QStringList m_folders;
    QString m_strFolder;
    QString m_strTitle;
    QString m_strExtension;
    QString m_strArguments;
    QList<CPathSwitch> m_switches;
    bool m_bRelative = false;
    QString m_strFullPath;
};
