// The queue's converter with the converter service of a run: the real converter program, the
// real Ghostscript kept loaded between jobs, and pdftotext reading the PDFs back.
#include "CConverterClient.h"
#include "CConverterService.h"
#include "CPdfPrinterSetup.h"
#include "CPdfSpooler.h"
#include "PdfPaths.h"
#include "PdfTestSupport.h"
#include "ShortTemporaryDir.h"
#include "TestWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <future>
#include <memory>

namespace {

// The Ghostscripts that this test process started and that still run.
int RunningGhostscripts()
{
    QProcess pgrep;
    pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-c"), QStringLiteral("-P"),
                                          QString::number(QCoreApplication::applicationPid()), QStringLiteral("^gs$")});
    pgrep.waitForFinished(TestWait::kHangMs);
    return pgrep.readAllStandardOutput().trimmed().toInt();
}

class ConverterServiceTest : public PdfTest
{
protected:
    void SetUp() override
    {
        PdfTest::SetUp();
        m_setup = std::make_unique<CPdfPrinterSetup>(m_spooler, nullptr, QStringLiteral(OLM_PROGRAM_DIR),
                                                     qEnvironmentVariable("PATH"));
        ASSERT_EQ(m_setup->ConfigureGhostscript(), 1);
        m_service = std::make_unique<CConverterService>(2);
        ASSERT_TRUE(m_service->Listen(Base() + QLatin1String("/svc")));
    }
    void TearDown() override
    {
        m_service.reset();
        m_setup.reset();
        PdfTest::TearDown();
    }

    // A PDF of `pages` pages showing `text`, as a print job.
    QByteArray PdfJob(const QString& text, int pages = 1)
    {
        const QString pdf = Base() + QLatin1String("/made.pdf");
        QProcess gs;
        gs.start(QStringLiteral("gs"),
                 {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                  QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=pdfwrite"),
                  QStringLiteral("-sOutputFile=") + pdf, QStringLiteral("-c"),
                  QStringLiteral("%1 { /Helvetica findfont 24 scalefont setfont 72 700 moveto (%2) "
                                 "show showpage } repeat")
                      .arg(pages)
                      .arg(text)});
        EXPECT_TRUE(gs.waitForFinished(TestWait::kHangMs) && gs.exitStatus() == QProcess::NormalExit &&
                    gs.exitCode() == 0)
            << "exit " << gs.exitStatus() << " " << gs.exitCode() << " " << gs.error() << ": "
            << gs.readAllStandardError().toStdString();
        return ReadAll(pdf);
    }

    // Starts the converter on `job` in job folder `number` with its argument file written as for
    // a PDF item.
    std::unique_ptr<QProcess> StartConverter(int number, const QByteArray& job, const QString& servicePath)
    {
        const QString folder = PdfJobFolder(number);
        EXPECT_EQ(m_setup->BeginPdfOutput(Base() + QLatin1String("/target.pdf"), folder), 1);
        EXPECT_EQ(m_setup->PreparePdfPrint(), 1);
        auto converter = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kPdfJobFolderVariable), folder);
        if (!servicePath.isEmpty())
            environment.insert(QLatin1String(kPdfConverterServiceVariable), servicePath);
        converter->setProcessEnvironment(environment);
        converter->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        converter->start(QStringLiteral(OLM_PROGRAM_DIR "/pspdf"), {});
        converter->write(job);
        converter->closeWriteChannel();
        return converter;
    }

    // Runs the converter, the service's events handled meanwhile; its exit status.
    int Convert(int number, const QByteArray& job, const QString& servicePath)
    {
        const std::unique_ptr<QProcess> converter = StartConverter(number, job, servicePath);
        if (!TestWait::ProcessEnded(*converter))
            return -2;
        QCoreApplication::processEvents();
        return converter->exitStatus() == QProcess::NormalExit ? converter->exitCode() : -1;
    }
    int Convert(int number, const QByteArray& job) { return Convert(number, job, m_service->SocketPath()); }

    static void ExpectNoJobFilesLeft(int number)
    {
        EXPECT_FALSE(QFileInfo::exists(PdfJobInputPath(PdfJobFolder(number))));
        EXPECT_FALSE(QFileInfo::exists(PdfOutputPath(PdfJobFolder(number)) + QLatin1String(".part")));
    }

    CPdfSpooler m_spooler{PdfSpoolerStatePath()};
    std::unique_ptr<CPdfPrinterSetup> m_setup;
    std::unique_ptr<CConverterService> m_service;
};

} // namespace

TEST_F(ConverterServiceTest, TheJobsOfARunArePrintedOnOneLoadedGhostscriptAsAloneWithTheirText)
{
    const QStringList texts{QStringLiteral("First page"), QStringLiteral("Second (page)"),
                            QStringLiteral("Third page")};
    for (int i = 0; i < texts.size(); ++i) {
        const int folder = 1 + i % 2;
        ASSERT_EQ(Convert(folder, PdfJob(texts[i])), 0) << i;
        const QString output = PdfOutputPath(PdfJobFolder(folder));
        // Closed and whole by the time the job is done.
        const QByteArray bytes = ReadAll(output);
        EXPECT_TRUE(bytes.startsWith("%PDF-1.4")) << i;
        EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF")) << i;
        const QString text = PdfText(output);
        EXPECT_EQ(text.trimmed(), texts[i]);
        ExpectNoJobFilesLeft(folder);
        EXPECT_EQ(RunningGhostscripts(), 1) << "one Ghostscript, loaded once, prints job after job";

        // The same job printed by a Ghostscript of its own reads the same.
        ASSERT_EQ(Convert(folder, PdfJob(texts[i]), QString()), 0) << i;
        EXPECT_EQ(PdfText(output), text);
    }
}

