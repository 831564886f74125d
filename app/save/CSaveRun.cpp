/*
 * Runs the Save command from the checked folders of the open archives to a summary message. OnSave
 * refuses while another operation is busy, opens checked archive roots that are still waiting to
 * be parsed, needs at least one checked folder, and asks the wizard for the choices. Run narrows
 * the folders by the folder-name filter, installs the message filter on the frame, prepares the
 * output (IMAP login, writer program, PDF chain), counts the items, and exports archive by
 * archive. A timer shows progress from the finished archives' counts plus the running engine's
 * counts. The run ends at Stop, at an output that cannot be prepared, or at an archive whose run
 * did not start, and the summary is shown and kept.
 */
#include "CSaveRun.h"

#include "CArchiveOperations.h"
#include "CBusyScope.h"
#include "CDlgImapSettings.h"
#include "CFolderTreeCtrl.h"
#include "CImapClient.h"
#include "CItemExporter.h"
#include "CMailStore.h"
#include "CMainFrame.h"
#include "CMessageBox.h"
#include "CMessageFilterSet.h"
#include "COlmEngine.h"
#include "CPdfOutput.h"
#include "CProcessingDlg.h"
#include "CProfile.h"
#include "CProgressTarget.h"
#include "CPstEngineLink.h"
#include "CQuensoFolderView.h"
#include "CSaveSummary.h"
#include "CSaveWizard.h"
#include "CStaticText.h"
#include "CTextCriterion.h"
#include "PdfMessageBoxes.h"
#include "SaveTypeOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTimer>

const QString CSaveRun::kSelectFolders = QStringLiteral("Please select folder(s) to save.");
const QString CSaveRun::kConnecting = QStringLiteral("Connecting...");
const QString CSaveRun::kCountingItems = QStringLiteral("Counting items...");

