/*
 * Drives the application object through start-up, refusal of a second instance, the lock held by
 * the real program, and whole user sessions that open and close an archive. All tests share the
 * one CViewerApp::Instance() and its property-name table, so the first test depends on no other
 * start-up having run before it. Each test installs its own CSingleInstanceGuard over a temporary
 * lock folder before InitInstance or Run. RunSession answers the file wizard through
 * WhenModalShown and closes the frame from a polling timer. TreeBelow turns a folder into a
 * string, so anything a session leaves behind shows up as a changed string.
 */
#include "CViewerApp.h"
#include "CArchiveOperations.h"
#include "CHistoryCombo.h"
#include "CMainFrame.h"
#include "CMessageBox.h"
#include "CMirelPropSheet.h"
#include "CMirelSelectEDBFileDlg.h"
#include "CProfile.h"
#include "CSingleInstanceGuard.h"
#include "CWindowMessageEvent.h"
#include "OlmFixtureBuilder.h"
#include "ProductInfo.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestWait.h"
#include "WhenModalShown.h"
#include "WindowMessages.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// Records the window messages that reach an object, letting them through.
class MessageRecorder : public QObject
{
public:
    // Message codes in arrival order, duplicates kept.
    QList<unsigned> messages;

protected:
    // Only CWindowMessageEvent instances are recorded; returning the base filter's result lets
    // each event go on to the watched object, so the frame still handles what is recorded.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == CWindowMessageEvent::EventType())
            messages.append(static_cast<CWindowMessageEvent*>(event)->Message());
        return QObject::eventFilter(watched, event);
    }
};

// Compares entry index of the table with TagRows row: the id must be the row's tag shifted right
// by 16 bits, its upper half, and the name must match as is; the "entry" text names the failing
// index.
void ExpectTagEntry(const CPropertyNameTable& table, qsizetype index, qsizetype row)
{
    const auto& rows = CPropertyNameTable::TagRows();
    EXPECT_EQ(table.Id(index), rows.at(row).tag >> 16) << "entry " << index;
    EXPECT_EQ(table.Name(index), rows.at(row).name) << "entry " << index;
}

// Every path below a folder, relative to it, sorted and joined by "|".
std::string TreeBelow(const QString& folder)
{
    QStringList paths;
    // Hidden and system entries are included and dot entries excluded, so a dot-file left by a
    // session also changes the result; Subdirectories walks the whole tree.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(QDir(folder).relativeFilePath(it.next()));
    // Sorting makes the string independent of the iterator's order, e.g. a folder holding only
    // TempBkp/keep.txt gives "TempBkp|TempBkp/keep.txt".
    paths.sort();
    return paths.join(QLatin1Char('|')).toStdString();
}

// One run of the program as a user has it: the wizard opens the archive (below the temporary
// folder given, or the wizard's own), and once it is open the window is closed with Yes.
// Returns the work folder the archive was opened in.
QString RunSession(CViewerApp* app, const QString& archive, const QString& tempFolder = QString())
{
    // The lock lives in a folder of its own, removed on return, so each session's guard starts
    // with no other holder.
    QTemporaryDir locks;
    app->SetInstanceGuard(std::make_unique<CSingleInstanceGuard>(locks.path(), ProductInfo::InstanceLockName()));
    // Registered before Run so the handler fires once the wizard shows as a modal; a non-empty
    // tempFolder replaces the wizard's default temp path, and processEvents between Next and
    // Finish handles what Next set off before Finish is clicked.
    WhenModalShown<CMirelPropSheet>([archive, tempFolder](CMirelPropSheet* sheet) {
        auto* page = qobject_cast<CMirelSelectEDBFileDlg*>(sheet->page(0));
        page->m_cmbOlmPath->setEditText(archive);
        if (!tempFolder.isEmpty())
            page->m_cmbTempPath->setEditText(tempFolder);
        sheet->button(QWizard::NextButton)->click();
        QCoreApplication::processEvents();
        sheet->button(QWizard::FinishButton)->click();
    });
    QString workFolder;
    QObject session;
    auto* closer = new QTimer(&session);
    // Polls every 10 ms and closes only once an archive is open: the frame exists, no operation is
    // busy, at least one engine is loaded and no modal is up, so the close does not land on the
    // wizard or a message box.
    QObject::connect(closer, &QTimer::timeout, &session, [app, closer, &workFolder] {
        CMainFrame* frame = app->MainFrame();
        if (frame == nullptr || frame->Operations().IsBusy() || frame->Operations().m_engines.empty() ||
            QApplication::activeModalWidget() != nullptr)
            return;
        closer->stop();
        workFolder = frame->Operations().m_strWorkFolder;
        // The close confirmation is answered Yes in advance, so the close goes through and Run's
        // loop ends.
        CMessageBox::SetNextAnswer(CMessageBox::Answer::Yes);
        frame->close();
    });
    closer->start(10);
    // If the session never reaches the close, the loop exits with 99 after kHangMs and the check
    // on Run's result fails instead of the test hanging.
    QTimer::singleShot(TestWait::kHangMs, &session, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(app->Run(), 0);
    app->SetInstanceGuard(nullptr); // before its folder goes
    return workFolder;
}

} // namespace

