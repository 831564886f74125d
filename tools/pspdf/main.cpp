// The PDF queue's converter. The spooler runs it for each job with the job on standard input;
// it reads the job's argument file and runs Ghostscript with those arguments (no shell), the
// job again on standard input. Ghostscript writes a part file that becomes the PDF only when
// it succeeded.
#include "CPdfConverterArgs.h"
#include "PdfPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cstdio>

namespace {

// A job that Ghostscript has not finished in this time is abandoned.
constexpr int kGhostscriptTimeLimitMs = 10 * 60 * 1000;

int Fail(const char* why)
{
    std::fprintf(stderr, "pspdf: %s\n", why);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A job of a job folder has its argument file there.
    const QString jobFolder = PdfJobFolderOfProcess();
    if (jobFolder.isEmpty())
        return Fail("the job folder is not a job folder of the PDF work folder");
    QFile argsFile(PdfArgsPath(jobFolder));
    if (!argsFile.open(QIODevice::ReadOnly))
        return Fail("the argument file cannot be read");
    CPdfConverterArgs args;
    if (!args.FromText(argsFile.readAll()))
        return Fail("the argument file names no usable Ghostscript or output");
    QFile::remove(args.partPath);

    QProcess gs;
    gs.setProcessChannelMode(QProcess::ForwardedChannels);
    gs.setInputChannelMode(QProcess::ForwardedInputChannel);
    gs.start(args.program, args.arguments);
    if (!gs.waitForStarted() || !gs.waitForFinished(kGhostscriptTimeLimitMs)) {
        gs.kill();
        gs.waitForFinished();
        QFile::remove(args.partPath);
        return Fail("Ghostscript did not run to its end");
    }
    if (gs.exitStatus() != QProcess::NormalExit || gs.exitCode() != 0 || !QFile::exists(args.partPath)) {
        QFile::remove(args.partPath);
        return Fail("Ghostscript failed");
    }
    QFile::remove(args.outputPath);
    if (!QFile::rename(args.partPath, args.outputPath)) {
        QFile::remove(args.partPath);
        return Fail("the PDF cannot be put in place");
    }
    return 0;
}
