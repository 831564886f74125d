/*
 * Drives one long-lived HTML printer process in serve mode through a line protocol. Submit writes
 * a PRINT line per page and keeps the page pending in m_pages. ReadAnswers turns DONE lines into
 * Finish calls, which move the page to m_results after TakeOutput checks Ghostscript's output and
 * copies it into place. WaitUntilFewerThan loops over reading, the pump and the time limit.
 * EndPrinter kills the whole process group, and FailAll turns every pending page into a failed
 * Result. The expected order is Submit (repeated), WaitUntilFewerThan, TakeResults, then Close.
 */
#include "CHtmlToPdfStep.h"

#include "CDirUtil.h"
#include "PdfLogging.h"
#include "PdfPaths.h"
#include "TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
// How long one wait for the printer's answers lasts before the pump is called again.
constexpr int kAnswerWaitMs = 20;
// The printer program ends by itself once its input ends and its pages are answered.
constexpr int kCloseWaitMs = 10000;
} // namespace

// Pages given up because the pump asked to stop carry this text as their error and have `stopped`
// set, so callers can tell a stop from a failure.
const QString CHtmlToPdfStep::kStopped = QStringLiteral("the save was stopped before the page was printed");

// An empty argument selects kPrinterProgramName in the program's folder.
CHtmlToPdfStep::CHtmlToPdfStep(const QString& printerProgram)
    : m_strPrinterProgram(printerProgram.isEmpty()
                              ? GetProgramFolder() + QLatin1Char('/') + QLatin1String(kPrinterProgramName)
                              : printerProgram)
{
}

CHtmlToPdfStep::~CHtmlToPdfStep()
{
    // Close lets an idle printer end on its own, or kills it when pages are still pending.
    Close();
}

// Returns false so callers can write `return Fail(...)`; HtmlToPdf uses `printed || Fail(error)`
// the same way.
bool CHtmlToPdfStep::Fail(const QString& why)
{
    m_strLastError = why;
    qCDebug(lcPdf) << "PDF step failed:" << why;
    return false;
}

bool CHtmlToPdfStep::StartPrinter()
{
    // A running printer is reused for every page. Because the parallel page count goes on its
    // command line, SetParallelPages only takes effect when a new printer starts.
    if (m_printer && m_printer->state() == QProcess::Running)
        return true;
    m_printer.reset();
    if (!QFileInfo(m_strPrinterProgram).isExecutable())
        return Fail(QStringLiteral("the HTML printer is missing: ") + m_strPrinterProgram);
    auto printer = std::make_unique<QProcess>();
    // Only stderr is forwarded; stdout stays readable for the DONE answers.
    printer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // What the printer, its browser engine, the converter and Ghostscript keep in TMPDIR goes
    // with this process's private folder, also when a stop ends them midway.
    printer->setProcessEnvironment(HelperEnvironment());
    // A group of its own: the browser engine's processes, the converter and Ghostscript are
    // ended together with the printer.
    printer->setChildProcessModifier([] { ::setpgid(0, 0); });
    printer->start(m_strPrinterProgram, {QStringLiteral("--serve"), QString::number(m_nParallelPages)});
    if (!printer->waitForStarted(30000))
        return Fail(QStringLiteral("the HTML printer cannot be started"));
    // Stored only after it has started, so m_printer is either null or a process that did start.
    m_printer = std::move(printer);
    return true;
}

bool CHtmlToPdfStep::Submit(const QString& htmlPath, const QString& pdfPath, const QString& jobFolder)
{
    // Cleared so LastError is empty after a page is taken.
    m_strLastError.clear();
    const QString output = PdfOutputPath(jobFolder);
    if (output.isEmpty())
        return Fail(QStringLiteral("the PDF work folder cannot be made"));
    // Whatever an earlier job left must not pass for this page's PDF.
    if ((QFileInfo::exists(output) && !QFile::remove(output)) || QFileInfo::exists(output))
        return Fail(QStringLiteral("a stale PDF output cannot be removed"));
    if (!StartPrinter())
        return false;
    Page page;
    // Ids start at 1 and only grow, so a late answer for a page that already failed matches
    // nothing in Finish and is dropped.
    page.id = m_nNextId++;
    page.result.htmlPath = htmlPath;
    page.result.pdfPath = pdfPath;
    page.result.jobFolder = jobFolder;
    page.since.start();
    // Tab-separated, newline-ended, with both paths percent-encoded so tabs or newlines in them
    // can't split the line; e.g. id 7 and job folder "a b" give "PRINT\t7\ta%20b\t" followed by
    // the file parameter and the encoded HTML path.
    const QByteArray request = "PRINT\t" + QByteArray::number(page.id) + '\t' + jobFolder.toUtf8().toPercentEncoding() +
                               '\t' + kFileParameter + htmlPath.toUtf8().toPercentEncoding() + '\n';
    // A short write leaves the page out of m_pages, so no Result will ever come for it.
    if (m_printer->write(request) != request.size())
        return Fail(QStringLiteral("the HTML printer does not take the page"));
    m_pages.append(page);
    return true;
}

