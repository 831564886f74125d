#pragma once

#include <QString>
#include <QStringList>

class CPdfSpooler;
class CProfile;

// The PDF printer queue: finds Ghostscript and records it in the settings file, checks that the
// queue with its port and driver is intact, installs, repairs and removes it in our spooler, and
// prepares each PDF job (the Ghostscript argument file, the queue as the spooler's default
// printer). Results are 1 for success and 0 for failure (ConfigureGhostscript also -1).
class CPdfPrinterSetup
{
public:
    static constexpr char kPrinterName[] = "Ostrel PS Printer";
    static constexpr char kPortName[] = "DravikPDF:";
    static constexpr char kMonitorName[] = "TreskPort";
    static constexpr char kSection[] = "Ostrel_PS_Printer";
    static constexpr char kConverterName[] = "pspdf";

    // `programFolder` holds the converter program; `pathVariable` is searched for Ghostscript.
    // The profile (may be null) records a failed port creation.
    CPdfPrinterSetup(CPdfSpooler& spooler, CProfile* profile, const QString& programFolder,
                     const QString& pathVariable);

    int ConfigureGhostscript();
    int HasPdfPrinter();
    int IsPdfPrinterConfigured();
    // The port's converter program is there.
    int IsConverterPresent();
    int EnsurePdfPrinter();
    int InstallPdfPrinter();
    int UninstallPdfPrinter();
    int EnsurePortMonitor();
    int AddPdfPort();
    int InstallPdfDriverAndPrinter();
    int PurgePdfQueue();
    int DeletePdfPrinter();
    int DeletePdfDriver();
    int DeletePdfPort();
    int DeletePortMonitor();

    // The run of one PDF job, with its files in the work folder or in one of its job folders.
    int BeginPdfOutput(const QString& targetPdfPath, const QString& jobFolder = {});
    int PreparePdfPrint();
    int WritePdfArgs();
    // Removes the argument file of a job folder once its job is over.
    static void EndPdfJob(const QString& jobFolder = {});

    // The text of one of the spooler's error codes.
    static QString GetSystemErrorText(int code);
    // The "GsLib" value for Ghostscript's library folders: -I"A";"B"; (empty for none).
    static QString GsLibValue(const QStringList& folders);

    // Encryption of the PDF; a host that offers it sets these between BeginPdfOutput and
    // PreparePdfPrint.
    int m_nEncrypt = 0;
    QString m_strPermissions;
    QString m_strOwnerPassword;
    QString m_strUserPassword;

private:
    void RecordFailedPortCreation();

    CPdfSpooler& m_spooler;
    CProfile* m_pProfile;
    QString m_strProgramFolder;
    QString m_strPathVariable;
    QString m_strTargetPath;
    QString m_strJobFolder;
    QString m_strOutputPath;
    QString m_strPaper;
    QString m_strMonitorLibrary;
    QString m_strMonitorNameToDelete;
};
