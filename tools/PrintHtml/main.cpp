// The HTML printer. Started with "<OSTREL_FILE>" followed by a page's path, it renders the page
// and sends it to the default queue of our spooler, whose converter makes the PDF; its exit
// status tells how it went. Started with "--serve N", it prints the pages that its standard
// input asks for, N at a time, for a whole run (CPrintServer), and hosts the run's converter
// service, so that the queue's converter finds a Ghostscript already loaded for each job.
#include "CConverterService.h"
#include "CPagePrinter.h"
#include "CPrintServer.h"
#include "PdfPaths.h"
#include "TempFolder.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: PrintHtml \"<OSTREL_FILE>PATH\" | PrintHtml --serve PAGES\n");
    return CPagePrinter::BadArguments;
}

void PrepareEnvironment()
{
    // The printer shows no window; it needs no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The browser engine refuses to start its sandbox for the superuser.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// The converter service of this run, announced to the jobs through the environment that the
// spooler hands the queue's converter.
void StartConverterService(CConverterService& service)
{
    const QString folder = GetTempFolderPath();
    const QString socket = folder + QStringLiteral("pdf-converter-%1").arg(QCoreApplication::applicationPid());
    if (folder.isEmpty() || !service.Listen(socket)) {
        std::fprintf(stderr, "PrintHtml: no converter service; each job starts a Ghostscript of its own\n");
        return;
    }
    qputenv(kPdfConverterServiceVariable, socket.toLocal8Bit());
}

} // namespace

int main(int argc, char** argv)
{
    const bool serve = argc == 3 && std::strcmp(argv[1], "--serve") == 0 && std::atoi(argv[2]) > 0;
    const std::size_t prefix = std::strlen(CPrintServer::kFileParameter);
    const bool single = argc == 2 && std::strncmp(argv[1], CPrintServer::kFileParameter, prefix) == 0;
    if (!serve && !single)
        return Usage();
    PrepareEnvironment();
    // Only a service of this process's own run is used.
    qunsetenv(kPdfConverterServiceVariable);
    QApplication app(argc, argv);
    const int parallelPages = serve ? std::atoi(argv[2]) : 1;
    CPrintServer server(parallelPages);
    CConverterService converter(parallelPages);
    if (serve) {
        StartConverterService(converter);
        QObject::connect(&server, &CPrintServer::Answered, &server,
                         [](const QByteArray& id, int result, qint64 renderMs, qint64 jobMs) {
                             std::printf("DONE\t%s\t%d\t%lld\t%lld\n", id.constData(), result,
                                         static_cast<long long>(renderMs), static_cast<long long>(jobMs));
                             std::fflush(stdout);
                         });
        server.Listen();
        return QApplication::exec();
    }
    QObject::connect(&server, &CPrintServer::Answered, &server,
                     [](const QByteArray&, int result, qint64, qint64) { QCoreApplication::exit(result); });
    server.Submit({QByteArrayLiteral("1"), QString(), QString::fromLocal8Bit(argv[1] + prefix)});
    return QApplication::exec();
}
