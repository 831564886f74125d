/*
 * Runs the main window's archive work on the UI thread: opening OLM archives into engines it owns,
 * listing a tree folder's items into the list view, and opening a chosen row's item in the
 * preview. Engines call PumpAndCheckStop at every step, which lets queued events and handlers run
 * in the middle of an operation. Handlers therefore check g_bBusy, m_nOpening, g_bListing or
 * m_bPreviewing and then refuse, defer or ask for a stop rather than start a nested operation.
 * EnterBusy and LeaveBusy count nesting for the friend CBusyScope, and a close confirmed meanwhile
 * is carried out when the outermost level ends. Tree items lead to engines through each engine's
 * root item and its set of inserted items.
 */
#include "CArchiveOperations.h"

#include "BackupWorkFolder.h"
#include "CArchiveChooser.h"
#include "CBusyScope.h"
#include "CContactCardGrid.h"
#include "CFolderNavigatorPane.h"
#include "CItemGridModel.h"
#include "CItemPropertiesWnd.h"
#include "CItemReportCtrl.h"
#include "CMainFrame.h"
#include "CMessageBox.h"
#include "COlmEngine.h"
#include "CPlannerCtrl.h"
#include "CProcessingDlg.h"
#include "CProgressBar.h"
#include "CQuensoFolderView.h"
#include "CQuensoListView.h"
#include "CQuensoMailPreviewView.h"
#include "CQuensoOtherItemView.h"
#include "CResourceIcons.h"
#include "CStaticText.h"
#include "CWindowMessageEvent.h"
#include "PreviewItemRecord.h"
#include "PumpMessagesAndCheckStop.h"
#include "WindowMessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QResizeEvent>

#include <algorithm>
#include <utility>

// Messages below warning level are off by default in this category, so the qCInfo lines below
// print only when logging rules enable info for "olm.app.archive".
Q_LOGGING_CATEGORY(lcArchiveOps, "olm.app.archive", QtWarningMsg)

namespace {

// Image indices used in the folder tree: roots get kRootImage, and ListFolder compares a folder's
// image with the other two to choose the calendar layout or to hide the preview pane.
constexpr int kRootImage = 9;
constexpr int kCalendarImage = 1;
constexpr int kAddressBookImage = 13;

const QString kOpenWaitText = QStringLiteral("Please wait while current process finish...");
const QString kClickItemText = QStringLiteral("Click item to see preview");
const QString kLoadingText =
    QStringLiteral("Loading item(s) \n\nPlease click on item in upper pane to see its preview.");

} // namespace

const QString CArchiveOperations::kSomeError = QStringLiteral("Some Error");
const QString CArchiveOperations::kStopFirst = QStringLiteral("Please stop the current process.");
const QString CArchiveOperations::kNoOlmEntries = QStringLiteral(
    "No entries of an OLM archive were found in this file. It is not an OLM archive, or it is too damaged to be read.");

// Example: 1 gives "The archive is damaged. 1 entry was recovered from it."; 0 or 5 take the
// plural "entries were".
QString CArchiveOperations::DamagedArchiveText(qint64 recovered)
{
    return QStringLiteral("The archive is damaged. %1 %2 recovered from it.")
        .arg(recovered)
        .arg(recovered == 1 ? QStringLiteral("entry was") : QStringLiteral("entries were"));
}

CArchiveOperations::CArchiveOperations(CMainFrame& frame) : m_frame(frame) {}

// Each engine removes its work files when it goes.
CArchiveOperations::~CArchiveOperations() = default;

// Nesting is counted so that an inner scope ending does not clear g_bBusy while an outer operation
// still runs.
void CArchiveOperations::EnterBusy()
{
    ++m_nBusyDepth;
    g_bBusy = 1;
}

void CArchiveOperations::LeaveBusy()
{
    // Example: at depth 2 the inner leave drops to 1 and returns; only the leave that reaches 0
    // clears g_bBusy and performs a close that OnCloseConfirmed deferred.
    if (--m_nBusyDepth > 0)
        return;
    g_bBusy = 0;
    if (m_bPendingClose != 0)
        m_frame.CloseFrame();
}