bool CHtmlToPdfStep::WaitUntilFewerThan(int pages)
{
    // With parallel pages at 4, WaitUntilFewerThan(4) returns as soon as 3 remain, leaving room
    // for one more Submit; 1 waits for all.
    while (!m_pages.isEmpty() && m_pages.size() >= pages) {
        if (!m_printer || m_printer->state() != QProcess::Running) {
            // Answers sent before the process ended still finish their pages; only the rest fail.
            ReadAnswers();
            FailAll(QStringLiteral("the HTML printer ended unexpectedly"));
            m_printer.reset();
            break;
        }
        // Waits at most kAnswerWaitMs, so the pump and the time limit are checked about every 20
        // ms even when nothing arrives.
        m_printer->waitForReadyRead(kAnswerWaitMs);
        ReadAnswers();
        // The pump runs after reading, so pages already answered are finished rather than counted
        // as stopped.
        if (m_pump && m_pump()) {
            EndPrinter();
            FailAll(kStopped, true);
            return false;
        }
        // One overdue page ends the shared process, so every pending page fails with it; m_pages
        // is then empty and the loop ends.
        if (PagePassedTimeLimit()) {
            EndPrinter();
            FailAll(QStringLiteral("the HTML printer did not finish in time"));
        }
    }
    // Also true after a crash or timeout: those failures are in the results.
    return true;
}

bool CHtmlToPdfStep::PagePassedTimeLimit() const
{
    for (const Page& page : m_pages) {
        // `since` starts at Submit, so time spent queued behind other pages counts too.
        if (page.since.elapsed() > m_nTimeLimitMs)
            return true;
    }
    return false;
}

void CHtmlToPdfStep::ReadAnswers()
{
    // canReadLine requires a whole line; a partial answer stays buffered until the next call.
    while (m_printer && m_printer->canReadLine()) {
        const QList<QByteArray> fields = m_printer->readLine().trimmed().split('\t');
        // For example "DONE\t7\t0\t1200\t3400" means page 7, status 0, 1200 ms rendering and 3400
        // ms in the queue; anything else is only logged.
        if (fields.size() != 5 || fields[0] != "DONE") {
            qCDebug(lcPdf) << "the HTML printer said" << fields;
            continue;
        }
        // Unparsable id text yields 0, which no page has.
        Finish(fields[1].toULongLong(), fields[2].toInt(), fields[3].toLongLong(), fields[4].toLongLong());
    }
}

void CHtmlToPdfStep::Finish(quint64 id, int status, qint64 renderMs, qint64 jobMs)
{
    for (qsizetype i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i].id != id)
            continue;
        // Removed from m_pages before its output is handled, so the count WaitUntilFewerThan
        // checks drops at once.
        Result result = m_pages.takeAt(i).result;
        result.renderMs = renderMs;
        result.jobMs = jobMs;
        // Status 0 is success; any other status becomes the page's error, and TakeOutput then only
        // removes the output.
        if (status != 0)
            result.error = StatusText(status);
        TakeOutput(result);
        m_results.append(result);
        return;
    }
}

QString CHtmlToPdfStep::StatusText(int status)
{
    // Statuses 3 to 6 have their own texts; any other status is reported by number.
    switch (status) {
    case 3:
        return QStringLiteral("the page cannot be loaded");
    case 4:
        return QStringLiteral("the page renders nothing");
    case 5:
        return QStringLiteral("the PDF queue did not print the job");
    case 6:
        return QStringLiteral("the page did not render in time");
    default:
        return QStringLiteral("the HTML printer failed with status %1").arg(status);
    }
}

