#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The engine's side of PDF output: the printer queue made ready once for a run, each item's
// job prepared, and the writer's MHTML page printed into the item's PDF. The real chain (our
// spooler, the HTML printer and Ghostscript) lives with the output writers; tests use fakes.
class CPdfOutputTarget
{
public:
    // A page that HtmlToPdf took over and whose PDF was not made after all.
    struct FailedPage
    {
        QString pdfPath;
        QString reason;
        // The save was stopped while the page was on its way: it was not printed, but it did
        // not fail either.
        bool stopped = false;
    };

    virtual ~CPdfOutputTarget() = default;

    // Once before a PDF run: Ghostscript and the queue are ready. False (LastError says why)
    // stops the run before its first item.
    virtual bool BeginPdfRun() = 0;
    // Before each item: the queue is intact and the job's settings are written. False means the
    // queue broke: the run stops instead of failing every later item.
    virtual bool BeginPdfOutput(const QString& targetPdfPath) = 0;
    virtual bool PreparePdfPrint() = 0;
    // Takes the page over and prints it into the PDF file; the page is removed once its PDF is
    // made or has failed. False (LastError says why) fails this item. True means the page is on
    // its way: it comes back once, by TakePrintedPages when its PDF is in place or by
    // TakeFailedPages, maybe only while later pages are taken over.
    virtual bool HtmlToPdf(const QString& htmlPath, const QString& pdfPath) = 0;
    // Waits until every page taken over is printed or has failed (at the end of a run).
    virtual void FinishPdfPages() {}
    // The PDF paths of the pages taken over whose PDF is in place since the last call.
    virtual QStringList TakePrintedPages() = 0;
    // The pages taken over that failed since the last call.
    virtual QList<FailedPage> TakeFailedPages() { return {}; }
    virtual QString LastError() const = 0;
    // The last HtmlToPdf returned false because the save was stopped while its page was on its
    // way, not because the page failed.
    virtual bool LastWasStopped() const { return false; }
};
