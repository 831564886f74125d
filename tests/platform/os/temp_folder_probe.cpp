// A process that takes its private temporary folder and prints it. "hold" keeps it running
// until its standard input ends; "crash" ends it without any clean-up, as a kill would;
// "tmpdir" also prints the TMPDIR of the programs it starts.
#include "TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    const QString folder = GetTempFolderPath();
    std::printf("%s\n", folder.toLocal8Bit().constData());
    if (argc > 1 && std::strcmp(argv[1], "tmpdir") == 0)
        std::printf("%s\n", HelperEnvironment().value(QStringLiteral("TMPDIR")).toLocal8Bit().constData());
    std::fflush(stdout);
    if (argc > 1 && std::strcmp(argv[1], "hold") == 0) {
        char line[16];
        while (std::fgets(line, sizeof line, stdin))
            ;
    }
    if (argc > 1 && std::strcmp(argv[1], "crash") == 0)
        std::_Exit(0);
    return folder.isEmpty() ? 1 : 0;
}
