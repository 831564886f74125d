/*
 * Builds the main window and routes its work. It lays out four panes in splitters, registers every
 * command as a QAction keyed by id, and builds the menus, tool bar, status bar and task pane from
 * those actions. It passes window messages and commands on to CArchiveOperations and
 * CFrameCommands. State shared with other code lives in the g_ globals declared here. OnCreate
 * must run after construction, and within it the commands must exist before Install, the menus,
 * the tool bar and the task pane look them up by id. Closing goes through closeEvent, which asks
 * first unless m_bClosing is already set.
 */
#include "CMainFrame.h"

#include "CAboutDlg.h"
#include "CApplicationLook.h"
#include "CArchiveOperations.h"
#include "CCustomizeDlg.h"
#include "CFindMessageDlg.h"
#include "CFolderNavigatorPane.h"
#include "CFolderTreeCtrl.h"
#include "CFrameCommands.h"
#include "CMessageBox.h"
#include "CMessageFilterSet.h"
#include "COlmEngine.h"
#include "CProcessingDlg.h"
#include "CProfile.h"
#include "CQuensoFolderView.h"
#include "CQuensoListView.h"
#include "CQuensoMailPreviewViewEX.h"
#include "CQuensoOtherItemView.h"
#include "CResourceIcons.h"
#include "CSplashDlg.h"
#include "CTaskPane.h"
#include "CUnparsedFilesDlg.h"
#include "CViewerApp.h"
#include "CWizardArchiveChooser.h"
#include "CommandIds.h"
#include "ControlId.h"
#include "ControlIds.h"
#include "LookIds.h"
#include "PreviewItemRecord.h"
#include "ProductInfo.h"
#include "WindowMessages.h"
#include "WriterLinkProtocol.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QtEndian>

#include <vector>

// Set by the constructor. The destructor clears it only while it still points at that frame.
CMainFrame* g_pMainFrame = nullptr;
// FindOrReport refuses to start while this is non-zero. The constructor resets it to zero.
unsigned char g_bBusy = 0;
// Set by HidePreviewPane and cleared by ShowPreviewPane and OnCreate. While it is set,
// CFrameCommands locks the right splitter's bar against the mouse.
unsigned char g_bPreviewHidden = 0;
// Filled in OnCreate with the program's folder and a trailing slash, so a file name can be
// appended directly.
QString g_strAppDir;
CQuensoMailPreviewView* g_pPreviewView = nullptr;
CFolderTreeCtrl* g_pFolderTree = nullptr;
// The constructor resets this, g_hListingFolder and g_bListing to zero, so a new frame starts with
// no folder requested or being listed.
TreeItem g_hRequestedFolder = 0;
TreeItem g_hListingFolder = 0;
unsigned char g_bListing = 0;

namespace {

// The profile section under which OnApplicationLook stores the chosen look.
const QString kWorkspaceSection = QStringLiteral("Settings");

// Pairs a look id with the text of its action.
struct LookCommand
{
    int id;
    const char* text;
};

// Every entry becomes a checkable action in the exclusive look group and gets a handler, including
// the four silver ids that share one text. Only kMenuLooks decides which of them reach the menu.
constexpr LookCommand kLookCommands[] = {{LookIds::kClassic, "Classic"},   {LookIds::kFlat, "Flat"},
                                         {LookIds::kBlue, "Blue"},         {LookIds::kBeige, "Beige"},
                                         {LookIds::kLight, "Light"},       {LookIds::kSilverFirst, "Silver"},
                                         {LookIds::kSilver, "Silver"},     {LookIds::kSilverThird, "Silver"},
                                         {LookIds::kSilverLast, "Silver"}, {LookIds::kLavender, "Lavender"}};
// The looks the menu offers: the four silver ids are one look, offered once by the command of the start.
constexpr int kMenuLooks[] = {LookIds::kClassic, LookIds::kFlat,   LookIds::kBlue,    LookIds::kBeige,
                              LookIds::kLight,   LookIds::kSilver, LookIds::kLavender};

// Entries of the menu table that are not commands.
constexpr int kMenuSeparator = 0;
// These two placeholders are told apart from command ids by value in AddMenuEntries, so a command
// whose id is 0 or -1 would be read as a separator or as the look submenu.
constexpr int kLookMenu = -1;

// One report command, shown both as an action in the task pane and with its icon.
struct TaskCommand
{
    int id;
    const char* text;
    const char* icon;
};

// Icons 12, 13 and 14 of the task strip; the last two tasks share 14.
constexpr TaskCommand kReportTasks[] = {
    {CommandIds::kReportItemTypes, "Total item types", ":/icons/tasks/item-types.svg"},
    {CommandIds::kReportByDate, "Mail flow density by date", ":/icons/tasks/by-date.svg"},
    {CommandIds::kReportBySender, "Mail flow density by senders", ":/icons/tasks/by-sender.svg"},
    {CommandIds::kReportInteraction, "Interaction between users", ":/icons/tasks/by-sender.svg"}};

// Returns the splitter's pane at that index as T. It is nullptr when the splitter is null, when
// there is no widget at the index, or when the widget is of another type, so callers must check
// the result.
template <typename T>
T* Pane(QSplitter* splitter, int index)
{
    return splitter != nullptr ? qobject_cast<T*>(splitter->widget(index)) : nullptr;
}

} // namespace

