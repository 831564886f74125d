// Runs under a virtual X server: the web archive the writer makes, opened by the browser
// engine, shows the message's inline image from its own parts; the HTML and web archive files
// keep the preview's rules (no scripts, nothing from the network) in a browser that allows both.
#include "CWriterConversion.h"
#include "CWriterMessage.h"
#include "TestWait.h"
#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {

QByteArray PngOfSize(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QVariant RunScript(QWebEnginePage* page, const QString& script)
{
    QVariant result;
    QEventLoop loop;
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
        result = value;
        loop.quit();
    });
    QTimer::singleShot(TestWait::kHangMs, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}

// Writes the message in a format of the writer to the path; false when it cannot.
bool WriteOutput(const QByteArray& message, int format, const QString& path)
{
    QString reason;
    const auto parsed = CWriterMessage::Parse(message, &reason);
    EXPECT_TRUE(parsed) << qPrintable(reason);
    const QByteArray bytes = parsed ? CWriterConversion::Render(format, *parsed, MailStatus(), &reason) : QByteArray();
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Shows the file in the view; true once it loaded.
bool Show(QWebEngineView& view, const QString& path)
{
    view.resize(600, 400);
    view.show();
    QSignalSpy finished(&view, &QWebEngineView::loadFinished);
    view.load(QUrl::fromLocalFile(path));
    return finished.wait(TestWait::kHangMs) && finished.first().first().toBool();
}

} // namespace

TEST(MhtmlBrowserTest, TheBrowserShowsTheInlineImageOfTheArchive)
{
    const QByteArray message =
        "From: a@example.com\r\nTo: b@example.com\r\nSubject: with image\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/related; boundary=\"r\"\r\n\r\n--r\r\n"
        "Content-Type: text/html; charset=utf-8\r\n\r\n"
        "<html><body><p>see</p><img id=\"i\" src=\"cid:pic@example.com\"></body></html>\r\n"
        "--r\r\nContent-Type: image/png\r\nContent-ID: <pic@example.com>\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n" +
        PngOfSize(23, 17).toBase64() + "\r\n--r--\r\n";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("1.mht"));
    ASSERT_TRUE(WriteOutput(message, WriterLink::Format::kMhtml, path));
    QWebEngineView view;
    ASSERT_TRUE(Show(view, path));
    EXPECT_EQ(view.title(), QStringLiteral("with image"));
    EXPECT_TRUE(RunScript(view.page(), QStringLiteral("document.body.innerText"))
                    .toString()
                    .contains(QStringLiteral("Subject:")));
    const QString size =
        RunScript(view.page(), QStringLiteral("(function(){var i=document.getElementById('i');"
                                              "return i.complete + ' ' + i.naturalWidth + 'x' + i.naturalHeight;})()"))
            .toString();
    EXPECT_EQ(size, QStringLiteral("true 23x17"));
}

TEST(MhtmlBrowserTest, ScriptsRefreshesAndRemoteContentOfTheMailStayInactive)
{
    // A local server stands for the network: every address the mail names points to it.
    QTcpServer network;
    ASSERT_TRUE(network.listen(QHostAddress::LocalHost));
    int requests = 0;
    QObject::connect(&network, &QTcpServer::newConnection, &network, [&] {
        while (QTcpSocket* socket = network.nextPendingConnection()) {
            ++requests;
            socket->close();
        }
    });
    const QByteArray remote = "http://127.0.0.1:" + QByteArray::number(network.serverPort());
    const QByteArray message =
        "From: a@example.com\r\nTo: b@example.com\r\nSubject: active content\r\nMIME-Version: 1.0\r\n"
        "Content-Type: text/html; charset=utf-8\r\n\r\n"
        "<html><head><meta http-equiv=\"refresh\" content=\"0; url=" +
        remote + "/refresh\"><link rel=\"stylesheet\" href=\"" + remote +
        "/style.css\"><script>document.title = 'script ran';</script></head><body>"
        "<p>The mail's own text.</p><iframe src=\"" +
        remote + "/frame\"></iframe><img src=\"" + remote +
        "/pixel.gif\">"
        "<script src=\"" +
        remote + "/tracker.js\"></script></body></html>\r\n";
    QTemporaryDir folder;
    for (const auto& [format, name] :
         {std::pair{WriterLink::Format::kHtml, "1.HTML"}, std::pair{WriterLink::Format::kMhtml, "1.mht"}}) {
        SCOPED_TRACE(name);
        const QString path = folder.filePath(QLatin1String(name));
        ASSERT_TRUE(WriteOutput(message, format, path));
        QWebEngineView view;
        ASSERT_TRUE(Show(view, path));
        // The load has finished, so every request of the page has been made: one that reached the
        // network waits in its queue, which is looked at without waiting. A refresh would need a
        // meta element that says so.
        EXPECT_FALSE(network.hasPendingConnections() || network.waitForNewConnection(0));
        EXPECT_EQ(RunScript(view.page(), QStringLiteral("Array.from(document.querySelectorAll('meta[http-equiv]'))"
                                                        ".filter(m => /^\\s*refresh\\s*$/i.test(m.httpEquiv)).length"))
                      .toInt(),
                  0);
        EXPECT_EQ(requests, 0);
        EXPECT_EQ(view.url(), QUrl::fromLocalFile(path));
        EXPECT_EQ(view.title(), QStringLiteral("active content"));
        EXPECT_TRUE(RunScript(view.page(), QStringLiteral("document.body.innerText"))
                        .toString()
                        .contains(QStringLiteral("The mail's own text.")));
    }
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
