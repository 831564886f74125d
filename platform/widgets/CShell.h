#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

class QWidget;

// The desktop's services: open a page, a mail address or a file with its program, pick
// a folder or a file, and the icon of a file type. Tests switch on test mode: nothing is
// opened or shown, opened targets are recorded and dialogs return the answers queued.
class CShell
{
public:
    // A target with a scheme ("https:", "mailto:") is opened as an address, anything
    // else as a local file. False when the desktop refused it.
    static bool Open(const QString& target);

    // The chosen folder or file, or an empty text when the user cancelled.
    static QString BrowseForFolder(QWidget* parent, const QString& title, const QString& startFolder = {});
    static QString BrowseForOpenFile(QWidget* parent, const QString& title, const QString& filter,
                                     const QString& defaultSuffix = {});
    // A file to write; the suffix is added to a name chosen without one.
    static QString BrowseForSaveFile(QWidget* parent, const QString& title, const QString& filter,
                                     const QString& defaultSuffix);
    // Several existing files; in test mode one queued answer holds them one per line.
    static QStringList BrowseForOpenFiles(QWidget* parent, const QString& title, const QString& filter);

    // "Text files (*.txt)|*.txt|All files|*.*||" becomes Qt's "...;;..." filter form.
    static QString QtFilter(const QString& barSeparatedFilter);

    // Icons by file name alone: the file need not exist. Names of one type share a key.
    static QString FileTypeKey(const QString& fileName);
    static QIcon FileTypeIcon(const QString& fileName);

    static void SetTestMode(bool on);
    static void QueueDialogAnswer(const QString& answer);
    static QStringList OpenedTargets();
    static void ClearOpenedTargets();

private:
    static bool TakeDialogAnswer(QString& answer);
};