// Ghostscript's output becomes the page's PDF only when the job succeeded and the file is whole.
void CHtmlToPdfStep::TakeOutput(Result& result)
{
    const QString output = PdfOutputPath(result.jobFolder);
    if (result.error.isEmpty()) {
        if (!QFileInfo::exists(output))
            result.error = QStringLiteral("nothing was printed");
        else if (!IsCompletePdf(output))
            result.error = QStringLiteral("the printed PDF is incomplete");
        else if (QString why; !CopyReplacing(output, result.pdfPath, why))
            result.error =
                QStringLiteral("the PDF cannot be written to ") + result.pdfPath + QStringLiteral(": ") + why;
    }
    // Removed in every case, so the next job in the same folder can't mistake it for its own.
    QFile::remove(output);
    result.printed = result.error.isEmpty();
}

void CHtmlToPdfStep::FailAll(const QString& why, bool stopped)
{
    // The `stopped` flag lets a pump stop be told apart from crashes and timeouts.
    for (Page& page : m_pages) {
        page.result.error = why;
        page.result.stopped = stopped;
        // A job that was ended may have left a part of its output.
        QFile::remove(PdfOutputPath(page.result.jobFolder));
        QFile::remove(PdfOutputPath(page.result.jobFolder) + QLatin1String(".part"));
        m_results.append(page.result);
    }
    m_pages.clear();
}

void CHtmlToPdfStep::EndPrinter()
{
    if (!m_printer)
        return;
    // The negative pid signals the process group set up in StartPrinter, so the browser engine,
    // converter and Ghostscript die as well.
    if (m_printer->state() != QProcess::NotRunning) {
        ::kill(-pid_t(m_printer->processId()), SIGKILL);
        // Waits up to 5 s for the killed process to be reaped.
        m_printer->waitForFinished(5000);
    }
    m_printer.reset();
}

QList<CHtmlToPdfStep::Result> CHtmlToPdfStep::TakeResults()
{
    // Picks up answers that arrived since the last wait without requiring another wait.
    if (m_printer)
        ReadAnswers();
    // Leaves an empty list behind, so each Result is handed out exactly once.
    return std::exchange(m_results, {});
}

void CHtmlToPdfStep::Close()
{
    if (!m_printer)
        return;
    ReadAnswers();
    // Pending pages mean a graceful end would hang, so the printer is killed and those pages fail.
    if (!m_pages.isEmpty()) {
        EndPrinter();
        FailAll(QStringLiteral("the HTML printer was closed before the page was printed"));
        return;
    }
    // Closing stdin ends the serve loop; the printer gets kCloseWaitMs to exit before it is
    // killed.
    m_printer->closeWriteChannel();
    if (!m_printer->waitForFinished(kCloseWaitMs))
        EndPrinter();
    m_printer.reset();
}

bool CHtmlToPdfStep::HtmlToPdf(const QString& htmlPath, const QString& pdfPath)
{
    // Stays -1 when no matching result arrives.
    m_nRenderMs = m_nJobMs = -1;
    if (!Submit(htmlPath, pdfPath))
        return false;
    // Waits for every pending page, including ones Submitted earlier. Their results are taken here
    // too, and only the one whose pdfPath matches is used.
    WaitUntilFewerThan(1);
    bool printed = false;
    for (const Result& result : TakeResults()) {
        if (result.pdfPath != pdfPath)
            continue;
        m_nRenderMs = result.renderMs;
        m_nJobMs = result.jobMs;
        printed = result.printed || Fail(result.error);
    }
    return printed;
}

bool CHtmlToPdfStep::IsCompletePdf(const QString& path)
{
    QFile file(path);
    // Fewer than 16 bytes can't hold both markers.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16)
        return false;
    if (file.read(5) != "%PDF-")
        return false;
    // Looks at the last 1024 bytes at most; e.g. a 500-byte file is read whole from offset 0, and
    // trimmed() allows trailing white space after "%%EOF".
    const qint64 tailSize = qMin<qint64>(file.size(), 1024);
    file.seek(file.size() - tailSize);
    return file.read(tailSize).trimmed().endsWith("%%EOF");
}

bool CHtmlToPdfStep::CopyReplacing(const QString& source, const QString& target, QString& why)
{
    // Copied beside the target first, so a failed copy leaves no partial PDF under its name.
    const QString part = target + QLatin1String(".part");
    if (!CDirUtil::CopyToNewFile(source, part, &why))
        return false;
    // rename() replaces an older target in one step.
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        // The rename's own errno becomes the reason, and the copy beside the target is removed.
        why = qt_error_string(errno);
        QFile::remove(part);
        return false;
    }
    return true;
}
