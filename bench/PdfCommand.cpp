// olm-bench pdf PAGE OUTDIR [--count N]: prints one message page (an MHTML or HTML file, as the
// writer program makes them for PDF output) N times through the real PDF chain: our spooler's
// queue, the HTML printer, the converter and Ghostscript. Prints seconds per page and the share
// of the time spent rendering in the browser engine and in Ghostscript.
#include "BenchSupport.h"

#include "CPdfOutput.h"

#include <QDir>
#include <QElapsedTimer>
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
    qint64 renderMs = 0;
    qint64 jobMs = 0;
    int failed = 0;
    for (int i = 1; i <= count; ++i) {
        const QString pdf = outFolder + QStringLiteral("/%1.pdf").arg(i);
        const bool printed = output.BeginPdfOutput(pdf) && output.PreparePdfPrint() && output.HtmlToPdf(page, pdf);
        if (!printed) {
            ++failed;
            JsonLine().Add("failure", output.LastError()).Print();
            continue;
        }
        renderMs += qMax<qint64>(0, output.Step().LastRenderMs());
        jobMs += qMax<qint64>(0, output.Step().LastJobMs());
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    JsonLine()
        .Add("pages", qint64(count))
        .Add("failed", qint64(failed))
        .Add("seconds", seconds)
        .Add("seconds_per_page", seconds / count)
        .Add("render_share", seconds > 0 ? renderMs / 1000.0 / seconds : 0.0)
        .Add("ghostscript_share", seconds > 0 ? jobMs / 1000.0 / seconds : 0.0)
        // Starting the printer program and its browser engine for each page, and the copies.
        .Add("other_share", seconds > 0 ? 1.0 - (renderMs + jobMs) / 1000.0 / seconds : 0.0)
        .Print();
    return failed == 0 ? 0 : 1;
}
