/*
 * Tests for CEmailMessage that build messages, save them with SaveEml or ToBytes, and check the
 * result. The checks look at the raw bytes, at the JSON summary that Parse gives for a saved file,
 * or at a message read back with LoadEml. Several tests keep using one CEmailMessage across saves
 * and give each save its own file name, so an earlier file such as out.eml can still be read
 * later. The large-data tests first build reference bytes with no threshold. They then set a small
 * threshold through LargeDataThresholdScope and require exactly the same bytes, so the
 * piece-by-piece path must match the in-memory one.
 */
#include "CEmailMessage.h"

#include "BoundaryNames.h"
#include "LargeDataThresholdScope.h"
#include "MessageFileTest.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

// Adds SaveAndParse on top of MessageFileTest. The default name is out.eml, so a test that saves
// more than once passes other names to keep the first file readable.
class CEmailMessageTest : public MessageFileTest
{
protected:
    // Saves the message and reads it back with the independent parser.
    QJsonObject SaveAndParse(CEmailMessage& email, const QString& name = QStringLiteral("out.eml"))
    {
        const QString path = Path(name);
        // EXPECT rather than ASSERT: a failed save is reported, but the file is still parsed and
        // the test goes on.
        EXPECT_TRUE(email.SaveEml(path));
        return Parse(path);
    }
};

} // namespace

TEST_F(CEmailMessageTest, SenderAndSubjectAreEncodedAndStayInTheirFields)
{
    CEmailMessage email;
    email.SetFrom(QStringLiteral("Jürgen Groß<jg@example.de>"));
    email.SetSubject(QStringLiteral("Grüße 中文\r\nBcc: victim@example.com"));
    const QJsonObject summary = SaveAndParse(email);

    EXPECT_EQ(PythonMimeParser::AddressTexts(summary[QLatin1String("from")].toArray()),
              QStringList{QStringLiteral("Jürgen Groß <jg@example.de>")});
    EXPECT_EQ(Str(summary[QLatin1String("subject")]), QStringLiteral("Grüße 中文  Bcc: victim@example.com"));
    EXPECT_FALSE(summary[QLatin1String("field_names")].toArray().contains(QStringLiteral("Bcc")));
    const QByteArray raw = Read(Path(QStringLiteral("out.eml")));
    // When every line ends in CR LF, splitting on LF leaves each piece ending in CR. Only the
    // piece after the final LF is empty.
    for (const QByteArray& line : raw.split('\n'))
        EXPECT_TRUE(line.isEmpty() || line.endsWith('\r')) << "bare LF in output";
    // The source holds this character as UTF-8 bytes. If those bytes are missing from the output,
    // the header text was encoded rather than written as 8-bit.
    EXPECT_FALSE(raw.contains("ü")) << "header text written raw";
    EXPECT_EQ(email.From(), QStringLiteral("Jürgen Groß <jg@example.de>"));
}

TEST_F(CEmailMessageTest, PlainAndHtmlBodiesBecomeAlternatives)
{
    CEmailMessage email;
    email.AddPlainTextAlternativeBody(QStringLiteral("plain ü\r\nsecond line"));
    const QString html = QStringLiteral("<html><body>Hällo 中</body></html>");
    QByteArray utf16(reinterpret_cast<const char*>(html.utf16()), html.size() * 2);
    email.SetMbHtmlBody(QStringLiteral("UNICODE"), utf16);
    const QJsonObject summary = SaveAndParse(email);

    EXPECT_EQ(Str(summary[QLatin1String("content_type")]), QStringLiteral("multipart/alternative"));
    // The parser returns the CR LF of the plain input as a single LF.
    EXPECT_EQ(Str(summary[QLatin1String("plain")]), QStringLiteral("plain ü\nsecond line"));
    EXPECT_EQ(Str(summary[QLatin1String("html")]).trimmed(), html);

    // A later plain text replaces the plain alternative and keeps the HTML one.
    email.AddPlainTextAlternativeBody(QStringLiteral("new plain"));
    const QJsonObject again = SaveAndParse(email, QStringLiteral("again.eml"));
    EXPECT_EQ(Str(again[QLatin1String("plain")]).trimmed(), QStringLiteral("new plain"));
    EXPECT_EQ(Str(again[QLatin1String("html")]).trimmed(), html);

    // SetTextBody makes the whole body one part.
    email.SetTextBody(QStringLiteral("only text"), QStringLiteral("text/plain"));
    const QJsonObject single = SaveAndParse(email, QStringLiteral("single.eml"));
    EXPECT_EQ(Str(single[QLatin1String("content_type")]), QStringLiteral("text/plain"));
    EXPECT_TRUE(single[QLatin1String("html")].isNull());
}

