// Test main for the application: a private environment and the real application object,
// not yet started, so that each test runs the start-up steps it needs.
#include "CSingleInstanceGuard.h"
#include "CViewerApp.h"
#include "ProductInfo.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    TestEnvironment environment;
    auto guard = std::make_unique<CSingleInstanceGuard>(environment.Path() + QStringLiteral("/runtime"),
                                                        ProductInfo::InstanceLockName());
    CViewerApp app(argc, argv, std::move(guard));
    environment.EnterTestModes();
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    app.ExitInstance();
    return result;
}
