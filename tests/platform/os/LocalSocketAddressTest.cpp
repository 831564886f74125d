#include "LocalSocketAddress.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <sys/un.h>

namespace {

// A server and a client meet at a socket path of each length, short or past what sockaddr_un holds.
TEST(LocalSocketAddressTest, AServerAndAClientMeetAtShortAndLongPaths)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString deep = base.path() + QLatin1Char('/') + QString(150, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(deep));
    for (const QString& folder : {base.path(), deep}) {
        SCOPED_TRACE(folder.size());
        const QString path = folder + QStringLiteral("/{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
        QLocalServer server;
        ASSERT_TRUE(server.listen(LocalSocketAddress(path))) << qPrintable(server.errorString());
        EXPECT_TRUE(QFileInfo::exists(path));
        QLocalSocket client;
        client.connectToServer(LocalSocketAddress(path));
        EXPECT_TRUE(client.waitForConnected(60000)) << qPrintable(client.errorString());
        server.close();
        EXPECT_FALSE(QFileInfo::exists(path)) << "the server removes its socket file through the same address";
    }
    EXPECT_LT(LocalSocketAddress(deep + QStringLiteral("/x")).size(), qsizetype(sizeof(sockaddr_un::sun_path)));
}

} // namespace