TEST_F(CEmailMessageTest, TextBodyUsesTheMessageCharsetWhenItCanHoldTheText)
{
    CEmailMessage email;
    email.SetCharset(QStringLiteral("iso-8859-1"));
    email.SetTextBody(QStringLiteral("Grüße"), QStringLiteral("text/plain"));
    QJsonObject summary = SaveAndParse(email);
    EXPECT_EQ(Str(summary[QLatin1String("parts")][0][QLatin1String("charset")]), QStringLiteral("iso-8859-1"));
    EXPECT_EQ(Str(summary[QLatin1String("plain")]).trimmed(), QStringLiteral("Grüße"));

    email.SetTextBody(QStringLiteral("Grüße 中文"), QStringLiteral("text/plain"));
    summary = SaveAndParse(email, QStringLiteral("wide.eml"));
    EXPECT_EQ(Str(summary[QLatin1String("parts")][0][QLatin1String("charset")]), QStringLiteral("utf-8"));
    EXPECT_EQ(Str(summary[QLatin1String("plain")]).trimmed(), QStringLiteral("Grüße 中文"));
}

TEST_F(CEmailMessageTest, AttachmentsKeepTheirBytesNamesAndContentIds)
{
    QByteArray binary;
    // i * 7 cast to char goes through all 256 byte values, because 7 shares no factor with 256.
    // This gives 3000 bytes of every value.
    for (int i = 0; i < 3000; ++i)
        binary += static_cast<char>(i * 7);
    binary += "\r\n\n\r";
    const QString pngPath = WriteFile(QStringLiteral("{GUID-1}"), QByteArray("\x89PNG\r\n\x1a\n", 8) + binary);
    const QString dataPath = WriteFile(QStringLiteral("{GUID-2}"), binary);

    CEmailMessage email;
    email.SetTextBody(QStringLiteral("see attached"), QStringLiteral("text/plain"));
    QString sniffed;
    EXPECT_EQ(email.AddFileAttachment(pngPath, &sniffed), 0);
    EXPECT_EQ(sniffed, QStringLiteral("image/png"));
    EXPECT_TRUE(email.AddAttachmentHeader(0, QStringLiteral("content-iD"), QStringLiteral("image001.png@01D1")));
    EXPECT_TRUE(email.AddAttachmentHeader(0, QStringLiteral("Content-Disposition"),
                                          QStringLiteral("attachment; filename=\"image001.png\"")));
    EXPECT_EQ(email.AddFileAttachment(dataPath), 1);
    EXPECT_TRUE(email.AddAttachmentHeader(1, QStringLiteral("content-type"), QStringLiteral("application/pdf")));
    EXPECT_TRUE(email.AddAttachmentHeader(1, QStringLiteral("content-iD"), QStringLiteral("<résumé 1.pdf>")));
    const QString awkward = QStringLiteral("Résumé; \"final\" 中文.pdf");
    EXPECT_TRUE(email.AddAttachmentHeader(1, QStringLiteral("Content-Disposition"),
                                          QStringLiteral("attachment; filename=\"Résumé; \\\"final\\\" 中文.pdf\"")));
    // Only indexes 0 and 1 exist, so index 2 is rejected.
    EXPECT_FALSE(email.AddAttachmentHeader(2, QStringLiteral("content-type"), QStringLiteral("text/plain")));
    // The value has no type/subtype form, so the content-type header is refused.
    EXPECT_FALSE(email.AddAttachmentHeader(1, QStringLiteral("content-type"), QStringLiteral("no type")));
    // A path to a missing file and an empty path both return -1 instead of an index.
    EXPECT_EQ(email.AddFileAttachment(Path(QStringLiteral("missing"))), -1);
    EXPECT_EQ(email.AddFileAttachment(QString()), -1);
    const QJsonObject summary = SaveAndParse(email);

    const QJsonObject image = PythonMimeParser::PartNamed(summary, QStringLiteral("image001.png"));
    EXPECT_EQ(Str(image[QLatin1String("type")]), QStringLiteral("image/png"));
    EXPECT_EQ(Str(image[QLatin1String("content_id")]), QStringLiteral("<image001.png@01D1>"));
    EXPECT_EQ(PythonMimeParser::PartData(image), Read(pngPath));
    const QJsonObject pdf = PythonMimeParser::PartNamed(summary, awkward);
    EXPECT_EQ(Str(pdf[QLatin1String("type")]), QStringLiteral("application/pdf"));
    EXPECT_EQ(Str(pdf[QLatin1String("disposition")]), QStringLiteral("attachment"));
    EXPECT_EQ(Str(pdf[QLatin1String("content_id")]), QStringLiteral("<r%C3%A9sum%C3%A9%201.pdf>"));
    EXPECT_EQ(PythonMimeParser::PartData(pdf), binary);

    // Reading the saved file back gives the attachments in the order they were added. An index
    // past the end gives an empty name.
    CEmailMessage loaded;
    ASSERT_TRUE(loaded.LoadEml(Path(QStringLiteral("out.eml"))));
    EXPECT_EQ(loaded.NumAttachments(), 2);
    EXPECT_EQ(loaded.GetAttachmentFilename(0), QStringLiteral("image001.png"));
    EXPECT_EQ(loaded.GetAttachmentFilename(1), awkward);
    EXPECT_EQ(loaded.GetAttachmentFilename(2), QString());
}

