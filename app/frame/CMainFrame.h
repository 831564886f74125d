#pragma once

#include "CArchiveSelection.h"
#include "CFolderTreeTarget.h"
#include "CListViewFrameLink.h"
#include "CMessageTable.h"
#include "CStopRequestSource.h"
#include "LookIds.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>

class CArchiveChooser;
class CArchiveOperations;
struct CReportRequest;
class CFrameCommands;
class CCustomizeDlg;
class CFolderTreeCtrl;
class CMessageFilterSet;
class COlmEngine;
class CProcessingDlg;
class CQuensoFolderView;
class CQuensoListView;
class CQuensoMailPreviewView;
class CQuensoMailPreviewViewEX;
class CQuensoOtherItemView;
class CSplashDlg;
class CTaskPane;
class QAction;
class QActionGroup;
class QMenu;
class QSplitter;
class QToolBar;
struct PreviewItemRecord;

// The main window: menus, toolbar, status bar, the task pane of analysis reports, the splash
// and "Processing..." windows, and the four panes (folder tree over navigator on the left,
// item list over preview on the right). The archive work runs in CArchiveOperations; the
// frame's handlers forward to it.
class CMainFrame : public QMainWindow, public CStopRequestSource, public CListViewFrameLink
{
    Q_OBJECT

public:
    static constexpr int kMinWidth = 700;
    static constexpr int kMinHeight = 500;
    static constexpr int kLeftColumnWidth = 215;
    static constexpr int kNavigatorCompactSpace = 120;
    static constexpr int kNavigatorExpandedSpace = 300;

    CMainFrame();
    ~CMainFrame() override;

    // Builds the windows; -1 when a bar could not be made.
    int OnCreate();

    // Commands by id. A command without a handler stays disabled.
    QAction* CommandAction(int id) const;
    void SetCommandHandler(int id, std::function<void()> handler);
    bool OnCommand(int id);

    void OnApplicationLook(int id);
    int Look() const { return m_nLook; }
    void OnToggleTaskPane();
    void OnCustomize();
    void OnAbout();
    void OnSelectFile();
    // Find, and the four analysis reports that open the Find dialog in a report mode.
    void OnFindMessage();
    void OnReportItemTypes();
    void OnReportByDate();
    void OnReportBySender();
    void OnReportInteraction();

    // The archives chosen in the file selection: one archive opened at once, or several that
    // become "TO PARSE" roots. Select File ends here; the file-selection wizard calls it too.
    void OpenChosenArchives(const CArchiveSelection& selection);
    // The chooser that Select File asks; tests install one that answers at once.
    void SetArchiveChooser(std::unique_ptr<CArchiveChooser> chooser);

    // Archive operations.
    bool OpenOlmFile(const QString& logPath, const QString& archivePath, const QString& stmPath,
                     const QString& workFolder, int scanMode, unsigned char restored, const QString& snapshotPath,
                     unsigned char silent);
    void ListFolder(TreeItem item);
    void ShowPreviewHeader(const QString& sender, const QString& subject, int itemType, const QString& date,
                           const QString& key2) override;
    void ShowPreviewHeader(const QString& sender, const QString& subject, int itemType, const QString& date)
    {
        ShowPreviewHeader(sender, subject, itemType, date, QString());
    }
    void SetShowPlanner(unsigned char show) override;
    void ShowItemProperties(const PreviewItemRecord& record, const QString& title, const QString& key,
                            const QString& key2) override;
    void RedirectPreview(unsigned char redirect, CQuensoMailPreviewView* view, CQuensoMailPreviewView** saved,
                         const QString& archivePath);
    CArchiveOperations& Operations() const { return *m_pOperations; }
    CFrameCommands& Commands() const { return *m_pCommands; }
    // Reads the five settings of the Settings dialog from the profile.
    void ReadSettingFlags();
    // The export filter: without a filter set every message passes.
    bool PassesMessageFilter(const QString& from, const QString& to, const QString& subject, const QDateTime& received,
                             const QString& messageClass) const;
    std::unique_ptr<CMessageFilterSet> m_pFilterSet;

