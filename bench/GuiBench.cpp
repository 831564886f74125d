// olm-gui-bench: the main window's share of opening and listing, measured through the frame
// on a virtual screen, to set beside olm-bench's engine figures on the same archives.
//   olm-gui-bench open ARCHIVE          opens the archive as Select File does, until the tree is filled
//   olm-gui-bench list ARCHIVE LABELS   opens it, then lists the folder (labels below the root joined
//                                       by "/", such as Local/Inbox) into the message grid
//   olm-gui-bench write-folder OUT N    writes an archive whose Local Inbox holds N mails
//   olm-gui-bench find ARCHIVE WORD     opens it, then runs the Find dialog over every folder with
//                                       the word in "Subject :", to the summary
//   olm-gui-bench report ARCHIVE MODE   opens it, then runs analysis report MODE (1-4) over every folder
#include "CAnalysePage.h"
#include "CArchiveOperations.h"
#include "CFindMessageDlg.h"
#include "CFolderTreeCtrl.h"
#include "CItemReportCtrl.h"
#include "CMainFrame.h"
#include "CMessageBox.h"
#include "COlmEngine.h"
#include "CProfile.h"
#include "CQuensoFolderView.h"
#include "CQuensoListView.h"
#include "CWindowMessageEvent.h"
#include "OlmFixtureBuilder.h"
#include "WindowMessages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <memory>

namespace {

// Exit code 2 marks wrong arguments, apart from 1 for a failed run.
int Usage()
{
    std::fprintf(stderr, "usage: olm-gui-bench open ARCHIVE | list ARCHIVE LABELS | write-folder OUT N | "
                         "find ARCHIVE WORD | report ARCHIVE MODE\n");
    return 2;
}

// Counts every item below item, at any depth, without item itself: a root holding Local, which
// holds Inbox and Sent, gives 3.
int CountItems(const CFolderTreeCtrl& tree, TreeItem item)
{
    int count = 0;
    for (TreeItem child = tree.FirstChild(item); child != 0; child = tree.NextSibling(child))
        count += 1 + CountItems(tree, child);
    return count;
}

// Walks the labels one level at a time and takes the first child whose text equals the label
// exactly, case included. It returns 0 as soon as a level has no match, so Local/Inbox needs a
// child Local of root that holds a child Inbox.
TreeItem FolderOf(const CFolderTreeCtrl& tree, TreeItem root, const QString& labels)
{
    TreeItem item = root;
    for (const QString& label : labels.split(QLatin1Char('/'))) {
        TreeItem child = tree.FirstChild(item);
        while (child != 0 && tree.ItemText(child) != label)
            child = tree.NextSibling(child);
        if (child == 0)
            return 0;
        item = child;
    }
    return item;
}

// A shown frame with its own profile and work folder, as the program has after start-up.
class BenchFrame
{
public:
    // m_dir is declared before m_profile, so the temporary folder exists when the profile path is
    // made from it.
    BenchFrame() : m_profile(m_dir.filePath(QStringLiteral("profile.ini")))
    {
        // The profile is made current before the frame is created, so the frame works against it.
        CProfile::SetCurrent(&m_profile);
        m_frame = std::make_unique<CMainFrame>();
        m_frame->OnCreate();
        m_frame->resize(1400, 900);
        m_frame->show();
        // One event pass lets the show and first layout finish before any timing starts.
        QCoreApplication::processEvents();
    }
    ~BenchFrame()
    {
        // The frame goes first so its teardown still has the current profile, and the profile is
        // unset before the members that hold it are destroyed.
        m_frame.reset();
        CProfile::SetCurrent(nullptr);
    }

    // Seconds from the hand-over of the chosen archive to the painted, filled tree.
    double Open(const QString& path)
    {
        CArchiveSelection selection;
        selection.m_strOlmPath = path;
        // The work folder is derived from the temporary folder's path.
        selection.m_strWorkFolder = CArchiveOperations::MakeBackupWorkFolder(m_dir.path());
        QElapsedTimer timer;
        timer.start();
        m_frame->OpenChosenArchives(selection);
        // The timed span is the hand-over plus one event pass.
        QCoreApplication::processEvents();
        return double(timer.nsecsElapsed()) / 1e9;
    }

