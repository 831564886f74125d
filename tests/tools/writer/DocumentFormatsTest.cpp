// The document formats read back: TXT and HTML hold the header values (escaped in HTML) and the
// body; RTF, read by two RTF readers, holds every script; MHTML is a related multipart whose
// image is found by its location; the HTML file stands alone.
#include "CWriterConversion.h"
#include "CWriterMessage.h"
#include "HtmlToText.h"
#include "PythonMimeParser.h"
#include "RtfToPlainText.h"
#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Parses the message and renders it in the given format. A parse failure is recorded as a test
// failure and yields empty bytes, which the callers' checks then also reject.
QByteArray Render(int format, const QByteArray& eml = RichMessage::Bytes(),
                  const WriterLink::StatusRecord& status = MailStatus())
{
    QString reason;
    const auto message = CWriterMessage::Parse(eml, &reason);
    EXPECT_TRUE(message) << qPrintable(reason);
    return message ? CWriterConversion::Render(format, *message, status, &reason) : QByteArray();
}

QByteArray TextOnlyMessage(const QByteArray& body)
{
    return "From: a@example.com\r\nTo: b@example.com\r\nSubject: plain\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n\r\n" +
           body + "\r\n";
}

} // namespace

TEST(DocumentFormatsTest, TextFileHoldsTheHeaderBlockThenTheBody)
{
    const QByteArray bytes = Render(WriterLink::Format::kTxt);
    // The output starts with the UTF-8 byte-order mark, and every test drops those three bytes
    // with mid(3) before decoding.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    // The header block is six lines, then an empty line, then the body, all separated by CRLF.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("From: ") + RichMessage::kSenderName + QStringLiteral(" <sophia@example.com>"));
    EXPECT_EQ(lines[1], QStringLiteral("Sent: Thursday, December 7, 2006 4:04 PM"));
    // Unlike the HTML file, the text file keeps the "<&>" of the display name as it is.
    EXPECT_EQ(lines[2], QStringLiteral("To: Bob <&> Smith <bob@example.com>; carol@example.org"));
    EXPECT_EQ(lines[3], QStringLiteral("Cc: \u5F20\u4F1F <zhang@example.cn>"));
    EXPECT_EQ(lines[4], QStringLiteral("Subject: ") + RichMessage::kSubject);
    // Attachment names are joined by "; " in their order, with the inner message under a .eml
    // name.
    EXPECT_EQ(lines[5], QStringLiteral("Attachments: report.pdf; ") + RichMessage::kNoteName +
                            QStringLiteral("; Inner message.eml"));
    EXPECT_EQ(lines[6], QString());
    EXPECT_EQ(lines[7], RichMessage::kPlainBody);
}

TEST(DocumentFormatsTest, HtmlFileEscapesTheHeaderValuesAndEmbedsTheInlineImage)
{
    const QByteArray bytes = Render(WriterLink::Format::kHtml);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "the byte-order mark outranks the body's own charset";
    const QString html = QString::fromUtf8(bytes.mid(3));
    EXPECT_TRUE(html.contains(QStringLiteral("Quarterly &lt;report&gt; &amp; ")));
    EXPECT_FALSE(html.contains(QStringLiteral("<report>")));
    EXPECT_TRUE(html.contains(QStringLiteral("Bob &lt;&amp;&gt; Smith")));
    EXPECT_TRUE(html.contains(RichMessage::kHtmlText));
    EXPECT_TRUE(html.contains(QStringLiteral("src=\"data:image/png;base64,") +
                              QString::fromLatin1(RichMessage::PngBytes().toBase64()) + QLatin1Char('"')));
    // The inline image is given as a data URI, so no cid: reference is left that a standalone file
    // could not resolve.
    EXPECT_FALSE(html.contains(QStringLiteral("cid:")));
    EXPECT_FALSE(html.contains(QStringLiteral("iso-8859-1")));
    // The header block comes before the body text.
    EXPECT_LT(html.indexOf(QStringLiteral("Subject:")), html.indexOf(RichMessage::kHtmlText));
}

TEST(DocumentFormatsTest, HtmlFileOfAPlainMessageEscapesTheBody)
{
    const QString html = QString::fromUtf8(
        Render(WriterLink::Format::kHtml, TextOnlyMessage("<script>alert(1)</script> & more")).mid(3));
    // A plain body is escaped like the header values, so the script tag arrives as text.
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt; &amp; more")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
}

