/*
 * Tests the PDF printer setup against a fake Ghostscript and a spooler kept in a state file. The
 * areas covered are finding Ghostscript on a search path, writing the settings file, installing
 * and repairing the print queue and its port, reporting spooler errors, writing the thirteen-line
 * argument file, confining the converter to job folders of the work folder, and leaving no empty
 * folders behind. The fixture builds a Ghostscript folder whose library folder name holds a space,
 * a program folder holding the pspdf converter, and a setup object over the spooler and a profile.
 * SettingsValue reads one key back from the settings file's printer section.
 */
#include "CPdfPrinterSetup.h"
#include "CGhostscriptLocator.h"
#include "CIniFile.h"
#include "CIniSection.h"
#include "CPdfOutput.h"
#include "CPdfSpooler.h"
#include "CProfile.h"
#include "PdfPaths.h"
#include "PdfTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

namespace {

QString SettingsValue(const QString& key)
{
    CIniFile ini;
    // Marker texts in place of an empty string keep a missing file or section from matching an
    // expected empty value, as the GsLib check does.
    if (!ini.OpenRead(GetPdfConfigPath()))
        return QStringLiteral("<no file>");
    const CIniSection* section = ini.FindSection(QStringLiteral("Ostrel_PS_Printer"));
    return section ? section->GetValue(key) : QStringLiteral("<no section>");
}

class PdfPrinterSetupTest : public PdfTest
{
protected:
    void SetUp() override
    {
        PdfTest::SetUp();
        // The space in the library folder's name checks that GsLib quotes each folder.
        m_libraryFolder = Base() + QLatin1String("/gs lib");
        QDir().mkpath(m_libraryFolder);
        m_gsFolder = FakeGhostscriptFolder(QStringLiteral("bin"), QStringLiteral("10.00.0"), m_libraryFolder);
        m_programFolder = Base() + QLatin1String("/program");
        WriteScript(m_programFolder + QLatin1String("/pspdf"), QStringLiteral("exit 0"));
        // Each test gets a new spooler, profile and setup built over that test's base folder.
        m_spooler = std::make_unique<CPdfSpooler>(PdfSpoolerStatePath());
        m_profile = std::make_unique<CProfile>(Base() + QLatin1String("/profile.ini"));
        m_setup = std::make_unique<CPdfPrinterSetup>(*m_spooler, m_profile.get(), m_programFolder, m_gsFolder);
    }

    QString GsProgram() const { return m_gsFolder + QLatin1String("/gs"); }

    QString m_libraryFolder;
    QString m_gsFolder;
    QString m_programFolder;
    std::unique_ptr<CPdfSpooler> m_spooler;
    std::unique_ptr<CProfile> m_profile;
    std::unique_ptr<CPdfPrinterSetup> m_setup;
};

} // namespace

TEST_F(PdfPrinterSetupTest, LocatorTakesTheFirstWorkingGhostscriptOnThePath)
{
    const QString none = Base() + QLatin1String("/empty");
    QDir().mkpath(none);
    const QString first = FakeGhostscriptFolder(QStringLiteral("first"), QStringLiteral("9.05"));
    const QString second = FakeGhostscriptFolder(QStringLiteral("second"), QStringLiteral("9.50"));
    const QString broken = Base() + QLatin1String("/broken");
    // This gs exits with 1, so it counts as one that does not run.
    WriteScript(broken + QLatin1String("/gs"), QStringLiteral("exit 1"));
    struct Case
    {
        const char* name;
        QString path;
        QString found;
    } cases[] = {
        {"no gs on the PATH", none, {}},
        {"one gs", none + QLatin1Char(':') + second, second + QLatin1String("/gs")},
        {"two: the first in PATH order", first + QLatin1Char(':') + second, first + QLatin1String("/gs")},
        {"a gs that does not run is skipped", broken + QLatin1Char(':') + second, second + QLatin1String("/gs")},
        {"relative PATH entries are not searched", QStringLiteral("first:") + none, {}},
    };
    // Each case returns either no install or the program of the first working gs in PATH order.
    for (const Case& c : cases) {
        const auto install = CGhostscriptLocator::FindFirst(c.path);
        EXPECT_EQ(install ? install->program : QString(), c.found) << c.name;
    }
    // This search uses the real PATH, so the test requires an installed Ghostscript that reports a
    // version and library folders.
    const auto real = CGhostscriptLocator::FindFirst(qEnvironmentVariable("PATH"));
    ASSERT_TRUE(real) << "the real Ghostscript is installed";
    EXPECT_FALSE(real->version.isEmpty());
    EXPECT_FALSE(real->libraryFolders.isEmpty());
}

