/*
 * Tests for CMessageUnpacker: Unpack or UnpackFile turns raw message bytes into a UTF-8 page with
 * a byte-order mark in a given folder, plus a list of attachment files. Each Attachment has a
 * Path, Name and ContentType, and inline images are linked into the page by file URL. The fixture
 * gives each test a temporary folder and two helpers to read results back. The last test runs the
 * same file once in memory and once under a 1024-byte large-data threshold, and requires the same
 * page and parts.
 */
#include "CMessageUnpacker.h"
#include "LargeDataThreshold.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Two tiny images of different bytes, base64 as a message carries them.
const QByteArray kPngA = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC");
const QByteArray kPngB = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGNgYPgPAAEDAQAIicLsAAAAAElFTkSuQmCC");

// A related HTML body with three cid references: one exact, one with an upper-case scheme and a
// percent-encoded space, and one with no matching part. The first image's name points outside the
// folder.
QByteArray RelatedMessage()
{
    return "From: a@example.com\r\n"
           "Subject: pictures\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/related; boundary=\"rel\"\r\n"
           "\r\n"
           "--rel\r\n"
           "Content-Type: text/html; charset=utf-8\r\n"
           "\r\n"
           "<!DOCTYPE html><html><body><img src=\"cid:one@x\"><img src='CID:Two%20Part@x'>"
           "<img src=\"cid:missing@x\">Gr\xC3\xBC\xC3\x9F"
           "e</body></html>\r\n"
           "--rel\r\n"
           "Content-Type: image/png; name=\"../../escape.png\"\r\n"
           "Content-ID: <one@x>\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "\r\n" +
           kPngA.toBase64() +
           "\r\n"
           "--rel\r\n"
           "Content-Type: image/png\r\n"
           "Content-ID: <two part@x>\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "\r\n" +
           kPngB.toBase64() +
           "\r\n"
           "--rel--\r\n";
}

class CMessageUnpackerTest : public ::testing::Test
{
protected:
    // Reads the page, requires the 3-byte UTF-8 byte-order mark, and decodes the rest as UTF-8.
    QString Page(const CMessageUnpacker& unpacker)
    {
        QFile file(unpacker.PagePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "page without its byte-order mark";
        return QString::fromUtf8(bytes.mid(3));
    }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(CMessageUnpackerTest, InlineImagesAreWrittenBesideThePageAndItsReferencesPointAtThem)
{
    CMessageUnpacker unpacker;
    ASSERT_TRUE(unpacker.Unpack(RelatedMessage(), m_folder.path()));
    const QString page = Page(unpacker);
    ASSERT_EQ(unpacker.Attachments().size(), 2);
    for (int i = 0; i < 2; ++i) {
        const CMessageUnpacker::Attachment& part = unpacker.Attachments().at(i);
        SCOPED_TRACE(i);
        // Every part file is written directly in the target folder, whatever the part's own name
        // says.
        EXPECT_EQ(QFileInfo(part.Path).absolutePath(), QDir(m_folder.path()).absolutePath());
        EXPECT_EQ(Read(part.Path), i == 0 ? kPngA : kPngB);
        EXPECT_EQ(part.ContentType, QStringLiteral("image/png"));
        // The page must reference each file by its fully encoded file URL. This also covers
        // CID:Two%20Part@x matching the Content-ID <two part@x>.
        EXPECT_TRUE(page.contains(QUrl::fromLocalFile(part.Path).toString(QUrl::FullyEncoded)));
    }
    // The name is kept as a name; the file is named by a GUID inside the folder.
    EXPECT_EQ(unpacker.Attachments().at(0).Name, QStringLiteral("../../escape.png"));
    // Nothing is written at the name's relative path outside the folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(m_folder.path()).filePath(QStringLiteral("../../escape.png"))));
    // A cid with no matching part is left in the page unchanged.
    EXPECT_TRUE(page.contains(QStringLiteral("cid:missing@x")));
    EXPECT_TRUE(page.contains(QStringLiteral("Grüße")));
    // The lock-down preamble follows the document type, so the page keeps its standards mode.
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html><meta http-equiv=\"Content-Security-Policy\"")));
}

