// The preview's header, layout and text panes, headless. What the browser shows is tested
// under a virtual X server (PreviewBrowserTest.cpp).
#include "CQuensoMailPreviewView.h"
#include "CAttachmentListCtrl.h"
#include "CBodyPreviewDlg.h"
#include "CMessageBox.h"
#include "CShell.h"
#include "CSysIconList.h"
#include "CWebBrowser2.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The view size every test uses. The expected geometries below are written against it: for
// example, a body width of kWidth - 28 leaves a 14-pixel margin on each side.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

class PreviewViewTest : public ::testing::Test
{
protected:
    // Each test starts from a fixed-size view with a header of item type 1 and a page that is not
    // a status page, so the body sits below the header. Tests that need another item type call
    // SetHeader again.
    void SetUp() override
    {
        m_view.resize(kWidth, kHeight);
        m_view.SetHeader(QStringLiteral("Ann <ann@example.com>"), QStringLiteral("Subject"), 1, QString());
        m_view.ShowPage(QStringLiteral("/work/{GUID}.mht"));
    }

    // The body dialog's geometry in view coordinates, which the layout tests compare with exact
    // rectangles.
    QRect Body() const { return m_view.GetBodyDlg()->geometry(); }

    // Looks up a header text by its exact string. A miss records a failure but returns a default
    // HeaderText, so the expectations that follow fail on its empty values instead of stopping the
    // test.
    CQuensoMailPreviewView::HeaderText Text(const QString& text) const
    {
        for (const CQuensoMailPreviewView::HeaderText& header : m_view.HeaderTexts()) {
            if (header.Text == text)
                return header;
        }
        ADD_FAILURE() << "no header text " << qPrintable(text);
        return {};
    }

    CQuensoMailPreviewView m_view;
};

} // namespace

// Types 8 to 12 each have their own colour, and every other value checked (-1, 0, 5) gets the same
// grey. The sampled points are the two corners, x = 6 on the left edge and y = 6 on the top edge,
// all inside the 7-pixel frame. x = 8 lies beyond the frame, so it must differ.
TEST_F(PreviewViewTest, TheFrameColourTellsTheItemType)
{
    const struct
    {
        int itemType;
        QColor colour;
    } cases[] = {{8, {0, 128, 0}},      {9, {255, 85, 85}},    {10, {80, 80, 255}},  {11, {255, 191, 128}},
                 {12, {255, 255, 128}}, {-1, {133, 133, 133}}, {0, {133, 133, 133}}, {5, {133, 133, 133}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.itemType);
        m_view.SetHeader(QString(), QString(), c.itemType, QString());
        const QImage image = m_view.grab().toImage();
        for (const QPoint at : {QPoint(0, 0), QPoint(6, 300), QPoint(kWidth - 1, kHeight - 1), QPoint(400, 6)})
            EXPECT_EQ(image.pixelColor(at), c.colour) << at.x() << "," << at.y();
        EXPECT_NE(image.pixelColor(8, 300), c.colour) << "the frame is 7 pixels wide";
    }
}

// With only a To line, the label sits at (21, 60), the address starts at x = 51, the separator is
// at 95 and the body top is 130. The Cc and Bcc lines follow 14 pixels apart at 74 and 88. Each
// line added after To moves the body down 15: 145 with two lines, 160 with three.
TEST_F(PreviewViewTest, RecipientLinesMoveTheBodyDown)
{
    m_view.SetRecipients(QStringLiteral("to@example.com"), QString(), QString());
    EXPECT_EQ(Text(QStringLiteral("To:")).Rect.topLeft(), QPoint(21, 60));
    EXPECT_EQ(Text(QStringLiteral("to@example.com")).Rect.left(), 51);
    // Only the body's top depends on the header. Its left, right and bottom keep the 14-pixel
    // margin, so its height is kHeight - 14 - 130.
    EXPECT_EQ(Body(), QRect(14, 130, kWidth - 28, kHeight - 14 - 130));
    EXPECT_EQ(m_view.SeparatorY(), 95);

    // The Cc list is given without spaces. The expected text adds a blank before each '<' and
    // after each ';'.
    m_view.SetRecipients(QStringLiteral("to@example.com"), QStringLiteral("Cy<cc@example.com>;Di<di@example.com>"),
                         QStringLiteral("bcc@example.com"));
    // Address lists read as a mail program shows them.
    EXPECT_EQ(Text(QStringLiteral("Cy <cc@example.com>; Di <di@example.com>")).Rect.left(), 51);
    EXPECT_EQ(Text(QStringLiteral("Cc:")).Rect.top(), 74);
    EXPECT_EQ(Text(QStringLiteral("Bcc:")).Rect.top(), 88);
    EXPECT_EQ(Body().top(), 160);
    // Sender and date follow in the regular black of the recipient lines.
    const CQuensoMailPreviewView::HeaderText from = Text(QStringLiteral("Ann <ann@example.com>"));
    // The sender's rectangle runs from (21, 41) to x = kWidth - 222, one pixel left of where the
    // date begins at kWidth - 221, and down to the view's last row.
    EXPECT_EQ(from.Rect, QRect(QPoint(21, 41), QPoint(kWidth - 221 - 1, kHeight - 1)));
    EXPECT_FALSE(from.Bold);
    EXPECT_EQ(Text(QStringLiteral("Date")).Rect.left(), kWidth - 221);

    // Bcc alone takes the Cc line; without recipients sender and date stay bold grey.
    m_view.SetRecipients(QString(), QString(), QStringLiteral("bcc@example.com"));
    EXPECT_EQ(Text(QStringLiteral("Bcc:")).Rect.top(), 74);
    EXPECT_EQ(Body().top(), 145);
    m_view.SetRecipients(QString(), QString(), QString());
    EXPECT_TRUE(Text(QStringLiteral("Ann <ann@example.com>")).Bold);
}