// m_pCommands gets the frame as its QObject parent through its own constructor, so Qt deletes it
// with the frame's children.
CMainFrame::CMainFrame()
    : m_pOperations(std::make_unique<CArchiveOperations>(*this)), m_pCommands(new CFrameCommands(*this)),
      m_pChooser(std::make_unique<CWizardArchiveChooser>())
{
    // Set first so that code reached from the rest of construction already finds the frame.
    g_pMainFrame = this;
    if (auto* app = CViewerApp::Instance()) {
        app->AddPropertyNameRows(CPropertyNameTable::kAppObjectShare + CPropertyNameTable::kInitInstanceShare,
                                 CPropertyNameTable::kMainFrameShare);
        app->AddNamedPropertyNameRows();
    }
    g_bBusy = 0;
    g_bListing = 0;
    g_hRequestedFolder = 0;
    g_hListingFolder = 0;
    setWindowTitle(ProductInfo::ProductName());
    setMinimumSize(kMinWidth, kMinHeight);
    // The window starts at three quarters of the available screen in each direction. For example,
    // 1920x1040 available gives 1440x780.
    if (const QScreen* screen = this->screen())
        resize(screen->availableGeometry().size() * 3 / 4);

    // m_messages runs these handlers from event(). For WM_SHOW_HELP_TOPIC the first argument
    // carries the topic number.
    m_messages.On(WM_OPEN_SELECT_FILE, [this](quintptr, qintptr) { return OnOpenSelectFile(); });
    m_messages.On(WM_STOP_PROCESS, [this](quintptr, qintptr) { return OnStopProcess(); });
    m_messages.On(WM_SHOW_HELP_TOPIC,
                  [this](quintptr topic, qintptr) { return m_pCommands->OnShowHelpTopic(int(topic)); });
    HandArchiveMessages();
}

// Registers the messages that the archive work sends to the frame. For WM_PREVIEW_ITEM the item
// type travels in the first argument and the PreviewItemRecord's address in the second.
void CMainFrame::HandArchiveMessages()
{
    m_messages.On(WM_LIST_FOLDER, [this](quintptr item, qintptr) { return OnListFolder(TreeItem(item)); });
    m_messages.On(WM_PREVIEW_ITEM, [this](quintptr type, qintptr record) {
        return OnPreviewItem(int(type), reinterpret_cast<const PreviewItemRecord*>(record));
    });
    m_messages.On(WM_PARSE_FILE_ROOT, [this](quintptr root, qintptr) { return OnParseFileRoot(TreeItem(root)); });
    m_messages.On(WM_OPEN_DONE, [this](quintptr, qintptr) { return OnOpenDone(); });
}

// The engines go first: they remove their work files while the windows still exist.
CMainFrame::~CMainFrame()
{
    // Members would otherwise be destroyed only after this body, in reverse declaration order.
    // Resetting here runs the operations' teardown ahead of every other member and of the child
    // panes the QMainWindow base deletes.
    m_pOperations.reset();
    g_pFolderTree = nullptr;
    // Another frame may have taken the global meanwhile. Only this frame's own entry is cleared.
    if (g_pMainFrame == this)
        g_pMainFrame = nullptr;
}

// Returns -1 when the client area cannot be built and 0 otherwise. The splash is shown first so it
// covers the rest of the set-up.
int CMainFrame::OnCreate()
{
    g_bPreviewHidden = 0;
    m_pSplash = new CSplashDlg(this);
    m_pSplash->setObjectName(QStringLiteral("m_pSplash"));
    SetControlId(m_pSplash, ControlIds::Frame::kSplash);
    m_pSplash->show();

    if (!OnCreateClient())
        return -1;
    // CreateCommands must come before Install, the menus, the tool bar and the task pane.
    // SetCommandHandler ignores ids that have no action yet, and the others fetch actions by id.
    CreateCommands();
    m_pCommands->Install();
    CreateMenuBar();
    CreateToolBar();
    CreateStatusBar();

    // The dialog is created once and kept hidden until an operation shows it. Its keep-visible
    // flag starts cleared.
    m_pProcessingDlg = new CProcessingDlg(this);
    m_pProcessingDlg->setObjectName(QStringLiteral("m_pProcessingDlg"));
    SetControlId(m_pProcessingDlg, ControlIds::Frame::kProcessingDlg);
    m_pProcessingDlg->m_bKeepVisible = 0;
    m_pProcessingDlg->hide();

    // Help and other read-only files are looked up beside the program, not in the
    // working directory.
    g_strAppDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // Flags are read before the look is applied and the task pane is built.
    ReadSettingFlags();
    // OnApplicationLook ignores m_nLook when it is not a look command id, so nothing is applied or
    // stored in that case.
    OnApplicationLook(m_nLook);
    // Built last: its tasks are the report actions made in CreateCommands.
    CreateTaskPane();
    return 0;
}