    CMainFrame& Frame() { return *m_frame; }
    CFolderTreeCtrl& Tree() { return *m_frame->FolderView()->Tree(); }

private:
    QTemporaryDir m_dir;
    CProfile m_profile;
    std::unique_ptr<CMainFrame> m_frame;
};

int RunOpen(const QStringList& args)
{
    if (args.size() != 1)
        return Usage();
    BenchFrame bench;
    const double seconds = bench.Open(args[0]);
    const TreeItem root = bench.Tree().FirstChild(0);
    // No top-level tree item or no engine means the archive did not open.
    if (root == 0 || bench.Frame().Operations().m_engines.empty()) {
        std::fprintf(stderr, "olm-gui-bench: cannot open %s\n", qPrintable(args[0]));
        return 1;
    }
    // The figures come from the first engine only.
    const COlmEngine& engine = *bench.Frame().Operations().m_engines.front();
    qint64 entries = 0;
    for (qsizetype i = 0; i < engine.m_folderIndex.Count(); ++i)
        entries += engine.m_folderIndex.At(i).Count();
    // tree_items counts below the root, so the root itself is not included.
    std::printf("{\"archive\":\"%s\", \"local_headers\":%lld, \"indexed_entries\":%lld, \"tree_items\":%d, "
                "\"open_s\":%.3f}\n",
                qPrintable(args[0]), static_cast<long long>(engine.m_localHeaderOffsets.size()),
                static_cast<long long>(entries), CountItems(bench.Tree(), root), seconds);
    return 0;
}

int RunList(const QStringList& args)
{
    if (args.size() != 2)
        return Usage();
    BenchFrame bench;
    const double openSeconds = bench.Open(args[0]);
    // Labels are looked up under the first top-level item, so they start below the root.
    const TreeItem folder = FolderOf(bench.Tree(), bench.Tree().FirstChild(0), args[1]);
    if (folder == 0) {
        std::fprintf(stderr, "olm-gui-bench: no folder %s\n", qPrintable(args[1]));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    // The timed span is the message send and one event pass, and rows are read from the grid after
    // it.
    SendWindowMessage(&bench.Frame(), WM_LIST_FOLDER, folder);
    QCoreApplication::processEvents();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const int rows = bench.Frame().ListView()->Grid()->GetRowCount();
    std::printf("{\"folder\":\"%s\", \"rows\":%d, \"open_s\":%.3f, \"list_s\":%.3f, \"rows_per_s\":%.0f}\n",
                qPrintable(args[1]), rows, openSeconds, seconds, seconds > 0 ? rows / seconds : 0.0);
    return 0;
}

// Every folder of every archive checked, as a user does by checking the roots.
void CheckEveryFolder(CFindMessageDlg& dialog)
{
    for (int i = 0; i < dialog.MirrorTree()->topLevelItemCount(); ++i)
        dialog.MirrorTree()->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

int RunFind(const QStringList& args)
{
    if (args.size() != 2)
        return Usage();
    BenchFrame bench;
    const double openSeconds = bench.Open(args[0]);
    CFindMessageDlg dialog(bench.Frame().Operations());
    dialog.show();
    CheckEveryFolder(dialog);
    // The subject field is found by its object name.
    dialog.findChild<QLineEdit*>(QStringLiteral("m_subject"))->setText(args[1]);
    // Clearing the record first leaves only the boxes shown by this search. The last one is
    // printed as the summary, or empty text when none was shown, since value(-1) gives a default.
    CMessageBox::ClearShownTexts();
    QElapsedTimer timer;
    timer.start();
    // Only OnFindNow is timed, and no event pass follows it.
    dialog.OnFindNow();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const int rows = dialog.ResultGrid()->Model()->GetRowCount();
    const QStringList shown = CMessageBox::ShownTexts();
    // Here the count starts from item 0, so unlike open it includes the top-level items.
    std::printf("{\"word\":\"%s\", \"tree_items\":%d, \"hits\":%d, \"open_s\":%.3f, \"find_s\":%.3f, "
                "\"summary\":\"%s\"}\n",
                qPrintable(args[1]), CountItems(bench.Tree(), 0), rows, openSeconds, seconds,
                qPrintable(shown.value(shown.size() - 1)));
    return 0;
}

int RunReport(const QStringList& args)
{
    bool ok = false;
    // ok stays false unless there are exactly two arguments, so a missing mode falls to the usage.
    const int mode = args.size() == 2 ? args[1].toInt(&ok) : 0;
    if (!ok || mode < ReportModeItemTypes || mode > ReportModeInteraction)
        return Usage();
    BenchFrame bench;
    const double openSeconds = bench.Open(args[0]);
    // The dialog is built for the report with the mode and its three captions.
    CFindMessageDlg dialog(bench.Frame().Operations(),
                           {mode, QStringLiteral("Report"), QStringLiteral("Key"), QStringLiteral("Count")});
    dialog.show();
    CheckEveryFolder(dialog);
    QElapsedTimer timer;
    timer.start();
    dialog.AnalysePage()->OnAnalyse();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    int counted = 0;
    // counted is the sum of every statistic the report gathered, while rows is the grid's row
    // count.
    for (int count : dialog.Criteria().m_statCounts)
        counted += count;
    std::printf("{\"mode\":%d, \"rows\":%d, \"counted\":%d, \"open_s\":%.3f, \"report_s\":%.3f}\n", mode,
                dialog.AnalysePage()->Grid()->Model()->GetRowCount(), counted, openSeconds, seconds);
    return 0;
}

int RunWriteFolder(const QStringList& args)
{
    bool ok = false;
    const int count = args.size() == 2 ? args[1].toInt(&ok) : 0;
    if (!ok || count <= 0)
        return Usage();
    QFile out(args[0]);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    OlmZipWriter writer(out, OlmZipOptions{});
    const QString folder = QStringLiteral("Local/com.microsoft.__Messages/Inbox/");
    // Directory entries for Local/ and the inbox are written before any mail.
    bool written = writer.AddDirectory(QStringLiteral("Local/")) && writer.AddDirectory(folder);
    // Writing stops at the first failed entry, and Finish runs only when all entries succeeded.
    for (int i = 0; i < count && written; ++i) {
        OlmItemXml::Mail mail = OlmFixtureBuilder::MailFor(i);
        // Attachments are cleared from each fixture mail before its XML is made.
        mail.attachments.clear();
        written = writer.AddFile(folder + QStringLiteral("message_%1.xml").arg(i), OlmItemXml::MailXml(mail));
    }
    written = written && writer.Finish();
    // The size is printed even on failure, and the exit code is then 1.
    std::printf("{\"archive\":\"%s\", \"mails\":%d, \"bytes\":%lld}\n", qPrintable(args[0]), count,
                static_cast<long long>(writer.Layout().size));
    return written ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is set before QApplication is built, since it is read at
    // construction, and a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CMessageBox::SetTestMode(true);
    // The program name is dropped and the first argument is taken as the command.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return Usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("open"))
        return RunOpen(args);
    if (command == QLatin1String("list"))
        return RunList(args);
    if (command == QLatin1String("write-folder"))
        return RunWriteFolder(args);
    if (command == QLatin1String("find"))
        return RunFind(args);
    if (command == QLatin1String("report"))
        return RunReport(args);
    return Usage();
}