TEST_F(CEmailMessageTest, AttachedMessageIsCarriedAsMessageRfc822)
{
    const QString inner = WriteFile(QStringLiteral("{GUID-3}"),
                                    "From: Inner <inner@example.com>\nSubject: inner subject\n\ninner body\n");
    CEmailMessage email;
    email.SetTextBody(QStringLiteral("outer"), QStringLiteral("text/plain"));
    ASSERT_EQ(email.AddFileAttachment(inner), 0);
    ASSERT_TRUE(email.AddAttachmentHeader(0, QStringLiteral("content-type"), QStringLiteral("message/rfc822")));
    ASSERT_TRUE(email.AddAttachmentHeader(0, QStringLiteral("Content-Disposition"),
                                          QStringLiteral("attachment; filename=\"message 1.eml\"")));
    const QJsonObject summary = SaveAndParse(email);

    const QJsonObject part = PythonMimeParser::PartNamed(summary, QStringLiteral("message 1.eml"));
    EXPECT_EQ(Str(part[QLatin1String("type")]), QStringLiteral("message/rfc822"));
    EXPECT_NE(Str(part[QLatin1String("transfer_encoding")]), QStringLiteral("base64"));
    const QJsonObject message = part[QLatin1String("message")].toObject();
    EXPECT_EQ(Str(message[QLatin1String("subject")]), QStringLiteral("inner subject"));
    EXPECT_EQ(Str(message[QLatin1String("plain")]), QStringLiteral("inner body\n"));
    EXPECT_TRUE(Read(Path(QStringLiteral("out.eml")))
                    .contains("From: Inner <inner@example.com>\r\nSubject: inner subject\r\n\r\ninner body\r\n"));

    // A file that only looks like a message keeps its exact bytes when its type says otherwise.
    const QByteArray lookalike("From: someone\nSubject: notes\n\nline\rline\n");
    QString sniffed;
    ASSERT_EQ(email.AddFileAttachment(WriteFile(QStringLiteral("{GUID-4}"), lookalike), &sniffed), 1);
    EXPECT_EQ(sniffed, QStringLiteral("message/rfc822"));
    ASSERT_TRUE(email.AddAttachmentHeader(1, QStringLiteral("content-type"), QStringLiteral("text/plain")));
    ASSERT_TRUE(email.AddAttachmentHeader(1, QStringLiteral("Content-Disposition"),
                                          QStringLiteral("attachment; filename=notes.txt")));
    EXPECT_EQ(PythonMimeParser::PartData(PythonMimeParser::PartNamed(SaveAndParse(email, QStringLiteral("two.eml")),
                                                                     QStringLiteral("notes.txt"))),
              lookalike);

    // Back to a plain file type: the attachment becomes an ordinary encoded part again.
    CEmailMessage loaded;
    ASSERT_TRUE(loaded.LoadEml(Path(QStringLiteral("out.eml"))));
    ASSERT_TRUE(loaded.AddAttachmentHeader(0, QStringLiteral("Content-Type"), QStringLiteral("text/plain")));
    const QJsonObject plain = SaveAndParse(loaded, QStringLiteral("plain.eml"));
    const QJsonObject file = PythonMimeParser::PartNamed(plain, QStringLiteral("message 1.eml"));
    EXPECT_EQ(Str(file[QLatin1String("type")]), QStringLiteral("text/plain"));
    EXPECT_TRUE(PythonMimeParser::PartData(file).contains("Subject: inner subject\r\n"));
}

