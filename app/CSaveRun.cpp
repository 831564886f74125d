/*
 * Drives the Save command from start to end. OnSave first opens the checked archive roots that are
 * still waiting to be parsed, then checks that some folder is checked and asks the wizard for
 * choices. Run drops folders whose name fails the folder filter, puts the message filter on the
 * frame and prepares the chosen output: a mail store, an IMAP connection, a writer link, PDF
 * output or an mbox file. It then exports each engine's folders in turn while the processing
 * window is shown, adds up each engine's counts and shows the summary, which it also keeps in
 * m_strLastSummary.
 */
#include "CSaveRun.h"

#include "CArchiveOperations.h"
#include "CBusyScope.h"
#include "CDlgImapSettings.h"
#include "CFolderTreeCtrl.h"
#include "CImapClient.h"
#include "CMailStore.h"
#include "CMainFrame.h"
#include "CMessageBox.h"
#include "CMessageFilterSet.h"
#include "COlmEngine.h"
#include "CPdfOutput.h"
#include "CProcessingDlg.h"
#include "CProfile.h"
#include "CPstEngineLink.h"
#include "CQuensoFolderView.h"
#include "CSaveWizard.h"
#include "CTextCriterion.h"
#include "PdfMessageBoxes.h"
#include "SaveTypeOutput.h"

#include <QDir>
#include <QFileInfo>

const QString CSaveRun::kSelectFolders = QStringLiteral("Please select folder(s) to save.");
const QString CSaveRun::kNotStarted = QStringLiteral("Saving could not be started.");

namespace {

// The summary keeps the first few reasons; the count says how many there were.
constexpr int kShownReasons = 5;

QStringList FolderLevels(const QString& path)
{
    QStringList levels = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return levels;
}

} // namespace

CSaveRun::CSaveRun(CMainFrame& frame) : m_frame(frame)
{
    // The default answer comes from the real wizard; replacing m_wizard lets Run's choices come
    // from elsewhere.
    m_wizard = [](QWidget* parent) { return CSaveWizard::Run(parent); };
}

void CSaveRun::OpenCheckedPendingRoots()
{
    CArchiveOperations& operations = m_frame.Operations();
    const CFolderTreeCtrl* tree = m_frame.FolderView()->Tree();
    // A copy: each open drops its root from the list.
    const QList<TreeItem> roots = operations.m_unparsedRoots;
    for (TreeItem root : roots) {
        if (operations.m_bStop != 0)
            return;
        // A root is opened only while it is still in the tree and checked, and its first child
        // still shows the kToParse placeholder; roots already parsed are passed over.
        if (tree->Contains(root) && tree->IsChecked(root) &&
            tree->ItemText(tree->FirstChild(root)) == CQuensoFolderView::kToParse)
            m_frame.OnParseFileRoot(root);
    }
}

QList<std::pair<COlmEngine*, QList<TreeItem>>> CSaveRun::CheckedFolders() const
{
    QList<std::pair<COlmEngine*, QList<TreeItem>>> result;
    const CFolderTreeCtrl* tree = m_frame.FolderView()->Tree();
    for (const auto& engine : m_frame.Operations().m_engines) {
        QList<TreeItem> keys;
        for (TreeItem key : std::as_const(engine->m_folderKeys)) {
            // Keys no longer in the tree are skipped, and a key listed twice is taken once.
            if (tree->Contains(key) && tree->IsChecked(key) && !keys.contains(key))
                keys << key;
        }
        // Engines with nothing checked are left out, so an empty result means there is nothing to
        // save.
        if (!keys.isEmpty())
            result.append({engine.get(), keys});
    }
    return result;
}

QString CSaveRun::SummaryText(const CExportCounts& counts)
{
    QString text = counts.m_bStopped ? QStringLiteral("Saving stopped. The items saved so far are kept.")
                                     : QStringLiteral("Saving completed.");
    text += QStringLiteral("\r\nItems saved: %1").arg(counts.m_nSaved);
    if (counts.m_nLeftOut > 0)
        text += QStringLiteral("\r\nItems skipped by the filter: %1").arg(counts.m_nLeftOut);
    if (counts.m_nEmpty > 0)
        text += QStringLiteral("\r\nEmpty items skipped: %1").arg(counts.m_nEmpty);
    if (counts.m_nFailed > 0) {
        text += QStringLiteral("\r\nItems failed: %1").arg(counts.m_nFailed);
        // Only the first kShownReasons reasons are listed under the count; with 8 failures and 8
        // reasons the text shows "Items failed: 8" and then five reason lines.
        for (qsizetype i = 0; i < counts.m_failures.size() && i < kShownReasons; ++i)
            text += QStringLiteral("\r\n  ") + counts.m_failures.at(i);
    }
    return text;
}