CQuensoFolderView* CArchiveOperations::FolderView() const
{
    return m_frame.FolderView();
}

CQuensoListView* CArchiveOperations::ListView() const
{
    return m_frame.ListView();
}

CFolderNavigatorPane* CArchiveOperations::Navigator() const
{
    // The navigator belongs to the other-item view, so it is null whenever that view is absent.
    const CQuensoOtherItemView* view = m_frame.OtherItemView();
    return view != nullptr ? view->m_pNavigator : nullptr;
}

CQuensoMailPreviewView* CArchiveOperations::PreviewView() const
{
    return g_pPreviewView;
}

// An open, a listing or a preview is running below this handler.
bool CArchiveOperations::AnyOperationRuns() const
{
    return m_nOpening > 0 || g_bListing != 0 || m_bPreviewing;
}

namespace {

// Both timers start invalid, so the very first PumpAndCheckStop call does a full pump.
QElapsedTimer g_sinceFullPump;
QElapsedTimer g_sinceMessagePump;

// The first step of an operation handles everything that waited before it began.
void PumpFullyAtNextStep()
{
    // An invalid timer fails isValid(), which sends the next PumpAndCheckStop down the full-pump
    // branch.
    g_sinceFullPump.invalidate();
}

} // namespace

// Example: 5 ms after the last full pump and 2 ms after the last message pump, only window-message
// events are dispatched; at 16 ms everything is pumped and both timers restart. The stop flag is
// read after pumping, so a stop handled in this very pump takes effect at once.
bool CArchiveOperations::PumpAndCheckStop() const
{
    if (!g_sinceFullPump.isValid() || g_sinceFullPump.elapsed() >= kFullPumpMs) {
        PumpMessages();
        g_sinceFullPump.start();
        g_sinceMessagePump.start();
    } else if (!g_sinceMessagePump.isValid() || g_sinceMessagePump.nsecsElapsed() >= kMessagePumpNs) {
        // A null receiver dispatches the posted events of this one type for every object, leaving
        // input, timers and painting queued.
        QCoreApplication::sendPostedEvents(nullptr, CWindowMessageEvent::EventType());
        g_sinceMessagePump.start();
    }
    return m_bStop != 0;
}

QString CArchiveOperations::StatusPagePath(const QString& name)
{
    // Example: "start.html" becomes "qrc:/pages/start.html".
    return QStringLiteral("qrc:/pages/") + name;
}

COlmEngine* CArchiveOperations::EngineOfTreeItem(TreeItem item) const
{
    // Item 0 never matches; otherwise the first engine, in the order opened, whose item set holds
    // the item wins.
    for (const auto& engine : m_engines) {
        if (item != 0 && engine->m_treeItems.contains(item))
            return engine.get();
    }
    return nullptr;
}

QList<COlmEngine*> CArchiveOperations::OpenEngines() const
{
    QList<COlmEngine*> engines;
    for (const auto& engine : m_engines)
        engines.append(engine.get());
    return engines;
}

const CFolderTreeCtrl* CArchiveOperations::FolderTree() const
{
    const CQuensoFolderView* view = FolderView();
    return view != nullptr ? view->Tree() : nullptr;
}

CGridTarget* CArchiveOperations::ListGrid() const
{
    CQuensoListView* list = ListView();
    return list != nullptr ? list->Grid() : nullptr;
}

// Through the frame, as a row chosen in the main list asks for its preview.
void CArchiveOperations::PreviewItem(int itemType, const PreviewItemRecord& record)
{
    // The record goes by address, so it has to stay alive until the frame has handled the message.
    SendWindowMessage(&m_frame, WM_PREVIEW_ITEM, quintptr(itemType), reinterpret_cast<qintptr>(&record));
}

COlmEngine* CArchiveOperations::EngineOfRoot(TreeItem root) const
{
    for (const auto& engine : m_engines) {
        // A zero root never matches, even if an engine's root is still 0.
        if (root != 0 && engine->m_hRootItem == root)
            return engine.get();
    }
    return nullptr;
}

// --- Choosing and opening ---

