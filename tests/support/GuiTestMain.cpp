// Test main for widget tests: a private environment and a plain application object.
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    TestEnvironment environment;
    QApplication app(argc, argv);
    environment.EnterTestModes();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
