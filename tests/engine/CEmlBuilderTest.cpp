/*
 * Tests that the mail builder and its helpers produce a message file which a MIME parser reads
 * back intact. Each test fills a CEmlBuildArgs, writes the body and attachment files into the
 * fixture's temporary folder, and calls BuildEml. It then checks the returned path, the raw bytes,
 * or the parsed summary (headers, body text, parts by file name). Re-addressing, attachment
 * listing, address-list normalising and CEmlBodyWriter are each driven on files the builder or the
 * test wrote, so a failed build shows up as an empty path before any parsing.
 */
#include "CEmlBuilder.h"
#include "CEmlBodyWriter.h"
#include "EmlFileOperations.h"

#include "MessageFileTest.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Fixture that adds the two helpers every build test starts from to the temporary-folder and
// parser helpers of MessageFileTest.
class CEmlBuilderTest : public MessageFileTest
{
protected:
    // Body files are UTF-16 little-endian without a byte-order mark, as the item step writes them.
    QString WriteUtf16(const QString& name, const QString& text) const
    {
        // Copies the raw UTF-16 code units, two bytes each, in host byte order, so the file holds
        // no byte-order mark and no terminator.
        return WriteFile(name, QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
    }

    CEmlBuildArgs Args() const
    {
        CEmlBuildArgs args;
        // The trailing slash is kept because the builder is handed a folder prefix; the tests
        // expect output to land directly in m_dir.
        args.Folder = m_dir.path() + QLatin1Char('/');
        return args;
    }
};

} // namespace