void CArchiveOperations::OnSelectFile(CArchiveChooser& chooser)
{
    // Refused while any operation runs, because the chooser's own event loop would run inside it.
    if (g_bBusy != 0) {
        CMessageBox::Show(&m_frame, kStopFirst);
        return;
    }
    // The last paths let the chooser start where the user was; an empty optional means cancel and
    // nothing happens.
    const std::optional<CArchiveSelection> selection = chooser.Choose(&m_frame, m_strLastArchivePath, m_strLastStmPath);
    if (selection)
        OpenChosenArchives(*selection);
}

void CArchiveOperations::OpenChosenArchives(const CArchiveSelection& selection)
{
    // Checked again because the selection can also arrive here without passing through
    // OnSelectFile.
    if (g_bBusy != 0) {
        CMessageBox::Show(&m_frame, kStopFirst);
        return;
    }
    if (selection.m_bMultiple)
        AddPendingRoots(selection.m_archives);
    else
        OpenSingleArchive(selection);
}

// Roots wait for a click; an archive already in the tree is not added twice.
void CArchiveOperations::AddPendingRoots(const QList<CArchiveSelection::PendingArchive>& archives)
{
    CFolderTreeCtrl* tree = FolderView()->Tree();
    for (const CArchiveSelection::PendingArchive& archive : archives) {
        bool present = false;
        // Duplicates are found by comparing each top-level item's text with the path, so opened
        // roots, whose text is also their archive path, count too.
        for (TreeItem root = tree->FirstChild(0); root != 0 && !present; root = tree->NextSibling(root))
            present = tree->ItemText(root) == archive.m_strArchivePath;
        if (present)
            continue;
        const TreeItem root = tree->InsertSortedRoot(archive.m_strArchivePath, kRootImage);
        tree->SetChecked(root, true);
        // The placeholder child gives the root an expander; expanding it is what later reaches
        // OnParseFileRoot.
        tree->MakePlaceholder(tree->InsertItem(CQuensoFolderView::kToParse, root, kRootImage));
        // The two lists are appended together so index i of each names the same archive.
        m_unparsedRoots.append(root);
        m_unparsedWorkBases.append(archive.m_strWorkBase);
    }
}

void CArchiveOperations::ResetViewsForOpen()
{
    // Clears the list caption and the counters and empties the processing dialog's three lines and
    // its progress, so nothing from the last operation shows while the next starts.
    if (CQuensoListView* list = ListView())
        list->SetFolder(QString(), QIcon(), 0, 0, 0);
    m_bCalendarFolder = 0;
    m_nListedRows = 0;
    if (CProcessingDlg* dialog = m_frame.ProcessingDialog()) {
        dialog->m_wndLine1->SetText(QString());
        dialog->m_wndLine2->SetText(QString());
        dialog->m_wndLine3->SetText(QString());
        dialog->m_progress->SetPos(0);
    }
}

void CArchiveOperations::OpenSingleArchive(const CArchiveSelection& selection)
{
    ResetViewsForOpen();
    // Kept so the next chooser opens at the archive chosen this time.
    m_strLastArchivePath = selection.m_strOlmPath;
    m_strLastStmPath = selection.m_strStmPath;
    m_strWorkFolder = selection.m_strWorkFolder;
    // The busy scope spans the whole open, so handlers run by its pumping refuse to start work.
    CBusyScope busy(*this);
    OpenOlmFile(selection.m_strLogPath, selection.m_strOlmPath, selection.m_strStmPath, selection.m_strWorkFolder,
                selection.m_nScanMode, 0, QString(), 0);
    m_frame.CollapseNavigatorPane();
}

void CArchiveOperations::SetPanesEnabled(bool enabled)
{
    // The folder view is switched through its own flag, not setEnabled.
    FolderView()->m_bEnabled = enabled ? 1 : 0;
    if (CFolderNavigatorPane* navigator = Navigator())
        navigator->setEnabled(enabled);
    if (CQuensoListView* list = ListView()) {
        list->GridCtrl()->setEnabled(enabled);
        list->Planner()->setEnabled(enabled);
    }
    if (CQuensoMailPreviewView* preview = PreviewView())
        preview->GetBodyDlg()->setEnabled(enabled);
}