TEST_F(CEmailMessageTest, AnAttachedMessageKeepsItsBytesWhenTheMessageIsLoadedAndSavedAgain)
{
    // As mail clients write it: folded fields, text before the first and after the last
    // boundary, and a forwarded message of its own inside.
    const QByteArray forwarded = "From: Dora <dora@example.org>\r\nSubject: deepest\r\nMIME-Version: 1.0\r\n"
                                 "Content-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n"
                                 "Preamble of the deepest.\r\n--alt\r\nContent-Type: text/plain\r\n\r\nplain\r\n"
                                 "--alt--\r\nEpilogue of the deepest.\r\n";
    const QByteArray inner =
        "Received: from a.example.com\r\n\tby b.example.com; Tue, 21 Jun 2011 10:00:00 +0000\r\n"
        "From: \"Carl, C.\" <carl@example.org>\r\nTo: Ann <ann@example.com>,\r\n  Bob <bob@example.com>\r\n"
        "Subject: =?utf-8?Q?Gr=C3=BC=C3=9Fe?= and a long subject\r\n that goes on\r\n"
        "MIME-Version: 1.0\r\nContent-Type: multipart/mixed;\r\n boundary=\"----=_Part_1\"\r\n\r\n"
        "This is a multi-part message in MIME format.\r\n\r\n------=_Part_1\r\n"
        "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
        "The forwarded text=\r\n continues. =C3=BC\r\n------=_Part_1\r\n"
        "Content-Type: application/pdf; name=\"a.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        "JVBERi0xLjQKJcfsj6IKNSAwIG9iago8PC9MZW5ndGggNiAwIFI+PgpzdHJlYW0K\r\n------=_Part_1\r\n"
        "Content-Type: message/rfc822\r\n\r\n" +
        forwarded + "------=_Part_1--\r\n\r\nThe end.\r\n";
    CEmailMessage built;
    built.SetTextBody(QStringLiteral("outer"), QStringLiteral("text/plain"));
    ASSERT_EQ(built.AddFileAttachment(WriteFile(QStringLiteral("{GUID-5}"), inner)), 0);
    ASSERT_TRUE(built.AddAttachmentHeader(0, QStringLiteral("content-type"), QStringLiteral("message/rfc822")));
    ASSERT_TRUE(built.SaveEml(Path(QStringLiteral("built.eml"))));

    CEmailMessage loaded;
    ASSERT_TRUE(loaded.LoadEml(Path(QStringLiteral("built.eml"))));
    loaded.SetSubject(QStringLiteral("saved again"));
    ASSERT_TRUE(loaded.SaveEml(Path(QStringLiteral("again.eml"))));
    const QByteArray again = Read(Path(QStringLiteral("again.eml")));
    EXPECT_TRUE(again.contains(inner)) << again.constData();
    EXPECT_EQ(QByteArray(again).replace("\r\n", "").count('\n'), 0) << "no line ends without CR";
    EXPECT_EQ(QByteArray(again).replace("\r\n", "").count('\r'), 0);
}