// What a mail item of an archive becomes: the builder's message, re-addressed as the preview does.
TEST_F(CEmlBuilderTest, BuildsAMessageThatAStandardParserReadsCompletely)
{
    const QString html = QStringLiteral("<html><body><p>Grüße, 中文</p><img src=\"cid:image001.png@01CC3A1B.5F6E7D80\">"
                                        "</body></html>");
    // A 20009-byte binary payload cycling through 251 byte values, large enough to span many
    // encoded lines and to include every control byte.
    QByteArray pdf("%PDF-1.4\n");
    for (int i = 0; i < 20000; ++i)
        pdf += static_cast<char>(i % 251);
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, '\x01');
    const QByteArray eml("From: Inner Sender <inner@example.com>\r\nSubject: forwarded one\r\n\r\ninner text\r\n");

    CEmlBuildArgs args = Args();
    // Brace-wrapped file names are used for stored items so that the written file name has nothing
    // to do with the attachment name the message shows.
    args.BodyFile = WriteUtf16(QStringLiteral("{BODY}"), html);
    args.UnicodeBody = true;
    args.From = QStringLiteral("Jürgen Groß<jg@example.de>");
    args.Subject = QStringLiteral("Quarterly report – 中文");
    args.DateText = QStringLiteral("2011-06-21 23:48:10");
    args.AttachmentPaths = {WriteFile(QStringLiteral("{A1}"), png), WriteFile(QStringLiteral("{A2}"), pdf),
                            WriteFile(QStringLiteral("{A3}"), eml)};
    args.AttachmentNames = {QStringLiteral("image001.png"), QStringLiteral("Résumé 2011.pdf"),
                            QStringLiteral("message 1.eml")};
    args.ContentTypes = {QStringLiteral("image/png"), QStringLiteral("application/pdf"),
                         QStringLiteral("message/rfc822")};
    args.ContentIds = {QStringLiteral("image001.png@01CC3A1B.5F6E7D80"), QString(), QString()};

    CEmlBuilder builder;
    // BuildEml returns the message path on success and an empty string on failure, so every later
    // check depends on this assertion.
    const QString eml_path = builder.BuildEml(args);
    ASSERT_FALSE(eml_path.isEmpty());
    EXPECT_EQ(QFileInfo(eml_path).dir(), QDir(m_dir.path()));
    EXPECT_TRUE(eml_path.endsWith(QLatin1String(".mht")));
    // chopped(4) strips ".mht"; with no HeaderText set, no ".eml" header file may be written
    // beside the message.
    EXPECT_FALSE(QFile::exists(eml_path.chopped(4) + QLatin1String(".eml"))) << "no header text, no header file";
    EXPECT_TRUE(builder.FailedAttachments().isEmpty());
    // DateText is parsed as UTC and kept in m_emailDate, which a later re-address build reuses.
    EXPECT_EQ(builder.m_emailDate, QDateTime(QDate(2011, 6, 21), QTime(23, 48, 10), Qt::UTC));
    // Recipients are added after the build, in the semicolon-separated form used elsewhere; "Doe,
    // John" keeps its comma because the list splits on semicolons only.
    ASSERT_TRUE(ReaddressEml(eml_path, QStringLiteral("Ann Example<ann@example.com>;bob@example.com"),
                             QStringLiteral("Doe, John<john@example.com>"), QString()));

    const QJsonObject summary = Parse(eml_path);
    EXPECT_EQ(PythonMimeParser::AddressTexts(summary[QLatin1String("from")].toArray()),
              QStringList{QStringLiteral("Jürgen Groß <jg@example.de>")});
    EXPECT_EQ(PythonMimeParser::AddressTexts(summary[QLatin1String("to")].toArray()),
              (QStringList{QStringLiteral("Ann Example <ann@example.com>"), QStringLiteral("bob@example.com")}));
    EXPECT_EQ(PythonMimeParser::AddressTexts(summary[QLatin1String("cc")].toArray()),
              QStringList{QStringLiteral("Doe, John <john@example.com>")});
    EXPECT_EQ(Str(summary[QLatin1String("subject")]), args.Subject);
    EXPECT_EQ(summary[QLatin1String("date_fields")].toInt(), 1);
    EXPECT_EQ(summary[QLatin1String("date")].toDouble(), UtcEpoch(2011, 6, 21, 23, 48, 10));
    EXPECT_EQ(MessageBodyText(summary, "html"), html);

    const QJsonObject image = PythonMimeParser::PartNamed(summary, QStringLiteral("image001.png"));
    EXPECT_EQ(Str(image[QLatin1String("type")]), QStringLiteral("image/png"));
    EXPECT_EQ(PythonMimeParser::PartData(image), png);
    // Captures everything after "cid:" up to the closing quote, and the image's Content-ID must be
    // that text in angle brackets.
    const QRegularExpressionMatch reference = QRegularExpression(QStringLiteral("cid:([^\"]+)")).match(html);
    EXPECT_EQ(Str(image[QLatin1String("content_id")]), QLatin1Char('<') + reference.captured(1) + QLatin1Char('>'))
        << "the cid: reference resolves to the attached image";

    const QJsonObject document = PythonMimeParser::PartNamed(summary, QStringLiteral("Résumé 2011.pdf"));
    EXPECT_EQ(Str(document[QLatin1String("type")]), QStringLiteral("application/pdf"));
    EXPECT_EQ(Str(document[QLatin1String("disposition")]), QStringLiteral("attachment"));
    // With no ID given, the ID is the attachment name percent-encoded as UTF-8: each "é" becomes
    // %C3%A9 and the space %20.
    EXPECT_EQ(Str(document[QLatin1String("content_id")]), QStringLiteral("<R%C3%A9sum%C3%A9%202011.pdf>"));
    EXPECT_EQ(PythonMimeParser::PartData(document), pdf);

    const QJsonObject message = PythonMimeParser::PartNamed(summary, QStringLiteral("message 1.eml"));
    EXPECT_EQ(Str(message[QLatin1String("type")]), QStringLiteral("message/rfc822"));
    EXPECT_EQ(Str(message[QLatin1String("content_id")]), QStringLiteral("<message%201.eml>"));
    EXPECT_EQ(Str(message[QLatin1String("message")][QLatin1String("subject")]), QStringLiteral("forwarded one"));
    // The inner message's bytes appear unchanged in the raw file, so a message/rfc822 part is
    // stored without any transfer encoding.
    EXPECT_TRUE(Read(eml_path).contains(eml)) << "the attached message is carried as it was";

    // ListEmlAttachmentNames appends to the list it is given rather than replacing it, in the
    // order the attachments were added.
    QStringList names{QStringLiteral("already there")};
    ListEmlAttachmentNames(eml_path, names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("already there"), QStringLiteral("image001.png"),
                                  QStringLiteral("Résumé 2011.pdf"), QStringLiteral("message 1.eml")}));
}

