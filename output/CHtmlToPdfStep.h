#pragma once

#include <QString>

#include <functional>

// Prints one HTML or MHTML page into a PDF file: starts the HTML printer program on the page,
// waits for it (it renders the page and sends it to the PDF queue, whose converter runs
// Ghostscript), then checks the PDF that Ghostscript wrote and copies it to the target. A stale
// or half-written output is never taken for this page's PDF.
class CHtmlToPdfStep
{
public:
    static constexpr char kPrinterProgramName[] = "PrintHtml";
    static constexpr char kFileParameter[] = "<OSTREL_FILE>";

    // `printerProgram`: the HTML printer, by default "PrintHtml" in the program's folder.
    explicit CHtmlToPdfStep(const QString& printerProgram = {});

    // Longest wait for the printer program before it is ended and the item fails.
    void SetTimeLimit(int milliseconds) { m_nTimeLimitMs = milliseconds; }
    // Called while waiting, so a window stays alive.
    void SetPump(std::function<void()> pump) { m_pump = std::move(pump); }

    bool HtmlToPdf(const QString& htmlPath, const QString& pdfPath);

    QString LastError() const { return m_strLastError; }
    // What the last page cost: rendering in the printer and the job in Ghostscript, as the
    // printer program reports them (-1 when it did not).
    qint64 LastRenderMs() const { return m_nRenderMs; }
    qint64 LastJobMs() const { return m_nJobMs; }

    // True when the file starts with "%PDF-" and ends with "%%EOF" (white space after it allowed).
    static bool IsCompletePdf(const QString& path);

private:
    bool Fail(const QString& why);
    bool RunPrinter(const QString& htmlPath);
    void ReadTimings(const QByteArray& output);
    static bool CopyReplacing(const QString& source, const QString& target);

    QString m_strPrinterProgram;
    int m_nTimeLimitMs = 180000;
    std::function<void()> m_pump;
    QString m_strLastError;
    qint64 m_nRenderMs = -1;
    qint64 m_nJobMs = -1;
};