void CArchiveOperations::ClearPreviewHeader()
{
    CQuensoMailPreviewView* preview = PreviewView();
    if (preview == nullptr)
        return;
    preview->SetRecipients(QString(), QString(), QString());
    preview->SetDate(QString());
    // An item type of -1 with empty texts leaves the header blank.
    preview->SetHeader(QString(), QString(), -1, QString());
}

// Nothing may go on showing an item of an archive that is closed: the preview gets the start page
// back, and the property windows close.
void CArchiveOperations::ClearItemViews()
{
    if (CQuensoMailPreviewView* preview = PreviewView()) {
        ClearPreviewHeader();
        preview->SetAttachmentList({});
        preview->SetDetailsText(QString());
        preview->ShowPage(StatusPagePath(QStringLiteral("start.html")));
    }
    const QList<CItemPropertiesWnd*> windows = m_frame.findChildren<CItemPropertiesWnd*>();
    for (CItemPropertiesWnd* window : windows)
        window->close();
}

bool CArchiveOperations::OpenOlmFile(const QString& /*logPath*/, const QString& archivePath, const QString& /*stmPath*/,
                                     const QString& workFolder, int scanMode, unsigned char restored,
                                     const QString& /*snapshotPath*/, unsigned char silent)
{
    // Raised first so that OnListFolder and OnPreviewItem, reached by the open's pumping, return
    // at once.
    ++m_nOpening;
    CFolderTreeCtrl* tree = FolderView()->Tree();
    if (CQuensoListView* list = ListView())
        list->ClearListing();
    // The list is empty now: no folder stays highlighted as if it were listed.
    tree->ClearCaret();
    if (CFolderNavigatorPane* navigator = Navigator())
        navigator->ShowNoItems();

    // The root goes into the tree before scanning, because the scan fills the engine's folders in
    // below it.
    const TreeItem root = tree->InsertSortedRoot(archivePath, kRootImage);
    tree->SetChecked(root, true);
    tree->SetItemData(root, 0);
    SetPanesEnabled(false);
    if (CQuensoMailPreviewView* preview = PreviewView()) {
        preview->GetBodyDlg()->ShowStatusText(kOpenWaitText);
        ClearPreviewHeader();
        preview->ShowPage(StatusPagePath(QStringLiteral("progress.html")));
    }
    g_pFolderTree = tree;
    CProcessingDlg* dialog = m_frame.ProcessingDialog();
    dialog->m_bKeepVisible = 1;
    dialog->show();
    // A stop left from an earlier operation must not abort this open at its first step.
    m_bStop = 0;
    PumpFullyAtNextStep();

    bool opened = false;
    QString failure;
    QString damage;
    // Only scan modes 0 to 2 create an engine; any other mode shows and hides the dialog and
    // reports nothing.
    if (scanMode >= 0 && scanMode <= 2) {
        CEngineHooks hooks;
        // Every engine step pumps events and reads m_bStop, so the Stop button and a close reach a
        // running scan.
        hooks.stop = [this] { return PumpAndCheckStop(); };
        hooks.progress = dialog->ProgressTarget();
        hooks.preview = PreviewView();
        auto engine = std::make_unique<COlmEngine>(workFolder, std::move(hooks));
        engine->m_hRootItem = root;
        // The engine joins the list before opening, so lookups made during the open's pumping
        // already find it.
        COlmEngine& added = *m_engines.emplace_back(std::move(engine));
        const CArchiveOpenResult result =
            restored != 0 ? CArchiveOpenResult{} : OpenEngine(added, archivePath, root, scanMode);
        // A stopped open counts as opened: the root and whatever was found beneath it stay.
        opened = result.m_status == CArchiveOpenResult::Status::Opened ||
                 result.m_status == CArchiveOpenResult::Status::Stopped;
        if (!opened) {
            failure = OpenResultText(result);
            // On failure the engine and its root go before the message box, so the box never shows
            // a half-opened archive.
            RemoveEngine(&added);
            tree->DeleteItem(root);
        } else {
            damage = OpenResultText(result);
        }
    }

    dialog->m_bKeepVisible = 0;
    dialog->hide();
    // The frame's handler for this message reaches OnOpenDone, which enables the panes that were
    // disabled above.
    SendWindowMessage(&m_frame, WM_OPEN_DONE);
    // A failed open has removed its root; its message comes once the progress window is gone.
    if (opened)
        FolderView()->CheckDescendants(root, true);
    else if (silent == 0 && !failure.isEmpty())
        CMessageBox::Show(&m_frame, failure);
    // What was recovered stays open; the preview says what happened instead of the ready page.
    if (!damage.isEmpty()) {
        if (CQuensoMailPreviewView* preview = PreviewView())
            preview->GetBodyDlg()->ShowStatusText(damage);
        if (silent == 0)
            CMessageBox::Show(&m_frame, damage);
    }
    // Lowered only after the dialog and message boxes, whose event loops must still see the open
    // as running.
    --m_nOpening;
    return true;
}

