#pragma once

#include <QString>

// The engine's side of PDF output: the printer queue made ready once for a run, each item's
// job prepared, and the writer's MHTML page printed into the item's PDF. The real chain (our
// spooler, the HTML printer and Ghostscript) lives with the output writers; tests use fakes.
class CPdfOutputTarget
{
public:
    virtual ~CPdfOutputTarget() = default;

    // Once before a PDF run: Ghostscript and the queue are ready. False (LastError says why)
    // stops the run before its first item.
    virtual bool BeginPdfRun() = 0;
    // Before each item: the queue is intact and the job's settings are written. False means the
    // queue broke: the run stops instead of failing every later item.
    virtual bool BeginPdfOutput(const QString& targetPdfPath) = 0;
    virtual bool PreparePdfPrint() = 0;
    // Prints the page into the PDF file; false (LastError says why) fails this item only.
    virtual bool HtmlToPdf(const QString& htmlPath, const QString& pdfPath) = 0;
    virtual QString LastError() const = 0;
};