// Runs first: the table must not have been touched by another start-up yet.
TEST(CViewerApp, FillsThePropertyNameTableInThreePlacesAndRefusesASecondInstance)
{
    CViewerApp* app = CViewerApp::Instance();
    ASSERT_NE(app, nullptr);
    const CPropertyNameTable& table = app->m_propertyNames;
    // 3924 tag rows and 813 named rows in all; the start-up before this test has put 1906 entries
    // in the table, starting at tag row 0 with id 0x0001.
    ASSERT_EQ(CPropertyNameTable::TagRows().size(), 3924);
    ASSERT_EQ(CPropertyNameTable::NamedRows().size(), 813);
    ASSERT_EQ(table.Count(), 1906);
    EXPECT_EQ(table.Id(0), 0x0001u);
    EXPECT_EQ(table.Name(0), QStringLiteral("PR_ACKNOWLEDGEMENT_MODE"));
    ExpectTagEntry(table, 1905, 1905);

    // Both guards use the same lock name in the same folder and `running` takes it first, so the
    // app's guard sees another instance: InitInstance fails with one message box and no frame.
    QTemporaryDir locks;
    CSingleInstanceGuard running(locks.path(), ProductInfo::InstanceLockName());
    app->SetInstanceGuard(std::make_unique<CSingleInstanceGuard>(locks.path(), ProductInfo::InstanceLockName()));
    CMessageBox::ClearShownTexts();
    EXPECT_FALSE(app->InitInstance());
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList{QStringLiteral("Another instance of program is running")});
    EXPECT_EQ(app->MainFrame(), nullptr);
    EXPECT_EQ(QApplication::applicationDisplayName(), ProductInfo::DisplayNameOfRunningCopy());
    // The table's second share is appended before the instance check.
    ASSERT_EQ(table.Count(), 3821);
    // 1906 + 1915 = 3821: the second share is tag rows 1906 to 3820, appended in order.
    ExpectTagEntry(table, 1906, 1906);
    ExpectTagEntry(table, 3820, 3820);

    {
        // Building a frame adds the last share: the remaining 103 tag rows (3821 to 3923), then
        // all 813 named rows, 3924 + 813 = 4737, so the named rows take indexes 3924 to 4736.
        CMainFrame frame;
        ASSERT_EQ(table.Count(), 4737);
        ExpectTagEntry(table, 3821, 3821);
        ExpectTagEntry(table, 3923, 3923);
        EXPECT_EQ(table.Id(3924), 0x0001u);
        EXPECT_EQ(table.Name(3924), QStringLiteral("LID_ATTENDEE_CRITICAL_CHANGE"));
        EXPECT_EQ(table.Id(4736), 0x9000u);
        EXPECT_EQ(table.Name(4736), QStringLiteral("dispidCategories"));
    }
}