CArchiveOpenResult CArchiveOperations::OpenEngine(COlmEngine& engine, const QString& archivePath, TreeItem root,
                                                  int scanMode)
{
    CArchiveOpenResult result = engine.OpenArchive(archivePath);
    // An archive that cannot be opened is not scanned at all.
    if (result.m_status == CArchiveOpenResult::Status::CannotOpen) {
        qCInfo(lcArchiveOps) << "cannot open" << archivePath << ":" << result.m_strReason;
        return result;
    }
    CFolderTreeCtrl* tree = FolderView()->Tree();
    // The scan is passed true whenever scanMode is nonzero.
    result = engine.ScanArchive(tree, scanMode != 0);
    // Records that lead nowhere: walk the file by its signatures instead.
    if (tree->FirstChild(root) == 0)
        result = engine.ScanArchive(tree, true);
    // A stopped open keeps whatever it found.
    if (m_bStop != 0 && result.m_status == CArchiveOpenResult::Status::NoOlmEntries)
        result.m_status = CArchiveOpenResult::Status::Stopped;
    if (result.m_status == CArchiveOpenResult::Status::NoOlmEntries)
        qCInfo(lcArchiveOps) << "no entries of an OLM archive in" << archivePath;
    return result;
}

// What was recovered of a damaged archive stays open and is said once; a stopped open says
// nothing.
QString CArchiveOperations::OpenResultText(const CArchiveOpenResult& result) const
{
    switch (result.m_status) {
    case CArchiveOpenResult::Status::CannotOpen:
        return kSomeError;
    case CArchiveOpenResult::Status::NoOlmEntries:
        return kNoOlmEntries;
    case CArchiveOpenResult::Status::Opened:
        // Example: damaged with 12 recovered and no stop gives the damage text; an undamaged
        // archive, or a damaged one whose open was stopped, gives an empty text.
        return result.m_bDamaged && m_bStop == 0 ? DamagedArchiveText(result.m_nRecovered) : QString();
    case CArchiveOpenResult::Status::Stopped:
        break;
    }
    return QString();
}

void CArchiveOperations::CloseAllArchives()
{
    // Views are emptied before the engines go, so no view keeps showing an item of an engine about
    // to be destroyed.
    ResetViewsForOpen();
    if (CQuensoListView* list = ListView())
        list->ClearListing();
    ClearItemViews();
    m_unparsedRoots.clear();
    m_unparsedWorkBases.clear();
    CFolderTreeCtrl* tree = FolderView()->Tree();
    // Deleting the first root until none is left empties the tree of opened and pending roots
    // alike.
    while (const TreeItem root = tree->FirstChild(0))
        tree->DeleteItem(root);
    m_engines.clear();
}

// A pointer that is not in the list is ignored; erasing the unique_ptr destroys the engine.
void CArchiveOperations::RemoveEngine(COlmEngine* engine)
{
    const auto found = std::find_if(m_engines.begin(), m_engines.end(),
                                    [engine](const std::unique_ptr<COlmEngine>& item) { return item.get() == engine; });
    if (found != m_engines.end())
        m_engines.erase(found);
}