TEST_F(CEmailMessageTest, RecipientListsAreParsedAsAddresses)
{
    CEmailMessage email;
    EXPECT_TRUE(email.AddMultipleTo(QStringLiteral("\"Doe, John\"<john@example.com>,\"a@b.org\"<a@b.org>")));
    // A name with escaped double quotes reads back as Zoë "Z".
    EXPECT_TRUE(email.AddMultipleTo(QStringLiteral("\"Zoë \\\"Z\\\"\"<zoe@example.com>")));
    // A name followed by :; is a group with no members. It reads back as "Name Only:;", followed
    // by the next address.
    EXPECT_TRUE(email.AddMultipleTo(QStringLiteral("\"Name Only\":;,\"c@d.org\"<c@d.org>")));
    EXPECT_TRUE(email.AddMultipleCC(QStringLiteral("\"Cc Person\"<cc@example.com>\r\nBcc: x@y")));
    EXPECT_TRUE(email.AddMultipleBcc(QStringLiteral("\"Hidden\"<hidden@example.com>")));
    // An empty list is refused and adds nothing.
    EXPECT_FALSE(email.AddMultipleTo(QString()));
    const QJsonObject summary = SaveAndParse(email);

    EXPECT_EQ(PythonMimeParser::AddressTexts(summary[QLatin1String("to")].toArray()),
              (QStringList{QStringLiteral("Doe, John <john@example.com>"), QStringLiteral("a@b.org"),
                           QStringLiteral("Zoë \"Z\" <zoe@example.com>"), QStringLiteral("Name Only:;"),
                           QStringLiteral("c@d.org")}));
    const QStringList cc = PythonMimeParser::AddressTexts(summary[QLatin1String("cc")].toArray());
    ASSERT_FALSE(cc.isEmpty());
    EXPECT_EQ(cc.first(), QStringLiteral("Cc Person <cc@example.com>"));
    EXPECT_EQ(PythonMimeParser::AddressTexts(summary[QLatin1String("bcc")].toArray()),
              QStringList{QStringLiteral("Hidden <hidden@example.com>")});
    EXPECT_EQ(summary[QLatin1String("field_names")].toArray().toVariantList().count(QStringLiteral("Bcc")), 1);
}

TEST_F(CEmailMessageTest, DateIsOneFieldWithTheInstantKept)
{
    CEmailMessage email;
    const QDateTime utc(QDate(2011, 6, 21), QTime(23, 48, 10), Qt::UTC);
    email.SetDate(utc);
    email.SetDate(utc.toOffsetFromUtc(5 * 3600 + 1800));
    email.SetDate(QDateTime());
    const QJsonObject summary = SaveAndParse(email);
    EXPECT_EQ(summary[QLatin1String("date_fields")].toInt(), 1);
    EXPECT_EQ(summary[QLatin1String("date")].toDouble(), static_cast<double>(utc.toSecsSinceEpoch()));
    EXPECT_TRUE(Read(Path(QStringLiteral("out.eml"))).contains("Date: Wed, 22 Jun 2011 05:18:10 +0530\r\n"));
}