    // Window messages.
    qintptr OnOpenSelectFile();
    qintptr OnStopProcess();
    // A reply of the writer program: the store's size (3, exactly 8 bytes) or two names (4, exactly
    // 1,204 bytes); anything else is ignored. Returns 1 when the reply was taken.
    qintptr OnCopyData(quint32 number, const QByteArray& bytes);
    qintptr OnListFolder(TreeItem item);
    qintptr OnPreviewItem(int itemType, const PreviewItemRecord* record);
    qintptr OnParseFileRoot(TreeItem root);
    qintptr OnOpenDone();
    // Asks, then closes, or leaves the close pending while an operation runs; false when the
    // window stays open.
    bool OnClose();
    // The frame's own close, without asking: ends the helper windows and closes once.
    void CloseFrame();
    // The close was accepted: what a command was about to do after its operation is dropped.
    bool IsClosing() const { return m_bClosing != 0; }

    // Layout of the left and right columns.
    void HidePreviewPane();
    void ShowPreviewPane() override;
    void CollapseNavigatorPane();
    void ExpandNavigatorPane();

    bool IsStopRequested() const override;
    // The argument that goes with PumpMessagesAndCheckStop.
    void* PumpArgument() { return static_cast<CStopRequestSource*>(this); }
    unsigned char StopFlag() const;
    bool SettingFlag(int index) const { return m_settingFlags.at(static_cast<std::size_t>(index)) != 0; }

    QSplitter* MainSplitter() const { return m_splitMain; }
    QSplitter* LeftSplitter() const { return m_splitLeft; }
    QSplitter* RightSplitter() const { return m_splitRight; }
    CQuensoFolderView* FolderView() const;
    CQuensoOtherItemView* OtherItemView() const;
    CQuensoListView* ListView() const;
    CQuensoMailPreviewViewEX* PreviewTabView() const;
    CTaskPane* TaskPane() const { return m_taskPane; }
    QToolBar* ToolBar() const { return m_toolBar; }
    CProcessingDlg* ProcessingDialog() const { return m_pProcessingDlg; }
    CSplashDlg* Splash() const { return m_pSplash; }

    int m_nReportMode = 0;
    // The engine of the save run whose writer may send replies; replies without one change nothing.
    COlmEngine* m_pstReplyEngine = nullptr;
    QStringList m_pstNames1;
    QStringList m_pstNames2;

Q_SIGNALS:
    // The window has accepted its close.
    void FrameClosed();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool OnCreateClient();
    void CreateCommands();
    QAction* AddCommand(int id, const QString& text, const QString& statusTip = {});
    void CreateMenuBar();
    void AddMenuEntries(QMenu* menu, const std::vector<int>& commands);
    void CreateToolBar();
    void CreateStatusBar();
    void CreateTaskPane();
    void OnSize();
    void ApplyInitialSplit();
    void HandArchiveMessages();
    void EndHelperWindows();
    static void SetLeadingPaneSize(QSplitter* splitter, int size);
    void OpenPendingRootsForFind();
    void RunReport(int mode, const QString& title, const QString& column1, const QString& column2);
    // The Find dialog, for a search or for the report asked for.
    void FindOrReport(const CReportRequest& report);

    CTaskPane* m_taskPane = nullptr;
    QToolBar* m_toolBar = nullptr;
    QSplitter* m_splitMain = nullptr;
    QSplitter* m_splitRight = nullptr;
    int m_nLook = LookIds::kDefault;
    CProcessingDlg* m_pProcessingDlg = nullptr;
    CSplashDlg* m_pSplash = nullptr;
    std::array<unsigned char, 5> m_settingFlags{};
    unsigned char m_bNavigatorCompact = 1;
    unsigned char m_bClosing = 0;
    std::unique_ptr<CArchiveOperations> m_pOperations;
    CFrameCommands* m_pCommands = nullptr;
    std::unique_ptr<CArchiveChooser> m_pChooser;
    QSplitter* m_splitLeft = nullptr;

    std::map<int, QAction*> m_commands;
    QActionGroup* m_lookGroup = nullptr;
    QPointer<CCustomizeDlg> m_pCustomizeDlg;
    CMessageTable m_messages;
    // The list row's height from creation, applied once the window has its real size.
    int m_nInitialListHeight = 0;
    bool m_bInitialSplitDone = false;
};

// State shared by the frame and its views.
extern CMainFrame* g_pMainFrame;
extern unsigned char g_bBusy;
extern unsigned char g_bPreviewHidden;
extern QString g_strAppDir;
extern CQuensoMailPreviewView* g_pPreviewView;
extern CFolderTreeCtrl* g_pFolderTree;
extern TreeItem g_hRequestedFolder; // the folder of the last listing request
extern TreeItem g_hListingFolder;   // the folder being listed
extern unsigned char g_bListing;
