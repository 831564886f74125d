#include "LocalSocketAddress.h"
#include "ShortTemporaryDir.h"
#include "TestWait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/un.h>

namespace {

constexpr qsizetype kSunPathBytes = sizeof(sockaddr_un::sun_path);

// A folder below `base` whose path is `bytes` long.
QString FolderOfLength(const QString& base, qsizetype bytes)
{
    const qsizetype padding = bytes - base.size() - 1;
    return padding > 0 ? base + QLatin1Char('/') + QString(padding, QLatin1Char('d')) : QString();
}

// A server listening as the writer program and the converter service do, and a client, meet at
// a socket path of every length around what sockaddr_un holds, and at one far past it.
TEST(LocalSocketAddressTest, AServerAndAClientMeetAtEveryPathLength)
{
    const std::unique_ptr<QTemporaryDir> base = MakeShortTemporaryDir();
    ASSERT_TRUE(base->isValid());
    const QString names[] = {
        QStringLiteral("<GUID>{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"), // the writer program's
        QStringLiteral("svc"),                                          // the converter service's
    };
    int tried = 0;
    for (const QString& name : names) {
        QList<qsizetype> lengths{kSunPathBytes + 150};
        for (qsizetype length = kSunPathBytes - 14; length <= kSunPathBytes + 8; ++length)
            lengths << length;
        for (const qsizetype length : lengths) {
            const QString folder = FolderOfLength(base->path(), length - name.size() - 1);
            if (folder.isEmpty())
                continue; // the test's own folder is longer than that
            SCOPED_TRACE(qPrintable(QStringLiteral("%1 bytes, name %2").arg(length).arg(name)));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString path = folder + QLatin1Char('/') + name;
            ASSERT_EQ(QFile::encodeName(path).size(), length);
            QLocalServer server;
            server.setSocketOptions(QLocalServer::UserAccessOption);
            ASSERT_TRUE(server.listen(LocalSocketAddress(path))) << qPrintable(server.errorString());
            EXPECT_TRUE(QFileInfo::exists(path));
            QLocalSocket client;
            client.connectToServer(LocalSocketAddress(path));
            EXPECT_TRUE(client.waitForConnected(TestWait::kHangMs)) << qPrintable(client.errorString());
            server.close();
            EXPECT_FALSE(QFileInfo::exists(path)) << "the server removes its socket file through the same address";
            EXPECT_LT(LocalSocketAddress(path).size(), kSunPathBytes);
            ++tried;
        }
    }
    EXPECT_GT(tried, 20) << "the test's folder is too deep to try the lengths around the limit";
}

} // namespace
