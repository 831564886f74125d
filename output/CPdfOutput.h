#pragma once

#include "CHtmlToPdfStep.h"
#include "CPdfOutputTarget.h"
#include "CPdfPrinterSetup.h"
#include "CPdfSpooler.h"
#include "CPdfWorkFolderScope.h"

#include <QStringList>

#include <functional>

class CProfile;

// The real PDF chain behind the engine's PDF output: our spooler's queue, the Ghostscript
// settings, the HTML printer and the converter, all found in the program's folder. Several
// pages print at once, each in a job folder of its own; a page is taken over by HtmlToPdf and
// finishes while later items are converted.
class CPdfOutput : public CPdfOutputTarget
{
public:
    // Defaults: the spooler state in the PDF work folder, helpers beside the running program,
    // Ghostscript searched on this process's PATH.
    explicit CPdfOutput(CProfile* profile = nullptr, const QString& programFolder = {},
                        const QString& pathVariable = {});

    // Called while pages print; true asks to stop (the pages on their way then fail).
    void SetPump(std::function<bool()> pump) { m_step.SetPump(std::move(pump)); }
    // How many pages print at once (by default one a processor core).
    void SetParallelPages(int pages) { m_step.SetParallelPages(pages); }

    bool BeginPdfRun() override;
    bool BeginPdfOutput(const QString& targetPdfPath) override;
    bool PreparePdfPrint() override;
    bool HtmlToPdf(const QString& htmlPath, const QString& pdfPath) override;
    void FinishPdfPages() override;
    QStringList TakePrintedPages() override;
    QList<FailedPage> TakeFailedPages() override;
    QString LastError() const override { return m_strLastError; }
    bool LastWasStopped() const override { return m_bLastStopped; }

    CPdfSpooler& Spooler() { return m_spooler; }
    CPdfPrinterSetup& Setup() { return m_setup; }
    CHtmlToPdfStep& Step() { return m_step; }
    // Time spent rendering pages and in the queue's jobs (Ghostscript) over all pages so far,
    // added up over the pages, as the printer reports it.
    qint64 RenderMs() const { return m_nRenderMs; }
    qint64 GhostscriptMs() const { return m_nGhostscriptMs; }

private:
    bool Fail(const QString& why);
    void CollectResults();
    QString FreeJobFolder() const;

    // First: it sees the folders before the spooler's path makes them, and goes last.
    CPdfWorkFolderScope m_workFolderScope;
    CPdfSpooler m_spooler;
    CPdfPrinterSetup m_setup;
    CHtmlToPdfStep m_step;
    QString m_strLastError;
    bool m_bLastStopped = false;
    QString m_strJobFolder;     // of the item being prepared
    QStringList m_busyFolders;  // of the pages on their way
    QStringList m_printed;      // PDF paths, not yet taken
    QList<FailedPage> m_failed; // not yet taken
    qint64 m_nRenderMs = 0;
    qint64 m_nGhostscriptMs = 0;
};
