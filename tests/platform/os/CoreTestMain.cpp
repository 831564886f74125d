// Test main for the QtCore stand-ins: a core application object for posted events, and a
// helper mode in which the binary holds an instance lock until it is killed.
#include "CSingleInstanceGuard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--hold-instance-lock") == 0) {
        QCoreApplication app(argc, argv);
        CSingleInstanceGuard guard(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        std::printf("%s\n", guard.AnotherInstanceRunning() ? "refused" : "locked");
        std::fflush(stdout);
        for (;;)
            ::pause(); // until killed
    }
    QTemporaryDir tmp;
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