TEST_F(CEmailMessageTest, LoadedMessageLosesAttachmentsRelatedItemsAndContentType)
{
    // A mixed message whose first part is a related HTML body with an inline GIF, and whose second
    // part is a zip attachment.
    const QString path = WriteFile(QStringLiteral("in.eml"), "From: Sender <s@example.com>\r\n"
                                                             "Subject: loaded\r\n"
                                                             "Content-Type: multipart/mixed; boundary=\"outer\"\r\n"
                                                             "\r\n"
                                                             "--outer\r\n"
                                                             "Content-Type: multipart/related; boundary=\"rel\"\r\n"
                                                             "\r\n"
                                                             "--rel\r\n"
                                                             "Content-Type: text/html; charset=windows-1252\r\n"
                                                             "\r\n"
                                                             "<p>body <img src=\"cid:i1\"></p>\r\n"
                                                             "--rel\r\n"
                                                             "Content-Type: image/gif\r\n"
                                                             "Content-ID: <i1>\r\n"
                                                             "\r\n"
                                                             "GIF89a\r\n"
                                                             "--rel--\r\n"
                                                             "--outer\r\n"
                                                             "Content-Type: application/zip; name=\"a.zip\"\r\n"
                                                             "Content-Disposition: attachment; filename=\"a.zip\"\r\n"
                                                             "\r\n"
                                                             "PK\r\n"
                                                             "--outer--\r\n");
    CEmailMessage email;
    ASSERT_TRUE(email.LoadEml(path));
    // The message charset is taken from the windows-1252 HTML part.
    EXPECT_EQ(email.Charset(), QStringLiteral("windows-1252"));
    EXPECT_EQ(email.NumAttachments(), 1);
    EXPECT_EQ(email.GetAttachmentFilename(0), QStringLiteral("a.zip"));

    email.DropAttachments();
    EXPECT_EQ(email.NumAttachments(), 0);
    QJsonObject summary = SaveAndParse(email, QStringLiteral("dropped.eml"));
    // With the attachment dropped, the top type becomes multipart/related, holding the HTML and
    // the GIF.
    EXPECT_EQ(Str(summary[QLatin1String("content_type")]), QStringLiteral("multipart/related"));
    EXPECT_EQ(summary[QLatin1String("parts")].toArray().size(), 2);

    email.DropRelatedItems();
    summary = SaveAndParse(email, QStringLiteral("norelated.eml"));
    EXPECT_EQ(summary[QLatin1String("parts")].toArray().size(), 1);
    EXPECT_TRUE(Str(summary[QLatin1String("html")]).contains(QLatin1String("body")));

    email.RemoveHeaderField(QStringLiteral("Subject"));
    email.RemoveHeaderField(QStringLiteral("Content-Type"));
    EXPECT_EQ(email.Subject(), QString());
    email.SetMbHtmlBody(QStringLiteral("utf-8"), "<b>new</b>");
    summary = SaveAndParse(email, QStringLiteral("rebuilt.eml"));
    EXPECT_EQ(Str(summary[QLatin1String("content_type")]), QStringLiteral("text/html"));
    EXPECT_EQ(Str(summary[QLatin1String("html")]).trimmed(), QStringLiteral("<b>new</b>"));
    EXPECT_FALSE(summary[QLatin1String("field_names")].toArray().contains(QStringLiteral("Subject")));
    EXPECT_EQ(PythonMimeParser::AddressTexts(summary[QLatin1String("from")].toArray()),
              QStringList{QStringLiteral("Sender <s@example.com>")});
}

