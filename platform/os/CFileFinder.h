#pragma once

#include "CPathName.h"

#include <QString>
#include <QStringList>

class CFileFindCriteria;
class QFileInfo;

enum FinderEvent
{
    FileAccepted = 0,
    FileRejected = 1,
    FolderEntered = 2
};

// A recursive file search on the caller's thread. Sub-folders are searched before the
// folder's own entries, so the deepest folders report first; the callback hears of every
// entry and may stop the search. Links to folders are listed when they match but never
// entered, so a link back to an ancestor cannot loop.
class CFileFinder
{
public:
    using Callback = void (*)(CFileFinder* finder, FinderEvent event, void* userValue);

    CFileFinder() = default;
    virtual ~CFileFinder() = default;

    void SetCallback(Callback callback, void* userValue);
    void RemoveAll();
    // Adds the hits below the criteria's base folder (which gets a trailing "/") to the
    // list and returns the list's size; the list is never emptied here.
    int FindFiles(CFileFindCriteria& criteria);
    void StopSearch();

    int GetFileCount() const;
    // Hit i; an empty path for an index outside the list.
    CPathName GetFoundPath(int index) const;
    QString GetSearchingFolder() const { return m_strSearchingFolder; }

private:
    void SearchSubFolders(const CFileFindCriteria& criteria);
    bool Accepts(const CFileFindCriteria& criteria, const QFileInfo& entry) const;
    void Notify(FinderEvent event);

    QStringList m_hits;
    bool m_bStop = false;
    Callback m_callback = nullptr;
    void* m_pUserValue = nullptr;
    QString m_strSearchingFolder;
};