void CArchiveOperations::OnOpenDone()
{
    SetPanesEnabled(true);
    // The tree takes focus so the user can pick a folder right after an open.
    FolderView()->Tree()->setFocus();
    if (CQuensoMailPreviewView* preview = PreviewView()) {
        preview->GetBodyDlg()->ShowStatusText(kClickItemText);
        preview->ShowPage(StatusPagePath(QStringLiteral("completed.html")));
    }
}

// --- Roots chosen in a list ---

QString CArchiveOperations::WorkBaseOfRoot(TreeItem root) const
{
    QString base;
    // The last matching pair wins; an empty text means the root is not pending, and
    // OnParseFileRoot then opens nothing.
    for (qsizetype i = 0; i < m_unparsedRoots.size() && i < m_unparsedWorkBases.size(); ++i) {
        if (m_unparsedRoots.at(i) == root)
            base = m_unparsedWorkBases.at(i);
    }
    return base;
}

// The open replaced the root with a new one: a pair naming the old one would name nothing.
void CArchiveOperations::ForgetPendingRoot(TreeItem root)
{
    // Walked backwards so removing an entry does not skip the next one; every pair naming the root
    // is removed.
    for (qsizetype i = m_unparsedRoots.size() - 1; i >= 0; --i) {
        if (m_unparsedRoots.at(i) != root)
            continue;
        m_unparsedRoots.removeAt(i);
        if (i < m_unparsedWorkBases.size())
            m_unparsedWorkBases.removeAt(i);
    }
}

QString CArchiveOperations::MakeBackupWorkFolder(const QString& base)
{
    const QString folder = ::MakeBackupWorkFolder(base);
    if (folder.isEmpty())
        qCInfo(lcArchiveOps) << "cannot make a work folder below" << base;
    return folder;
}

// The placeholder goes back when the root could not be opened now, so a later click can.
void CArchiveOperations::RestorePlaceholder(TreeItem root)
{
    CFolderTreeCtrl* tree = FolderView()->Tree();
    // Only while the root is still in the tree and has no child, so a second placeholder is never
    // added.
    if (tree->Contains(root) && tree->FirstChild(root) == 0)
        tree->MakePlaceholder(tree->InsertItem(CQuensoFolderView::kToParse, root, kRootImage));
}

void CArchiveOperations::OnParseFileRoot(TreeItem root)
{
    if (g_bBusy != 0) {
        CMessageBox::Show(&m_frame, kStopFirst);
        RestorePlaceholder(root);
        return;
    }
    // Only roots added by AddPendingRoots have a work base.
    const QString base = WorkBaseOfRoot(root);
    if (base.isEmpty())
        return;
    const QString workFolder = MakeBackupWorkFolder(base);
    if (workFolder.isEmpty()) {
        CMessageBox::Show(&m_frame, kSomeError);
        RestorePlaceholder(root);
        return;
    }
    ResetViewsForOpen();
    CFolderTreeCtrl* tree = FolderView()->Tree();
    const QString archivePath = tree->ItemText(root);
    m_strWorkFolder = workFolder;
    CBusyScope busy(*this);
    // The open inserts a new root for the same path, so the pending root is deleted and forgotten
    // after it.
    OpenOlmFile(QString(), archivePath, QString(), workFolder, 0, 0, QString(), 0);
    tree->DeleteItem(root);
    ForgetPendingRoot(root);
    m_frame.CollapseNavigatorPane();
}

// --- Listing ---

void CArchiveOperations::OnListFolder(TreeItem item)
{
    // An open or a preview runs below: a listing now would run inside it. A request that
    // arrives during a preview is taken up when the preview ends.
    if (m_nOpening > 0)
        return;
    // Only the latest folder asked for during a preview is kept; OnPreviewItem posts it when the
    // preview ends.
    if (m_bPreviewing) {
        m_hDeferredFolder = item;
        return;
    }
    // Recorded even when a listing runs: ListFolder compares it at its end and posts a listing of
    // this folder.
    g_hRequestedFolder = item;
    CBusyScope busy(*this);
    // A request for the folder already being listed changes nothing; one for another folder stops
    // the running listing.
    if (g_bListing == 0) {
        ListFolder(item);
        // Clears a stop that newer requests raised during this listing, so it does not leak into
        // the next operation.
        m_bStop = 0;
    } else if (item != g_hListingFolder) {
        m_bStop = 1;
    }
}

