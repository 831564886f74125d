/*
 * Tests of the small controls. They paint an icon caption and read back its pixels, place and size
 * a title tip over an owner window, and check how ShownText and ShownLines trim text. They also
 * look up file type icons, drive a browse edit with queued shell dialog answers, click a link
 * button, turn RTF into plain text, and check which URLs the local content interceptor lets
 * through. CShell's queued answers and its record of opened targets replace real dialogs and
 * launches. The title tip tests share a fixture that shows an active owner window before the tip
 * is created on it.
 */
#include "CBrowseEdit.h"
#include "CIconStatic.h"
#include "CLinkButton.h"
#include "CLocalContentInterceptor.h"
#include "CRichText.h"
#include "CShell.h"
#include "CSysIconList.h"
#include "CTitleTip.h"
#include "ShownText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// The first column, from the left, in which the widget painted a dark pixel.
int FirstDarkColumn(QWidget& widget)
{
    // The widget is grabbed as it renders, so the scan sees its real painting.
    const QImage image = widget.grab().toImage();
    // Scans from the left, one whole column at a time, so the result is the leftmost column that
    // has any pixel with a gray value below 100; -1 means nothing dark was painted.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 100)
                return x;
        }
    }
    return -1;
}

// A fully transparent 16 by 16 icon paints nothing, so any dark pixel found after it is set comes
// from the text.
QIcon TransparentIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

} // namespace

TEST(CIconStatic, DrawsItsTextBesideTheIconStrip)
{
    CIconStatic caption;
    caption.resize(200, 21);
    // On a white background the dark glyphs are the only pixels below the threshold.
    caption.m_crBack = Qt::white;
    caption.SetText(QStringLiteral("Folder List"));
    const int withoutIcon = FirstDarkColumn(caption);
    ASSERT_GE(withoutIcon, 0);
    // Without an icon, the text starts within the first half of the icon strip's width.
    EXPECT_LT(withoutIcon, CIconStatic::kIconStrip / 2);

    caption.SetIcon(TransparentIcon());
    // Setting an icon moves the text past the whole strip, even though the icon itself draws
    // nothing.
    EXPECT_GE(FirstDarkColumn(caption), CIconStatic::kIconStrip);
}

class CTitleTipTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The tip is created only after its owner is shown and made the active window.
        owner.resize(300, 200);
        owner.show();
        owner.activateWindow();
        QApplication::setActiveWindow(&owner);
        tip.Create(&owner);
    }
    void TearDown() override { tip.Hide(); }

    QWidget owner;
    CTitleTip tip;
};

TEST_F(CTitleTipTest, ShowsEachSemicolonSeparatedPartOnALineOfItsOwn)
{
    // The parts split at semicolons are joined by CR LF, with a space before the first part and a
    // space after the last.
    EXPECT_EQ(CTitleTip::TipText(QStringLiteral("a;bb;ccc")), QStringLiteral(" a\r\nbb\r\nccc "));
    tip.Show(QRect(10, 10, 280, 20), QStringLiteral("Mr A;a@example.org;Street 1"));
    ASSERT_TRUE(tip.isVisible());
    // 15 pixels per line, so the third line is not cut off; 5 pixels per character of
    // the longest line at least.
    EXPECT_EQ(tip.height(), 3 * CTitleTip::kLineHeight);
    EXPECT_GE(tip.width(), static_cast<int>(QStringLiteral("a@example.org\r\n").size()) * CTitleTip::kCharWidth);
    // The tip's top-left corner is the cell's origin (10, 10) moved 20 pixels in each direction,
    // mapped to global coordinates.
    EXPECT_EQ(tip.pos(), owner.mapToGlobal(QPoint(30, 30)));
}

