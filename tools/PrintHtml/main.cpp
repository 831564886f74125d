// The HTML printer: started with "<OSTREL_FILE>" followed by a page's path, it renders the
// page and sends it to the default queue of our spooler, whose converter makes the PDF.
#include "CPagePrinter.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
constexpr char kFileParameter[] = "<OSTREL_FILE>";
constexpr int kRenderTimeLimitMs = 15 * 60 * 1000;
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || std::strncmp(argv[1], kFileParameter, std::strlen(kFileParameter)) != 0) {
        std::fprintf(stderr, "usage: PrintHtml \"<OSTREL_FILE>PATH\"\n");
        return CPagePrinter::BadArguments;
    }
    // The printer shows no window; it needs no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The browser engine refuses to start its sandbox for the superuser.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    CPagePrinter printer(QString::fromLocal8Bit(argv[1] + std::strlen(kFileParameter)));
    printer.Start(kRenderTimeLimitMs);
    return QApplication::exec();
}