void CArchiveOperations::LayOutListView(unsigned char listing)
{
    CQuensoListView* list = ListView();
    list->SetListing(listing);
}

void CArchiveOperations::ListFolder(TreeItem item)
{
    // An archive's root holds no items of its own: listing it empties the list under its caption.
    COlmEngine* engine = EngineOfTreeItem(item);
    // A root is not in its engine's item set, so it is looked up as a root next.
    if (engine == nullptr)
        engine = EngineOfRoot(item);
    CQuensoListView* list = ListView();
    if (engine == nullptr || list == nullptr)
        return;
    // Set before anything else runs, so later requests stop this listing instead of nesting
    // another.
    g_bListing = 1;
    if (m_listingObserver)
        m_listingObserver(item);
    list->CardGrid()->ResetCards();
    list->ClearListing();
    g_hListingFolder = item;
    ClearPreviewHeader();

    CFolderTreeCtrl* tree = FolderView()->Tree();
    if (CQuensoMailPreviewView* preview = PreviewView())
        preview->GetBodyDlg()->ShowStatusText(kLoadingText);
    const int image = tree->ItemImage(item);
    const QIcon icon = CResourceIcons::FolderKind(image);
    // The calendar flag chooses the planner layout and, after listing, the adding of the engine's
    // events to it.
    const unsigned char calendar = image == kCalendarImage ? 1 : 0;
    list->SetFolder(tree->ItemText(item), icon, calendar, image, 0);
    if (image == kAddressBookImage)
        m_frame.HidePreviewPane();
    else
        m_frame.ShowPreviewPane();
    m_bCalendarFolder = calendar;
    m_nListedRows = 0;
    // 1 puts the list view in its listing layout; 0 below restores it.
    LayOutListView(1);

    m_bStop = 0;
    engine->m_pListView = list;
    PumpFullyAtNextStep();
    engine->ListFolderItems(item, list->Grid(), false, nullptr);
    // Read right after the walk, before anything else can change the flag.
    const bool stopped = m_bStop != 0;

    if (CQuensoMailPreviewView* preview = PreviewView())
        preview->GetBodyDlg()->ShowStatusText(QString());
    m_nListedRows = list->UpdateCount(icon, stopped);
    if (calendar)
        list->AddPlannerEvents(engine->m_events);
    LayOutListView(0);
    g_bListing = 0;
    // Posted, not run here, so the next listing starts only after this one has returned and
    // g_bListing is 0.
    if (g_hRequestedFolder != item)
        PostWindowMessage(&m_frame, WM_LIST_FOLDER, g_hRequestedFolder);
    // A row chosen during the listing was refused its preview then; it keeps its place.
    if (list->GridCtrl()->GetCurRow() != nullptr)
        list->PreviewCurrentRow();
    else
        list->GridCtrl()->SelectFirstRow();
}

// --- Preview ---

COlmEngine* CArchiveOperations::PreviewEngine(const PreviewItemRecord& record) const
{
    // While redirected, every preview goes to the engine of the redirect, whatever the row.
    if (m_bPreviewRedirected != 0)
        return m_pRedirectEngine;
    return EngineOfItem(record);
}

// The row's folder key names the engine that owns the item; the tree's current item may
// belong to another archive by now.
COlmEngine* CArchiveOperations::EngineOfItem(const PreviewItemRecord& record) const
{
    // The first engine, in the order opened, that turns the row's offset and folder key into a
    // location wins.
    for (const auto& engine : m_engines) {
        if (engine->ItemLocationOfValues(record.m_offset, record.m_folderKey))
            return engine.get();
    }
    return nullptr;
}

