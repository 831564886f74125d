/*
 * Runs the application's start-up and shut-down. The constructor appends the first share of
 * property-name rows, and InitInstance appends the next share before anything else. InitInstance
 * then stops a second copy, sets up the profile and the application's names and icon, makes the
 * frame, shows it maximized and posts the message that opens the file selection. Run places the
 * event loop between InitInstance and ExitInstance. ExitInstance destroys the frame before it
 * removes the work folders.
 */
#include "CViewerApp.h"

#include "BackupWorkFolder.h"
#include "CMainFrame.h"
#include "CMessageBox.h"
#include "CProfile.h"
#include "CResourceIcons.h"
#include "CSingleInstanceGuard.h"
#include "CWindowMessageEvent.h"
#include "ProductInfo.h"
#include "WindowMessages.h"

#include <QSysInfo>

CViewerApp::CViewerApp(int& argc, char** argv, std::unique_ptr<CSingleInstanceGuard> instanceGuard)
    : QApplication(argc, argv), m_instanceGuard(std::move(instanceGuard))
{
    // Appends rows 0 to kAppObjectShare - 1; InitInstance continues from kAppObjectShare, so the
    // names end up in table order.
    AddPropertyNameRows(0, CPropertyNameTable::kAppObjectShare);
}

CViewerApp::~CViewerApp()
{
    // Windows go before the application object.
    m_pMainWnd.reset();
}

CViewerApp* CViewerApp::Instance()
{
    return qobject_cast<CViewerApp*>(QCoreApplication::instance());
}

void CViewerApp::SetInstanceGuard(std::unique_ptr<CSingleInstanceGuard> instanceGuard)
{
    m_instanceGuard = std::move(instanceGuard);
}

bool CViewerApp::InitInstance()
{
    AddPropertyNameRows(CPropertyNameTable::kAppObjectShare, CPropertyNameTable::kInitInstanceShare);

    // Without a guard, no check for another copy is made.
    if (m_instanceGuard != nullptr && m_instanceGuard->AnotherInstanceRunning()) {
        setApplicationDisplayName(ProductInfo::DisplayNameOfRunningCopy());
        CMessageBox::Show(nullptr, QStringLiteral("Another instance of program is running"));
        return false;
    }

    m_bIs64BitWindows = IsWindows64Bit() ? 1 : 0;
    InitProfile();
    setApplicationName(ProductInfo::ProductName());
    setApplicationDisplayName(ProductInfo::ProductName());
    setApplicationVersion(ProductInfo::Version());
    setWindowIcon(CResourceIcons::Application());
    // Reads from the profile, so InitProfile must have run first.
    m_recentFiles = m_profile->RecentFileList(kRecentFileCount);

    // The command line is not read: every run starts in the file selection.
    auto frame = std::make_unique<CMainFrame>();
    // On -1 the new frame is destroyed here and m_pMainWnd stays empty; Run then calls
    // ExitInstance and returns 1.
    if (frame->OnCreate() == -1)
        return false;
    m_pMainWnd = std::move(frame);
    m_pMainWnd->showMaximized();
    // The message is posted, not sent, so it is handled only after exec starts the event loop and
    // the window is shown.
    PostWindowMessage(m_pMainWnd.get(), WM_OPEN_SELECT_FILE);
    return true;
}

int CViewerApp::ExitInstance()
{
    m_pMainWnd.reset();
    // The closed archives left their work folders behind, emptied; they go with the program.
    RemoveMadeBackupWorkFolders();
    return 0;
}

int CViewerApp::Run()
{
    if (!InitInstance()) {
        ExitInstance();
        return 1;
    }
    // A non-zero result from the event loop wins; otherwise the result of ExitInstance, which is
    // 0, is returned.
    const int result = exec();
    const int exitResult = ExitInstance();
    return result != 0 ? result : exitResult;
}

// The profile is named by the application title, as it is set before the product name.
void CViewerApp::InitProfile()
{
    setOrganizationName(ProductInfo::ProfileOrganization());
    m_profile = std::make_unique<CProfile>(
        CProfile::DefaultFilePath(ProductInfo::ProfileOrganization(), ProductInfo::ApplicationTitle()));
    CProfile::SetCurrent(m_profile.get());
}

void CViewerApp::AddPropertyName(quint32 tag, int /*variant*/, const QString& name)
{
    // Only the upper 16 bits of the tag are kept, so 0x0037001F is stored under 0x0037.
    m_propertyNames.Append(tag >> 16, name);
}

void CViewerApp::AddNamedPropertyName(quint32 lid, const QString& /*propertySet*/, const QString& name,
                                      quint32 /*type*/, const QString& /*area*/)
{
    m_propertyNames.Append(lid, name);
}

void CViewerApp::AddPropertyNameRows(qsizetype first, qsizetype count)
{
    const auto& rows = CPropertyNameTable::TagRows();
    // The loop also stops at the table's end, so a count that runs past it is clipped: with first
    // 10, count 5 and 12 rows, only rows 10 and 11 are added.
    for (qsizetype i = first; i < first + count && i < rows.size(); ++i)
        AddPropertyName(rows.at(i).tag, rows.at(i).variant, rows.at(i).name);
}

void CViewerApp::AddNamedPropertyNameRows()
{
    for (const auto& row : CPropertyNameTable::NamedRows())
        AddNamedPropertyName(row.lid, row.propertySet, row.name, row.type, row.area);
}

bool CViewerApp::IsWindows64Bit()
{
    // Any architecture name that contains "64", such as "x86_64" or "arm64", counts as 64-bit;
    // "i386" does not.
    return QSysInfo::currentCpuArchitecture().contains(QLatin1String("64"));
}
