#pragma once

#include "CArchiveSelection.h"
#include "CFolderTreeTarget.h"
#include "CStopRequestSource.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CArchiveChooser;
class CFolderNavigatorPane;
class CMainFrame;
class COlmEngine;
class CPreviewTarget;
class CQuensoFolderView;
class CQuensoListView;
class CQuensoMailPreviewView;
struct PreviewItemRecord;

// The main window's archive work: it owns the open archives' engines and runs opening,
// listing and previewing on the UI thread, with the busy, stop and pending-close protocol
// that keeps handlers run by the message pump from starting a second operation inside one.
class CArchiveOperations : public CStopRequestSource
{
public:
    static const QString kSomeError;
    static const QString kStopFirst;
    static const QString kNoOlmEntries;
    // What an open says about a damaged archive and the entries it recovered.
    static QString DamagedArchiveText(qint64 recovered);

    explicit CArchiveOperations(CMainFrame& frame);
    ~CArchiveOperations() override;

    CArchiveOperations(const CArchiveOperations&) = delete;
    CArchiveOperations& operator=(const CArchiveOperations&) = delete;

    bool IsStopRequested() const override { return m_bStop != 0; }
    bool IsBusy() const { return m_nBusyDepth > 0; }

    void OnSelectFile(CArchiveChooser& chooser);
    // What the file selection hands over: one archive opened at once, or several roots that
    // wait for a click. Refused while an operation runs.
    void OpenChosenArchives(const CArchiveSelection& selection);
    bool OpenOlmFile(const QString& logPath, const QString& archivePath, const QString& stmPath,
                     const QString& workFolder, int scanMode, unsigned char restored, const QString& snapshotPath,
                     unsigned char silent);
    void OnOpenDone();
    void OnParseFileRoot(TreeItem root);
    void OnListFolder(TreeItem item);
    void ListFolder(TreeItem item);
    void OnPreviewItem(int itemType, const PreviewItemRecord* record);
    void ShowPreviewHeader(const QString& sender, const QString& subject, int itemType, const QString& date,
                           const QString& key2 = QString());
    void RedirectPreview(unsigned char redirect, CQuensoMailPreviewView* view, CQuensoMailPreviewView** saved,
                         const QString& archivePath);
    void OnStopProcess() { m_bStop = 1; }
    // Closes every open archive and empties the folder tree and the list.
    void CloseAllArchives();
    // A confirmed close: true when the frame may close now, false when it waits for the
    // running operation to end.
    bool OnCloseConfirmed();

    // A new folder "TempBkp/" below the base, or, when that exists, its first free sub-folder
    // "((0))/", "((1))/", ...; an empty text when it cannot be made.
    static QString MakeBackupWorkFolder(const QString& base);
    static QString StatusPagePath(const QString& name);

    // The pump that the engines call at every step. The steps come microseconds apart, so the
    // pump handles window messages at most every kMessagePumpNs and everything else (input,
    // timers, painting) at most every kFullPumpMs: a listing is not slowed down by repainting
    // the grid after every row, and the window still answers at once to a person. The first
    // step of an operation handles everything. Returns the stop flag of the CArchiveOperations
    // passed as the argument, read at every call.
    static unsigned char PumpAndCheckStop(void* operations);
    static constexpr qint64 kMessagePumpNs = 1'000'000;
    static constexpr qint64 kFullPumpMs = 16;

    // The engine that inserted the tree item, or null.
    COlmEngine* EngineOfTreeItem(TreeItem item) const;
    // The engine whose archive root the tree item is, or null.
    COlmEngine* EngineOfRoot(TreeItem root) const;
    // The engine whose folder holds the row's item, or null.
    COlmEngine* EngineOfItem(const PreviewItemRecord& record) const;

    std::vector<std::unique_ptr<COlmEngine>> m_engines; // every open archive, in the order opened
    unsigned char m_bStop = 0;
    unsigned char m_bPendingClose = 0;
    QList<TreeItem> m_unparsedRoots;
    QStringList m_unparsedWorkBases; // parallel to m_unparsedRoots
    int m_nListedRows = 0;
    unsigned char m_bCalendarFolder = 0;
    QString m_strWorkFolder;
    QString m_strPreviewDate;
    QString m_strLastArchivePath;
    QString m_strLastStmPath;
    COlmEngine* m_pRedirectEngine = nullptr;
    unsigned char m_bPreviewRedirected = 0;
    CQuensoMailPreviewView* m_pRedirectView = nullptr;

    // Told of each folder whose listing starts (a test hook).
    std::function<void(TreeItem)> m_listingObserver;

private:
    friend class CBusyScope;
    void EnterBusy();
    void LeaveBusy();

    CQuensoFolderView* FolderView() const;
    CQuensoListView* ListView() const;
    CFolderNavigatorPane* Navigator() const;
    CQuensoMailPreviewView* PreviewView() const;
    bool AnyOperationRuns() const;

    void AddPendingRoots(const QList<CArchiveSelection::PendingArchive>& archives);
    void OpenSingleArchive(const CArchiveSelection& selection);
    void ResetViewsForOpen();
    void SetPanesEnabled(bool enabled);
    void ClearPreviewHeader();
    void RestorePlaceholder(TreeItem root);
    QString WorkBaseOfRoot(TreeItem root) const;
    void ForgetPendingRoot(TreeItem root);
    enum class OpenResult
    {
        Opened,
        CannotOpen,
        NoOlmEntries,
    };
    OpenResult OpenEngine(COlmEngine& engine, const QString& archivePath, TreeItem root, int scanMode);
    void RemoveEngine(COlmEngine* engine);
    void LayOutListView(unsigned char listing);
    COlmEngine* PreviewEngine(const PreviewItemRecord& record) const;

    CMainFrame& m_frame;
    int m_nBusyDepth = 0;
    int m_nOpening = 0;
    bool m_bPreviewing = false;
    TreeItem m_hDeferredFolder = 0;
};