TEST_F(PdfPrinterSetupTest, ConfigureGhostscriptWritesTheSettingsFileOnce)
{
    // The settings file must not exist yet, so the first call is the one that writes it.
    ASSERT_FALSE(QFileInfo::exists(GetPdfConfigPath()));
    EXPECT_EQ(m_setup->ConfigureGhostscript(), 1);
    EXPECT_EQ(SettingsValue(QStringLiteral("GsPath")), GsProgram());
    // GsLib holds each library folder in quotes followed by a semicolon.
    EXPECT_EQ(SettingsValue(QStringLiteral("GsLib")), QStringLiteral("-I\"%1\";").arg(m_libraryFolder));

    // The same Ghostscript again: the file is left as it is.
    QFile file(GetPdfConfigPath());
    // The appended marker line would disappear if the second call rewrote the file.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("Marker=kept\r\n");
    file.close();
    const QByteArray before = ReadAll(GetPdfConfigPath());
    EXPECT_EQ(m_setup->ConfigureGhostscript(), 1);
    EXPECT_EQ(ReadAll(GetPdfConfigPath()), before);

    // No library folders: GsPath changes, no GsLib is added.
    const QString bare = FakeGhostscriptFolder(QStringLiteral("bare"), QStringLiteral("10.01"));
    QFile::remove(GetPdfConfigPath());
    // No profile is passed here, which the setup accepts.
    CPdfPrinterSetup other(*m_spooler, nullptr, m_programFolder, bare);
    EXPECT_EQ(other.ConfigureGhostscript(), 1);
    EXPECT_EQ(SettingsValue(QStringLiteral("GsPath")), bare + QLatin1String("/gs"));
    EXPECT_EQ(SettingsValue(QStringLiteral("GsLib")), QString());

    CPdfPrinterSetup without(*m_spooler, nullptr, m_programFolder, Base() + QLatin1String("/nowhere"));
    // A Ghostscript folder that does not exist makes the call return 0.
    EXPECT_EQ(without.ConfigureGhostscript(), 0);
    // Two folders A and B give -I"A";"B";, the same format as the settings file.
    EXPECT_EQ(CPdfPrinterSetup::GsLibValue({QStringLiteral("A"), QStringLiteral("B")}),
              QStringLiteral("-I\"A\";\"B\";"));
}