TEST_F(ConverterServiceTest, AJobThatGhostscriptCannotPrintFailsAloneAndTheNextOnePrints)
{
    const QString output = PdfOutputPath(PdfJobFolder(1));
    EXPECT_NE(Convert(1, "%PDF-1.4\nno objects, no pages\n"), 0);
    EXPECT_FALSE(QFileInfo::exists(output));
    ExpectNoJobFilesLeft(1);

    ASSERT_EQ(Convert(1, PdfJob(QStringLiteral("After the failure"))), 0);
    EXPECT_EQ(PdfText(output).trimmed(), QStringLiteral("After the failure"));
}

TEST_F(ConverterServiceTest, JobsTheServiceDoesNotTakeArePrintedByTheConverterItself)
{
    struct Case
    {
        const char* name;
        QByteArray job;
        bool reachable;
    } cases[] = {
        // A program would run inside the Ghostscript that later jobs share.
        {"a PostScript job", "%!PS\n/Helvetica findfont 24 scalefont setfont 72 700 moveto (Not a PDF) show showpage\n",
         true},
        {"no service listening", PdfJob(QStringLiteral("Not a PDF")), false},
    };
    for (const Case& c : cases) {
        const QString output = PdfOutputPath(PdfJobFolder(1));
        QFile::remove(output);
        ASSERT_EQ(Convert(1, c.job, c.reachable ? m_service->SocketPath() : Base() + QLatin1String("/none")), 0)
            << c.name;
        EXPECT_EQ(PdfText(output).trimmed(), QStringLiteral("Not a PDF")) << c.name;
        ExpectNoJobFilesLeft(1);
    }
    EXPECT_EQ(RunningGhostscripts(), 0) << "the service started none";
}

TEST_F(ConverterServiceTest, AJobWhoseConverterIsEndedEndsItsGhostscriptAndTheNextJobPrints)
{
    // Long enough to be under way when its converter is ended, as the spooler does at its time limit.
    const std::unique_ptr<QProcess> converter =
        StartConverter(1, PdfJob(QStringLiteral("Long"), 1500), m_service->SocketPath());
    ASSERT_TRUE(TestWait::Until([] { return RunningGhostscripts() != 0; }));
    ASSERT_EQ(RunningGhostscripts(), 1);
    converter->kill();
    ASSERT_TRUE(TestWait::ProcessEnded(*converter));
    EXPECT_TRUE(TestWait::Until([] { return RunningGhostscripts() == 0; }))
        << "no Ghostscript goes on printing a given-up job";
    // The ended Ghostscript's worker goes once its end is handled; its job goes with it, or a
    // later client at the same socket address would end a worker that is no more.
    ASSERT_TRUE(TestWait::Until([this] { return m_service->Workers() == 0; }));
    EXPECT_EQ(m_service->RunningJobs(), 0);

    ASSERT_EQ(Convert(2, PdfJob(QStringLiteral("Next job"))), 0);
    EXPECT_EQ(PdfText(PdfOutputPath(PdfJobFolder(2))).trimmed(), QStringLiteral("Next job"));
    EXPECT_EQ(m_service->RunningJobs(), 0);
}

// The service listens in the private temporary folder, whose path grows with TMPDIR: a converter
// reaches it at every length around what a socket address holds.
TEST_F(ConverterServiceTest, AConverterReachesTheServiceWhateverTheLengthOfItsPath)
{
    const std::unique_ptr<QTemporaryDir> base = MakeShortTemporaryDir();
    ASSERT_TRUE(base->isValid());
    const QString name = QStringLiteral("svc");
    int tried = 0;
    for (qsizetype length = 94; length <= 116; ++length) {
        const qsizetype padding = length - name.size() - 1 - base->path().size() - 1;
        if (padding <= 0)
            continue; // the test's own folder is longer than that
        SCOPED_TRACE(length);
        const QString folder = base->path() + QLatin1Char('/') + QString(padding, QLatin1Char('d'));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QLatin1Char('/') + name;
        ASSERT_EQ(QFile::encodeName(path).size(), length);
        CConverterService service(1);
        ASSERT_TRUE(service.Listen(path));
        // The converter waits for its answer without an event loop: the service answers here.
        auto answer = std::async(std::launch::async, [&path] {
            QString reason;
            const CConverterClient::Outcome outcome =
                CConverterClient::Convert(path, QStringLiteral("/no/job/folder"), TestWait::kHangMs, reason);
            return std::make_pair(outcome, reason);
        });
        ASSERT_TRUE(TestWait::Until(
            [&answer] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        const auto [outcome, reason] = answer.get();
        EXPECT_EQ(outcome, CConverterClient::Outcome::Refused);
        EXPECT_EQ(reason, QStringLiteral("no job folder")) << "the service itself refused the job";
        ++tried;
    }
    EXPECT_GT(tried, 10) << "the test's folder is too deep to try the lengths around the limit";
}