TEST_F(CMessageUnpackerTest, TextBodiesShowLiterallyInTheirDeclaredCharset)
{
    CMessageUnpacker unpacker;
    const QByteArray message = "Subject: t\r\nContent-Type: text/plain; charset=iso-8859-1\r\n\r\n"
                               "<b>not bold</b> & <script>x</script>\r\nK\xF6ln\r\n";
    ASSERT_TRUE(unpacker.Unpack(message, m_folder.path()));
    const QString page = Page(unpacker);
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;not bold&lt;/b&gt; &amp; &lt;script&gt;")));
    EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(page.contains(QStringLiteral("Köln")));
    EXPECT_TRUE(unpacker.Attachments().isEmpty());
}

TEST_F(CMessageUnpackerTest, HtmlIsPreferredOverTextAndNamedPartsAreAttachments)
{
    CMessageUnpacker unpacker;
    const QByteArray message = "Content-Type: multipart/mixed; boundary=m\r\n\r\n"
                               "--m\r\nContent-Type: multipart/alternative; boundary=a\r\n\r\n"
                               "--a\r\nContent-Type: text/plain\r\n\r\nplain text\r\n"
                               "--a\r\nContent-Type: text/html\r\n\r\n<p>html text</p>\r\n--a--\r\n"
                               "--m\r\nContent-Type: text/plain; name=notes.txt\r\n"
                               "Content-Disposition: attachment; filename=notes.txt\r\n\r\nattached\r\n"
                               "--m\r\nContent-Type: message/rfc822\r\n\r\nSubject: inner\r\n\r\ninner body\r\n"
                               "--m--\r\n";
    ASSERT_TRUE(unpacker.Unpack(message, m_folder.path()));
    const QString page = Page(unpacker);
    EXPECT_TRUE(page.contains(QStringLiteral("<p>html text</p>")));
    // With both alternatives present, only the HTML one is shown.
    EXPECT_FALSE(page.contains(QStringLiteral("plain text")));
    ASSERT_EQ(unpacker.Attachments().size(), 2);
    EXPECT_EQ(unpacker.Attachments().at(0).Name, QStringLiteral("notes.txt"));
    EXPECT_EQ(Read(unpacker.Attachments().at(0).Path).trimmed(), QByteArray("attached"));
    // The message/rfc822 part is written to a file ending in .eml, even though it has no name.
    EXPECT_TRUE(unpacker.Attachments().at(1).Path.endsWith(QLatin1String(".eml")));
    EXPECT_TRUE(Read(unpacker.Attachments().at(1).Path).contains("inner body"));
}

TEST_F(CMessageUnpackerTest, SignedSourceWithBareCarriageReturnsShowsItsText)
{
    CMessageUnpacker unpacker;
    // Every line here ends in a lone CR, and the page must still show the signed text. The
    // signature part, with its base64 body, becomes the only attachment.
    const QByteArray message = "From: s@example.com\rSubject: signed\rMIME-Version: 1.0\r"
                               "Content-Type: multipart/signed; protocol=\"application/pkcs7-signature\"; "
                               "micalg=sha-256; boundary=\"sig\"\r\r"
                               "--sig\rContent-Type: text/plain; charset=us-ascii\r\rThe signed words.\r"
                               "--sig\rContent-Type: application/pkcs7-signature; name=smime.p7s\r"
                               "Content-Transfer-Encoding: base64\r"
                               "Content-Disposition: attachment; filename=smime.p7s\r\rAAECAw==\r--sig--\r";
    ASSERT_TRUE(unpacker.Unpack(message, m_folder.path()));
    EXPECT_TRUE(Page(unpacker).contains(QStringLiteral("The signed words.")));
    ASSERT_EQ(unpacker.Attachments().size(), 1);
    EXPECT_EQ(unpacker.Attachments().at(0).Name, QStringLiteral("smime.p7s"));
    EXPECT_EQ(Read(unpacker.Attachments().at(0).Path), QByteArray("\x00\x01\x02\x03", 4));
}