// The height is read before the splitters exist, so it is the window's height at this point. For
// example, 780 gives left panes of 390 and 390, a list height of 330 and a preview of 450.
bool CMainFrame::OnCreateClient()
{
    const int clientHeight = height();
    m_splitMain = new QSplitter(Qt::Horizontal, this);
    m_splitMain->setObjectName(QStringLiteral("m_splitMain"));
    SetControlId(m_splitMain, ControlIds::Frame::kMainSplitter);

    m_splitLeft = new QSplitter(Qt::Vertical, m_splitMain);
    m_splitLeft->setObjectName(QStringLiteral("m_splitLeft"));
    // The order of addWidget fixes the indexes that FolderView, OtherItemView, ListView and
    // PreviewTabView pass to Pane: 0 and 1 in each splitter.
    m_splitLeft->addWidget(new CQuensoFolderView(m_splitLeft));
    m_splitLeft->addWidget(new CQuensoOtherItemView(m_splitLeft));

    m_splitRight = new QSplitter(Qt::Vertical, m_splitMain);
    m_splitRight->setObjectName(QStringLiteral("m_splitRight"));
    m_splitRight->addWidget(new CQuensoListView(m_splitRight));
    m_splitRight->addWidget(new CQuensoMailPreviewViewEX(m_splitRight));

    // The leading pane of each splitter keeps its size when the window is resized; the
    // rest goes to the other pane.
    for (QSplitter* splitter : {m_splitMain, m_splitLeft, m_splitRight}) {
        splitter->setStretchFactor(0, 0);
        splitter->setStretchFactor(1, 1);
    }
    // The navigator lists the folders of the tree and asks the frame for room.
    if (CFolderNavigatorPane* navigator = OtherItemView()->m_pNavigator) {
        navigator->SetTree(FolderView()->Tree());
        connect(navigator, &CFolderNavigatorPane::ExpandRequested, this, &CMainFrame::ExpandNavigatorPane);
        connect(navigator, &CFolderNavigatorPane::CollapseRequested, this, &CMainFrame::CollapseNavigatorPane);
    }
    m_splitMain->setSizes({kLeftColumnWidth, width() - kLeftColumnWidth});
    m_splitLeft->setSizes({clientHeight / 2, clientHeight / 2});
    // Kept because sizes set before the window is shown act only as proportions. ApplyInitialSplit
    // sets this height again in pixels.
    m_nInitialListHeight = clientHeight / 2 - 60;
    m_splitRight->setSizes({m_nInitialListHeight, clientHeight - m_nInitialListHeight});
    setCentralWidget(m_splitMain);
    return true;
}

// Each action starts disabled and becomes enabled only when SetCommandHandler binds it, so a
// command without a handler stays greyed. Adding the same id twice replaces the map entry.
QAction* CMainFrame::AddCommand(int id, const QString& text, const QString& statusTip)
{
    auto* action = new QAction(text, this);
    action->setData(id);
    action->setStatusTip(statusTip);
    action->setEnabled(false);
    m_commands[id] = action;
    return action;
}