TEST_F(CEmailMessageTest, FailedLoadOrSaveLeavesThingsAsTheyWere)
{
    CEmailMessage email;
    email.SetSubject(QStringLiteral("kept"));
    EXPECT_FALSE(email.LoadEml(Path(QStringLiteral("missing.eml"))));
    EXPECT_FALSE(email.LoadEml(WriteFile(QStringLiteral("empty.eml"), QByteArray())));
    EXPECT_EQ(email.Subject(), QStringLiteral("kept"));

    EXPECT_FALSE(email.SaveEml(Path(QStringLiteral("no-such-folder/out.eml"))));
    EXPECT_FALSE(email.SaveEml(m_dir.path()));
    EXPECT_TRUE(QFileInfo(m_dir.path()).isDir());
}

TEST_F(CEmailMessageTest, LoadTextFileDecodesTheNamedCharset)
{
    // The literal is split after \xDF because a hex escape would otherwise also take the following
    // e as a hex digit. The bytes are the iso-8859-1 form of Grüße.
    const QString latin = WriteFile(QStringLiteral("latin.txt"), "Gr\xFC\xDF"
                                                                 "e");
    bool ok = false;
    EXPECT_EQ(CEmailMessage::LoadTextFile(latin, QStringLiteral("iso-8859-1"), &ok), QStringLiteral("Grüße"));
    EXPECT_TRUE(ok);
    const QString utf8 = WriteFile(QStringLiteral("utf8.txt"), QStringLiteral("中文").toUtf8());
    // For an unknown charset name and for ansi, the test expects these UTF-8 bytes to come back as
    // their UTF-8 text.
    EXPECT_EQ(CEmailMessage::LoadTextFile(utf8, QStringLiteral("no-such-charset")), QStringLiteral("中文"));
    EXPECT_EQ(CEmailMessage::LoadTextFile(utf8, QStringLiteral("ansi")), QStringLiteral("中文"));
    // A missing file gives an empty string and sets ok to false.
    EXPECT_EQ(CEmailMessage::LoadTextFile(Path(QStringLiteral("missing.txt")), QStringLiteral("utf-8"), &ok),
              QString());
    EXPECT_FALSE(ok);
}

namespace {

// Large texts and attached messages are read and written a mebibyte at a time: these texts put a
// line break, a surrogate pair and a UTF-8 sequence across the edges of those pieces.
constexpr qsizetype kPiece = 1024 * 1024;

QString TextAcrossPieces()
{
    // "Grüße " is 6 characters, repeated 3 * 1048576 / 6 = 524288 times. This gives a text of 3 *
    // kPiece characters, and the writes below overwrite single positions at the piece edges.
    QString text = QStringLiteral("Grüße ").repeated(int(3 * kPiece / 6));
    text[kPiece - 1] = QLatin1Char('\r'); // CR LF across the first edge
    text[kPiece] = QLatin1Char('\n');
    const QString emoji = QStringLiteral("😀");
    text[2 * kPiece - 1] = emoji[0]; // a surrogate pair across the second edge
    text[2 * kPiece] = emoji[1];
    text[2 * kPiece + 7] = QLatin1Char('\r'); // a lone CR
    text[3 * kPiece - 1] = QLatin1Char('\r'); // a lone CR at the third edge
    text[3 * kPiece] = QLatin1Char('x');
    return text;
}

// The bytes of a message that holds only that HTML or plain body.
QByteArray MessageWithBody(const std::function<void(CEmailMessage&)>& setBody)
{
    CEmailMessage email;
    email.SetSubject(QStringLiteral("large"));
    setBody(email);
    // Returns the serialized message bytes, so two bodies can be compared byte for byte without
    // any file.
    return email.ToBytes();
}

} // namespace

