#include "CPdfOutput.h"

#include "PdfPaths.h"

#include <QFile>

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
    return true;
}

bool CPdfOutput::BeginPdfOutput(const QString& targetPdfPath)
{
    m_strLastError.clear();
    return m_setup.BeginPdfOutput(targetPdfPath) || Fail(QStringLiteral("the PDF printer cannot be made ready"));
}

bool CPdfOutput::PreparePdfPrint()
{
    return m_setup.PreparePdfPrint() || Fail(QStringLiteral("the Ghostscript arguments cannot be written"));
}

bool CPdfOutput::HtmlToPdf(const QString& htmlPath, const QString& pdfPath)
{
    const bool converted = m_step.HtmlToPdf(htmlPath, pdfPath);
    QFile::remove(htmlPath);
    m_setup.EndPdfJob();
    m_nRenderMs += qMax<qint64>(0, m_step.LastRenderMs());
    m_nGhostscriptMs += qMax<qint64>(0, m_step.LastJobMs());
    return converted || Fail(m_step.LastError());
}
