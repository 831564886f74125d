// What the preview's browser shows of a message, under a virtual X server: inline pictures,
// nothing remote, no script, links only to the desktop and only on a click.
#include "CAttachmentListCtrl.h"
#include "CBodyPreviewDlg.h"
#include "CMemoryGrid.h"
#include "CQuensoMailPreviewView.h"
#include "CShell.h"
#include "CWebBrowser2.h"
#include "EngineTestSupport.h"
#include "ItemGridRow.h"
#include "TestWait.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// A single pixel of the given colour, saved as PNG, gives an inline part whose colour the
// screenshot can later be checked against.
QByteArray PngOf(const QColor& colour)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The HTML is the first part of a multipart/related message with the boundary "rel". relatedParts
// must already be whole parts, each opening with "--rel" as ImagePart writes them, because the
// closing "--rel--" follows them directly.
QByteArray HtmlMessage(const QByteArray& html, const QByteArray& relatedParts = {})
{
    return "From: a@example.com\r\nSubject: s\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/related; boundary=\"rel\"\r\n\r\n"
           "--rel\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" +
           html + "\r\n" + relatedParts + "--rel--\r\n";
}

QByteArray ImagePart(const QByteArray& contentId, const QColor& colour)
{
    // The Content-ID goes between angle brackets, so a "cid:red@x" source in the HTML names the
    // part made with "red@x"; the PNG is written as base64 on one line.
    return "--rel\r\nContent-Type: image/png\r\nContent-ID: <" + contentId +
           ">\r\nContent-Transfer-Encoding: base64\r\n\r\n" + PngOf(colour).toBase64() + "\r\n";
}

class PreviewBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // What CShell recorded as opened is cleared first, so each test's count of opened targets
        // starts from empty; the wait for exposure gives the browser a surface to paint and to
        // grab.
        CShell::ClearOpenedTargets();
        m_view.resize(640, 520);
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view, TestWait::kHangMs));
    }

    QWebEngineView* Web() const { return m_view.GetBodyDlg()->Browser()->View(); }

    // Shows the message as the engine hands it over, and waits until it is painted: more than
    // the blank page.
    bool Show(const QByteArray& message)
    {
        const QString path = m_dir.filePath(QStringLiteral("{MESSAGE}.mht"));
        QFile file(path);
        // A failed open or a short write ends the helper with false before any load is started.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(message) != message.size())
            return false;
        file.close();
        // The spy exists before ShowPage, so a loadFinished emitted during that call is still
        // caught.
        QSignalSpy finished(Web(), &QWebEngineView::loadFinished);
        m_view.SetHeader(QStringLiteral("a@example.com"), QStringLiteral("s"), 1, QString());
        m_view.ShowPage(path);
        // Fails on a timeout, and also when the first loadFinished carries false, a load that did
        // not succeed.
        if (!finished.wait(TestWait::kHangMs) || !finished.first().first().toBool())
            return false;
        // A page painted in one colour converts to an Indexed8 image with a one-entry colour
        // table; a second colour shows that something other than the blank background has been
        // drawn.
        return TestWait::Until([this] { return Shot().convertToFormat(QImage::Format_Indexed8).colorCount() > 1; });
    }

    QImage Shot() const { return Web()->grab().toImage(); }

    // A trip to the page's renderer and back: what the page had to do at its load is done.
    void RoundTrip() const
    {
        bool back = false;
        // The callback runs only once the renderer has answered, and Until bounds the wait so the
        // assertion fails instead of hanging.
        Web()->page()->toPlainText([&back](const QString&) { back = true; });
        ASSERT_TRUE(TestWait::Until([&back] { return back; }));
    }

    QTemporaryDir m_dir;
    CQuensoMailPreviewView m_view;
};

bool Near(const QColor& a, const QColor& b)
{
    // Each channel may differ by at most 15. A red drawn as (250, 4, 3) still counts as red, while
    // (200, 0, 0) does not, since 255 − 200 = 55.
    return qAbs(a.red() - b.red()) < 16 && qAbs(a.green() - b.green()) < 16 && qAbs(a.blue() - b.blue()) < 16;
}

} // namespace

TEST_F(PreviewBrowserTest, BothInlinePicturesAreShown)
{
    // Each picture is a 60×60 block with no margin, so red covers y 0–59 and blue y 60–119; the
    // points (30, 30) and (30, 90) fall in the middle of each.
    const QByteArray html = "<html><body style=\"margin:0\">"
                            "<img src=\"cid:red@x\" width=60 height=60 style=\"display:block\">"
                            "<img src=\"cid:blue@x\" width=60 height=60 style=\"display:block\"></body></html>";
    ASSERT_TRUE(Show(HtmlMessage(html, ImagePart("red@x", Qt::red) + ImagePart("blue@x", Qt::blue))));
    QImage shot;
    // Pictures can be decoded after the first paint, so screenshots are retaken until both points
    // match; the result of Until is not checked here, and the expectations below report the colour
    // actually found.
    TestWait::Until([&] {
        shot = Shot();
        return Near(shot.pixelColor(30, 30), Qt::red) && Near(shot.pixelColor(30, 90), Qt::blue);
    });
    EXPECT_TRUE(Near(shot.pixelColor(30, 30), Qt::red)) << qPrintable(shot.pixelColor(30, 30).name());
    EXPECT_TRUE(Near(shot.pixelColor(30, 90), Qt::blue)) << qPrintable(shot.pixelColor(30, 90).name());
}

