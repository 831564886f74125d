#include "CSingleInstanceGuard.h"
#include "CViewerApp.h"
#include "ProductInfo.h"

int main(int argc, char** argv)
{
    // The guard comes first, before the application object exists.
    auto guard =
        std::make_unique<CSingleInstanceGuard>(CSingleInstanceGuard::DefaultFolder(), ProductInfo::InstanceLockName());
    CViewerApp app(argc, argv, std::move(guard));
    return app.Run();
}