TEST_F(CEmlBuilderTest, BodyPassChoosesPlainHtmlOrThePlaceholder)
{
    struct Case
    {
        bool plainBody;
        bool unicodeBody;
        QString text;
        const char* contentType;
    };
    // Each case pairs the body flags with the top-level Content-Type they must produce; an
    // all-whitespace 8-bit body still becomes HTML.
    const Case cases[] = {
        {true, true, QStringLiteral("plain ü 中文\r\nline two"), "text/plain"},
        {false, true, QStringLiteral("<p>html ü 中文</p>"), "text/html"},
        {false, false, QStringLiteral("\t\t\t\t   "), "text/html"}, // the placeholder of an item without a body
    };
    for (const Case& c : cases) {
        CEmlBuildArgs args = Args();
        args.BodyFile = WriteUtf16(QStringLiteral("body.txt"), c.text);
        args.PlainBody = c.plainBody;
        args.UnicodeBody = c.unicodeBody;
        args.Subject = QStringLiteral("body test");
        const QString path = CEmlBuilder().BuildEml(args);
        ASSERT_FALSE(path.isEmpty());
        const QJsonObject summary = Parse(path);
        EXPECT_EQ(Str(summary[QLatin1String("content_type")]), QLatin1String(c.contentType));
        const QString body = MessageBodyText(summary, c.plainBody ? "plain" : "html");
        // The parser reports line ends as LF, so the CR LF in the plain case is compared as LF.
        EXPECT_EQ(body, QString(c.text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    }
}

TEST_F(CEmlBuilderTest, Utf16BodyOfOddLengthOrWithAZeroIsReadWhole)
{
    const QString text = QStringLiteral("first part");
    // The file holds "first part", one zero code unit, " after the zero" (15 units, 30 bytes, the
    // literal's terminator not copied) and one stray byte.
    QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    bytes += QByteArray("\0\0", 2);
    bytes += QByteArray(reinterpret_cast<const char*>(u" after the zero"), 15 * 2);
    bytes += 'x'; // half a character at the end

    CEmlBuildArgs args = Args();
    args.BodyFile = WriteFile(QStringLiteral("odd.txt"), bytes);
    args.PlainBody = true;
    args.UnicodeBody = true;
    const QString path = CEmlBuilder().BuildEml(args);
    ASSERT_FALSE(path.isEmpty());
    // The zero unit neither ends the body nor survives into it, and the odd final byte is dropped,
    // giving the two halves joined.
    EXPECT_EQ(MessageBodyText(Parse(path), "plain"), QStringLiteral("first part after the zero"));
}

TEST_F(CEmlBuilderTest, HeaderTextStartsTheMessageAndDeclaresTheCharset)
{
    const QString header = QStringLiteral("From: Header Sender <hs@example.com>\r\n"
                                          "Subject: 中文 from the header\r\n"
                                          "Content-Type: text/plain; charset=iso-8859-1\r\n\r\n");
    // An 8-bit plain body is decoded from the header's charset.
    CEmlBuildArgs args = Args();
    // HeaderText supplies the message's own header fields; the checks below show its From and
    // Subject are used instead of the From and Subject arguments.
    args.HeaderText = header;
    // The literal is split so the escape \xDF is not read together with the following "e" as one
    // hex escape; these bytes are the Latin-1 body.
    args.BodyFile = WriteFile(QStringLiteral("latin1.txt"), "Gr\xFC\xDF"
                                                            "e");
    args.PlainBody = true;
    args.From = QStringLiteral("Argument Sender<as@example.com>");
    args.Subject = QStringLiteral("argument subject");
    QString path = CEmlBuilder().BuildEml(args);
    ASSERT_FALSE(path.isEmpty());
    // When header text is given it is also saved as a ".eml" file next to the ".mht" message.
    EXPECT_TRUE(QFile::exists(path.chopped(4) + QLatin1String(".eml"))) << "the header file lies beside the message";
    QJsonObject summary = Parse(path);
    EXPECT_EQ(MessageBodyText(summary, "plain"), QStringLiteral("Grüße"));
    EXPECT_EQ(PythonMimeParser::AddressTexts(summary[QLatin1String("from")].toArray()),
              QStringList{QStringLiteral("Header Sender <hs@example.com>")});
    EXPECT_EQ(Str(summary[QLatin1String("subject")]), QStringLiteral("中文 from the header"));

    // A UTF-16 plain body gets the header's charset; an empty subject argument keeps the header's.
    args.BodyFile = WriteUtf16(QStringLiteral("wide.txt"), QStringLiteral("Grüße"));
    // The same args are reused, so HeaderText stays set; the UTF-16 body is now re-encoded in the
    // charset that header declares.
    args.UnicodeBody = true;
    args.Subject.clear();
    path = CEmlBuilder().BuildEml(args);
    summary = Parse(path);
    // parts[0] is the body part; its charset parameter is taken from the header's Content-Type
    // even though the body file was UTF-16.
    EXPECT_EQ(Str(summary[QLatin1String("parts")][0][QLatin1String("charset")]), QStringLiteral("iso-8859-1"));
    EXPECT_EQ(MessageBodyText(summary, "plain"), QStringLiteral("Grüße"));
    EXPECT_EQ(Str(summary[QLatin1String("subject")]), QStringLiteral("中文 from the header"));

    // An HTML body is always UTF-8.
    args.BodyFile = WriteUtf16(QStringLiteral("page.html"), QStringLiteral("<b>中文</b>"));
    // Switching to HTML overrides the header's charset: the body part is declared UTF-8.
    args.PlainBody = false;
    summary = Parse(CEmlBuilder().BuildEml(args));
    EXPECT_EQ(Str(summary[QLatin1String("parts")][0][QLatin1String("charset")]), QStringLiteral("utf-8"));
    EXPECT_EQ(MessageBodyText(summary, "html"), QStringLiteral("<b>中文</b>"));
}

TEST_F(CEmlBuilderTest, HeaderFieldsGoToThePartActuallyAdded)
{
    CEmlBuildArgs args = Args();
    args.BodyFile = WriteUtf16(QStringLiteral("body.txt"), QStringLiteral("<p>see attached</p>"));
    args.UnicodeBody = true;
    // The first path names a file never written, so that attachment fails while the next two
    // succeed.
    args.AttachmentPaths = {Path(QStringLiteral("not-extracted")), WriteFile(QStringLiteral("{A}"), "alpha"),
                            WriteFile(QStringLiteral("{B}"), "beta")};
    args.AttachmentNames = {QStringLiteral("lost.pdf"), QStringLiteral("a.txt"), QStringLiteral("b.csv")};
    args.ContentTypes = {QStringLiteral("application/pdf"), QStringLiteral("text/plain"), QStringLiteral("text/csv")};
    // Names, types and IDs are matched by index to the paths; a failed entry must not shift the
    // later entries onto the wrong part.
    args.ContentIds = {QStringLiteral("lost@x"), QString(), QStringLiteral("b@x")};

    CEmlBuilder builder;
    const QString path = builder.BuildEml(args);
    ASSERT_FALSE(path.isEmpty());
    // A failed attachment is reported by its attachment name, not by its file path.
    EXPECT_EQ(builder.FailedAttachments(), QStringList{QStringLiteral("lost.pdf")});
    const QJsonObject summary = Parse(path);
    EXPECT_TRUE(PythonMimeParser::PartNamed(summary, QStringLiteral("lost.pdf")).isEmpty());
    const QJsonObject a = PythonMimeParser::PartNamed(summary, QStringLiteral("a.txt"));
    EXPECT_EQ(Str(a[QLatin1String("type")]), QStringLiteral("text/plain"));
    // a.txt had an empty ID, so its ID comes from its name; b.csv keeps the ID given at index 2.
    EXPECT_EQ(Str(a[QLatin1String("content_id")]), QStringLiteral("<a.txt>"));
    EXPECT_EQ(PythonMimeParser::PartData(a), QByteArray("alpha"));
    const QJsonObject b = PythonMimeParser::PartNamed(summary, QStringLiteral("b.csv"));
    EXPECT_EQ(Str(b[QLatin1String("type")]), QStringLiteral("text/csv"));
    EXPECT_EQ(Str(b[QLatin1String("content_id")]), QStringLiteral("<b@x>"));
    EXPECT_EQ(PythonMimeParser::PartData(b), QByteArray("beta"));

    // With StopOnAttachmentError the first failure ends attachment processing: whatever path comes
    // back lists no attachments, and the failure is still recorded.
    args.StopOnAttachmentError = true;
    CEmlBuilder stopping;
    QStringList names;
    ListEmlAttachmentNames(stopping.BuildEml(args), names);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(stopping.FailedAttachments(), QStringList{QStringLiteral("lost.pdf")});
}

TEST_F(CEmlBuilderTest, ArchiveTextsCannotStartHeaderFields)
{
    CEmlBuildArgs args = Args();
    args.BodyFile = WriteUtf16(QStringLiteral("body.txt"), QStringLiteral("<p>x</p>"));
    args.UnicodeBody = true;
    // Every text the archive supplies carries a CR LF followed by a Bcc field, in the sender,
    // subject, attachment name, content type and content ID.
    args.From = QStringLiteral("Evil\r\nBcc: from@evil.example<sender@example.com>");
    args.Subject = QStringLiteral("Hello\r\nBcc: subject@evil.example");
    args.AttachmentPaths = {WriteFile(QStringLiteral("{A}"), "data")};
    args.AttachmentNames = {QStringLiteral("name\r\nBcc: name@evil.example\".txt")};
    args.ContentTypes = {QStringLiteral("text/plain\r\nBcc: type@evil.example")};
    args.ContentIds = {QStringLiteral("id@x\r\nBcc: id@evil.example")};
    const QString path = CEmlBuilder().BuildEml(args);
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(ReaddressEml(path, QStringLiteral("To\r\nBcc: to@evil.example<to@example.com>"), QString(), QString()));

    const QByteArray raw = Read(path);
    // No line of the raw file may begin with Bcc, even after leading whitespace, whatever the
    // case.
    EXPECT_FALSE(QRegularExpression(QStringLiteral("\\n\\s*Bcc:"), QRegularExpression::CaseInsensitiveOption)
                     .match(QString::fromLatin1(raw))
                     .hasMatch())
        << raw.toStdString();
    const QJsonObject summary = Parse(path);
    EXPECT_TRUE(summary[QLatin1String("bcc")].toArray().isEmpty());
    // Each of CR and LF became a space, so the one line break left two spaces where it stood.
    EXPECT_EQ(Str(summary[QLatin1String("subject")]), QStringLiteral("Hello  Bcc: subject@evil.example"));
    EXPECT_FALSE(PythonMimeParser::PartNamed(summary, QStringLiteral("name  Bcc: name@evil.example\".txt")).isEmpty());
}

TEST_F(CEmlBuilderTest, DateTextIsReadWholeAsUtc)
{
    struct Case
    {
        const char* text;
        double epoch; // 0: no Date field
    };
    // An epoch of 0 marks text that must produce no Date field: empty, time only, or a month out
    // of range; a date alone means midnight UTC.
    const Case cases[] = {
        {"2011-06-21 23:48:10", UtcEpoch(2011, 6, 21, 23, 48, 10)},
        {"2006-12-07T15:04:00", UtcEpoch(2006, 12, 7, 15, 4, 0)},
        {"4500-12-31 23:59:00", UtcEpoch(4500, 12, 31, 23, 59, 0)},
        {"", 0},
        {"23:48:10", 0},
        {"2011-06-21", UtcEpoch(2011, 6, 21, 0, 0, 0)},
        {"2011-13-01 00:00:00", 0},
    };
    for (const Case& c : cases) {
        CEmlBuildArgs args = Args();
        args.BodyFile = WriteUtf16(QStringLiteral("body.txt"), QStringLiteral("<p>x</p>"));
        args.DateText = QString::fromLatin1(c.text);
        const QString path = CEmlBuilder().BuildEml(args);
        ASSERT_FALSE(path.isEmpty()) << c.text;
        if (c.epoch == 0) {
            // The absence of a Date field is checked on raw bytes, both after a line break and at
            // the very start of the file.
            EXPECT_FALSE(Read(path).contains("\nDate:")) << c.text;
            EXPECT_FALSE(Read(path).startsWith("Date:")) << c.text;
            continue;
        }
        const QJsonObject summary = Parse(path);
        EXPECT_EQ(summary[QLatin1String("date_fields")].toInt(), 1) << c.text;
        EXPECT_EQ(summary[QLatin1String("date")].toDouble(), c.epoch) << c.text;
    }
}

TEST_F(CEmlBuilderTest, ReaddressBuildAddsTheBuildersRecipientsAndDates)
{
    CEmlBuildArgs args = Args();
    args.BodyFile = WriteUtf16(QStringLiteral("body.txt"), QStringLiteral("<p>x</p>"));
    // A re-address build takes recipients and the date from the builder's members, so DateText is
    // ignored here.
    args.Readdress = true;
    args.DateText = QStringLiteral("2011-06-21 23:48:10"); // not used by a re-address build
    CEmlBuilder builder;
    builder.m_to = QStringLiteral("\"To Person\"<to@example.com>");
    builder.m_cc = QStringLiteral("\"Cc Person\"<cc@example.com>");
    builder.m_bcc = QStringLiteral("\"Bcc Person\"<bcc@example.com>");
    builder.m_emailDate = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    // m_localDate is the same instant as m_emailDate at a six-hour offset; the Date field must
    // still carry that one instant, written once.
    builder.m_localDate = QDateTime(QDate(2020, 1, 2), QTime(9, 4, 5), Qt::OffsetFromUTC, 6 * 3600);
    const QJsonObject summary = Parse(builder.BuildEml(args));
    EXPECT_EQ(PythonMimeParser::AddressTexts(summary[QLatin1String("to")].toArray()),
              QStringList{QStringLiteral("To Person <to@example.com>")});
    EXPECT_EQ(PythonMimeParser::AddressTexts(summary[QLatin1String("cc")].toArray()),
              QStringList{QStringLiteral("Cc Person <cc@example.com>")});
    EXPECT_EQ(PythonMimeParser::AddressTexts(summary[QLatin1String("bcc")].toArray()),
              QStringList{QStringLiteral("Bcc Person <bcc@example.com>")});
    EXPECT_EQ(summary[QLatin1String("date_fields")].toInt(), 1);
    EXPECT_EQ(summary[QLatin1String("date")].toDouble(), UtcEpoch(2020, 1, 2, 3, 4, 5));
}

TEST_F(CEmlBuilderTest, FailedBuildGivesNoPathNeverTheBodyFile)
{
    CEmlBuildArgs args = Args();
    args.BodyFile = WriteUtf16(QStringLiteral("body.txt"), QStringLiteral("<p>x</p>"));
    // Both a folder that does not exist and an empty folder make the build fail, and the failure
    // result is an empty path.
    args.Folder = Path(QStringLiteral("no-such-folder/"));
    EXPECT_EQ(CEmlBuilder().BuildEml(args), QString());
    args.Folder.clear();
    EXPECT_EQ(CEmlBuilder().BuildEml(args), QString());
}

TEST_F(CEmlBuilderTest, BodyWriterLeavesTheMessageAloneWhenItCannotRead)
{
    const QByteArray saved("Subject: saved\r\n\r\nbody\r\n");
    const QString eml = WriteFile(QStringLiteral("m.eml"), saved);
    // The body file is missing, so WriteBody fails and the saved message must keep its exact
    // bytes.
    EXPECT_FALSE(CEmlBodyWriter(eml, QString(), Path(QStringLiteral("missing.txt")), true, true, QStringLiteral("s"))
                     .WriteBody());
    EXPECT_EQ(Read(eml), saved);
    const QString missing = Path(QStringLiteral("missing.eml"));
    // With a missing message file the writer fails without creating that file.
    EXPECT_FALSE(CEmlBodyWriter(missing, QString(), WriteUtf16(QStringLiteral("b.txt"), QStringLiteral("x")), true,
                                false, QString())
                     .WriteBody());
    EXPECT_FALSE(QFile::exists(missing));
    // With both flags false WriteBody succeeds without opening the body file, which here does not
    // exist.
    EXPECT_TRUE(
        CEmlBodyWriter(eml, QString(), Path(QStringLiteral("missing.txt")), false, false, QString()).WriteBody())
        << "an 8-bit plain body is the builder's: nothing to do";

    // Without an explicit call the writer does its work when it is destroyed.
    {
        // The writer goes out of scope at the closing brace without WriteBody being called, and
        // the body text still ends up in the message.
        CEmlBodyWriter writer(eml, QString(), WriteUtf16(QStringLiteral("b.txt"), QStringLiteral("late")), true, false,
                              QString());
    }
    EXPECT_TRUE(Read(eml).contains("late"));
}

TEST(NormaliseAddressList, GivesTheQuotedCommaSeparatedForm)
{
    struct Case
    {
        const char* list;
        const char* normalised;
    };
    // Entries split on ";", empty entries are dropped, each becomes "display"<address> joined by
    // commas; a bare address is its own display name, inner quotes get backslashes, and an empty
    // address gives the group form "name":; .
    const Case cases[] = {
        {"a@b.org;c@d.org", "\"a@b.org\"<a@b.org>,\"c@d.org\"<c@d.org>"},
        {"", ""},
        {";a@b.org", "\"a@b.org\"<a@b.org>"},
        {"a@b.org;;c@d.org;", "\"a@b.org\"<a@b.org>,\"c@d.org\"<c@d.org>"},
        {"John Doe<john@example.com>", "\"John Doe\"<john@example.com>"},
        {"Doe, John<j@x.com>;x@y.com", "\"Doe, John\"<j@x.com>,\"x@y.com\"<x@y.com>"},
        {"Jörg \"J\" M<j@x.de>", "\"Jörg \\\"J\\\" M\"<j@x.de>"},
        {"Jane Doe<>;a@b.org", "\"Jane Doe\":;,\"a@b.org\"<a@b.org>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormaliseAddressList(QString::fromUtf8(c.list)), QString::fromUtf8(c.normalised)) << c.list;
}

TEST_F(CEmlBuilderTest, ReaddressAndAttachmentListingOfUnreadableFiles)
{
    // Both helpers take a path that does not exist: re-addressing fails without creating the file,
    // and listing leaves the given names untouched.
    const QString missing = Path(QStringLiteral("missing.eml"));
    EXPECT_FALSE(ReaddressEml(missing, QStringLiteral("a@b.org"), QString(), QString()));
    EXPECT_FALSE(QFile::exists(missing));
    QStringList names{QStringLiteral("kept")};
    ListEmlAttachmentNames(missing, names);
    EXPECT_EQ(names, QStringList{QStringLiteral("kept")});
}
