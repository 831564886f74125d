// The PDF queue's converter. The spooler runs it for each job with the job on standard input;
// it reads the job's argument file and runs Ghostscript with those arguments (no shell), the
// job again on standard input. Ghostscript writes a part file that becomes the PDF only when
// it succeeded. Within a run of the HTML printer, the run's converter service prints the job on
// a Ghostscript that stays loaded, with the same arguments (CConverterService).
#include "CConverterClient.h"
#include "CPdfConverterArgs.h"
#include "PdfPaths.h"
#include "TempFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSaveFile>

#include <cstdio>

namespace {

// A job that Ghostscript has not finished in this time is abandoned.
constexpr int kGhostscriptTimeLimitMs = 10 * 60 * 1000;

int Fail(const char* why)
{
    std::fprintf(stderr, "pspdf: %s\n", why);
    return 1;
}

// Ghostscript reads the job from `inputPath`, or from this program's standard input when empty.
int RunGhostscript(const CPdfConverterArgs& args, const QString& inputPath)
{
    QProcess gs;
    gs.setProcessChannelMode(QProcess::ForwardedChannels);
    gs.setProcessEnvironment(HelperEnvironment());
    if (inputPath.isEmpty())
        gs.setInputChannelMode(QProcess::ForwardedInputChannel);
    else
        gs.setStandardInputFile(inputPath);
    gs.start(args.program, args.arguments);
    if (!gs.waitForStarted() || !gs.waitForFinished(kGhostscriptTimeLimitMs)) {
        gs.kill();
        gs.waitForFinished();
        QFile::remove(args.partPath);
        return Fail("Ghostscript did not run to its end");
    }
    if (gs.exitStatus() != QProcess::NormalExit || gs.exitCode() != 0)
        return Fail("Ghostscript failed");
    return 0;
}

int PutInPlace(const CPdfConverterArgs& args)
{
    if (!QFile::exists(args.partPath))
        return Fail("Ghostscript failed");
    QFile::remove(args.outputPath);
    if (!QFile::rename(args.partPath, args.outputPath))
        return Fail("the PDF cannot be put in place");
    return 0;
}

bool SaveStandardInput(const QString& path, QString& error)
{
    QFile input;
    QSaveFile file(path);
    if (!input.open(stdin, QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly)) {
        error = input.isOpen() ? file.errorString() : input.errorString();
        return false;
    }
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray job = input.readAll();
    if (file.write(job) == job.size() && file.commit())
        return true;
    error = file.errorString();
    return false;
}

int ConvertThroughService(const QString& service, const QString& jobFolder, const CPdfConverterArgs& args)
{
    const QString inputPath = PdfJobInputPath(jobFolder);
    QString error;
    if (!SaveStandardInput(inputPath, error)) {
        QFile::remove(inputPath);
        std::fprintf(stderr, "pspdf: the job cannot be kept for Ghostscript: %s\n", qPrintable(error));
        return 1;
    }
    QString reason;
    const CConverterClient::Outcome outcome =
        CConverterClient::Convert(service, jobFolder, kGhostscriptTimeLimitMs, reason);
    int status = 0;
    if (outcome == CConverterClient::Outcome::Failed) {
        std::fprintf(stderr, "pspdf: %s\n", qPrintable(reason));
        status = 1;
    } else if (outcome == CConverterClient::Outcome::Refused) {
        status = RunGhostscript(args, inputPath);
    }
    QFile::remove(inputPath);
    return status;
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

    const QString service = qEnvironmentVariable(kPdfConverterServiceVariable);
    const int status = service.isEmpty() ? RunGhostscript(args, {}) : ConvertThroughService(service, jobFolder, args);
    if (status != 0 || PutInPlace(args) != 0) {
        QFile::remove(args.partPath);
        return 1;
    }
    return 0;
}
