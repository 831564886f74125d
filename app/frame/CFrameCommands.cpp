#include "CFrameCommands.h"

#include "CAdvanceSettingsDlg.h"
#include "CArchiveOperations.h"
#include "CBusyScope.h"
#include "CContextHelp.h"
#include "CFolderTreeCtrl.h"
#include "CHelpWindow.h"
#include "CItemPropertiesWnd.h"
#include "CMainFrame.h"
#include "CMessageBox.h"
#include "COlmEngine.h"
#include "CProcessingDlg.h"
#include "CProfile.h"
#include "CQuensoFolderView.h"
#include "CQuensoListView.h"
#include "CQuensoMailPreviewViewEX.h"
#include "CQuensoOtherItemView.h"
#include "CSaveRun.h"
#include "CSettingsDlg.h"
#include "CShell.h"
#include "CWindowMessageEvent.h"
#include "CommandIds.h"
#include "PreviewItemRecord.h"
#include "SnapshotFile.h"
#include "TempFolder.h"
#include "WindowMessages.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QSplitter>
#include <QSplitterHandle>
#include <QWindow>

const QString CFrameCommands::kHelpMissingText = QStringLiteral(" file not exist, please reinstall software ");
// Linux file choosers tell case apart, so both spellings of the extension are offered.
const QString CFrameCommands::kSnapshotFilter = QStringLiteral("Snp File(*.orlonp)|*.orlonp;*.ORLONP||");

CFrameCommands::CFrameCommands(CMainFrame& frame)
    : QObject(&frame), m_frame(frame), m_pSaveRun(std::make_unique<CSaveRun>(frame))
{
}

CFrameCommands::~CFrameCommands()
{
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
}

void CFrameCommands::Install()
{
    using namespace CommandIds;
    m_frame.SetCommandHandler(kSettings, [this] { OnSettings(); });
    m_frame.SetCommandHandler(kAdvanceSettings, [this] { OnAdvanceSettings(); });
    m_frame.SetCommandHandler(kStop, [this] { m_frame.OnStopProcess(); });
    m_frame.SetCommandHandler(kSoftwareHelp, [this] { OnSoftwareHelp(); });
    m_frame.SetCommandHandler(kLoadSnapshot, [this] { OnLoadSnapshot(); });
    m_frame.SetCommandHandler(kSaveSnapshot, [this] { OnSaveSnapshot(); });
    m_frame.SetCommandHandler(kSave, [this] { m_pSaveRun->OnSave(); });
    qApp->installEventFilter(this);
}

void CFrameCommands::OnSettings()
{
    CSettingsDlg dialog(&m_frame);
    for (int i = 0; i < CSettingsDlg::kSettingCount; ++i)
        dialog.m_bCheck[std::size_t(i)] = m_frame.SettingFlag(i) ? 1 : 0;
    if (dialog.exec() == QDialog::Accepted)
        m_frame.ReadSettingFlags();
}

void CFrameCommands::OnAdvanceSettings()
{
    CAdvanceSettingsDlg dialog(&m_frame);
    // The scan mode is chosen on the wizard's information page that follows.
    if (dialog.exec() == QDialog::Accepted)
        PostWindowMessage(&m_frame, WM_OPEN_SELECT_FILE);
}

CHelpWindow* CFrameCommands::HelpWindow() const
{
    return m_helpWindow;
}

// The window that asked for help: the one with the keyboard (for help itself, the window it was
// shown over), unless a modal window blocks it; else that modal window; else the main window.
QWidget* CFrameCommands::HelpOwner() const
{
    QWidget* active = QApplication::activeWindow();
    if (active != nullptr && active == m_helpWindow)
        active = m_helpWindow->Owner();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == m_helpWindow)
        modal = nullptr;
    if (active != nullptr && active->isVisible() && !IsBlockedBy(active, modal))
        return active;
    return modal != nullptr ? modal : &m_frame;
}

// A modal window blocks every window but itself and the windows that belong to it.
bool CFrameCommands::IsBlockedBy(const QWidget* window, const QWidget* modal)
{
    if (modal == nullptr || window == modal)
        return false;
    const QWindow* modalWindow = modal->windowHandle();
    const QWindow* handle = window->windowHandle();
    return modalWindow == nullptr || handle == nullptr ||
           !modalWindow->isAncestorOf(handle, QWindow::IncludeTransients);
}

