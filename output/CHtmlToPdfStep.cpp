#include "CHtmlToPdfStep.h"

#include "PdfLogging.h"
#include "PdfPaths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

CHtmlToPdfStep::CHtmlToPdfStep(const QString& printerProgram)
    : m_strPrinterProgram(printerProgram.isEmpty()
                              ? GetProgramFolder() + QLatin1Char('/') + QLatin1String(kPrinterProgramName)
                              : printerProgram)
{
}

bool CHtmlToPdfStep::Fail(const QString& why)
{
    m_strLastError = why;
    qCDebug(lcPdf) << "PDF step failed:" << why;
    return false;
}

bool CHtmlToPdfStep::HtmlToPdf(const QString& htmlPath, const QString& pdfPath)
{
    m_strLastError.clear();
    m_nRenderMs = m_nJobMs = -1;
    const QString output = PdfOutputPath();
    if (output.isEmpty())
        return Fail(QStringLiteral("the PDF work folder cannot be made"));
    // Whatever an earlier job left must not pass for this page's PDF.
    if ((QFileInfo::exists(output) && !QFile::remove(output)) || QFileInfo::exists(output))
        return Fail(QStringLiteral("a stale PDF output cannot be removed"));
    if (!RunPrinter(htmlPath))
        return false;
    if (!QFileInfo::exists(output))
        return Fail(QStringLiteral("nothing was printed"));
    if (!IsCompletePdf(output)) {
        QFile::remove(output);
        return Fail(QStringLiteral("the printed PDF is incomplete"));
    }
    const bool copied = CopyReplacing(output, pdfPath);
    QFile::remove(output);
    return copied || Fail(QStringLiteral("the PDF cannot be written to ") + pdfPath);
}

bool CHtmlToPdfStep::RunPrinter(const QString& htmlPath)
{
    if (!QFileInfo(m_strPrinterProgram).isExecutable())
        return Fail(QStringLiteral("the HTML printer is missing: ") + m_strPrinterProgram);
    QProcess printer;
    printer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    printer.setStandardInputFile(QProcess::nullDevice());
    printer.start(m_strPrinterProgram, {QLatin1String(kFileParameter) + htmlPath});
    if (!printer.waitForStarted(30000))
        return Fail(QStringLiteral("the HTML printer cannot be started"));
    QElapsedTimer clock;
    clock.start();
    while (!printer.waitForFinished(100)) {
        if (m_pump)
            m_pump();
        if (clock.elapsed() > m_nTimeLimitMs) {
            printer.kill();
            printer.waitForFinished(5000);
            return Fail(QStringLiteral("the HTML printer did not finish in time"));
        }
    }
    ReadTimings(printer.readAllStandardOutput());
    if (printer.exitStatus() != QProcess::NormalExit || printer.exitCode() != 0)
        return Fail(QStringLiteral("the HTML printer failed with status %1").arg(printer.exitCode()));
    return true;
}

void CHtmlToPdfStep::ReadTimings(const QByteArray& output)
{
    static const QRegularExpression kTiming(QStringLiteral("OSTREL_TIMING render=(\\d+) job=(\\d+)"));
    const QRegularExpressionMatch match = kTiming.match(QString::fromLatin1(output));
    if (match.hasMatch()) {
        m_nRenderMs = match.captured(1).toLongLong();
        m_nJobMs = match.captured(2).toLongLong();
    }
}

bool CHtmlToPdfStep::IsCompletePdf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16)
        return false;
    if (file.read(5) != "%PDF-")
        return false;
    const qint64 tailSize = qMin<qint64>(file.size(), 1024);
    file.seek(file.size() - tailSize);
    return file.read(tailSize).trimmed().endsWith("%%EOF");
}

bool CHtmlToPdfStep::CopyReplacing(const QString& source, const QString& target)
{
    // Copied beside the target first, so a failed copy leaves no partial PDF under its name.
    const QString part = target + QLatin1String(".part");
    QFile::remove(part);
    if (!QFile::copy(source, part))
        return false;
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        return false;
    }
    return true;
}