void CMainFrame::CreateCommands()
{
    using namespace CommandIds;
    // Ctrl+R, Ctrl+H and Ctrl+X are watched for the whole program (CFrameCommands), so the menu
    // only names them.
    QAction* selectFile =
        AddCommand(kSelectFile, QStringLiteral("&Select File...\tCtrl+R"), QStringLiteral("Select File"));
    selectFile->setIconText(QStringLiteral("Select File"));
    // Unlike Ctrl+R, Ctrl+H and Ctrl+X, Ctrl+S is a real shortcut of the action.
    AddCommand(kSave, QStringLiteral("&Save"), QStringLiteral("Save Selected Folder(s)"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    AddCommand(kExit, QStringLiteral("E&xit"), QStringLiteral("Quit the application"));
    QAction* statusBar =
        AddCommand(kViewStatusBar, QStringLiteral("&Status Bar"), QStringLiteral("Show or hide the status bar"));
    statusBar->setCheckable(true);
    // Starts checked to match the status bar, which is visible at start.
    statusBar->setChecked(true);
    AddCommand(kToggleTaskPane, QStringLiteral("Task Bar"), QStringLiteral("Show or hide the task pane"))
        ->setCheckable(true);
    QAction* find = AddCommand(kFindMessage, QStringLiteral("&Find Message"), QStringLiteral("Find Message(s)"));
    find->setIconText(QStringLiteral("Find"));
    // Ctrl+F is an accelerator of the frame; the menu entry does not show it.
    auto* findKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(findKey, &QShortcut::activated, find, &QAction::trigger);
    AddCommand(kAbout, QStringLiteral("About"), QStringLiteral("About"));
    QAction* help =
        AddCommand(kSoftwareHelp, QStringLiteral("Software &Help\tCtrl+H"), QStringLiteral("Display Software Help"));
    help->setIconText(QStringLiteral("Help"));
    AddCommand(kSettings, QStringLiteral("Settings"), QStringLiteral("Settings"));
    AddCommand(kAdvanceSettings, QStringLiteral("Advance Settings"), QStringLiteral("Advance Settings"));
    AddCommand(kStop, QStringLiteral("Stop current process "), QStringLiteral("Stop current process "));
    AddCommand(kLoadSnapshot, QStringLiteral("Load Recovery Snapshot"), QStringLiteral("Load Recovery Snapshot"));
    AddCommand(kSaveSnapshot, QStringLiteral("Save Recovery Snapshot"), QStringLiteral("Save Recovery Snapshot"));
    AddCommand(kCustomize, QStringLiteral("Customize..."), QStringLiteral("Customize"));
    // A report's text serves both as its label and as its status tip.
    for (const TaskCommand& task : kReportTasks)
        AddCommand(task.id, QString::fromLatin1(task.text), QString::fromLatin1(task.text))
            ->setIcon(CResourceIcons::Named(QString::fromLatin1(task.icon)));

    // Exclusive: checking one look's action unchecks all the others in the group.
    m_lookGroup = new QActionGroup(this);
    m_lookGroup->setExclusive(true);
    for (const LookCommand& look : kLookCommands) {
        QAction* action = AddCommand(look.id, QString::fromLatin1(look.text));
        action->setCheckable(true);
        m_lookGroup->addAction(action);
        // The id is captured by value, so each action applies its own look.
        SetCommandHandler(look.id, [this, id = look.id] { OnApplicationLook(id); });
    }

    // The settings, help, Stop, snapshot and Save commands are bound later, by
    // CFrameCommands::Install.
    SetCommandHandler(kSelectFile, [this] { OnSelectFile(); });
    SetCommandHandler(kExit, [this] { close(); });
    SetCommandHandler(kViewStatusBar, [this, statusBar] { this->statusBar()->setVisible(statusBar->isChecked()); });
    SetCommandHandler(kToggleTaskPane, [this] { OnToggleTaskPane(); });
    SetCommandHandler(kAbout, [this] { OnAbout(); });
    SetCommandHandler(kCustomize, [this] { OnCustomize(); });
    SetCommandHandler(kFindMessage, [this] { OnFindMessage(); });
    SetCommandHandler(kReportItemTypes, [this] { OnReportItemTypes(); });
    SetCommandHandler(kReportByDate, [this] { OnReportByDate(); });
    SetCommandHandler(kReportBySender, [this] { OnReportBySender(); });
    SetCommandHandler(kReportInteraction, [this] { OnReportInteraction(); });
}

void CMainFrame::CreateMenuBar()
{
    using namespace CommandIds;
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("m_menuBar"));
    SetControlId(bar, ControlIds::Frame::kMenuBar);
    // Each entry lists command ids in menu order. kMenuSeparator and kLookMenu are expanded by
    // AddMenuEntries.
    const std::pair<const char*, std::vector<int>> menus[] = {
        {"&File", {kSelectFile, kSave, kMenuSeparator, kLoadSnapshot, kSaveSnapshot, kMenuSeparator, kExit}},
        {"&View", {kViewStatusBar, kToggleTaskPane, kMenuSeparator, kLookMenu, kCustomize}},
        {"Find", {kFindMessage}},
        {"&Tools", {kSettings, kAdvanceSettings}},
        {"&Help", {kAbout, kSoftwareHelp}}};
    for (const auto& [title, commands] : menus)
        AddMenuEntries(bar->addMenu(QString::fromLatin1(title)), commands);
    // A snapshot names an archive: without one there is nothing to save.
    QMenu* file = bar->actions().constFirst()->menu();
    connect(file, &QMenu::aboutToShow, this, [this] {
        // The state is worked out again each time the menu opens, so it follows what the tree
        // holds at that moment. It overrides the enabling done by SetCommandHandler.
        CommandAction(CommandIds::kSaveSnapshot)->setEnabled(!m_pCommands->SnapshotArchivePath().isEmpty());
    });
}

// Adds one entry per id, in order.
void CMainFrame::AddMenuEntries(QMenu* menu, const std::vector<int>& commands)
{
    for (int id : commands) {
        if (id == kMenuSeparator) {
            menu->addSeparator();
        } else if (id == kLookMenu) {
            QMenu* looks = menu->addMenu(QStringLiteral("Application &Look"));
            // Only kMenuLooks is listed, so kSilver stands for the silver look. The other silver
            // actions stay in the group without a menu entry.
            for (int look : kMenuLooks)
                looks->addAction(CommandAction(look));
        } else {
            menu->addAction(CommandAction(id));
        }
    }
}

// The buttons reuse the menu's actions, so they share enabling and handlers with the menu entries.
// Only the icon is set here.
void CMainFrame::CreateToolBar()
{
    using namespace CommandIds;
    m_toolBar = new QToolBar(QStringLiteral("Standard"), this);
    m_toolBar->setObjectName(QStringLiteral("m_toolBar"));
    SetControlId(m_toolBar, ControlIds::Frame::kToolBar);
    m_toolBar->setIconSize(QSize(16, 16));
    // Labels beside the images, each on one line.
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // One set of scalable pictures serves every colour depth.
    const std::pair<int, const char*> buttons[] = {{kSelectFile, ":/icons/toolbar/select-file.svg"},
                                                   {kFindMessage, ":/icons/toolbar/find.svg"},
                                                   {kSoftwareHelp, ":/icons/toolbar/help.svg"}};
    for (const auto& [id, icon] : buttons) {
        QAction* action = CommandAction(id);
        action->setIcon(CResourceIcons::Named(QString::fromLatin1(icon)));
        m_toolBar->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, m_toolBar);
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("m_statusBar"));
    SetControlId(bar, ControlIds::Frame::kStatusBar);
    // The text shown until other code replaces it.
    bar->showMessage(QStringLiteral("Ready"));
}

