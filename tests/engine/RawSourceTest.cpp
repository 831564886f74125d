// Mail items that keep only their original MIME source (signed mail in real archives).
#include "CRawMessageSource.h"
#include "ItemEmlTestSupport.h"
#include "ItemGridRow.h"
#include "TestWait.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// Turns every lone CR or LF of the fixture into CRLF, the line ends the written message is
// expected to carry; for example "x\ry\nz" becomes "x\r\ny\r\nz". CRs become LFs first so the
// second replace works on LFs only.
QByteArray WithCrLf(QByteArray bytes)
{
    bytes.replace('\r', '\n');
    bytes.replace('\n', "\r\n");
    return bytes;
}

// A mail item holding nothing but the signed fixture source, flagged source-only so its header and
// body must come from that source.
OlmItemXml::Mail SourceOnlyMail()
{
    OlmItemXml::Mail mail;
    mail.source = QString::fromUtf8(OlmFixtureBuilder::SignedSourceMessage());
    mail.sourceOnly = true;
    return mail;
}

class RawSource : public ItemEmlTest
{
protected:
    // Lists two inbox items: the source-only mail and a sample mail whose own fields apply; the
    // sample's source carries a decoy subject and body that must never reach its row or built
    // message. The assertion stops each test unless exactly these two rows are listed.
    void SetUp() override
    {
        ItemEmlTest::SetUp();
        OlmItemXml::Mail plain = OlmItemXml::SampleMail();
        plain.source = QStringLiteral("Subject: not this one\r\n\r\nsource of a mail with a body\r\n");
        OpenItemsForPreview(
            {{InboxMail(0), OlmItemXml::MailXml(SourceOnlyMail())}, {InboxMail(1), OlmItemXml::MailXml(plain)}});
        ASSERT_EQ(List(kInboxPath).RowCount(), 2);
    }

    // Finds the grid row whose subject cell equals subject by walking all rows; a miss records a
    // failure yet returns row 0, so the test runs on and reports later mismatches too.
    int RowOf(const QString& subject) const
    {
        for (int row = 0; row < m_grid->RowCount(); ++row) {
            if (m_grid->Text(row, kCellSubject) == subject)
                return row;
        }
        ADD_FAILURE() << "no row " << qPrintable(subject);
        return 0;
    }
};

} // namespace

// The grid's From and date, the preview's To, attachment list and received time all come from the
// source header, and opening the row writes the source itself with CRLF line ends.
TEST_F(RawSource, TheRowAndThePreviewTakeTheSourcesHeaderAndTheMessageIsTheSource)
{
    const int row = RowOf(QStringLiteral("Signed report"));
    EXPECT_EQ(m_grid->Text(row, kCellFrom), QStringLiteral("Ann Lee<ann@example.com>"));
    EXPECT_FALSE(m_grid->Text(row, kCellDateTime).isEmpty());

    const QString eml = OpenRow(row);
    ASSERT_FALSE(eml.isEmpty());
    EXPECT_EQ(ReadWholeFile(eml), WithCrLf(OlmFixtureBuilder::SignedSourceMessage()));
    EXPECT_EQ(m_preview.m_attachments, QStringList{QStringLiteral("smime.p7s")});
    EXPECT_EQ(m_preview.m_strTo, QStringLiteral("Bob Stone<bob@example.com>"));
    EXPECT_EQ(Engine().m_reader.m_strReceived, QStringLiteral("2006-12-07 15:04:00"));

    // The signature still holds over the message as written.
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        GTEST_SKIP() << "openssl is not installed";
    // openssl smime -verify checks the signature over the written file; -noverify skips checking
    // the signer's certificate, so only the message bytes decide, and the content goes to
    // /dev/null. Exit code 0 means the signature held; stderr is shown otherwise.
    QProcess verify;
    verify.start(openssl, {QStringLiteral("smime"), QStringLiteral("-verify"), QStringLiteral("-noverify"),
                           QStringLiteral("-in"), eml, QStringLiteral("-out"), QStringLiteral("/dev/null")});
    // A hung openssl fails the test after TestWait::kHangMs instead of blocking it.
    ASSERT_TRUE(verify.waitForFinished(TestWait::kHangMs));
    EXPECT_EQ(verify.exitCode(), 0) << verify.readAllStandardError().constData();
}