TEST_F(PreviewBrowserTest, RemoteContentScriptsAndFramesStayOut)
{
    // The local server stands for the remote host: a fetch of the stylesheet, the picture, the
    // frame or the refresh target would arrive as a connection to it.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QByteArray remote = "http://127.0.0.1:" + QByteArray::number(server.serverPort());
    const QByteArray html = "<html><head><title>mail</title><link rel=stylesheet href=\"" + remote +
                            "/s.css\"><meta http-equiv=\"refresh\" content=\"0; url=" + remote +
                            "/moved\"></head><body><img src=\"" + remote + "/pixel.gif\"><iframe src=\"" + remote +
                            "/frame\"></iframe><script>document.title='script ran'</script>"
                            "<img src=\"x\" onerror=\"document.title='handler ran'\">text</body></html>";
    ASSERT_TRUE(Show(HtmlMessage(html)));
    // Read right after the load, so a meta refresh that fires later shows as a changed URL.
    const QUrl shown = Web()->url();
    // The load has finished, so every request of the page has been made: one that reached the
    // server waits in its queue, which is looked at without waiting.
    RoundTrip();
    EXPECT_EQ(Web()->title(), QStringLiteral("mail"));
    EXPECT_EQ(Web()->url(), shown) << "the page went elsewhere";
    // hasPendingConnections sees a connection already queued; waitForNewConnection(0) polls once
    // for one the event loop has not handled yet.
    EXPECT_FALSE(server.hasPendingConnections() || server.waitForNewConnection(0));
    EXPECT_TRUE(CShell::OpenedTargets().isEmpty());
}

TEST_F(PreviewBrowserTest, ClickedLinksOpenOnTheDesktopAndThePageStays)
{
    // Each link is an 80-pixel block: the click at y 40 lands in the first link and the one at y
    // 120 in the second (80–159), which asks for a new window through its target.
    const QByteArray html = "<html><body style=\"margin:0\">"
                            "<a href=\"https://example.com/here\" style=\"display:block;height:80px\">here</a>"
                            "<a href=\"https://example.com/new\" target=\"_blank\" "
                            "style=\"display:block;height:80px\">new</a></body></html>";
    ASSERT_TRUE(Show(HtmlMessage(html)));
    const QUrl shown = Web()->url();
    EXPECT_TRUE(CShell::OpenedTargets().isEmpty()) << "opened without a click";
    // Mouse events go to the view's focus proxy, the widget the page is drawn in.
    QWidget* surface = Web()->focusProxy();
    ASSERT_NE(surface, nullptr);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 40));
    // Each click is awaited before the next, so the order of OpenedTargets follows the order of
    // the clicks.
    ASSERT_TRUE(TestWait::Until([] { return CShell::OpenedTargets().size() == 1; }));
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 120));
    ASSERT_TRUE(TestWait::Until([] { return CShell::OpenedTargets().size() == 2; }));
    EXPECT_EQ(CShell::OpenedTargets(),
              (QStringList{QStringLiteral("https://example.com/here"), QStringLiteral("https://example.com/new")}));
    EXPECT_EQ(Web()->url(), shown);
}

TEST_F(PreviewBrowserTest, AMailKeptOnlyAsItsSignedSourceShowsItsText)
{
    // The archive holds a single message with no attachments, kept only as its raw source.
    OlmFixtureOptions options;
    options.messages = 1;
    options.attachments = 0;
    options.rawSourceMail = true;
    const QString archivePath = m_dir.filePath(QStringLiteral("signed.olm"));
    ASSERT_TRUE(OlmFixtureBuilder(options).WriteTo(archivePath));
    OpenedArchive archive(m_dir.filePath(QStringLiteral("work/")));
    ASSERT_TRUE(archive.Open(archivePath) && archive.Scan());
    COlmEngine& engine = *archive.engine;
    CMemoryGrid grid(12);
    engine.ListFolderItems(engine.TreeItemOfFolderPath(QStringLiteral("local\\inbox\\")), &grid, false, nullptr);
    int row = -1;
    // If several rows carried the subject, the index of the last one is kept.
    for (int r = 0; r < grid.RowCount(); ++r) {
        if (grid.Text(r, kCellSubject) == QStringLiteral("Signed report"))
            row = r;
    }
    ASSERT_GE(row, 0);

    // As the frame and the list view do for a click on the row.
    m_view.SetHeader(grid.Text(row, kCellFrom), grid.Text(row, kCellSubject), 1, QString());
    m_view.SetDate(grid.Text(row, kCellDateTime));
    // The preview hook and the list grid are set before OpenItem, so the engine shows the item in
    // this view and finds its row in this grid.
    engine.Hooks().preview = &m_view;
    engine.m_pListGrid = &grid;
    QSignalSpy finished(Web(), &QWebEngineView::loadFinished);
    const std::optional<COlmItemLocation> location = engine.ItemLocationOfRow(grid.Row(row));
    ASSERT_TRUE(location);
    // An empty result from OpenItem counts as a failed open.
    ASSERT_FALSE(engine.OpenItem(1, *location).isEmpty());
    ASSERT_TRUE(finished.wait(TestWait::kHangMs));
    QString text;
    // The text is read once; the wait ends when the callback has stored a non-empty text.
    Web()->page()->toPlainText([&text](const QString& plain) { text = plain; });
    ASSERT_TRUE(TestWait::Until([&text] { return !text.isEmpty(); }));
    EXPECT_TRUE(text.contains(QStringLiteral("The signed words of this message."))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Second line ü."))) << qPrintable(text);
    EXPECT_EQ(m_view.AttachmentList()->count(), 1);
}