// One help window for the whole run, shown again for every page.
CHelpWindow* CFrameCommands::ShowHelp(const QString& page, QWidget* owner)
{
    if (m_helpWindow.isNull())
        m_helpWindow = new CHelpWindow(&m_frame);
    m_helpWindow->ShowPage(page);
    m_helpWindow->ShowOver(owner);
    return m_helpWindow;
}

void CFrameCommands::ShowHelpTopic(int topic, QWidget* owner)
{
    const QString page = CHelpWindow::TopicPage(CHelpWindow::RemapTopic(topic));
    if (!QFile::exists(page)) {
        CMessageBox::Show(&m_frame, page.section(QLatin1Char('/'), -1) + kHelpMissingText);
        return;
    }
    ShowHelp(page, owner);
}

void CFrameCommands::OnSoftwareHelp()
{
    ShowHelp(CHelpWindow::IndexPage(), HelpOwner());
}

qintptr CFrameCommands::OnShowHelpTopic(int topic)
{
    ShowHelpTopic(topic, HelpOwner());
    return 0;
}

void CFrameCommands::OnContextHelp(QWidget* window)
{
    const int topic = CContextHelp::TopicOf(window);
    if (topic == CContextHelp::kIndex)
        ShowHelp(CHelpWindow::IndexPage(), window);
    else
        ShowHelpTopic(topic, window);
}

void CFrameCommands::OnLoadSnapshot()
{
    CArchiveOperations& operations = m_frame.Operations();
    if (operations.IsBusy()) {
        CMessageBox::Show(&m_frame, CArchiveOperations::kStopFirst);
        return;
    }
    const QString path = CShell::BrowseForOpenFile(&m_frame, QStringLiteral("Open"), kSnapshotFilter);
    if (path.isEmpty())
        return;
    // Read before anything is reset: a file that fails its checks leaves the open archives alone.
    SnapshotContent content;
    QString error;
    if (!ReadSnapshotFile(path, content, error)) {
        CMessageBox::Show(&m_frame, error);
        return;
    }
    // The archive comes back as a root that opens when it is clicked, in a work folder of its own
    // below the snapshot's folder (which may be any folder of the user's: the engine empties its
    // work folder for every item and removes it at the end).
    operations.CloseAllArchives();
    operations.m_strLastArchivePath = content.archivePath;
    CArchiveSelection restored;
    restored.m_bMultiple = true;
    restored.m_archives = {{content.archivePath, content.tempFolder}};
    operations.OpenChosenArchives(restored);
    m_frame.CollapseNavigatorPane();
}

QString CFrameCommands::SnapshotArchivePath() const
{
    const CFolderTreeCtrl* tree = m_frame.FolderView()->Tree();
    TreeItem root = tree->CaretItem();
    while (root != 0 && tree->Parent(root) != 0)
        root = tree->Parent(root);
    if (root == 0)
        root = tree->FirstChild(0);
    return root != 0 ? tree->ItemText(root) : QString();
}

// Writes the archive and the user's temporary folder, which Load Recovery Snapshot gives back.
void CFrameCommands::OnSaveSnapshot()
{
    if (m_frame.Operations().IsBusy()) {
        CMessageBox::Show(&m_frame, CArchiveOperations::kStopFirst);
        return;
    }
    SnapshotContent content;
    content.archivePath = SnapshotArchivePath();
    content.tempFolder = GetTempFolderPath();
    if (content.archivePath.isEmpty())
        return;
    const QString path =
        CShell::BrowseForSaveFile(&m_frame, QStringLiteral("Save"), kSnapshotFilter, QStringLiteral("orlonp"));
    if (path.isEmpty())
        return;
    QString error;
    if (!WriteSnapshotFile(path, content, error))
        CMessageBox::Show(&m_frame, error);
}