TEST_F(CTitleTipTest, ShowsASingleLineOnlyWhenItDoesNotFit)
{
    // A short text fits its 280-pixel cell, so no tip appears.
    tip.Show(QRect(0, 0, 280, 20), QStringLiteral("short"));
    EXPECT_FALSE(tip.isVisible());
    tip.Show(QRect(0, 0, 40, 20), QStringLiteral("a text much wider than its cell"));
    EXPECT_TRUE(tip.isVisible());
    tip.Hide();
    EXPECT_FALSE(tip.isVisible());
    // An empty rectangle shows no tip, even for text of two lines.
    tip.Show(QRect(), QStringLiteral("empty rectangle;two lines"));
    EXPECT_FALSE(tip.isVisible());
}

TEST_F(CTitleTipTest, AHugeTextIsCutToWhatATipCanShow)
{
    // Two million characters, far past what the default shown limit keeps.
    const QString huge(2 * 1024 * 1024, QLatin1Char('x'));
    tip.Show(QRect(0, 0, 40, 20), huge);
    ASSERT_TRUE(tip.isVisible());
    // The tip holds the text as ShownText cuts it with the default limit, then split into lines by
    // TipText.
    EXPECT_EQ(tip.Text(), CTitleTip::TipText(ShownText(huge)));
}

TEST(ShownText, CutsLongTextsAndLinesNeverInsideACharacter)
{
    const QString ellipsis(QChar(0x2026));
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    // With a limit of 4, a text of at most 4 units is kept whole. A longer text is cut to 4 units
    // and given an ellipsis, but a surrogate pair that the cut would split is dropped whole. For
    // example, "abc" plus the pair is 5 units, so only "abc" is kept, while "ab", the pair and "c"
    // keeps "ab" and the pair, which fill the first 4 units.
    const struct
    {
        QString text;
        QString shown;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("abcd"), QStringLiteral("abcd")},
        {QStringLiteral("abcde"), QStringLiteral("abcd") + ellipsis},
        {QStringLiteral("abc") + pair, QStringLiteral("abc") + ellipsis},
        {QStringLiteral("ab") + pair + QStringLiteral("c"), QStringLiteral("ab") + pair + ellipsis},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownText(c.text, 4), c.shown) << qPrintable(c.text);

    // Each line on its own, whatever its line break.
    EXPECT_EQ(ShownLines(QStringLiteral("abcdef\r\nab\nabcdefg\n"), 4),
              QStringLiteral("abcd") + ellipsis + QStringLiteral("\r\nab\nabcd") + ellipsis + QStringLiteral("\n"));
    // Lines within the limit come back unchanged, line breaks included.
    EXPECT_EQ(ShownLines(QStringLiteral("ab\ncd"), 4), QStringLiteral("ab\ncd"));
    const QString huge(3 * kMaxShownChars, QLatin1Char('y'));
    // With the default limit, the result is kMaxShownChars characters plus one ellipsis.
    EXPECT_EQ(ShownText(huge).size(), kMaxShownChars + 1);
}

TEST(CSysIconList, NamesOfOneTypeShareAnIndex)
{
    // Two .txt names share an index, while the .pdf name gets a different one.
    const int text = CSysIconList::GetIconIndex(QStringLiteral("notes.txt"));
    EXPECT_EQ(CSysIconList::GetIconIndex(QStringLiteral("other.txt")), text);
    // A name without extension has the index of any file without one.
    EXPECT_EQ(CSysIconList::GetIconIndex(QStringLiteral("Message")),
              CSysIconList::GetIconIndex(QStringLiteral("Inventory")));
    EXPECT_NE(CSysIconList::GetIconIndex(QStringLiteral("report.pdf")), text);
    EXPECT_FALSE(CSysIconList::Icon(text).isNull());
    // Count() is one past the last index, and its icon is null.
    EXPECT_TRUE(CSysIconList::Icon(CSysIconList::Count()).isNull());
}