// The four names come back reversed. "Meeting", which has no extension, is shown as "Meeting.msg".
// Its icon is the one looked up for another .msg name, compared by cache key. With To and Cc
// lines, the list sits at x = 114 (the 14-pixel margin plus 100), top 90, height 35. This pushes
// the label to 91, the separator to 130 and the body top to 146.
TEST_F(PreviewViewTest, AttachmentNamesAreListedInReverseWithTheirTypesIcons)
{
    m_view.SetRecipients(QStringLiteral("to@example.com"), QStringLiteral("cc@example.com"), QString());
    m_view.SetAttachmentList(
        {QStringLiteral("a.txt"), QStringLiteral("b.doc"), QStringLiteral("c.pdf"), QStringLiteral("Meeting")});
    CAttachmentListCtrl* list = m_view.AttachmentList();
    QStringList shown;
    for (int row = 0; row < list->count(); ++row)
        shown << list->item(row)->text();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Meeting.msg"), QStringLiteral("c.pdf"), QStringLiteral("b.doc"),
                                  QStringLiteral("a.txt")}));
    EXPECT_EQ(list->item(0)->icon().cacheKey(),
              CSysIconList::Icon(CSysIconList::GetIconIndex(QStringLiteral("other.msg"))).cacheKey());
    EXPECT_TRUE(m_view.AttachmentsShown());
    EXPECT_EQ(list->geometry(), QRect(114, 15 + 75, kWidth - 28 - 100, 35));
    EXPECT_EQ(Text(QStringLiteral("Attachments:")).Rect.top(), 76 + 15);
    EXPECT_EQ(m_view.SeparatorY(), 100 + 15 + 15);
    EXPECT_EQ(Body().top(), 21 + 15 + 110);

    // A new header forgets them; an empty list lays out without.
    m_view.SetHeader(QString(), QString(), 1, QString());
    EXPECT_FALSE(m_view.AttachmentsShown());
    EXPECT_EQ(list->width(), 0);
    m_view.SetAttachmentList({});
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(m_view.AttachmentsShown());
}

// "a.pdf" is given twice but named once as damaged, so only one of its two rows carries the mark.
// The list is reversed, so the marked row is the first-given one, shown last. The damaged row for
// "Meeting" keeps its given name under kGivenNameRole while its text gains ".msg (damaged)", and
// it is drawn in another foreground than an unmarked row.
TEST_F(PreviewViewTest, DamagedAttachmentsAreMarkedOnceForEachTimeTheyAreNamed)
{
    m_view.SetAttachmentList({QStringLiteral("a.pdf"), QStringLiteral("Meeting"), QStringLiteral("a.pdf")},
                             {QStringLiteral("a.pdf"), QStringLiteral("Meeting")});
    CAttachmentListCtrl* list = m_view.AttachmentList();
    QStringList shown;
    for (int row = 0; row < list->count(); ++row)
        shown << list->item(row)->text();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("a.pdf"), QStringLiteral("Meeting.msg (damaged)"),
                                  QStringLiteral("a.pdf (damaged)")}));
    EXPECT_EQ(list->item(1)->data(CAttachmentListCtrl::kGivenNameRole).toString(), QStringLiteral("Meeting"));
    EXPECT_NE(list->item(1)->foreground(), list->item(0)->foreground());
}