TEST_F(RawSource, AnExportRunWritesTheSourceAndAMailWithABodyIsBuiltAsBefore)
{
    COlmEngine& engine = Engine();
    const int row = RowOf(QStringLiteral("Signed report"));
    const std::optional<COlmItemLocation> location = engine.ItemLocationOfRow(m_grid->Row(row));
    ASSERT_TRUE(location);
    // With no list grid and the reader's fields cleared, the item is parsed afresh from its
    // archive offset into the scratch folder before OpenItem writes it.
    engine.m_pListGrid = nullptr;
    engine.m_reader.ClearMessageFields();
    ASSERT_TRUE(engine.ParseItemAt(COlmEngine::ScratchFolderPath(), location->m_offset));
    const QString eml = engine.OpenItem(0, *location);
    ASSERT_FALSE(eml.isEmpty());
    EXPECT_EQ(ReadWholeFile(eml), WithCrLf(OlmFixtureBuilder::SignedSourceMessage()));

    // A mail with a body of its own keeps its own fields and build; its source is not used.
    List(kInboxPath);
    // The sample mail must be built from its own fields: neither its decoy subject nor its decoy
    // body may appear in its file.
    const int other = RowOf(OlmItemXml::SampleMail().subject);
    const QString built = OpenRow(other);
    ASSERT_FALSE(built.isEmpty());
    EXPECT_FALSE(ReadWholeFile(built).contains("source of a mail with a body"));
    EXPECT_FALSE(ReadWholeFile(built).contains("not this one"));
}

// Lone CR, lone LF and CRLF each become one CRLF, and "\r\r" becomes two, giving a blank line
// before "e".
TEST(CRawMessageSource, LineEndsBecomeCrLfAndTheHeaderIsRead)
{
    EXPECT_EQ(CRawMessageSource::MessageBytes(QStringLiteral("a\rb\nc\r\nd\r\re")),
              QByteArray("a\r\nb\r\nc\r\nd\r\n\r\ne"));
    // Non-ASCII text comes out as UTF-8.
    EXPECT_EQ(CRawMessageSource::MessageBytes(QStringLiteral("Grüße")), QStringLiteral("Grüße").toUtf8());
    // The header is read up to the blank line: encoded words are decoded, the group label "Team:"
    // and the closing ";" are dropped, each address is written as name<address> with no space,
    // addresses are joined by ";", and the date is moved to UTC, 19:48:10 at -0400 giving
    // 23:48:10.
    const CRawMessageSource::Header header = CRawMessageSource::ReadHeader(QStringLiteral(
        "From: =?utf-8?q?J=C3=BCrgen?= <j@example.de>\rTo: a@example.com, Team: b@example.com, \"C D\" "
        "<c@example.com>;\rSubject: =?iso-8859-1?q?Gr=FC=DFe?=\rDate: Tue, 21 Jun 2011 19:48:10 -0400\r\rbody\r"));
    EXPECT_EQ(header.From, QStringLiteral("Jürgen<j@example.de>"));
    EXPECT_EQ(header.To, QStringLiteral("a@example.com;b@example.com;C D<c@example.com>"));
    EXPECT_TRUE(header.Cc.isEmpty());
    EXPECT_EQ(header.Subject, QStringLiteral("Grüße"));
    EXPECT_EQ(header.DateText, QStringLiteral("2011-06-21 23:48:10"));
    // An empty source gives empty fields.
    EXPECT_TRUE(CRawMessageSource::ReadHeader(QString()).Subject.isEmpty());
}
