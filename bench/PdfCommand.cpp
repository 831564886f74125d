// olm-bench pdf PAGE OUTDIR [--count N]: prints one message page (an MHTML or HTML file, as the
// writer program makes them for PDF output) N times through the real PDF chain: our spooler's
// queue, the HTML printer, the converter and Ghostscript. Prints seconds per page and the time
// each page spent rendering in the browser engine and in its job (the converter and Ghostscript).
#include "BenchSupport.h"

#include "CPdfOutput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int RunPdf(const QStringList& args)
{
    if (args.size() != 2 && !(args.size() == 4 && args[2] == QLatin1String("--count"))) {
        std::fprintf(stderr, "usage: olm-bench pdf PAGE OUTDIR [--count N]\n");
        return 2;
    }
    const QString page = QFileInfo(args[0]).absoluteFilePath();
    const QString outFolder = QDir(args[1]).absolutePath();
    const int count = args.size() == 4 ? args[3].toInt() : 1;
    if (!QFileInfo(page).isFile() || count < 1 || !QDir().mkpath(outFolder)) {
        std::fprintf(stderr, "olm-bench: bad page, count or output folder\n");
        return 2;
    }
    CPdfOutput output;
    QElapsedTimer timer;
    timer.start();
    if (!output.BeginPdfRun()) {
        std::fprintf(stderr, "olm-bench: %s\n", qPrintable(output.LastError()));
        return 1;
    }
    int failed = 0;
    for (int i = 1; i <= count; ++i) {
        // The chain takes each page over and removes it once printed.
        const QString copy = outFolder + QStringLiteral("/%1.MHT").arg(i);
        const QString pdf = outFolder + QStringLiteral("/%1.pdf").arg(i);
        QFile::remove(copy);
        const bool printed = QFile::copy(page, copy) && output.BeginPdfOutput(pdf) && output.PreparePdfPrint() &&
                             output.HtmlToPdf(copy, pdf);
        if (!printed) {
            ++failed;
            JsonLine().Add("failure", output.LastError()).Print();
        }
    }
    output.FinishPdfPages();
    for (const CPdfOutputTarget::FailedPage& page : output.TakeFailedPages()) {
        ++failed;
        JsonLine().Add("failure", page.pdfPath + QStringLiteral(": ") + page.reason).Print();
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    JsonLine()
        .Add("pages", qint64(count))
        .Add("failed", qint64(failed))
        .Add("parallel_pages", qint64(output.Step().ParallelPages()))
        .Add("seconds", seconds)
        .Add("seconds_per_page", seconds / count)
        // Added up over the pages, which print several at a time.
        .Add("render_ms_per_page", double(output.RenderMs()) / count)
        .Add("ghostscript_job_ms_per_page", double(output.GhostscriptMs()) / count)
        .Print();
    return failed == 0 ? 0 : 1;
}
