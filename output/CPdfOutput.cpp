#include "CPdfOutput.h"

#include "PdfPaths.h"

#include <QFile>
#include <QThread>

namespace {

QString ProgramFolderOr(const QString& folder)
{
    return folder.isEmpty() ? GetProgramFolder() : folder;
}

QString PathOr(const QString& path)
{
    return path.isEmpty() ? qEnvironmentVariable("PATH") : path;
}

} // namespace

CPdfOutput::CPdfOutput(CProfile* profile, const QString& programFolder, const QString& pathVariable)
    : m_spooler(PdfSpoolerStatePath()),
      m_setup(m_spooler, profile, ProgramFolderOr(programFolder), PathOr(pathVariable)),
      m_step(ProgramFolderOr(programFolder) + QLatin1Char('/') + QLatin1String(CHtmlToPdfStep::kPrinterProgramName))
{
    // A page keeps one core busy at a time: in the browser engine, then in the run's Ghostscript.
    m_step.SetParallelPages(QThread::idealThreadCount());
}

bool CPdfOutput::Fail(const QString& why)
{
    m_strLastError = why;
    return false;
}

bool CPdfOutput::BeginPdfRun()
{
    m_strLastError.clear();
    const int configured = m_setup.ConfigureGhostscript();
    if (configured == 0)
        return Fail(QStringLiteral("Ghostscript is not installed"));
    if (configured < 0)
        return Fail(QStringLiteral("the PDF settings file cannot be read or written"));
    if (!m_setup.EnsurePdfPrinter())
        return Fail(QStringLiteral("the PDF printer cannot be made ready"));
    // Even a queue installed just now can name no converter, when it is not beside the program.
    if (!m_setup.IsConverterPresent())
        return Fail(QStringLiteral("the PDF converter is missing"));
    return true;
}

QString CPdfOutput::FreeJobFolder() const
{
    for (int number = 1; number <= m_step.ParallelPages(); ++number) {
        const QString folder = PdfJobFolder(number);
        if (!folder.isEmpty() && !m_busyFolders.contains(folder))
            return folder;
    }
    return {};
}

bool CPdfOutput::BeginPdfOutput(const QString& targetPdfPath)
{
    m_strLastError.clear();
    // HtmlToPdf leaves a job folder free for the next page.
    m_strJobFolder = FreeJobFolder();
    if (m_strJobFolder.isEmpty())
        return Fail(QStringLiteral("no PDF job folder can be made"));
    return m_setup.BeginPdfOutput(targetPdfPath, m_strJobFolder) ||
           Fail(QStringLiteral("the PDF printer cannot be made ready"));
}

bool CPdfOutput::PreparePdfPrint()
{
    return m_setup.PreparePdfPrint() || Fail(QStringLiteral("the Ghostscript arguments cannot be written"));
}

bool CPdfOutput::HtmlToPdf(const QString& htmlPath, const QString& pdfPath)
{
    m_bLastStopped = false;
    if (!m_step.Submit(htmlPath, pdfPath, m_strJobFolder)) {
        QFile::remove(htmlPath);
        CPdfPrinterSetup::EndPdfJob(m_strJobFolder);
        return Fail(m_step.LastError());
    }
    m_busyFolders.append(m_strJobFolder);
    // A stop ends every page still on its way; they come back among the failed.
    m_step.WaitUntilFewerThan(m_step.ParallelPages());
    CollectResults();
    // The page of this item is reported here; the others by TakeFailedPages.
    for (qsizetype i = 0; i < m_failed.size(); ++i) {
        if (m_failed[i].pdfPath == pdfPath) {
            const FailedPage page = m_failed.takeAt(i);
            m_bLastStopped = page.stopped;
            return Fail(page.reason);
        }
    }
    // Printed, or still on its way to a later report: a page done in the moment a stop was
    // seen is printed, its PDF in place, and comes back by TakePrintedPages.
    return true;
}

void CPdfOutput::CollectResults()
{
    for (const CHtmlToPdfStep::Result& result : m_step.TakeResults()) {
        QFile::remove(result.htmlPath);
        CPdfPrinterSetup::EndPdfJob(result.jobFolder);
        m_busyFolders.removeOne(result.jobFolder);
        m_nRenderMs += qMax<qint64>(0, result.renderMs);
        m_nGhostscriptMs += qMax<qint64>(0, result.jobMs);
        if (result.printed)
            m_printed.append(result.pdfPath);
        else
            m_failed.append({result.pdfPath, result.error, result.stopped});
    }
}

void CPdfOutput::FinishPdfPages()
{
    m_step.WaitUntilFewerThan(1);
    CollectResults();
    m_step.Close();
}

QStringList CPdfOutput::TakePrintedPages()
{
    CollectResults();
    return std::exchange(m_printed, {});
}

QList<CPdfOutputTarget::FailedPage> CPdfOutput::TakeFailedPages()
{
    CollectResults();
    return std::exchange(m_failed, {});
}