std::unique_ptr<CMessageFilterSet> CSaveRun::FilterSetOf(const CSaveChoices& choices)
{
    auto filter = std::make_unique<CMessageFilterSet>();
    // Each text filter copies a mode and its items; "from" becomes the sender filter, "to" the
    // recipients filter, and the date choices become the received filter with parallel start and
    // end lists.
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

void CSaveRun::OnSave()
{
    CArchiveOperations& operations = m_frame.Operations();
    // Saving is refused while another operation is running.
    if (operations.IsBusy()) {
        CMessageBox::Show(&m_frame, CArchiveOperations::kStopFirst);
        return;
    }
    // Each open is an operation of its own; one around them all would refuse every open.
    operations.m_bStop = 0;
    OpenCheckedPendingRoots();
    // If the frame began closing during the opens, the command ends without any message.
    if (m_frame.IsClosing())
        return;
    // The check comes after the opens, because opening a root can add its folders to the tree.
    if (CheckedFolders().isEmpty()) {
        CMessageBox::Show(&m_frame, kSelectFolders);
        return;
    }
    const std::optional<CSaveChoices> choices = m_wizard(&m_frame);
    // An empty optional means the wizard was cancelled.
    if (!choices)
        return;
    Run(*choices);
}

bool CSaveRun::Run(const CSaveChoices& choices)
{
    const SaveTypeOutput* output = FindSaveTypeOutput(choices.m_nSaveType);
    auto runs = CheckedFolders();
    // These refusals return false before anything has been prepared or shown.
    if (output == nullptr || runs.isEmpty())
        return false;
    // Taken before the name filter, this archive's base name names the mbox file for the whole
    // run.
    const QString firstArchive = runs.first().first->m_strArchivePath;
    for (auto& run : runs) {
        QList<TreeItem> kept;
        for (TreeItem key : std::as_const(run.second)) {
            if (FolderPasses(choices, run.first->FolderPathOfTreeItem(key)))
                kept << key;
        }
        run.second = kept;
    }
    // If every folder fails the name filter, no engine runs and the summary reports zero items
    // saved.
    runs.removeIf([](const auto& run) { return run.second.isEmpty(); });
    // Every engine asks the frame's filter for each item it exports.
    m_frame.m_pFilterSet = FilterSetOf(choices);
    using Road = SaveTypeOutput::Road;
    CArchiveOperations& operations = m_frame.Operations();
    // The busy scope lasts until Run returns, on every return path below as well.
    CBusyScope busy(operations);
    operations.m_bStop = 0;

    // Prepared once for the whole run.
    const QString destination = QDir(choices.m_strDestination).absolutePath();
    CMailStore store;
    // A mail store is opened only for the Store output; if that fails, its error is shown and
    // nothing is exported.
    if (output->m_road == Road::Store && !store.Open(destination)) {
        CMessageBox::Show(&m_frame, store.LastError());
        return false;
    }
    CImapClient imap;
    // For IMAP the CA file is optional; the connection and the login each fail with a message of
    // their own.
    if (output->m_road == Road::Imap) {
        if (!choices.m_strImapCaFile.isEmpty())
            imap.SetCaFile(choices.m_strImapCaFile);
        if (!imap.Connect(choices.m_strServer, choices.m_nPort)) {
            CMessageBox::Show(&m_frame, CDlgImapSettings::kConnectFailed);
            return false;
        }
        if (!imap.Login(choices.m_strLogin, choices.m_strPassword)) {
            CMessageBox::Show(&m_frame, CDlgImapSettings::kLoginFailed);
            return false;
        }
    }
    // The Writer, Pdf and Pst outputs all export through the one writer link.
    const bool writer = output->m_road == Road::Writer || output->m_road == Road::Pdf || output->m_road == Road::Pst;
    CPstEngineLink link;
    if (!m_strWriterProgram.isEmpty())
        link.SetProgramPath(m_strWriterProgram);
    // Replies from the linked program reach the frame's OnCopyData together with their number.
    link.SetReplySink([this](quint32 number, const QByteArray& bytes) { m_frame.OnCopyData(number, bytes); });
    // A conversion run opens no store; a PST run opens its own, at the first item.
    if (output->m_road == Road::Writer || output->m_road == Road::Pdf)
        link.Launch();
    InstallPdfMessageBoxes(&m_frame);
    CPdfOutput pdf(CProfile::Current());
    // With several archives each gets a folder of its own, as the numbered names start again.
    const QString mboxPath =
        destination + QLatin1Char('/') + QFileInfo(firstArchive).completeBaseName() + QStringLiteral(".mbox");

    CProcessingDlg* dialog = m_frame.ProcessingDialog();
    dialog->m_bKeepVisible = 1;
    dialog->show();
    CExportCounts total;
    bool notStarted = false;
    for (const auto& [engine, keys] : runs) {
        // The settings are reset for each engine, so nothing from the previous engine's run
        // carries over.
        engine->m_export = CExportSettings();
        ApplySaveTypeOutput(*output, engine->m_export);
        if (output->m_road == Road::Files || writer) {
            QString folder = destination + QLatin1Char('/');
            // With more than one engine, each archive gets a subfolder named after it; for
            // example, destination "/out" and archive "mail.olm" give "/out/mail/".
            if (runs.size() > 1)
                folder += QFileInfo(engine->m_strArchivePath).completeBaseName() + QLatin1Char('/');
            engine->m_export.m_strOutputFolder = folder;
        }
        engine->m_export.m_nPstSplit = choices.m_nSplit;
        engine->m_export.m_strPstNamePrefix = choices.m_strPrefix;
        engine->m_pStatusLabel = dialog->StatusLabel();
        engine->m_pProgressBar = dialog->ProgressTarget();
        // Each engine gets only the output object of the chosen output; the others are set to
        // null.
        engine->m_pImap = output->m_road == Road::Imap ? &imap : nullptr;
        engine->m_pstLink = writer ? &link : nullptr;
        engine->m_pPdfOutput = output->m_road == Road::Pdf ? &pdf : nullptr;
        m_frame.m_pstReplyEngine = engine;
        bool ready = true;
        // If the mbox file cannot be opened, ready is false and the engine counts as not started.
        if (output->m_road == Road::Mbox)
            ready = engine->OpenMboxFile(mboxPath);
        // A store run first gets a folder for the root; then each folder gets one made from the
        // levels of its path.
        if (ready && output->m_road == Road::Store)
            engine->m_strStoreFolder = store.MakeFolder({});
        const bool started = ready && engine->BeginExportRun();
        // If any engine fails to start, the final summary is marked as not started.
        notStarted = notStarted || !started;
        bool going = started;
        for (TreeItem key : keys) {
            if (!going)
                break;
            if (output->m_road == Road::Store)
                engine->m_strStoreFolder = store.MakeFolder(FolderLevels(engine->FolderPathOfTreeItem(key)));
            // The folder loop ends at the first folder whose export returns false.
            going = engine->ExportFolder(key);
        }
        // The run is ended even for an engine that never started.
        engine->EndExportRun();
        const CExportCounts& counts = engine->m_exportCounts;
        total.m_nSaved += counts.m_nSaved;
        total.m_nLeftOut += counts.m_nLeftOut;
        total.m_nEmpty += counts.m_nEmpty;
        // Failures that carry a reason are left out of this count and passed on one by one through
        // AddFailure.
        total.m_nFailed += counts.m_nFailed - int(counts.m_failures.size());
        for (const QString& reason : counts.m_failures)
            total.AddFailure(reason);
        // A run that could not start was not stopped by anyone.
        total.m_bStopped = total.m_bStopped || (started && counts.m_bStopped) || operations.m_bStop != 0;
        // These pointers refer to objects local to this call, so they are cleared before Run
        // returns.
        engine->m_mboxFile.reset();
        engine->m_pImap = nullptr;
        engine->m_pstLink = nullptr;
        engine->m_pPdfOutput = nullptr;
        engine->m_pStatusLabel = nullptr;
        // After a stop or a failed start, the engines that follow are not run.
        if (total.m_bStopped || !started)
            break;
    }
    m_frame.m_pstReplyEngine = nullptr;
    if (writer)
        link.CloseEngine();
    if (output->m_road == Road::Imap)
        imap.Disconnect();
    dialog->m_bKeepVisible = 0;
    dialog->hide();
    m_strLastSummary = SummaryText(total);
    // The replacement only happens when the text says "Saving completed."; a stopped run keeps its
    // stop wording.
    if (notStarted)
        m_strLastSummary.replace(QStringLiteral("Saving completed."), kNotStarted);
    CMessageBox::Show(&m_frame, m_strLastSummary);
    // The return is true even when nothing started or the run was stopped; false comes only from
    // the refusals above.
    return true;
}
