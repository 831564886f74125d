#include "CGhostscriptWorker.h"

#include "CPdfConverterArgs.h"
#include "PdfLogging.h"
#include "TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// A file name as a PostScript hex string, which no character of the name can end early.
QByteArray HexString(const QString& path)
{
    return '<' + QFile::encodeName(path).toHex() + '>';
}

// A job as one statement at Ghostscript's prompt: its output file opened, the job run, the null
// device back as output (which closes and completes the job's file), then the end line with 0
// when all of it went well. Errors are caught so that the prompt always reaches the end line.
QByteArray JobCommand(const QString& jobPath, const QString& outputPath, const QByteArray& marker)
{
    return "/olmok true def "
           "{ << /OutputFile " +
           HexString(CPdfConverterArgs::OutputFileName(outputPath)) + " >> setpagedevice " + HexString(jobPath) +
           " run } stopped { /olmok false def } if "
           "{ << /OutputFile (/dev/null) >> setpagedevice } stopped { /olmok false def } if "
           "clear (\\n" +
           marker + " ) print olmok { (0) } { (1) } ifelse print (\\n) print flush cleardictstack\n";
}

} // namespace

CGhostscriptWorker::CGhostscriptWorker(const QString& program, const QStringList& arguments, QObject* parent)
    : QObject(parent), m_strProgram(program), m_arguments(arguments),
      m_marker("OLM-JOB-END-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36))
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Ghostscript's temporary files go with the private folder, also when it is ended midway.
    m_process.setProcessEnvironment(HelperEnvironment());
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &CGhostscriptWorker::ReadOutput);
    connect(&m_process, &QProcess::finished, this, &CGhostscriptWorker::OnEnded);
}

CGhostscriptWorker::~CGhostscriptWorker()
{
    m_process.disconnect(this);
    if (m_process.state() == QProcess::NotRunning)
        return;
    if (!m_bBusy) {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (m_process.waitForFinished(2000))
            return;
    }
    m_process.kill();
    m_process.waitForFinished(2000);
}

QString CGhostscriptWorker::Settings(const QString& program, const QStringList& arguments)
{
    return (QStringList{program} + arguments).join(QLatin1Char('\n'));
}

bool CGhostscriptWorker::Start()
{
    qCDebug(lcPdf) << "starting a Ghostscript for jobs:" << m_strProgram << m_arguments;
    m_process.start(m_strProgram, m_arguments);
    return m_process.waitForStarted();
}

void CGhostscriptWorker::Run(const QString& jobPath, const QString& outputPath)
{
    m_bBusy = true;
    if (!IsUsable()) {
        Finish(false, QStringLiteral("Ghostscript is not running"));
        return;
    }
    ++m_nJobs;
    m_strOutputPath = outputPath;
    m_process.write(JobCommand(jobPath, outputPath, m_marker));
}

void CGhostscriptWorker::Kill()
{
    m_bBroken = true;
    m_process.kill();
}

void CGhostscriptWorker::ReadOutput()
{
    m_output.append(m_process.readAllStandardOutput());
    qsizetype end;
    while ((end = m_output.indexOf('\n')) >= 0) {
        const QByteArray line = m_output.left(end).trimmed();
        m_output.remove(0, end + 1);
        if (!line.startsWith(m_marker)) {
            if (!line.isEmpty())
                qCDebug(lcPdf) << "Ghostscript said:" << line;
            continue;
        }
        if (line.mid(m_marker.size()).trimmed() != "0")
            Finish(false, QStringLiteral("Ghostscript failed"));
        else if (QFileInfo(m_strOutputPath).size() <= 0)
            Finish(false, QStringLiteral("Ghostscript printed nothing")); // a job without pages
        else
            Finish(true, {});
    }
}

void CGhostscriptWorker::OnEnded()
{
    m_bBroken = true;
    Finish(false, QStringLiteral("Ghostscript ended before the job was printed"));
}

void CGhostscriptWorker::Finish(bool printed, const QString& reason)
{
    if (!m_bBusy)
        return;
    m_bBusy = false;
    // What a failed job left in Ghostscript must not reach the next one.
    m_bBroken = m_bBroken || !printed;
    Q_EMIT Finished(printed, reason);
}
