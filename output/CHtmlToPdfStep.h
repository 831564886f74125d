#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QProcess;

// Prints HTML or MHTML pages into PDF files through the HTML printer program, which renders
// each page and sends it to the PDF queue, whose converter runs Ghostscript. One printer program
// serves the whole run and prints several pages at once, each as a job of its own job folder
// (or of the work folder); the step takes Ghostscript's output there, checks it and copies it to
// the page's PDF file. A stale or half-written output is never taken for a page's PDF.
//
// While it waits, the step calls its pump, so that a window stays alive; when the pump asks to
// stop, every page on its way is given up and the printer program is ended at once.
class CHtmlToPdfStep
{
public:
    static constexpr char kPrinterProgramName[] = "PrintHtml";
    static constexpr char kFileParameter[] = "<OSTREL_FILE>";
    static const QString kStopped;

    // What became of one page.
    struct Result
    {
        QString htmlPath;
        QString pdfPath;
        QString jobFolder;
        bool printed = false;
        QString error;        // why not
        bool stopped = false; // not printed because the pump asked to stop
        qint64 renderMs = -1; // rendering in the printer program, -1 when it did not say
        qint64 jobMs = -1;    // the job in the queue and Ghostscript
    };

    // `printerProgram`: the HTML printer, by default "PrintHtml" in the program's folder.
    explicit CHtmlToPdfStep(const QString& printerProgram = {});
    ~CHtmlToPdfStep();

    // Longest time a page may take before the printer program is ended and the page fails.
    void SetTimeLimit(int milliseconds) { m_nTimeLimitMs = milliseconds; }
    // Called while waiting; true asks to stop.
    void SetPump(std::function<bool()> pump) { m_pump = std::move(pump); }
    // How many pages the printer program prints at once.
    void SetParallelPages(int pages) { m_nParallelPages = qMax(1, pages); }
    int ParallelPages() const { return m_nParallelPages; }

    // Hands one page to the printer program, whose job writes Ghostscript's output in
    // `jobFolder` (empty: the work folder). False (LastError says why) when the page is not
    // taken; a taken page ends in a Result.
    bool Submit(const QString& htmlPath, const QString& pdfPath, const QString& jobFolder = {});
    // Waits until fewer than `pages` pages are on their way (1: until all are done). False when
    // the pump asked to stop; the pages on their way have then failed.
    bool WaitUntilFewerThan(int pages);
    // The pages finished since the last call.
    QList<Result> TakeResults();
    // Ends the printer program; pages still on their way fail (wait for them first).
    void Close();

    // One page from start to end, in the work folder; false with LastError when no PDF was made.
    bool HtmlToPdf(const QString& htmlPath, const QString& pdfPath);

    QString LastError() const { return m_strLastError; }
    qint64 LastRenderMs() const { return m_nRenderMs; }
    qint64 LastJobMs() const { return m_nJobMs; }

    // True when the file starts with "%PDF-" and ends with "%%EOF" (white space after it allowed).
    static bool IsCompletePdf(const QString& path);

private:
    struct Page
    {
        quint64 id = 0;
        Result result;
        QElapsedTimer since;
    };

    bool Fail(const QString& why);
    bool StartPrinter();
    void ReadAnswers();
    void Finish(quint64 id, int status, qint64 renderMs, qint64 jobMs);
    void TakeOutput(Result& result);
    void FailAll(const QString& why, bool stopped = false);
    void EndPrinter();
    bool PagePassedTimeLimit() const;
    static QString StatusText(int status);
    static bool CopyReplacing(const QString& source, const QString& target, QString& why);

    QString m_strPrinterProgram;
    int m_nTimeLimitMs = 180000;
    int m_nParallelPages = 1;
    std::function<bool()> m_pump;
    std::unique_ptr<QProcess> m_printer;
    QList<Page> m_pages;
    QList<Result> m_results;
    quint64 m_nNextId = 1;
    QString m_strLastError;
    qint64 m_nRenderMs = -1;
    qint64 m_nJobMs = -1;
};
