// Runs under a virtual X server: the browser engine does not render without one.
#include "CWebBrowser2.h"
#include "TestWait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

bool LoadAndWait(CWebBrowser2& browser, const QString& address)
{
    QSignalSpy finished(browser.View(), &QWebEngineView::loadFinished);
    browser.Navigate2(address);
    if (!finished.wait(TestWait::kHangMs))
        return false;
    return finished.first().first().toBool();
}

} // namespace

TEST(CWebBrowser2, ShowsTheProgramsPages)
{
    CWebBrowser2 browser;
    browser.resize(400, 300);
    browser.show();
    ASSERT_TRUE(LoadAndWait(browser, QStringLiteral(":/pages/completed.html")));
    EXPECT_EQ(browser.View()->title(), QStringLiteral("Completed"));
}

TEST(CWebBrowser2, RunsNoScriptAndFetchesNothingFromTheNetwork)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString remote = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());

    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("body.html"));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<html><head><title>mail</title><link rel=stylesheet href='%1/s.css'></head>"
                              "<body><img src='%1/pixel.gif'><iframe src='%1/frame'></iframe>"
                              "<script>document.title='script ran'</script>text</body></html>")
                   .arg(remote)
                   .toUtf8());
    file.close();

    CWebBrowser2 browser;
    browser.SetAllowedFolder(dir.path());
    browser.resize(400, 300);
    browser.show();
    ASSERT_TRUE(LoadAndWait(browser, page));
    EXPECT_EQ(browser.View()->title(), QStringLiteral("mail"));
    // Nor is a remote page opened, as a link in a message would ask. Both loads have finished, so
    // their requests have been made: one that reached the server waits in its queue, which is
    // looked at without waiting.
    EXPECT_FALSE(LoadAndWait(browser, remote + QStringLiteral("/page.html")));
    EXPECT_FALSE(server.hasPendingConnections() || server.waitForNewConnection(0));
}
