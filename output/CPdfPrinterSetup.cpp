/*
 * Prepares the PDF print queue in this program's own spooler and writes the Ghostscript argument
 * file for each item. ConfigureGhostscript records the Ghostscript program and library folders it
 * finds in the settings file. EnsurePdfPrinter checks that the printer, port and settings are in
 * place; when they are not, it uninstalls and reinstalls them in the order monitor, port, driver
 * and printer, then port settings. For each item, BeginPdfOutput stores the target and job folder,
 * and PreparePdfPrint then writes that folder's argument file, which EndPdfJob removes. Most
 * methods return 1 on success and 0 on failure.
 */
#include "CPdfPrinterSetup.h"

#include "CGhostscriptLocator.h"
#include "CIniFile.h"
#include "CIniKey.h"
#include "CIniSection.h"
#include "CPdfSpooler.h"
#include "CProfile.h"
#include "PdfLogging.h"
#include "PdfPaths.h"
#include "UserMessage.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSaveFile>

namespace {

const QLatin1String kGsPath("GsPath");
const QLatin1String kGsLib("GsLib");

// The PostScript printer description of the queue's driver: a plain colour A4 PostScript
// printer, enough for the jobs our HTML printer sends.
const char kPrinterDescription[] = "*PPD-Adobe: \"4.3\"\n"
                                   "*FormatVersion: \"4.3\"\n"
                                   "*LanguageVersion: English\n"
                                   "*ModelName: \"Ostrel PS Printer\"\n"
                                   "*NickName: \"Ostrel PS Printer\"\n"
                                   "*ColorDevice: True\n"
                                   "*DefaultPageSize: A4\n"
                                   "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n";

QString Latin(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

CPdfPrinterSetup::CPdfPrinterSetup(CPdfSpooler& spooler, CProfile* profile, const QString& programFolder,
                                   const QString& pathVariable)
    : m_spooler(spooler), m_pProfile(profile), m_strProgramFolder(programFolder), m_strPathVariable(pathVariable)
{
}

// Builds the quoted form that CPdfConverterArgs::LibraryArgument reads back: {"/gs/lib",
// "/gs/fonts"} gives -I"/gs/lib";"/gs/fonts";, and no folders give an empty text, which leaves
// GsLib unwritten.
QString CPdfPrinterSetup::GsLibValue(const QStringList& folders)
{
    if (folders.isEmpty())
        return {};
    QString value = QStringLiteral("-I");
    for (const QString& folder : folders)
        value += QLatin1Char('"') + folder + QLatin1String("\";");
    return value;
}

// Returns 1 when the settings hold the Ghostscript found, 0 when none is found on the path
// variable, and -1 when the settings file cannot be opened, made or saved.
int CPdfPrinterSetup::ConfigureGhostscript()
{
    const std::optional<CGhostscriptInstall> gs = CGhostscriptLocator::FindFirst(m_strPathVariable);
    if (!gs)
        return 0;
    const QString configPath = GetPdfConfigPath();
    CIniFile ini;
    // A first use has no settings file yet: it is made here with its keys.
    const bool exists = !configPath.isEmpty() && QFileInfo::exists(configPath);
    if (exists && !ini.OpenReadWrite(configPath)) {
        ShowUserMessage(QStringLiteral("Cannot read configuration file."), UserMessageIcon::Error);
        return -1;
    }
    if (exists) {
        const CIniSection* section = ini.FindSection(Latin(kSection));
        // Only GsPath is compared; when it matches, GsLib is left as stored.
        if (section && section->GetValue(kGsPath) == gs->program)
            return 1;
    } else if (configPath.isEmpty() || !ini.Create(configPath)) {
        ShowUserMessage(QStringLiteral("Cannot create configuration file."), UserMessageIcon::Error);
        return -1;
    }
    // This is reached for a new file or a changed Ghostscript; the two keys are updated in place
    // and other keys in the section are kept.
    CIniSection* section = ini.GetOrAddSection(Latin(kSection));
    section->GetOrAddKey(kGsPath)->SetValue(gs->program);
    const QString gsLib = GsLibValue(gs->libraryFolders);
    if (!gsLib.isEmpty())
        section->GetOrAddKey(kGsLib)->SetValue(gsLib);
    // Save writes to the path opened or created above.
    if (!ini.Save()) {
        ShowUserMessage(QStringLiteral("Cannot create configuration file."), UserMessageIcon::Error);
        return -1;
    }
    return 1;
}

int CPdfPrinterSetup::HasPdfPrinter()
{
    const int error = m_spooler.OpenPrinter(Latin(kPrinterName));
    // An access-denied answer counts as the printer being present, just like success.
    if (error == CPdfSpooler::kSuccess || error == CPdfSpooler::kErrorAccessDenied)
        return 1;
    if (error == CPdfSpooler::kErrorRpcUnavailable)
        ShowUserMessage(QStringLiteral("Check \"Print Spooler\" service status. Start the service if its not running "
                                       "and try again."),
                        UserMessageIcon::Warning);
    return 0;
}

int CPdfPrinterSetup::IsPdfPrinterConfigured()
{
    CIniFile ini;
    if (!ini.OpenRead(GetPdfConfigPath()))
        return 0;
    const CIniSection* section = ini.FindSection(Latin(kSection));
    if (!section)
        return 0;
    const QString gsPath = section->GetValue(kGsPath);
    // The stored Ghostscript must still exist on disk.
    if (gsPath.isEmpty() || !QFileInfo::exists(gsPath))
        return 0;
    const int error = m_spooler.OpenPortSettings(Latin(kPortName));
    // Access denied on the port settings is taken as configured, without checking the converter.
    if (error == CPdfSpooler::kErrorAccessDenied)
        return 1;
    // A converter that was moved or removed since the queue was installed would fail every job.
    return error == CPdfSpooler::kSuccess && IsConverterPresent() ? 1 : 0;
}

int CPdfPrinterSetup::IsConverterPresent()
{
    // The converter is the Command value held in the port settings, as InstallPdfDriverAndPrinter
    // wrote it.
    const QString command = m_spooler.PortSettings(Latin(kPortName)).value(QLatin1String("Command")).toString();
    const QFileInfo converter(command);
    return !command.isEmpty() && converter.isFile() && converter.isExecutable() ? 1 : 0;
}

int CPdfPrinterSetup::EnsurePdfPrinter()
{
    // A missing printer is installed directly, with nothing removed first.
    if (!HasPdfPrinter())
        return InstallPdfPrinter();
    if (IsPdfPrinterConfigured())
        return 1;
    ShowUserMessage(
        QStringLiteral("Ostrel PS Printer is not installed properly. It will be reinstalled and configured."),
        UserMessageIcon::Warning);
    // The settings file is replaced by an empty one, so the reinstall's ConfigureGhostscript finds
    // it present but without the section, and writes GsPath and GsLib afresh.
    const QString configPath = GetPdfConfigPath();
    QFile::remove(configPath);
    CIniFile ini;
    if (configPath.isEmpty() || !ini.Create(configPath)) {
        ShowUserMessage(QStringLiteral("Need Admin rights to install Ostrel PS Printer. Restart with admin rights."),
                        UserMessageIcon::Error);
        return 0;
    }
    ini.Close();
    if (!UninstallPdfPrinter())
        return 0;
    return InstallPdfPrinter();
}

int CPdfPrinterSetup::InstallPdfPrinter()
{
    if (ConfigureGhostscript() != 1)
        return 0;
    // The && chain stops at the first step that fails, so the later parts are not installed.
    return EnsurePortMonitor() && AddPdfPort() && InstallPdfDriverAndPrinter() ? 1 : 0;
}

int CPdfPrinterSetup::EnsurePortMonitor()
{
    QList<CPdfSpooler::Monitor> monitors;
    if (m_spooler.EnumMonitors(monitors) != CPdfSpooler::kSuccess)
        return 0;
    // An existing monitor of that name is kept as it is.
    for (const CPdfSpooler::Monitor& monitor : monitors) {
        if (monitor.name == Latin(kMonitorName))
            return 1;
    }
    const int error =
        m_spooler.AddMonitor({Latin(kMonitorName), m_strProgramFolder + QLatin1Char('/') + m_strMonitorLibrary});
    if (error != CPdfSpooler::kSuccess) {
        ShowUserMessage(GetSystemErrorText(error), UserMessageIcon::Information);
        return 0;
    }
    return 1;
}

int CPdfPrinterSetup::AddPdfPort()
{
    int error = m_spooler.OpenMonitor(Latin(kMonitorName));
    // Each failure shows the system text and records the failed port creation in the profile, when
    // there is a profile.
    if (error != CPdfSpooler::kSuccess) {
        ShowUserMessage(GetSystemErrorText(error), UserMessageIcon::Information);
        RecordFailedPortCreation();
        return 0;
    }
    error = m_spooler.AddPort(Latin(kMonitorName), Latin(kPortName));
    if (error != CPdfSpooler::kSuccess) {
        ShowUserMessage(GetSystemErrorText(error), UserMessageIcon::Information);
        RecordFailedPortCreation();
    }
    return 1;
}

void CPdfPrinterSetup::RecordFailedPortCreation()
{
    if (m_pProfile)
        m_pProfile->WriteProfileInt(Latin(kSection), QStringLiteral("Install"), 2);
}

int CPdfPrinterSetup::InstallPdfDriverAndPrinter()
{
    QString driverFolder;
    if (m_spooler.GetPrinterDriverFolder(driverFolder) != CPdfSpooler::kSuccess || driverFolder.isEmpty())
        return 0;
    QSaveFile description(driverFolder + QLatin1String("/oem.ppd"));
    // The description is written through QSaveFile, so a failed write leaves any earlier
    // description in place.
    if (!description.open(QIODevice::WriteOnly) || description.write(kPrinterDescription) < 0 || !description.commit())
        return 0;

    CPdfSpooler::Driver driver;
    driver.version = 3;
    driver.name = Latin(kPrinterName);
    driver.driverPath = QStringLiteral("PSCRIPT5.DLL");
    driver.dataFile = QStringLiteral("OEM.PPD");
    driver.configFile = QStringLiteral("PS5UI.DLL");
    driver.helpFile = QStringLiteral("PSCRIPT.HLP");
    driver.dependentFiles = {QStringLiteral("PSCRIPT.NTF")};
    driver.defaultDataType = QStringLiteral("RAW");
    if (m_spooler.AddDriver(driver) != CPdfSpooler::kSuccess)
        return 0;

    CPdfSpooler::Printer printer;
    printer.name = Latin(kPrinterName);
    printer.port = Latin(kPortName);
    printer.driver = Latin(kPrinterName);
    printer.printProcessor = QStringLiteral("WinPrint");
    printer.dataType = QStringLiteral("RAW");
    printer.attributes = 2;
    printer.priority = 1;
    printer.defaultPriority = 1;
    if (m_spooler.AddPrinter(printer) != CPdfSpooler::kSuccess)
        return 0;
    // The printer is read back after being added and its paper size is changed; a failure here
    // does not fail the install.
    if (m_spooler.GetPrinter(printer.name, printer) == CPdfSpooler::kSuccess) {
        printer.paperSize = 256;
        m_spooler.SetPrinter(printer);
    }

    // Without a PDF work folder, the port is left without settings and the install fails.
    if (PdfWorkFolder().isEmpty())
        return 0;
    const QJsonObject values{
        {QStringLiteral("Command"), QString(m_strProgramFolder + QLatin1Char('/') + Latin(kConverterName))},
        {QStringLiteral("Printer"), Latin(kPrinterName)},
        {QStringLiteral("ShowWindow"), 2},
        {QStringLiteral("RunUser"), 0},
        {QStringLiteral("Delay"), 300},
        {QStringLiteral("Output"), 0}};
    return m_spooler.SetPortSettings(Latin(kPortName), values) == CPdfSpooler::kSuccess ? 1 : 0;
}

int CPdfPrinterSetup::PurgePdfQueue()
{
    return m_spooler.PurgePrinter(Latin(kPrinterName)) == CPdfSpooler::kSuccess ? 1 : 0;
}

int CPdfPrinterSetup::DeletePdfPrinter()
{
    return m_spooler.DeletePrinter(Latin(kPrinterName)) == CPdfSpooler::kSuccess ? 1 : 0;
}

int CPdfPrinterSetup::DeletePdfDriver()
{
    return m_spooler.DeleteDriver(Latin(kPrinterName)) == CPdfSpooler::kSuccess ? 1 : 0;
}

int CPdfPrinterSetup::DeletePdfPort()
{
    return m_spooler.DeletePort(Latin(kPortName)) == CPdfSpooler::kSuccess ? 1 : 0;
}

int CPdfPrinterSetup::DeletePortMonitor()
{
    return m_spooler.DeleteMonitor(m_strMonitorNameToDelete) == CPdfSpooler::kSuccess ? 1 : 0;
}

int CPdfPrinterSetup::UninstallPdfPrinter()
{
    // Only the purge is checked; the deletions run in this order whatever their results, and the
    // uninstall then reports success.
    if (!PurgePdfQueue())
        return 0;
    DeletePdfPrinter();
    DeletePdfDriver();
    DeletePdfPort();
    DeletePortMonitor();
    return 1;
}

QString CPdfPrinterSetup::GetSystemErrorText(int code)
{
    switch (code) {
    case CPdfSpooler::kErrorFileNotFound:
        return QStringLiteral("The system cannot find the file specified.");
    case CPdfSpooler::kErrorAccessDenied:
        return QStringLiteral("Access is denied.");
    case CPdfSpooler::kErrorGenFailure:
        return QStringLiteral("A device attached to the system is not functioning.");
    case CPdfSpooler::kErrorTimeout:
        return QStringLiteral("This operation returned because the timeout period expired.");
    case CPdfSpooler::kErrorRpcUnavailable:
        return QStringLiteral("The RPC server is unavailable.");
    case CPdfSpooler::kErrorUnknownPort:
        return QStringLiteral("The specified port is unknown.");
    case CPdfSpooler::kErrorUnknownDriver:
        return QStringLiteral("The printer driver is unknown.");
    case CPdfSpooler::kErrorInvalidPrinterName:
        return QStringLiteral("The printer name is invalid.");
    case CPdfSpooler::kErrorUnknownMonitor:
        return QStringLiteral("The specified print monitor is unknown.");
    case CPdfSpooler::kErrorAlreadyExists:
        return QStringLiteral("Cannot replace file.");
    // Unlisted codes give an empty text, so the message shown for them is empty.
    default:
        return {};
    }
}

int CPdfPrinterSetup::BeginPdfOutput(const QString& targetPdfPath, const QString& jobFolder)
{
    m_strTargetPath = targetPdfPath;
    m_strJobFolder = jobFolder;
    // Each item starts at A4 and without encryption, whatever the previous item set.
    m_strPaper = QStringLiteral("A4");
    if (!EnsurePdfPrinter())
        return 0;
    m_strOutputPath = PdfOutputPath(jobFolder);
    m_nEncrypt = 0;
    // Fails when no output path can be made for the job folder.
    return m_strOutputPath.isEmpty() ? 0 : 1;
}

int CPdfPrinterSetup::PreparePdfPrint()
{
    const QString argsPath = PdfArgsPath(m_strJobFolder);
    // The old argument file is removed first, and again after a failed write, so the job folder
    // never keeps a stale or partial one.
    QFile::remove(argsPath);
    if (!WritePdfArgs()) {
        QFile::remove(argsPath);
        return 0;
    }
    // Only our own spooler's default printer changes; the system's printers are never touched.
    QString current;
    const int error = m_spooler.GetDefaultPrinter(current);
    // The default is set when another printer is the default or when there is none (file not
    // found); other errors leave it alone.
    if ((error == CPdfSpooler::kSuccess && current != Latin(kPrinterName)) || error == CPdfSpooler::kErrorFileNotFound)
        m_spooler.SetDefaultPrinter(Latin(kPrinterName));
    return 1;
}

int CPdfPrinterSetup::WritePdfArgs()
{
    QString gsPath;
    QString gsLib;
    {
        CIniFile ini;
        if (ini.OpenRead(GetPdfConfigPath())) {
            if (const CIniSection* section = ini.FindSection(Latin(kSection))) {
                gsPath = section->GetValue(kGsPath);
                gsLib = section->GetValue(kGsLib);
            }
        }
    }
    // The order is the one CPdfConverterArgs::FromLines reads: the program first, "PS2PDF" second,
    // the output turned into a part file, and "-" reading PostScript from standard input. An empty
    // gsLib becomes an empty line, which the parser skips; an empty gsPath makes it fail.
    QStringList lines{gsPath,
                      QStringLiteral("PS2PDF"),
                      QStringLiteral("-dNOPAUSE"),
                      QStringLiteral("-dBATCH"),
                      QStringLiteral("-dSAFER"),
                      QStringLiteral("-sDEVICE=pdfwrite"),
                      QStringLiteral("-sOutputFile=") + m_strOutputPath,
                      gsLib,
                      QStringLiteral("-r600"),
                      QStringLiteral("-dAutoRotatePages=/PageByPage")};
    if (m_nEncrypt) {
        // With an owner password, the permissions and that password are passed; without one, the
        // user password is given as the owner password.
        if (!m_strOwnerPassword.isEmpty()) {
            lines << QStringLiteral("-dPermissions=") + m_strPermissions
                  << QStringLiteral("-sOwnerPassword=") + m_strOwnerPassword;
        } else {
            lines << QStringLiteral("-sOwnerPassword=") + m_strUserPassword;
        }
        // The user password line is added only when one is set.
        if (!m_strUserPassword.isEmpty())
            lines << QStringLiteral("-sUserPassword=") + m_strUserPassword;
        lines << QStringLiteral("-dEncryptionR=3");
    }
    lines << QStringLiteral("-dCompatibilityLevel=1.4") << QStringLiteral("-dPDFSETTINGS=/prepress")
          << QStringLiteral("-");

    // UTF-8, as paths may hold any character; readable by this user only.
    const QString argsPath = PdfArgsPath(m_strJobFolder);
    QSaveFile file(argsPath);
    // Lines are joined by CR LF with a final CR LF; FromText strips each CR.
    const QByteArray bytes = (lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
    // Permissions are set on the temporary file before writing; each step short-circuits, and an
    // empty path fails before any open.
    const bool written = !argsPath.isEmpty() && file.open(QIODevice::WriteOnly) &&
                         file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
                         file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        qCDebug(lcPdf) << "argument file" << argsPath << "not written:" << file.errorString();
        ShowUserMessage(QStringLiteral("Cannot write arguments."), UserMessageIcon::Error);
        return 0;
    }
    return 1;
}

void CPdfPrinterSetup::EndPdfJob(const QString& jobFolder)
{
    // Called for a job folder once its page is done or has failed, removing that folder's argument
    // file.
    QFile::remove(PdfArgsPath(jobFolder));
}