void CArchiveOperations::OnPreviewItem(int itemType, const PreviewItemRecord* record)
{
    // Opening an item resets the reader that a running listing is walking.
    if (record == nullptr || AnyOperationRuns())
        return;
    // The date stored by the last ShowPreviewHeader call is put on the target before the item
    // opens.
    CQuensoMailPreviewView* target = m_bPreviewRedirected != 0 ? m_pRedirectView : PreviewView();
    if (target != nullptr)
        target->SetDate(m_strPreviewDate);
    COlmEngine* engine = PreviewEngine(*record);
    const std::optional<COlmItemLocation> location =
        engine != nullptr ? engine->ItemLocationOfValues(record->m_offset, record->m_folderKey) : std::nullopt;
    // A row that no engine can place is dropped before any pane is disabled.
    if (!location)
        return;

    CBusyScope busy(*this);
    // Makes AnyOperationRuns refuse nested previews and makes OnListFolder defer its folder.
    m_bPreviewing = true;
    CQuensoListView* list = ListView();
    engine->m_pListGrid = list->Grid();
    FolderView()->m_bEnabled = 0;
    list->GridCtrl()->SetRowsEnabled(false);
    if (CFolderNavigatorPane* navigator = Navigator())
        navigator->setEnabled(false);
    // Everything is caught so the panes are enabled again and the flags cleared even when the item
    // fails.
    try {
        engine->OpenItem(itemType, *location);
    } catch (...) {
        qCWarning(lcArchiveOps) << "the preview of an item failed, the preview shows what it got so far: item type"
                                << itemType << "at" << location->m_offset << "in" << engine->m_strArchivePath;
    }
    FolderView()->m_bEnabled = 1;
    list->GridCtrl()->SetRowsEnabled(true);
    if (CFolderNavigatorPane* navigator = Navigator())
        navigator->setEnabled(true);
    list->GridCtrl()->FocusRows();
    m_bPreviewing = false;
    if (m_hDeferredFolder != 0)
        PostWindowMessage(&m_frame, WM_LIST_FOLDER, std::exchange(m_hDeferredFolder, 0));
}

// The second key names an event among those of one file that share a date; without it an event
// with a UUID could never be found again.
void CArchiveOperations::ShowPreviewHeader(const QString& sender, const QString& subject, int itemType,
                                           const QString& date, const QString& key2)
{
    // Kept for OnPreviewItem, which puts it on the view at the start of the next preview.
    m_strPreviewDate = date;
    CQuensoMailPreviewView* target = m_bPreviewRedirected != 0 ? m_pRedirectView : PreviewView();
    if (target != nullptr)
        target->SetHeader(sender, subject, itemType, key2);
}

// Redirects only when both the view and the archive's engine exist, so a redirected preview
// always has somewhere to go.
void CArchiveOperations::RedirectPreview(unsigned char redirect, CQuensoMailPreviewView* view,
                                         CQuensoMailPreviewView** saved, const QString& archivePath)
{
    COlmEngine* engine = nullptr;
    for (const auto& candidate : m_engines) {
        // Engines are matched by archive path; the first match is used.
        if (candidate->m_strArchivePath == archivePath) {
            engine = candidate.get();
            break;
        }
    }
    if (redirect != 0) {
        if (engine == nullptr || view == nullptr)
            return;
        m_bPreviewRedirected = 1;
        m_pRedirectEngine = engine;
        m_pRedirectView = view;
        if (saved != nullptr)
            *saved = dynamic_cast<CQuensoMailPreviewView*>(engine->Hooks().preview);
        engine->Hooks().preview = view;
        return;
    }
    // The redirect is cleared even when no engine matches; the view passed becomes the engine's
    // target, so passing back the saved view restores it.
    m_bPreviewRedirected = 0;
    m_pRedirectEngine = nullptr;
    m_pRedirectView = nullptr;
    if (engine != nullptr)
        engine->Hooks().preview = view;
}

// --- Closing ---

bool CArchiveOperations::OnCloseConfirmed()
{
    // Raised in both cases, so a running operation ends at its next pump, and LeaveBusy then
    // closes the frame.
    m_bStop = 1;
    if (g_bBusy != 0) {
        m_bPendingClose = 1;
        return false;
    }
    return true;
}