TEST_F(CEmailMessageTest, ALargeTextBodyGivesTheBytesOfTheSameTextInMemory)
{
    const QString text = TextAcrossPieces();
    const auto html = [&text](CEmailMessage& email) { email.SetHtmlBody(text); };
    const auto plain = [&text](CEmailMessage& email) { email.SetTextBody(text, QStringLiteral("text/plain")); };
    const QByteArray inMemoryHtml = MessageWithBody(html);
    const QByteArray inMemoryPlain = MessageWithBody(plain);
    // The in-memory reference bytes are built before the threshold is set. From here on the same
    // bodies are built again under a 4096 threshold and must match exactly.
    const LargeDataThresholdScope scope(4096);
    EXPECT_TRUE(MessageWithBody(html) == inMemoryHtml);
    EXPECT_TRUE(MessageWithBody(plain) == inMemoryPlain);

    // The text given as UTF-8 bytes in a file, with a sequence across an edge and one broken.
    QByteArray utf8 = text.toUtf8();
    // Inserting 3 bytes at kPiece - 1 puts one UTF-8 sequence at bytes kPiece - 1 to kPiece + 1,
    // across the first edge.
    utf8.insert(kPiece - 1, "\xE4\xB8\xAD");
    // \xC3 followed by ( is a broken sequence. QString::fromUtf8 on the next line decides how it
    // reads, and the file source must give that same text.
    utf8.insert(2 * kPiece + 100, "\xC3(");
    const CByteSource file = CByteSource::FromFile(WriteFile(QStringLiteral("body.txt"), utf8));
    const QString decoded = QString::fromUtf8(utf8);
    {
        const LargeDataThresholdScope none(0);
        EXPECT_TRUE(MessageWithBody([&file](CEmailMessage& email) { email.SetHtmlBody(file); }) ==
                    MessageWithBody([&decoded](CEmailMessage& email) { email.SetHtmlBody(decoded); }));
    }
    EXPECT_TRUE(MessageWithBody([&file](CEmailMessage& email) { email.SetHtmlBody(file); }) ==
                MessageWithBody([&decoded](CEmailMessage& email) { email.SetHtmlBody(decoded); }));
}

// An attached message keeps CR LF line ends however it is read; turned into an ordinary
// attachment it gets its own bytes back.
TEST_F(CEmailMessageTest, ALargeAttachedMessageFileGivesTheBytesOfTheSameFileInMemory)
{
    QByteArray message = "From: a@example.com\nSubject: inner\n\n";
    // Appends a mix of LF, lone CR and CR LF lines until the message is past 2 * kPiece + 10
    // bytes. The writes below then put a CR LF across the first edge and a lone CR at the second.
    while (message.size() < 2 * kPiece + 10)
        message += "a bare LF\nbare CR\rCR LF\r\n";
    message[kPiece - 1] = '\r';
    message[kPiece] = '\n';
    message[2 * kPiece - 1] = '\r';
    message[2 * kPiece] = 'y';
    const QString path = WriteFile(QStringLiteral("inner.eml"), message);
    // Builds the outer message with the file attached, and when asFile is true relabels it
    // text/x-eml. Both outputs go through the same WithBoundariesNamed call before they are
    // compared.
    const auto attached = [&path](bool asFile) {
        CEmailMessage email;
        email.SetSubject(QStringLiteral("outer"));
        EXPECT_EQ(email.AddFileAttachment(path), 0);
        if (asFile) {
            EXPECT_TRUE(email.AddAttachmentHeader(0, QStringLiteral("content-type"), QStringLiteral("text/x-eml")));
        }
        return WithBoundariesNamed(email.ToBytes(), 100000);
    };
    const QByteArray inMemory = attached(false);
    const QByteArray asFileInMemory = attached(true);
    const LargeDataThresholdScope scope(4096);
    EXPECT_TRUE(attached(false) == inMemory);
    EXPECT_TRUE(attached(true) == asFileInMemory);
    // Without a relabel, the attachment is sent as message/rfc822.
    EXPECT_TRUE(inMemory.contains("Content-Type: message/rfc822"));
}
