// The HTML printer. Started with "<OSTREL_FILE>" followed by a page's path, it renders the page
// and sends it to the default queue of our spooler, whose converter makes the PDF; its exit
// status tells how it went. Started with "--serve N", it prints the pages that its standard
// input asks for, N at a time, for a whole run (CPrintServer).
#include "CPagePrinter.h"
#include "CPrintServer.h"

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

} // namespace

int main(int argc, char** argv)
{
    const bool serve = argc == 3 && std::strcmp(argv[1], "--serve") == 0 && std::atoi(argv[2]) > 0;
    const std::size_t prefix = std::strlen(CPrintServer::kFileParameter);
    const bool single = argc == 2 && std::strncmp(argv[1], CPrintServer::kFileParameter, prefix) == 0;
    if (!serve && !single)
        return Usage();
    PrepareEnvironment();
    QApplication app(argc, argv);
    CPrintServer server(serve ? std::atoi(argv[2]) : 1);
    if (serve) {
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
