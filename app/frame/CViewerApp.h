#pragma once

#include "CPropertyNameTable.h"
#include "CSysIconList.h"

#include <QApplication>
#include <QString>
#include <QStringList>

#include <memory>

class CMainFrame;
class CProfile;
class CSingleInstanceGuard;

// The application object: refuses a second copy, sets up the profile and the look, makes
// the main frame and sends it straight into the file selection. It also carries the state
// that several dialogs share.
class CViewerApp : public QApplication
{
    Q_OBJECT

public:
    // The guard is made before the application object, as early as the program can.
    CViewerApp(int& argc, char** argv, std::unique_ptr<CSingleInstanceGuard> instanceGuard);
    ~CViewerApp() override;

    static CViewerApp* Instance();

    // Start-up; false ends the program before the event loop runs.
    bool InitInstance();
    // Shut-down: destroys the frame (which closes every archive), removes the work folders the
    // program made, and returns the exit code.
    int ExitInstance();
    // InitInstance, the event loop, ExitInstance.
    int Run();

    void SetInstanceGuard(std::unique_ptr<CSingleInstanceGuard> instanceGuard);

    void AddPropertyName(quint32 tag, int variant, const QString& name);
    void AddNamedPropertyName(quint32 lid, const QString& propertySet, const QString& name, quint32 type,
                              const QString& area);
    // Appends a run of the published tag rows, or every named-property row.
    void AddPropertyNameRows(qsizetype first, qsizetype count);
    void AddNamedPropertyNameRows();

    // True when the machine's processor is a 64-bit one.
    static bool IsWindows64Bit();

    CMainFrame* MainFrame() const { return m_pMainWnd.get(); }
    CProfile* Profile() const { return m_profile.get(); }
    QStringList RecentFiles() const { return m_recentFiles; }

    static constexpr int kRecentFileCount = 4;

    CPropertyNameTable m_propertyNames;
    QString m_strReportTitle;
    QString m_strReportColumn1;
    QString m_strReportColumn2;
    unsigned char m_bSaveAsPst = 0;
    unsigned char m_bSaveToOeStore = 0;
    QString m_strSavePath;
    int m_nOeFolderId = 0;
    int m_nSaveType = 0;
    QString m_strMailService;
    QString m_strImapServer;
    int m_nImapPort = 0;
    CSysIconList m_sysImageList;
    unsigned char m_bIs64BitWindows = 0;

private:
    void InitProfile();

    std::unique_ptr<CSingleInstanceGuard> m_instanceGuard;
    std::unique_ptr<CProfile> m_profile;
    std::unique_ptr<CMainFrame> m_pMainWnd;
    QStringList m_recentFiles;
};