TEST(CViewerApp, StartsMaximisedInTheFileSelection)
{
    CViewerApp* app = CViewerApp::Instance();
    QTemporaryDir locks;
    app->SetInstanceGuard(std::make_unique<CSingleInstanceGuard>(locks.path(), ProductInfo::InstanceLockName()));
    // A fresh lock folder lets this start-up pass the instance check that failed in the previous
    // test.
    ASSERT_TRUE(app->InitInstance());
    CMainFrame* frame = app->MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(frame->windowTitle(), ProductInfo::ProductName());
    EXPECT_EQ(QApplication::applicationName(), ProductInfo::ProductName());
    // 1 on a build with 8-byte pointers, 0 otherwise.
    EXPECT_EQ(app->m_bIs64BitWindows, sizeof(void*) == 8 ? 1 : 0);

    // The start-up request is queued, and the frame has a handler for it: the file-selection
    // wizard, cancelled here.
    MessageRecorder recorder;
    // Installed after InitInstance but before any event is processed, so the recorder still sees
    // the queued WM_OPEN_SELECT_FILE.
    frame->installEventFilter(&recorder);
    bool wizardShown = false;
    WhenModalShown<CMirelPropSheet>([&wizardShown](CMirelPropSheet* sheet) {
        wizardShown = true;
        sheet->reject();
    });
    QCoreApplication::processEvents();
    EXPECT_TRUE(wizardShown);
    EXPECT_TRUE(recorder.messages.contains(WM_OPEN_SELECT_FILE));

    // The profile lives under the user's configuration folder and holds the look applied.
    ASSERT_NE(app->Profile(), nullptr);
    EXPECT_TRUE(app->Profile()->FilePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    // The default 0 comes back for a missing key, so the check fails if start-up did not store the
    // look in the profile.
    EXPECT_EQ(app->Profile()->GetProfileInt(QStringLiteral("Settings"), QStringLiteral("ApplicationLook"), 0), 32839);

    frame->removeEventFilter(&recorder);
    // ExitInstance removes the frame: afterwards neither the app nor the global pointer refers to
    // one.
    app->ExitInstance();
    EXPECT_EQ(app->MainFrame(), nullptr);
    EXPECT_EQ(g_pMainFrame, nullptr);
}

TEST(CViewerApp, TheRunningProgramHoldsTheInstanceLock)
{
    // The built program runs as its own process with private runtime and configuration folders and
    // the offscreen platform, so its lock cannot meet that of another run.
    QTemporaryDir dir;
    const QString runtime = TestEnvironment::MakePrivateFolder(dir.filePath(QStringLiteral("runtime")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       TestEnvironment::MakePrivateFolder(dir.filePath(QStringLiteral("config"))));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess first;
    first.setProcessEnvironment(environment);
    // A file name on the command line is ignored.
    first.start(QStringLiteral(OLM_VIEWER_PATH), {dir.filePath(QStringLiteral("archive.olm"))});
    ASSERT_TRUE(first.waitForStarted(TestWait::kHangMs));
    // The lock file is the runtime folder, "/", the lock name and ".lock"; once it exists the
    // program has taken the lock.
    const QString lockFile = runtime + QLatin1Char('/') + ProductInfo::InstanceLockName() + QStringLiteral(".lock");
    ASSERT_TRUE(TestWait::Until([&lockFile] { return QFileInfo::exists(lockFile); }));

    // A guard opened while the program runs must report another instance, and the process is
    // checked to be still running, so the lock belongs to a live process.
    CSingleInstanceGuard second(runtime, ProductInfo::InstanceLockName());
    EXPECT_TRUE(second.AnotherInstanceRunning());
    EXPECT_EQ(first.state(), QProcess::Running);
    // Killed and reaped so the process does not outlive the test.
    first.kill();
    first.waitForFinished(TestWait::kHangMs);
}

TEST(CViewerApp, SessionsLeaveNoWorkFolderBehind)
{
    CViewerApp* app = CViewerApp::Instance();
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.olm"));
    // One generated archive on disk, opened by every session below.
    ASSERT_TRUE(OlmFixtureBuilder().WriteTo(archive));
    CMessageBox::ClearShownTexts();

    // The wizard's own temporary folder: each session opens in "TempBkp/" again and leaves the
    // folder as it found it.
    const QString temp = GetTempFolderPath();
    // Snapshot of the wizard's default temp folder before any session; each session is compared
    // with it.
    const std::string before = TreeBelow(temp);
    for (int session = 1; session <= 2; ++session) {
        // With no tempFolder given, the work folder is the default temp folder plus "TempBkp/"; a
        // second run shows the first left nothing that moves the work folder elsewhere.
        EXPECT_EQ(RunSession(app, archive).toStdString(), QString(temp + QStringLiteral("TempBkp/")).toStdString())
            << "session " << session;
        EXPECT_EQ(TreeBelow(temp), before) << "session " << session;
    }

    // A temporary folder whose "TempBkp/" held a file before: only the session's own
    // sub-folder goes.
    const QString held = dir.filePath(QStringLiteral("held"));
    ASSERT_TRUE(QDir().mkpath(held + QStringLiteral("/TempBkp")));
    QFile kept(held + QStringLiteral("/TempBkp/keep.txt"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    // Because TempBkp/ already held a file, the session works in the sub-folder "((0))/" below it,
    // and only that sub-folder is removed afterwards.
    EXPECT_EQ(RunSession(app, archive, held).toStdString(),
              QString(held + QStringLiteral("/TempBkp/((0))/")).toStdString());
    EXPECT_EQ(TreeBelow(held), "TempBkp|TempBkp/keep.txt");
    // The closes went through the confirmation box, recorded as shown.
    EXPECT_TRUE(
        CMessageBox::ShownTexts().contains(QStringLiteral("Are you sure, you want to close this application ?")));
}
