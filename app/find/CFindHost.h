#pragma once

#include "CFolderTreeTarget.h"

#include <QList>
#include <QString>

class CFolderTreeCtrl;
class CGridTarget;
class COlmEngine;
class CQuensoMailPreviewView;
struct PreviewItemRecord;

// What the Find dialog and its analysis page need of the main window: the open archives, the
// folder tree they mirror, the preview they borrow for a found message, and the stop flag of
// the walk. The main window's archive operations implement it.
class CFindHost
{
public:
    virtual ~CFindHost() = default;

    // Every open archive, in the order opened.
    virtual QList<COlmEngine*> OpenEngines() const = 0;
    // The engine that inserted the tree item, or null.
    virtual COlmEngine* EngineOfTreeItem(TreeItem item) const = 0;
    // The main folder tree; null while the window has none.
    virtual const CFolderTreeCtrl* FolderTree() const = 0;
    // The grid of the main window's listings, which the engines get back after a search.
    virtual CGridTarget* ListGrid() const = 0;

    // Previews go to the view (redirect 1) for the archive at the path, or back to the view
    // saved (redirect 0); see CArchiveOperations::RedirectPreview.
    virtual void RedirectPreview(unsigned char redirect, CQuensoMailPreviewView* view, CQuensoMailPreviewView** saved,
                                 const QString& archivePath) = 0;
    virtual void ShowPreviewHeader(const QString& sender, const QString& subject, int itemType, const QString& date,
                                   const QString& key2) = 0;
    // Opens the row's item in the preview, as a row chosen in the main list does.
    virtual void PreviewItem(int itemType, const PreviewItemRecord& record) = 0;

    // The stop flag that the engines' pump reports.
    virtual void RequestStop() = 0;
    virtual void ClearStop() = 0;
    virtual bool IsStopRequested() const = 0;
};
