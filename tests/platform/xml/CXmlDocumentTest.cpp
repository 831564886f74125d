/*
 * Tests CXmlDocument, which loads XML text or a file into a tree of CXmlNode elements. It offers
 * element content, re-serialised XML and indexed element children. Loads are bounded by Limits on
 * depth, markup count and byte size, and entity definitions are never expanded. Any failed load
 * leaves a null root and a non-empty error text.
 */
#include "CXmlDocument.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

CXmlNode LoadRoot(CXmlDocument& document, const QByteArray& xml)
{
    // EXPECT rather than ASSERT, so a failed load still returns the null root, and the test's own
    // checks report the failure.
    EXPECT_TRUE(document.LoadText(xml)) << document.ErrorText().toStdString();
    return document.Root();
}

QByteArray Nested(int depth)
{
    // For example, a depth of 2 gives "<a><a></a></a>".
    return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}

} // namespace

TEST(CXmlDocument, ContentIsTheElementsOwnTextWithLayoutBlanksDropped)
{
    struct Case
    {
        const char* xml;
        const char* content;
    };
    // Content joins the element's own text pieces around its children, as in "headtail". It
    // resolves the predefined and numeric references, reads CDATA as plain text, and drops
    // comments. Whitespace-only text between child elements is dropped, while the single blank in
    // the xml:space="preserve" case is kept.
    const Case cases[] = {
        {"<a>\n  <b/>\n  <c/>\n</a>", ""},        // blanks between children are layout
        {"<s xml:space=\"preserve\"> </s>", " "}, // a subject of one blank is content
        {"<s>Tom &amp; Jerry &lt;3 &#x263A;</s>", "Tom & Jerry <3 \u263A"},
        {"<s>head<b/>tail</s>", "headtail"},
        {"<s><![CDATA[<p>raw</p>]]></s>", "<p>raw</p>"},
        {"<s/>", ""},
        {"<s><!-- note --></s>", ""},
    };
    for (const Case& c : cases) {
        CXmlDocument document;
        EXPECT_EQ(LoadRoot(document, c.xml).Content(), QString::fromUtf8(c.content)) << c.xml;
    }
}

TEST(CXmlDocument, XmlTextKeepsAttributeOrderInDoubleQuotes)
{
    CXmlDocument document;
    const CXmlNode root = LoadRoot(document, "<list><emailAddress z='1' OPFContactEmailAddressName='Tom &amp; \"Jo\"' "
                                             "a=\"&lt;x&gt;\"/><item k=\"v\">t &amp; u<i/></item><e></e></list>");
    // Attributes keep their source order, and single-quoted values come out in double quotes, with
    // &, <, > and " escaped. An empty element is written as <e/>.
    EXPECT_EQ(root.Child(0).XmlText(),
              QStringLiteral("<emailAddress z=\"1\" OPFContactEmailAddressName=\"Tom &amp; &quot;Jo&quot;\" "
                             "a=\"&lt;x&gt;\"/>"));
    EXPECT_EQ(root.Child(1).XmlText(), QStringLiteral("<item k=\"v\">t &amp; u<i/></item>"));
    EXPECT_EQ(root.Child(2).XmlText(), QStringLiteral("<e/>"));
}

TEST(CXmlDocument, ChildrenAreElementsByIndex)
{
    CXmlDocument document;
    const CXmlNode root = LoadRoot(document, "<r>text<a/><!-- c --><b/><?pi x?><c>t</c></r>");
    // Only elements count as children, so text, comments and processing instructions are skipped.
    ASSERT_EQ(root.ChildCount(), 3);
    EXPECT_EQ(root.Child(0).Tag(), QStringLiteral("a"));
    EXPECT_EQ(root.Child(2).Tag(), QStringLiteral("c"));
    EXPECT_EQ(root.Child(1).Tag(), QStringLiteral("b")); // going back works too
    EXPECT_TRUE(root.Child(3).IsNull());
    EXPECT_TRUE(root.Child(-1).IsNull());

    // A default node is null, and every query on it returns an empty or zero result.
    const CXmlNode none;
    EXPECT_TRUE(none.Tag().isEmpty());
    EXPECT_TRUE(none.Content().isEmpty());
    EXPECT_TRUE(none.XmlText().isEmpty());
    EXPECT_EQ(none.ChildCount(), 0);
    EXPECT_TRUE(none.Child(0).IsNull());
}

TEST(CXmlDocument, EntityDefinitionsAreNeverExpanded)
{
    QByteArray laughs = "<!DOCTYPE r [<!ENTITY l0 \"lol\">";
    // Each entity repeats the previous one ten times, so l9 would expand to 10^9 copies of "lol".
    // An external entity is declared as well.
    for (int i = 1; i < 10; ++i) {
        laughs += QByteArray("<!ENTITY l") + QByteArray::number(i) + " \"" +
                  QByteArray("&l").append(QByteArray::number(i - 1)).append(';').repeated(10) + "\">";
    }
    laughs += "<!ENTITY ext SYSTEM \"file:///etc/passwd\">]><r>&l9;&ext;&amp;</r>";
    CXmlDocument document;
    // Both references stay as literal text, and only the predefined &amp; is resolved.
    EXPECT_EQ(LoadRoot(document, laughs).Content(), QStringLiteral("&l9;&ext;&"));
}