// Holds one group with the four report actions, docked on the right.
void CMainFrame::CreateTaskPane()
{
    m_taskPane = new CTaskPane(QStringLiteral("Task Pane"), this);
    m_taskPane->setObjectName(QStringLiteral("m_taskPane"));
    SetControlId(m_taskPane, ControlIds::Frame::kTaskPane);
    // This size holds before docking. ApplyInitialSplit later widens the dock to at least 200
    // pixels.
    m_taskPane->resize(200, 400);
    const int group = m_taskPane->AddGroup(QStringLiteral("File Analysis Reports"));
    for (const TaskCommand& task : kReportTasks)
        m_taskPane->AddTask(group, CommandAction(task.id));

    m_taskPane->setAllowedAreas(Qt::AllDockWidgetAreas);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    addDockWidget(Qt::RightDockWidgetArea, m_taskPane);
    m_taskPane->show();
    // The mark follows the pane, also when the pane's own close button hides it. The pane also
    // reports while the frame's QWidget base hides it in destruction, when the frame's members
    // are gone: the handler reads only the pane, which is the sender and still alive.
    QAction* toggle = CommandAction(CommandIds::kToggleTaskPane);
    // Checked at start because the pane has just been shown.
    toggle->setChecked(true);
    connect(m_taskPane, &QDockWidget::visibilityChanged, toggle,
            [pane = m_taskPane, toggle] { toggle->setChecked(!pane->isHidden()); });
}

// With no filter set, every message passes.
bool CMainFrame::PassesMessageFilter(const QString& from, const QString& to, const QString& subject,
                                     const QDateTime& received, const QString& messageClass) const
{
    return m_pFilterSet == nullptr || m_pFilterSet->Passes(from, to, subject, received, messageClass);
}

// Flag i is read from the section and key numbered i+1. For example, i = 0 reads "Check1" of
// "CQuensoAdvanceSettingDlg1". A missing profile or key gives 0, and any non-zero value becomes 1.
void CMainFrame::ReadSettingFlags()
{
    const CProfile* profile = CProfile::Current();
    for (std::size_t i = 0; i < m_settingFlags.size(); ++i) {
        const QString section = QStringLiteral("CQuensoAdvanceSettingDlg%1").arg(i + 1);
        const QString key = QStringLiteral("Check%1").arg(i + 1);
        const int value = profile != nullptr ? profile->GetProfileInt(section, key, 0) : 0;
        m_settingFlags[i] = value != 0 ? 1 : 0;
    }
}

// Returns nullptr for an id that was never added.
QAction* CMainFrame::CommandAction(int id) const
{
    const auto found = m_commands.find(id);
    return found != m_commands.end() ? found->second : nullptr;
}

// An unknown id is ignored silently. Each call adds one more connection, so binding an id twice
// runs both handlers. The frame is the connection context, so the handler goes away with the
// frame.
void CMainFrame::SetCommandHandler(int id, std::function<void()> handler)
{
    QAction* action = CommandAction(id);
    if (action == nullptr)
        return;
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    action->setEnabled(true);
}