TEST(CBrowseEdit, TakesThePickedPathAndKeepsItsTextOnCancel)
{
    CBrowseEdit edit;
    edit.setText(QStringLiteral("/old"));
    // The queued answer stands for the folder picked in the dialog that BrowseForFolder opens.
    CShell::QueueDialogAnswer(QStringLiteral("/home/u/Archives"));
    edit.BrowseForFolder();
    EXPECT_EQ(edit.text(), QStringLiteral("/home/u/Archives"));
    // An empty answer acts as a cancel: the edit keeps its text.
    CShell::QueueDialogAnswer(QString());
    edit.BrowseForFile();
    EXPECT_EQ(edit.text(), QStringLiteral("/home/u/Archives"));
    // The filter gives description and pattern pairs separated by pipes, ending in a double pipe.
    edit.SetFilter(QStringLiteral("OLM File(*.OLM)|*.OLM||"));
    CShell::QueueDialogAnswer(QStringLiteral("/home/u/a.olm"));
    edit.BrowseForFile();
    EXPECT_EQ(edit.text(), QStringLiteral("/home/u/a.olm"));
}

TEST(CLinkButton, AClickOpensItsAddress)
{
    // Opened targets are recorded rather than launched; clearing the record first keeps out
    // entries from earlier tests.
    CShell::ClearOpenedTargets();
    CLinkButton link(QStringLiteral("Software Homepage"));
    link.SetUrl(QStringLiteral("https://example.org/"));
    // Sized to its hint, so mouseClick's default point, the widget's centre, falls on the link.
    link.resize(link.sizeHint());
    link.show();
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(CShell::OpenedTargets(), QStringList{QStringLiteral("https://example.org/")});
}

TEST(CRichText, GivesThePlainTextOfTheRtfItIsGiven)
{
    CRichText text;
    // \b and \b0 only switch bold and add no text; the test expects \par as CR LF and the \'e9
    // escape as the é of café.
    text.SetRichText(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}Dear \\b Bob\\b0,\\par caf\\'e9}"));
    EXPECT_EQ(text.GetText(), QString::fromUtf8("Dear Bob,\r\ncafé"));
}

TEST(CLocalContentInterceptor, AllowsOnlyResourcesInlineDataAndTheAllowedFolder)
{
    // Sets up a file inside the allowed folder, a file beside that folder, and a symlink inside
    // the folder that points to the file beside it.
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("message"));
    QDir().mkpath(folder);
    for (const QString& path :
         QStringList{folder + QStringLiteral("/body.html"), root.filePath(QStringLiteral("secret.txt"))}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("secret.txt")), folder + QStringLiteral("/escape.txt")));

    CLocalContentInterceptor interceptor;
    const QUrl body = QUrl::fromLocalFile(folder + QStringLiteral("/body.html"));
    EXPECT_FALSE(interceptor.IsAllowed(body)) << "no folder allowed yet";
    interceptor.SetAllowedFolder(folder);
    EXPECT_TRUE(interceptor.IsAllowed(body));
    EXPECT_TRUE(interceptor.IsAllowed(QUrl(QStringLiteral("qrc:/pages/progress.html"))));
    EXPECT_TRUE(interceptor.IsAllowed(QUrl(QStringLiteral("data:image/png;base64,AAAA"))));
    EXPECT_FALSE(interceptor.IsAllowed(QUrl::fromLocalFile(root.filePath(QStringLiteral("secret.txt")))));
    // A path that climbs out with .. is refused, even though it begins with the folder.
    EXPECT_FALSE(interceptor.IsAllowed(QUrl::fromLocalFile(folder + QStringLiteral("/../secret.txt"))));
    // A symlink inside the folder that leads outside it is refused.
    EXPECT_FALSE(interceptor.IsAllowed(QUrl::fromLocalFile(folder + QStringLiteral("/escape.txt"))));
    // A sibling folder whose name only begins with the allowed folder's name is refused.
    EXPECT_FALSE(interceptor.IsAllowed(QUrl::fromLocalFile(folder + QStringLiteral("-sibling/x.html"))));
    // Remote http and ftp addresses are refused alike.
    EXPECT_FALSE(interceptor.IsAllowed(QUrl(QStringLiteral("https://tracker.example.com/pixel.gif"))));
    EXPECT_FALSE(interceptor.IsAllowed(QUrl(QStringLiteral("ftp://127.0.0.1/x"))));
}