// These cases accept a name in any letter case, a resource path, and a name with ".mht" appended.
// A bare "progress.html" without a folder does not count.
TEST_F(PreviewViewTest, StatusPagesFillTheView)
{
    const struct
    {
        const char* path;
        bool statusPage;
    } cases[] = {
        {"C:/Program/PROGRESS.HTML", true}, {"/opt/olm/completed.html", true}, {"/opt/olm/SelFolder.mht", true},
        {":/pages/start.html", true},       {"progress.html", false},          {"/work/{GUID}.mht", false},
        {"/work/progress.html.mht", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CQuensoMailPreviewView::IsStatusPage(QString::fromUtf8(c.path)), c.statusPage);
    }
    // A status page takes the whole view inside the 14-pixel margin and collapses the text pane to
    // width 0.
    m_view.ShowPage(QStringLiteral(":/pages/progress.html"));
    EXPECT_TRUE(m_view.IsFullPage());
    EXPECT_EQ(Body(), QRect(14, 14, kWidth - 28, kHeight - 28));
    EXPECT_EQ(m_view.TextPane()->width(), 0);
}

// For types 8, 9, 10, 11 and 13, the text pane runs from x = 14 to kWidth / 2 + 7 below the header
// (top 110), and the body starts there. At 800 pixels wide that puts the body at x = 407 and gives
// the pane a width of 393. Type 12 has its own frame colour but gets no pane.
TEST_F(PreviewViewTest, PropertyTextTakesTheLeftHalfForTasksEventsAndContacts)
{
    for (const int itemType : {8, 9, 10, 11, 13}) {
        SCOPED_TRACE(itemType);
        m_view.SetHeader(QString(), QString(), itemType, QString());
        EXPECT_EQ(Body().left(), kWidth / 2 + 7);
        EXPECT_EQ(m_view.TextPane()->geometry(), QRect(14, 110, kWidth / 2 + 7 - 14, kHeight - 14 - 110));
    }
    for (const int itemType : {-1, 1, 5, 12}) {
        SCOPED_TRACE(itemType);
        m_view.SetHeader(QString(), QString(), itemType, QString());
        EXPECT_EQ(Body().left(), 14);
        EXPECT_EQ(m_view.TextPane()->width(), 0);
    }
}

// The markup includes a tag, an image pointing at the loopback address and an entity. Both the
// details pane and the body's text box return it unchanged, so neither renders it as HTML. The
// browser stays hidden, and the layout is not the full-page one.
TEST_F(PreviewViewTest, ArchiveTextIsShownLiterally)
{
    const QString markup = QStringLiteral("<b>not bold</b> <img src=\"http://127.0.0.1/x\"> &amp;");
    m_view.SetDetailsText(markup);
    EXPECT_EQ(m_view.TextPane()->toPlainText(), markup);
    m_view.ShowItemText(markup);
    EXPECT_EQ(m_view.GetBodyDlg()->TextBox()->toPlainText(), markup);
    EXPECT_TRUE(m_view.GetBodyDlg()->Browser()->isHidden());
    EXPECT_FALSE(m_view.IsFullPage());
}

// Both keys are read through the CPreviewTarget interface. The first is the date string, and the
// second is the fourth argument of SetHeader.
TEST_F(PreviewViewTest, TheKeysAreTheDateAndTheHeadersFourthText)
{
    m_view.SetDate(QStringLiteral("2011-06-21 23:48:10"));
    m_view.SetHeader(QString(), QString(), 10, QStringLiteral("{UUID}"));
    CPreviewTarget& target = m_view;
    EXPECT_EQ(target.GetItemKey(), QStringLiteral("2011-06-21 23:48:10"));
    EXPECT_EQ(target.GetItemKey2(), QStringLiteral("{UUID}"));
}