namespace {

// How often the "Processing..." window shows the count of items done.
constexpr int kProgressPeriodMs = 250;

// Splits on backslashes and drops empty parts, so "\Top\Inbox\Work" gives Top, Inbox, Work, and a
// leading or doubled backslash adds no empty level.
QStringList FolderLevels(const QString& path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// The roads whose setup gets the writer link, and whose link is closed when the run ends; only
// Writer and Pdf launch it in Run.
bool IsWriterRoad(SaveTypeOutput::Road road)
{
    using Road = SaveTypeOutput::Road;
    return road == Road::Writer || road == Road::Pdf || road == Road::Pst;
}

} // namespace

CSaveRun::CSaveRun(CMainFrame& frame) : m_frame(frame)
{
    m_wizard = [](QWidget* parent) { return CSaveWizard::Run(parent); };
}

// Opens each checked root whose first child is still the "to parse" placeholder, so that
// CheckedFolders afterwards sees the folders inside it.
void CSaveRun::OpenCheckedPendingRoots()
{
    CArchiveOperations& operations = m_frame.Operations();
    const CFolderTreeCtrl* tree = m_frame.FolderView()->Tree();
    // A copy: each open drops its root from the list.
    const QList<TreeItem> roots = operations.m_unparsedRoots;
    for (TreeItem root : roots) {
        // Checked before each open, so a Stop during one open keeps the remaining roots closed.
        if (operations.m_bStop != 0)
            return;
        // A root may have left the tree since it was listed; only roots still there are looked at.
        if (tree->Contains(root) && tree->IsChecked(root) &&
            tree->ItemText(tree->FirstChild(root)) == CQuensoFolderView::kToParse)
            m_frame.OnParseFileRoot(root);
    }
}

// For each engine, its folder keys that are still in the tree and checked, duplicates dropped in
// first-seen order; engines with no such key are left out.
QList<std::pair<COlmEngine*, QList<TreeItem>>> CSaveRun::CheckedFolders() const
{
    QList<std::pair<COlmEngine*, QList<TreeItem>>> result;
    const CFolderTreeCtrl* tree = m_frame.FolderView()->Tree();
    for (const auto& engine : m_frame.Operations().m_engines) {
        QList<TreeItem> keys;
        for (TreeItem key : std::as_const(engine->m_folderKeys)) {
            if (tree->Contains(key) && tree->IsChecked(key) && !keys.contains(key))
                keys << key;
        }
        if (!keys.isEmpty())
            result.append({engine.get(), keys});
    }
    return result;
}

// Copies each criterion's mode and texts; the folder criterion is not part of it, since Run
// applies FolderPasses to the keys before the export.
std::unique_ptr<CMessageFilterSet> CSaveRun::FilterSetOf(const CSaveChoices& choices)
{
    auto filter = std::make_unique<CMessageFilterSet>();
    filter->m_sender.m_nMode = choices.m_from.m_nMode;
    filter->m_sender.m_texts = choices.m_from.m_items;
    filter->m_recipients.m_nMode = choices.m_to.m_nMode;
    filter->m_recipients.m_texts = choices.m_to.m_items;
    filter->m_subject.m_nMode = choices.m_subject.m_nMode;
    filter->m_subject.m_texts = choices.m_subject.m_items;
    filter->m_itemType.m_nMode = choices.m_nTypeMode;
    filter->m_itemType.m_types = choices.m_types;
    filter->m_received.m_nMode = choices.m_nDateMode;
    filter->m_received.m_starts = choices.m_firstDates;
    filter->m_received.m_ends = choices.m_secondDates;
    return filter;
}

bool CSaveRun::FolderPasses(const CSaveChoices& choices, const QString& folderPath)
{
    CTextCriterion criterion;
    criterion.m_nMode = choices.m_folder.m_nMode;
    criterion.m_texts = choices.m_folder.m_items;
    // The folder's own name, as the tree shows it.
    return criterion.Matches(FolderLevels(folderPath).value(FolderLevels(folderPath).size() - 1));
}

// For example "a/Mail.olm", "b/mail.olm", "c/MAIL.olm" give "Mail", "mail (2)" and "MAIL (3)": the
// third tries "MAIL (2)" first, whose case-folded form is already taken.
QStringList CSaveRun::OutputNamesOf(const QStringList& archivePaths)
{
    QStringList names;
    // Compared ignoring case: the destination may lie on a disk that does.
    QSet<QString> taken;
    for (const QString& path : archivePaths) {
        QString base = CItemExporter::SafeFolderName(QFileInfo(path).completeBaseName());
        if (base.isEmpty())
            base = QStringLiteral("Archive");
        QString name = base;
        // Each candidate is checked against every name taken so far, so a numbered name never
        // repeats an earlier archive's own name.
        for (int number = 2; taken.contains(name.toCaseFolded()); ++number)
            name = QStringLiteral("%1 (%2)").arg(base).arg(number);
        taken.insert(name.toCaseFolded());
        names << name;
    }
    return names;
}

void CSaveRun::OnSave()
{
    CArchiveOperations& operations = m_frame.Operations();
    // A save while another operation runs would share its state; the user is told to stop it
    // first.
    if (operations.IsBusy()) {
        CMessageBox::Show(&m_frame, CArchiveOperations::kStopFirst);
        return;
    }
    // Each open is an operation of its own; one around them all would refuse every open.
    operations.m_bStop = 0;
    OpenCheckedPendingRoots();
    // Opening may have led the frame to start closing; nothing more runs then.
    if (m_frame.IsClosing())
        return;
    // Counted after the opens, so folders of roots just parsed count as checked.
    if (CheckedFolders().isEmpty()) {
        CMessageBox::Show(&m_frame, kSelectFolders);
        return;
    }
    // A cancelled wizard ends the command with nothing run.
    const std::optional<CSaveChoices> choices = m_wizard(&m_frame);
    if (!choices)
        return;
    Run(*choices);
}

// Resets the window's lines, connects and logs in while the event loop is pumped, then returns
// whether both worked. On failure it hides the window and shows the login-failure text when the
// connection was made, otherwise the client's connection-failure text.
bool CSaveRun::ConnectImap(const CSaveChoices& choices, CImapClient& imap)
{
    // Nothing of an earlier run stays beside it.
    CProcessingDlg* dialog = m_frame.ProcessingDialog();
    dialog->StatusLabel()->SetText(kConnecting);
    dialog->m_wndLine3->SetText(QString());
    dialog->ProgressTarget()->SetPos(0);
    // The window is painted while the server is reached; a Stop meanwhile ends the run after it.
    const CArchiveOperations& operations = m_frame.Operations();
    imap.SetPump([&operations] { operations.PumpAndCheckStop(); });
    if (!choices.m_strImapCaFile.isEmpty())
        imap.SetCaFile(choices.m_strImapCaFile);
    const bool connected = imap.Connect(choices.m_strServer, choices.m_nPort);
    // Login is tried only over a connection that was made.
    const bool loggedIn = connected && imap.Login(choices.m_strLogin, choices.m_strPassword);
    // The pump is removed so later calls on the client during the export do not pump through it.
    imap.SetPump({});
    if (loggedIn)
        return true;
    // Keep-visible is cleared before hiding, as Run set it before showing.
    dialog->m_bKeepVisible = 0;
    dialog->hide();
    CMessageBox::Show(&m_frame,
                      connected ? CDlgImapSettings::kLoginFailed : CDlgImapSettings::ConnectFailureText(imap));
    return false;
}

// Returns an empty string when the output is ready, otherwise the reason, which Run reports as not
// started.
QString CSaveRun::PrepareArchiveOutput(const SaveTypeOutput& output, CExportSetup& setup, const QString& destination,
                                       const QString& name, bool several, CMailStore& store)
{
    using Road = SaveTypeOutput::Road;
    switch (output.m_road) {
    case Road::Files:
    case Road::Writer:
    case Road::Pdf:
    case Road::Pst: {
        // With several archives each gets a folder of its own, as the numbered names start again.
        const QString folder = destination + QLatin1Char('/') + (several ? name + QLatin1Char('/') : QString());
        if (!QDir().mkpath(folder))
            return folder + QStringLiteral(": the folder cannot be made");
        setup.m_settings.m_strOutputFolder = folder;
        return QString();
    }
    case Road::Mbox:
        // The run opens it, and says why when it cannot.
        setup.m_strMboxPath = destination + QLatin1Char('/') + name + QStringLiteral(".mbox");
        return QString();
    case Road::Store:
        // A folder that the user sees, not hidden Maildir folders in the destination itself.
        if (!store.Open(destination + QLatin1Char('/') + name))
            return store.LastError();
        // The store's top folder is there even before its first item.
        store.MakeFolder({});
        return QString();
    // Nothing to prepare per archive: Run connected the client once and hands it to every setup.
    case Road::Imap:
        break;
    }
    return QString();
}

// Sums every engine's count; one engine without a count leaves the whole run uncounted, and
// ShowProgress then takes the done count as the total.
std::optional<qint64> CSaveRun::ItemsOf(const Runs& runs)
{
    qint64 items = 0;
    for (const auto& [engine, keys] : runs) {
        const std::optional<qint64> counted = engine->CountExportItems(keys);
        if (!counted)
            return std::nullopt;
        items += *counted;
    }
    return items;
}

void CSaveRun::ShowProgress()
{
    CExportCounts now = m_done;
    // The running archive's counts are added only while its export runs; Run clears m_pRunning
    // before adding them to m_done, so nothing is counted twice.
    if (m_pRunning)
        now.Add(m_pRunning->RunningCounts());
    // The total is known before the first item: both numbers only grow.
    const qint64 total = std::max<qint64>(m_nItems.value_or(0), now.Done());
    CProcessingDlg* dialog = m_frame.ProcessingDialog();
    dialog->m_wndLine3->SetText(QStringLiteral("Items done: %1 of %2").arg(now.Done()).arg(total));
    // With 200 items and 50 done this shows "50 of 200" at 25; the product is taken in 64 bits so
    // large counts do not overflow before the division.
    dialog->ProgressTarget()->SetPos(total > 0 ? int(qint64(now.Done()) * 100 / total) : 0);
}

bool CSaveRun::Run(const CSaveChoices& choices)
{
    const SaveTypeOutput* output = FindSaveTypeOutput(choices.m_nSaveType);
    Runs runs = CheckedFolders();
    // An unknown save type or no checked folder returns false before the window shows.
    if (output == nullptr || runs.isEmpty())
        return false;
    // The folder-name filter removes keys, and archives left with none are dropped from the run.
    for (auto& run : runs) {
        QList<TreeItem> kept;
        for (TreeItem key : std::as_const(run.second)) {
            if (FolderPasses(choices, run.first->FolderPathOfTreeItem(key)))
                kept << key;
        }
        run.second = kept;
    }
    runs.removeIf([](const auto& run) { return run.second.isEmpty(); });
    // Every engine asks the frame's filter for each item it exports.
    m_frame.m_pFilterSet = FilterSetOf(choices);
    const CExportSetup::MessageFilter filter = [this](const QString& from, const QString& to, const QString& subject,
                                                      const QDateTime& received, const QString& messageClass) {
        return m_frame.PassesMessageFilter(from, to, subject, received, messageClass);
    };
    using Road = SaveTypeOutput::Road;
    CArchiveOperations& operations = m_frame.Operations();
    CBusyScope busy(operations);
    // Stop is cleared again, as opening the pending roots may have set it.
    operations.m_bStop = 0;

    // A relative destination is resolved against the current directory.
    const QString destination = QDir(choices.m_strDestination).absolutePath();
    CProcessingDlg* dialog = m_frame.ProcessingDialog();
    // Set before showing; the failure path of ConnectImap and the end of the run clear it again.
    dialog->m_bKeepVisible = 1;
    dialog->show();
    CImapClient imap;
    // The IMAP account is reached once, before anything else is prepared; a failure returns false
    // with the window already hidden.
    if (output->m_road == Road::Imap && !ConnectImap(choices, imap))
        return false;
    const bool writer = IsWriterRoad(output->m_road);
    CPstEngineLink link;
    if (!m_strWriterProgram.isEmpty())
        link.SetProgramPath(m_strWriterProgram);
    // Replies from the writer program go to the frame, which hands them to m_pstReplyEngine, set
    // to each archive's engine in turn.
    link.SetReplySink([this](quint32 number, const QByteArray& bytes) { m_frame.OnCopyData(number, bytes); });
    QString notStarted;
    // A conversion run opens no store; a PST run opens its own, at the start of each archive.
    if ((output->m_road == Road::Writer || output->m_road == Road::Pdf) && !link.Launch())
        notStarted = QStringLiteral("The writer program cannot be started: ") + link.LastError();
    InstallPdfMessageBoxes(&m_frame);
    CPdfOutput pdf(CProfile::Current(), m_strPdfProgramFolder);
    // The window stays alive while pages print, and Stop ends the pages on their way.
    pdf.SetPump([&operations] { return operations.PumpAndCheckStop(); });
    QStringList archives;
    for (const auto& run : std::as_const(runs))
        archives << run.first->m_strArchivePath;
    // The names follow the order of runs, so names[i] belongs to runs[i].
    const QStringList names = OutputNamesOf(archives);

    // The counts of an earlier run are cleared before the count starts, which can take a while, so
    // the window says so.
    m_done = CExportCounts();
    m_nItems.reset();
    dialog->m_wndLine3->SetText(kCountingItems);
    dialog->ProgressTarget()->SetPos(0);
    m_nItems = ItemsOf(runs);
    QTimer progress;
    // The ticks arrive through the event loop, while the run processes events.
    QObject::connect(&progress, &QTimer::timeout, dialog, [this] { ShowProgress(); });
    progress.start(kProgressPeriodMs);
    ShowProgress();
    // The loop ends at the first archive whose output could not be prepared or whose run did not
    // start.
    for (qsizetype i = 0; i < runs.size() && notStarted.isEmpty(); ++i) {
        COlmEngine* engine = runs[i].first;
        if (operations.m_bStop != 0) {
            // A Stop between archives marks the run stopped before the next one begins.
            m_done.m_bStopped = true;
            break;
        }
        CExportSetup setup;
        ApplySaveTypeOutput(*output, setup.m_settings);
        setup.m_settings.m_nPstSplit = choices.m_nSplit;
        setup.m_settings.m_strPstNamePrefix = choices.m_strPrefix;
        // An output that broke for an earlier archive is not tried again: its items are counted.
        setup.m_settings.m_strBrokenBefore = m_done.m_strBroken;
        setup.m_pStatusLabel = dialog->StatusLabel();
        setup.m_pImap = output->m_road == Road::Imap ? &imap : nullptr;
        setup.m_pWriterLink = writer ? &link : nullptr;
        setup.m_pPdfOutput = output->m_road == Road::Pdf ? &pdf : nullptr;
        setup.m_filter = filter;
        m_frame.m_pstReplyEngine = engine;
        CMailStore store;
        // After an output broke, later archives are not prepared again; their runs still go
        // through the engine, which counts their items.
        if (m_done.m_strBroken.isEmpty()) {
            notStarted = PrepareArchiveOutput(*output, setup, destination, names[i], runs.size() > 1, store);
            if (output->m_road == Road::Store)
                setup.m_storeFolderOf = [&store, engine](TreeItem key) {
                    return store.MakeFolder(FolderLevels(engine->FolderPathOfTreeItem(key)));
                };
        }
        if (!notStarted.isEmpty())
            break;
        // Set only around the export, so the timer's ShowProgress adds the running engine's
        // counts.
        m_pRunning = engine;
        const CExportCounts counts = engine->RunExport(setup, runs[i].second);
        m_pRunning = nullptr;
        notStarted = counts.m_strNotStarted;
        // The reason a run did not start is the summary's, not a failed item's.
        if (notStarted.isEmpty())
            m_done.Add(counts);
        // A stopped archive ends the run; the later archives are not begun.
        if (m_done.m_bStopped)
            break;
    }
    // One last update shows the final counts before the timer stops.
    ShowProgress();
    progress.stop();
    m_frame.m_pstReplyEngine = nullptr;
    // The link is closed for every writer road, also for Pst, whose engine opened it itself.
    if (writer)
        link.CloseEngine();
    if (output->m_road == Road::Imap)
        imap.Disconnect();
    dialog->m_bKeepVisible = 0;
    dialog->hide();
    // The summary takes the counts of all archives, the reason the last archive did not start, and
    // the item count, which may be missing.
    const CSaveSummary summary = CSaveSummary::Of(m_done, notStarted, m_nItems);
    m_strLastSummary = summary.m_strText;
    CMessageBox::Show(&m_frame, m_strLastSummary, CMessageBox::Buttons::Ok, summary.m_icon);
    return true;
}