TEST_F(CMessageUnpackerTest, UnreadableOrEmptyMessagesGiveAnEmptyPage)
{
    // An empty input, non-message bytes and an encrypted multipart each give a page with a <pre
    // element and no attachments.
    for (const QByteArray& message :
         {QByteArray(), QByteArray("\x00\xFF garbage", 10),
          QByteArray("Content-Type: multipart/encrypted; boundary=e\r\n\r\n--e\r\n"
                     "Content-Type: application/pgp-encrypted\r\n\r\nVersion: 1\r\n--e--\r\n")}) {
        CMessageUnpacker unpacker;
        ASSERT_TRUE(unpacker.Unpack(message, m_folder.path()));
        EXPECT_TRUE(Page(unpacker).contains(QStringLiteral("<pre")));
        EXPECT_TRUE(unpacker.Attachments().isEmpty());
    }
    CMessageUnpacker unpacker;
    // When the target folder does not exist, Unpack fails and PagePath stays empty.
    EXPECT_FALSE(unpacker.Unpack("Subject: x\r\n\r\nbody", m_folder.filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(unpacker.PagePath().isEmpty());
}

TEST_F(CMessageUnpackerTest, NestingAndPartCountAreBounded)
{
    // Nests 200 multipart levels, b0 to b199, none of them closed.
    QByteArray deep = "Content-Type: multipart/mixed; boundary=b0\r\n\r\n";
    for (int level = 1; level < 200; ++level)
        deep += "--b" + QByteArray::number(level - 1) + "\r\nContent-Type: multipart/mixed; boundary=b" +
                QByteArray::number(level) + "\r\n\r\n";
    // Has 3000 one-byte parts. After this second Unpack on the same object, the attachment count
    // must stay below kMaxParts.
    QByteArray many = "Content-Type: multipart/mixed; boundary=m\r\n\r\n";
    for (int part = 0; part < 3000; ++part)
        many += "--m\r\nContent-Type: application/octet-stream\r\n\r\nx\r\n";
    many += "--m--\r\n";
    CMessageUnpacker unpacker;
    ASSERT_TRUE(unpacker.Unpack(deep, m_folder.path()));
    ASSERT_TRUE(unpacker.Unpack(many, m_folder.path()));
    EXPECT_LT(unpacker.Attachments().size(), CMessageUnpacker::kMaxParts);
}

// A large message file is read from the file as its parts are written out: the page and the
// parts are those the message read whole gives (the parts' own file names aside).
TEST_F(CMessageUnpackerTest, ALargeMessageFileUnpacksAsTheSameMessageInMemory)
{
    QByteArray message = RelatedMessage();
    const QByteArray large = QByteArray("0123456789abcdef").repeated(1000);
    const QByteArray tail =
        "--rel\r\nContent-Type: application/octet-stream; name=\"large.bin\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n" +
        large.toBase64() +
        "\r\n--rel\r\nContent-Type: message/rfc822\r\n\r\nSubject: inner\r\n\r\ninner body\r\n--rel--\r\n";
    // Replaces the closing boundary with the large part, an attached message and a new closing
    // boundary, so the message has four parts.
    message.replace("--rel--\r\n", tail);
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("large.eml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(message) == message.size());
    file.close();
    const auto unpack = [&](const QString& name, qint64 threshold) {
        // The threshold is set only for this unpack and set back to 0 right after. Reading the
        // results afterwards, and any later code, runs without it.
        SetLargeDataThresholdForTests(threshold);
        const QString folder = QDir(m_folder.path()).filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        CMessageUnpacker unpacker;
        EXPECT_TRUE(unpacker.UnpackFile(path, folder));
        SetLargeDataThresholdForTests(0);
        QString page = Page(unpacker);
        QList<QByteArray> parts;
        for (const CMessageUnpacker::Attachment& part : unpacker.Attachments()) {
            // Part files differ between the two runs, so their URLs in the page are replaced by
            // "part" before the pages are compared.
            page.replace(QUrl::fromLocalFile(part.Path).toString(QUrl::FullyEncoded), QStringLiteral("part"));
            parts << part.Name.toUtf8() + ' ' + part.ContentType.toUtf8() + ' ' + Read(part.Path);
        }
        return std::make_pair(page, parts);
    };
    const auto inMemory = unpack(QStringLiteral("memory"), 0);
    const auto fromFile = unpack(QStringLiteral("file"), 1024);
    EXPECT_EQ(fromFile.first, inMemory.first);
    EXPECT_EQ(fromFile.second, inMemory.second);
    // The four parts are the two images, large.bin and the attached message. Entry 2 is "large.bin
    // application/octet-stream " followed by the decoded bytes, so it ends with large.
    ASSERT_EQ(inMemory.second.size(), 4);
    EXPECT_TRUE(inMemory.second[2].endsWith(large));
}
