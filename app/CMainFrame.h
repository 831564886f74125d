#pragma once

#include "CMessageTable.h"
#include "CStopRequestSource.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <map>

class CBrowseEdit;
class CCustomizeDlg;
class CProcessingDlg;
class CQuensoFolderView;
class CQuensoListView;
class CQuensoMailPreviewViewEX;
class CQuensoOtherItemView;
class CRichBodyCtrl;
class CRichText;
class CSplashDlg;
class CTaskPane;
class QAction;
class QActionGroup;
class QSplitter;
class QToolBar;

// The main window: menus, toolbar, status bar, the task pane of analysis reports, the
// hidden helper controls, the splash and "Processing..." windows, and the four panes
// (folder tree over navigator on the left, item list over preview on the right).
class CMainFrame : public QMainWindow, public CStopRequestSource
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

    // Window messages.
    qintptr OnOpenSelectFile();
    qintptr OnStopProcess();

    // Layout of the left and right columns.
    void HidePreviewPane();
    void ShowPreviewPane();
    void CollapseNavigatorPane();
    void ExpandNavigatorPane();

    bool IsStopRequested() const override { return m_bStop != 0; }
    // The argument that goes with PumpMessagesAndCheckStop.
    void* PumpArgument() { return static_cast<CStopRequestSource*>(this); }
    unsigned char StopFlag() const { return m_bStop; }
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
    CRichText* RichText() const { return m_richText; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool OnCreateClient();
    void CreateCommands();
    QAction* AddCommand(int id, const QString& text, const QString& statusTip = {});
    void CreateMenuBar();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateTaskPane();
    void CreateHiddenControls();
    void ReadSettingFlags();
    void OnSize();
    void ApplyInitialSplit();
    static void SetLeadingPaneSize(QSplitter* splitter, int size);

    CRichBodyCtrl* m_richBody = nullptr;
    CTaskPane* m_taskPane = nullptr;
    CBrowseEdit* m_browseEdit = nullptr;
    QToolBar* m_toolBar = nullptr;
    QSplitter* m_splitMain = nullptr;
    QSplitter* m_splitRight = nullptr;
    int m_nLook = 32839;
    CProcessingDlg* m_pProcessingDlg = nullptr;
    CSplashDlg* m_pSplash = nullptr;
    std::array<unsigned char, 5> m_settingFlags{};
    unsigned char m_bStop = 0;
    unsigned char m_bNavigatorCompact = 1;
    CRichText* m_richText = nullptr;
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
