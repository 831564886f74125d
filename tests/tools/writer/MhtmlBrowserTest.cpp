// Runs under a virtual X server: the web archive the writer makes, opened by the browser
// engine, shows the message's inline image from its own parts.
#include "CWriterConversion.h"
#include "CWriterMessage.h"
#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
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
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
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
    QString reason;
    const auto parsed = CWriterMessage::Parse(message, &reason);
    ASSERT_TRUE(parsed) << qPrintable(reason);
    const QByteArray mhtml = CWriterConversion::Render(WriterFormat::kMhtml, *parsed, MailStatus(), &reason);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("1.mht"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(mhtml) == mhtml.size());
    file.close();

    QWebEngineView view;
    view.resize(600, 400);
    view.show();
    QSignalSpy finished(&view, &QWebEngineView::loadFinished);
    view.load(QUrl::fromLocalFile(path));
    ASSERT_TRUE(finished.wait(30000));
    ASSERT_TRUE(finished.first().first().toBool());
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

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