void CFrameCommands::ShowItemProperties(const PreviewItemRecord& record, const QString& title, const QString& key,
                                        const QString& key2)
{
    CArchiveOperations& operations = m_frame.Operations();
    if (operations.IsBusy()) {
        CMessageBox::Show(&m_frame, CQuensoFolderView::kWaitText);
        return;
    }
    COlmEngine* engine = operations.EngineOfItem(record);
    const std::optional<COlmItemLocation> location =
        engine != nullptr ? engine->ItemLocationOfValues(record.m_offset, record.m_folderKey) : std::nullopt;
    CItemProperties properties;
    if (location) {
        CBusyScope busy(operations);
        properties = engine->ReadItemProperties(*location, key, key2);
    }
    if (properties.isEmpty()) {
        CMessageBox::Show(&m_frame, CArchiveOperations::kSomeError);
        return;
    }
    auto* window = new CItemPropertiesWnd(title, properties, &m_frame);
    window->show();
}

// The "Processing..." window that an operation shows takes the keyboard from the main window;
// the keys still belong to the main window then.
bool CFrameCommands::IsFrameActive() const
{
    const QWidget* active = QApplication::activeWindow();
    return active != nullptr &&
           (active == &m_frame || active == static_cast<const QWidget*>(m_frame.ProcessingDialog()));
}

// A key event that its receiver ignores goes on to the parents, past this filter again; only
// its first delivery counts.
bool CFrameCommands::IsFirstReceiver(const QObject* watched)
{
    const QWidget* first = QApplication::focusWidget();
    return watched == (first != nullptr ? first : QApplication::activeWindow());
}

// F1 in any window of the program but the help itself.
bool CFrameCommands::IsContextHelpKey(const QObject* watched, const QKeyEvent& key) const
{
    const QWidget* active = QApplication::activeWindow();
    return key.key() == Qt::Key_F1 && key.modifiers() == Qt::NoModifier && active != nullptr &&
           active != m_helpWindow && IsFirstReceiver(watched);
}

void CFrameCommands::OnKeyPress(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_F6 && (key.modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier) {
        FocusNextPane((key.modifiers() & Qt::ShiftModifier) ? -1 : 1);
        return;
    }
    if (key.modifiers() != Qt::ControlModifier)
        return;
    switch (key.key()) {
    case Qt::Key_R:
        m_frame.OnSelectFile();
        break;
    case Qt::Key_X:
        // Posted: the close question comes after this key has reached its window.
        QMetaObject::invokeMethod(&m_frame, &QWidget::close, Qt::QueuedConnection);
        break;
    case Qt::Key_H:
        OnSoftwareHelp();
        break;
    default:
        break;
    }
}

// F6 and Shift+F6: the next or previous of the four panes, in the order they are laid out.
void CFrameCommands::FocusNextPane(int step)
{
    const QList<QWidget*> panes = {m_frame.FolderView(), m_frame.OtherItemView(), m_frame.ListView(),
                                   m_frame.PreviewTabView()};
    qsizetype current = -1;
    for (qsizetype i = 0; i < panes.size(); ++i) {
        if (panes[i] != nullptr && panes[i]->isAncestorOf(QApplication::focusWidget()))
            current = i;
    }
    for (qsizetype tried = 1; tried <= panes.size(); ++tried) {
        QWidget* next = panes[(current + step * tried + 2 * panes.size()) % panes.size()];
        if (next != nullptr && next->isVisible()) {
            FocusFirstChild(next);
            return;
        }
    }
}

// A pane is a frame around its controls: the first one that takes the keyboard gets it.
void CFrameCommands::FocusFirstChild(QWidget* pane)
{
    for (QWidget* child : pane->findChildren<QWidget*>()) {
        if (child->isVisible() && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)) {
            child->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
    pane->setFocus(Qt::ShortcutFocusReason);
}

bool CFrameCommands::IsLockedSplitBar(QObject* watched) const
{
    const auto* handle = qobject_cast<QSplitterHandle*>(watched);
    if (handle == nullptr)
        return false;
    return handle->splitter() == m_frame.LeftSplitter() ||
           (handle->splitter() == m_frame.RightSplitter() && g_bPreviewHidden != 0);
}

bool CFrameCommands::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (IsContextHelpKey(watched, *static_cast<QKeyEvent*>(event))) {
            OnContextHelp(QApplication::activeWindow());
            return true;
        }
        // Also inside a pump: each command refuses what must not run under an operation.
        if (IsFrameActive() && IsFirstReceiver(watched))
            OnKeyPress(*static_cast<QKeyEvent*>(event));
        return false;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return IsLockedSplitBar(watched);
    default:
        return false;
    }
}