// Traced through the cases: '/' and '\\' become '_', as do CR and LF. Leading dots and surrounding
// blanks are stripped. So "../../etc/passwd" becomes ".._.._etc_passwd", then "_.._etc_passwd". An
// empty name or ".." gives "attachment".
TEST(CBodyPreviewDlg, AttachmentCopiesAreReadOnlyPlainFilesInAFolderOfTheirOwn)
{
    const struct
    {
        const char* name;
        const char* safe;
    } cases[] = {{"report.pdf", "report.pdf"},
                 {"../../etc/passwd", "_.._etc_passwd"},
                 {".bashrc", "bashrc"},
                 {"a\r\nb.txt", "a__b.txt"},
                 {"", "attachment"},
                 {"..", "attachment"},
                 {"dir\\name.doc", "dir_name.doc"},
                 {" spaced .txt ", "spaced .txt"}};
    for (const auto& c : cases)
        EXPECT_EQ(CBodyPreviewDlg::SafeFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.safe)) << c.name;
    // The 304-character name must come back at most 200 UTF-8 bytes long and still end in ".pdf".
    const QString longName = QString(300, QLatin1Char('x')) + QStringLiteral(".pdf");
    const QString cut = CBodyPreviewDlg::SafeFileName(longName);
    EXPECT_LE(cut.toUtf8().size(), 200);
    EXPECT_TRUE(cut.endsWith(QLatin1String(".pdf")));

    QTemporaryDir dir;
    const QString part = dir.filePath(QStringLiteral("{PART}.bin"));
    QFile file(part);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("bytes");
    file.close();
    CBodyPreviewDlg body;
    // CopyAttachment gets the given name, the path of the stored part and the MIME type, and
    // returns the path of the copy. The copy is named by SafeFileName, here "_name.txt". The owner
    // has no write or execute permission on it, and others cannot read it.
    const QString copy = body.CopyAttachment({QStringLiteral("../name.txt"), part, QStringLiteral("text/plain")});
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("_name.txt"));
    EXPECT_EQ(QFileInfo(copy).permissions() & (QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther), 0);
    // A second copy under the same name lands in a different folder, so it cannot overwrite the
    // first.
    const QString second = body.CopyAttachment({QStringLiteral("../name.txt"), part, QStringLiteral("text/plain")});
    EXPECT_NE(QFileInfo(second).absolutePath(), QFileInfo(copy).absolutePath());
}

// The message has a plain body and a text attachment whose file name climbs a folder. Opened
// targets are cleared first, so only this double-click is counted. The single target must carry
// the sanitized name, hold the part's text, and be writable by no one.
TEST_F(PreviewViewTest, ADoubleClickedAttachmentOpensAsAPrivateCopy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("{MESSAGE}.mht"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "Subject: s\r\nContent-Type: multipart/mixed; boundary=m\r\n\r\n--m\r\nContent-Type: text/plain\r\n\r\n"
        "body\r\n--m\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=\"../notes.txt\"\r\n"
        "\r\nattached words\r\n--m--\r\n");
    file.close();
    m_view.ShowPage(path);
    m_view.SetAttachmentList({QStringLiteral("../notes.txt")});
    CShell::ClearOpenedTargets();
    CAttachmentListCtrl* list = m_view.AttachmentList();
    // Emitting the signal directly runs the double-click handler without synthesizing mouse
    // events.
    Q_EMIT list->itemDoubleClicked(list->item(0));
    const QStringList opened = CShell::OpenedTargets();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened[0]).fileName(), QStringLiteral("_notes.txt"));
    QFile copy(opened[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll().trimmed(), QByteArray("attached words"));
    EXPECT_EQ(QFileInfo(opened[0]).permissions() & (QFile::WriteOwner | QFile::WriteOther), 0);
}

TEST_F(PreviewViewTest, BackspaceEnterAndEscapeStopAtTheBody)
{
    // Counts key presses that reach the view. The filter returns false, so it never consumes them.
    struct KeyCounter : QObject
    {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            keys += event->type() == QEvent::KeyPress ? 1 : 0;
            return false;
        }
    } counter;
    m_view.installEventFilter(&counter);
    m_view.ShowItemText(QStringLiteral("text"));
    // Backspace, Return and Escape pressed in the body's text box must stop there. F5 is the one
    // press expected at the view.
    for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Escape})
        QTest::keyClick(m_view.GetBodyDlg()->TextBox(), key);
    QTest::keyClick(m_view.GetBodyDlg()->TextBox(), Qt::Key_F5);
    EXPECT_EQ(counter.keys, 1) << "only the other key reaches the view";
}

// "missing.pdf" is not a part of the page shown by SetUp. Nothing is opened, and the user gets
// exactly one message.
TEST_F(PreviewViewTest, AnAttachmentThatIsNotInTheMessageShownSaysSo)
{
    CMessageBox::ClearShownTexts();
    CShell::ClearOpenedTargets();
    m_view.SetAttachmentList({QStringLiteral("missing.pdf")});
    Q_EMIT m_view.AttachmentList()->itemDoubleClicked(m_view.AttachmentList()->item(0));
    EXPECT_TRUE(CShell::OpenedTargets().isEmpty());
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList{QStringLiteral("The attachment cannot be opened.")});
}
