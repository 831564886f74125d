// The writer program: started by the viewer with one argument, the title it chose; listens on
// the link's socket for that title, converts or stores the items the viewer hands it, and ends
// with the close frame or when the viewer goes away.
#include "CWriterDispatcher.h"
#include "CWriterServer.h"
#include "CWriterStore.h"
#include "TempFolder.h"
#include "WriterLinkProtocol.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace {

// Nobody connecting within this wait means the viewer gave up on this writer.
constexpr int kConnectWaitMs = 60000;

// The title becomes a file name in the private temporary folder.
bool IsUsableTitle(const QString& title)
{
    return !title.isEmpty() && title.size() <= 100 && !title.contains(QLatin1Char('/')) &&
           title != QLatin1String(".") && title != QLatin1String("..");
}

} // namespace

int main(int argc, char** argv)
{
    // A file that outgrows a size limit fails its write instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 || !IsUsableTitle(args[1])) {
        std::fprintf(stderr, "usage: \"%s\" TITLE\n", qPrintable(WriterLink::WriterProgramName()));
        return 2;
    }
    // The socket and the status file lie in the private folder of the viewer that started this
    // program.
    const QString privateFolder = GetTempFolderPath();
    if (privateFolder.isEmpty()) {
        std::fprintf(stderr, "no private temporary folder\n");
        return 1;
    }
    CWriterDispatcher dispatcher(MakeWriterStore(), privateFolder);
    CWriterServer server(dispatcher, [] { QCoreApplication::exit(0); });
    QString reason;
    if (!server.Listen(WriterLink::WriterSocketPath(args[1]), kConnectWaitMs, &reason)) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        return 1;
    }
    return app.exec();
}