TEST(CXmlDocument, BadInputDoesNotLoad)
{
    // Cases include empty and whitespace-only input, truncation, mismatched tags, an unclosed
    // attribute, binary bytes, 20000 nested conditional sections and 100000 nested elements.
    const QByteArray cases[] = {
        "",
        "   \n",
        "<emails><email><OPFMessageCopySubject>cut off",
        "<a><b></a>",
        "<a attr=\"unclosed></a>",
        "not xml at all",
        QByteArray("\0\x01\xff\xfe<\x80", 6),
        "<!DOCTYPE a [" + QByteArray("<![INCLUDE[").repeated(20000) + "]><a/>",
        Nested(100000),
    };
    for (const QByteArray& xml : cases) {
        CXmlDocument document;
        EXPECT_FALSE(document.LoadText(xml)) << xml.left(40).toStdString();
        EXPECT_TRUE(document.Root().IsNull());
        EXPECT_FALSE(document.ErrorText().isEmpty());
    }
}

TEST(CXmlDocument, LimitsBoundDepthMarkupAndSize)
{
    CXmlDocument document;
    // The default maxDepth loads exactly at the limit, and one level more fails.
    EXPECT_TRUE(document.LoadText(Nested(CXmlDocument::Limits{}.maxDepth)));
    EXPECT_FALSE(document.LoadText(Nested(CXmlDocument::Limits{}.maxDepth + 1)));

    CXmlDocument::Limits small;
    small.maxMarkup = 10;
    small.maxBytes = 1000;
    document.SetLimits(small);
    EXPECT_TRUE(document.LoadText("<a><b/><c/></a>"));
    // A root with ten children exceeds a maxMarkup of 10, and 1007 bytes exceed a maxBytes of
    // 1000.
    EXPECT_FALSE(document.LoadText("<a>" + QByteArray("<b/>").repeated(10) + "</a>"));
    EXPECT_FALSE(document.LoadText("<a>" + QByteArray(1000, 'x') + "</a>"));
    // The earlier successful load is discarded too.
    EXPECT_TRUE(document.Root().IsNull()); // a failed load empties the document
}

TEST(CXmlDocument, DepthIsReadPastCommentsCdataDeclarationsAndQuotedValues)
{
    // With a cap of 3, markup that is no element must not count as a level.
    struct Case
    {
        const char* xml;
        bool loads;
    };
    // Markup-like text inside the DTD, comments, CDATA, attribute values, processing instructions
    // and entity references must not count as levels. An attribute on a real element does not hide
    // its level either, so <d/> there is a fourth level.
    const Case cases[] = {
        {"<a><b><c/></b></a>", true},
        {"<a><b><c><d/></c></b></a>", false},
        {"<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"<x><y><z>\"> <!-- <p><q> -->]>"
         "<a><b><c/></b></a>",
         true},
        {"<a><!-- <b><c><d><e> --><b><![CDATA[<c><d><e>]]><c/></b></a>", true},
        {"<a x=\"<b><c><d>\" y='/>'><b z=\">\"><c w=\"/\"></c></b></a>", true},
        {"<a><?pi <b><c><d>?><b><c/></b></a>", true},
        {"<a><b><c>text &gt; more</c></b></a>", true},
        {"<a><b><c x=\"1\"><d/></c></b></a>", false},
    };
    CXmlDocument::Limits shallow;
    shallow.maxDepth = 3;
    for (const Case& c : cases) {
        CXmlDocument document;
        document.SetLimits(shallow);
        EXPECT_EQ(document.LoadText(c.xml), c.loads) << c.xml << ' ' << document.ErrorText().toStdString();
    }
    // UTF-16 text is checked once parsed.
    const auto utf16 = [](const QString& text) -> QByteArray {
        // The UTF-16 code units follow a little-endian byte order mark in memory order. The depth
        // cap is enforced for UTF-16 input as well.
        return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    };
    CXmlDocument document;
    document.SetLimits(shallow);
    EXPECT_TRUE(document.LoadText(utf16(QStringLiteral("<a><b><c/></b></a>")))) << document.ErrorText().toStdString();
    EXPECT_FALSE(document.LoadText(utf16(QStringLiteral("<a><b><c><d/></c></b></a>"))));
}

TEST(CXmlDocument, HugeElementTextLoads)
{
    // 16 MiB of one-byte characters, so the content length in characters equals the byte count.
    const QByteArray text(16 * 1024 * 1024, 'x');
    CXmlDocument document;
    EXPECT_EQ(LoadRoot(document, "<body>" + text + "</body>").Content().size(), text.size());
}

TEST(CXmlDocument, LoadsFilesByLongAndNonLatinPaths)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/xml-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    // The path passes 255 characters and includes non-Latin letters.
    const QString folder = dir.filePath(QString(200, QLatin1Char('d')) + QLatin1Char('/') +
                                        QString(60, QLatin1Char('e')) + QStringLiteral("/Почта 邮件"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/message_00000.xml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<emails><email/></emails>");
    file.close();
    ASSERT_GT(path.size(), 255);

    CXmlDocument document;
    EXPECT_TRUE(document.LoadFile(path)) << document.ErrorText().toStdString();
    EXPECT_EQ(document.Root().Tag(), QStringLiteral("emails"));
    // A missing file fails, and it empties the root left by the previous load.
    EXPECT_FALSE(document.LoadFile(folder + QStringLiteral("/missing.xml")));
    EXPECT_TRUE(document.Root().IsNull());
}