// Returns false for an unknown or disabled command. Otherwise it runs the command's handlers and
// returns true.
bool CMainFrame::OnCommand(int id)
{
    QAction* action = CommandAction(id);
    if (action == nullptr || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

// Non-look ids are dropped before anything changes. A valid id is applied, marks its action in the
// exclusive group, and is written as ApplicationLook under Settings when a profile exists.
void CMainFrame::OnApplicationLook(int id)
{
    if (!CApplicationLook::IsLookCommand(id))
        return;
    m_nLook = id;
    CApplicationLook::Apply(id);
    if (QAction* action = CommandAction(id))
        action->setChecked(true);
    update();
    if (CProfile* profile = CProfile::Current())
        profile->WriteProfileInt(kWorkspaceSection, QStringLiteral("ApplicationLook"), id);
}

void CMainFrame::OnToggleTaskPane()
{
    // Shows the pane when it is hidden and hides it otherwise. The mark is then set from the
    // pane's resulting state.
    if (m_taskPane != nullptr)
        m_taskPane->setVisible(m_taskPane->isHidden());
    if (QAction* toggle = CommandAction(CommandIds::kToggleTaskPane); toggle != nullptr && m_taskPane != nullptr)
        toggle->setChecked(!m_taskPane->isHidden());
}

void CMainFrame::OnCustomize()
{
    // Only one customize dialog exists at a time. It deletes itself on close, which clears the
    // QPointer, so the next call builds a fresh dialog.
    if (m_pCustomizeDlg.isNull()) {
        m_pCustomizeDlg = new CCustomizeDlg(m_toolBar, this);
        m_pCustomizeDlg->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_pCustomizeDlg->show();
    m_pCustomizeDlg->raise();
}

void CMainFrame::OnAbout()
{
    CAboutDlg about(this);
    about.exec();
}

void CMainFrame::OnSelectFile()
{
    m_pOperations->OnSelectFile(*m_pChooser);
}

void CMainFrame::OnFindMessage()
{
    FindOrReport(CReportRequest{});
}

// Shared by Find and the four reports. A default request means a plain search.
void CMainFrame::FindOrReport(const CReportRequest& report)
{
    if (g_bBusy != 0) {
        CMessageBox::Show(this, QStringLiteral("Please wait while current process finishes..."));
        return;
    }
    // The stop flag is cleared so that the opening of pending archives below is not cut short by
    // an earlier Stop.
    m_pOperations->m_bStop = 0;
    OpenPendingRootsForFind();
    // The user may have confirmed a close while the archives were opening. In that case nothing
    // more is shown.
    if (IsClosing())
        return;
    const CFolderTreeCtrl* tree = FolderView()->Tree();
    const TreeItem firstRoot = tree->FirstChild(0);
    // Nothing is offered when the tree has no root, or when its first root has no text.
    if (firstRoot == 0 || tree->ItemText(firstRoot).isEmpty())
        return;
    CFindMessageDlg dialog(*m_pOperations, report, this);
    dialog.exec();
}

// Offers the archives chosen but not opened yet, and opens those the user picks.
void CMainFrame::OpenPendingRootsForFind()
{
    CArchiveOperations& operations = *m_pOperations;
    const CFolderTreeCtrl* tree = FolderView()->Tree();
    // A root is pending while it is still in the tree and its first child is the kToParse
    // placeholder.
    const auto isPending = [tree](TreeItem root) {
        return tree->Contains(root) && tree->ItemText(tree->FirstChild(root)) == CQuensoFolderView::kToParse;
    };
    QStringList paths;
    for (TreeItem root : std::as_const(operations.m_unparsedRoots)) {
        if (isPending(root))
            paths.append(tree->ItemText(root));
    }
    if (paths.isEmpty())
        return;
    CUnparsedFilesDlg chooser(this);
    chooser.SetInputList(paths);
    if (chooser.exec() != QDialog::Accepted)
        return;
    // For each chosen path, every pending root with that text is opened, in list order. Stop ends
    // the loop before the next open, and each root's pending state is checked against the tree as
    // it is at that moment.
    for (const QString& path : chooser.ResultList()) {
        // A copy: each open drops its root from the list.
        const QList<TreeItem> roots = operations.m_unparsedRoots;
        for (TreeItem root : roots) {
            if (operations.m_bStop != 0)
                return;
            if (isPending(root) && tree->ItemText(root) == path)
                OnParseFileRoot(root);
        }
    }
}

// The title and column names are left on the application object for the report's code.
// m_nReportMode holds the report's number only while the dialog runs and goes back to 0
// afterwards.
void CMainFrame::RunReport(int mode, const QString& title, const QString& column1, const QString& column2)
{
    if (CViewerApp* app = CViewerApp::Instance()) {
        app->m_strReportTitle = title;
        app->m_strReportColumn1 = column1;
        app->m_strReportColumn2 = column2;
    }
    m_nReportMode = mode;
    FindOrReport({mode, title, column1, column2});
    m_nReportMode = 0;
}

void CMainFrame::OnReportItemTypes()
{
    // Report numbers 1 to 4 select the four reports. 0 is never passed here.
    RunReport(1, QStringLiteral("Total item types"), QStringLiteral("Class"), QStringLiteral("Count"));
}

void CMainFrame::OnReportByDate()
{
    RunReport(2, QStringLiteral("Mail flow density by date"), QStringLiteral("Date"), QStringLiteral("Count"));
}

void CMainFrame::OnReportBySender()
{
    RunReport(3, QStringLiteral("Mail flow density by senders"), QStringLiteral("Sender"), QStringLiteral("Count"));
}

void CMainFrame::OnReportInteraction()
{
    RunReport(4, QStringLiteral("Interaction between users"), QStringLiteral("Sender->Receiver"),
              QStringLiteral("Count"));
}

void CMainFrame::OpenChosenArchives(const CArchiveSelection& selection)
{
    m_pOperations->OpenChosenArchives(selection);
}

// A null chooser is ignored and the current one kept, so m_pChooser is never emptied through this
// call.
void CMainFrame::SetArchiveChooser(std::unique_ptr<CArchiveChooser> chooser)
{
    if (chooser != nullptr)
        m_pChooser = std::move(chooser);
}

bool CMainFrame::OpenOlmFile(const QString& logPath, const QString& archivePath, const QString& stmPath,
                             const QString& workFolder, int scanMode, unsigned char restored,
                             const QString& snapshotPath, unsigned char silent)
{
    return m_pOperations->OpenOlmFile(logPath, archivePath, stmPath, workFolder, scanMode, restored, snapshotPath,
                                      silent);
}

void CMainFrame::ListFolder(TreeItem item)
{
    m_pOperations->ListFolder(item);
}

void CMainFrame::ShowPreviewHeader(const QString& sender, const QString& subject, int itemType, const QString& date,
                                   const QString& key2)
{
    m_pOperations->ShowPreviewHeader(sender, subject, itemType, date, key2);
}

void CMainFrame::SetShowPlanner(unsigned char show)
{
    m_pOperations->m_bCalendarFolder = show;
}

void CMainFrame::ShowItemProperties(const PreviewItemRecord& record, const QString& title, const QString& key,
                                    const QString& key2)
{
    m_pCommands->ShowItemProperties(record, title, key, key2);
}

void CMainFrame::RedirectPreview(unsigned char redirect, CQuensoMailPreviewView* view, CQuensoMailPreviewView** saved,
                                 const QString& archivePath)
{
    m_pOperations->RedirectPreview(redirect, view, saved, archivePath);
}

// Unlike the other message handlers, which return 1, this one returns 0.
qintptr CMainFrame::OnOpenSelectFile()
{
    OnSelectFile();
    return 0;
}

// Replies are accepted only while a reply engine exists. Each of the two record kinds must match
// its number and exact byte size. Anything else returns 0, meaning not handled.
qintptr CMainFrame::OnCopyData(quint32 number, const QByteArray& bytes)
{
    using namespace WriterLink;
    if (m_pstReplyEngine == nullptr)
        return 0;
    if (number == kReplyStoreSize && bytes.size() == kReplyStoreSizeSize) {
        // The size is a 64-bit little-endian integer at the start of the bytes.
        m_pstReplyEngine->SetPstSize(qFromLittleEndian<qint64>(bytes.constData()));
        return 1;
    }
    if (number == kReplyNames && bytes.size() == kReplyNamesSize) {
        // Each names record adds one text to each of the two lists, at the fixed offsets and
        // lengths of the link protocol.
        m_pstNames1.append(GetText(bytes, Names::kFirstOffset, Names::kFirstUnits));
        m_pstNames2.append(GetText(bytes, Names::kSecondOffset, Names::kSecondUnits));
        return 1;
    }
    return 0;
}

qintptr CMainFrame::OnStopProcess()
{
    m_pOperations->OnStopProcess();
    return 1;
}

qintptr CMainFrame::OnListFolder(TreeItem item)
{
    m_pOperations->OnListFolder(item);
    return 1;
}

qintptr CMainFrame::OnPreviewItem(int itemType, const PreviewItemRecord* record)
{
    m_pOperations->OnPreviewItem(itemType, record);
    return 1;
}

qintptr CMainFrame::OnParseFileRoot(TreeItem root)
{
    m_pOperations->OnParseFileRoot(root);
    return 1;
}

qintptr CMainFrame::OnOpenDone()
{
    m_pOperations->OnOpenDone();
    return 1;
}

bool CMainFrame::IsStopRequested() const
{
    return m_pOperations->IsStopRequested();
}

unsigned char CMainFrame::StopFlag() const
{
    return m_pOperations->m_bStop;
}

// Answers whether the window may close. A No answer, or a refusal from the operations, keeps the
// program running. Only an accepted close ends the helper windows and sets m_bClosing.
bool CMainFrame::OnClose()
{
    const auto answer = CMessageBox::Show(this, QStringLiteral("Are you sure, you want to close this application ?"),
                                          CMessageBox::Buttons::YesNo, CMessageBox::Icon::Question);
    if (answer != CMessageBox::Answer::Yes)
        return false;
    if (!m_pOperations->OnCloseConfirmed())
        return false;
    EndHelperWindows();
    m_bClosing = 1;
    return true;
}

// Does nothing once closing has begun. The flag is set before close(), so closeEvent skips the
// question.
void CMainFrame::CloseFrame()
{
    if (m_bClosing != 0)
        return;
    EndHelperWindows();
    m_bClosing = 1;
    close();
}

void CMainFrame::EndHelperWindows()
{
    if (m_pProcessingDlg != nullptr) {
        // Cleared first so that done() can close the dialog.
        m_pProcessingDlg->m_bKeepVisible = 0;
        m_pProcessingDlg->done(QDialog::Accepted);
    }
    if (m_pSplash != nullptr)
        m_pSplash->hide();
    if (CQuensoOtherItemView* view = OtherItemView())
        view->m_pNavigator->hide();
}

// The frame's height is always at least the splitter's extent, so SetLeadingPaneSize clamps it.
// The list then takes all the room and the preview gets 0, for example 695 and 0 in a 700-pixel
// splitter with a 5-pixel handle.
void CMainFrame::HidePreviewPane()
{
    SetLeadingPaneSize(m_splitRight, height());
    g_bPreviewHidden = 1;
}

void CMainFrame::ShowPreviewPane()
{
    // Does nothing unless the preview was hidden, so a split the user has set is kept. Otherwise
    // the list gets half the frame height minus 100, for example 300 in an 800-pixel frame.
    if (g_bPreviewHidden == 0)
        return;
    SetLeadingPaneSize(m_splitRight, height() / 2 - 100);
    g_bPreviewHidden = 0;
}

void CMainFrame::CollapseNavigatorPane()
{
    // OnSize applies the navigator's new space at once.
    m_bNavigatorCompact = 1;
    OnSize();
}

void CMainFrame::ExpandNavigatorPane()
{
    m_bNavigatorCompact = 0;
    OnSize();
}

CQuensoFolderView* CMainFrame::FolderView() const
{
    // The indexes follow the order in which OnCreateClient added the panes.
    return Pane<CQuensoFolderView>(m_splitLeft, 0);
}

CQuensoOtherItemView* CMainFrame::OtherItemView() const
{
    return Pane<CQuensoOtherItemView>(m_splitLeft, 1);
}

CQuensoListView* CMainFrame::ListView() const
{
    return Pane<CQuensoListView>(m_splitRight, 0);
}

CQuensoMailPreviewViewEX* CMainFrame::PreviewTabView() const
{
    return Pane<CQuensoMailPreviewViewEX>(m_splitRight, 1);
}

bool CMainFrame::event(QEvent* event)
{
    // A message that m_messages handles does not reach QMainWindow.
    if (m_messages.Dispatch(event))
        return true;
    return QMainWindow::event(event);
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    OnSize();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The question is asked only when no close is already under way. A refusal leaves the window
    // open.
    if (m_bClosing == 0 && !OnClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    // The base may still leave the event unaccepted. The signal and quit come only after a close
    // that really happens.
    if (!event->isAccepted())
        return;
    Q_EMIT FrameClosed();
    QCoreApplication::quit();
}

// The splash collapses at the first resize; the navigator below the folder tree keeps 120
// (compact) or 300 pixels of the left column, whatever the bars above and below take.
void CMainFrame::OnSize()
{
    // Set to an empty rectangle on every resize, so the splash takes no room once the frame is
    // laid out.
    if (m_pSplash != nullptr)
        m_pSplash->setGeometry(0, 0, 0, 0);
    if (m_splitLeft == nullptr)
        return;
    ApplyInitialSplit();
    const int space = m_bNavigatorCompact != 0 ? kNavigatorCompactSpace : kNavigatorExpandedSpace;
    // The folder tree gets what the left splitter leaves after its handle and the navigator's
    // space. For example, a height of 800, a 5-pixel handle and the compact 120 give 675.
    SetLeadingPaneSize(m_splitLeft, m_splitLeft->height() - m_splitLeft->handleWidth() - space);
}

// Splitters and docks lay out by proportion until they are shown; the pixel sizes of
// creation are set once the window has its real size.
void CMainFrame::ApplyInitialSplit()
{
    // Runs only once, at the first resize, when the window has its real size.
    if (m_bInitialSplitDone)
        return;
    m_bInitialSplitDone = true;
    SetLeadingPaneSize(m_splitMain, kLeftColumnWidth);
    SetLeadingPaneSize(m_splitRight, m_nInitialListHeight);
    if (m_taskPane != nullptr)
        resizeDocks({m_taskPane}, {qMax(200, m_taskPane->widget()->sizeHint().width())}, Qt::Horizontal);
}

// Sets the first pane's size and gives the rest to the second. A splitter with fewer than two
// panes is left alone. The size is clamped to the space beside the handle: with a width of 1000
// and a handle of 4, a request of 1200 gives 996 and 0, and -10 gives 0 and 996.
void CMainFrame::SetLeadingPaneSize(QSplitter* splitter, int size)
{
    if (splitter == nullptr || splitter->count() < 2)
        return;
    const int extent = splitter->orientation() == Qt::Vertical ? splitter->height() : splitter->width();
    const int available = qMax(0, extent - splitter->handleWidth());
    const int leading = qBound(0, size, available);
    splitter->setSizes({leading, available - leading});
}
