#pragma once

#include "CHtmlToPdfStep.h"
#include "CPdfOutputTarget.h"
#include "CPdfPrinterSetup.h"
#include "CPdfSpooler.h"

#include <memory>

class CProfile;

// The real PDF chain behind the engine's PDF output: our spooler's queue, the Ghostscript
// settings, the HTML printer and the converter, all found in the program's folder.
class CPdfOutput : public CPdfOutputTarget
{
public:
    // Defaults: the spooler state in the PDF work folder, helpers beside the running program,
    // Ghostscript searched on this process's PATH.
    explicit CPdfOutput(CProfile* profile = nullptr, const QString& programFolder = {},
                        const QString& pathVariable = {});

    bool BeginPdfRun() override;
    bool BeginPdfOutput(const QString& targetPdfPath) override;
    bool PreparePdfPrint() override;
    bool HtmlToPdf(const QString& htmlPath, const QString& pdfPath) override;
    QString LastError() const override { return m_strLastError; }

    CPdfSpooler& Spooler() { return m_spooler; }
    CPdfPrinterSetup& Setup() { return m_setup; }
    CHtmlToPdfStep& Step() { return m_step; }
    // Time spent rendering pages and in Ghostscript over all pages so far, as the printer reports it.
    qint64 RenderMs() const { return m_nRenderMs; }
    qint64 GhostscriptMs() const { return m_nGhostscriptMs; }

private:
    bool Fail(const QString& why);

    CPdfSpooler m_spooler;
    CPdfPrinterSetup m_setup;
    CHtmlToPdfStep m_step;
    QString m_strLastError;
    qint64 m_nRenderMs = 0;
    qint64 m_nGhostscriptMs = 0;
};
