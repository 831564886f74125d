#include "CSingleInstanceGuard.h"
#include "CViewerApp.h"
#include "ProductInfo.h"
#include "TempFolder.h"

#include <csignal>

int main(int argc, char** argv)
{
    // A file that outgrows a size limit fails its write, which the save reports, instead of
    // ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // The guard comes first, before the application object exists.
    auto guard =
        std::make_unique<CSingleInstanceGuard>(CSingleInstanceGuard::DefaultFolder(), ProductInfo::InstanceLockName());
    // The private temporary folder before any thread runs: folders left by ended processes go,
    // and every program started later finds it in its environment, also as its TMPDIR.
    GetTempFolderPath();
    CViewerApp app(argc, argv, std::move(guard));
    return app.Run();
}