TEST_F(PdfPrinterSetupTest, InstallsTheQueueInOurSpoolerAndFindsItIntact)
{
    // No queue exists before EnsurePdfPrinter runs.
    EXPECT_EQ(m_setup->HasPdfPrinter(), 0);
    ASSERT_EQ(m_setup->EnsurePdfPrinter(), 1);
    // A first installation shows no message at all.
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_setup->HasPdfPrinter(), 1);
    EXPECT_EQ(m_setup->IsPdfPrinterConfigured(), 1);

    CPdfSpooler::Printer printer;
    ASSERT_EQ(m_spooler->GetPrinter(QStringLiteral("Ostrel PS Printer"), printer), 0);
    EXPECT_EQ(printer.port, QStringLiteral("DravikPDF:"));
    EXPECT_EQ(printer.driver, QStringLiteral("Ostrel PS Printer"));
    EXPECT_EQ(printer.attributes, 2);
    EXPECT_EQ(printer.paperSize, 256);
    // The port's settings name the converter in the program folder, the queue and a delay of 300.
    const QJsonObject port = m_spooler->PortSettings(QStringLiteral("DravikPDF:"));
    EXPECT_EQ(port.value(QStringLiteral("Command")).toString(), m_programFolder + QLatin1String("/pspdf"));
    EXPECT_EQ(port.value(QStringLiteral("Printer")).toString(), QStringLiteral("Ostrel PS Printer"));
    EXPECT_EQ(port.value(QStringLiteral("Delay")).toInt(), 300);
    // The state file is private to the user.
    EXPECT_EQ(QFileInfo(PdfSpoolerStatePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              QFileDevice::Permissions());
    // A second call on an intact installation returns 1 and again shows no message.
    EXPECT_EQ(m_setup->EnsurePdfPrinter(), 1);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(PdfPrinterSetupTest, RepairsAQueueWhosePortWasRemoved)
{
    ASSERT_EQ(m_setup->EnsurePdfPrinter(), 1);
    // Deleting the port alone is enough for the queue to count as not configured.
    ASSERT_EQ(m_spooler->DeletePort(QStringLiteral("DravikPDF:")), 0);
    EXPECT_EQ(m_setup->IsPdfPrinterConfigured(), 0);
    EXPECT_EQ(m_setup->EnsurePdfPrinter(), 1);
    // The repair tells the user once and then reinstalls, which also writes the settings file
    // again.
    EXPECT_EQ(Messages(), QStringList{QStringLiteral(
                              "Ostrel PS Printer is not installed properly. It will be reinstalled and configured.")});
    EXPECT_EQ(m_setup->IsPdfPrinterConfigured(), 1);
    EXPECT_EQ(SettingsValue(QStringLiteral("GsPath")), GsProgram());

    // A port whose converter is no longer where it was installed from: every job would fail.
    ClearMessages();
    QJsonObject port = m_spooler->PortSettings(QStringLiteral("DravikPDF:"));
    // A converter path that no longer matches the program folder is reset to the program folder's
    // pspdf.
    port.insert(QStringLiteral("Command"), QString(Base() + QLatin1String("/moved away/pspdf")));
    ASSERT_EQ(m_spooler->SetPortSettings(QStringLiteral("DravikPDF:"), port), 0);
    EXPECT_EQ(m_setup->IsPdfPrinterConfigured(), 0);
    EXPECT_EQ(m_setup->EnsurePdfPrinter(), 1);
    EXPECT_EQ(Messages().size(), 1);
    EXPECT_EQ(m_spooler->PortSettings(QStringLiteral("DravikPDF:")).value(QStringLiteral("Command")).toString(),
              m_programFolder + QLatin1String("/pspdf"));

    // A settings file whose Ghostscript has gone is repaired too.
    ClearMessages();
    // With the Ghostscript program removed the settings fail the check, and the repair cannot
    // succeed.
    QFile::remove(GsProgram());
    EXPECT_EQ(m_setup->IsPdfPrinterConfigured(), 0);
    EXPECT_EQ(m_setup->EnsurePdfPrinter(), 0) << "no Ghostscript left to install with";
}

TEST_F(PdfPrinterSetupTest, SpoolerErrorsAreReportedAsTheQueueExpects)
{
    // OpenPrinter being denied access still counts as the queue being present.
    m_spooler->InjectError(CPdfSpooler::Operation::OpenPrinter, CPdfSpooler::kErrorAccessDenied);
    EXPECT_EQ(m_setup->HasPdfPrinter(), 1) << "a queue we may not open is there";

    m_spooler->ClearInjectedErrors();
    // An unavailable spooler reports no queue, fails the install and asks the user to check the
    // spooler service.
    m_spooler->SetUnavailable(true);
    EXPECT_EQ(m_setup->HasPdfPrinter(), 0);
    EXPECT_EQ(m_setup->EnsurePdfPrinter(), 0);
    EXPECT_EQ(Messages().first(), QStringLiteral("Check \"Print Spooler\" service status. Start the service if its "
                                                 "not running and try again."));

    m_spooler->ClearInjectedErrors();
    ClearMessages();
    // A denied AddMonitor fails the install and shows the system text for that error.
    m_spooler->InjectError(CPdfSpooler::Operation::AddMonitor, CPdfSpooler::kErrorAccessDenied);
    EXPECT_EQ(m_setup->InstallPdfPrinter(), 0);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Access is denied.")});

    m_spooler->ClearInjectedErrors();
    ClearMessages();
    ASSERT_EQ(m_setup->EnsurePortMonitor(), 1);
    // An already-existing port is taken as success, but it still shows a message and records 2
    // under Install in the profile.
    m_spooler->InjectError(CPdfSpooler::Operation::AddPort, CPdfSpooler::kErrorAlreadyExists);
    EXPECT_EQ(m_setup->AddPdfPort(), 1);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Cannot replace file.")});
    EXPECT_EQ(m_profile->GetProfileInt(QStringLiteral("Ostrel_PS_Printer"), QStringLiteral("Install"), 0), 2);
    // Without the port the queue cannot be added.
    EXPECT_EQ(m_setup->InstallPdfDriverAndPrinter(), 0);

    m_spooler->ClearInjectedErrors();
    // A denied purge makes the uninstall fail.
    m_spooler->InjectError(CPdfSpooler::Operation::PurgePrinter, CPdfSpooler::kErrorAccessDenied);
    EXPECT_EQ(m_setup->UninstallPdfPrinter(), 0);
}

TEST_F(PdfPrinterSetupTest, TheArgumentFileHoldsItsThirteenLines)
{
    // BeginPdfOutput must come before PreparePdfPrint, which writes the argument file.
    ASSERT_EQ(m_setup->BeginPdfOutput(Base() + QLatin1String("/out/1.pdf")), 1);
    ASSERT_EQ(m_setup->PreparePdfPrint(), 1);
    const QString args = QString::fromUtf8(ReadAll(PdfArgsPath()));
    const QStringList expected{GsProgram(),
                               QStringLiteral("PS2PDF"),
                               QStringLiteral("-dNOPAUSE"),
                               QStringLiteral("-dBATCH"),
                               QStringLiteral("-dSAFER"),
                               QStringLiteral("-sDEVICE=pdfwrite"),
                               QStringLiteral("-sOutputFile=") + PdfOutputPath(),
                               QStringLiteral("-I\"%1\";").arg(m_libraryFolder),
                               QStringLiteral("-r600"),
                               QStringLiteral("-dAutoRotatePages=/PageByPage"),
                               QStringLiteral("-dCompatibilityLevel=1.4"),
                               QStringLiteral("-dPDFSETTINGS=/prepress"),
                               QStringLiteral("-")};
    // The file joins the lines with CRLF and ends with one more CRLF.
    EXPECT_EQ(args, expected.join(QLatin1String("\r\n")) + QLatin1String("\r\n"));
    // The user bits are masked out because Qt reports them for whoever runs the test; only the
    // owner may read and write.
    EXPECT_EQ(QFileInfo(PdfArgsPath()).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    // The argument file's folder may not be read or entered by other users.
    EXPECT_EQ(QFileInfo(GetPathFolder(PdfArgsPath())).permissions() & (QFile::ReadOther | QFile::ExeOther),
              QFileDevice::Permissions());
    QString defaultPrinter;
    // Preparing a print also makes the PDF queue the default printer.
    EXPECT_EQ(m_spooler->GetDefaultPrinter(defaultPrinter), 0);
    EXPECT_EQ(defaultPrinter, QStringLiteral("Ostrel PS Printer"));
    // EndPdfJob removes the argument file.
    m_setup->EndPdfJob();
    EXPECT_FALSE(QFileInfo::exists(PdfArgsPath()));

    // With encryption on and only a permissions text: an empty owner password and the revision.
    m_setup->m_nEncrypt = 1;
    m_setup->m_strPermissions = QStringLiteral("P");
    ASSERT_EQ(m_setup->PreparePdfPrint(), 1);
    const QStringList lines = QString::fromUtf8(ReadAll(PdfArgsPath())).split(QLatin1String("\r\n"));
    // Indices 10 and 11, which otherwise hold the compatibility level and the PDF settings, now
    // hold an empty owner password and the revision.
    EXPECT_EQ(lines.mid(10, 2), (QStringList{QStringLiteral("-sOwnerPassword="), QStringLiteral("-dEncryptionR=3")}));

    // No settings file: still thirteen lines, the first and eighth empty.
    QFile::remove(GetPdfConfigPath());
    m_setup->m_nEncrypt = 0;
    ASSERT_EQ(m_setup->PreparePdfPrint(), 1);
    const QStringList bare = QString::fromUtf8(ReadAll(PdfArgsPath())).split(QLatin1String("\r\n"));
    // The final CRLF leaves an empty last piece after the split, so thirteen lines give 14
    // entries.
    ASSERT_EQ(bare.size(), 14);
    EXPECT_EQ(bare.at(0), QString());
    EXPECT_EQ(bare.at(7), QString());
}

TEST_F(PdfPrinterSetupTest, TheConverterTakesOnlyAJobFolderOfTheWorkFolder)
{
    // Job folder 2 is created inside the work folder.
    const QString job = PdfJobFolder(2);
    ASSERT_FALSE(job.isEmpty());
    const QString outside = Base() + QLatin1String("/elsewhere");
    QDir().mkpath(outside);
    // The link lies inside the work folder but points outside it, so its path alone does not place
    // it in the work folder.
    const QString link = PdfWorkFolder() + QLatin1String("job9");
    ASSERT_TRUE(QFile::link(outside, link));
    // An unset variable gives the work folder itself, a real job folder gives itself, and a path
    // outside, the link and a path climbing out with .. all give an empty result.
    const std::pair<QString, QString> cases[] = {
        {QString(), PdfWorkFolder()},
        {job, job},
        {outside, QString()},
        {link, QString()},
        {PdfWorkFolder() + QLatin1String("job2/../../"), QString()},
    };
    for (const auto& [given, expected] : cases) {
        if (given.isEmpty())
            qunsetenv(kPdfJobFolderVariable);
        else
            qputenv(kPdfJobFolderVariable, QFile::encodeName(given));
        EXPECT_EQ(PdfJobFolderOfProcess(), expected) << given.toStdString();
    }
    qunsetenv(kPdfJobFolderVariable);
    // Both paths are the job folder with a file name appended directly, so the job folder ends
    // with its separator.
    EXPECT_EQ(PdfArgsPath(job), job + QLatin1String("pdfwrite.txt"));
    EXPECT_EQ(PdfOutputPath(job), job + QLatin1String("temp"));
}

// A use of the PDF chain that finds no Ghostscript (the save wizard's check, a run that cannot
// start) keeps nothing, so it leaves no empty folders in the user's data folder; folders that
// hold the chain's settings, or that were there before, stay.
TEST_F(PdfPrinterSetupTest, AUseOfTheChainLeavesNoEmptyFoldersItMade)
{
    const QString data = Base() + QLatin1String("/data/olmviewer");
    m_spooler.reset();
    // The data folder is removed so the test can see which folders a run creates.
    ASSERT_TRUE(QDir(data).removeRecursively());
    const QString nowhere = Base() + QLatin1String("/nowhere");
    {
        CPdfOutput output(nullptr, m_programFolder, nowhere);
        EXPECT_FALSE(output.BeginPdfRun());
        // While the output object lives its temporary folder exists; once it is destroyed the
        // whole data folder is gone.
        EXPECT_TRUE(QFileInfo(data + QLatin1String("/qtemp")).isDir());
    }
    EXPECT_FALSE(QFileInfo::exists(data));

    {
        CPdfOutput output(nullptr, m_programFolder, m_gsFolder);
        output.BeginPdfRun();
    }
    // A run that found Ghostscript keeps its settings file.
    EXPECT_TRUE(QFileInfo::exists(GetPdfConfigPath()));

    ASSERT_TRUE(QDir(data).removeRecursively());
    // A temporary folder that existed before the run stays after it.
    ASSERT_TRUE(QDir().mkpath(data + QLatin1String("/qtemp")));
    {
        CPdfOutput output(nullptr, m_programFolder, nowhere);
        EXPECT_FALSE(output.BeginPdfRun());
    }
    EXPECT_TRUE(QFileInfo(data + QLatin1String("/qtemp")).isDir());
}

// A page whose PDF is done in the moment Stop is seen is saved, not counted among the pages
// that Stop caught on their way: its PDF is in place.
TEST_F(PdfPrinterSetupTest, APagePrintedInTheMomentOfAStopIsSaved)
{
    // A stand-in for the HTML printer: each request's job folder gets Ghostscript's output.
    WriteScript(
        m_programFolder + QLatin1String("/PrintHtml"),
        QStringLiteral("while IFS= read -r line; do\n"
                       "  id=$(printf '%s' \"$line\" | cut -f2)\n"
                       "  job=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(sys.argv[1]))' "
                       "\"$(printf '%s' \"$line\" | cut -f3)\")\n"
                       "  printf '%%PDF-1.4 body\\n%%%%EOF\\n' > \"${job}temp\"\n"
                       "  printf 'DONE\\t%s\\t0\\t12\\t34\\n' \"$id\"\n"
                       "done"));
    // The script takes the third field of each request, percent-decoded, as the job folder, and
    // writes a complete PDF to temp inside it before answering with status 0.
    CPdfOutput output(nullptr, m_programFolder, m_gsFolder);
    ASSERT_TRUE(output.BeginPdfRun()) << output.LastError().toStdString();
    // One page at a time keeps the stop tied to this single page.
    output.SetParallelPages(1);
    const QString pdf = Base() + QLatin1String("/out/1.pdf");
    QDir().mkpath(Base() + QLatin1String("/out"));
    // Stop is asked for once the page's answer has put its PDF in place.
    output.SetPump([&pdf] { return QFileInfo::exists(pdf); });
    ASSERT_TRUE(output.BeginPdfOutput(pdf));
    ASSERT_TRUE(output.PreparePdfPrint());
    const QString page = Base() + QLatin1String("/out/1.MHT");
    QFile html(page);
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.write("<html></html>");
    html.close();
    // The pump asks for a stop right after the PDF is in place, yet the page still counts as
    // printed and not as stopped.
    EXPECT_TRUE(output.HtmlToPdf(page, pdf)) << output.LastError().toStdString();
    EXPECT_FALSE(output.LastWasStopped());
    output.FinishPdfPages();
    // The page is listed among the printed pages and in none of the failed ones.
    EXPECT_TRUE(output.TakeFailedPages().isEmpty());
    EXPECT_EQ(output.TakePrintedPages(), QStringList{pdf});
    EXPECT_TRUE(QFileInfo::exists(pdf));
}