TEST(DocumentFormatsTest, RtfAndDocKeepEveryScriptForRtfReaders)
{
    const QByteArray rtf = Render(WriterLink::Format::kRtf);
    // The DOC format gives exactly the RTF bytes.
    EXPECT_EQ(Render(WriterLink::Format::kDoc), rtf);
    for (const char c : rtf)
        ASSERT_TRUE(uchar(c) < 0x80) << "non-ASCII text is written as \\u escapes";
    // The first reader finds a tab after each header label.
    const QString text = RtfToPlainText(rtf);
    EXPECT_TRUE(text.contains(QStringLiteral("Subject:\t") + RichMessage::kSubject)) << qPrintable(text);
    EXPECT_TRUE(text.contains(RichMessage::kPlainBody)) << qPrintable(text);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("m.rtf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(rtf) == rtf.size());
    file.close();
    // The second reader, unrtf, reads the file from disk and must show the Greek and Chinese text
    // written as escapes.
    const QString unrtf = ReadRtfWithUnrtf(path);
    EXPECT_TRUE(unrtf.contains(QStringLiteral("\u0393\u03B5\u03B9\u03AC \u03C3\u03BF\u03C5"))) << qPrintable(unrtf);
    EXPECT_TRUE(unrtf.contains(QStringLiteral("\u4F60\u597D\u4E16\u754C"))) << qPrintable(unrtf);
}

TEST(DocumentFormatsTest, MhtmlIsARelatedMultipartWithTheImageAtItsLocation)
{
    const QByteArray mhtml = Render(WriterLink::Format::kMhtml);
    QString error;
    const QJsonObject summary = PythonMimeParser::ParseBytes(mhtml, &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    EXPECT_EQ(summary[QStringLiteral("content_type")].toString(), QStringLiteral("multipart/related"));
    EXPECT_EQ(summary[QStringLiteral("subject")].toString(), RichMessage::kSubject);
    EXPECT_TRUE(summary[QStringLiteral("html")].toString().contains(RichMessage::kHtmlText));
    // Unlike the HTML file, the page keeps its cid: reference, which the related part resolves.
    EXPECT_TRUE(summary[QStringLiteral("html")].toString().contains(QStringLiteral("src=\"cid:logo@example.com\"")));
    EXPECT_TRUE(summary[QStringLiteral("defects")].toArray().isEmpty());

    // Only the image the page shows travels with it, found by its location.
    const auto parsed = CWriterMessage::Parse(mhtml, &error);
    ASSERT_TRUE(parsed);
    // Parsed back, the archive has exactly one attachment: the cid: reference the page uses is its
    // location, and the PNG is its bytes.
    ASSERT_EQ(parsed->Attachments.size(), 1u);
    EXPECT_EQ(parsed->Attachments[0].contentLocation, QStringLiteral("cid:logo@example.com"));
    EXPECT_EQ(parsed->Attachments[0].data.ReadAll(), RichMessage::PngBytes());
}

TEST(DocumentFormatsTest, EmlIsTheMessageAsItStands)
{
    // The EML output is the input message byte for byte.
    EXPECT_EQ(Render(WriterLink::Format::kEml), RichMessage::Bytes());
}

TEST(DocumentFormatsTest, HtmlBodiesBecomeReadableText)
{
    const struct
    {
        const char* html;
        const char* text;
    } cases[] = {
        {"<p>one</p><p>two</p>", "one\r\ntwo"},
        {"a<br>b<BR/>c", "a\r\nb\r\nc"},
        {"<ul><li>x</li><li>y</li></ul>", "* x\r\n* y"},
        {"<head><title>t</title><style>p{}</style></head><script>var a;</script>body", "body"},
        {"&lt;tag&gt; &amp; &#960; &#x1F600; &nbsp;&unknown;", "<tag> & \u03C0 \U0001F600 \u00A0&unknown;"},
        {"  many \n\t spaces  ", "many spaces"},
        {"<pre>keep\n  this</pre>", "keep\r\n  this"},
        {"cut <b", "cut"},
    };
    // Block and br tags become CRLF, and list items get a "* " prefix. Head, title, style and
    // script content is dropped. Named, decimal and hex entities are decoded, while unknown ones
    // are kept. Whitespace is collapsed and trimmed, pre text is kept as it is, and an unfinished
    // trailing tag is dropped.
    for (const auto& c : cases)
        EXPECT_EQ(HtmlToText(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
}

TEST(DocumentFormatsTest, APlainBodyThatHoldsMarkupIsTreatedAsHtml)
{
    // The part is declared text/plain but holds HTML markup.
    const QByteArray eml = TextOnlyMessage("<html><body><p>Hello <b>there</b></p></body></html>");
    const QString text = QString::fromUtf8(Render(WriterLink::Format::kTxt, eml).mid(3));
    // In the text file the markup is stripped, leaving the body after the blank separator line.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\nHello there\r\n"))) << qPrintable(text);
    const QString html = QString::fromUtf8(Render(WriterLink::Format::kHtml, eml).mid(3));
    // In the HTML file the markup is kept as HTML rather than escaped, unlike the plain-body case
    // above.
    EXPECT_TRUE(html.contains(QStringLiteral("<p>Hello <b>there</b></p>")));
}
